/*
 * Builds a blank window system around a virtual clock, then pumps messages through it as a
 * program's own loop would. The constructor resets the world before installing the backend, and
 * the destructor resets it again before stopping that backend. RunFor alternates clock steps with
 * DispatchPending, and WM_QUIT ends both.
 */
#include "platform/testing/HeadlessSession.h"

#include "platform/gdi/Display.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Cursor.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

namespace platform {

namespace {
bool gSessionAlive = false;

void ResetWorld() {
    ResetWindowSystem();
    ResetCursors();
    ResetScreen();
    ResetSystemInfo();
    ResetDisplay(); // the static colours go back into the freshly blanked hardware palette
}
} // namespace

HeadlessSession::HeadlessSession(uint32_t startMs) : mClock(startMs) {
    // Thrown before the flag is touched; a session whose constructor throws gets no destructor
    // call, so the running session keeps its claim.
    if (gSessionAlive)
        throw HeadlessScriptError("a headless session is already running; sessions do not nest");
    gSessionAlive = true;
    ResetWorld();
    mBackend = static_cast<HeadlessBackend*>(&InstallBackend(std::make_unique<HeadlessBackend>()));
}

HeadlessSession::~HeadlessSession() {
    ResetWorld();
    StopBackend();
    gSessionAlive = false;
}

int HeadlessSession::DispatchPending(int limit) {
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            mQuitSeen = true;
            mExitCode = static_cast<int>(msg.wParam);
            break;
        }
        // WM_QUIT leaves the loop before this count, so it is not included in the result.
        if (++count > limit)
            throw HeadlessScriptError("messages keep coming (a window that never validates its paint?)");
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return count;
}

int HeadlessSession::RunFor(uint32_t ms) {
    int count = DispatchPending();
    uint32_t left = ms;
    while (!mQuitSeen) {
        uint32_t next = TimeToNextTimer(nullptr);
        if (next > left)
            break;
        // With ms 100 and a timer due in 30, the clock moves 30, dispatches, and 70 remain for
        // later timers.
        Clock().Advance(next);
        left -= next;
        int n = DispatchPending();
        count += n;
        if (next == 0 && n == 0)
            break; // a due timer that matches nothing dispatchable
    }
    if (!mQuitSeen)
        Clock().Advance(left);
    count += mQuitSeen ? 0 : DispatchPending();
    return count;
}

} // namespace platform
