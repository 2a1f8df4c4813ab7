// Mouse trackers for sprites: dragging with the grab offset, bounds and the hidden cursor, the
// pressed picture following the mouse on and off the sprite, and trackers cancelled when their
// sprite or owner pane dies or the view loses the mouse capture; the screen stays exact.

#include "engine/stage/SpriteTracker.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/tests/support/PaletteFixtures.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"
#include "support/StageFixtures.h"

namespace sprite_tracker_test {

namespace {

using stage_fixtures::RecordingPixMapPane;
using stage_fixtures::StageFixture;

// Filled by TrackingPane::TrackEnd, so an empty log means that no tracker reported a normal end to
// its pane.
std::vector<std::string> gLog;

// Windows gives the display count only as the result of changing it. From 0, the first call
// returns 1, so the count before was 0, and the second call puts it back.
int CursorCount() {
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

class TrackingPane : public RecordingPixMapPane {
public:
    using RecordingPixMapPane::RecordingPixMapPane;
    void TrackEnd(TMouseTracker&, const TMouseEvent& event) override {
        gLog.push_back("track end " + std::to_string(event.x) + "," + std::to_string(event.y));
    }
};

enum class Kind { Drag, DragVisible, Press, Click };

// A sprite that starts the kind of tracker it was made with when it is pressed, and counts its
// picture changes.
class PiecesSprite : public TSprite {
public:
    PiecesSprite(TBitmapLayer* layer, Kind kind) : TSprite(layer), mKind(kind) {}
    int32_t Trigger(const TMouseEvent& event) override {
        switch (mKind) {
        // The tracker's address is not kept here: a tracker enters itself in gMouseTracker when it
        // is made, and the tests find it there. The last argument says whether the drag hides the
        // cursor.
        case Kind::Drag: new TSpriteDragTracker(this, event, true); break;
        case Kind::DragVisible: new TSpriteDragTracker(this, event, false); break;
        // 11 is the normal picture and 12 the pressed one, the same order as in the click tracker.
        case Kind::Press: new TSpritePressTracker(event, this, 11, 12); break;
        case Kind::Click: new TSpriteClickTracker(event, this, 11, 12); break;
        }
        return 1;
    }
    // Counts the change and then hands the picture on, so the sprite behaves as the base class
    // does.
    void SetPictureHandleAt(std::unique_ptr<TPictureRef> picture, int32_t x, int32_t y) override {
        ++pictureSwitches;
        TSprite::SetPictureHandleAt(std::move(picture), x, y);
    }
    int pictureSwitches = 0;

private:
    Kind mKind;
};

// A 200x150 stage shown as the root pane of a view.
class SpriteTrackerTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        gLog.clear();
        // Background values run from 1 to 180, so they cannot be mistaken for the sprites' 200 and
        // 210.
        AddPicture(1, 200, 150, {}, [](int32_t x, int32_t y) { return uint8_t(1 + (x + 2 * y) % 180); });
        // The ten pixels with x + y below 4 are 0, which is transparent. The press test uses this
        // corner as a place inside the rectangle but off the sprite.
        AddPicture(11, 20, 20, {}, [](int32_t x, int32_t y) { return uint8_t(x + y < 4 ? 0 : 200); });
        AddPicture(12, 20, 20, {}, [](int32_t x, int32_t y) { return uint8_t(x + y < 4 ? 0 : 210); });
        AddPicture(13, 50, 40, {}, [](int32_t, int32_t) { return uint8_t(9); });
        WNDCLASS wc;
        wc.lpszClassName = "TrackerTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        // The frame and the view both start at (0, 0), so one set of numbers serves for mouse,
        // stage and screen positions.
        main = CreateWindow("TrackerTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        // A second window whose part is to take the mouse capture away from the view.
        other = CreateWindow("TrackerTestFrame", "", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 200, 150}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        auto* tracking = new TrackingPane(nullptr, {0, 0, 200, 150});
        tracking->SetHost(&adapter);
        BuildStage(200, 150, 1, tracking);
        adapter.SetRootPane(pane);
        TickAndPaint();
        session.DispatchPending();
    }
    void TearDown() override {
        // The adapter lets go of the root pane before the base class takes the stage down, so it
        // is not left pointing at it.
        adapter.SetRootPane(nullptr);
        StageFixture::TearDown();
        gLog.clear();
    }
    PiecesSprite* NewSprite(Kind kind, int32_t x, int32_t y) {
        auto* sprite = new PiecesSprite(anim, kind);
        sprite->SetPictureAt(11, x, y);
        return sprite;
    }
    // Input is delivered before the tick, so the frame drawn already contains the latest mouse
    // moves.
    void Frame() {
        session.DispatchPending();
        TickAndPaint();
    }
    // Compares both the screen and the layer's own bitmap, so an error in composing is caught as
    // well as one in copying to the screen.
    void ExpectScreenExact(const std::string& what) {
        ExpectBitmapEquals(*screen, Reference(1), what);
        ExpectBitmapEquals(*anim->GetBitmap(), Reference(1), what);
    }

    HWND main = nullptr;
    HWND other = nullptr;
    CWXView view;
    TViewAdapter adapter;
};

TEST_F(SpriteTrackerTest, DraggingKeepsTheGrabOffsetRaisesTheSpriteAndHidesTheCursorUntilTheRelease) {
    PiecesSprite* dragged = NewSprite(Kind::Drag, 30, 40);
    // Added later and so in front at first. The drag has to raise the other sprite above it, and
    // the path point (110, 105) puts that sprite exactly on top of this one.
    PiecesSprite* front = NewSprite(Kind::DragVisible, 100, 100);
    Frame();
    // Read before the press, so the checks compare with this count and not with a fixed number.
    const int cursor = CursorCount();
    session.MoveMouse(40, 45);
    session.Press(40, 45); // 10 right of the corner, 5 down
    session.DispatchPending();
    ASSERT_NE(gMouseTracker, nullptr);
    EXPECT_EQ(anim->Items().front(), dragged) << "raised";
    EXPECT_EQ(CursorCount(), cursor - 1);
    // Two of the points lie outside the 200 x 150 stage. The sprite must follow there too, which
    // needs the view to hold the mouse capture.
    const TPoint path[] = {{60, 60}, {110, 105}, {250, 20}, {-30, 200}, {90, 80}};
    for (const TPoint p : path) {
        session.MoveMouse(p.x, p.y);
        Frame();
        // The grab offset (10, 5) is taken off each point, so the mouse at (60, 60) puts the
        // sprite at (50, 55).
        EXPECT_TRUE(dragged->Position() == TPoint(p.x - 10, p.y - 5)) << p.x << "," << p.y;
        ExpectScreenExact("dragging to " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    session.Release(90, 80);
    Frame();
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(CursorCount(), cursor);
    EXPECT_EQ(gLog, std::vector<std::string>{}) << "the drag tracker ends without the owner's TrackEnd";
    (void)front;
}

TEST_F(SpriteTrackerTest, BoundsKeepTheWholePictureInside) {
    PiecesSprite* sprite = NewSprite(Kind::Drag, 0, 0);
    sprite->SetPicture(13); // 50 x 40
    // On the stack and not begun: only its bounds arithmetic is used here, and it must be
    // destroyed before the sprite.
    TSpriteDragTracker tracker(sprite, {0, 0, 0}, false);
    EXPECT_TRUE(tracker.Bounds() == TRect(-32000, -32000, 32000, 32000));
    tracker.SetBounds({0, 0, 640, 480});
    // The bounds limit the sprite's corner, so the picture's size comes off the right and bottom:
    // 640 - 50 = 590 and 480 - 40 = 440.
    EXPECT_TRUE(tracker.Bounds() == TRect(0, 0, 590, 440));
    struct Case {
        TPoint in, out;
    };
    const Case cases[] = {
        {{-5, -5}, {0, 0}}, {{700, 500}, {590, 440}}, {{300, 200}, {300, 200}}, {{590, -1}, {590, 0}}, {{-1, 441}, {0, 440}}};
    for (const Case& c : cases) {
        TPoint p = c.in;
        // Changes the point in place, each axis by itself: (590, -1) keeps its x and becomes (590,
        // 0).
        tracker.Clamp(p);
        EXPECT_TRUE(p == c.out) << c.in.x << "," << c.in.y;
    }
}

TEST_F(SpriteTrackerTest, ADragWithoutHidingNeverTouchesTheCursor) {
    NewSprite(Kind::DragVisible, 30, 40);
    Frame();
    const int cursor = CursorCount();
    session.Press(35, 45);
    session.MoveMouse(70, 70);
    session.DispatchPending();
    EXPECT_EQ(CursorCount(), cursor);
    session.Release(70, 70);
    session.DispatchPending();
    EXPECT_EQ(CursorCount(), cursor);
}

TEST_F(SpriteTrackerTest, ThePressedPictureFollowsTheMouseOnAndOffTheSprite) {
    PiecesSprite* sprite = NewSprite(Kind::Press, 50, 50);
    // Setting up the sprite may count as a change, so the count starts again here. From now on it
    // must be 1 after the press, 2 after leaving and 3 after coming back.
    sprite->pictureSwitches = 0;
    session.Press(60, 60);
    session.DispatchPending();
    EXPECT_EQ(sprite->GetPictureId(), 12);
    session.MoveMouse(62, 61); // still on: no switch
    session.DispatchPending();
    EXPECT_EQ(sprite->pictureSwitches, 1);
    // The point is (1, 1) within the picture, and 1 + 1 is below 4, so the hit test has to look at
    // the pixel and not just the rectangle.
    session.MoveMouse(51, 51); // on the transparent corner: off the sprite
    session.DispatchPending();
    EXPECT_EQ(sprite->GetPictureId(), 11);
    // Moving from one place off the sprite to another must not set the normal picture again, so
    // the count stays at 2.
    session.MoveMouse(150, 10);
    session.DispatchPending();
    EXPECT_EQ(sprite->pictureSwitches, 2);
    session.MoveMouse(65, 65);
    session.DispatchPending();
    EXPECT_EQ(sprite->GetPictureId(), 12);
    Frame();
    ExpectScreenExact("pressed");
    session.Release(65, 65);
    session.DispatchPending();
    EXPECT_EQ(sprite->GetPictureId(), 12) << "the press tracker leaves the picture to the owner";
    // The owner pane hears of the end once, with the point of the release.
    EXPECT_EQ(gLog, (std::vector<std::string>{"track end 65,65"}));
    EXPECT_EQ(sprite->pictureSwitches, 3);
}

TEST_F(SpriteTrackerTest, AClickTrackerAlwaysEndsWithTheNormalPictureAndNoTrackEnd) {
    PiecesSprite* sprite = NewSprite(Kind::Click, 50, 50);
    session.Press(60, 60);
    session.DispatchPending();
    EXPECT_EQ(sprite->GetPictureId(), 12);
    session.Release(60, 60);
    Frame();
    EXPECT_EQ(sprite->GetPictureId(), 11);
    EXPECT_TRUE(gLog.empty());
    ExpectScreenExact("clicked");
}

TEST_F(SpriteTrackerTest, ASpriteDyingDuringADragCancelsItsTrackerAndShowsTheCursor) {
    PiecesSprite* sprite = NewSprite(Kind::Drag, 30, 40);
    const int cursor = CursorCount();
    session.Press(35, 45);
    session.DispatchPending();
    EXPECT_EQ(CursorCount(), cursor - 1);
    // Deleted between messages, while no tracker method is running, so the tracker can go at once
    // and take its hidden cursor with it.
    delete sprite;
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(CursorCount(), cursor);
    // With the tracker gone, the rest of the gesture must pass without reaching the dead sprite.
    session.MoveMouse(80, 80);
    session.Release(80, 80);
    Frame();
    ExpectScreenExact("the dragged sprite deleted");
    // The stage takes presses again.
    PiecesSprite* next = NewSprite(Kind::Click, 100, 100);
    session.Press(110, 110);
    session.DispatchPending();
    EXPECT_NE(gMouseTracker, nullptr);
    EXPECT_EQ(next->GetPictureId(), 12);
}

TEST_F(SpriteTrackerTest, ATrackerWhoseSpriteDiesInsideAMoveIsCancelledAndDeletedAtTheRelease) {
    struct Doomed : TSpritePressTracker {
        using TSpritePressTracker::TSpritePressTracker;
        // The sprite dies while the tracker's own method is still on the call stack. Deleting the
        // tracker there would pull the object out from under the running code.
        void OnMove(const TMouseEvent&) override { delete Sprite(); }
    };
    PiecesSprite* sprite = NewSprite(Kind::Click, 30, 40);
    auto* tracker = new Doomed({35, 45, 0}, sprite, 11, 12);
    // Begun by hand and fed straight through the pane, because a sprite's Trigger would have made
    // an ordinary tracker.
    tracker->Begin({35, 45, 0});
    pane->HandleMouseMove({50, 50, 0});
    EXPECT_EQ(gMouseTracker, tracker) << "kept until the release";
    // Cancelled but still allocated: it no longer tracks and has forgotten its sprite, and the
    // next button release deletes it.
    EXPECT_FALSE(tracker->IsTrackingNow());
    EXPECT_EQ(tracker->Sprite(), nullptr);
    pane->HandleButtonUp({50, 50, 0});
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_TRUE(gLog.empty()) << "a cancelled tracker does not end";
}

TEST_F(SpriteTrackerTest, LosingTheCaptureCancelsTheTracker) {
    PiecesSprite* dragged = NewSprite(Kind::Drag, 30, 40);
    PiecesSprite* pressed = NewSprite(Kind::Press, 120, 90);
    const int cursor = CursorCount();
    session.Press(35, 45);
    session.MoveMouse(60, 70);
    session.DispatchPending();
    ASSERT_EQ(GetCapture(), view.Window());
    // Windows tells the view of the loss inside this call, so the tracker is already gone without
    // any dispatching.
    SetCapture(other); // another window takes the mouse
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(CursorCount(), cursor);
    // A cancelled drag leaves the sprite where it was last moved: grabbed 5 pixels in on both
    // axes, with the mouse at (60, 70), it stands at (55, 65).
    EXPECT_TRUE(dragged->Position() == TPoint(55, 65));
    // The other window gives the mouse up, so that the next press reaches the view again.
    ReleaseCapture();

    session.Press(125, 95);
    session.DispatchPending();
    EXPECT_EQ(pressed->GetPictureId(), 12);
    SetCapture(other);
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(pressed->GetPictureId(), 11) << "a cancelled press shows the normal picture";
    EXPECT_TRUE(gLog.empty());
    ReleaseCapture();
    Frame();
    ExpectScreenExact("after the capture went away");
}

TEST_F(SpriteTrackerTest, TheOwnerPaneDyingCancelsTheTrackerAndTheGlobalKeepsANewerOne) {
    NewSprite(Kind::Drag, 30, 40);
    const int cursor = CursorCount();
    session.Press(35, 45);
    session.DispatchPending();
    ASSERT_NE(gMouseTracker, nullptr);
    adapter.SetRootPane(nullptr);
    delete pane;
    // Cleared so that the fixture's teardown does not meet the pane deleted here.
    pane = nullptr;
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(CursorCount(), cursor);

    // A drag tracker deleted outright shows the cursor again.
    TSprite loose(nullptr);
    loose.SetPicture(11);
    auto* drag = new TSpriteDragTracker(&loose, {0, 0, 0}, true);
    drag->Begin({0, 0, 0});
    EXPECT_EQ(CursorCount(), cursor - 1);
    // Deleted in the middle of its drag, without a release or a cancel, so the destructor itself
    // has to bring the cursor back.
    delete drag;
    EXPECT_EQ(CursorCount(), cursor);
    EXPECT_EQ(gMouseTracker, nullptr);

    auto* first = new TMouseTracker(nullptr);
    auto* second = new TMouseTracker(nullptr);
    EXPECT_EQ(gMouseTracker, second);
    // The newer tracker took over the global when it was made, so the older one may clear it on
    // destruction only if it still points at itself.
    delete first;
    EXPECT_EQ(gMouseTracker, second);
    delete second;
    EXPECT_EQ(gMouseTracker, nullptr);
}

} // namespace

namespace {

TEST_F(SpriteTrackerTest, TheViewWindowShowsTheComposedStageAfterADrag) {
    picture_fixtures::ScopedAppPalette app;
    // Shown once with the palette in place; from here on only what the stage invalidates repaints.
    InvalidateRect(view.Window(), nullptr, FALSE);
    session.DispatchPending();
    PiecesSprite* sprite = NewSprite(Kind::Drag, 30, 40);
    NewSprite(Kind::Click, 60, 50);
    Frame();
    session.Press(35, 45);
    // The steps are dispatched and ticked but the test asks for no repaint, so what the drag
    // invalidated must be enough for the final paint. Six steps of (9, 4) take the sprite from
    // (30, 40) to (84, 64).
    for (int32_t step = 1; step <= 6; ++step) {
        session.MoveMouse(35 + step * 9, 45 + step * 4);
        session.DispatchPending();
        scene.RunFrameTasks(); // the frame timer's tick
    }
    session.Release(35 + 54, 45 + 24);
    scene.RunFrameTasks();
    pane->invalidated.clear();
    session.DispatchPending(); // WM_PAINT through the view adapter
    EXPECT_TRUE(sprite->Position() == TPoint(84, 64));
    // The screen maps palette indices to colours its own way; every pixel must show the colour
    // its reference index shows everywhere else, and the sprites' colours differ from the
    // background's.
    const auto want = Reference(1);
    std::map<int, COLORREF> colourOf;
    HDC dc = GetDC(nullptr);
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const int index = want[size_t(y * 200 + x)];
            const COLORREF shown = GetPixel(dc, x, y);
            // The first pixel with an index fixes its colour, since emplace leaves an existing
            // entry alone. Later pixels of that index must match it.
            const auto [it, added] = colourOf.emplace(index, shown);
            ASSERT_EQ(shown, it->second) << x << "," << y << " shows another index's colour than " << index;
        }
    ReleaseDC(nullptr, dc);
    std::set<COLORREF> distinct;
    for (const auto& [index, colour] : colourOf)
        distinct.insert(colour);
    // The stage holds at most 181 indices here, 1 to 180 and 200, so a few may share a colour but
    // a blank or badly reduced screen fails.
    EXPECT_GT(distinct.size(), 150u) << "the indices are told apart on the screen";
    for (const auto& [index, colour] : colourOf) {
        // 200 is the body of both sprites. If a background colour equalled it, a sprite drawn in
        // the wrong place could go unnoticed above.
        if (index == 200)
            continue;
        EXPECT_NE(colour, colourOf[200]) << index;
    }
}

} // namespace

} // namespace sprite_tracker_test
