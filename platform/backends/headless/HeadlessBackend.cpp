/*
 * Stands in for the display under a test: waiting moves the virtual clock, presenting stores the
 * changed rectangles and counts the frame, and a message box takes the next scripted answer. Each
 * box is recorded with its outcome, also when the script is at fault and the call throws.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include "platform/base/Clock.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <chrono>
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

void HeadlessBackend::Present(const Surface8& surface, const Palette256& palette, const std::vector<RECT>& changed) {
    mLastChanged = changed;
    ++mFrames;
    SavePresentedFrame(mFrames, surface, palette);
}

int HeadlessBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    MessageBoxCall call{owner, text, caption, flags, 0};
    // Called before the queue is looked at, so an observer can still script the answer to this
    // very box. It sees the answer as 0.
    if (mObserver)
        mObserver(call);
    if (mAnswers.empty()) {
        mCalls.push_back(call);
        throw HeadlessScriptError("message box \"" + caption + "\" / \"" + text + "\" shown, but the test scripted no answer");
    }
    int answer = mAnswers.front();
    mAnswers.pop_front();
    // The marker is swapped for a real answer before the button check, which would otherwise
    // refuse it. The session end is signalled first, while the box still counts as up.
    if (answer == kSessionEnds) {
        InputSessionEnd();
        answer = MessageBoxSessionEndAnswer(flags);
    }
    int buttons[3] = {};
    int count = MessageBoxButtons(flags, buttons);
    if (std::find(buttons, buttons + count, answer) == buttons + count) {
        mCalls.push_back(call);
        throw HeadlessScriptError("scripted answer " + std::to_string(answer) + " is not a button of message box \"" + text +
                                  "\"");
    }
    call.answer = answer;
    mCalls.push_back(call);
    return answer;
}

void RegisterHeadlessBackend() {
    RegisterBackend("headless", [] { return std::unique_ptr<Backend>(new HeadlessBackend()); });
}

} // namespace platform
