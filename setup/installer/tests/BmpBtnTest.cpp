// Bitmap buttons: their faces in every state, the mouse, auto-repeat, radio groups and images.
#include "setup/installer/BmpBtn.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"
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
)";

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

    // A button of the dialog (it deletes itself with its window).
    CBmpBtn* Make(const std::string& text, DWORD style, RECT rect, int id) {
        auto* button = new CBmpBtn(nullptr, true);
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

    platform::ResourceSet resources = platform::ParseResourceScript(kScript, "test resources");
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

} // namespace
