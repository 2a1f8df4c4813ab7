#pragma once
// The session every headless test runs in: a fresh world with the headless backend and a virtual
// clock the test drives.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Clock.h"
#include "platform/user/Input.h"

namespace platform {

// A fresh headless world for one test: headless backend, a virtual clock starting at startMs,
// no windows, a black screen, default system facts. Everything is reset again on destruction.
// One session at a time: a second one while another lives throws HeadlessScriptError.
class HeadlessSession {
public:
    explicit HeadlessSession(uint32_t startMs = 0);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete; // owns the installed clock
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessBackend& Backend() { return *mBackend; }
    VirtualClock& Clock() { return mClock.Clock(); }
    uint32_t Now() { return mClock.Now(); }

    // Retrieves and dispatches every message available now (posted, input, paint, due timers),
    // translating keys as a message loop does. Stops at WM_QUIT (see QuitSeen). Returns how many
    // were dispatched; throws HeadlessScriptError past `limit` (a window that never validates).
    int DispatchPending(int limit = 10000);
    // Moves time on by ms, stopping at each timer that falls due on the way to dispatch.
    int RunFor(uint32_t ms);
    bool QuitSeen() const { return mQuitSeen; }
    int ExitCode() const { return mExitCode; }

    // Input at screen coordinates; nothing is dispatched until DispatchPending.
    void MoveMouse(int x, int y) { InputMouseMove(x, y); }
    void Press(int x, int y, MouseButton b = MouseButton::Left) { InputMouseButton(b, true, x, y); }
    void Release(int x, int y, MouseButton b = MouseButton::Left) { InputMouseButton(b, false, x, y); }
    void Click(int x, int y, MouseButton b = MouseButton::Left) {
        InputMouseMove(x, y);
        Press(x, y, b);
        Release(x, y, b);
    }
    void KeyDown(int vk) { InputKey(vk, true); }
    void KeyUp(int vk) { InputKey(vk, false); }

private:
    ScopedVirtualClock mClock;
    HeadlessBackend* mBackend;
    bool mQuitSeen = false;
    int mExitCode = 0;
};

} // namespace platform
