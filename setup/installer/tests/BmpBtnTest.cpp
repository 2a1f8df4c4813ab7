// Bitmap buttons: their faces in every state, the mouse, auto-repeat, radio groups and images.
#include "setup/installer/BmpBtn.h"
#include "setup/installer/tests/support/BmpFixture.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/DiskFile.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The installer's strings and an empty dialog for the buttons.
const std::string kScript = std::string(SetstoneResources()) + R"(
DIALOG 900
  RECT 0 0 200 100
  STYLE 0x80C800C0
  CAPTION "Buttons"
  FONT 8 "MS Sans Serif"
END
BITMAP Play "play.bmp"
RCDATA Play "play.bmp"
RCDATA Deep "deep.bmp"
)";

// The 24-bit picture Deep: the colours of Play without a colour table (so nothing takes the face).
uint32_t DeepColour(int x, int y) {
    if (x >= 3 && x < 13 && y >= 3 && y < 13)
        return 0x000080;
    if (x >= 15 && x < 22 && y >= 6 && y < 10)
        return 0xFFFF00;
    return 0xFF00FF;
}

class BmpBtnTest : public InstallerTest {
protected:
    BmpBtnTest() {
        SetCurrentDirectory("C:\\");
        SetButtonOption(1); // pictures from files, named relative to the current folder
        // A 24 x 16 picture: magenta ground (the top-left pixel), a blue square and a yellow bar.
        CDIB picture;
        EXPECT_TRUE(picture.Create(24, 16));
        picture.GetColorTable()[0] = RGBQUAD{255, 0, 255, 0};
        picture.GetColorTable()[1] = RGBQUAD{128, 0, 0, 0};
        picture.GetColorTable()[2] = RGBQUAD{0, 255, 255, 0};
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                *picture.GetPixelAddress(x, y) = 1;
        for (int y = 6; y < 10; ++y)
            for (int x = 15; x < 22; ++x)
                *picture.GetPixelAddress(x, y) = 2;
        EXPECT_TRUE(picture.Save("C:\\Play.bmp"));
        // The same picture as the program's bitmap and "DIB" resources, and Deep beside them.
        TBmpFileLayout deep;
        deep.width = 24;
        deep.height = 16;
        deep.bitCount = 24;
        deep.tableEntries = 0;
        deep.bits = DeepRows(24, 24, 16, DeepColour);
        mDeepBytes = MakeBmp(deep);
        platform::SafeSaveBytes("C:\\Deep.bmp", mDeepBytes);
        CFile file("C:\\Play.bmp", CFile::modeRead);
        mPlayBytes.resize(static_cast<size_t>(file.GetLength()));
        file.ReadAll(mPlayBytes.data(), static_cast<UINT>(mPlayBytes.size()));
        const platform::ResourceFile files[] = {{"play.bmp", mPlayBytes}, {"deep.bmp", mDeepBytes}};
        resources = platform::ParseResourceScript(kScript, "test resources", files);
        dialog = CreateDialog(nullptr, 900, nullptr, [this](HWND, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            if (message != WM_COMMAND)
                return FALSE;
            commands.push_back(LOWORD(wParam));
            times.push_back(GetTickCount());
            return TRUE;
        });
        session.DispatchPending();
    }

    ~BmpBtnTest() override {
        if (IsWindow(dialog))
            DestroyWindow(dialog); // its buttons delete themselves
    }

    // A button of the dialog (it deletes itself with its window), with a DIB image unless given
    // another one.
    CBmpBtn* Make(const std::string& text, DWORD style, RECT rect, int id, CBtnImage* image = nullptr) {
        auto* button = new CBmpBtn(image ? image : new CBtnImageDIB(true), true);
        EXPECT_TRUE(button->Create(text, style | WS_VISIBLE, rect, dialog, id));
        return button;
    }
    // Serves the queue as a program's loop for a modeless dialog does.
    void PumpDialog() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    }
    POINT ScreenPoint(CBmpBtn* button, int x, int y) {
        POINT p = {x, y};
        ClientToScreen(button->GetSafeHwnd(), &p);
        return p;
    }
    // The button's pixels on the screen, as palette colours.
    platform::Surface8 Shot(CBmpBtn* button) {
        session.DispatchPending();
        RECT r;
        GetWindowRect(button->GetSafeHwnd(), &r);
        platform::Surface8 shot(r.right - r.left, r.bottom - r.top);
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                shot.At(x, y) = platform::ScreenSurface().At(r.left + x, r.top + y);
        return shot;
    }

    std::vector<uint8_t> mPlayBytes;
    std::vector<uint8_t> mDeepBytes;
    // The black pixels across the middle row of a button's face: its text, where one is drawn.
    int TextPixels(CBmpBtn* button) {
        platform::Surface8 shot = Shot(button);
        int dark = 0;
        for (int x = 0; x < shot.Width(); ++x)
            dark += platform::HardwarePalette()[shot.At(x, shot.Height() / 2)] == platform::RGBColor{0, 0, 0};
        return dark;
    }

    platform::ResourceSet resources;
    platform::ScopedProgramResources installed{&resources};
    HWND dialog = nullptr;
    std::vector<int> commands;
    std::vector<uint32_t> times;
};

class BmpBtnGolden : public BmpBtnTest {};

TEST_F(BmpBtnGolden, FacesInEveryState) {
    // Left to right: normal, pushed, checked check box, focused, disabled (the dotted silhouette),
    // a flat button without bevel, and the text face of a button whose picture is missing.
    CBmpBtn* normal = Make("Play", WS_BORDER, {0, 0, 36, 28}, 10);
    CBmpBtn* pushed = Make("Play", WS_BORDER, {40, 0, 76, 28}, 11);
    CBmpBtn* checked = Make("Play", WS_BORDER | BS_AUTOCHECKBOX, {80, 0, 116, 28}, 12);
    CBmpBtn* focused = Make("Play", WS_BORDER | WS_TABSTOP, {120, 0, 156, 28}, 13);
    CBmpBtn* disabled = Make("Play", WS_BORDER, {160, 0, 196, 28}, 14);
    CBmpBtn* flat = Make("Play", BBS_NOBEVEL, {200, 0, 236, 28}, 15);
    Answer(IDOK);
    CBmpBtn* missing = Make("Quit", WS_BORDER, {240, 0, 276, 28}, 16);
    SendMessage(pushed->GetSafeHwnd(), BM_SETSTATE, 1, 0);
    SendMessage(checked->GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(focused->GetSafeHwnd());
    EnableWindow(disabled->GetSafeHwnd(), FALSE);
    EXPECT_EQ(checked->HighlightState(), 1); // a checked check box is drawn pushed in
    EXPECT_EQ(disabled->PaintState(), kStateDisabled);
    EXPECT_EQ(focused->PaintState(), kStateFocused);
    EXPECT_EQ(checked->PaintState(), kStatePushed | kStateChecked);

    const CBmpBtn* order[] = {normal, pushed, checked, focused, disabled, flat, missing};
    platform::Surface8 strip(7 * 36, 28);
    for (int i = 0; i < 7; ++i) {
        platform::Surface8 shot = Shot(const_cast<CBmpBtn*>(order[i]));
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 36; ++x)
                strip.At(i * 36 + x, y) = shot.At(x, y);
    }
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "bmpbtn-states", strip), "");

    // Painted again and again, the missing picture was reported once.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Failed to load file Quit.bmp!");
    InvalidateRect(missing->GetSafeHwnd(), nullptr, TRUE);
    session.DispatchPending();
    EXPECT_EQ(Boxes().size(), 1u);
    // A new text names a new picture: that one is read.
    SendMessage(missing->GetSafeHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Play"));
    session.DispatchPending();
    EXPECT_EQ(Boxes().size(), 1u);
    SIZE size;
    ASSERT_TRUE(missing->GetImage()->GetSize(&size));
    EXPECT_EQ(size.cx, 24);
}

TEST_F(BmpBtnTest, ThePictureGroundTakesTheFaceColourAndAFlatButtonLetsClicksThroughIt) {
    CBmpBtn* flat = Make("Play", BBS_NOBEVEL, {10, 10, 46, 38}, 20);
    const RECT image = flat->GetImageRect();
    EXPECT_EQ(image.left, 6); // (36 - 24) / 2
    EXPECT_EQ(image.top, 6);
    EXPECT_FALSE(flat->HitTest(POINT{image.left + 1, image.top + 1})); // the ground
    EXPECT_TRUE(flat->HitTest(POINT{image.left + 5, image.top + 5}));  // the square
    EXPECT_FALSE(flat->HitTest(POINT{2, 2}));                          // outside the picture
    const POINT ground = ScreenPoint(flat, image.left + 1, image.top + 1);
    session.Click(ground.x, ground.y);
    session.DispatchPending();
    EXPECT_TRUE(commands.empty());
    const POINT square = ScreenPoint(flat, image.left + 5, image.top + 5);
    session.Click(square.x, square.y);
    session.DispatchPending();
    EXPECT_EQ(commands, (std::vector<int>{20}));
    // The ground is drawn in the face colour, not magenta.
    platform::Surface8 shot = Shot(flat);
    EXPECT_EQ(platform::HardwarePalette()[shot.At(image.left, image.top)], (platform::RGBColor{192, 192, 192}));
}

TEST_F(BmpBtnTest, MovingOffWhileHeldRaisesTheButtonAndReleasingOffDoesNotClick) {
    CBmpBtn* button = Make("Play", WS_BORDER, {10, 10, 46, 38}, 21);
    const POINT in = ScreenPoint(button, 5, 5);
    const POINT out = ScreenPoint(button, 60, 60);
    session.MoveMouse(in.x, in.y);
    session.Press(in.x, in.y);
    session.DispatchPending();
    EXPECT_EQ(button->HighlightState(), 1);
    EXPECT_EQ(GetFocus(), button->GetSafeHwnd());
    session.MoveMouse(out.x, out.y);
    session.DispatchPending();
    EXPECT_EQ(button->HighlightState(), 0);
    session.Release(out.x, out.y);
    session.DispatchPending();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BmpBtnTest, ANoFocusButtonLeavesTheFocusWhereItWas) {
    CBmpBtn* other = Make("Play", WS_BORDER | WS_TABSTOP, {60, 10, 96, 38}, 22);
    CBmpBtn* button = Make("Play", WS_BORDER | BBS_NOFOCUS, {10, 10, 46, 38}, 23);
    SetFocus(other->GetSafeHwnd());
    const POINT in = ScreenPoint(button, 5, 5);
    session.Click(in.x, in.y);
    session.DispatchPending();
    EXPECT_EQ(GetFocus(), other->GetSafeHwnd());
    EXPECT_EQ(commands, (std::vector<int>{23}));
    EXPECT_EQ(SendMessage(button->GetSafeHwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

// Input the auto-repeat test scripts at given times, from a timer served by the button's loop.
struct TimedInput {
    uint32_t at;
    bool release;
    POINT point;
};
std::vector<TimedInput> gTimedInputs;

void OnInputTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    const TimedInput& input = gTimedInputs[id - 1];
    platform::InputMouseMove(input.point.x, input.point.y);
    if (input.release)
        platform::InputMouseButton(platform::MouseButton::Left, false, input.point.x, input.point.y);
}

TEST_F(BmpBtnTest, AutoRepeatSpeedsUpPausesOffTheButtonAndClicksOnceMoreOnRelease) {
    CBmpBtn* button = Make("Play", WS_BORDER | BBS_AUTOREPEAT, {10, 10, 46, 38}, 30);
    const POINT in = ScreenPoint(button, 5, 5);
    const POINT out = ScreenPoint(button, 80, 5);
    const uint32_t start = GetTickCount();
    gTimedInputs = {{2000, false, out}, {3000, false, in}, {3600, true, in}};
    for (size_t i = 0; i < gTimedInputs.size(); ++i)
        SetTimer(dialog, i + 1, gTimedInputs[i].at, OnInputTimer);
    session.MoveMouse(in.x, in.y);
    session.Press(in.x, in.y);
    session.DispatchPending(); // returns once the button has been released
    std::vector<uint32_t> at;
    for (uint32_t t : times)
        at.push_back(t - start);
    // 500 ms, then intervals of 500, 450, 400; none while the cursor is off the button (2000 to
    // 3000); at once when it is back, then 300 and 250 later; one more on release.
    EXPECT_EQ(at, (std::vector<uint32_t>{500, 1000, 1450, 1850, 3000, 3300, 3550, 3600}));
    EXPECT_EQ(commands, std::vector<int>(at.size(), 30));
    EXPECT_EQ(button->HighlightState(), 0);
    gTimedInputs.clear();
}

TEST_F(BmpBtnTest, ASpaceBarHeldOnAnAutoRepeatButtonClicksWithEachRepeat) {
    CBmpBtn* button = Make("Play", WS_BORDER | WS_TABSTOP | BBS_AUTOREPEAT, {10, 10, 46, 38}, 31);
    SetFocus(button->GetSafeHwnd());
    SendMessage(button->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(button->HighlightState(), 1);
    SendMessage(button->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0x40000001);
    SendMessage(button->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0x40000001);
    EXPECT_EQ(commands.size(), 2u);
    SendMessage(button->GetSafeHwnd(), WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_EQ(button->HighlightState(), 0);
}

TEST_F(BmpBtnTest, ArrowKeysWalkARadioGroupAndRaiseTheOthers) {
    CBmpBtn* easy = Make("Easy", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON | BBS_TEXT, {10, 10, 60, 30}, 40);
    CBmpBtn* hard = Make("Hard", BS_AUTORADIOBUTTON | BBS_TEXT, {10, 40, 60, 60}, 41);
    CBmpBtn* expert = Make("Expert", BS_AUTORADIOBUTTON | BBS_TEXT, {10, 70, 60, 90}, 42);
    CBmpBtn* apart = Make("Sound", WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX | BBS_TEXT, {70, 10, 120, 30}, 43);
    SetFocus(easy->GetSafeHwnd());
    easy->Click(false);
    auto states = [&] {
        std::string s;
        for (CBmpBtn* b : {easy, hard, expert, apart})
            s += std::to_string(SendMessage(b->GetSafeHwnd(), BM_GETCHECK, 0, 0)) + std::to_string(b->HighlightState());
        return s;
    };
    EXPECT_EQ(states(), "11000000"); // checked and pushed in
    platform::PressKey(VK_DOWN);
    PumpDialog();
    EXPECT_EQ(GetFocus(), hard->GetSafeHwnd());
    EXPECT_EQ(states(), "00110000");
    platform::PressKey(VK_DOWN);
    platform::PressKey(VK_DOWN); // wraps round within the group
    PumpDialog();
    EXPECT_EQ(GetFocus(), easy->GetSafeHwnd());
    EXPECT_EQ(states(), "11000000");
    platform::PressKey(VK_UP);
    PumpDialog();
    EXPECT_EQ(states(), "00001100");
    EXPECT_EQ(commands, (std::vector<int>{41, 42, 40, 42}));
}

TEST_F(BmpBtnTest, TheScratchBitmapGrowsToTheLargestButtonAndNeverShrinks) {
    Make("Play", WS_BORDER, {0, 0, 30, 20}, 50);
    session.DispatchPending();
    EXPECT_EQ(ScratchBitmapSize().cx, 30);
    EXPECT_EQ(ScratchBitmapSize().cy, 20);
    Make("Play", WS_BORDER, {40, 0, 80, 18}, 51);
    session.DispatchPending();
    EXPECT_EQ(ScratchBitmapSize().cx, 40);
    EXPECT_EQ(ScratchBitmapSize().cy, 20);
    Make("Play", WS_BORDER, {0, 30, 10, 40}, 52);
    session.DispatchPending();
    EXPECT_EQ(ScratchBitmapSize().cx, 40);
}

TEST_F(BmpBtnTest, PixelHelpersReadOneFourAndEightBitRowsBottomUp) {
    BITMAPINFOHEADER h;
    h.biWidth = 9;
    h.biHeight = 2;
    h.biBitCount = 1;
    const uint8_t mono[] = {0x00, 0x00, 0, 0, 0x80, 0x80, 0, 0}; // top row second
    EXPECT_EQ(GetPixelIndex(h, mono, 0, 0), 1);
    EXPECT_EQ(GetPixelIndex(h, mono, 8, 0), 1);
    EXPECT_EQ(GetPixelIndex(h, mono, 1, 0), 0);
    EXPECT_EQ(GetPixelIndex(h, mono, 0, 1), 0);
    EXPECT_EQ(GetPixelIndex(h, mono, 20, 20), 1); // outside: the pixel at (0, 0)
    h.biBitCount = 4;
    const uint8_t nibbles[] = {0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xC0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(GetPixelIndex(h, nibbles, 0, 0), 0xA);
    EXPECT_EQ(GetPixelIndex(h, nibbles, 1, 0), 0xB);
    EXPECT_EQ(GetPixelIndex(h, nibbles, 2, 0), 0xC);
    h.biBitCount = 24;
    EXPECT_EQ(GetPixelIndex(h, nibbles, 0, 0), -1);
    EXPECT_EQ(ColorTableEntries(4), 16);
    EXPECT_EQ(ColorTableEntries(24), 0);
}

TEST_F(BmpBtnTest, DefaultColoursAndTheImageFileName) {
    EXPECT_EQ(DefaultButtonColor(15), 0xC0C0C0u);
    EXPECT_EQ(DefaultButtonColor(16), 0x808080u);
    EXPECT_EQ(DefaultButtonColor(18), 0x000000u);
    EXPECT_EQ(DefaultButtonColor(20), 0xFFFFFFu);
    EXPECT_EQ(DefaultButtonColor(3), 0xC0C0C0u);
    EXPECT_EQ(ButtonImagePath("Play"), "Play.bmp");
    EXPECT_EQ(ButtonImagePath("Play.BMP"), "Play.BMP");
    SetImageFolder("D:\\Art");
    EXPECT_EQ(ButtonImagePath("Play"), "D:\\Art\\Play.bmp");
    SetImageFolder("D:\\Art\\");
    EXPECT_EQ(ButtonImagePath("Play"), "D:\\Art\\Play.bmp");
}

// The image kinds, each by the name "Play" (Deep: a 24-bit picture from a file).
struct ImageKind {
    const char* name;
    int option; // the image source: 0 resources, 1 files
    const char* text;
    CBtnImage* (*make)();
    bool groundTakesTheFace; // the top-left pixel's colour becomes the face colour and lets clicks through
    friend void PrintTo(const ImageKind& k, std::ostream* os) { *os << k.name; }
};

const ImageKind kKinds[] = {
    {"BitmapResource", 0, "Play", [] { return kClassCBtnImageBMP.CreateObject(); }, false},
    {"DibResource", 0, "Play", [] { return kClassCBtnImageDIB.CreateObject(); }, true},
    {"PrivateDibFile", 1, "Play", [] { return kClassCBtnImagePrivateDIB.CreateObject(); }, true},
    {"DeepDibFile", 1, "Deep", [] { return kClassCBtnImageDIB.CreateObject(); }, false},
};

// Rows: a bitmap resource (its own colours: a magenta ground), a DIB resource and a private DIB
// from a file (the ground in the face colour), a 24-bit DIB file (drawn as it is); columns:
// normal, pushed, disabled.
TEST_F(BmpBtnGolden, EachImageKindDrawsItsFaceInEveryState) {
    platform::Surface8 strip(3 * 36, 4 * 28);
    for (int row = 0; row < 4; ++row) {
        const ImageKind& kind = kKinds[row];
        SetButtonOption(kind.option);
        for (int column = 0; column < 3; ++column) {
            const RECT place = {column * 40, row * 32, column * 40 + 36, row * 32 + 28};
            CBmpBtn* button = Make(kind.text, WS_BORDER, place, 100 + 3 * row + column, kind.make());
            if (column == 1)
                SendMessage(button->GetSafeHwnd(), BM_SETSTATE, 1, 0);
            if (column == 2)
                EnableWindow(button->GetSafeHwnd(), FALSE);
            platform::Surface8 shot = Shot(button);
            for (int y = 0; y < 28; ++y)
                for (int x = 0; x < 36; ++x)
                    strip.At(column * 36 + x, row * 28 + y) = shot.At(x, y);
        }
    }
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "bmpbtn-kinds", strip), "");
    EXPECT_TRUE(Boxes().empty());
}

class BmpBtnKinds : public BmpBtnTest, public testing::WithParamInterface<ImageKind> {};

// A flat borderless button lets clicks through the ground of a picture whose ground takes the
// face colour (the pixel at the transparent point, the top-left one, names it); any other image
// is hit everywhere on its picture.
TEST_P(BmpBtnKinds, TheTransparentPointDecidesWhereAFlatButtonIsHit) {
    const ImageKind& kind = GetParam();
    SetButtonOption(kind.option);
    EXPECT_EQ(GetTransparentPoint().x, 0);
    EXPECT_EQ(GetTransparentPoint().y, 0);
    CBmpBtn* flat = Make(kind.text, BBS_NOBEVEL, {10, 10, 46, 38}, 60, kind.make());
    const RECT image = flat->GetImageRect();
    EXPECT_EQ(image.right - image.left, 24);
    EXPECT_EQ(image.bottom - image.top, 16);
    EXPECT_EQ(flat->HitTest(POINT{image.left, image.top}), !kind.groundTakesTheFace);
    EXPECT_EQ(flat->HitTest(POINT{image.left + 23, image.top + 15}), !kind.groundTakesTheFace);
    EXPECT_TRUE(flat->HitTest(POINT{image.left + 5, image.top + 5})); // the square
    EXPECT_FALSE(flat->HitTest(POINT{image.left - 1, image.top}));    // beside the picture
    const platform::RGBColor ground = platform::HardwarePalette()[Shot(flat).At(image.left, image.top)];
    EXPECT_EQ(ground == (platform::RGBColor{192, 192, 192}), kind.groundTakesTheFace);
}

INSTANTIATE_TEST_SUITE_P(Images, BmpBtnKinds, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<ImageKind>& info) { return std::string(info.param.name); });

TEST_F(BmpBtnTest, RuntimeClassesNameEachKindAndMakeTheImages) {
    for (const TButtonClass* c :
         {&kClassCBmpBtn, &kClassCBtnImage, &kClassCBtnImageBMP, &kClassCBtnImageDIB, &kClassCBtnImagePrivateDIB})
        EXPECT_EQ(FindButtonClass(c->name), c);
    EXPECT_EQ(FindButtonClass("CDIB"), nullptr);
    EXPECT_TRUE(kClassCBtnImagePrivateDIB.IsDerivedFrom(&kClassCBtnImageDIB));
    EXPECT_TRUE(kClassCBtnImagePrivateDIB.IsDerivedFrom(&kClassCBtnImage));
    EXPECT_FALSE(kClassCBtnImageBMP.IsDerivedFrom(&kClassCBtnImageDIB));
    EXPECT_FALSE(kClassCBtnImage.IsDerivedFrom(&kClassCBmpBtn));
    EXPECT_EQ(kClassCBtnImage.CreateObject(), nullptr) << "the abstract image";
    EXPECT_EQ(kClassCBmpBtn.CreateObject(), nullptr);
    for (const TButtonClass* c : {&kClassCBtnImageBMP, &kClassCBtnImageDIB, &kClassCBtnImagePrivateDIB}) {
        std::unique_ptr<CBtnImage> image(c->CreateObject());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetRuntimeClass(), c);
        EXPECT_TRUE(image->AutoDelete());
    }
    EXPECT_EQ(DefaultImageClass(), &kClassCBtnImageBMP);
}

// Without an image a button gets one of the default class, a bitmap resource; the DIB style makes
// it a DIB image unless it is one already.
TEST_F(BmpBtnTest, AButtonMadeWithoutAnImageShowsTheBitmapResourceOfItsName) {
    SetButtonOption(1);
    auto* plain = new CBmpBtn(nullptr, true);
    ASSERT_TRUE(plain->Create("Play", WS_BORDER | WS_VISIBLE, {0, 0, 36, 28}, dialog, 70));
    EXPECT_EQ(plain->GetImage()->GetRuntimeClass(), &kClassCBtnImageBMP);
    EXPECT_EQ(plain->GetRuntimeClass(), &kClassCBmpBtn);
    SIZE size;
    ASSERT_TRUE(plain->GetImage()->GetSize(&size));
    EXPECT_EQ(size.cx, 24);
    EXPECT_EQ(size.cy, 16);
    auto* dib = new CBmpBtn(nullptr, true);
    ASSERT_TRUE(dib->Create("Play", WS_BORDER | WS_VISIBLE | BBS_DIB, {40, 0, 76, 28}, dialog, 71));
    EXPECT_EQ(dib->GetImage()->GetRuntimeClass(), &kClassCBtnImageDIB);
    auto* bmpMadeDib = new CBmpBtn(new CBtnImageBMP(true), true);
    ASSERT_TRUE(bmpMadeDib->Create("Play", WS_BORDER | WS_VISIBLE | BBS_DIB, {80, 0, 116, 28}, dialog, 72));
    EXPECT_EQ(bmpMadeDib->GetImage()->GetRuntimeClass(), &kClassCBtnImageDIB);
    auto* kept = new CBmpBtn(new CBtnImagePrivateDIB(true), true);
    ASSERT_TRUE(kept->Create("Play", WS_BORDER | WS_VISIBLE | BBS_DIB, {120, 0, 156, 28}, dialog, 73));
    EXPECT_EQ(kept->GetImage()->GetRuntimeClass(), &kClassCBtnImagePrivateDIB);
    EXPECT_TRUE(Boxes().empty());
}

// A picture that is not there: a bitmap or a DIB resource shows the text without a message; a
// private DIB throws CResourceException, which keeps its button from being made and, on a button
// that exists, shows the text.
TEST_F(BmpBtnTest, AMissingResourceShowsTheTextOrKeepsAPrivateButtonFromBeingMade) {
    SetButtonOption(0);
    std::vector<std::string> traces;
    platform::SetTraceEnabled(true);
    platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& line) { traces.push_back(line); });
    CBmpBtn* bitmap = Make("Nothing", WS_BORDER, {0, 0, 60, 28}, 80, new CBtnImageBMP(true));
    CBmpBtn* dib = Make("Nothing", WS_BORDER, {0, 30, 60, 58}, 81, new CBtnImageDIB(true));
    for (CBmpBtn* button : {bitmap, dib}) {
        SIZE size;
        EXPECT_FALSE(button->GetImage()->GetSize(&size));
        EXPECT_EQ(button->GetContentSize().cx, button->GetTextSize().cx) << "the text is the content";
        EXPECT_TRUE(button->HitTest(POINT{30, 14}));
    }
    EXPECT_GT(TextPixels(bitmap), 3);
    EXPECT_GT(TextPixels(dib), 3);

    auto* refused = new CBmpBtn(new CBtnImagePrivateDIB(true), false);
    EXPECT_FALSE(refused->Create("Nothing", WS_BORDER | WS_VISIBLE, {0, 60, 60, 88}, dialog, 82));
    EXPECT_EQ(refused->GetSafeHwnd(), nullptr);
    EXPECT_EQ(GetDlgItem(dialog, 82), nullptr);
    delete refused;
    EXPECT_TRUE(Boxes().empty());
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("Nothing"), std::string::npos) << traces.back();

    CBmpBtn* renamed = Make("Play", WS_BORDER, {0, 60, 60, 88}, 83, new CBtnImagePrivateDIB(true));
    SendMessage(renamed->GetSafeHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Nothing"));
    EXPECT_THROW(static_cast<CBtnImagePrivateDIB*>(renamed->GetImage())->GetDIB(), CResourceException);
    EXPECT_EQ(renamed->GetContentSize().cx, renamed->GetTextSize().cx);
    EXPECT_GT(TextPixels(renamed), 3);

    // From files the missing picture is also said in a box, once.
    SetButtonOption(1);
    Answer(IDOK);
    auto* fromFile = new CBmpBtn(new CBtnImagePrivateDIB(true), false);
    EXPECT_FALSE(fromFile->Create("Nothing", WS_BORDER | WS_VISIBLE, {0, 90, 60, 118}, dialog, 84));
    delete fromFile;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Failed to load file Nothing.bmp!");
}

// A DIB resource lends its bits to a DIB image; a private DIB keeps a copy of its own, which stays
// when the resources go, and maps its colours once: a new face colour takes effect after Release.
TEST_F(BmpBtnTest, APrivatePictureIsItsOwnCopyWithItsColoursMappedOnce) {
    SetButtonOption(0);
    CBmpBtn* lent = Make("Play", WS_BORDER, {0, 0, 36, 28}, 90, new CBtnImageDIB(true));
    auto* image = new CBtnImagePrivateDIB(true);
    CBmpBtn* own = Make("Play", WS_BORDER, {40, 0, 76, 28}, 91, image);
    const std::vector<uint8_t>& resource = *platform::FindResourceData("Play");
    const TButtonDib* borrowed = static_cast<CBtnImageDIB*>(lent->GetImage())->GetDIB();
    ASSERT_NE(borrowed, nullptr);
    EXPECT_FALSE(borrowed->OwnsBits());
    EXPECT_EQ(borrowed->Bits().data(), resource.data() + 1078) << "the bits stay in the resource";
    const TButtonDib* copy = image->GetDIB();
    EXPECT_TRUE(copy->OwnsBits());
    EXPECT_TRUE(image->ColorsMapped());
    EXPECT_EQ(copy->info.colors[0], (RGBQUAD{192, 192, 192, 0})) << "the ground takes the face colour";

    {
        platform::ScopedProgramResources gone(nullptr);
        InvalidateRect(own->GetSafeHwnd(), nullptr, FALSE);
        platform::Surface8 shot = Shot(own);
        EXPECT_EQ(platform::HardwarePalette()[shot.At(6 + 5, 6 + 5)], (platform::RGBColor{0, 0, 128})) << "still drawn";
    }

    SetColorProvider(
        [](int index) -> COLORREF { return index == COLOR_BTNFACE ? RGB(255, 255, 255) : DefaultButtonColor(index); });
    EXPECT_EQ(image->GetDIB()->info.colors[0], (RGBQUAD{192, 192, 192, 0})) << "mapped once";
    image->Release();
    EXPECT_FALSE(image->ColorsMapped());
    EXPECT_EQ(image->GetDIB()->info.colors[0], (RGBQUAD{255, 255, 255, 0})) << "mapped again after Release";
}

// The maker's own picture: its header copied (the maker's colours stay), its bits borrowed.
TEST_F(BmpBtnTest, APrivatePictureHandedInBorrowsItsBits) {
    TBmpImage parsed;
    ASSERT_TRUE(ParseBmp(mDeepBytes, &parsed, nullptr));
    TDibInfo info;
    FillDibInfo(parsed, &info);
    auto* image = new CBtnImagePrivateDIB(true);
    image->SetPrivateDIB(info, parsed.bits);
    CBmpBtn* button = Make("Anything", BBS_NOBEVEL, {0, 0, 36, 28}, 95, image);
    const TButtonDib* picture = image->GetDIB();
    EXPECT_EQ(picture->Bits().data(), parsed.bits.data());
    EXPECT_FALSE(picture->OwnsBits());
    EXPECT_EQ(button->GetContentSize().cx, 24);
    EXPECT_TRUE(button->HitTest(POINT{6, 6})) << "a deep picture is hit everywhere";
    EXPECT_EQ(platform::HardwarePalette()[Shot(button).At(6, 6)], (platform::RGBColor{255, 0, 255}));
    EXPECT_TRUE(Boxes().empty()) << "no file was asked for";
}

} // namespace
