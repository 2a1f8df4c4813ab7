#pragma once
// The headless backend. Everything is driven by the test on its own
// thread: time moves only when the test advances the virtual clock, input comes from the test's
// calls, message boxes answer from a queue the test fills, and presented frames stay in memory
// (saved as BMP files when TSQ_SAVE_FRAMES names a folder).

#include "platform/user/Backend.h"
#include "platform/user/Input.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A test mistake, not a program error: deliberately not a CException, so the program's own
// exception handlers cannot swallow it.
class HeadlessScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class HeadlessBackend final : public Backend {
public:
    struct MessageBoxCall {
        HWND owner = nullptr;
        std::string text;
        std::string caption;
        UINT flags = 0;
        int answer = 0;
    };

    const char* Name() const override { return "headless"; }
    void PumpEvents() override {}
    // With a virtual clock installed, moves it on by the timeout (the next timer); with the real
    // clock, sleeps. An endless wait would hang the test, so it throws HeadlessScriptError.
    void WaitEvents(uint32_t timeoutMs) override;
    void Present(const Surface8& surface, const Palette256& palette, const std::vector<RECT>& changed) override;
    // Records the call and returns the next scripted answer; throws HeadlessScriptError when none
    // was scripted or the answer is not one of the box's buttons.
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
    void Beep(UINT) override { ++mBeeps; }
    void SetCursorShape(UINT cursorId) override {
        mCursorShape = cursorId;
        mCursorImage = nullptr;
    }
    void SetCursorImage(const CursorImage& image) override {
        mCursorShape = 0;
        mCursorImage = &image;
    }
    // The image cursor shown, or null (a system cursor or none).
    const CursorImage* CursorImageShown() const { return mCursorImage; }
    void RaiseWindow() override { ++mRaises; }
    void SetWindowTitle(const std::string& title) override { mTitle = title; }
    const std::string& WindowTitle() const { return mTitle; }
    int RaiseCount() const { return mRaises; }

    void ScriptMessageBoxAnswer(int answer) { mAnswers.push_back(answer); }
    // In place of the next answer: the desktop session ends while that box is up
    // (InputSessionEnd), and it closes as MessageBox.h says.
    void ScriptSessionEnd() { mAnswers.push_back(kSessionEnds); }
    // Called with every box while it is up, before its answer is given (null: none). Lets a test
    // look at the machine as another program would see it during the question.
    void SetMessageBoxObserver(std::function<void(const MessageBoxCall&)> observer) { mObserver = std::move(observer); }
    const std::vector<MessageBoxCall>& MessageBoxCalls() const { return mCalls; }
    int BeepCount() const { return mBeeps; }
    UINT CursorShape() const { return mCursorShape; }
    uint32_t FramesPresented() const { return mFrames; }
    // The changed rectangles of the last present.
    const std::vector<RECT>& LastChangedRects() const { return mLastChanged; }

private:
    static constexpr int kSessionEnds = -1; // no button's answer
    std::deque<int> mAnswers;
    std::function<void(const MessageBoxCall&)> mObserver;
    std::vector<MessageBoxCall> mCalls;
    int mBeeps = 0;
    int mRaises = 0;
    std::string mTitle;
    UINT mCursorShape = 0;
    const CursorImage* mCursorImage = nullptr;
    uint32_t mFrames = 0;
    std::vector<RECT> mLastChanged;
};

// Makes "headless" known to StartBackend (the test support does this before every test).
void RegisterHeadlessBackend();

} // namespace platform
