/*
 * Exercises the window system on a headless session: the window tree, the message queue, painting,
 * timers, input, focus, activation and the session's end. The fixture's two window classes share a
 * recording procedure, which logs a message before an entry in answers or DefWindowProc handles
 * it. Tests act through window calls, the session or the platform input functions, then retrieve
 * messages and compare the log, the return values or the backend's state. Time is virtual: a timer
 * comes due when a test advances the clock or when GetMessage moves it while waiting. Visible
 * windows start out needing paint, so many tests drain WM_PAINT before they look at the queue.
 */
#include "platform/gdi/Gdi.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// lParam is kept as a plain number. For a message that passes a pointer in it, the target may be
// gone by the time a test reads the log.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Windows whose procedure writes every message into one log; a per-window override may answer.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpszClassName = "Recorder";
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            log.push_back({h, m, w, l});
            // The override is looked up for each message, so a test can install one after creating
            // its window; the creation messages have then already passed. Returning true makes its
            // result final. Returning false lets it watch or alter the message and still get the
            // default handling.
            if (auto it = answers.find(h); it != answers.end()) {
                LRESULT result = 0;
                if (it->second(m, w, l, &result))
                    return result;
            }
            return DefWindowProc(h, m, w, l);
        };
        ASSERT_NE(RegisterClass(&wc), 0);
        // A copy with the same recording procedure but without CS_DBLCLKS, for comparing how the
        // two classes treat a second press.
        WNDCLASS plain = wc;
        plain.lpszClassName = "Plain";
        plain.style = 0;
        ASSERT_NE(RegisterClass(&plain), 0);
    }

    // With WS_POPUP the parent argument of CreateWindow names an owner; in Child the same argument
    // is a true parent.
    HWND Top(int x, int y, int w, int h, HWND owner = nullptr, const char* title = "top") {
        return CreateWindow("Recorder", title, WS_POPUP | WS_VISIBLE, x, y, w, h, owner, 0, nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, UINT_PTR id = 0) {
        return CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, id, nullptr);
    }
    // Lists what the procedure received, in order. A posted message appears here only once it has
    // been retrieved and dispatched.
    std::vector<UINT> MessagesOf(HWND h) const {
        std::vector<UINT> out;
        for (const Logged& l : log)
            if (l.hwnd == h)
                out.push_back(l.message);
        return out;
    }
    // PM_REMOVE alone does not get rid of a WM_PAINT; the loop ends because DefWindowProc
    // validates the window when the message is dispatched. An override that kept WM_PAINT to
    // itself without validating would make this run forever.
    void DrainPaints() {
        MSG m;
        while (PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessage(&m);
    }

    platform::HeadlessSession session{1000};
    std::vector<Logged> log;
    std::map<HWND, std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)>> answers;
};

TEST_F(WindowTest, CreationSendsCreateMessagesAndCreateFailureDestroys) {
    HWND h = Top(0, 0, 100, 50);
    ASSERT_TRUE(IsWindow(h));
    std::vector<UINT> seen = MessagesOf(h);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_NCCREATE);
    EXPECT_EQ(seen[1], WM_CREATE);

    // A class whose WM_CREATE answers -1 yields no window, and the half-made one got WM_DESTROY.
    std::vector<UINT> failing;
    WNDCLASS wc;
    wc.lpszClassName = "Refuser";
    // The procedure writes to a local by reference, which works because the only creation of this
    // class fails and no such window outlives the test.
    wc.lpfnWndProc = [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        failing.push_back(m);
        return m == WM_CREATE ? -1 : DefWindowProc(hw, m, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "a second class of the same name";
    // The lower-case name still finds the class, so the null result comes from the -1 answer; the
    // WM_DESTROY checked next shows that the window had existed.
    EXPECT_EQ(CreateWindow("refuser", "x", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
    EXPECT_NE(std::find(failing.begin(), failing.end(), WM_DESTROY), failing.end());
    EXPECT_EQ(CreateWindow("NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateWindow("Recorder", "x", WS_CHILD, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr) << "a child needs a parent";
}

TEST_F(WindowTest, TreeKeepsZOrderOwnerAndParent) {
    HWND frame = Top(0, 0, 640, 480, nullptr, "Frame");
    HWND a = Child(frame, 0, 0, 10, 10, 1);
    HWND b = Child(frame, 5, 5, 10, 10, 2);
    HWND dialog = Top(100, 100, 200, 100, a, "Dialog"); // owner given as a child: its top-level owns
    EXPECT_EQ(GetWindow(frame, GW_CHILD), b) << "newest child on top";
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetParent(a), frame);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame);
    EXPECT_EQ(GetParent(dialog), frame);
    // IsChild follows parent links only. GetParent gives the frame for both windows, but the
    // dialog is merely owned and so is no child.
    EXPECT_TRUE(IsChild(frame, a));
    EXPECT_FALSE(IsChild(frame, dialog));
    EXPECT_EQ(GetDlgItem(frame, 2), b);
    EXPECT_EQ(GetDlgCtrlID(a), 1u);

    // The four zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the place in the Z
    // order changes, which leaves a on top.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), a);

    EXPECT_EQ(FindWindow(nullptr, "Frame"), frame);
    EXPECT_EQ(FindWindow("RECORDER", "Dialog"), dialog) << "class names ignore case";
    EXPECT_EQ(FindWindow("Recorder", "frame"), nullptr) << "titles compare exactly";

    // Destroying the frame takes its children and the windows it owns; handles are never reused.
    DestroyWindow(frame);
    for (HWND h : {frame, a, b, dialog})
        EXPECT_FALSE(IsWindow(h));
    // This is the first window created after the four handles died, so a recycled value would show
    // up here. A stale handle must not come to mean a new window.
    HWND again = Top(0, 0, 10, 10);
    for (HWND h : {frame, a, b, dialog})
        EXPECT_NE(again, h);
}

TEST_F(WindowTest, TheBackendShowsTheMainWindowsTitle) {
    // The backend has a single title, taken from the unowned top-level window. It follows
    // SetWindowText at once and is empty when that window is gone.
    HWND main = Top(0, 0, 640, 480, nullptr, "TSQ");
    EXPECT_EQ(session.Backend().WindowTitle(), "TSQ");
    HWND dialog = Top(10, 10, 100, 100, main, "About");
    EXPECT_EQ(session.Backend().WindowTitle(), "TSQ") << "owned windows do not take the title";
    SetWindowText(main, "TSQ - Gomoku");
    EXPECT_EQ(session.Backend().WindowTitle(), "TSQ - Gomoku");
    DestroyWindow(dialog);
    DestroyWindow(main);
    EXPECT_EQ(session.Backend().WindowTitle(), "");
}

TEST_F(WindowTest, DestroyOrderIsParentThenChildrenThenNcDestroyUpwards) {
    HWND frame = Top(0, 0, 100, 100);
    HWND child = Child(frame, 0, 0, 10, 10);
    log.clear();
    DestroyWindow(frame);
    std::vector<std::pair<HWND, UINT>> order;
    // Only the two destroy messages are compared, since others may be logged in between.
    // WM_DESTROY reaches the parent while its children still exist; WM_NCDESTROY reaches it after
    // they are gone.
    for (const Logged& l : log)
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.push_back({l.hwnd, l.message});
    std::vector<std::pair<HWND, UINT>> expected = {
        {frame, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {frame, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowTest, PeekMessageFiltersByWindowAndRangeAndKeepsOrder) {
    HWND frame = Top(0, 0, 100, 100);
    HWND child = Child(frame, 0, 0, 10, 10);
    HWND other = Top(200, 0, 100, 100);
    // Needed for the removal loop at the end: an undispatched WM_PAINT comes back on each peek,
    // and that loop would never finish.
    DrainPaints();
    PostMessage(other, WM_USER + 1, 1, 0);
    PostMessage(child, WM_USER + 2, 2, 0);
    PostMessage(frame, WM_COMMAND, 3, 0);
    PostMessage(nullptr, WM_USER + 4, 4, 0); // a thread message

    struct Case {
        const char* what;
        HWND filter;
        UINT min, max;
        WPARAM expected; // 0: nothing
    };
    // Min and max both 0 mean no range. With the frame as filter, message 1 for the other window
    // is skipped and the child's 2 comes out before the frame's own 3; adding the WM_COMMAND range
    // skips 2 as well.
    const Case cases[] = {
        {"no filter: first posted", nullptr, 0, 0, 1},
        {"window filter includes its children", frame, 0, 0, 2},
        {"range only", nullptr, WM_COMMAND, WM_COMMAND, 3},
        {"window and range", frame, WM_COMMAND, WM_COMMAND, 3},
        {"range nobody posted", nullptr, WM_TIMER, WM_TIMER, 0},
        {"other window's range", other, WM_COMMAND, WM_COMMAND, 0},
        {"thread message by range", nullptr, WM_USER + 4, WM_USER + 4, 4},
    };
    for (const Case& c : cases) {
        MSG m;
        // PM_NOREMOVE keeps the cases independent: each one searches the same four messages.
        BOOL found = PeekMessage(&m, c.filter, c.min, c.max, PM_NOREMOVE);
        EXPECT_EQ(found != FALSE, c.expected != 0) << c.what;
        if (found) {
            EXPECT_EQ(m.wParam, c.expected) << c.what;
        }
    }

    // PM_REMOVE takes them in posting order; PM_NOREMOVE left all four in place.
    std::vector<WPARAM> order;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3, 4}));
}

TEST_F(WindowTest, PostedBeforeInputBeforeQuitBeforePaintBeforeTimer) {
    HWND frame = Top(0, 0, 100, 100);
    DrainPaints();
    // The timer is due and the window invalid before any input or post is made, so the expected
    // order can come only from the priority of each kind and not from its age.
    SetTimer(frame, 7, 10, nullptr);
    session.Clock().Advance(10);
    InvalidateRect(frame, nullptr, FALSE);
    session.Click(5, 5);               // input: move, down, up
    PostMessage(frame, WM_USER, 0, 0); // posted after the input, retrieved before it
    PostQuitMessage(3);

    std::vector<UINT> order;
    MSG m;
    // PeekMessage returns TRUE for WM_QUIT, unlike GetMessage, so the loop runs on to the paint
    // and the timer.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        // Nothing is dispatched here, so the window is validated by hand. Otherwise WM_PAINT would
        // repeat and the timer, which ranks below it, would never be reached.
        if (m.message == WM_PAINT)
            ValidateRect(frame, nullptr);
        if (m.message == WM_TIMER)
            break; // it would come again one period later
    }
    std::vector<UINT> expected = {WM_USER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_QUIT, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowTest, PaintRepeatsUntilValidatedAndUpdateWindowPaintsAtOnce) {
    HWND frame = Top(0, 0, 100, 100);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "a new visible window needs painting";
    EXPECT_EQ(m.message, WM_PAINT);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "still invalid: WM_PAINT again";
    DispatchMessage(&m); // DefWindowProc validates
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));

    RECT a{0, 0, 10, 10}, b{50, 50, 60, 70};
    InvalidateRect(frame, &a, FALSE);
    InvalidateRect(frame, &b, TRUE);
    RECT out{200, 200, 300, 300};
    InvalidateRect(frame, &out, FALSE);
    RECT box;
    EXPECT_TRUE(GetUpdateRect(frame, &box, FALSE));
    EXPECT_EQ(box, (RECT{0, 0, 60, 70})) << "outside the client area adds nothing";
    // The rectangles are kept apart: painting reaches them, not the rest of their bounding box.
    PAINTSTRUCT ps;
    // The DC from BeginPaint is clipped to the update region. (5,5) lies in the first rectangle
    // and (55,65) in the second; (30,30) is in their bounding box but in neither of them.
    HDC dc = BeginPaint(frame, &ps);
    EXPECT_TRUE(PtVisible(dc, 5, 5));
    EXPECT_TRUE(PtVisible(dc, 55, 65));
    EXPECT_FALSE(PtVisible(dc, 30, 30));
    EndPaint(frame, &ps);
    EXPECT_FALSE(GetUpdateRect(frame, &box, FALSE)) << "BeginPaint validates";

    // Erasing is not asked for, so WM_PAINT stands alone in the log with no WM_ERASEBKGND beside
    // it.
    InvalidateRect(frame, &a, FALSE);
    log.clear();
    // The message goes straight to the procedure: no peek or dispatch is needed before it shows in
    // the log.
    UpdateWindow(frame);
    EXPECT_EQ(MessagesOf(frame), std::vector<UINT>{WM_PAINT});
    EXPECT_FALSE(GetUpdateRect(frame, &box, FALSE));

    // A hidden window is not painted.
    InvalidateRect(frame, nullptr, FALSE);
    ShowWindow(frame, SW_HIDE);
    EXPECT_FALSE(PeekMessage(&m, frame, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// A window that goes away (hidden, destroyed, moved) uncovers part of the windows below it and of
// their children: each of them is to be painted again over just that part.
TEST_F(WindowTest, WhatAWindowUncoversIsInvalidatedOnTheWindowsBelowAndTheirChildren) {
    struct Case {
        const char* what;
        std::function<void(HWND)> remove;
    } cases[] = {
        {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }},
        {"destroyed", [](HWND h) { DestroyWindow(h); }},
        {"moved away", [](HWND h) { SetWindowPos(h, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND below = Top(0, 0, 200, 100);
        HWND covered = Child(below, 100, 10, 80, 20);   // partly under the window above
        HWND grandchild = Child(covered, 5, 5, 10, 10); // wholly under it
        HWND clear = Child(below, 10, 60, 20, 20);      // not under it
        HWND above = Top(50, 0, 100, 50);
        DrainPaints();
        // The window covers x 50 to 150 and y 0 to 50. The covered child spans x 100 to 180 and y
        // 10 to 30, so they share x 100 to 150 and y 10 to 30, which is {0, 0, 50, 20} in the
        // child's own coordinates. The clear child begins at y 60 and is not touched.
        c.remove(above);
        RECT box;
        ASSERT_TRUE(GetUpdateRect(below, &box, FALSE));
        EXPECT_EQ(box, (RECT{50, 0, 150, 50}));
        ASSERT_TRUE(GetUpdateRect(covered, &box, FALSE));
        EXPECT_EQ(box, (RECT{0, 0, 50, 20})) << "the child's part under the window";
        ASSERT_TRUE(GetUpdateRect(grandchild, &box, FALSE));
        EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
        EXPECT_FALSE(GetUpdateRect(clear, &box, FALSE));
        DestroyWindow(below);
        // In the hidden and moved cases the window still exists and has to go before the next
        // round; in the destroyed case the handle is already dead.
        if (IsWindow(above))
            DestroyWindow(above);
        DrainPaints();
    }

    // A child that is hidden uncovers its siblings below it, and their children.
    HWND parent = Top(0, 0, 200, 100);
    HWND lower = Child(parent, 0, 0, 100, 100);
    HWND inner = Child(lower, 40, 40, 20, 20);
    HWND upper = Child(parent, 50, 50, 100, 50);
    DrainPaints();
    // The upper child spans x 50 to 150 and y 50 to 100. It overlaps the lower one from (50,50) to
    // (100,100), and the inner one, which spans 40 to 60 both ways, in its last 10 pixels.
    ShowWindow(upper, SW_HIDE);
    RECT box;
    ASSERT_TRUE(GetUpdateRect(lower, &box, FALSE));
    EXPECT_EQ(box, (RECT{50, 50, 100, 100}));
    ASSERT_TRUE(GetUpdateRect(inner, &box, FALSE));
    EXPECT_EQ(box, (RECT{10, 10, 20, 20}));
}
TEST_F(WindowTest, TimersFireOnTheVirtualClockOncePerRetrieval) {
    HWND frame = Top(0, 0, 100, 100);
    DrainPaints();
    EXPECT_EQ(SetTimer(frame, 1, 25, nullptr), 1u);
    MSG m;
    session.Clock().Advance(24);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    session.Clock().Advance(1);
    // Peeking with PM_NOREMOVE does not use up the firing; the PM_REMOVE below does, and only that
    // starts the next period.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, frame);
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "one message, however late";

    // Falling far behind yields one message, then the next a whole period after retrieval.
    session.Clock().Advance(1000);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The missed periods are dropped and not made up: the next firing is 25 ms after the
    // retrieval, wherever the old 25 ms grid would have fallen.
    EXPECT_EQ(platform::TimeToNextTimer(nullptr), 25u);

    // RunFor counts each firing along the way; KillTimer stops it.
    log.clear();
    // RunFor dispatches as it goes, so the firings at 25, 50, 75 and 100 ms reach the log; the one
    // due exactly at the end counts too.
    session.RunFor(100);
    size_t timers = 0;
    for (const Logged& l : log)
        timers += l.message == WM_TIMER;
    EXPECT_EQ(timers, 4u);
    EXPECT_TRUE(KillTimer(frame, 1));
    EXPECT_FALSE(KillTimer(frame, 1));
    EXPECT_EQ(platform::TimeToNextTimer(nullptr), platform::kWaitForever);
}

TEST(TimerTest, TimersSurviveTheClockWrapAndCallbacksAreCalled) {
    // The clock starts 16 ms before its 32-bit value wraps, so a 32 ms timer is due at 0x10.
    // Comparing due time and present time as plain numbers would call it overdue at once, since
    // 0x10 is smaller than 0xFFFFFFF0.
    platform::HeadlessSession wrapping(0xFFFFFFF0u);
    // Static because the callback captures nothing and so cannot reach an ordinary local. It is
    // set to 0 again below, as a static keeps its value if the test runs more than once.
    static int calls = 0;
    calls = 0;
    // With no window and id 0 the timer gets an id of the system's choosing, returned here. The
    // callback is called in place of any window procedure.
    UINT_PTR id = SetTimer(nullptr, 0, 32, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    wrapping.RunFor(31);
    EXPECT_EQ(calls, 0);
    wrapping.RunFor(1); // due at 0x10, past the wrap
    EXPECT_EQ(calls, 1);
    wrapping.RunFor(64);
    EXPECT_EQ(calls, 3);
}

TEST_F(WindowTest, DestroyedWindowsLoseTimersAndPostedMessages) {
    HWND frame = Top(0, 0, 100, 100);
    SetTimer(frame, 1, 10, nullptr);
    PostMessage(frame, WM_USER, 0, 0);
    DestroyWindow(frame);
    // Far past the 10 ms period, so a timer that had outlived its window would show up in the peek
    // below, as would the posted WM_USER.
    session.Clock().Advance(100);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(frame, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(frame, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, GetMessageMovesTheHeadlessClockToTheNextTimerAndEndsOnQuit) {
    HWND frame = Top(0, 0, 100, 100);
    DrainPaints();
    SetTimer(frame, 9, 40, nullptr);
    uint32_t start = session.Now();
    MSG m;
    // The queue is empty, so the wait moves the virtual clock straight to the timer, 40 ms on.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(session.Now() - start, 40u);
    PostQuitMessage(5);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    // With the timer gone and nothing queued, no event could ever end the wait. The headless
    // backend throws in place of hanging the test run.
    KillTimer(frame, 9);
    EXPECT_THROW(GetMessage(&m, nullptr, 0, 0), platform::HeadlessScriptError) << "would wait forever";
}

TEST_F(WindowTest, MouseGoesToTheWindowUnderItOrToTheCapture) {
    HWND frame = Top(0, 0, 640, 480);
    HWND view = Child(frame, 100, 100, 200, 100);
    DrainPaints();
    // The view starts at (100,100), so (150,120) on the screen becomes (50,20) in its client
    // coordinates.
    session.Press(150, 120);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, view);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 20);
    EXPECT_EQ(m.wParam & MK_LBUTTON, MK_LBUTTON);

    // Captured: a release far outside still reaches the view, in its (negative) client coordinates.
    log.clear();
    EXPECT_EQ(SetCapture(view), nullptr);
    session.Release(10, 5);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, view);
    // 10 - 100 = -90 and 5 - 100 = -95. GET_X_LPARAM keeps the sign; a plain LOWORD would read
    // 65446.
    EXPECT_EQ(GET_X_LPARAM(m.lParam), -90);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), -95);

    // Taking the capture away tells the loser.
    HWND other = Child(frame, 0, 0, 10, 10);
    SetCapture(other);
    ASSERT_FALSE(MessagesOf(view).empty());
    EXPECT_EQ(MessagesOf(view).back(), WM_CAPTURECHANGED);
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(MessagesOf(other).back(), WM_CAPTURECHANGED);

    // A disabled top-level window swallows clicks (and beeps); a disabled child passes them up.
    EnableWindow(view, FALSE);
    session.Press(150, 120);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, frame);
    EnableWindow(frame, FALSE);
    // Only the difference is compared, so beeps from earlier steps do not matter.
    int beeps = session.Backend().BeepCount();
    session.Press(150, 120);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(session.Backend().BeepCount(), beeps + 1);
}

TEST_F(WindowTest, DoubleClicksOnlyForDoubleClickClassesWithinTimeAndDistance) {
    HWND frame = Top(0, 0, 640, 480);
    HWND plain = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE, 300, 300, 100, 100, frame, 0, nullptr);
    DrainPaints();
    struct Case {
        const char* what;
        int x2, y2;
        uint32_t gapMs;
        int firstX;
        UINT expected;
    };
    // The first press is at (firstX, firstX). From (10,10), a press at (11,11) after 100 ms pairs
    // up; 501 ms is too late and 10 pixels sideways is too far. The last case lands in the Plain
    // child, whose class does not ask for double clicks.
    const Case cases[] = {
        {"quick second press", 11, 11, 100, 10, WM_LBUTTONDBLCLK},
        {"too slow", 10, 10, 501, 10, WM_LBUTTONDOWN},
        {"too far", 20, 10, 100, 10, WM_LBUTTONDOWN},
        {"class without CS_DBLCLKS", 310, 310, 100, 310, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        session.Press(c.firstX, c.firstX);
        session.Release(c.firstX, c.firstX);
        session.Clock().Advance(c.gapMs);
        session.Press(c.x2, c.y2);
        session.Release(c.x2, c.y2);
        std::vector<UINT> presses;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_LBUTTONUP && m.message != WM_PAINT)
                presses.push_back(m.message);
        ASSERT_EQ(presses.size(), 2u) << c.what;
        EXPECT_EQ(presses[1], c.expected) << c.what;
        // A long pause, so that the first press of the next case cannot pair with the last press
        // of this one.
        session.Clock().Advance(1000);
    }
    (void)plain;
}

TEST_F(WindowTest, ClickPendingStaysQueuedWhenPeekedWithoutRemoving) {
    HWND frame = Top(0, 0, 640, 480);
    DrainPaints();
    struct Case {
        const char* what;
        platform::MouseButton button;
        bool down;
        bool pending;
    };
    const Case cases[] = {
        {"left press", platform::MouseButton::Left, true, true},
        {"left release", platform::MouseButton::Left, false, true},
        {"right press", platform::MouseButton::Right, true, false},
    };
    for (const Case& c : cases) {
        platform::InputMouseButton(c.button, c.down, 10, 10);
        MSG m;
        // A right press lies outside the range from WM_LBUTTONDOWN to WM_LBUTTONUP, so it counts
        // as nothing pending although it is queued.
        EXPECT_EQ(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_NOREMOVE) != FALSE, c.pending) << c.what;
        EXPECT_EQ(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_NOREMOVE) != FALSE, c.pending)
            << c.what << " (still there)";
        // Empties the queue; a left message left over from one case would make the right press
        // look pending.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
    (void)frame;
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusAndKeysFollowIt) {
    HWND frame = Top(0, 0, 640, 480);
    HWND a = Child(frame, 0, 0, 10, 10);
    HWND b = Child(frame, 20, 0, 10, 10);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), frame) << "activation focuses the window";
    log.clear();
    EXPECT_EQ(SetFocus(a), frame);
    EXPECT_EQ(SetFocus(b), a);
    // The window losing the focus hears of it before the one gaining it. Other messages in the log
    // are left out of the comparison.
    std::vector<std::pair<HWND, UINT>> focusMessages;
    for (const Logged& l : log)
        if (l.message == WM_SETFOCUS || l.message == WM_KILLFOCUS)
            focusMessages.push_back({l.hwnd, l.message});
    std::vector<std::pair<HWND, UINT>> expected = {{frame, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
    EXPECT_EQ(focusMessages, expected);
    // A bad handle gives null and leaves the focus where it was, as the next check shows.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x7777777)), nullptr) << "not a window";
    EXPECT_EQ(GetFocus(), b);

    DrainPaints();
    session.KeyDown('A');
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    // TranslateMessage queues a separate WM_CHAR. The key code is the capital 'A' either way; the
    // character is 'a' because Shift is up.
    EXPECT_TRUE(TranslateMessage(&m));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('a'));

    // Destroying the focus window leaves no focus on a dead handle.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, PunctuationKeysTypeTheCharactersOfAUsKeyboard) {
    HWND frame = Top(0, 0, 640, 480);
    EXPECT_EQ(GetFocus(), frame);
    DrainPaints();
    struct Case {
        int vk;
        bool shift;
        char typed;
    };
    // The last entry shows that Shift does not change a numeric keypad digit.
    const Case cases[] = {{VK_OEM_1, true, ':'},  {VK_OEM_1, false, ';'},      {VK_OEM_5, false, '\\'},
                          {VK_OEM_5, true, '|'},  {VK_OEM_PERIOD, false, '.'}, {VK_OEM_MINUS, true, '_'},
                          {'1', true, '!'},       {'0', false, '0'},           {VK_OEM_7, true, '"'},
                          {VK_OEM_2, false, '/'}, {VK_NUMPAD0 + 7, true, '7'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.shift)
            session.KeyDown(VK_SHIFT);
        session.KeyDown(c.vk);
        MSG m;
        // With Shift held, its own WM_KEYDOWN comes first. It is dispatched and passed over until
        // the tested key's message is in hand, so that TranslateMessage works on the right one.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && !(m.message == WM_KEYDOWN && m.wParam == WPARAM(c.vk)))
            DispatchMessage(&m);
        ASSERT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
        DispatchMessage(&m);
        EXPECT_TRUE(TranslateMessage(&m));
        ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
        // The cast through unsigned char keeps a character from being sign-extended when it is
        // widened to WPARAM.
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(static_cast<unsigned char>(c.typed)));
        session.KeyUp(c.vk);
        if (c.shift)
            session.KeyUp(VK_SHIFT);
        // Handles the releases, so that Shift counts as up again when the next case begins.
        session.DispatchPending();
    }
    // Every printable character has one key that types it back, and a key types no control
    // character.
    for (char ch = ' '; ch <= '~'; ++ch) {
        int vk = 0;
        bool shift = false;
        ASSERT_TRUE(platform::KeyOfCharacter(ch, &vk, &shift)) << ch;
        EXPECT_EQ(platform::CharacterOfKey(vk, shift), ch);
    }
    int vk = 0;
    bool shift = false;
    // A tab is a control character and 0xE9 lies beyond ASCII: neither has a key. A function key
    // types nothing, which CharacterOfKey reports as 0.
    EXPECT_FALSE(platform::KeyOfCharacter('\t', &vk, &shift));
    EXPECT_FALSE(platform::KeyOfCharacter('\xE9', &vk, &shift));
    EXPECT_EQ(platform::CharacterOfKey(VK_F1, false), 0);
}

TEST_F(WindowTest, AsyncKeyStateSeesInputBeforeItIsRetrieved) {
    HWND frame = Top(0, 0, 640, 480);
    (void)frame;
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    session.KeyDown(VK_ESCAPE);
    // The return type is signed and the top bit means down, so the cast to uint16_t is needed to
    // compare with 0x8001. Asking clears the low bit, which is why the second call gives 0x8000.
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_ESCAPE)), 0x8001u) << "down, pressed since last asked";
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_ESCAPE)), 0x8000u);
    // GetKeyState follows the messages the program has retrieved, while GetAsyncKeyState follows
    // the input itself. They agree again after DispatchPending.
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0) << "not yet retrieved";
    session.DispatchPending();
    EXPECT_NE(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    session.KeyUp(VK_ESCAPE);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    session.Press(5, 5);
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(WindowTest, ActivationSendsActivateAndActivateApp) {
    HWND first = Top(0, 0, 100, 100, nullptr, "first");
    HWND second = Top(200, 0, 100, 100, nullptr, "second");
    EXPECT_EQ(GetActiveWindow(), second);
    log.clear();
    EXPECT_EQ(SetActiveWindow(first), second);
    ASSERT_FALSE(MessagesOf(second).empty());
    EXPECT_EQ(MessagesOf(second).front(), WM_ACTIVATE);
    // The very first entry is the old window's deactivation, so it is told before the new one.
    EXPECT_EQ(log.front().wParam, WA_INACTIVE);

    log.clear();
    platform::InputAppActive(false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    size_t deactivations = 0;
    for (const Logged& l : log)
        deactivations += l.message == WM_ACTIVATEAPP && l.wParam == FALSE;
    // Both top-level windows hear that the application lost activation, not just the active one.
    EXPECT_EQ(deactivations, 2u);
    platform::InputAppActive(true);
    EXPECT_EQ(GetActiveWindow(), first) << "the last active window comes back";

    // A click on an inactive window activates it first.
    session.Press(250, 50);
    EXPECT_EQ(GetActiveWindow(), second);

    // The window manager's close goes to the active window's owner chain root.
    HWND dialog = Top(10, 10, 50, 50, second, "dialog");
    SetActiveWindow(dialog);
    session.DispatchPending();
    // The dialog is active, but the request goes to its owner; destroying that takes the dialog
    // along with it.
    platform::InputCloseRequest();
    session.DispatchPending();
    EXPECT_FALSE(IsWindow(second)) << "DefWindowProc's WM_CLOSE destroyed the owner";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(GetActiveWindow(), first) << "activation fell back to a remaining window";
}

// The session's end: the next GetMessage asks the unowned top-level windows in turn, stops at the
// first refusal, tells each asked window the outcome, and only an agreement ends the loop.
TEST_F(WindowTest, SessionEndAsksTheTopLevelWindowsAndQuitsOnlyWhenAllAgree) {
    HWND first = Top(0, 0, 100, 50);
    HWND second = Top(200, 0, 100, 50);
    HWND owned = Top(10, 10, 50, 50, first, "owned");
    bool secondAgrees = false;
    // Only the question is answered here; all else falls through to the default. secondAgrees is
    // captured by reference, so each round below can change the answer without installing a new
    // override.
    answers[second] = [&](UINT m, WPARAM, LPARAM, LRESULT* result) {
        if (m != WM_QUERYENDSESSION)
            return false;
        *result = secondAgrees ? TRUE : FALSE;
        return true;
    };
    const auto sessionMessages = [&](HWND h) {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Logged& l : log)
            if (l.hwnd == h && (l.message == WM_QUERYENDSESSION || l.message == WM_ENDSESSION))
                out.emplace_back(l.message, l.wParam);
        return out;
    };
    MSG msg;
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        secondAgrees = agree;
        log.clear();
        platform::InputSessionEnd();
        EXPECT_TRUE(sessionMessages(first).empty()) << "nothing before a message loop asks for a message";
        // Gives GetMessage a posted message to return in both rounds. In the agreeing round this
        // also shows that WM_QUIT waits behind what was already posted.
        PostMessage(first, WM_USER, 0, 0);
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        const std::vector<std::pair<UINT, WPARAM>> asked = {{WM_QUERYENDSESSION, 0}, {WM_ENDSESSION, agree ? TRUE : FALSE}};
        EXPECT_EQ(sessionMessages(second), asked);
        if (agree) {
            EXPECT_EQ(sessionMessages(first), asked) << "DefWindowProc agrees";
        } else {
            ASSERT_FALSE(sessionMessages(first).empty());
            // Whether this window was asked before the other refused depends on the order of
            // asking, so only its last message is checked: the outcome, FALSE.
            EXPECT_EQ(sessionMessages(first).back(), std::make_pair(WM_ENDSESSION, WPARAM(FALSE)));
        }
        EXPECT_TRUE(sessionMessages(owned).empty()) << "owned windows are not asked";
        EXPECT_EQ(got, TRUE) << "the posted message comes first";
        EXPECT_EQ(msg.message, WM_USER);
        // The windows still need painting, so after a refusal the peek may well find a WM_PAINT;
        // the message itself has to be compared, not just the return value.
        EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT, agree);
    }
    // The first refusal ends the asking: a window after it hears only the outcome.
    secondAgrees = false;
    answers[first] = [](UINT m, WPARAM, LPARAM, LRESULT* result) {
        if (m != WM_QUERYENDSESSION)
            return false;
        *result = FALSE;
        return true;
    };
    log.clear();
    platform::InputSessionEnd();
    PostMessage(first, WM_USER, 0, 0);
    GetMessage(&msg, nullptr, 0, 0);
    // The sum is used because either window may be the one asked first: one question plus two
    // outcomes make 3.
    const size_t asked = sessionMessages(first).size() + sessionMessages(second).size();
    EXPECT_EQ(asked, 3u) << "one window asked and refused, both told FALSE";
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The session ends while a box is up: the box closes with the answer that changes nothing, a box
// asked for while the end waits gives that answer without being shown, and the next GetMessage
// ends the session as at any other time.
TEST_F(WindowTest, SessionEndClosesABoxWithTheAnswerThatChangesNothing) {
    HWND frame = Top(0, 0, 100, 50);
    // Cancel wherever the box has that button; otherwise No or Abort, and OK when it is the only
    // one.
    const std::pair<UINT, int> cases[] = {{MB_OK, IDOK},
                                          {MB_OKCANCEL, IDCANCEL},
                                          {MB_YESNO, IDNO},
                                          {MB_YESNOCANCEL, IDCANCEL},
                                          {MB_RETRYCANCEL, IDCANCEL},
                                          {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const auto& [flags, answer] : cases) {
        SCOPED_TRACE(flags);
        const size_t shown = session.Backend().MessageBoxCalls().size();
        // Scripts the end of the session to arrive while the next box is up, in place of a user's
        // answer.
        session.Backend().ScriptSessionEnd();
        EXPECT_EQ(MessageBox(frame, "Sure?", "Question", flags | MB_DEFBUTTON1), answer);
        EXPECT_TRUE(platform::SessionEndRequested());
        EXPECT_EQ(MessageBox(frame, "And this?", "Next", flags), answer) << "no answer was scripted for this box";
        EXPECT_EQ(session.Backend().MessageBoxCalls().size(), shown + 1) << "the second box was never shown";
        MSG msg;
        // GetMessage also clears the pending request, which lets the next case start afresh in the
        // same session.
        EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE) << "the window agreed: the loop ends";
        EXPECT_FALSE(platform::SessionEndRequested());
    }
    // A box disables its owner while it is up, so each way of closing it has to enable the owner
    // again, the session's end included.
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the box gave its owner back";
}

TEST_F(WindowTest, ProceduresMayDestroyTheirOwnWindowWhileHandlingAMessage) {
    HWND frame = Top(0, 0, 100, 100);
    HWND child = Child(frame, 0, 0, 10, 10);
    // Destroying the frame destroys this child too, so the handler is entered again for the
    // destroy messages before the outer call returns. It then returns false, and DefWindowProc
    // gets a handle that is already dead.
    answers[child] = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER)
            DestroyWindow(frame);
        return false;
    };
    SendMessage(child, WM_USER, 0, 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, SetCursorIsAskedOnMouseMovesAndClassCursorShows) {
    WNDCLASS wc;
    wc.lpszClassName = "Hand";
    wc.hCursor = LoadCursor(nullptr, IDC_HAND);
    // DefWindowProc is the procedure itself here, so the cursor seen below comes from the class
    // alone.
    wc.lpfnWndProc = DefWindowProc;
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("Hand", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    ASSERT_TRUE(h);
    session.MoveMouse(10, 10);
    session.DispatchPending();
    EXPECT_EQ(session.Backend().CursorShape(), IDC_HAND);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    // Hiding makes the backend report 0 but does not replace the cursor: one ShowCursor(TRUE)
    // brings the same hand back without another mouse move.
    ShowCursor(FALSE);
    EXPECT_EQ(session.Backend().CursorShape(), 0u);
    ShowCursor(TRUE);
    EXPECT_EQ(session.Backend().CursorShape(), IDC_HAND);
}

TEST_F(WindowTest, GeometryConvertsBetweenClientAndScreen) {
    HWND frame = Top(10, 20, 300, 200);
    HWND child = Child(frame, 5, 6, 50, 40);
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    // The popup has no frame around its client area, so the child starts at (10 + 5, 20 + 6) =
    // (15,26), and its size of 50 by 40 puts the far corner at (65,66).
    EXPECT_EQ(r, (RECT{15, 26, 65, 66}));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r, (RECT{0, 0, 50, 40}));
    POINT p{1, 2};
    ClientToScreen(child, &p);
    EXPECT_EQ(p, (POINT{16, 28}));
    ScreenToClient(child, &p);
    EXPECT_EQ(p, (POINT{1, 2}));
    EXPECT_EQ(WindowFromPoint(POINT{20, 30}), child);
    EXPECT_EQ(WindowFromPoint(POINT{12, 22}), frame);
    EXPECT_EQ(WindowFromPoint(POINT{600, 400}), nullptr);

    // The procedure may change a move while it happens.
    answers[child] = [](UINT m, WPARAM, LPARAM l, LRESULT*) {
        // lParam points to the live WINDOWPOS, so the width written here replaces the 10 asked for
        // by MoveWindow. Returning false lets the default handling follow.
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->cx = 99;
        return false;
    };
    log.clear();
    MoveWindow(child, 0, 0, 10, 10, TRUE);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 99);
    std::vector<UINT> seen = MessagesOf(child);
    // Both are due: the child goes from (5,6) to (0,0) and from 50 by 40 to 99 by 10.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_SIZE), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_MOVE), seen.end());
}

TEST(TimerTest, PostMessageFromAnotherThreadArrivesInOrder) {
    platform::HeadlessSession session;
    std::thread poster([] {
        // The window is null, yet the messages arrive in the queue the test thread reads, so
        // posting from another thread needs no window handle.
        for (WPARAM i = 0; i < 500; ++i)
            PostMessage(nullptr, WM_USER, i, 0);
    });
    std::vector<WPARAM> got;
    MSG m;
    // Polls without blocking, since the queue may be empty at any moment while the other thread is
    // still posting.
    while (got.size() < 500) {
        if (PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE))
            got.push_back(m.wParam);
    }
    poster.join();
    // One thread does all the posting, so message i must be at place i; a lost, doubled or swapped
    // message fails here.
    for (WPARAM i = 0; i < 500; ++i)
        ASSERT_EQ(got[i], i);
}

TEST(SessionTest, SessionsDoNotNest) {
    platform::HeadlessSession outer;
    // The second constructor must throw while the first session is alive, because window calls
    // carry no session argument and could not tell two of them apart.
    EXPECT_THROW(platform::HeadlessSession inner, platform::HeadlessScriptError);
}

} // namespace
