// Buttons, image strips and sliders driven by mouse input through the view: looks while pressed,
// the commands they route, radio groups, faces drawn and hit, and the slider's rounding, dragging
// and snapping onto its stops.

#include "engine/stage/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/tests/support/PictureFixtures.h"
#include "engine/stage/Slider.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"

namespace {

// The root of the stage: records the commands that reach it.
class CommandRoot : public TContainerPane {
public:
    using TContainerPane::TContainerPane;
    int32_t OnCommand(int32_t id, int32_t) override {
        commands.push_back(id);
        return 1;
    }
    std::vector<int32_t> commands;
};

// A picture of width x height filled with value, pixel (0, 0) of each cell of cellWidth left 0.
TPicture* FilledPicture(int32_t width, int32_t height, int32_t cellWidth = 0) {
    auto* picture = new TPicture(MakePictureDib({width, height}));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t cell = cellWidth ? x / cellWidth : 0;
            const bool corner = cellWidth && x % cellWidth == 0 && y == 0;
            picture->Dib()->RowAddress(y)[x] = corner ? 0 : uint8_t(cell + 1);
        }
    return picture;
}

// Three cells of 10 x 8 holding 1, 2 and 3, each with a transparent top-left pixel.
TCellStrip* Face() { return new TCellStrip(3, FilledPicture(30, 8, 10), true); }

// The view at the screen's top-left, so that screen, view and root coordinates agree.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpszClassName = "ControlsTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("ControlsTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 320, 240}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        root = new CommandRoot(0, nullptr, {0, 0, 320, 240}, &adapter);
        adapter.SetRootPane(root);
        session.DispatchPending();
    }
    void TearDown() override {
        adapter.SetRootPane(nullptr);
        delete root;
    }
    void Press(int x, int y) {
        session.MoveMouse(x, y);
        session.Press(x, y);
        session.DispatchPending();
    }
    void Move(int x, int y) {
        session.MoveMouse(x, y);
        session.DispatchPending();
    }
    // Where the mouse already is: no move of its own.
    void Release(int x, int y) {
        session.Release(x, y);
        session.DispatchPending();
    }

    platform::HeadlessSession session;
    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    CommandRoot* root = nullptr;
};

// --- Buttons ----------------------------------------------------------------------------------

struct MouseStep {
    char action; // 'p' press, 'm' move, 'r' release
    bool inside;
    int32_t stateAfter;
};

TEST_F(ControlsTest, ButtonsShowTheirLookWhilePressedAndRouteTheirTagOnAReleaseInside) {
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<MouseStep> steps;
        size_t commands;
    };
    const Case cases[] = {
        {"push clicked", kPushButton, {{'p', true, 1}, {'r', true, 0}}, 1},
        {"push released outside", kPushButton, {{'p', true, 1}, {'m', false, 0}, {'r', false, 0}}, 0},
        {"push out and back in", kPushButton, {{'p', true, 1}, {'m', false, 0}, {'m', true, 1}, {'r', true, 0}}, 1},
        {"toggle flips per click",
         kToggleButton,
         {{'p', true, 1}, {'m', false, 0}, {'m', true, 1}, {'r', true, 1}, {'p', true, 0}, {'r', true, 0}},
         2},
        {"toggle released outside keeps the old look", kToggleButton, {{'p', true, 1}, {'m', false, 0}, {'r', false, 0}}, 0},
        {"radio turns on", kRadioButton, {{'p', true, 1}, {'r', true, 1}, {'p', true, 1}, {'r', true, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->commands.clear();
        auto* button = new TPictureButtonPane(77, root, {40, 40}, {20, 12}, nullptr, c.kind);
        for (const MouseStep& step : c.steps) {
            const int x = step.inside ? 45 : 100, y = 45;
            if (step.action == 'p')
                Press(x, y);
            else if (step.action == 'm')
                Move(x, y);
            else
                Release(x, y);
            EXPECT_EQ(button->State(), step.stateAfter) << step.action << " " << (step.inside ? "in" : "out");
        }
        EXPECT_EQ(root->commands, std::vector<int32_t>(c.commands, 77));
        EXPECT_EQ(gMouseTracker, nullptr);
        delete button;
    }
}

TEST_F(ControlsTest, PressingARadioButtonClearsTheOtherSelectedMembersOfItsGroupOnly) {
    // Tags 100..102 as consecutive children form a group. The toggle 103 before them and the radio
    // 200 after them are not members: their tags do not match their distance in the child order.
    auto* stray = new TPictureButtonPane(103, root, {60, 0}, {10, 10}, nullptr, kToggleButton);
    auto* a = new TPictureButtonPane(100, root, {0, 0}, {10, 10}, nullptr, kRadioButton);
    auto* b = new TPictureButtonPane(101, root, {20, 0}, {10, 10}, nullptr, kRadioButton);
    auto* c = new TPictureButtonPane(102, root, {40, 0}, {10, 10}, nullptr, kRadioButton);
    auto* other = new TPictureButtonPane(200, root, {0, 100}, {10, 10}, nullptr, kRadioButton);
    a->SetState(1, false);
    c->SetState(1, false);
    other->SetState(1, false);
    stray->SetState(1, false);

    Press(25, 5);
    Release(25, 5);
    EXPECT_EQ(b->State(), 1);
    EXPECT_EQ(a->State(), 0) << "before it in the child order";
    EXPECT_EQ(c->State(), 0) << "after it in the child order";
    EXPECT_EQ(other->State(), 1);
    EXPECT_EQ(stray->State(), 1);
    EXPECT_EQ(root->commands, std::vector<int32_t>{101});

    // Pressing the selected one does nothing at all.
    Press(25, 5);
    EXPECT_EQ(gButtonPressState, -1);
    Release(25, 5);
    EXPECT_EQ(b->State(), 1);
    EXPECT_EQ(root->commands, std::vector<int32_t>{101});
}

TEST_F(ControlsTest, APressThatDoesNothingForgetsWhatAnEarlierPressRemembered) {
    auto* button = new TPictureButtonPane(5, root, {10, 10}, {20, 20}, nullptr, kPushButton);
    button->SetEnabled(0, false);
    gButtonPressState = 0; // as a finished press on some push button leaves it
    {
        TMouseTracker tracker(button);
        tracker.Begin({15, 15, 0});
        EXPECT_EQ(gButtonPressState, -1);
        tracker.Move({5, 5, 0});
        tracker.End({5, 5, 0});
    }
    EXPECT_EQ(button->State(), 0);
    EXPECT_TRUE(root->commands.empty());

    // The same for a press that misses an enabled button.
    button->SetEnabled(1, false);
    gButtonPressState = 0;
    {
        TMouseTracker tracker(button);
        tracker.Begin({25, 5, 0});
        tracker.Move({5, 5, 0});
        tracker.End({5, 5, 0});
    }
    EXPECT_EQ(button->State(), 0);
    EXPECT_TRUE(root->commands.empty());
}

TEST_F(ControlsTest, ADisabledButtonRefusesPointsSoThePressReachesWhatLiesBeneath) {
    auto* beneath = new TPictureButtonPane(1, root, {0, 0}, {60, 60}, nullptr, kPushButton);
    auto* button = new TPictureButtonPane(2, root, {10, 10}, {20, 20}, nullptr, kPushButton);
    button->SetEnabled(0, true);
    EXPECT_FALSE(button->AcceptsPoint({5, 5}));
    Press(15, 15);
    EXPECT_EQ(beneath->State(), 1);
    Release(15, 15);
    EXPECT_EQ(root->commands, std::vector<int32_t>{1});
    EXPECT_EQ(button->State(), 0);
}

TEST_F(ControlsTest, ControlsSendCommandsToTheirParentWithoutAskingThemselves) {
    class Asked : public TControlPane {
    public:
        using TControlPane::TControlPane;
        int32_t OnCommand(int32_t, int32_t) override {
            asked = true;
            return 1;
        }
        bool asked = false;
    };
    auto* control = new Asked(9, root, {0, 0, 10, 10});
    EXPECT_EQ(control->RouteCommand(42, 0), 1);
    EXPECT_FALSE(control->asked);
    EXPECT_EQ(root->commands, std::vector<int32_t>{42});
    Asked alone(9, nullptr, {0, 0, 10, 10});
    EXPECT_EQ(alone.RouteCommand(42, 0), 0);
}

TEST_F(ControlsTest, FlashShowsThePressedLookFor150MsAndPutsTheStateBack) {
    auto* button = new TPictureButtonPane(3, root, {0, 0}, {10, 10}, Face(), kToggleButton);
    button->SetState(2, false);
    const uint32_t before = session.Now();
    button->Flash();
    EXPECT_GE(session.Now() - before, 150u);
    EXPECT_EQ(button->State(), 2);
}

// The button's drawing in a bitmap of the area's size; 0xEE stands for the background.
std::vector<uint8_t> DrawnPixels(TPane& pane) {
    TLayerBitmap target(pane.GetSize(), false);
    for (int32_t y = 0; y < pane.GetSize().y; ++y)
        for (int32_t x = 0; x < pane.GetSize().x; ++x)
            target.Dib()->RowAddress(y)[x] = 0xEE;
    TBitmapPort port(&target);
    pane.DrawContent(port, nullptr);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < pane.GetSize().y; ++y)
        for (int32_t x = 0; x < pane.GetSize().x; ++x)
            pixels.push_back(target.Dib()->RowAddress(y)[x]);
    return pixels;
}

// The expected drawing: a 10 x 8 cell of value at offset, its top-left pixel transparent.
std::vector<uint8_t> CellAt(TExtent area, TPoint offset, uint8_t value) {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < area.y; ++y)
        for (int32_t x = 0; x < area.x; ++x) {
            const int32_t cx = x - offset.x, cy = y - offset.y;
            const bool inCell = cx >= 0 && cy >= 0 && cx < 10 && cy < 8;
            pixels.push_back(inCell && !(cx == 0 && cy == 0) ? value : 0xEE);
        }
    return pixels;
}

TEST_F(ControlsTest, APictureButtonDrawsTheFaceCellOfItsStateCentredOrAtTheTopLeft) {
    auto* button = new TPictureButtonPane(1, root, {0, 0}, {21, 13}, Face(), kToggleButton);
    struct Case {
        const char* name;
        int32_t state, enabled;
        bool centre;
        uint8_t value;
        TPoint offset;
    };
    // (21 - 10) / 2 and (13 - 8) / 2, truncated.
    const Case cases[] = {
        {"normal", 0, 1, true, 1, {5, 2}},           {"on", 1, 1, true, 2, {5, 2}},
        {"higher states", 3, 1, true, 1, {5, 2}},    {"disabled", 1, 0, true, 3, {5, 2}},
        {"at the top-left", 1, 1, false, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetState(c.state, false);
        button->SetEnabled(c.enabled, false);
        button->SetCentreFace(c.centre);
        EXPECT_EQ(DrawnPixels(*button), CellAt({21, 13}, c.offset, c.value));
    }
}

// The face is read at the area's top-left whether or not it is drawn centred: a face meant to be
// hit is as large as its button.
TEST_F(ControlsTest, APictureButtonIsHitOnItsFaceReadFromTheAreasTopLeft) {
    auto* button = new TPictureButtonPane(1, root, {100, 100}, {20, 12}, Face(), kPushButton);
    struct Case {
        const char* name;
        bool centre;
        TPoint point;
        bool hit;
    };
    // Centred, the face cell is drawn at (5, 2).
    const Case cases[] = {
        {"centred: the cell's transparent corner at the top-left", true, {0, 0}, false},
        {"centred: next to it", true, {1, 0}, true},
        {"centred: where the drawn cell's transparent corner lies", true, {5, 2}, true},
        {"centred: below the picture", true, {3, 9}, false},
        {"top-left: the transparent corner", false, {0, 0}, false},
        {"top-left: next to it", false, {1, 0}, true},
        {"top-left: below the picture", false, {3, 9}, false},
        {"outside the area", true, {20, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetCentreFace(c.centre);
        EXPECT_EQ(button->ContainsPoint(c.point, nullptr), c.hit);
    }
    // A press on the transparent corner is not the button's.
    button->SetCentreFace(true);
    Press(100, 100);
    Release(100, 100);
    EXPECT_TRUE(root->commands.empty());
    Press(105, 102);
    Release(105, 102);
    EXPECT_EQ(root->commands, std::vector<int32_t>{1});
}

TEST_F(ControlsTest, AHitShapeDecidesAloneAndIsCentredWhenPlaced) {
    auto* button = new TPictureButtonPane(1, root, {0, 0}, {20, 12}, Face(), kPushButton);
    button->SetHitShape(new TRectHitShape({0, 0, 4, 4}), true);
    EXPECT_EQ(button->HitShape()->Bounds(), TRect(8, 4, 12, 8));
    EXPECT_TRUE(button->ContainsPoint({8, 4}, nullptr));
    EXPECT_FALSE(button->ContainsPoint({6, 3}, nullptr)) << "on the face but outside the shape";
    button->SetHitShape(new TRectHitShape({0, 0, 4, 4}), false);
    EXPECT_TRUE(button->ContainsPoint({0, 0}, nullptr));
    EXPECT_FALSE(button->ContainsPoint({8, 4}, nullptr));

    // Without face or shape the whole area hits.
    auto* bare = new TPictureButtonPane(2, root, {50, 50}, {20, 12}, nullptr, kPushButton);
    EXPECT_TRUE(bare->ContainsPoint({0, 0}, nullptr));
    EXPECT_TRUE(bare->ContainsPoint({19, 11}, nullptr));
    EXPECT_FALSE(bare->ContainsPoint({20, 11}, nullptr));
    // An empty size takes one face cell's.
    auto* sized = new TPictureButtonPane(3, root, {70, 70}, {0, 0}, Face(), kPushButton);
    EXPECT_EQ(sized->Rect(), TRect(70, 70, 80, 78));
}

// --- Image strips -----------------------------------------------------------------------------

TEST_F(ControlsTest, AnImageStripShowsTheChosenCellAndCellZeroForAnyOtherIndex) {
    auto* strip = new TImageStripPane(1, root, {0, 0}, {14, 10}, 4711, 3);
    EXPECT_EQ(strip->Strip(), nullptr) << "no library holds the picture";
    strip->SetCell(2, false);
    EXPECT_EQ(strip->Cell(), 0);

    strip->SetStripPicture(FilledPicture(50, 8, 10), 5, false);
    EXPECT_EQ(strip->Rect(), TRect(0, 0, 14, 10)) << "a pane with a size keeps it";
    struct Case {
        int32_t index, cell;
    };
    const Case cases[] = {{3, 3}, {4, 4}, {5, 0}, {-1, 0}, {0, 0}, {99, 0}};
    for (const Case& c : cases) {
        strip->SetCell(c.index, false);
        EXPECT_EQ(strip->Cell(), c.cell) << c.index;
    }
    strip->SetCell(3, false);
    EXPECT_EQ(DrawnPixels(*strip), CellAt({14, 10}, {2, 1}, 4));
}

TEST_F(ControlsTest, AnImageStripFromALibraryPictureTakesTheCellSizeWhenEmpty) {
    picture_fixtures::ScopedPictureLibrary library;
    std::vector<uint8_t> pixels(40 * 6, 9);
    library.Library().Put(kImgType, 12, WriteImg(pixels.data(), 40, 6));
    auto* strip = new TImageStripPane(1, root, {30, 20}, {0, 0}, 12, 4);
    ASSERT_NE(strip->Strip(), nullptr);
    EXPECT_EQ(strip->Strip()->Cells(), 4);
    EXPECT_EQ(strip->Rect(), TRect(30, 20, 40, 26));
    delete strip;
}

// --- Sliders ----------------------------------------------------------------------------------

TEST(ControlRounding, HalvesRoundUpAndRectanglesKeepTheirSize) {
    struct HalfCase {
        int32_t v, half;
    };
    const HalfCase halves[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {-1, 0}, {-2, 0}, {-3, -1}, {-4, -1}, {-5, -2}};
    for (const HalfCase& c : halves)
        EXPECT_EQ(HalfRounded(c.v), c.half) << c.v;

    struct GrowCase {
        TRect rect;
        TExtent size;
        TRect grown;
    };
    const GrowCase grows[] = {
        {{10, 10, 20, 20}, {15, 10}, {7, 10, 22, 20}}, // 5 short: 3 each side, then 1 back
        {{10, 10, 20, 20}, {16, 12}, {7, 9, 23, 21}},  // even shortfalls grow evenly
        {{10, 10, 20, 20}, {11, 10}, {9, 10, 20, 20}}, // 1 short: 1 on the left only
        {{10, 10, 20, 20}, {5, 5}, {10, 10, 20, 20}},  // never shrinks
        {{10, 10, 20, 20}, {10, 21}, {10, 4, 20, 25}}, // height alone
    };
    for (const GrowCase& c : grows) {
        TRect r = c.rect;
        GrowToFit(r, c.size);
        EXPECT_EQ(r, c.grown) << c.size.x << "x" << c.size.y;
    }

    EXPECT_EQ(RectCentre({0, 0, 11, 21}), TPoint(6, 11));
    EXPECT_EQ(RectCentre({-3, -3, 0, 0}), TPoint(-1, -1));
    struct CentreCase {
        TRect rect;
        TPoint point;
        TRect centred;
    };
    const CentreCase centres[] = {
        {{0, 0, 11, 21}, {50, 50}, {44, 39, 55, 60}},
        {{0, 0, 10, 20}, {50, 50}, {45, 40, 55, 60}},
        {{5, 5, 6, 6}, {0, 0}, {-1, -1, 0, 0}},
    };
    for (const CentreCase& c : centres) {
        TRect r = c.rect;
        CentreRectAt(r, c.point);
        EXPECT_EQ(r, c.centred);
        EXPECT_EQ(r.Size(), c.rect.Size());
    }
}

class RecordingSlider : public TSliderPane {
public:
    using TSliderPane::TSliderPane;
    void OnValueChanged(int32_t value) override { values.push_back(value); }
    std::vector<int32_t> values;
};

// A horizontal slider made from a 100 x 10 track picture at (20, 30) with an 11 x 21 thumb.
RecordingSlider* MakeSlider(TPane* parent) {
    return new RecordingSlider(33, parent, {20, 30}, {0, 0}, FilledPicture(11, 21), FilledPicture(100, 10), nullptr);
}

TEST_F(ControlsTest, ASliderMadeWithoutASizeTakesItsTrackPictureAndRoomForHalfAThumbEachEnd) {
    RecordingSlider* slider = MakeSlider(root);
    EXPECT_TRUE(slider->IsHorizontal());
    // Grown to the thumb's height (6 up, 6 down, then 1 back) and by 6 and 5 along the track.
    EXPECT_EQ(slider->Rect(), TRect(14, 24, 125, 45));
    EXPECT_EQ(slider->TrackRect(), TRect(6, 6, 106, 16));
    EXPECT_EQ(slider->ThumbRect(), TRect(0, 0, 11, 21));
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, slider->TrackRect().left);
    EXPECT_EQ(slider->GetValue(), -1) << "no stops";

    auto* vertical = new TSliderPane(34, root, {200, 10}, {10, 100}, FilledPicture(21, 11), nullptr, nullptr);
    EXPECT_FALSE(vertical->IsHorizontal());
    EXPECT_EQ(vertical->Rect(), TRect(194, 4, 215, 115));
    EXPECT_EQ(RectCentre(vertical->ThumbRect()).y, vertical->TrackRect().top);
}

TEST_F(ControlsTest, ADraggedThumbSnapsOntoTheNearestStopWithTiesToTheEarlierOne) {
    RecordingSlider* slider = MakeSlider(root);
    slider->SetStop(0, 1);
    slider->SetStop(100, 2);
    ASSERT_EQ(slider->Stops().size(), 2u);

    // A press on the track 50 from its start: the thumb jumps there, halfway between the stops.
    Press(14 + 56, 24 + 11);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 56);
    EXPECT_EQ(slider->values, std::vector<int32_t>{1});
    Release(14 + 56, 24 + 11);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 6) << "snapped onto the stop of value 1";
    EXPECT_EQ(slider->values, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(root->commands, std::vector<int32_t>{33});

    // Grabbed 3 right of its centre, the thumb keeps that offset and stops at the track's end.
    slider->values.clear();
    Press(14 + 9, 24 + 5);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 6);
    Move(14 + 60, 24 + 5);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 57);
    EXPECT_EQ(slider->GetValue(), 2);
    Move(300, 24 + 5);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 106);
    Release(300, 24 + 5);
    EXPECT_EQ(RectCentre(slider->ThumbRect()).x, 106);
    EXPECT_EQ(slider->values, (std::vector<int32_t>{1, 2, 2, 2}));
    EXPECT_EQ(slider->ThumbRect().Size(), TExtent(11, 21));
}

TEST_F(ControlsTest, AVerticalSliderFollowsTheMouseDownItsTrack) {
    // Track (6, 6)-(16, 106) in the slider, which sits at (194, 4); the thumb starts centred on (11, 6).
    auto* slider = new RecordingSlider(34, root, {200, 10}, {10, 100}, FilledPicture(21, 11), nullptr, nullptr);
    slider->SetStop(0, 7);
    slider->SetStop(50, 8);
    slider->SetStop(100, 9);
    Press(194 + 11, 4 + 40);
    EXPECT_EQ(RectCentre(slider->ThumbRect()), TPoint(11, 40));
    Move(194 + 30, 4 + 90); // across the axis the thumb stays on the track's centre
    EXPECT_EQ(RectCentre(slider->ThumbRect()), TPoint(11, 90));
    Release(194 + 30, 4 + 90);
    EXPECT_EQ(RectCentre(slider->ThumbRect()), TPoint(11, 106));
    EXPECT_EQ(slider->values, (std::vector<int32_t>{8, 9, 9}));
    EXPECT_EQ(root->commands, std::vector<int32_t>{34});
}

TEST_F(ControlsTest, StopsAtTheSameOffsetChangeTheirValueAndSetValueSnapsToAKnownStop) {
    RecordingSlider* slider = MakeSlider(root);
    slider->SetStop(0, 10);
    slider->SetStop(40, 20);
    slider->SetStop(40, 25);
    slider->SetStop(90, 30);
    ASSERT_EQ(slider->Stops().size(), 3u);
    EXPECT_EQ(slider->Stops()[1].value, 25);
    EXPECT_EQ(slider->Stops()[1].position, 46);

    struct Case {
        int32_t value;
        int32_t centre; // along the axis
        int32_t reported;
    };
    // A value no stop carries goes to the stop of the nearest value (ties to the earlier stop).
    const Case cases[] = {{25, 46, 25}, {30, 96, 30}, {10, 6, 10}, {27, 46, 25}, {-50, 6, 10}, {1000, 96, 30}, {20, 46, 25}};
    for (const Case& c : cases) {
        slider->values.clear();
        slider->SetValue(c.value);
        EXPECT_EQ(RectCentre(slider->ThumbRect()).x, c.centre) << c.value;
        EXPECT_EQ(slider->values, std::vector<int32_t>{c.reported}) << c.value;
    }

    // Without stops the thumb stays and -1 is reported.
    auto* empty = new RecordingSlider(35, root, {0, 100}, {50, 10}, FilledPicture(5, 5), nullptr, nullptr);
    const TRect thumb = empty->ThumbRect();
    empty->SetValue(3);
    EXPECT_EQ(empty->ThumbRect(), thumb);
    EXPECT_EQ(empty->values, std::vector<int32_t>{-1});
}

// A thumb taller than the track by an odd amount overhangs the slider's rectangle by a pixel
// (the two roundings part ways): moving it repaints where it was and where it is, overhang too.
TEST_F(ControlsTest, AMovedThumbLeavesNothingBehindWhereItOverhangsTheSlider) {
    auto* slider = new RecordingSlider(36, root, {60, 46}, {137, 25}, FilledPicture(16, 30), nullptr, nullptr);
    slider->SetStop(0, 1);
    slider->SetStop(137, 2);
    session.DispatchPending();
    const TPoint at = slider->Position();
    const TRect before = slider->ThumbRect().Offset(at);
    ASSERT_GT(before.bottom, slider->Rect().bottom) << "the fixture's thumb overhangs";
    slider->SetValue(2);
    const TRect after = slider->ThumbRect().Offset(at);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(view.Window(), &update, FALSE));
    for (const TRect& thumb : {before, after}) {
        EXPECT_LE(update.left, thumb.left);
        EXPECT_LE(update.top, thumb.top);
        EXPECT_GE(update.right, thumb.right);
        EXPECT_GE(update.bottom, thumb.bottom);
    }
}

TEST_F(ControlsTest, ASliderIsHitOnlyOnItsThumbOrTrackAndDrawsOnlyTheThumb) {
    RecordingSlider* slider = MakeSlider(root);
    EXPECT_TRUE(slider->ContainsPoint({3, 3}, nullptr)) << "thumb";
    EXPECT_TRUE(slider->ContainsPoint({80, 10}, nullptr)) << "track";
    EXPECT_FALSE(slider->ContainsPoint({80, 2}, nullptr)) << "above the track, beside the thumb";
    const std::vector<uint8_t> pixels = DrawnPixels(*slider);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 111; ++x)
            ASSERT_EQ(pixels[size_t(y * 111 + x)], x < 11 ? 1 : 0xEE) << x << "," << y;
}

} // namespace
