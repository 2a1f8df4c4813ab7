/*
 * Lets a test run window code with no display, on a clock it controls. A HeadlessSession resets
 * the shared window, cursor, screen and display state, installs the backend, and undoes both at
 * its end. In between, RunFor alternates DispatchPending with jumps of the clock to the next
 * timer, while the backend counts frames and answers message boxes from the test's queue. Mistakes
 * in the test's script surface as HeadlessScriptError.
 */
#include "platform/Headless.h"

#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace platform {

void HeadlessBackend::WaitEvents(uint32_t timeoutMs) {
    if (timeoutMs == kWaitForever)
        throw HeadlessScriptError("the program waits for a message, but nothing is queued and no timer runs");
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(GetClockSource())) {
        virtualClock->Advance(timeoutMs);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

void HeadlessBackend::Present(const Surface8& surface, const Palette256& palette) {
    ++mFrames;
    const std::string& folder = Settings().saveFramesDir;
    if (!folder.empty()) {
        char name[32];
        // The counter was raised above, so the first file is frame-00001.bmp.
        std::snprintf(name, sizeof name, "/frame-%05u.bmp", mFrames);
        SaveBmp8(folder + name, surface, palette);
    }
}

int HeadlessBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    // The answer stays 0 in the record when the box ends in a throw, so a test can still see which
    // box was up.
    MessageBoxCall call{owner, text, caption, flags, 0};
    if (mAnswers.empty()) {
        mCalls.push_back(call);
        throw HeadlessScriptError("message box \"" + caption + "\" / \"" + text + "\" shown, but the test scripted no answer");
    }
    int answer = mAnswers.front();
    mAnswers.pop_front();
    int buttons[3] = {};
    int count = MessageBoxButtons(flags, buttons);
    // Only the first `count` slots are searched, so the zeros in unused slots can't match a
    // scripted 0. A box type without buttons has count 0 and refuses every answer.
    if (std::find(buttons, buttons + count, answer) == buttons + count) {
        mCalls.push_back(call);
        throw HeadlessScriptError("scripted answer " + std::to_string(answer) + " is not a button of message box \"" +
                                  text + "\"");
    }
    call.answer = answer;
    mCalls.push_back(call);
    return answer;
}

HeadlessBackend& Headless() {
    auto* headless = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
    if (!headless)
        throw HeadlessScriptError("the running backend is not the headless one");
    return *headless;
}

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
    // Thrown before the flag is touched. The destructor doesn't run for a constructor that threw,
    // so the session already running keeps its flag and its backend.
    if (gSessionAlive)
        throw HeadlessScriptError("a headless session is already running; sessions do not nest");
    gSessionAlive = true;
    ResetWorld();
    mBackend = static_cast<HeadlessBackend*>(&InstallBackend(std::make_unique<HeadlessBackend>()));
}

HeadlessSession::~HeadlessSession() {
    // The windows and the screen are reset while the backend is still installed; only then is it
    // stopped.
    ResetWorld();
    StopBackend();
    gSessionAlive = false;
}

int HeadlessSession::DispatchPending(int limit) {
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is neither counted nor dispatched, and messages behind it stay in the
        // queue.
        if (msg.message == WM_QUIT) {
            mQuitSeen = true;
            mExitCode = static_cast<int>(msg.wParam);
            break;
        }
        // Exactly `limit` messages may pass; the next one throws before it is dispatched.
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
        // A timer due exactly at the end still runs, since only a later one stops the loop. With
        // 100 ms and a 30 ms timer, the clock stops at 30, 60 and 90, and the last 10 ms are added
        // below.
        if (next > left)
            break;
        Clock().Advance(next);
        left -= next;
        int n = DispatchPending();
        count += n;
        if (next == 0 && n == 0)
            break; // a due timer that matches nothing dispatchable
    }
    // Brings the total advance to `ms` when no timer fell on the end. After a quit the clock stays
    // at the moment of quitting.
    if (!mQuitSeen)
        Clock().Advance(left);
    count += mQuitSeen ? 0 : DispatchPending();
    return count;
}

} // namespace platform
