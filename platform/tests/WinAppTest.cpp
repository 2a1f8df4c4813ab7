// The class library's application object: its message loop with the pre-translate and idle hooks,
// the start-up sequence, the wait cursor, and the window DCs.

#include "platform/classlib/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"

namespace {

std::vector<std::string> gLog;

LRESULT LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER)
        gLog.push_back("dispatched " + std::to_string(w));
    if (m == WM_ERASEBKGND)
        gLog.push_back("erase");
    if (m == WM_TIMER) {
        gLog.push_back("timer");
        PostQuitMessage(3);
    }
    return DefWindowProc(h, m, w, l);
}

class LoopApp : public CWinApp {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER)
            gLog.push_back("pretranslate " + std::to_string(msg->wParam));
        return msg->message == WM_USER && msg->wParam == 2; // 2 is taken here, never dispatched
    }
    BOOL OnIdle(LONG count) override {
        gLog.push_back("idle " + std::to_string(count));
        if (count == 0 && posts-- > 0) {
            PostMessage(m_hMainWnd, WM_USER, 1, 0);
            PostMessage(m_hMainWnd, WM_USER, 2, 0);
        }
        return count < 1; // one more call, then wait
    }
    BOOL InitInstance() override { return startOk; }

    int posts = 1;
    bool startOk = true;
};

class WinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        WNDCLASS wc;
        wc.lpszClassName = "WinAppTestWindow";
        wc.lpfnWndProc = LoggingProc;
        RegisterClass(&wc);
        window = CreateWindow("WinAppTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
        app.m_hMainWnd = window;
        session.DispatchPending();
        gLog.clear();
    }

    platform::HeadlessSession session{100};
    LoopApp app;
    HWND window = nullptr;
};

TEST_F(WinAppTest, TheLoopIdlesTakesMessagesThroughPreTranslateAndEndsWithQuit) {
    EXPECT_EQ(AfxGetApp(), &app);
    SetTimer(window, 1, 50, nullptr); // the timer's message ends the loop with code 3
    EXPECT_EQ(AfxWinMain(app), 3);
    // The first idle call posts two messages, so the loop takes them at once; after them it is
    // idle again from count 0 and, once OnIdle has no more to do, waits for the timer.
    EXPECT_EQ(gLog, (std::vector<std::string>{"idle 0", "pretranslate 1", "dispatched 1", "pretranslate 2", "idle 0", "idle 1",
                                              "timer"}));
    EXPECT_EQ(session.Now(), 150u); // the loop waited for the timer in virtual time
}

TEST_F(WinAppTest, AFailedStartDestroysTheMainWindowAndReturnsTheExitCode) {
    app.startOk = false;
    EXPECT_EQ(AfxWinMain(app), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.m_hMainWnd, nullptr);
}

TEST_F(WinAppTest, WaitCursorNestsAndRestoresTheCursorItReplaced) {
    HCURSOR before = LoadCursor(nullptr, IDC_HAND);
    SetCursor(before);
    app.BeginWaitCursor();
    app.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), app.WaitCursor());
    SetCursor(LoadCursor(nullptr, IDC_ARROW)); // a message box showed the arrow
    app.RestoreWaitCursor();
    EXPECT_EQ(GetCursor(), app.WaitCursor());
    app.EndWaitCursor();
    EXPECT_EQ(GetCursor(), app.WaitCursor());
    app.EndWaitCursor();
    EXPECT_EQ(GetCursor(), before);
    app.EndWaitCursor(); // one end too many changes nothing
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(app.WaitCursorCount(), 0);
}

TEST_F(WinAppTest, APaintDCTakesTheUpdateAreaAndErasesWhenAsked) {
    InvalidateRect(window, nullptr, TRUE);
    {
        CPaintDC dc(window);
        EXPECT_NE(dc.GetSafeHdc(), nullptr);
        RECT box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"erase"}));
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    CClientDC client(window);
    RECT box;
    client.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
}

} // namespace
