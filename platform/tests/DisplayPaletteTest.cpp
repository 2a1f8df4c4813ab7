// The palette device: static colours, logical palettes, realization and animation.

#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/machine/SystemInfo.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test runs between two counts. Objects are compared with the number SetUp took, so what
// existed before the test does not matter, while the DC count must come back to plain zero. A test
// here therefore has to release its DC and delete its palette on the way out.
class DisplayPaletteTest : public ::testing::Test {
protected:
    void SetUp() override { mObjects = platform::LiveGdiObjectCount(); }
    void TearDown() override {
        EXPECT_EQ(platform::LiveGdiObjectCount(), mObjects) << "objects leaked";
        EXPECT_EQ(platform::LiveDCCount(), 0) << "DCs leaked";
    }

    // 256 entries: static colours at both ends, distinct reserved colours in between.
    static std::vector<uint8_t> AppPalette(HPALETTE* out) {
        // The entries follow the header in one piece of memory, so raw bytes for 256 of them are
        // allocated first and then viewed as a LOGPALETTE.
        std::vector<uint8_t> block(LogPaletteSize(256));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        // The static colours lie back to back: slots 0 to 9 take statics 0 to 9, and slots 246 to
        // 255 take statics 10 to 19, since 246 - 236 = 10.
        const auto& statics = platform::StaticColors();
        // A middle entry can be worked out from its index, and the tests' expected colours rely on
        // that: entry 100 is (100, 255 - 100, 100 / 2), or (100, 155, 50). PC_RESERVED on these
        // entries is what lets AnimatePalette change them.
        for (int i = 0; i < 256; ++i) {
            PALETTEENTRY& e = lp->palPalEntry[i];
            if (i < 10)
                e = statics[static_cast<size_t>(i)];
            else if (i >= 246)
                e = statics[static_cast<size_t>(i - 236)];
            else
                e = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), PC_RESERVED};
        }
        *out = CreatePalette(lp);
        return block;
    }

    int mObjects = 0;
};

TEST_F(DisplayPaletteTest, StaticColoursFillBothEndsOfTheSystemPalette) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(ic, NUMRESERVED), 20);
    EXPECT_EQ(GetSystemPaletteUse(ic), SYSPAL_STATIC);
    PALETTEENTRY sys[256];
    ASSERT_EQ(GetSystemPaletteEntries(ic, 0, 256, sys), 256u);
    // The parentheses keep the preprocessor from splitting the braced value into several macro
    // arguments at its commas.
    EXPECT_EQ(sys[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(sys[7], (PALETTEENTRY{192, 192, 192, 0}));
    // Slot 249 belongs to the upper static block: 249 - 236 makes it static 13, pure red. Blits
    // and fills of pure red land on this index.
    EXPECT_EQ(sys[249], (PALETTEENTRY{255, 0, 0, 0}));
    EXPECT_EQ(sys[255], (PALETTEENTRY{255, 255, 255, 0}));
    // What the screen is shown through.
    EXPECT_EQ(platform::HardwarePalette()[255], (platform::RGBColor{255, 255, 255}));
    EXPECT_EQ(platform::HardwarePalette()[9], (platform::RGBColor{166, 202, 240}));
    DeleteDC(ic);
}

TEST_F(DisplayPaletteTest, NoPaletteModeAnswersAsATrueColourDevice) {
    // Without palette mode the palette calls have nothing to report: the raster capability is off,
    // the use is SYSPAL_ERROR and zero entries are copied, so e stays unset and is not looked at.
    platform::SetDisplayPaletteMode(false);
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_FALSE(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
    EXPECT_EQ(GetSystemPaletteUse(ic), SYSPAL_ERROR);
    PALETTEENTRY e;
    EXPECT_EQ(GetSystemPaletteEntries(ic, 0, 1, &e), 0u);
    DeleteDC(ic);
    // A device name other than DISPLAY gives no IC, so there is nothing to delete afterwards.
    EXPECT_EQ(CreateIC("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DisplayPaletteTest, ForegroundRealizationLoadsTheMiddleAndKeepsTheStatics) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    HDC screen = GetDC(nullptr);
    // FALSE asks for a foreground palette. Selecting alone loads nothing; the colours reach the
    // system palette in RealizePalette, which returns how many entries it changed.
    SelectPalette(screen, pal, FALSE);
    EXPECT_GT(RealizePalette(screen), 0u);
    const auto& sys = platform::SystemPalette();
    // The system palette holds the colour of the logical entry but flags of 0: PC_RESERVED stays
    // behind in the logical palette. Indices 10 and 245 are the first and last of the middle
    // range, and the statics on either side keep their places.
    EXPECT_EQ(sys[10], (PALETTEENTRY{10, 245, 5, 0}));
    EXPECT_EQ(sys[245], (PALETTEENTRY{245, 10, 122, 0}));
    EXPECT_EQ(sys[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(sys[246], (PALETTEENTRY{255, 251, 240, 0}));
    EXPECT_EQ(platform::HardwarePalette()[100], (platform::RGBColor{100, 155, 50}));
    // Realizing again changes nothing.
    EXPECT_EQ(RealizePalette(screen), 0u);
    // The default palette goes back into the DC before the handle is deleted, so that the DC is
    // not left holding pal.
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, ARealizationThatChangesColoursIsAnnouncedToTopLevelWindows) {
    // The window procedure must be a lambda without captures to turn into a plain function
    // pointer, so the list it writes to has static storage. That also makes it outlive the test
    // body, hence the clear.
    static std::vector<WPARAM> heard;
    heard.clear();
    WNDCLASS wc;
    wc.lpszClassName = "PaletteListener";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PALETTECHANGED)
            heard.push_back(w);
        return DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindow("PaletteListener", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    HPALETTE pal;
    auto block = AppPalette(&pal);
    // The DC belongs to the window, which makes this window the source named in the message's
    // WPARAM.
    HDC dc = GetDC(window);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // The count is asserted, not just expected, because heard[0] is read next and an empty list
    // has no such element.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], reinterpret_cast<WPARAM>(window));
    RealizePalette(dc);
    EXPECT_EQ(heard.size(), 1u) << "nothing changed, nothing said";
    ReleaseDC(window, dc);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, ThePaletteHookHearsEachChangeWithTheRealizingWindowAndGivesBackThePrevious) {
    std::vector<HWND> heard;
    // The replaced hook is kept and put back further down. This must happen before heard goes out
    // of scope, because the new hook holds a reference to it.
    platform::gdi::PaletteChangedHook previous =
        platform::gdi::SetPaletteChangedHook([&](HWND source) { heard.push_back(source); });
    HPALETTE pal;
    auto block = AppPalette(&pal);
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, pal, FALSE);
    RealizePalette(screen);
    RealizePalette(screen); // changes nothing
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
    platform::gdi::PaletteChangedHook mine = platform::gdi::SetPaletteChangedHook(std::move(previous));
    // The DC from GetDC(nullptr) belongs to no window, so the hook receives a null HWND. One
    // element also shows that neither the second RealizePalette nor the return to the default
    // palette counted as a change.
    EXPECT_EQ(heard, std::vector<HWND>{nullptr}) << "one change, made through the whole-screen DC";
    EXPECT_TRUE(mine) << "the setter gives back the hook it replaces";
}

TEST_F(DisplayPaletteTest, BackgroundAndMemoryRealizationLeaveTheSystemPaletteAlone) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    // Written without a reference, so this is a copy of the state before. A reference could follow
    // the palette and would make the comparison below prove nothing.
    const auto before = platform::SystemPalette();
    HDC screen = GetDC(nullptr);
    // TRUE forces the palette into the background, so realizing it loads no colours and reports 0.
    // The memory DC gets the same answer although its palette is selected with FALSE.
    SelectPalette(screen, pal, TRUE);
    EXPECT_EQ(RealizePalette(screen), 0u);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectPalette(mem, pal, FALSE);
    EXPECT_EQ(RealizePalette(mem), 0u);
    EXPECT_EQ(platform::SystemPalette(), before);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, AnimatePaletteChangesOnlyReservedEntriesAndWhatIsShown) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, pal, FALSE);
    RealizePalette(screen);
    // Paint a pixel with index 100 and check that its colour changes without a redraw.
    platform::ScreenSurface().At(5, 5) = 100;
    // Black is offered for all 256 entries, the static ones included. The call succeeds as a
    // whole, yet only entries that are PC_RESERVED in pal itself take the new colour; the flag in
    // this array does not open up the others.
    std::vector<PALETTEENTRY> black(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    ASSERT_TRUE(AnimatePalette(pal, 0, 256, black.data()));
    PALETTEENTRY got[256];
    GetPaletteEntries(pal, 0, 256, got);
    for (int i = 0; i < 256; ++i) {
        if (i < 10 || i >= 246)
            EXPECT_EQ(got[i], platform::StaticColors()[static_cast<size_t>(i < 10 ? i : i - 236)]) << i;
        else
            EXPECT_EQ(got[i], (PALETTEENTRY{0, 0, 0, PC_RESERVED})) << i;
    }
    // The change reaches the hardware palette with no RealizePalette in between. The pixel at (5,
    // 5) still holds index 100, so what it shows turns black although nothing was drawn.
    EXPECT_EQ(platform::HardwarePalette()[100], (platform::RGBColor{0, 0, 0}));
    EXPECT_EQ(platform::HardwarePalette()[255], (platform::RGBColor{255, 255, 255}));
    EXPECT_EQ(platform::ScreenSurface().Get(5, 5), 100);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal); // the system palette keeps its colours; the palette is gone
    // The handle is dead after DeleteObject, and animating through it is refused.
    EXPECT_FALSE(AnimatePalette(pal, 0, 256, black.data()));
}

// What a present shows: the screen's indices through the hardware palette as it stands.
TEST_F(DisplayPaletteTest, TheShownFrameTakesAnimatedColoursWithoutRedraw) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, pal, FALSE);
    RealizePalette(screen);
    // FillRect stores the index whose colour matches exactly: 255 - 120 = 135 and 120 / 2 = 60, so
    // this brush writes 120.
    HBRUSH brush = CreateSolidBrush(RGB(120, 135, 60)); // entry 120
    RECT r{0, 0, 10, 10};
    FillRect(screen, &r, brush);
    PALETTEENTRY pink{255, 128, 192, PC_RESERVED};
    // One entry starting at 120 is animated after the fill. The surface keeps its indices and only
    // the colour behind 120 changes.
    AnimatePalette(pal, 120, 1, &pink);
    const std::string path = ::testing::TempDir() + "display-animated.bmp";
    // The saved file carries both the indices and a colour table, so reading it back shows index
    // 120 unchanged next to its new pink colour.
    platform::SaveScreenBmp(path);
    platform::Surface8 shown;
    platform::Palette256 colours;
    platform::LoadBmp8(path, &shown, &colours);
    EXPECT_EQ(shown.Get(5, 5), 120);
    EXPECT_EQ(colours[shown.Get(5, 5)], (platform::RGBColor{255, 128, 192}));
    EXPECT_EQ(colours[0], (platform::RGBColor{0, 0, 0}));
    DeleteObject(brush);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, AnimatingABackgroundPaletteChangesItsEntriesButNotTheScreen) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    const auto before = platform::HardwarePalette();
    PALETTEENTRY red{255, 0, 0, PC_RESERVED};
    // The palette was never selected or realized, so the animation stays in its own entries and
    // the hardware palette, copied beforehand, has to compare equal.
    AnimatePalette(pal, 50, 1, &red);
    PALETTEENTRY got;
    GetPaletteEntries(pal, 50, 1, &got);
    EXPECT_EQ(got, red);
    EXPECT_EQ(platform::HardwarePalette(), before);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, NoStaticUseFreesAllButBlackAndWhite) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    // AppPalette fills slot 3 with a static colour, so another one is put there first; otherwise
    // loading slot 3 could not be told from leaving it alone.
    PALETTEENTRY green{0, 200, 0, PC_RESERVED};
    SetPaletteEntries(pal, 3, 1, &green);
    HDC screen = GetDC(nullptr);
    // The setter returns the previous use. It is called before RealizePalette because the use
    // decides which slots the realization may load: here slot 3 as well, while 0 stays black and
    // 255 white.
    EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_NOSTATIC), SYSPAL_STATIC);
    SelectPalette(screen, pal, FALSE);
    RealizePalette(screen);
    EXPECT_EQ(platform::SystemPalette()[3], (PALETTEENTRY{0, 200, 0, 0}));
    EXPECT_EQ(platform::SystemPalette()[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(platform::SystemPalette()[255], (PALETTEENTRY{255, 255, 255, 0}));
    EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_STATIC), SYSPAL_NOSTATIC);
    // Going back to SYSPAL_STATIC restores the static colour in slot 3 at once, with no
    // realization in between.
    EXPECT_EQ(platform::SystemPalette()[3], (PALETTEENTRY{128, 128, 0, 0}));
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
}

// A plain screen DC draws with the default palette, whose colours keep the static slots even
// while the foreground palette holds an exact copy of one of them in a middle slot.
TEST_F(DisplayPaletteTest, TheDefaultPaletteKeepsTheStaticSlotsWhateverIsInTheForeground) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    const PALETTEENTRY grey{128, 128, 128, 0};
    // Slot 22 becomes a second exact match for the static grey at 248. A search by colour that
    // took the lowest index would answer 22, so 248 in the pixel shows that the default palette
    // goes to its static slot.
    ASSERT_EQ(SetPaletteEntries(pal, 22, 1, &grey), 1u);
    HDC game = GetDC(nullptr);
    SelectPalette(game, pal, FALSE);
    RealizePalette(game);
    ASSERT_EQ(platform::SystemPalette()[22], grey);
    HDC plain = GetDC(nullptr);
    RealizePalette(plain);
    SetPixel(plain, 3, 3, RGB(128, 128, 128));
    EXPECT_EQ(platform::ScreenSurface().Row(3)[3], 248);
    ReleaseDC(nullptr, plain);
    SelectPalette(game, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, game);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, NearestIndexLookup) {
    HPALETTE pal;
    auto block = AppPalette(&pal);
    // The near case shows the distance at work: (100, 156, 51) is off entry 100 by (0, 1, 1) but
    // off entry 101, which is (101, 154, 50), by (1, 2, 1), so 100 wins.
    struct Case {
        COLORREF color;
        UINT expected;
    } cases[] = {
        {RGB(0, 0, 0), 0},         // exact, lowest index of the duplicates wins
        {RGB(255, 255, 255), 255}, // exact static
        {RGB(100, 155, 50), 100},  // exact reserved
        {RGB(100, 156, 51), 100},  // near
        {PALETTEINDEX(77), 77},    // an index is taken as it is
        {PALETTERGB(192, 192, 192), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNearestPaletteIndex(pal, c.color), c.expected) << std::hex << c.color;
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, 0), CLR_INVALID);
    DeleteObject(pal);
}

TEST_F(DisplayPaletteTest, PaletteObjectsAnswerTheirSizeAndRefuseBadInput) {
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    LOGPALETTE empty;
    empty.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    HPALETTE pal;
    auto block = AppPalette(&pal);
    WORD n = 0;
    // For a palette GetObject writes the number of entries as a WORD, so the answer is 2 bytes and
    // the value 256.
    EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
    EXPECT_EQ(n, 256);
    // A null buffer asks for the number of entries and copies nothing.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 256u);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectPalette(mem, pal, FALSE);
    EXPECT_TRUE(DeleteObject(pal)) << "a selected palette may be deleted";
    // Deleting the palette puts the default one back into the DC that held it, so the DC never
    // refers to a dead handle.
    EXPECT_EQ(GetCurrentObject(mem, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_PALETTE))) << "stock objects ignore deletion";
    DeleteDC(mem);
}

} // namespace

namespace {

TEST(HeadlessDisplayTest, ASessionStartsWithTheStaticColoursInTheHardwarePalette) {
    // This test stands outside the fixture and looks at the palette as the session leaves it,
    // before anything is selected or realized.
    platform::HeadlessSession session(0);
    const auto& statics = platform::StaticColors();
    const platform::Palette256& shown = platform::HardwarePalette();
    for (int i = 0; i < 10; ++i) {
        // The hardware palette stores RGBColor and the statics are PALETTEENTRY, so single
        // channels are compared: red in the lower block and blue in the upper, where slot 246 + i
        // shows static 10 + i.
        EXPECT_EQ(shown[i].r, statics[i].peRed) << "entry " << i;
        EXPECT_EQ(shown[246 + i].b, statics[10 + i].peBlue) << "entry " << 246 + i;
    }
    EXPECT_EQ((shown[255]), (platform::RGBColor{255, 255, 255}));
}

} // namespace
