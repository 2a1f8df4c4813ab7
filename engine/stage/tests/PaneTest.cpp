// The pane tree: commands climbing the handler chain to the view window, clicks reaching the
// topmost pane, keys climbing from the focus pane, trackers, the modal rule, visibility and
// invalidation, and drawing checked pixel by pixel in a memory DC.

#include "engine/stage/Pane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/stage/ViewAdapter.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

namespace pane_test {

namespace {

// Handlers, trackers and destructors append to this one list in call order, so a comparison with
// it checks both who was called and when. Building or destroying panes can add entries too, which
// is why tests clear it right before the step they examine.
std::vector<std::string> gLog;

// A pane that logs what reaches it and fills its area with its colour.
class TestPane : public TContainerPane {
public:
    // The rectangle is in the parent's coordinates. A pane given a parent is created with plain
    // new and never deleted by most tests, because the parent container deletes its children; root
    // panes belong to the test itself. Without a host argument a child ends up with its parent's
    // host.
    TestPane(const char* name, TPane* parent, const TRect& rect, uint32_t colour = 0, TViewAdapter* host = nullptr)
            : TContainerPane(0, parent, rect, host), name(name), colour(colour) {}
    // This body runs before the base class destructor, which is where the children go, so a
    // container's entry comes before those of its subtree.
    ~TestPane() override { gLog.push_back("~" + name); }

    // Every command asked is logged, taken or not; returning 1 stops the climb and 0 lets it go on
    // to the next handler.
    int32_t OnCommand(int32_t id, int32_t) override {
        gLog.push_back(name + " command " + std::to_string(id));
        return id == takes ? 1 : 0;
    }
    int32_t OnButtonDown(const TMouseEvent& event) override {
        gLog.push_back(name + " down " + std::to_string(event.x) + "," + std::to_string(event.y));
        // The pointer is not kept here: the new tracker is found through gMouseTracker, and the
        // release or the deletion of this pane ends it.
        if (tracks)
            new TMouseTracker(this);
        return handles ? 1 : 0;
    }
    int32_t OnButtonUp(const TMouseEvent& event) override {
        gLog.push_back(name + " up " + std::to_string(event.x) + "," + std::to_string(event.y));
        // The result says whether the release was taken, under the same switch as for presses.
        return handles ? 1 : 0;
    }
    void TrackBegin(TMouseTracker&, const TMouseEvent& e) override { Note("begin", e); }
    void TrackMove(TMouseTracker&, const TMouseEvent& e) override { Note("move", e); }
    void TrackEnd(TMouseTracker&, const TMouseEvent& e) override { Note("end", e); }
    // The switch can only narrow what the base class accepts, so setting it never makes a pane
    // take a point that TPane would refuse.
    bool AcceptsPoint(TPoint point) const override { return accepts && TPane::AcceptsPoint(point); }
    bool CanTakeFocus() const override { return takesFocus; }
    bool CanLoseFocus(TPane*) const override { return losesFocus; }
    void OnFocus(TPane* previous) override { gLog.push_back(name + " focus from " + NameOf(previous)); }
    // A pane that does not take keys logs nothing and leaves the key to the base class, which
    // hands it up the chain. The log therefore names the taker alone, not the panes passed on the
    // way.
    void OnKeyDown(const TKeyEvent& event) override {
        if (!keys)
            return TPane::OnKeyDown(event);
        gLog.push_back(name + " key " + std::to_string(event.key));
    }
    // Colour 0 means the pane paints nothing, so tests that are not about drawing can leave the
    // colour out.
    void DrawContent(TGraphicsPort& port, const TRect*) override {
        if (colour)
            port.FillRect(Area(), colour);
    }
    // The cast gives null both for a null pane and for a pane of another class, so either one
    // reads "none".
    static std::string NameOf(TPane* pane) {
        auto* test = dynamic_cast<TestPane*>(pane);
        return test ? test->name : "none";
    }

    std::string name;
    uint32_t colour;
    // No test sends command -2, so by default a pane takes nothing. -1 would be a poor default,
    // since it has a meaning of its own as "no command".
    int32_t takes = -2;
    bool handles = true;
    bool tracks = false;
    bool accepts = true;
    bool takesFocus = true;
    bool losesFocus = true;
    bool keys = false;

private:
    void Note(const char* what, const TMouseEvent& e) {
        gLog.push_back(name + " " + what + " " + std::to_string(e.x) + "," + std::to_string(e.y));
    }
};

// The last handler of a chain: an activity or the scene.
class Terminal : public TCommandHandler {
public:
    // This handler has no pane behind it; it is linked in by hand with SetNextHandler on the root,
    // whose own chain would otherwise end there.
    int32_t OnCommand(int32_t id, int32_t) override {
        gLog.push_back("terminal command " + std::to_string(id));
        return id == takes ? 1 : 0;
    }
    int32_t takes = -2;
};

// A view that records the WM_COMMANDs reaching its window.
class RecordingView : public CWXView {
public:
    // The two lists grow together: entry n of one belongs to the same message as entry n of the
    // other.
    std::vector<WPARAM> commands;
    std::vector<LPARAM> commandArgs;

protected:
    // WM_COMMAND stops here with result 0, and other messages keep their normal handling, so the
    // window still paints and validates as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
            commandArgs.push_back(lParam);
            return 0;
        }
        return CWXView::WindowProc(message, wParam, lParam);
    }
};

// Member order matters: the session is constructed first and destroyed last, so the window exists
// only while the session does, and the adapter goes before the view it points to.
class PaneTest : public ::testing::Test {
protected:
    // The window is 200 by 200, the size most root panes use, so view and root coordinates agree
    // when the root sits at (0, 0). UpdateWindow has the first paint handled now; otherwise
    // Pending could report that instead of what the test invalidated.
    void SetUp() override {
        gLog.clear();
        ASSERT_TRUE(view.Create(nullptr, RECT{0, 0, 200, 200}));
        adapter.SetView(&view);
        UpdateWindow(view.Window());
    }
    // Panes local to the test body are already destroyed at this point, and their "~name" entries
    // are dropped here.
    void TearDown() override { gLog.clear(); }
    // Asks without validating, so the update region is still there afterwards. The box is the
    // bounding rectangle of the whole region, and FALSE keeps the query from erasing the
    // background.
    bool Pending(RECT* box) { return GetUpdateRect(view.Window(), box, FALSE) != FALSE; }

    platform::HeadlessSession session;
    RecordingView view;
    TViewAdapter adapter;
};

// --- Commands ---------------------------------------------------------------------------------

TEST_F(PaneTest, CommandsClimbToTheFirstTakerOrEndAtTheViewWindow) {
    struct Case {
        const char* takerName; // who takes the command; "window" when nobody does
        // The handlers expected to be asked, in order, with the taker last.
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"leaf", {"leaf command 7"}},
        {"middle", {"leaf command 7", "middle command 7"}},
        {"root", {"leaf command 7", "middle command 7", "root command 7"}},
        {"terminal", {"leaf command 7", "middle command 7", "root command 7", "terminal command 7"}},
        {"window", {"leaf command 7", "middle command 7", "root command 7", "terminal command 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takerName);
        // Declared before the root so that it is destroyed after it; the root holds a pointer to
        // it as its next handler.
        Terminal terminal;
        auto root = std::make_unique<TestPane>("root", nullptr, TRect{0, 0, 100, 100}, 0, &adapter);
        root->SetNextHandler(&terminal);
        auto* middle = new TestPane("middle", root.get(), {10, 10, 50, 50});
        auto* leaf = new TestPane("leaf", middle, {1, 1, 5, 5});
        // For "window" no name matches and each handler keeps -2, so the command runs off the end
        // of the chain.
        for (TestPane* p : {root.get(), middle, leaf})
            if (p->name == c.takerName)
                p->takes = 7;
        if (std::string(c.takerName) == "terminal")
            terminal.takes = 7;
        view.commands.clear();
        // The previous case's tree is destroyed only after the clear at the end of the loop body,
        // so its "~" entries are still in the log here.
        gLog.clear();
        // The result is 1 in the "window" case as well, although the window procedure returns 0:
        // handing the command to the window counts as handled.
        EXPECT_EQ(leaf->RouteCommand(7, 3), 1);
        EXPECT_EQ(gLog, c.asked);
        const bool toWindow = std::string(c.takerName) == "window";
        EXPECT_EQ(view.commands, toWindow ? std::vector<WPARAM>{7} : std::vector<WPARAM>{});
        if (toWindow) {
            EXPECT_EQ(view.commandArgs.back(), 0) << "the argument is not passed to the window";
        }
        gLog.clear();
    }
}

TEST_F(PaneTest, NoCommandAndNoTakerWithoutAHostAreNotHandled) {
    TestPane root("root", nullptr, {0, 0, 100, 100}, 0, &adapter);
    auto* leaf = new TestPane("leaf", &root, {0, 0, 10, 10});
    EXPECT_EQ(leaf->Host(), &adapter) << "a child takes its parent's host";
    gLog.clear();
    EXPECT_EQ(leaf->RouteCommand(-1, 0), 0);
    EXPECT_TRUE(gLog.empty()) << "-1 asks nobody";
    EXPECT_TRUE(view.commands.empty());

    // With neither parent nor host there is nowhere to go after the pane itself, which is still
    // asked once.
    TestPane lone("lone", nullptr, {0, 0, 10, 10});
    EXPECT_EQ(lone.RouteCommand(5, 0), 0) << "no taker and no host";
    EXPECT_EQ(gLog, std::vector<std::string>{"lone command 5"});
}

TEST_F(PaneTest, NotificationsClimbWithoutAWindowFallback) {
    // The third base argument is the next handler, so the chain is built from the top down: top
    // first, then bottom pointing at it.
    struct Noting : TCommandHandler {
        explicit Noting(TCommandHandler* next, int32_t takes) : TCommandHandler(0, nullptr, next), takes(takes) {}
        int32_t OnNotify(int32_t a, int32_t) override {
            // Recorded before the decision, so notifications that are passed on show up as well.
            seen.push_back(a);
            return a == takes;
        }
        int32_t takes;
        std::vector<int32_t> seen;
    };
    Noting top(nullptr, 2);
    Noting bottom(&top, 1);
    // With a host set, a fallback to the window would be possible; that makes the empty command
    // list at the end meaningful.
    bottom.SetHost(&adapter);
    EXPECT_EQ(bottom.RouteNotify(1, 0), 1);
    EXPECT_EQ(bottom.RouteNotify(2, 0), 1);
    EXPECT_EQ(bottom.RouteNotify(3, 0), 0);
    // Notification 1 stopped at the bottom handler, so the top one saw only 2 and 3.
    EXPECT_EQ(top.seen, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(view.commands.empty());
}

// --- Clicks -----------------------------------------------------------------------------------

TEST_F(PaneTest, AClickReachesTheTopmostPaneThatAcceptsIt) {
    // root 200x200; a (10,10)-(110,110) under b (60,60)-(160,160); c inside a at (5,5)-(25,25);
    // a hidden pane and a refusing pane over everything near (150,0).
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    // Child rectangles are relative to the parent, so c covers (15,15)-(35,35) in the root. A
    // press at (20,20) becomes (10,10) in a and (5,5) in c.
    auto* a = new TestPane("a", &root, {10, 10, 110, 110});
    new TestPane("c", a, {5, 5, 25, 25});
    new TestPane("b", &root, {60, 60, 160, 160});
    auto* hidden = new TestPane("hidden", &root, {140, 0, 200, 40});
    hidden->Show(false, false);
    auto* refusing = new TestPane("refusing", &root, {170, 0, 200, 20});
    refusing->accepts = false;
    // An untaken press climbs to the parent and is converted back on the way: (50,20) is logged as
    // 40,10 by a and then as 50,20 by the root.
    a->handles = false; // a passes on what it does not take
    struct Case {
        TPoint point;
        std::vector<std::string> log;
        const char* hit; // the deepest pane under the point, whether it accepts or not
    };
    const Case cases[] = {
        {{20, 20}, {"c down 5,5"}, "c"},
        {{70, 70}, {"b down 10,10"}, "b"},
        {{109, 109}, {"b down 49,49"}, "b"}, // b, added later, is on top
        {{50, 20}, {"a down 40,10", "root down 50,20"}, "a"},
        {{150, 10}, {"root down 150,10"}, "root"},     // the hidden pane is skipped
        {{180, 10}, {"root down 180,10"}, "refusing"}, // the refusing pane takes no press
        {{190, 190}, {"root down 190,190"}, "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        gLog.clear();
        root.HandleButtonDown({c.point.x, c.point.y, MK_LBUTTON});
        EXPECT_EQ(gLog, c.log);
        // The hit test and the press can disagree: at (180,10) the hit test names the refusing
        // pane, while the press goes to the root. Hidden panes are skipped by both.
        EXPECT_EQ(TestPane::NameOf(root.HitTest(c.point, nullptr)), c.hit);
    }
    gLog.clear();
}

TEST_F(PaneTest, PressesBesideAnOpenModalPaneBeepAndReachNobody) {
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    // Covers the whole root, so without the modal rule it would take the press at (10,10).
    new TestPane("under", &root, {0, 0, 200, 200});
    auto* modal = new TestPane("modal", &root, {50, 50, 100, 100});
    // The global needs no reset at the end: deleting the modal pane together with the root clears
    // it.
    gModalPane = modal;
    gLog.clear();
    // Compared as a difference, so beeps from before this point do not matter.
    const int beeps = session.Backend().BeepCount();
    EXPECT_EQ(root.HandleButtonDown({10, 10, MK_LBUTTON}), 0);
    EXPECT_TRUE(gLog.empty()) << "neither the other child nor the host itself";
    EXPECT_EQ(session.Backend().BeepCount(), beeps + 1);
    EXPECT_EQ(root.HandleButtonDown({60, 60, MK_LBUTTON}), 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"modal down 10,10"});
    EXPECT_EQ(session.Backend().BeepCount(), beeps + 1);
    gLog.clear();
    root.HandleButtonUp({10, 10, MK_LBUTTON});
    EXPECT_TRUE(gLog.empty()) << "a release beside it reaches nobody either";
    EXPECT_EQ(session.Backend().BeepCount(), beeps + 1) << "and does not beep";
}

TEST_F(PaneTest, ATrackerTakesMovesAndTheReleaseInItsOwnersCoordinatesWherever) {
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    auto* box = new TestPane("box", &root, {20, 30, 80, 90});
    // The knob's origin lies at (20 + 10, 30 + 10) = (30,40) in the root. The press at (35,45) is
    // thus 5,5 for it, the move to (120,120) is 90,80 and the release at (0,0) is -30,-40,
    // negative because it is outside the pane.
    auto* knob = new TestPane("knob", box, {10, 10, 20, 20});
    // Sits under (120,120), so it would log the second press and the move if the tracker did not
    // hold them.
    new TestPane("other", &root, {100, 100, 150, 150});
    knob->tracks = true;
    gLog.clear();
    EXPECT_EQ(root.HandleButtonDown({35, 45, MK_LBUTTON}), 1);
    ASSERT_NE(gMouseTracker, nullptr);
    EXPECT_TRUE(knob->IsTracking());
    EXPECT_EQ(root.HandleButtonDown({120, 120, MK_LBUTTON}), 0) << "presses are ignored while tracking";
    EXPECT_EQ(root.HandleMouseMove({120, 120, MK_LBUTTON}), 1);
    EXPECT_EQ(root.HandleButtonUp({0, 0, 0}), 1);
    EXPECT_EQ(gMouseTracker, nullptr) << "the release ends and deletes the tracker";
    // There is no "knob up" entry: a release during tracking goes to TrackEnd and not to
    // OnButtonUp.
    EXPECT_EQ(gLog, (std::vector<std::string>{"knob down 5,5", "knob begin 5,5", "knob move 90,80", "knob end -30,-40"}));
}

TEST_F(PaneTest, DeletingThePaneOfARunningTrackerEndsTheTracker) {
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    auto* knob = new TestPane("knob", &root, {10, 10, 20, 20});
    knob->tracks = true;
    root.HandleButtonDown({12, 12, MK_LBUTTON});
    ASSERT_NE(gMouseTracker, nullptr);
    // Deleting the pane directly also takes it out of the root, so the release at the same point
    // below finds only the root.
    delete knob;
    EXPECT_EQ(gMouseTracker, nullptr);
    gLog.clear();
    EXPECT_EQ(root.HandleButtonUp({12, 12, 0}), 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"root up 12,12"}) << "the release is an ordinary one again";
}

// --- Keys and focus ---------------------------------------------------------------------------

TEST_F(PaneTest, KeysClimbFromTheFocusPaneToTheFirstThatTakesThem) {
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    auto* middle = new TestPane("middle", &root, {0, 0, 100, 100});
    auto* leaf = new TestPane("leaf", middle, {0, 0, 10, 10});
    // Only the root takes keys at first, so a key for the leaf has to climb through two panes.
    root.keys = true;
    gLog.clear();
    adapter.SetRootPane(&root);
    adapter.KeyDown(13, 0);
    EXPECT_TRUE(gLog.empty()) << "no focus pane: dropped";
    ASSERT_EQ(SetFocusPane(leaf), 1);
    // Drops the entry that the leaf logged when it received the focus.
    gLog.clear();
    adapter.KeyDown(13, 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"root key 13"});
    // The middle pane now stands before the root in the climb and stops the key there.
    middle->keys = true;
    gLog.clear();
    adapter.KeyDown(27, 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"middle key 27"});
    // The leaf still has the focus; the key is dropped because the adapter has no root pane.
    adapter.SetRootPane(nullptr);
    gLog.clear();
    adapter.KeyDown(27, 0);
    EXPECT_TRUE(gLog.empty()) << "no screen open: nothing";
}

TEST_F(PaneTest, FocusMovesOnlyWhenBothPanesAgree) {
    // No host is given, as moving the focus needs neither a view nor a window.
    TestPane root("root", nullptr, {0, 0, 200, 200});
    auto* a = new TestPane("a", &root, {0, 0, 10, 10});
    auto* b = new TestPane("b", &root, {0, 0, 10, 10});
    gLog.clear();
    EXPECT_EQ(SetFocusPane(a), 1);
    // Succeeds without calling OnFocus again, which is why the log below has a single entry.
    EXPECT_EQ(SetFocusPane(a), 1) << "the same pane again";
    EXPECT_EQ(gLog, std::vector<std::string>{"a focus from none"});
    b->takesFocus = false;
    EXPECT_EQ(SetFocusPane(b), 0);
    EXPECT_EQ(gFocusPane, a);
    b->takesFocus = true;
    a->losesFocus = false;
    // The new pane is willing but the old one is not; either refusal leaves gFocusPane as it was.
    EXPECT_EQ(SetFocusPane(b), 0);
    EXPECT_EQ(gFocusPane, a);
    a->losesFocus = true;
    gLog.clear();
    EXPECT_EQ(SetFocusPane(b), 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"b focus from a"}) << "the old focus pane is not told";
    // Both globals now point at b, and deleting it must clear both or they would dangle.
    gModalPane = b;
    delete b;
    EXPECT_EQ(gFocusPane, nullptr);
    EXPECT_EQ(gModalPane, nullptr);
}

// --- Visibility, invalidation, the tree ---------------------------------------------------------

TEST_F(PaneTest, InvalidationsClimbWithOffsetsAndStopAtHiddenPanes) {
    TestPane root("root", nullptr, {5, 5, 195, 195}, 0, &adapter);
    auto* middle = new TestPane("middle", &root, {10, 20, 100, 100});
    auto* leaf = new TestPane("leaf", middle, {3, 4, 30, 30});
    UpdateWindow(view.Window());
    RECT box;
    // Each level adds its own origin: x is 1 + 3 + 10 + 5 = 19 and y is 1 + 4 + 20 + 5 = 30. The
    // far corner (3,3) becomes (21,32) in the same way.
    leaf->Invalidate({1, 1, 3, 3}, 0);
    ASSERT_TRUE(Pending(&box));
    EXPECT_EQ(TRect(box.left, box.top, box.right, box.bottom), TRect(19, 30, 21, 32));
    // Empties the update region so that the next check sees only what follows.
    ValidateRect(view.Window(), nullptr);
    // With false as the second argument the hiding itself invalidates nothing, or the check below
    // would find an update.
    middle->Show(false, false);
    leaf->Invalidate({1, 1, 3, 3}, 0);
    EXPECT_FALSE(Pending(&box)) << "under a hidden ancestor";
    middle->Show(true, false);
    leaf->Invalidate({1, 1, 3, 3}, 0);
    leaf->Validate({1, 1, 3, 3});
    EXPECT_FALSE(Pending(&box)) << "validation takes the same road";

    // The leaf's origin is (18,29) in the view, so the two squares span from there to (18 + 22, 29
    // + 22) = (40,51). Pending returns their bounding box, not the separate parts.
    TRectListRegion region;
    region.UnionRect({0, 0, 2, 2});
    region.UnionRect({20, 20, 22, 22});
    leaf->InvalidateRegion(region);
    ASSERT_TRUE(Pending(&box));
    EXPECT_EQ(TRect(box.left, box.top, box.right, box.bottom), TRect(18, 29, 40, 51));
}

TEST_F(PaneTest, AnExplicitlyHiddenChildStaysHiddenWhenItsParentReappears) {
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    auto* parent = new TestPane("parent", &root, {10, 10, 100, 100});
    auto* child = new TestPane("child", parent, {0, 0, 20, 20});
    auto* sibling = new TestPane("sibling", parent, {30, 30, 50, 50});
    UpdateWindow(view.Window());
    RECT box;
    EXPECT_TRUE(parent->Show(false, true));
    // Throws away the update caused by hiding the parent, so the check after the two calls below
    // covers those calls alone.
    ValidateRect(view.Window(), nullptr);

    EXPECT_FALSE(child->Show(false, true)) << "the previous shown state";
    EXPECT_FALSE(child->IsVisibleFlag()) << "the request is kept under the hidden parent";
    // The result is the state before the call, and under a hidden parent that is "not shown" even
    // though the sibling's own flag is set.
    EXPECT_FALSE(sibling->Show(true, true));
    EXPECT_TRUE(sibling->IsVisibleFlag());
    EXPECT_FALSE(Pending(&box)) << "nothing on screen changed";

    EXPECT_FALSE(parent->Show(true, true));
    EXPECT_FALSE(child->IsShown()) << "hidden on purpose, it stays hidden";
    EXPECT_TRUE(sibling->IsShown());
    EXPECT_TRUE(child->Show(false, true) == false) << "already hidden: no change";
    // The point is (5,5) in the parent, inside the child's rectangle, so only the child's hidden
    // state makes the parent the hit.
    EXPECT_EQ(root.HitTest({15, 15}, nullptr), parent) << "a hidden child takes no clicks";
}

TEST_F(PaneTest, ARemovedChildStillNamesItsOldParent) {
    Terminal terminal;
    TestPane root("root", nullptr, {0, 0, 200, 200}, 0, &adapter);
    root.SetNextHandler(&terminal);
    auto* child = new TestPane("child", &root, {0, 0, 20, 20});
    EXPECT_EQ(root.RemoveChild(child, true), 0);
    EXPECT_EQ(root.RemoveChild(child, true), -1) << "no longer a child";
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(child->Parent(), &root);
    EXPECT_EQ(child->NextHandler(), &root);
    EXPECT_EQ(child->Host(), &adapter);
    gLog.clear();
    child->RouteCommand(9, 0);
    // Only the first two entries are checked, since the climb goes on past the root to the
    // terminal.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0], "child command 9");
    EXPECT_EQ(gLog[1], "root command 9") << "its commands still climb to the old parent";
    // A removed child is no longer deleted by the root, so the test has to do it, and does so
    // while the old parent it still points to exists.
    delete child;
    EXPECT_EQ(root.ChildCount(), 0) << "deleting it later leaves the old parent alone";
}

TEST_F(PaneTest, ContainersFindByTagFromTheTopAndDeleteTheirSubtreeTopFirst) {
    // On the heap because its deletion is part of the test.
    auto* root = new TestPane("root", nullptr, {0, 0, 200, 200});
    auto* a = new TestPane("a", root, {0, 0, 10, 10});
    auto* b = new TestPane("b", root, {0, 0, 10, 10});
    new TestPane("a1", a, {0, 0, 5, 5});
    a->SetTag('SAME');
    b->SetTag('SAME');
    root->SetTag('ROOT');
    // Two children share the tag; b was added later, lies on top and is found first.
    EXPECT_EQ(root->FindByTag('SAME'), b);
    EXPECT_EQ(root->FindByTag('ROOT'), root);
    EXPECT_EQ(root->FindByTag('NONE'), nullptr);
    auto* c = new TestPane("c", nullptr, {0, 0, 1, 1});
    // Index 0 is the bottom of the stack, so c is deleted last although it was added last.
    root->InsertChild(c, 0, false);
    EXPECT_EQ(root->ChildAtIndex(0), c);
    EXPECT_EQ(c->Parent(), root);
    gLog.clear();
    delete root;
    // Siblings go from the top down, and each one's subtree is finished before the next sibling:
    // a1 follows a and precedes c.
    EXPECT_EQ(gLog, (std::vector<std::string>{"~root", "~b", "~a", "~a1", "~c"}));
}

// --- Drawing ----------------------------------------------------------------------------------

// Draws the tree through the adapter into a memory DC and compares every pixel with a model.
TEST(PaneDrawTest, APaneTreePaintsBottomToTopIntoAMemoryDC) {
    // This test does not use the fixture, so it needs a session of its own.
    platform::HeadlessSession session;
    constexpr int kSize = 48;
    CDC screen;
    screen.Attach(GetDC(nullptr));
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would be monochrome too.
    bitmap.Attach(CreateCompatibleBitmap(screen, kSize, kSize));
    // A DC from GetDC must go back through ReleaseDC, so it is detached from the wrapper first.
    ReleaseDC(nullptr, screen.Detach());
    // Kept to be selected back at the end, because a bitmap cannot be deleted while it is selected
    // into a DC.
    HGDIOBJ old = mem.SelectObject(&bitmap);
    const RECT all{0, 0, kSize, kSize};
    mem.FillSolidRect(&all, RGB(0, 0, 0));

    constexpr uint32_t kRoot = 0x000080, kA = 0x008000, kB = 0x800000, kC = 0x808000, kHidden = 0xFFFFFF;
    // The root sits at (4, 4) in the view; a and b overlap, b on top; c lies in a, partly outside it.
    TestPane root("root", nullptr, {4, 4, 40, 40}, kRoot);
    auto* a = new TestPane("a", &root, {2, 2, 20, 20}, kA);
    new TestPane("b", &root, {12, 12, 30, 30}, kB);
    new TestPane("c", a, {4, 4, 10, 10}, kC);
    // Covers the whole root and is its topmost child, so if it were drawn white would replace
    // every other colour.
    auto* hidden = new TestPane("hidden", &root, {0, 0, 36, 36}, kHidden);
    hidden->Show(false, false);
    TViewAdapter adapter;
    adapter.SetRootPane(&root);

    struct Case {
        const char* name;
        // A null clip draws everything.
        const TRect* clip;
        TRect painted; // in view coordinates
    };
    // Starts at 41, past the root's far edge at 40.
    const TRect outside{41, 41, 48, 48};
    // For the clipped case the painted rectangle is empty and contains no point, so every pixel is
    // expected to stay black.
    const Case cases[] = {{"whole", nullptr, {0, 0, kSize, kSize}}, {"outside the root", &outside, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's picture, which would otherwise look like painting outside
        // the clip.
        mem.FillSolidRect(&all, RGB(0, 0, 0));
        adapter.Draw(mem, c.clip);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The tests below follow the paint order and the last match wins: root, a, a's
                // child c, then b. The rectangles are the pane rectangles with their parents'
                // origins added, for example c at 4 + 2 + 4 = 10. Pixel (12,12) lies in the root,
                // a and c and must show c; (20,20) lies in the root, a and b and must show b.
                uint32_t want = 0;
                if (c.painted.Contains({x, y})) {
                    if (TRect(4, 4, 40, 40).Contains({x, y}))
                        want = kRoot;
                    if (TRect(6, 6, 24, 24).Contains({x, y}))
                        want = kA;
                    if (TRect(10, 10, 16, 16).Contains({x, y}))
                        want = kC;
                    if (TRect(16, 16, 34, 34).Contains({x, y}))
                        want = kB;
                }
                // A failed ASSERT leaves the test at the first wrong pixel, where EXPECT could
                // report up to 48 * 48 = 2304 of them.
                ASSERT_EQ(mem.GetPixel(x, y), PortColourToColorRef(want)) << x << "," << y;
            }
    }
    // The DC's origin is left as it was found.
    const POINT origin = mem.SetViewportOrg(0, 0);
    // SetViewportOrg returns the origin it replaces, so the call above reads what drawing left
    // behind.
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    mem.SelectObject(old);
}

} // namespace

} // namespace pane_test
