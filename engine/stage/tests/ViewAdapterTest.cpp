// The stage view and its adapter in a headless session: mouse and key input injected as the
// user would give it, the painted screen read back pixel by pixel, capture, disabled drawing,
// the shared view class and the redraw of the window tree through the view.

#include "engine/stage/ViewAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage/Pane.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

namespace view_adapter_test {

namespace {

// Shared by the panes, so its order is the order in which they were called. SetUp and TearDown
// empty it.
std::vector<std::string> gLog;

// Fills its area with a single colour, which lets a screen pixel tell which pane drew it, and logs
// input in the coordinates it was given.
class ColourPane : public TContainerPane {
public:
    ColourPane(const char* name, TPane* parent, const TRect& rect, uint32_t colour, TViewAdapter* host = nullptr)
            : TContainerPane(0, parent, rect, host), name(name), colour(colour) {}
    void DrawContent(TGraphicsPort& port, const TRect*) override { port.FillRect(Area(), colour); }
    int32_t OnButtonDown(const TMouseEvent& e) override { return Note("down", e); }
    int32_t OnButtonUp(const TMouseEvent& e) override { return Note("up", e); }
    int32_t OnSetCursor(int32_t x, int32_t y) override {
        if (logCursor)
            gLog.push_back(name + " cursor " + std::to_string(x) + "," + std::to_string(y));
        if (setsCursor)
            ::SetCursor(LoadCursor(nullptr, IDC_HAND));
        // Zero passes the question on to the parent pane; nonzero ends it here.
        return setsCursor;
    }
    void OnKeyDown(const TKeyEvent& event) override { gLog.push_back(name + " key " + std::to_string(event.key)); }

    std::string name;
    uint32_t colour;
    int32_t setsCursor = 0;
    // Off by default so that cursor queries caused by mouse moves don't mix with the logged
    // clicks. It is static and outlives a test, so whoever turns it on must turn it off again.
    static inline bool logCursor = false;

private:
    int32_t Note(const char* what, const TMouseEvent& e) {
        gLog.push_back(name + " " + what + " " + std::to_string(e.x) + "," + std::to_string(e.y));
        // Nonzero takes the event: a click on the inner pane leaves no entry from the button
        // beneath it.
        return 1;
    }
};

// The main window at (0, 0) 640x480 with the view at (20, 10) 200x150 in it.
class ViewAdapterTest : public ::testing::Test {
protected:
    // The session takes screen coordinates. With the main window at (0, 0), adding this offset
    // turns a view point into a screen point.
    static constexpr int kViewX = 20, kViewY = 10;
    // These are port colours; they go through PortColourToColorRef before being compared with what
    // GetPixel returns.
    static constexpr uint32_t kRoot = 0x000080, kButton = 0x008000, kInner = 0x800000;

    void SetUp() override {
        gLog.clear();
        WNDCLASS wc;
        wc.lpszClassName = "ViewTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("ViewTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{kViewX, kViewY, kViewX + 200, kViewY + 150}));
        // View and adapter each hold a pointer to the other, so both directions are set.
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        // Only the root is given the adapter as host. Child rectangles are relative to the parent:
        // the inner pane at (5, 5) in a button at (10, 20) lies at (15, 25) in the view. The
        // adapter doesn't know the root until Open.
        root = new ColourPane("root", nullptr, {0, 0, 200, 150}, kRoot, &adapter);
        button = new ColourPane("button", root, {10, 20, 60, 50}, kButton);
        inner = new ColourPane("inner", button, {5, 5, 15, 15}, kInner);
        // Works off the messages from creating the windows, so each test starts with an empty
        // queue.
        session.DispatchPending();
    }
    void TearDown() override {
        // The adapter must let go of the root before it is deleted, or it would keep a dangling
        // pointer.
        adapter.SetRootPane(nullptr);
        delete root;
        gLog.clear();
    }
    // Shows the first screen. The invalidation only marks the view; the paint happens when the
    // messages are dispatched.
    void Open() {
        adapter.SetRootPane(root);
        InvalidateRect(view.Window(), nullptr, TRUE);
        session.DispatchPending();
    }
    // The colour the screen shows at a point of the view.
    COLORREF ScreenAt(int x, int y) {
        HDC dc = GetDC(nullptr);
        const COLORREF colour = GetPixel(dc, kViewX + x, kViewY + y);
        // One full comparison comes here 30,000 times (200 by 150), so each screen DC has to be
        // given back.
        ReleaseDC(nullptr, dc);
        return colour;
    }
    // Every pixel of the view against the model: the panes when drawn, else black.
    void ExpectViewShows(bool panes) {
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                uint32_t want = 0;
                if (panes) {
                    // Later tests overwrite earlier ones, so the innermost pane wins: (16, 26)
                    // lies in all three and ends as the inner colour.
                    want = kRoot;
                    if (TRect(10, 20, 60, 50).Contains({x, y}))
                        want = kButton;
                    if (TRect(15, 25, 25, 35).Contains({x, y}))
                        want = kInner;
                }
                // A failed assertion leaves this helper at the first wrong pixel, but the calling
                // test goes on.
                ASSERT_EQ(ScreenAt(x, y), PortColourToColorRef(want)) << x << "," << y;
            }
    }

    // Declared first, so the session exists before the view and the adapter and is destroyed after
    // them.
    platform::HeadlessSession session;
    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    ColourPane* root = nullptr;
    ColourPane* button = nullptr;
    ColourPane* inner = nullptr;
};

TEST_F(ViewAdapterTest, PaintShowsThePaneTreeAndNothingBeforeTheFirstScreen) {
    InvalidateRect(view.Window(), nullptr, TRUE);
    session.DispatchPending();
    ExpectViewShows(false);
    Open();
    ExpectViewShows(true);
    // The root pane is still set, so the black that follows comes from the switch alone.
    view.SetDrawingDisabled(true);
    InvalidateRect(view.Window(), nullptr, TRUE);
    session.DispatchPending();
    ExpectViewShows(false);
}

TEST_F(ViewAdapterTest, AnInvalidatedPaneIsRepaintedAfterItChanges) {
    Open();
    inner->colour = 0x808000;
    // Changing the colour draws nothing by itself. The rectangle is in the pane's own coordinates.
    inner->Invalidate(inner->Area(), 0);
    session.DispatchPending();
    EXPECT_EQ(ScreenAt(16, 26), PortColourToColorRef(0x808000));
    EXPECT_EQ(ScreenAt(12, 22), PortColourToColorRef(kButton));
    // Hiding the button takes its child along, so the point inside the inner pane now shows the
    // root. No separate invalidation is needed.
    button->Show(false, true);
    session.DispatchPending();
    EXPECT_EQ(ScreenAt(16, 26), PortColourToColorRef(kRoot)) << "a hidden pane is painted over by what lies under it";
}

TEST_F(ViewAdapterTest, InjectedClicksReachTheTopmostPaneInItsCoordinates) {
    Open();
    struct Case {
        int x, y; // in the view
        std::vector<std::string> log;
    };
    // Expected positions are the view point less the pane's corner: (16, 26) less (15, 25) gives
    // 1,1 and (12, 22) less (10, 20) gives 2,2.
    const Case cases[] = {
        {16, 26, {"inner down 1,1", "inner up 1,1"}},
        {12, 22, {"button down 2,2", "button up 2,2"}},
        {100, 100, {"root down 100,100", "root up 100,100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        gLog.clear();
        session.Click(kViewX + c.x, kViewY + c.y);
        session.DispatchPending();
        EXPECT_EQ(gLog, c.log);
        EXPECT_EQ(GetCapture(), nullptr) << "the release gives the capture back";
    }
    gLog.clear();
    session.Click(kViewX + 12, kViewY + 22, platform::MouseButton::Right);
    session.DispatchPending();
    EXPECT_TRUE(gLog.empty()) << "only the left button reaches the stage";
}

TEST_F(ViewAdapterTest, TheReleaseOutsideTheViewStillReachesThePaneThatWasPressed) {
    Open();
    session.MoveMouse(kViewX + 12, kViewY + 22);
    session.Press(kViewX + 12, kViewY + 22);
    session.DispatchPending();
    EXPECT_EQ(GetCapture(), view.Window());
    // This point is outside the 200x150 view but still over the main window, so the view gets the
    // release only because it holds the capture.
    session.Release(kViewX + 300, kViewY + 200);
    session.DispatchPending();
    EXPECT_EQ(gLog, (std::vector<std::string>{"button down 2,2", "root up 300,200"}))
        << "the release arrives in view coordinates, outside every pane but the root's dispatch";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ViewAdapterTest, AReleaseAfterTheCaptureWasLostIsNotTheStages) {
    Open();
    session.MoveMouse(kViewX + 12, kViewY + 22);
    session.Press(kViewX + 12, kViewY + 22);
    session.DispatchPending();
    // Taking the capture for another window and then releasing it leaves no window with it. The
    // release below lands on the very point that was pressed, so only the lost capture can explain
    // the silence.
    SetCapture(main); // another window takes the mouse
    ReleaseCapture();
    gLog.clear();
    session.Release(kViewX + 12, kViewY + 22);
    session.DispatchPending();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(ViewAdapterTest, AClickBeforeTheFirstScreenIsSwallowed) {
    // Open was not called, so the adapter has no root pane to send the click to.
    session.Click(kViewX + 12, kViewY + 22);
    session.DispatchPending();
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(GetCapture(), nullptr) << "the capture was taken and given back";
}

TEST_F(ViewAdapterTest, KeyDownsGoToTheFocusPaneAndKeyUpsNowhere) {
    Open();
    // Two kinds of focus are needed: the window focus brings key messages to the view, and the
    // focus pane decides who gets them inside the stage.
    SetFocus(view.Window());
    ASSERT_EQ(SetFocusPane(inner), 1);
    session.KeyDown(VK_LEFT);
    session.KeyUp(VK_LEFT);
    session.DispatchPending();
    EXPECT_EQ(gLog, std::vector<std::string>{"inner key " + std::to_string(VK_LEFT)});
}

TEST_F(ViewAdapterTest, ThePaneUnderTheCursorMaySetIt) {
    Open();
    // WM_SETCURSOR carries no position, so the mouse has to be in place beforehand. Logging starts
    // after the move to keep the move's own queries out.
    session.MoveMouse(kViewX + 16, kViewY + 26);
    session.DispatchPending();
    ColourPane::logCursor = true;
    gLog.clear();
    SendMessage(view.Window(), WM_SETCURSOR, WPARAM(view.Window()), HTCLIENT);
    EXPECT_EQ(gLog, (std::vector<std::string>{"inner cursor 1,1", "button cursor 6,6", "root cursor 16,26"}));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "nobody set it: the class cursor";
    // The walk now ends at the button, so the root is no longer asked and its entry is missing
    // below.
    button->setsCursor = 1;
    gLog.clear();
    EXPECT_EQ(SendMessage(view.Window(), WM_SETCURSOR, WPARAM(view.Window()), HTCLIENT), TRUE);
    EXPECT_EQ(gLog, (std::vector<std::string>{"inner cursor 1,1", "button cursor 6,6"}));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    ColourPane::logCursor = false;
}

TEST_F(ViewAdapterTest, ASecondViewSharesTheViewClass) {
    CWXView second;
    // The first view has already registered the window class, so this creation must cope with
    // finding it there.
    ASSERT_TRUE(second.Create(main, RECT{300, 10, 400, 110}));
    char name[64] = {};
    for (HWND window : {view.Window(), second.Window()}) {
        GetClassName(window, name, sizeof name);
        EXPECT_STREQ(name, kBaseViewClassName);
    }
    EXPECT_NE(second.Window(), view.Window());
}

TEST_F(ViewAdapterTest, RedrawWindowTreeFindsTheMainWindowAndTheViewThroughTheAdapter) {
    HWND other = CreateWindow("ViewTestFrame", "", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, 0, nullptr);
    // Paints the new windows, so an update region found later comes from the redraw call under
    // test.
    session.DispatchPending();
    const auto pending = [](HWND w) {
        RECT box;
        // Passing FALSE leaves the update region and background alone, so asking does not change
        // the answer.
        return GetUpdateRect(w, &box, FALSE) != FALSE;
    };
    RedrawWindowTree(nullptr, kRedrawInvalidate, 1);
    EXPECT_TRUE(pending(main)) << "no window given: the view's top-level window";
    EXPECT_FALSE(pending(view.Window()));
    // The update flag paints what the call before had only marked, which empties the main window's
    // update region.
    RedrawWindowTree(nullptr, kRedrawUpdate, 1);
    EXPECT_FALSE(pending(main));

    RedrawWindowTree(other, kRedrawInvalidate | kRedrawActiveView, 1);
    EXPECT_TRUE(pending(view.Window())) << "the view stands in for the window given";
    EXPECT_FALSE(pending(other));
    // Clears the view's pending paint before the cases without a view.
    session.DispatchPending();

    adapter.SetView(nullptr);
    RedrawWindowTree(nullptr, kRedrawInvalidate, 1);
    EXPECT_FALSE(pending(main)) << "without a view there is no main window";
    RedrawWindowTree(other, kRedrawInvalidate | kRedrawActiveView, 1);
    EXPECT_TRUE(pending(other)) << "without a view the window given is redrawn";
    DestroyWindow(other);
}

} // namespace

} // namespace view_adapter_test
