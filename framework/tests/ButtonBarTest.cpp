// The game buttons and the button bar, headless: the three-frame button picture, the bar's layout
// for each game's pictures, presses that track the picture's opaque pixels, the bar's disabled
// state that keeps each button's own, and the hilite strips.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/Controls.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Scene.h"
#include "framework/ButtonBar.h"
#include "framework/ButtonImage.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"

namespace {

using namespace framework_testing;

// Tests a lone button image first, then a whole button bar under a parent pane. Both work on
// generated pictures that are installed as resources before any object is built from them, so most
// expected pixels can be computed from the same helpers. The bar tests send mouse events to the
// parent in its own coordinates and read back the commands that the parent collected. Hilites are
// timed by advancing the session's clock and then running the scene's frame tasks, in that order.
constexpr int32_t kFrameWidth = 12;
constexpr int32_t kFrameHeight = 10;
constexpr int32_t kButtonPicture = 4321;
constexpr int32_t kOddPicture = 4322; // 10 pixels wide: frames of 3, one pixel left over
constexpr int32_t kHilitePicture = 15080;
// A pixel that still holds this value after a draw counts as untouched, which is how the tests
// recognise transparency. A fixture colour with the same value could not be told apart from bare
// paper.
constexpr uint8_t kPaper = 0x11;

// A bitmap to draw into, filled with kPaper.
std::unique_ptr<TLayerBitmap> Paper(int32_t width, int32_t height) {
    auto bitmap = std::make_unique<TLayerBitmap>(TExtent{width, height}, false);
    // The fill goes through RowAddress row by row, so it depends neither on padding between rows
    // nor on the order in which the rows are stored.
    for (int32_t y = 0; y < height; ++y)
        std::memset(bitmap->Dib()->RowAddress(y), kPaper, size_t(width));
    return bitmap;
}

// A palette in which the fixtures' colours can be told apart by eye (for the golden pictures).
void ShowColours() {
    // The casts keep the low eight bits, so the components wrap: entry 100 becomes 228, 211, 148.
    // Since 97 is odd, i * 97 takes a different value modulo 256 for every index, and no two
    // entries are equal.
    for (size_t i = 0; i < 256; ++i)
        platform::HardwarePalette()[i] = {uint8_t(i * 97), uint8_t(255 - i * 3), uint8_t(i * 29 + 64)};
}

// Copies Width() bytes per row and no more, so the two buffers may pad their rows differently.
platform::Surface8 ToSurface(const TLayerBitmap& bitmap) {
    platform::Surface8 surface(bitmap.Width(), bitmap.Height());
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memcpy(surface.Row(y), bitmap.Dib()->RowAddress(y), size_t(bitmap.Width()));
    return surface;
}

// --- TButtonImage -----------------------------------------------------------------------------

class ButtonImage : public ::testing::Test {
protected:
    void SetUp() override {
        TResourceList resources{{{kImgType, kButtonPicture}, ButtonPicture(kButtonPicture, kFrameWidth, kFrameHeight)}};
        // Four rows of ten opaque pixels; zero would be transparent. With no holes in the picture,
        // a missed hit test can only come from the frame's bounds.
        std::vector<uint8_t> odd(10 * 4, 7);
        resources.push_back({{kImgType, kOddPicture}, Img(odd, 10, 4)});
        InstallPictures(resources);
    }
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
};

TEST_F(ButtonImage, TheShownFrameFollowsPressedAndDisabledWithDisabledWinning) {
    TButtonImage image(kButtonPicture);
    EXPECT_EQ(image.FrameWidth(), kFrameWidth);
    EXPECT_EQ(image.GetFrameRect(), TRect(0, 0, kFrameWidth, kFrameHeight));
    struct Case {
        bool pressed, disabled;
        int32_t frame;
    };
    // The frames lie side by side, so frame 2 spans x 24 to 36 with a frame width of 12. One image
    // runs through all the combinations, so a flag left over from the case before would show up as
    // a wrong rectangle.
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 2}}) {
        image.SetPressed(c.pressed);
        image.SetDisabled(c.disabled);
        EXPECT_EQ(image.GetShownFrameRect(), TRect(c.frame * kFrameWidth, 0, (c.frame + 1) * kFrameWidth, kFrameHeight))
            << "pressed " << c.pressed << " disabled " << c.disabled;
        EXPECT_EQ(image.GetFrameRect(), TRect(0, 0, kFrameWidth, kFrameHeight)) << "the frame rectangle never moves";
    }
}

TEST_F(ButtonImage, OnlyOpaquePixelsOfTheShownFrameHit) {
    TButtonImage image(kButtonPicture);
    const TPoint centre{kFrameWidth / 2, kFrameHeight / 2};
    struct Case {
        const char* what;
        TPoint point;
        bool pressed;
        bool hits;
    };
    // Points count from the shown frame's top-left corner, not from the picture's. The point (16,
    // 5), for example, lies within the picture on its second frame, but beyond the 12-pixel frame,
    // so it misses. The centre hits or misses depending on the flag, because opacity is read from
    // the frame on show.
    const Case cases[] = {
        {"the middle", centre, false, true},
        {"next to a corner", {3, 0}, false, true},
        {"top-left corner", {0, 0}, false, false},
        {"inside the top-left corner", {1, 1}, false, false},
        {"bottom-right corner", {kFrameWidth - 1, kFrameHeight - 1}, false, false},
        {"top-right corner", {kFrameWidth - 2, 0}, false, false},
        {"left of the frame", {-1, 5}, false, false},
        {"right of the frame, on the next frame's pixels", {kFrameWidth + 4, 5}, false, false},
        {"below the frame", {5, kFrameHeight}, false, false},
        {"the pressed frame's hole", centre, true, false},
        {"beside the pressed frame's hole", {centre.x - 3, centre.y}, true, true},
    };
    for (const Case& c : cases) {
        image.SetPressed(c.pressed);
        EXPECT_EQ(image.HitTest(c.point), c.hits) << c.what;
    }
    image.SetPressed(true);
    image.SetDisabled(true);
    EXPECT_TRUE(image.HitTest(centre)) << "the disabled frame, which has no hole, is the one shown";
}

TEST_F(ButtonImage, DrawPutsTheShownFrameWithTransparentCorners) {
    TButtonImage image(kButtonPicture);
    for (const int32_t frame : {kNormalFrame, kPressedFrame, kDisabledFrame}) {
        image.SetPressed(frame == kPressedFrame);
        image.SetDisabled(frame == kDisabledFrame);
        // Four extra pixels each way leave a margin of two around a picture drawn at (2, 2). A
        // draw that spilled into a neighbouring frame would overwrite that margin and be noticed.
        auto paper = Paper(kFrameWidth + 4, kFrameHeight + 4);
        TBitmapPort port(paper.get());
        image.Draw(port, {2, 2}, nullptr);
        for (int32_t y = 0; y < paper->Height(); ++y)
            for (int32_t x = 0; x < paper->Width(); ++x) {
                const bool inside = x >= 2 && y >= 2 && x < 2 + kFrameWidth && y < 2 + kFrameHeight;
                // ButtonPixel wants coordinates within the frame, hence the - 2: paper point (2,
                // 2) is frame point (0, 0). Zero stands both for a transparent pixel and for the
                // margin, and in both cases paper is expected.
                const uint8_t pixel = inside ? ButtonPixel(kButtonPicture, frame, x - 2, y - 2, kFrameWidth, kFrameHeight) : 0;
                // ASSERT stops at the first wrong pixel instead of reporting up to 224 of them.
                // The casts to int make a failure print numbers rather than characters.
                ASSERT_EQ(int(paper->Dib()->RowAddress(y)[x]), int(pixel ? pixel : kPaper))
                    << "frame " << frame << " at " << x << "," << y;
            }
    }
}

TEST_F(ButtonImage, FramesAreAThirdOfTheWidthAndAnImageWithoutPictureDoesNothing) {
    TButtonImage odd(kOddPicture);
    // Integer division: 10 / 3 gives 3, so the disabled frame starts at 2 * 3 = 6 and ends at 9.
    EXPECT_EQ(odd.FrameWidth(), 3);
    odd.SetDisabled(true);
    EXPECT_EQ(odd.GetShownFrameRect(), TRect(6, 0, 9, 4)) << "the tenth column belongs to no frame";
    // Column 3 is opaque in the picture but is the first one past the frame; column 2 is the last
    // one inside. Together they pin the right edge as exclusive.
    EXPECT_FALSE(odd.HitTest({3, 1}));
    EXPECT_TRUE(odd.HitTest({2, 1}));

    TButtonImage none;
    EXPECT_EQ(none.GetFrameRect(), TRect(0, 0, 0, 0));
    EXPECT_FALSE(none.HitTest({0, 0}));
    auto paper = Paper(4, 4);
    TBitmapPort port(paper.get());
    none.Draw(port, {0, 0}, nullptr);
    EXPECT_EQ(paper->Dib()->RowAddress(0)[0], kPaper);

    // A picture number that is not installed throws from the constructor, unlike the
    // default-constructed image above, which is a valid empty state.
    EXPECT_THROW(TButtonImage(999), CResourceException);
}

// --- The bar without a game -------------------------------------------------------------------

// The bar's parent: a picture-map pane that keeps the commands that reach it.
class CommandRoot : public TPixMapPane {
public:
    CommandRoot() : TPixMapPane(nullptr, {0, 0, 640, 480}) {}
    // Commands are kept in order of arrival. The argument check runs in every test that gets a
    // command through, so none of them has to repeat it.
    int32_t OnCommand(int32_t id, int32_t argument) override {
        commands.push_back(id);
        EXPECT_EQ(argument, 0);
        return 1;
    }
    std::vector<int32_t> commands;
};

class ButtonBarFixture : public ::testing::Test {
protected:
    void SetUp() override { scene.Start(); }
    // The panes go while the scene is still running, because a button with an unfinished hilite
    // has a task among the scene's frame tasks.
    void TearDown() override {
        root.reset();
        scene.End();
    }
    // Call this before MakeBar: the bar looks up its pictures while it is being constructed and
    // throws if one is missing.
    void Install(const std::vector<int32_t>& bases) {
        TResourceList resources;
        for (const int32_t base : bases)
            AddBarPictures(resources, base);
        resources.push_back({{kImgType, kHilitePicture}, HiliteStrip(20, 12)});
        InstallPictures(resources);
    }
    // The pointer returned does not own the bar, which hangs in root. A second call replaces root,
    // so pointers from an earlier call must not be used afterwards.
    TButtonBar* MakeBar(int32_t base) {
        root = std::make_unique<CommandRoot>();
        return new TButtonBar(root.get(), nullptr, base);
    }
    // Root coordinates of a point in a button.
    static TPoint InRoot(const TButtonBarButton& button, TPoint point) {
        // Adds up three origins: the point in the button, the button in the bar and the bar in the
        // root. With the rules button at (10, 68) and the bar at (577, -20), point (19, 18)
        // becomes (606, 66).
        return point.Add(button.Position()).Add(TPoint{kButtonBarRect.left, kButtonBarRect.top});
    }
    // Events enter at the root rather than at the button, so the tests also cover how a press
    // finds its way down to the button.
    void Press(TPoint p) { root->HandleButtonDown({p.x, p.y, 0}); }
    void Move(TPoint p) { root->HandleMouseMove({p.x, p.y, 0}); }
    void Release(TPoint p) { root->HandleButtonUp({p.x, p.y, 0}); }

    // Members are built from top to bottom and destroyed in reverse, so the session and the
    // machine are there before the scene and outlast it.
    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    TSceneController scene;
    std::unique_ptr<CommandRoot> root;
};

struct BaseCase {
    int32_t base;
    const char* golden;
};

class ButtonBarGolden : public ButtonBarFixture, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(ButtonBarGolden, SixButtonsWithTheirCommandsPicturesAndRectangles) {
    const int32_t base = GetParam().base;
    Install({base});
    TButtonBar* bar = MakeBar(base);
    EXPECT_EQ(bar->Tag(), kButtonBarTag);
    EXPECT_EQ(bar->Rect(), TRect(577, -20, 635, 222));
    EXPECT_EQ(root->FindByTag(kButtonBarTag), bar);
    // An ASSERT, because the loop below indexes Buttons() and would read past the end of a shorter
    // list.
    ASSERT_EQ(bar->Buttons().size(), 6u);
    ASSERT_EQ(bar->ChildCount(), 6);

    struct Expected {
        int32_t command, offset;
        TRect rect;
    };
    // The offset is added to the base to give the picture number, and it does not follow the
    // command: with base 16000, command 13004 shows picture 16003 and 13002 shows 16005. Commands
    // 13004 and 13003 share one row, split at x 30 into widths of 20 and 19.
    const Expected table[] = {
        {13005, 6, {10, 27, 49, 64}},   {13000, 1, {10, 68, 49, 105}},  {13001, 2, {10, 109, 49, 146}},
        {13004, 3, {10, 150, 30, 187}}, {13003, 4, {30, 150, 49, 187}}, {13002, 5, {10, 191, 49, 228}},
    };
    auto composed = Paper(bar->GetSize().x, bar->GetSize().y);
    {
        TBitmapPort port(composed.get());
        bar->Draw(port, nullptr);
    }
    for (size_t i = 0; i < std::size(table); ++i) {
        const Expected& e = table[i];
        TButtonBarButton* button = bar->Buttons()[i];
        SCOPED_TRACE("command " + std::to_string(e.command));
        EXPECT_EQ(button->Command(), e.command) << "made and listed in order";
        EXPECT_EQ(bar->ChildAtIndex(int32_t(i)), button);
        EXPECT_EQ(bar->FindButton(e.command), button);
        EXPECT_EQ(button->Rect(), e.rect);
        EXPECT_EQ(button->Image().FrameWidth(), e.rect.Width());
        // The button's picture is drawn at its place: base + offset's normal colour in its middle.
        const TPoint middle{e.rect.left + e.rect.Width() / 2, e.rect.top + e.rect.Height() / 2};
        // For the first button the middle is (10 + 39 / 2, 27 + 37 / 2) = (29, 45), in bar
        // coordinates.
        EXPECT_EQ(int(composed->Dib()->RowAddress(middle.y)[middle.x]), int(ButtonColour(base + e.offset, kNormalFrame)));
        // Its corner shows the bar's background through.
        EXPECT_EQ(int(composed->Dib()->RowAddress(e.rect.top + 1)[e.rect.left]),
                  int(BarPixel(base, e.rect.left, e.rect.top + 1)));
    }
    EXPECT_EQ(bar->FindButton(13200), nullptr);
    EXPECT_EQ(int(composed->Dib()->RowAddress(2)[1]), int(kPaper)) << "the background's transparent notch";
    // The checks above compare palette indices, so the colours matter only from here on.
    ShowColours();
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, GetParam().golden, ToSurface(*composed)), "");
}

// The name generator ends each test's name with its base, such as 16000, instead of the default
// running index.
INSTANTIATE_TEST_SUITE_P(PictureBases, ButtonBarGolden,
                         ::testing::Values(BaseCase{16000, "button-bar-16000"}, BaseCase{23000, "button-bar-23000"},
                                           BaseCase{30000, "button-bar-30000"}),
                         [](const auto& info) { return std::to_string(info.param.base); });

using ButtonBar = ButtonBarFixture;

TEST_F(ButtonBar, AMissingPictureFailsTheBarAndLeavesNothingInTheParent) {
    TResourceList resources;
    AddBarPictures(resources, 23000);
    // Redo is the fifth button in the bar's order, so four others come before it when the
    // construction fails. That makes the child count below a check of the cleanup as well as of
    // the exception.
    resources.erase(resources.begin() + 4); // base + 4, the redo button
    InstallPictures(resources);
    root = std::make_unique<CommandRoot>();
    EXPECT_THROW(new TButtonBar(root.get(), nullptr, 23000), CResourceException);
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_THROW(new TButtonBar(root.get(), nullptr, 16000), CResourceException) << "no background picture";
    EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(ButtonBar, APressOnTheOpaquePictureTracksTheLookAndAReleaseOnItSendsTheCommand) {
    Install({16000});
    TButtonBar* bar = MakeBar(16000);
    TButtonBarButton& rules = *bar->FindButton(kRulesMovieCommand);
    const TPoint middle{19, 18}, corner{0, 0};

    Press(InRoot(rules, middle));
    EXPECT_TRUE(rules.LooksPressed());
    // Leaving the button changes its look but does not end the tracking: the later moves still
    // reach it, and coming back presses it again.
    Move(InRoot(rules, {-5, 18}));
    EXPECT_FALSE(rules.LooksPressed()) << "off the button";
    Move(InRoot(rules, corner));
    EXPECT_FALSE(rules.LooksPressed()) << "on the transparent corner";
    Move(InRoot(rules, {4, 18}));
    EXPECT_TRUE(rules.LooksPressed()) << "back on the picture";
    Release(InRoot(rules, {4, 18}));
    EXPECT_FALSE(rules.LooksPressed());
    EXPECT_EQ(root->commands, std::vector<int32_t>{kRulesMovieCommand});
    EXPECT_EQ(gMouseTracker, nullptr);

    root->commands.clear();
    Press(InRoot(rules, {4, 18}));
    // The button is 39 wide, so x 60 is well past its right edge. Only the place of the release
    // decides whether the command is sent.
    Release(InRoot(rules, {60, 18}));
    EXPECT_TRUE(root->commands.empty()) << "released beside the button";
    EXPECT_FALSE(rules.LooksPressed());
}

// Here the press itself lands on the corner, so tracking never starts. In the test above it had
// started on the picture, and the corner merely changed the look.
TEST_F(ButtonBar, APressOnATransparentCornerDoesNotPressTheButton) {
    Install({30000});
    TButtonBar* bar = MakeBar(30000);
    TButtonBarButton& leave = *bar->FindButton(kLeaveCommand);
    Press(InRoot(leave, {0, 0}));
    EXPECT_FALSE(leave.LooksPressed());
    EXPECT_EQ(gMouseTracker, nullptr) << "no press tracker";
    Release(InRoot(leave, {0, 0}));
    EXPECT_TRUE(root->commands.empty());
}

TEST_F(ButtonBar, UndoIsTheLeftHalfOfItsRowAndRedoTheRight) {
    Install({23000});
    MakeBar(23000);
    // The x values are bar coordinates on either side of the split at 30; y 168 is the middle of
    // the row from 150 to 187.
    for (const auto& [x, command] :
         {std::pair{12, kUndoCommand}, std::pair{25, kUndoCommand}, std::pair{33, kRedoCommand}, std::pair{45, kRedoCommand}}) {
        root->commands.clear();
        const TPoint at = TPoint{x, 168}.Add(TPoint{kButtonBarRect.left, kButtonBarRect.top});
        Press(at);
        Release(at);
        EXPECT_EQ(root->commands, std::vector<int32_t>{command}) << "bar x " << x;
    }
}

TEST_F(ButtonBar, WhileTheBarIsDisabledEveryButtonShowsDisabledAndEachKeepsItsOwnState) {
    Install({16000});
    TButtonBar* bar = MakeBar(16000);
    bar->FindButton(kUndoCommand)->SetDisabled(true, true);
    bar->FindButton(kRedoCommand)->SetDisabled(true, true);

    bar->EnableButtons(false);
    for (TButtonBarButton* button : bar->Buttons()) {
        EXPECT_TRUE(button->IsDisabled()) << button->Command();
        EXPECT_FALSE(button->IsBarEnabled());
    }
    // Requests while the bar is disabled are only remembered.
    bar->FindButton(kRedoCommand)->SetDisabled(false, true);
    bar->FindButton(kSecondMovieCommand)->SetDisabled(true, true);
    EXPECT_TRUE(bar->FindButton(kRedoCommand)->IsDisabled());
    // If this repeated call stored the current looks afresh, every button would be remembered as
    // disabled, and the rules button would stay disabled once the bar is enabled again.
    bar->EnableButtons(false); // unchanged: the remembered states stay
    EXPECT_FALSE(bar->FindButton(kRulesMovieCommand)->RemembersDisabled());

    // A disabled button takes no press.
    const TPoint at = InRoot(*bar->FindButton(kRulesMovieCommand), {19, 10});
    Press(at);
    Release(at);
    EXPECT_TRUE(root->commands.empty());

    bar->EnableButtons(true);
    // Redo and the second movie end up opposite to where they stood before the bar was disabled,
    // because their requests in between now take effect. Undo had no such request and keeps its
    // earlier disabled state.
    const std::map<int32_t, bool> expected{{kLeaveCommand, false}, {kRulesMovieCommand, false}, {kSecondMovieCommand, true},
                                           {kUndoCommand, true},   {kRedoCommand, false},       {kOptionsCommand, false}};
    for (TButtonBarButton* button : bar->Buttons())
        EXPECT_EQ(button->IsDisabled(), expected.at(button->Command())) << button->Command();

    // The looks are drawn: the enabled rules button shows its normal frame, undo its disabled one.
    auto composed = Paper(bar->GetSize().x, bar->GetSize().y);
    TBitmapPort port(composed.get());
    bar->Draw(port, nullptr);
    // Bar point (29, 86) is the rules button's middle, (10 + 19, 68 + 18), and (20, 168) is
    // undo's, (10 + 10, 150 + 18).
    EXPECT_EQ(int(composed->Dib()->RowAddress(86)[29]), int(ButtonColour(16001, kNormalFrame)));
    EXPECT_EQ(int(composed->Dib()->RowAddress(168)[20]), int(ButtonColour(16003, kDisabledFrame)));

    // The same point that sent nothing while the bar was disabled now sends its command, so the
    // earlier silence came from the state and not from a missed target.
    Press(at);
    Release(at);
    EXPECT_EQ(root->commands, std::vector<int32_t>{kRulesMovieCommand});
}

TEST_F(ButtonBar, AHiliteShowsTheLitCellOverTheButtonUntilItsTimeIsUp) {
    Install({16000});
    TButtonBar* bar = MakeBar(16000);
    TButtonBarButton& options = *bar->FindButton(kOptionsCommand);
    // Counts are compared with this starting value, so the test holds whatever tasks the scene
    // already has.
    const int32_t tasksBefore = scene.FrameTasks().Count();
    bar->HiliteButton(kOptionsCommand, kHilitePicture, {4, 6}, {20, 12}, 1000);
    EXPECT_EQ(scene.FrameTasks().Count(), tasksBefore + 1);
    ASSERT_TRUE(options.IsHiliting());
    TImageStripPane* strip = options.HiliteStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Tag(), kHiliteStripTag);
    EXPECT_EQ(strip->Parent(), &options);
    EXPECT_EQ(strip->Rect(), TRect(4, 6, 24, 18));
    EXPECT_EQ(strip->Cell(), 1);

    auto composed = Paper(bar->GetSize().x, bar->GetSize().y);
    {
        TBitmapPort port(composed.get());
        bar->Draw(port, nullptr);
    }
    // The strip covers bar x 14 to 34 and y 197 to 209, that is the button's origin (10, 191) plus
    // (4, 6) and the cell size. The point (20, 201) lies inside it.
    EXPECT_EQ(int(composed->Dib()->RowAddress(191 + 10)[10 + 10]), int(kHiliteLit)) << "the lit cell over the button";

    // The second request is dropped, neither queued nor merged: the hilite still ends after the
    // first call's 1000 ms, as the steps below show, and not after 5000.
    bar->HiliteButton(kOptionsCommand, kHilitePicture, {0, 0}, {20, 12}, 5000);
    EXPECT_EQ(options.HiliteStrip(), strip) << "one hilite at a time";
    bar->HiliteButton(999, kHilitePicture, {0, 0}, {20, 12}, 5000); // no such button: nothing

    // One millisecond short of the end. Advancing the clock ends nothing by itself; the hilite
    // notices the time when the frame tasks run, and an elapsed time equal to the duration counts
    // as over.
    session.Clock().Advance(999);
    scene.RunFrameTasks();
    EXPECT_TRUE(options.IsHiliting());
    session.Clock().Advance(1);
    scene.RunFrameTasks();
    EXPECT_FALSE(options.IsHiliting());
    EXPECT_EQ(options.HiliteStrip(), nullptr);
    EXPECT_EQ(options.ChildCount(), 0);
    EXPECT_EQ(scene.FrameTasks().Count(), tasksBefore) << "the hilite left the scene's frame tasks";
}

TEST_F(ButtonBar, StopHilitesEndsEveryHiliteAtOnceAndADeletedButtonTakesItsTaskAlong) {
    Install({16000});
    TButtonBar* bar = MakeBar(16000);
    const int32_t tasksBefore = scene.FrameTasks().Count();
    bar->HiliteButton(kOptionsCommand, kHilitePicture, {0, 0}, {20, 12}, 1000);
    bar->HiliteButton(kRulesMovieCommand, kHilitePicture, {0, 0}, {20, 12}, 1000);
    EXPECT_EQ(scene.FrameTasks().Count(), tasksBefore + 2);
    // Works without moving the clock or running a frame, so the tasks and strips are gone as soon
    // as the call returns.
    bar->StopHilites();
    EXPECT_EQ(scene.FrameTasks().Count(), tasksBefore);
    for (TButtonBarButton* button : bar->Buttons()) {
        EXPECT_FALSE(button->IsHiliting());
        EXPECT_EQ(button->ChildCount(), 0);
    }

    bar->HiliteButton(kOptionsCommand, kHilitePicture, {0, 0}, {20, 12}, 1000);
    // The bar is deleted with a hilite still running and its parent still alive. The count falls
    // back before any frame runs, so the task leaves on destruction; one left behind would act on
    // a freed button once the clock passes its time.
    delete bar;
    EXPECT_EQ(scene.FrameTasks().Count(), tasksBefore);
    session.Clock().Advance(2000);
    scene.RunFrameTasks(); // nothing runs for the deleted button
}

TEST_F(ButtonBar, AHiliteWhosePictureIsMissingShowsAnEmptyStripAndStillEnds) {
    Install({16000});
    TButtonBar* bar = MakeBar(16000);
    // Picture 777 is not installed. Unlike a missing bar picture this does not throw: the strip
    // pane is created without a picture, and the 100 ms run as usual.
    bar->HiliteButton(kOptionsCommand, 777, {0, 0}, {20, 12}, 100);
    TButtonBarButton& options = *bar->FindButton(kOptionsCommand);
    ASSERT_NE(options.HiliteStrip(), nullptr);
    EXPECT_EQ(options.HiliteStrip()->Strip(), nullptr);
    session.Clock().Advance(100);
    scene.RunFrameTasks();
    EXPECT_FALSE(options.IsHiliting());
}

} // namespace
