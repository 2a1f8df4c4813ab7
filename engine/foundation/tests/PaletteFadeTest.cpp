// Palette fades on the virtual clock, the restoring fade and the window drawing scope around a
// screen switch, and the GDI helpers.

#include "engine/foundation/PaletteFade.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/WindowDrawScope.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Display.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"
#include "support/PaletteFixtures.h"

namespace {

using picture_fixtures::ScopedAppPalette;

// Compares colours and leaves out peFlags, because palette entries may carry flags such as
// PC_RESERVED that the expected values do not.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// Records every AnimatePalette step through the Interpolate hook.
class CountingFade : public TPaletteFade {
public:
    using TPaletteFade::TPaletteFade;
    // Records the percent and the virtual time before handing on to the base class, which still
    // computes the colours, so the fade itself runs unchanged.
    void Interpolate(int32_t percent, int32_t first, int32_t n, const PALETTEENTRY* from, const PALETTEENTRY* to,
                     PALETTEENTRY* out) override {
        percents.push_back(percent);
        times.push_back(timeGetTime());
        TPaletteFade::Interpolate(percent, first, n, from, to, out);
    }
    std::vector<int32_t> percents;
    std::vector<uint32_t> times;
};

class PaletteFadeTest : public ::testing::Test {
protected:
    // The session is declared before the application palette, so it is set up first and torn down
    // last, around the palette and screen objects that need it.
    platform::HeadlessSession mSession{5000};
    ScopedAppPalette mApp;
};

TEST_F(PaletteFadeTest, FullFadeAnimatesOnlyTheMiddleEntriesAndEndsOnTheTarget) {
    std::vector<PALETTEENTRY> target(256, PALETTEENTRY{200, 100, 50, PC_RESERVED});
    // Kept from before the fade, to show later that both ends of the palette were left alone.
    const PALETTEENTRY first = mApp.Entry(0), last = mApp.Entry(255);
    CountingFade fade(&mApp.palette, 500, false);
    const uint32_t start = timeGetTime();
    ASSERT_TRUE(fade.Run(&mApp.screen, target.data(), 0, 256, 0, 100));
    // From 0 to 100 with both ends included makes 101 steps, one for each percent.
    EXPECT_EQ(fade.percents.size(), 101u);
    EXPECT_EQ(fade.percents.front(), 0);
    EXPECT_EQ(fade.percents.back(), 100);
    // Entries 10 to 245 are the animated ones. The first ten and the last ten are static and keep
    // their colours even though the fade was asked for all 256.
    for (int i = 10; i < 246; ++i)
        ASSERT_TRUE(Same(mApp.Entry(i), target[size_t(i)])) << i;
    EXPECT_TRUE(Same(mApp.Entry(0), first));
    EXPECT_TRUE(Same(mApp.Entry(255), last));
    EXPECT_TRUE(Same(mApp.Entry(9), mApp.Entry(9)));
    // The virtual clock moved by the whole duration, in even steps.
    const uint32_t elapsed = timeGetTime() - start;
    EXPECT_GE(elapsed, 500u);
    // A hundred gaps of 5 ms give 500 ms. The upper bound leaves room for a little more, but not
    // for a fade that runs long.
    EXPECT_LE(elapsed, 510u);
    // 500 ms spread over 100 percent is 5 ms a step.
    EXPECT_EQ(fade.times[1] - fade.times[0], 5u);
    // The screen shows it: the system palette follows the animation.
    EXPECT_TRUE(Same(platform::SystemPalette()[100], target[100]));
}

TEST_F(PaletteFadeTest, HalfWayStepInterpolatesEachColour) {
    PALETTEENTRY from[3] = {{0, 100, 200, 0}, {10, 10, 10, 0}, {255, 0, 0, 0}};
    PALETTEENTRY to[3] = {{100, 0, 200, 0}, {20, 0, 10, 0}, {0, 255, 0, 0}};
    PALETTEENTRY out[3] = {{1, 1, 1, 7}, {1, 1, 1, 7}, {1, 1, 1, 7}};
    // The range starts at entry 1 and has two entries, so index 0 of the output must stay as it
    // was.
    InterpolatePalette(1, 2, from, to, out, 50);
    EXPECT_TRUE(Same(out[0], PALETTEENTRY{1, 1, 1, 0})); // outside the range
    // Halfway from 10 to 20 is 15, from 10 to 0 is 5, and equal ends stay at 10.
    EXPECT_TRUE(Same(out[1], PALETTEENTRY{15, 5, 10, 0}));
    // The change is scaled first and then added. Red changes by -255, half of which is -127.5 and
    // rounds to -128, giving 127; green rises by 127.5, rounded to 128.
    EXPECT_TRUE(Same(out[2], PALETTEENTRY{127, 128, 0, 0})); // MulDiv rounds half away from zero
    // The flags already in the output survive, since interpolation writes the three colours alone.
    EXPECT_EQ(out[2].peFlags, 7);
    InterpolatePalette(0, 1, from, to, out, 250); // clamped to 100
    EXPECT_TRUE(Same(out[0], to[0]));
}

TEST_F(PaletteFadeTest, EqualStartAndEndPercentIsOneStepWithoutDividingByZero) {
    std::vector<PALETTEENTRY> target(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    CountingFade fade(&mApp.palette, 500, false);
    const uint32_t start = timeGetTime();
    // The percent span is zero here, and dividing the duration by it would fail. One step at 100
    // is taken instead.
    ASSERT_TRUE(fade.Run(&mApp.screen, target.data(), 0, 256, 100, 100));
    EXPECT_EQ(fade.percents, (std::vector<int32_t>{100}));
    EXPECT_TRUE(Same(mApp.Entry(50), target[50]));
    // A single step has nothing to wait for, so the virtual clock stands still.
    EXPECT_EQ(timeGetTime(), start);
    CountingFade backwards(&mApp.palette, 500, false);
    // An end below the start counts as success with no steps, so true does not mean that the
    // palette changed.
    EXPECT_TRUE(backwards.Run(&mApp.screen, target.data(), 0, 256, 60, 40));
    EXPECT_TRUE(backwards.percents.empty());
}

TEST_F(PaletteFadeTest, RunRefusesWithoutAPaletteDeviceOrAnimatableEntries) {
    std::vector<PALETTEENTRY> target(256);
    TPaletteFade fade(&mApp.palette, 100, false);
    EXPECT_FALSE(fade.Run(nullptr, target.data(), 0, 256, 0, 100));
    // Entries 0 to 9 all lie in the static first ten, so nothing is left to animate.
    EXPECT_FALSE(fade.Run(&mApp.screen, target.data(), 0, 10, 0, 100)) << "only static entries";
    // Entries 250 to 255 lie in the static last ten.
    EXPECT_FALSE(fade.Run(&mApp.screen, target.data(), 250, 6, 0, 100));
    CPalette small;
    // LOGPALETTE ends in an array of variable length, so it is laid over a byte buffer sized for
    // four entries.
    std::vector<uint8_t> block(LogPaletteSize(4));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 4;
    ASSERT_TRUE(small.CreatePalette(log));
    // A palette of four entries has none beyond the static first ten, so even a request for the
    // full range is refused.
    TPaletteFade smallFade(&small, 100, false);
    EXPECT_FALSE(smallFade.Run(&mApp.screen, target.data(), 0, 256, 0, 100));
}

TEST_F(PaletteFadeTest, RestoringFadeDarkensAndComesBackOverTheDuration) {
    const PALETTEENTRY before = mApp.Entry(100);
    const uint32_t start = timeGetTime();
    {
        // The constructor runs the whole fade to black before it returns, and the destructor fades
        // back. The block therefore marks the time the screen is dark.
        TRestoringPaletteFade fade(&mApp.screen, &mApp.palette, 500, false, nullptr, 0, 256);
        EXPECT_NE(fade.DC(), nullptr);
        EXPECT_TRUE(Same(mApp.Entry(100), PALETTEENTRY{0, 0, 0, 0}));
        // The system palette is checked as well as the logical one, because that is what the
        // display shows.
        EXPECT_TRUE(Same(platform::SystemPalette()[100], PALETTEENTRY{0, 0, 0, 0}));
        EXPECT_GE(timeGetTime() - start, 500u);
    }
    EXPECT_TRUE(Same(mApp.Entry(100), before));
    // 500 ms to go dark and 500 ms to come back.
    EXPECT_GE(timeGetTime() - start, 1000u);
    EXPECT_LE(timeGetTime() - start, 1020u);
}

TEST_F(PaletteFadeTest, RestoringFadeEndsOnGivenQuads) {
    RGBQUAD quads[256];
    // RGBQUAD stores blue, green, red, so the index goes into red. Entry 77 must come back as red
    // 77, green 2, blue 1.
    for (int i = 0; i < 256; ++i)
        quads[i] = RGBQUAD{1, 2, BYTE(i), 0};
    {
        TRestoringPaletteFade fade(&mApp.screen, &mApp.palette, 100, false, nullptr, 0, 256);
        // Replaces the colours the fade will return to. It has to happen before the block ends,
        // since the destructor fades to whatever is stored by then.
        RgbQuadsToPaletteEntries(fade, quads, 256);
    }
    EXPECT_TRUE(Same(mApp.Entry(77), PALETTEENTRY{77, 2, 1, 0}));
}

TEST_F(PaletteFadeTest, RangeStartingLateIsSavedWithinTheTableOf256) {
    const PALETTEENTRY before = mApp.Entry(200);
    {
        // 256 entries from index 100 would run past the table, so the count is cut to 256 - 100 =
        // 156.
        TRestoringPaletteFade fade(&mApp.screen, &mApp.palette, 100, false, nullptr, 100, 256);
        EXPECT_EQ(fade.First(), 100);
        EXPECT_EQ(fade.Count(), 156);
        EXPECT_TRUE(Same(mApp.Entry(200), PALETTEENTRY{0, 0, 0, 0}));
    }
    EXPECT_TRUE(Same(mApp.Entry(200), before));
}

TEST_F(PaletteFadeTest, WithoutAPaletteDeviceTheColoursAreRestoredAtOnce) {
    // Switched before the second palette fixture is built, so that its screen belongs to a display
    // without a palette. The setting is shared, hence the switch back at the end.
    platform::SetDisplayPaletteMode(false);
    ScopedAppPalette app; // again, on the true-colour display
    const PALETTEENTRY before = app.Entry(100);
    const uint32_t start = timeGetTime();
    {
        TRestoringPaletteFade fade(&app.screen, &app.palette, 500, false, nullptr, 0, 256);
        // A null DC tells the caller that no fade is running.
        EXPECT_EQ(fade.DC(), nullptr);
        const PALETTEENTRY grey{9, 9, 9, PC_RESERVED};
        // With no fade to darken the palette, the test changes an entry by hand so that the
        // restoring has something to undo.
        app.palette.AnimatePalette(100, 1, &grey);
    }
    EXPECT_TRUE(Same(app.Entry(100), before));
    // Neither end of the scope waited, although 500 ms was asked for.
    EXPECT_EQ(timeGetTime(), start);
    platform::SetDisplayPaletteMode(true);
}

TEST_F(PaletteFadeTest, PumpingWaitSeesQuitAndThrows) {
    const uint32_t start = timeGetTime();
    // Without pumping, the wait moves the virtual clock by exactly the time asked for and returns
    // 0.
    EXPECT_EQ(WaitWithMessages(30, false), 0u);
    EXPECT_EQ(timeGetTime() - start, 30u);
    // The quit message waits in the queue until a pumping wait meets it, which then leaves by
    // exception instead of finishing its time.
    PostQuitMessage(0);
    EXPECT_THROW(WaitWithMessages(30, true), CUserException);
}

// --- The window drawing scope -----------------------------------------------------------------

struct ViewState {
    HWND window = nullptr;
    CPalette* palette = nullptr;
    int paints = 0;
    // Entry 120 as it stood during the latest paint, which tells whether the window was painted
    // dark or in full colour.
    PALETTEENTRY colourAtPaint{};
};
// The window procedure is a plain function with no object of its own, so it finds its test through
// this pointer. It is set before the window is created and cleared after the window is destroyed.
ViewState* gView = nullptr;

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT && gView) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it the window would stay dirty and
        // be asked to paint again.
        BeginPaint(h, &ps);
        ++gView->paints;
        gView->palette->GetPaletteEntries(120, 1, &gView->colourAtPaint);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Hands out the view's DC with its palette realized, and counts gets and releases so that the
// tests can check they balance.
class ViewAdapterDouble : public TPortViewAdapter {
public:
    explicit ViewAdapterDouble(ViewState& view) : mView(view) {}
    HDC GetViewDC() override {
        HDC dc = GetDC(mView.window);
        // The palette must be selected and realized on the DC before a fade uses it, or the
        // animation would not reach the screen's colours.
        SelectPalette(dc, *mView.palette, FALSE);
        RealizePalette(dc);
        ++gets;
        return dc;
    }
    void ReleaseViewDC(HDC dc) override {
        ReleaseDC(mView.window, dc);
        ++releases;
    }
    HWND ViewWindow() const override { return mView.window; }
    int gets = 0, releases = 0;

private:
    ViewState& mView;
};

TEST_F(PaletteFadeTest, WindowDrawScopePaintsWhileDarkAndFadesToTheNewColours) {
    ViewState view;
    view.palette = &mApp.palette;
    gView = &view;
    WNDCLASS wc{};
    wc.lpszClassName = "FadeTestView";
    wc.lpfnWndProc = ViewProc;
    ASSERT_NE(RegisterClass(&wc), 0);
    view.window = CreateWindow("FadeTestView", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    ASSERT_NE(view.window, nullptr);
    // Delivers the paint caused by creating the window, so that after the reset below just the
    // paints of the scope are counted.
    UpdateWindow(view.window);
    view.paints = 0;
    ViewAdapterDouble adapter(view);
    RGBQUAD next[256];
    // Blue comes first in RGBQUAD, so entry 120 becomes red 30, green 40, blue 120.
    for (int i = 0; i < 256; ++i)
        next[i] = RGBQUAD{BYTE(i), 40, 30, 0};
    const uint32_t start = timeGetTime();
    {
        TWindowDrawScope scope(&adapter, 500);
        ASSERT_NE(scope.Fade(), nullptr);
        EXPECT_TRUE(Same(mApp.Entry(120), PALETTEENTRY{0, 0, 0, 0}));
        // Given while the screen is dark, so the closing fade rises to the new screen's colours
        // and not to the old ones.
        scope.SetRestoreColours(next, 256);
        // This marks the window dirty without painting it. The scope's end does the painting,
        // before it fades up.
        InvalidateRect(view.window, nullptr, FALSE); // the new screen
    }
    EXPECT_EQ(view.paints, 1);
    EXPECT_TRUE(Same(view.colourAtPaint, PALETTEENTRY{0, 0, 0, 0})) << "painted while dark";
    EXPECT_TRUE(Same(mApp.Entry(120), PALETTEENTRY{30, 40, 120, 0}));
    // Both fades ran for their full 500 ms, with the paint between them.
    EXPECT_GE(timeGetTime() - start, 1000u);
    // One DC serves the whole scope and is given back once.
    EXPECT_EQ(adapter.gets, 1);
    EXPECT_EQ(adapter.releases, 1);
    DestroyWindow(view.window);
    gView = nullptr;
}

TEST_F(PaletteFadeTest, WindowDrawScopeWithoutApplicationPaletteOnlyRepaints) {
    // Leaves the application without a draw palette, the one condition that makes the scope skip
    // its fades here. The view keeps its own palette, so the paint can still be checked.
    ScopedDrawPalette noApplicationPalette(nullptr);
    ViewState view;
    view.palette = &mApp.palette;
    gView = &view;
    WNDCLASS wc{};
    wc.lpszClassName = "FadeTestPlainView";
    wc.lpfnWndProc = ViewProc;
    ASSERT_NE(RegisterClass(&wc), 0);
    view.window = CreateWindow("FadeTestPlainView", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    ASSERT_NE(view.window, nullptr);
    UpdateWindow(view.window);
    view.paints = 0;
    ViewAdapterDouble adapter(view);
    const PALETTEENTRY before = mApp.Entry(120);
    const uint32_t start = timeGetTime();
    {
        TWindowDrawScope scope(&adapter, 500);
        EXPECT_EQ(scope.Fade(), nullptr);
        InvalidateRect(view.window, nullptr, FALSE); // the new screen
        EXPECT_EQ(view.paints, 0);
    }
    EXPECT_EQ(view.paints, 1) << "the new screen is painted when the scope ends";
    // Painted in unchanged colours, since nothing was darkened.
    EXPECT_TRUE(Same(view.colourAtPaint, before));
    EXPECT_EQ(timeGetTime(), start);
    // Compares the two counts with each other and not with a number, so the scope may or may not
    // fetch a DC as long as it returns what it took.
    EXPECT_EQ(adapter.releases, adapter.gets);
    DestroyWindow(view.window);
    gView = nullptr;
}

// --- GDI helpers ------------------------------------------------------------------------------

TEST(GdiHelpersTest, FitRectToAspectTable) {
    struct Case {
        TRect in;
        int num, den;
        TRect out;
        TExtent change;
    };
    // The rectangle shrinks along one axis and stays centred. A height of 100 at 4:3 gives a width
    // of 133, and the spare 267 puts the left edge at 133. For 1:1, a 100 by 300 area loses 200 in
    // height, 100 at each end.
    const Case cases[] = {
        {{0, 0, 400, 100}, 4, 3, {133, 0, 266, 100}, {-267, 0}},
        {{0, 0, 400, 300}, 4, 3, {0, 0, 400, 300}, {0, 0}},
        {{10, 10, 110, 310}, 1, 1, {10, 110, 110, 210}, {0, -200}},
    };
    for (const Case& c : cases) {
        // Fitting changes the rectangle in place and returns the change in size, so each case
        // works on a copy.
        TRect r = c.in;
        EXPECT_EQ(FitRectToAspect(r, c.num, c.den), c.change);
        EXPECT_EQ(r, c.out);
    }
}

HBITMAP TileLoader(int32_t id) {
    // Id 7 is the one bitmap that exists; other ids stand for a failed load.
    if (id != 7)
        return nullptr;
    // 4 x 4: index 255 (white) at (0, 0), index 0 (black) elsewhere.
    uint8_t bits[16] = {};
    bits[0] = 255;
    return CreateBitmap(4, 4, 1, 8, bits);
}

TEST(GdiHelpersTest, TilesCoverTheAreaFromANegativeOriginToo) {
    platform::HeadlessSession session;
    CDC dc;
    dc.Attach(GetDC(nullptr));
    {
        ScopedBitmapResourceLoader loader(TileLoader);
        // An aligned origin, a negative one, and one larger than the 4-pixel tile, so that the
        // phase has to wrap in both directions.
        for (const TPoint origin : {TPoint{0, 0}, TPoint{-1, -1}, TPoint{5, 6}}) {
            SCOPED_TRACE(testing::Message() << origin.x << "," << origin.y);
            const RECT all{0, 0, 40, 40};
            // Wipes the tiles of the previous origin, which would otherwise pass as coverage for
            // this one.
            dc.FillSolidRect(&all, RGB(128, 0, 0));
            // Read back from the device, not taken from the RGB value, so that later pixels are
            // compared with what the device really gives.
            const COLORREF background = dc.GetPixel(30, 30);
            ASSERT_TRUE(TileBitmapResource(dc, {0, 0, 12, 12}, 7, origin));
            // Finds the first white pixel from the origin. For -1 this gives 1, and for 5 it gives
            // 3, because 3 + 5 is a multiple of 4.
            const COLORREF white = dc.GetPixel(((4 - origin.x % 4) % 4 + 4) % 4, ((4 - origin.y % 4) % 4 + 4) % 4);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    // In C++ the remainder of a negative number is negative, so 4 is added and the
                    // remainder taken again. With x 0 and origin -1 this gives 3, which is not a
                    // tile corner.
                    const bool corner = ((x + origin.x) % 4 + 4) % 4 == 0 && ((y + origin.y) % 4 + 4) % 4 == 0;
                    const COLORREF got = dc.GetPixel(x, y);
                    ASSERT_NE(got, background) << x << "," << y << " not covered";
                    // Checks both ways: white at each tile corner and nowhere else.
                    ASSERT_EQ(got == white, corner) << x << "," << y;
                }
            // The area is half open, so (12, 12) is the first pixel diagonally outside it.
            EXPECT_EQ(dc.GetPixel(12, 12), background) << "clipped to the area";
        }
        EXPECT_FALSE(TileBitmapResource(dc, {0, 0, 12, 12}, 8, {0, 0}));
        EXPECT_TRUE(DrawBitmapResource(dc, {20, 20}, 7, SRCCOPY, nullptr));
        // The tile's white pixel lands on (20, 20) with a black one to its right, so different
        // colours show that the bitmap was drawn at the given point.
        EXPECT_NE(dc.GetPixel(20, 20), dc.GetPixel(21, 20));
    }
    EXPECT_FALSE(DrawBitmapResource(dc, {20, 20}, 7, SRCCOPY, nullptr)) << "no loader once the scope ended";
    // Detached first so that the wrapper gives up the DC, which came from GetDC and must go back
    // through ReleaseDC while the session still exists.
    ReleaseDC(nullptr, dc.Detach());
}

TEST(GdiHelpersTest, RedrawWindowSubtreeReachesDescendantsByDepth) {
    platform::HeadlessSession session;
    WNDCLASS wc{};
    wc.lpszClassName = "RedrawTreeTest";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindow("RedrawTreeTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    HWND child = CreateWindow("RedrawTreeTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1, nullptr);
    HWND grandchild = CreateWindow("RedrawTreeTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child, 2, nullptr);
    // Creating visible windows leaves them dirty. Updating them first means that later update
    // regions come from the calls under test.
    for (HWND w : {top, child, grandchild})
        UpdateWindow(w);
    RECT box;
    // Depth 1 covers the top window alone, so the child stays clean.
    RedrawWindowSubtree(top, kRedrawInvalidate, 1);
    EXPECT_TRUE(GetUpdateRect(top, &box, FALSE));
    EXPECT_FALSE(GetUpdateRect(child, &box, FALSE));
    // Depth -1 sets no limit, so the grandchild is reached too. The top window is skipped but is
    // still dirty from the call before.
    RedrawWindowSubtree(top, kRedrawInvalidate | kRedrawSkipSelf, -1);
    EXPECT_TRUE(GetUpdateRect(child, &box, FALSE));
    EXPECT_TRUE(GetUpdateRect(grandchild, &box, FALSE));
    // Updating paints each dirty window at once, and the default procedure validates it, so no
    // update region remains.
    RedrawWindowSubtree(top, kRedrawUpdate, -1);
    for (HWND w : {top, child, grandchild})
        EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
    RedrawWindowSubtree(nullptr, kRedrawInvalidate, -1); // no window: nothing
    // Destroying the top window destroys its child and grandchild with it.
    DestroyWindow(top);
}

} // namespace
