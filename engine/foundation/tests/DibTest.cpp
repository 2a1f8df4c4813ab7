// The DIB family: headers, storage, the back-end choice under each Windows version class with
// and without WinG, drawing through each back end, the live list and colour-table refresh.

#include "engine/foundation/Dib.h"

#include "platform/base/Exceptions.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::WindowsClass;

// Entry i of a colour table of palette indices (DIB_PAL_COLORS), read from the header's bytes.
uint16_t TableIndex(const BITMAPINFO* info, int i) {
    // The table is declared as RGBQUADs, so two bytes are copied out instead of being read through
    // a pointer of another type. Entry 37 starts at byte 74.
    uint16_t index = 0;
    std::memcpy(&index, reinterpret_cast<const uint8_t*>(info->bmiColors) + sizeof index * size_t(i), sizeof index);
    return index;
}

// Gives each test a 256-colour palette that is selected and realized on the screen DC. After the
// test it checks that no drawing DIB is still listed and that the counts of GDI objects and DCs
// are back where they should be.
class DibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the palette and the DC are made, so TearDown has to free both before it
        // compares.
        mObjects = platform::LiveGdiObjectCount();
        for (int i = 0; i < 256; ++i)
            mQuads[i] = RGBQUAD{static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
        ASSERT_TRUE(MakePaletteFromColors(mQuads, 256, &mPalette, nullptr));
        mScreen.Attach(GetDC(nullptr));
        mScreen.SelectPalette(&mPalette, FALSE);
        // Selecting alone does not load the colours into the display; realizing does, and the
        // tests that compare screen indices rely on it.
        mScreen.RealizePalette();
    }
    void TearDown() override {
        // GDI does not delete a palette properly while a DC has it selected, so the stock palette
        // goes in first, then the DC is released and the palette deleted.
        mScreen.SelectPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, mScreen.Detach());
        mPalette.DeleteObject();
        // DIBs held in a test's local variables are destroyed before TearDown runs, so an entry
        // left here means a DIB failed to remove itself.
        EXPECT_TRUE(gLiveDrawDibs.empty());
        EXPECT_EQ(platform::LiveGdiObjectCount(), mObjects) << "GDI objects leaked";
        EXPECT_EQ(platform::LiveDCCount(), 0) << "DCs leaked";
    }
    // The back end is remembered after the first drawing DIB, so a new Windows version has no
    // effect on CreateDrawDib until that choice is forgotten. Tests that want to keep the earlier
    // choice call SetWindowsVersion directly.
    static void Version(WindowsClass kind) {
        platform::SetWindowsVersion(kind);
        ForgetDrawDibClass();
    }
    // Fills the DIB's pixels with a pattern of picture coordinates.
    static void Pattern(CDibBits& dib) {
        // RowAddress takes the picture row counted from the top, so the same pattern suits both
        // orientations. Pixel (4, 5) gets 10 + 80 + 4 = 94.
        for (int y = 0; y < dib.Height(); ++y)
            for (int x = 0; x < dib.Width(); ++x)
                dib.RowAddress(y)[x] = static_cast<uint8_t>(10 + y * 16 + x);
    }

    CPalette mPalette;
    CDC mScreen;
    RGBQUAD mQuads[256];
    int mObjects = 0;
};

TEST_F(DibTest, VersionClasses) {
    struct Case {
        DWORD word;
        bool win32s;
    } cases[] = {
        {0x80000003u | (10 << 8), true}, // 3.10 with the top bit: Win32s
        {0xC0000004u, false},            // 4.0 with the top bit: Windows 95
        {0x05650004u, false},            // top bit clear: NT
        {0x80000104u, false},
    };
    // The low byte is the major version and the next byte the minor one. 0x80000104 is therefore
    // 4.1 with the top bit set, which shows that this bit alone does not mean Win32s.
    for (const Case& c : cases)
        EXPECT_EQ(IsWin32sSystem(c.word), c.win32s) << std::hex << c.word;
    {
        // 0x80000A03 is 3.10 again. The inner scope restores the normal source before the default
        // is tested below.
        ScopedDibVersionSource win32s([]() -> DWORD { return 0x80000A03u; });
        EXPECT_TRUE(IsWin32sSystem());
    }
    platform::SetWindowsVersion(WindowsClass::Win32s);
    EXPECT_TRUE(IsWin32sSystem()) << "the platform's version word by default";
}

TEST_F(DibTest, BackEndByVersionWinGAndSetting) {
    // The Windows 95 and NT rows expect CDibSection whatever the WinG columns say. On Win32s, WinG
    // must be both present and allowed; if either is lacking, plain CDib is used.
    struct Case {
        WindowsClass version;
        bool wingPresent;
        int32_t allowed;
        const TDibClass* expected;
    } cases[] = {
        {WindowsClass::Windows95, true, 1, &kClassCDibSection}, {WindowsClass::Windows95, true, 0, &kClassCDibSection},
        {WindowsClass::WindowsNT, true, 1, &kClassCDibSection}, {WindowsClass::WindowsNT, false, 0, &kClassCDibSection},
        {WindowsClass::Win32s, true, 1, &kClassCDibWinG},       {WindowsClass::Win32s, false, 1, &kClassCDib},
        {WindowsClass::Win32s, true, 0, &kClassCDib},
    };
    for (const Case& c : cases) {
        Version(c.version);
        platform::SetWinGAvailable(c.wingPresent);
        // A library that is already loaded would make LoadWinG succeed at once, so it is unloaded
        // for the new availability to count.
        UnloadWinG();
        EXPECT_EQ(LoadWinG(), c.wingPresent);
        gWinGAllowed = c.allowed;
        std::unique_ptr<CDib> dib = CreateDrawDib(TExtent(8, 8), 8, kDibIdentity, &mPalette);
        EXPECT_EQ(dib->GetRuntimeClass(), c.expected) << c.expected->name;
        EXPECT_TRUE(dib->IsValid());
        EXPECT_EQ(ChosenDrawDibClass(), c.expected);
    }
}

TEST_F(DibTest, TheFirstDrawDibFixesTheBackEndForTheRun) {
    Version(WindowsClass::Win32s);
    auto first = CreateDrawDib(TExtent(4, 4), 8, 0, &mPalette);
    EXPECT_EQ(first->GetRuntimeClass(), &kClassCDib);
    // Changes the version without forgetting the choice, so the second DIB still gets the class of
    // the first.
    platform::SetWindowsVersion(WindowsClass::Windows95);
    auto second = CreateDrawDib(TExtent(4, 4), 8, 0, &mPalette);
    EXPECT_EQ(second->GetRuntimeClass(), &kClassCDib);
    // ChooseDibClass decides afresh from the current version, whereas CreateDrawDib uses the
    // remembered class.
    EXPECT_EQ(ChooseDibClass(), &kClassCDibSection) << "a fresh choice would differ";
    EXPECT_STREQ(FindDibClass("CDibWinG")->name, "CDibWinG");
    EXPECT_EQ(FindDibClass("CDibDraw")->CreateObject(), nullptr) << "abstract";
    EXPECT_EQ(FindDibClass("CPicture"), nullptr);
    EXPECT_TRUE(kClassCDibWinG.IsDerivedFrom(&kClassCDib));
}

// Each back end, drawn to the screen with the application palette: indices arrive unchanged.
TEST_F(DibTest, EveryBackEndDrawsItsIndicesToTheScreen) {
    // Rounds 2 and 3 are both Win32s: WinG is available in round 2 and absent in round 3, which
    // leaves plain CDib.
    const WindowsClass versions[] = {WindowsClass::Windows95, WindowsClass::WindowsNT, WindowsClass::Win32s,
                                     WindowsClass::Win32s};
    for (int round = 0; round < 4; ++round) {
        Version(versions[round]);
        platform::SetWinGAvailable(round == 2);
        UnloadWinG();
        LoadWinG();
        // Clears the previous round's picture, which would otherwise satisfy the comparison even
        // if nothing were drawn.
        platform::ScreenSurface().Fill(0);
        for (int32_t height : {6, -6}) {
            auto dib = CreateDrawDib(TExtent(5, height), 8, kDibIdentity, &mPalette);
            Pattern(*dib);
            ASSERT_TRUE(dib->Draw(&mScreen, 20, 30, 0, 0, 5, 6)) << dib->GetRuntimeClass()->name;
            // Both heights must show the same upright picture, since the pattern was written by
            // picture row and not by storage order.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 5; ++x)
                    ASSERT_EQ(platform::ScreenSurface().Get(20 + x, 30 + y), 10 + y * 16 + x)
                        << dib->GetRuntimeClass()->name << " height " << height << " at " << x << "," << y;
            // Doubled.
            ASSERT_TRUE(dib->StretchDraw(&mScreen, 100, 100, 10, 12, 0, 0, 5, 6));
            // The last pixel of the 10 by 12 copy comes from source pixel (4, 5).
            EXPECT_EQ(platform::ScreenSurface().Get(109, 111), 10 + 5 * 16 + 4);
        }
    }
    // The screen would look the same if GDI had done the work, so the call counters show that the
    // WinG round really went through WinG.
    EXPECT_GT(platform::WinGCalls().bitBlt, 0);
    EXPECT_GT(platform::WinGCalls().stretchBlt, 0);
}

TEST_F(DibTest, StorageFollowsTheHeader) {
    CDib up;
    up.InitFromSize(TExtent(5, 3), 8, 0, nullptr);
    // Five 8-bit pixels are padded to a multiple of 4 bytes, and three such rows take 24 bytes.
    // The top row of the bottom-up picture then starts at (3 - 1) * 8 = 16.
    EXPECT_EQ(up.Stride(), 8);
    EXPECT_EQ(up.ImageSize(), 24);
    EXPECT_TRUE(up.IsBottomUp());
    EXPECT_EQ(up.RowAddress(0), up.Bits() + 16) << "bottom-up: the top row is stored last";
    CDib down;
    down.InitFromSize(TExtent(5, -3), 8, 0, nullptr);
    EXPECT_FALSE(down.IsBottomUp());
    EXPECT_EQ(down.Height(), 3);
    EXPECT_EQ(down.RowAddress(0), down.Bits()) << "top-down: row 0 first";
    // Height() returns the absolute value, while the header keeps the sign that marks the row
    // order.
    EXPECT_EQ(down.Info()->bmiHeader.biHeight, -3);
    down.Free();
    EXPECT_FALSE(down.IsValid());
    // After Free the queries still work and give the answers of an empty DIB.
    EXPECT_EQ(down.Header(), nullptr);
    EXPECT_EQ(down.Width(), 0);
    EXPECT_TRUE(down.IsBottomUp());
}

TEST_F(DibTest, BadSizesThrow) {
    CDib dib;
    EXPECT_THROW(dib.InitFromSize(TExtent(0, 5), 8, 0, nullptr), CUserException);
    EXPECT_THROW(dib.InitFromSize(TExtent(5, 0), 8, 0, nullptr), CUserException);
    // Each side is valid on its own, but 2^30 times 2^20 is 2^50 bytes, hence a memory exception
    // and not the one for bad sizes.
    EXPECT_THROW(dib.InitFromSize(TExtent(1 << 30, 1 << 20), 8, 0, nullptr), CMemoryException) << "stride times height overflows";
    Version(WindowsClass::Windows95);
    EXPECT_THROW(CreateDrawDib(TExtent(-1, 5), 8, 0, &mPalette), CUserException);
    EXPECT_TRUE(gLiveDrawDibs.empty()) << "the failed DIB was deleted";
}

// Rows too wide to count in an int end in CMemoryException on every back end.
TEST_F(DibTest, OverflowingRowWidthsThrowOnEveryBackEnd) {
    struct Case {
        WindowsClass version;
        bool wing;
        const TDibClass* expected;
    } cases[] = {
        {WindowsClass::Windows95, false, &kClassCDibSection},
        {WindowsClass::Win32s, true, &kClassCDibWinG},
        {WindowsClass::Win32s, false, &kClassCDib},
    };
    for (const Case& c : cases) {
        Version(c.version);
        platform::SetWinGAvailable(c.wing);
        UnloadWinG();
        LoadWinG();
        // With a single row the multiplication cannot be what overflows. It is the padding:
        // 2147483647 rounded up to a multiple of 4 is 2147483648, one more than an int holds.
        for (int32_t height : {1, -1}) {
            EXPECT_THROW(CreateDrawDib(TExtent(INT32_MAX, height), 8, kDibIdentity, &mPalette), CMemoryException)
                << c.expected->name << " height " << height;
            EXPECT_TRUE(gLiveDrawDibs.empty());
        }
        // The choice of class is remembered even though no DIB of it could be made.
        EXPECT_EQ(ChosenDrawDibClass(), c.expected);
    }
}

TEST_F(DibTest, ColourTablesAsRgbOrAsIndices) {
    CDib rgb;
    rgb.InitFromSize(TExtent(2, 2), 8, 0, &mPalette);
    // Without kDibIdentity the table holds real colours; with it, 16-bit palette indices in which
    // entry i is i.
    EXPECT_EQ(rgb.Header()->m_usage, DIB_RGB_COLORS);
    EXPECT_EQ(rgb.Info()->bmiColors[100], mQuads[100]) << "the palette's colours";
    CDib pal;
    pal.InitFromSize(TExtent(2, 2), 8, kDibIdentity, &mPalette);
    EXPECT_EQ(pal.Header()->m_usage, DIB_PAL_COLORS);
    EXPECT_EQ(TableIndex(pal.Info(), 100), 100);
    // A palette object without a GDI palette takes the header's colours.
    CPalette empty;
    // A new header starts with one reference, owned by its creator, so the single Release below
    // frees it.
    TDibHeader* header = new TDibHeader;
    header->Allocate(40 + 1024);
    InitDibHeader(header->Info(), TExtent(2, 2), 8);
    std::memcpy(header->Info()->bmiColors, mQuads, sizeof mQuads);
    EXPECT_TRUE(EnsurePaletteFromHeader(header, &empty));
    EXPECT_NE(empty.GetSafeHandle(), nullptr);
    header->Release();
}

TEST_F(DibTest, ASharedHeaderOutlivesAllButItsLastDib) {
    // The header is a local variable that holds one reference of its own, so the count is 2 with
    // one DIB, 3 with two and 1 when both are gone.
    TReleasingDibHeader shared;
    {
        CDib a;
        a.InitFromSize(TExtent(4, 4), 8, kDibSharedHeader | kDibIdentity, &mPalette, &shared);
        EXPECT_EQ(a.Header(), &shared);
        EXPECT_EQ(shared.m_refCount, 2);
        {
            CDib b;
            b.InitFromSize(TExtent(7, -3), 8, kDibSharedHeader | kDibIdentity, &mPalette, &shared);
            EXPECT_EQ(shared.m_refCount, 3);
            // The second DIB asked for height -3, and its size has replaced that of the first in
            // the common header.
            EXPECT_EQ(shared.Info()->bmiHeader.biHeight, 3) << "a shared header is always bottom-up";
            EXPECT_TRUE(b.IsBottomUp());
            // DIBs that share a header overwrite each other's size there, so one has to write its
            // own back before the header describes it again.
            a.SyncHeaderSize();
            EXPECT_EQ(shared.Info()->bmiHeader.biWidth, 4);
        }
        EXPECT_EQ(shared.m_refCount, 2);
        EXPECT_NE(shared.Info(), nullptr);
    }
    EXPECT_EQ(shared.m_refCount, 1);
    // A DIB that cannot be made keeps no reference of the header it was given.
    CDib failed;
    // The reference taken for the attempt must be given back before the exception leaves, or the
    // count below would stay at 2.
    EXPECT_THROW(failed.InitFromSize(TExtent(0, 4), 8, kDibSharedHeader | kDibIdentity, &mPalette, &shared), CUserException);
    EXPECT_EQ(failed.Header(), nullptr);
    EXPECT_EQ(shared.m_refCount, 1);
    // An auto-delete header goes with its last reference.
    TDibHeader* counted = new TDibHeader;
    counted->AddRef();
    EXPECT_EQ(counted->Release(), 1);
    EXPECT_EQ(counted->Release(), 0); // deleted here; the sanitizers watch
}

TEST_F(DibTest, DrawingDibsAreListedWhileTheyLive) {
    Version(WindowsClass::Windows95);
    auto a = CreateDrawDib(TExtent(2, 2), 8, kDibIdentity, &mPalette);
    auto b = CreateDrawDib(TExtent(2, 2), 8, kDibIdentity, &mPalette);
    ASSERT_EQ(gLiveDrawDibs.size(), 2u);
    EXPECT_EQ(gLiveDrawDibs[0], a.get());
    EXPECT_EQ(gLiveDrawDibs[1], b.get());
    a.reset();
    // The list keeps the order of creation, and removing the first DIB moves the second up to slot
    // 0.
    ASSERT_EQ(gLiveDrawDibs.size(), 1u);
    EXPECT_EQ(gLiveDrawDibs[0], b.get());
    // A constructor that refuses still leaves the list as it was.
    platform::SetWindowsVersion(WindowsClass::Win32s);
    // When a constructor throws, C++ destroys the finished base parts but does not run the class's
    // own destructor. An entry added to the list must therefore be taken out along that path.
    EXPECT_THROW(CDibSection section, CNotSupportedException);
    EXPECT_THROW(CDibWinG wing, CNotSupportedException);
    EXPECT_EQ(gLiveDrawDibs.size(), 1u);
}

TEST_F(DibTest, RefreshDibColorTablesReachesEveryLiveDib) {
    for (int round = 0; round < 2; ++round) {
        Version(round == 0 ? WindowsClass::Windows95 : WindowsClass::Win32s);
        UnloadWinG();
        LoadWinG();
        auto a = CreateDrawDib(TExtent(2, 2), 8, kDibIdentity, &mPalette);
        auto b = CreateDrawDib(TExtent(2, 2), 8, kDibIdentity, &mPalette);
        // static_cast does not check the type, so both rounds depend on the chosen class being
        // derived from CDibDraw.
        auto* draw = static_cast<CDibDraw*>(b.get());
        CPalette other;
        RGBQUAD grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        MakePaletteFromColors(grey, 256, &other, nullptr);
        RefreshDibColorTables(0, 256, &other);
        RGBQUAD table[256];
        // Reads the table back from the bitmap in the memory DC, not from the header. The second
        // DIB is used, so a refresh that stopped after the first would be noticed.
        ASSERT_EQ(GetDIBColorTable(draw->MemoryDC(), 0, 256, table), 256u) << draw->GetRuntimeClass()->name;
        EXPECT_EQ(table[100], (RGBQUAD{100, 100, 100, 0}));
        EXPECT_EQ(table[0], (RGBQUAD{0, 0, 0, 0}));
        RefreshDibColorTables(0, 256, nullptr); // nothing happens
        CPalette none;
        RefreshDibColorTables(0, 256, &none);
        // Reads one entry starting at 100, which lands in table[0]. It is still grey, so neither a
        // null palette nor one without a GDI object changed anything.
        GetDIBColorTable(draw->MemoryDC(), 100, 1, table);
        EXPECT_EQ(table[0], (RGBQUAD{100, 100, 100, 0}));
    }
}

// A screen's colours reach the palette by animation and the live tables by a refresh; a later
// repaint while the palette is faded to black still writes the DIBs' indices on every back end.
TEST_F(DibTest, ARepaintWhileDarkKeepsTheIndicesOfEveryBackEnd) {
    RGBQUAD next[256];
    for (int i = 0; i < 256; ++i)
        next[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 3), static_cast<BYTE>(i), 0};
    const struct {
        WindowsClass version;
        bool wing;
    } cases[] = {{WindowsClass::Windows95, false}, {WindowsClass::Win32s, true}, {WindowsClass::Win32s, false}};
    for (const auto& c : cases) {
        Version(c.version);
        platform::SetWinGAvailable(c.wing);
        UnloadWinG();
        LoadWinG();
        // The previous round left the palette black, so the starting colours are animated back in.
        ASSERT_TRUE(MakePaletteFromColors(mQuads, 256, &mPalette, nullptr));
        auto dib = CreateDrawDib(TExtent(16, 16), 8, kDibIdentity, &mPalette);
        // The 16 by 16 picture uses each index from 0 to 255 exactly once.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                dib->RowAddress(y)[x] = static_cast<uint8_t>(y * 16 + x);
        ASSERT_TRUE(MakePaletteFromColors(next, 256, &mPalette, nullptr));
        // Without this refresh the DIB's table would keep the old colours, and a blit that matches
        // colours could then choose other indices.
        RefreshDibColorTables(0, 256, &mPalette);
        std::vector<PALETTEENTRY> black(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
        // Now nearly all palette entries look the same, so a blit that searched for the nearest
        // colour would merge many indices into one.
        mPalette.AnimatePalette(0, 256, black.data());
        platform::ScreenSurface().Fill(0);
        ASSERT_TRUE(dib->Draw(&mScreen, 0, 0, 0, 0, 16, 16));
        // Mismatches are counted, so a broken back end gives one message instead of up to 256.
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += platform::ScreenSurface().Get(x, y) != y * 16 + x;
        EXPECT_EQ(wrong, 0) << dib->GetRuntimeClass()->name;
    }
}

TEST_F(DibTest, WinGLoadingAndItsRecommendation) {
    platform::SetWinGAvailable(false);
    EXPECT_FALSE(LoadWinG());
    EXPECT_EQ(gWinGLibrary, nullptr);
    platform::SetWinGAvailable(true);
    ASSERT_TRUE(LoadWinG());
    EXPECT_TRUE(LoadWinG()) << "already loaded";
    // The repeated call above did not load the module a second time.
    EXPECT_EQ(platform::LoadedWinGModules(), 1);
    EXPECT_EQ(gWinGFormat.biSize, 40u);
    // A negative height recommends top-down rows.
    EXPECT_EQ(gWinGFormat.biHeight, -1);
    UnloadWinG();
    EXPECT_EQ(platform::LoadedWinGModules(), 0);
    platform::SetWinGRecommendation(false, 1);
    ASSERT_TRUE(LoadWinG());
    // A size of 0 marks that there is no recommendation; loading itself still succeeds, as it does
    // below when the entry point is missing.
    EXPECT_EQ(gWinGFormat.biSize, 0u) << "no recommendation";
    UnloadWinG();
    platform::SetWinGMissingEntry("WinGRecommendDIBFormat");
    EXPECT_TRUE(LoadWinG());
    EXPECT_EQ(gWinGFormat.biSize, 0u);
}

// The recommended orientation wins whatever the sign of the height asked for; the size stays.
TEST_F(DibTest, WinGHeightUsesTheAbsoluteHeight) {
    Version(WindowsClass::Win32s);
    // A forced value of 0 leaves the recommendation in charge; 1 or -1 overrides it, as in {1, -1,
    // 6, -6}.
    struct Case {
        int recommended;
        int32_t forced;
        int32_t height;
        int32_t expected;
    } cases[] = {
        {-1, 0, 6, -6}, {-1, 0, -6, -6}, {1, 0, -6, 6}, {1, 0, 6, 6}, {1, -1, 6, -6}, {-1, 1, -6, 6},
    };
    for (const Case& c : cases) {
        UnloadWinG();
        // The recommendation is read while WinG loads, so it is set after the unload and before
        // LoadWinG.
        platform::SetWinGRecommendation(true, c.recommended);
        ASSERT_TRUE(LoadWinG());
        gForcedWinGOrientation = c.forced;
        auto dib = CreateDrawDib(TExtent(5, c.height), 8, kDibIdentity, &mPalette);
        ASSERT_EQ(dib->GetRuntimeClass(), &kClassCDibWinG);
        EXPECT_EQ(dib->Info()->bmiHeader.biHeight, c.expected) << c.recommended << " " << c.height;
        EXPECT_EQ(dib->Height(), 6);
        EXPECT_EQ(dib->IsBottomUp(), c.expected > 0);
    }
}

TEST_F(DibTest, WithoutAPaletteDeviceTheIdentityFlagIsDropped) {
    platform::SetDisplayPaletteMode(false);
    Version(WindowsClass::Windows95);
    auto dib = CreateDrawDib(TExtent(3, 3), 8, kDibIdentity, &mPalette);
    // Palette indices were asked for, but the table holds colours, because the display has no
    // palette for them to refer to.
    EXPECT_EQ(dib->Header()->m_usage, DIB_RGB_COLORS);
    EXPECT_EQ(dib->Info()->bmiColors[100], mQuads[100]);
}

TEST_F(DibTest, DrawBandedOnceAndTheTableComesBack) {
    CDib pic;
    pic.InitFromSize(TExtent(4, 4), 8, kDibIdentity, &mPalette);
    Pattern(pic);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    std::vector<uint8_t> block(40 + 1024);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // The negative height puts the top row first, so pixel (x, y) of the target is byte y * 4 + x.
    InitDibHeader(info, TExtent(4, -4), 8);
    std::memcpy(info->bmiColors, mQuads, sizeof mQuads);
    void* bits = nullptr;
    CBitmap target;
    target.Attach(CreateDIBSection(mem, info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HGDIOBJ old = mem.SelectObject(&target);
    EXPECT_TRUE(pic.DrawBanded(&mem, &mPalette, 0, 0, 4, 4, 0, 0, 4, 4, 0));
    // Row 1, column 2 of the pattern, which is 28.
    EXPECT_EQ(static_cast<uint8_t*>(bits)[1 * 4 + 2], 10 + 16 + 2);
    // Drawing must leave the DIB's own table as it was, still holding palette indices.
    EXPECT_EQ(pic.Header()->m_usage, DIB_PAL_COLORS);
    EXPECT_EQ(TableIndex(pic.Info(), 37), 37);
    // Banding on a device without bands draws nothing unless told to fall back.
    std::memset(bits, 0, 16);
    EXPECT_TRUE(pic.DrawBanded(&mem, &mPalette, 0, 0, 4, 4, 0, 0, 4, 4, 1));
    // The bitmap is destroyed before the DC, as locals go in reverse order, and it must not be
    // selected when that happens.
    mem.SelectObject(old);
}

TEST_F(DibTest, DrawingDibWithoutMemoryDCThrows) {
    Version(WindowsClass::Windows95);
    CDibSection empty;
    EXPECT_FALSE(empty.IsValid());
    // A section that was never given a size has no memory DC to copy from, and Draw reports this
    // with an exception instead of returning false.
    EXPECT_THROW(empty.Draw(&mScreen, 0, 0, 0, 0, 1, 1), CResourceException);
}

} // namespace
