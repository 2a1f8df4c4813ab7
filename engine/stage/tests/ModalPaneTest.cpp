// Modal panes: placement, Enter and Esc, commands, focus, the nested loop driven by scripted
// input (closing from a child's command, WM_QUIT, failures, nesting), and a modal panel on a
// picture-map pane composed pixel-exactly with the sprites moving under it.

#include "engine/stage/ModalPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage/DeferredCall.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/Exceptions.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "support/StageFixtures.h"

namespace modal_pane_test {

namespace {

// Destructors and handlers append here, so the order of events outlives the objects that caused
// them. Tests mostly compare the whole vector, which makes an unexpected extra event fail as
// surely as a missing one.
std::vector<std::string> gLog;

class LoggingModal : public TModalPane {
public:
    // The host may be null, and several tests rely on that to reach the refusal paths.
    LoggingModal(TPane* host, std::string name, TExtent size = {60, 40})
            : TModalPane(host), mName(std::move(name)), mSize(size) {}
    ~LoggingModal() override { gLog.push_back(mName + " deleted"); }
    // The host's size passed in is ignored, so a test can ask for a pane larger than its host.
    TExtent GetModalSize(int32_t, int32_t) override { return mSize; }

private:
    std::string mName;
    TExtent mSize;
};

// Logs every command, key and press that gets through to it. A test shows that the modal pane
// swallowed some input by finding no "host" entry in the log.
class HostPane : public TContainerPane {
public:
    HostPane(TPane* parent, const TRect& rect, TViewAdapter* host) : TContainerPane(0, parent, rect, host) {}
    int32_t OnCommand(int32_t id, int32_t) override {
        gLog.push_back("host command " + std::to_string(id));
        return 1;
    }
    void OnKeyDown(const TKeyEvent& event) override { gLog.push_back("host key " + std::to_string(event.key)); }
    int32_t OnButtonDown(const TMouseEvent&) override {
        gLog.push_back("host press");
        return 1;
    }
};

// A button in the modal pane: its release sends a command and then goes on using itself.
class CommandButton : public TPane {
public:
    CommandButton(TPane* parent, const TRect& rect, int32_t command) : TPane(0, parent, rect, nullptr), mCommand(command) {}
    ~CommandButton() override { gLog.push_back("button deleted"); }
    int32_t OnButtonUp(const TMouseEvent&) override {
        RouteCommand(mCommand, 0);
        // Reading mCommand after the command has closed the pane needs this button to be still
        // alive. Deleting the pane tree inside RouteCommand would make this a use of freed memory.
        gLog.push_back("button after its command " + std::to_string(mCommand));
        return 1;
    }
    int32_t OnButtonDown(const TMouseEvent&) override { return 1; }

private:
    int32_t mCommand;
};

// The main window with a 320x240 view showing a host pane.
class ModalPaneTest : public ::testing::Test {
protected:
    // The view and the adapter must know each other before the root pane is set, and the window
    // needs the focus for scripted keys to arrive. The final dispatch drains the messages that
    // creation left, so that a nested loop later sees just the test's own input.
    void SetUp() override {
        gLog.clear();
        WNDCLASS wc;
        wc.lpszClassName = "ModalTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("ModalTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 320, 240}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        host = new HostPane(nullptr, {0, 0, 320, 240}, &adapter);
        adapter.SetRootPane(host);
        SetFocus(view.Window());
        session.DispatchPending();
    }
    // The adapter lets go of the root before the host is deleted, so it never holds a dangling
    // pointer. Panes closed by a bare SendCommand are already off the host and would not go with
    // it, so they are deleted separately. Their destructors write to the log, which is why it is
    // cleared last.
    void TearDown() override {
        adapter.SetRootPane(nullptr);
        delete host;
        DeleteClosedModalPanes();
        gLog.clear();
    }

    // Declared first and therefore destroyed last, after the view and the adapter.
    platform::HeadlessSession session;
    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    HostPane* host = nullptr;
};

TEST_F(ModalPaneTest, PlacementIsCentredOnTheHostWithTruncation) {
    struct Case {
        TExtent size;
        TPoint origin;
    };
    // Each origin is half the difference between the 320x240 host and the pane: (320 - 101) / 2
    // gives 109 and (240 - 41) / 2 gives 99, the halves being dropped. A pane wider than the host
    // starts left of it: (320 - 400) / 2 = -40.
    const Case cases[] = {{{101, 40}, {109, 100}}, {{320, 240}, {0, 0}}, {{61, 41}, {129, 99}}, {{400, 10}, {-40, 115}}};
    for (const Case& c : cases) {
        auto* modal = new LoggingModal(host, "m", c.size);
        EXPECT_TRUE(modal->GetModalOrigin(c.size) == c.origin) << c.size.x;
        modal->Open();
        EXPECT_TRUE(modal->Rect() == TRect(c.origin.x, c.origin.y, c.origin.x + c.size.x, c.origin.y + c.size.y));
        EXPECT_EQ(gModalPane, modal);
        EXPECT_EQ(modal->Parent(), host);
        EXPECT_EQ(gFocusPane, modal);
        // The pane is deleted while still open, without a closing command, so its destructor has
        // to clear both globals itself.
        delete modal;
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(gFocusPane, nullptr);
    }
    HostPane wideHost(nullptr, {0, 0, 640, 480}, nullptr);
    TModalPane plain(&wideHost);
    EXPECT_TRUE(plain.GetModalSize(640, 480) == TExtent(640, 480)) << "the base covers the host";
    // (640 - 101) / 2 is 269.5, truncated to 269.
    EXPECT_EQ(plain.GetModalOrigin({101, 480}).x, 269);
}

TEST_F(ModalPaneTest, EnterAndEscCloseWithTheirIdsAndOtherKeysAreSwallowed) {
    struct Case {
        int key;
        int32_t okId, cancelId;
        int32_t result;
    };
    const Case cases[] = {{VK_ESCAPE, 1, 2, 2}, {VK_RETURN, 1, 2, 1}, {VK_RETURN, 7, 9, 7}, {VK_ESCAPE, 7, 9, 9}};
    for (const Case& c : cases) {
        gLog.clear();
        auto* modal = new LoggingModal(host, "m");
        modal->SetOkId(c.okId);
        modal->SetCancelId(c.cancelId);
        // Input is queued before RunModal because that call does not return until the pane closes;
        // the nested loop then dispatches it.
        session.KeyDown('A'); // swallowed: the host never hears it
        session.KeyUp('A');
        session.KeyDown(c.key);
        EXPECT_EQ(modal->RunModal(), c.result) << c.key;
        // The exact match shows that neither 'A' nor the closing key reached the host. The pane is
        // gone by the time RunModal returns, so modal must not be used after it.
        EXPECT_EQ(gLog, (std::vector<std::string>{"m deleted"}));
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(gModalLoopRunning, 0);
    }
}

// An id of 0 switches its key off. The dead key is queued first and the live one second, so the
// result tells which of them closed the pane: 2 from Esc and 1 from Enter, the ids in force when
// none is set.
TEST_F(ModalPaneTest, EnterWithoutAnOkIdAndEscWithoutACancelIdDoNothing) {
    auto* modal = new LoggingModal(host, "m");
    modal->SetOkId(0);
    session.KeyDown(VK_RETURN);
    session.KeyDown(VK_ESCAPE);
    EXPECT_EQ(modal->RunModal(), 2);
    modal = new LoggingModal(host, "n");
    modal->SetCancelId(0);
    session.KeyDown(VK_ESCAPE);
    session.KeyDown(VK_RETURN);
    EXPECT_EQ(modal->RunModal(), 1);
}

TEST_F(ModalPaneTest, OtherCommandsAreRecordedAndClimbToTheHost) {
    auto* modal = new LoggingModal(host, "m");
    modal->Open();
    // 42 is neither the OK nor the cancel id, so the pane stays open while the result is recorded.
    EXPECT_EQ(modal->SendCommand(42, 0), 1);
    EXPECT_EQ(gModalResult, 42);
    EXPECT_EQ(gLog, (std::vector<std::string>{"host command 42"}));
    EXPECT_EQ(gModalPane, modal);
    EXPECT_EQ(modal->SendCommand(2, 0), 1);
    EXPECT_EQ(gModalPane, nullptr);
    EXPECT_EQ(host->ChildCount(), 0) << "off the host at once";
    // Closing only detaches the pane; the object lives until the deferred calls run, so it may
    // still be asked here.
    EXPECT_TRUE(modal->IsClosed());
    RunDeferredCalls(); // the main loop deletes it before its next message
    EXPECT_EQ(gLog.back(), "m deleted");
}

TEST_F(ModalPaneTest, AChildsCommandClosesThePaneWhichIsDeletedAfterTheDispatch) {
    auto* modal = new LoggingModal(host, "m", {100, 60}); // at (110, 90)
    new CommandButton(modal, {10, 10, 50, 30}, 1);
    // The button covers (120, 100) to (160, 120) in the view, 10 pixels in from the pane's corner,
    // so the click falls inside it.
    session.Click(130, 105);
    EXPECT_EQ(modal->RunModal(), 1);
    // "m deleted" precedes "button deleted" because the derived destructor's body runs before the
    // base class destroys the children.
    EXPECT_EQ(gLog, (std::vector<std::string>{"button after its command 1", "m deleted", "button deleted"}));
}

TEST_F(ModalPaneTest, PressesBesideThePaneBeepAndReachNobody) {
    new HostPane(host, {0, 0, 40, 40}, nullptr);
    auto* modal = new LoggingModal(host, "m");
    const int beeps = session.Backend().BeepCount();
    // The point lies over the small child host but outside the pane, which is centred at (130,
    // 100). The press and release together give a single beep, and Esc is there to end the loop.
    session.Click(5, 5);
    session.KeyDown(VK_ESCAPE);
    EXPECT_EQ(modal->RunModal(), 2);
    EXPECT_EQ(session.Backend().BeepCount(), beeps + 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"m deleted"}));
}

TEST_F(ModalPaneTest, QuitInsideTheLoopEndsItClosesThePaneAndReachesTheOuterLoop) {
    auto* modal = new LoggingModal(host, "m");
    PostQuitMessage(7);
    EXPECT_EQ(modal->RunModal(), kModalQuitResult);
    EXPECT_EQ(gLog, (std::vector<std::string>{"m deleted"}));
    EXPECT_EQ(gModalPane, nullptr);
    MSG msg{};
    // The nested loop consumed the WM_QUIT, so it must be posted again with its exit code for the
    // outer loop to end too.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ModalPaneTest, AFailureInsideTheLoopDeletesThePaneAndAnswersThree) {
    auto* modal = new LoggingModal(host, "m");
    // The replacement pump throws on its first call. The exception must stop inside RunModal,
    // which still has to delete the pane and reset the loop flag.
    ScopedModalMessagePump pump([](int*) -> bool { throw CResourceException("the library went away"); });
    EXPECT_EQ(modal->RunModal(), kModalQuitResult);
    EXPECT_EQ(gLog, (std::vector<std::string>{"m deleted"}));
    EXPECT_EQ(gModalPane, nullptr);
    EXPECT_EQ(gModalLoopRunning, 0);
}

TEST_F(ModalPaneTest, ASecondModalPaneIsRefusedAndDeleted) {
    auto* first = new LoggingModal(host, "first");
    first->Open();
    auto* second = new LoggingModal(host, "second");
    // Refusal deletes the pane at once, so neither second nor third may be touched after its call.
    // The open pane keeps both its place and the focus.
    second->Open();
    EXPECT_EQ(gLog, (std::vector<std::string>{"second deleted"}));
    EXPECT_EQ(gModalPane, first);
    EXPECT_EQ(gFocusPane, first);
    auto* third = new LoggingModal(host, "third");
    EXPECT_EQ(third->RunModal(), kModalQuitResult);
    EXPECT_EQ(gLog.back(), "third deleted");
    EXPECT_EQ(gModalPane, first);
    delete first;
}

TEST_F(ModalPaneTest, ALoopInsideTheLoopIsRefusedWithoutShowingAnything) {
    auto* outer = new LoggingModal(host, "outer");
    LoggingModal* inner = nullptr;
    int32_t innerResult = -1;
    // Runs from the outer pane's loop as a deferred call. A local struct cannot use the test's
    // locals directly, so it gets references to them; they stay valid because the call runs before
    // the outer RunModal returns.
    struct TNested : TDeferredCall {
        TNested(LoggingModal*& inner, int32_t& result, TPane* host) : mInner(inner), mResult(result), mHost(host) {}
        void Run() override {
            mInner = new LoggingModal(mHost, "inner");
            mResult = mInner->RunModal();
        }
        LoggingModal*& mInner;
        int32_t& mResult;
        TPane* mHost;
    };
    (new TNested(inner, innerResult, host))->Post();
    session.KeyDown(VK_ESCAPE);
    EXPECT_EQ(outer->RunModal(), 2);
    EXPECT_EQ(innerResult, kModalQuitResult);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Parent(), nullptr) << "never shown";
    // Unlike a pane refused because another is open, one refused because a loop is running is not
    // deleted and stays with its caller.
    delete inner;
}

TEST_F(ModalPaneTest, MakeModalNeedsAPaneAndAHost) {
    EXPECT_THROW(MakeModal(nullptr), CNotSupportedException);
    LoggingModal orphan(nullptr, "orphan");
    // MakeModal throws and leaves the pane alone, which a pane on the stack needs. RunModal below
    // turns the same lack of a host into a result and deletes its pane.
    EXPECT_THROW(MakeModal(&orphan), CNotSupportedException);
    EXPECT_EQ(gModalPane, nullptr);
    auto* modal = new LoggingModal(nullptr, "hostless");
    EXPECT_EQ(modal->RunModal(), kModalQuitResult);
    EXPECT_EQ(gLog, (std::vector<std::string>{"hostless deleted"}));
}

TEST_F(ModalPaneTest, FocusGoesBackToThePaneThatHadItOrToNobodyWhenItIsGone) {
    auto* field = new HostPane(host, {0, 0, 10, 10}, nullptr);
    ASSERT_EQ(SetFocusPane(field), 1);
    auto* modal = new LoggingModal(host, "m");
    modal->Open();
    EXPECT_EQ(gFocusPane, modal);
    modal->SendCommand(1, 0);
    EXPECT_EQ(gFocusPane, field);

    modal = new LoggingModal(host, "n");
    modal->Open();
    // The saved pointer has to be dropped when its pane dies, or closing would hand the focus to
    // freed memory.
    delete field; // the saved focus pane goes while the modal pane is open
    modal->SendCommand(2, 0);
    EXPECT_EQ(gFocusPane, nullptr);
}

// --- Picture modal panes on a picture-map pane --------------------------------------------------

class PanelModal : public TPictureModalPane {
public:
    PanelModal(TPane* host, int32_t id) : TPictureModalPane(host), mId(id) {}
    // An id of 0 means no backdrop, which makes the pane take the host's whole size.
    std::unique_ptr<TPicture> MakeBackdrop() override { return mId ? std::make_unique<TPicture>(mId) : nullptr; }

private:
    int32_t mId;
};

class ModalPanelTest : public stage_fixtures::StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // The backdrop uses values 1 to 190, the sprite 230 and the panel 250, besides 0, so a
        // wrong pixel shows which layer it came from.
        AddPicture(1, 160, 120, {}, [](int32_t x, int32_t y) { return uint8_t(1 + (x * 5 + y * 3) % 190); });
        AddPicture(10, 16, 16, {}, [](int32_t x, int32_t y) { return uint8_t((x + y) % 4 ? 230 : 0); });
        AddPicture(20, 41, 31, {}, [](int32_t x, int32_t y) { return uint8_t(x % 6 == 0 || y % 5 == 0 ? 0 : 250); });
    }
};

TEST_F(ModalPanelTest, APanelOverMovingSpritesComposesExactlyAndLeavesNoStalePixels) {
    BuildStage(160, 120, 1);
    auto* a = new TSprite(anim);
    a->SetPictureAt(10, 50, 40);
    auto* b = new TSprite(anim);
    b->SetPictureAt(10, 100, 70);
    TickAndPaint();
    auto* panel = new PanelModal(pane, 20);
    panel->Open();
    // (160 - 41) / 2 gives 59 and (120 - 31) / 2 gives 44; adding the 41x31 size gives 100 and 75.
    EXPECT_TRUE(panel->Rect() == TRect(59, 44, 100, 75)) << "its backdrop's size, centred";
    Paint();
    ExpectBitmapEquals(*screen, Reference(1, {{20, {59, 44}}}), "the panel opened");
    for (int32_t step = 0; step < 12; ++step) {
        a->MoveBy(4, 2);
        b->MoveBy(-5, -3);
        // After seven moves the sprites stand at (78, 54) and (65, 49), near enough for the 16x16
        // pictures to overlap, so the change of order happens while it matters and under the
        // panel.
        if (step == 6)
            anim->MoveItemToFirst(b);
        TickAndPaint();
        ExpectBitmapEquals(*screen, Reference(1, {{20, {59, 44}}}), "step " + std::to_string(step));
        // The off-screen bitmap is checked as well as the screen, since the panel must be composed
        // into it and not merely drawn on top.
        ExpectBitmapEquals(*anim->GetBitmap(), Reference(1, {{20, {59, 44}}}), "bitmap, step " + std::to_string(step));
    }
    panel->SendCommand(1, 0);
    Paint();
    ExpectBitmapEquals(*screen, Reference(1), "the panel closed");
    RunDeferredCalls();
    EXPECT_EQ(pane->ChildCount(), 0);

    auto* cover = new PanelModal(pane, 0);
    cover->Open();
    EXPECT_TRUE(cover->Rect() == TRect(0, 0, 160, 120)) << "without a backdrop it covers the host";
    EXPECT_EQ(cover->Backdrop(), nullptr);
    cover->SendCommand(2, 0);
}

} // namespace

} // namespace modal_pane_test
