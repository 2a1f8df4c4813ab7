// The installer's background window.
#include "setup/installer/BackgroundWnd.h"
#include "setup/installer/tests/support/BmpFixture.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/gdi/Screen.h"

#include <memory>

namespace {

class BackgroundWndTest : public InstallerTest {
protected:
    // A picture of one colour: table entry 0 is (r, g, b).
    static std::unique_ptr<CDIB> Plain(int width, int height, BYTE r, BYTE g, BYTE b) {
        auto dib = std::make_unique<CDIB>();
        EXPECT_TRUE(dib->Create(width, height));
        dib->GetColorTable()[0] = RGBQUAD{b, g, r, 0};
        return dib;
    }
    static platform::RGBColor ScreenColour(int x, int y) {
        return platform::HardwarePalette()[platform::ScreenSurface().At(x, y)];
    }
};

TEST_F(BackgroundWndTest, IsABlackWindowCentredOnTheDesktop) {
    CBackgroundWnd wnd;
    ASSERT_TRUE(IsWindow(wnd.GetSafeHwnd()));
    RECT r;
    GetWindowRect(wnd.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_TRUE(IsWindowVisible(wnd.GetSafeHwnd()));
    EXPECT_EQ(GetWindowTextString(wnd.GetSafeHwnd()), "Welcome To Corvane");
    EXPECT_EQ(wnd.GetPalette(), nullptr);
    session.DispatchPending();
    EXPECT_EQ(ScreenColour(320, 240), (platform::RGBColor{0, 0, 0}));
}

TEST_F(BackgroundWndTest, PicturesArePlacedInPercentOfTheDesktopsFreeSpace) {
    CBackgroundWnd wnd;
    // The second picture's blue is one of the first picture's colours, so the palette has it.
    auto first = Plain(400, 300, 255, 0, 0);
    first->GetColorTable()[1] = RGBQUAD{255, 0, 0, 0};
    ASSERT_TRUE(wnd.AddImage(50, 50, std::move(first)));
    ASSERT_TRUE(wnd.AddImage(100, 0, Plain(40, 30, 0, 0, 255)));
    EXPECT_EQ(wnd.ImagePosition(0).x, 120); // (640 - 400) x 50 / 100
    EXPECT_EQ(wnd.ImagePosition(0).y, 70);  // (480 - 300) x 50 / 100 - 20
    EXPECT_EQ(wnd.ImagePosition(1).x, 600);
    EXPECT_EQ(wnd.ImagePosition(1).y, -20);
    session.DispatchPending();
    EXPECT_EQ(ScreenColour(120, 70), (platform::RGBColor{255, 0, 0}));
    EXPECT_EQ(ScreenColour(519, 369), (platform::RGBColor{255, 0, 0}));
    EXPECT_EQ(ScreenColour(119, 70), (platform::RGBColor{0, 0, 0}));
    EXPECT_EQ(ScreenColour(120, 370), (platform::RGBColor{0, 0, 0}));
    EXPECT_EQ(ScreenColour(600, 0), (platform::RGBColor{0, 0, 255}));
    EXPECT_EQ(ScreenColour(639, 9), (platform::RGBColor{0, 0, 255}));
    EXPECT_EQ(ScreenColour(600, 10), (platform::RGBColor{0, 0, 0})); // 20 rows are above the window
}

TEST_F(BackgroundWndTest, HoldsFivePicturesAtMost) {
    CBackgroundWnd wnd;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(wnd.AddImage(i * 10, 0, Plain(8, 8, 0, 0, 0)));
    EXPECT_FALSE(wnd.AddImage(0, 0, Plain(8, 8, 0, 0, 0)));
    EXPECT_EQ(wnd.ImageCount(), 5);
}

TEST_F(BackgroundWndTest, TheFirstPicturesPaletteIsRealisedOnActivationAndAfterAnotherChange) {
    CBackgroundWnd wnd;
    auto picture = Plain(64, 64, 0, 0, 0);
    for (int i = 1; i < 256; ++i)
        picture->GetColorTable()[i] = RGBQUAD{static_cast<BYTE>(i), 7, static_cast<BYTE>(255 - i), 0};
    // Pixel value 100, outside the static colours, holds a colour no standard entry has.
    picture->GetColorTable()[100] = RGBQUAD{30, 200, 10, 0};
    std::fill(picture->GetBits(), picture->GetBits() + 64 * 64, 100);
    ASSERT_TRUE(wnd.AddImage(0, 50, std::move(picture)));
    ASSERT_NE(wnd.GetPalette(), nullptr);
    EXPECT_EQ(wnd.GetPalette()->GetEntryCount(), 256);
    SendMessage(wnd.GetSafeHwnd(), WM_QUERYNEWPALETTE, 0, 0);
    session.DispatchPending();
    // The picture's own colours reach the screen, not the nearest of the standard ones.
    EXPECT_EQ(ScreenColour(0, 188), (platform::RGBColor{10, 200, 30}));

    // Another window realises its palette: the window realises its own again as background and
    // repaints.
    ValidateRect(wnd.GetSafeHwnd(), nullptr);
    HWND other = CreateWindowEx(0, "SetstoneBackground", "other", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
    SendMessage(wnd.GetSafeHwnd(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(wnd.GetSafeHwnd(), &update, FALSE));
    // Its own change makes no repaint.
    ValidateRect(wnd.GetSafeHwnd(), nullptr);
    SendMessage(wnd.GetSafeHwnd(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(wnd.GetSafeHwnd()), 0);
    EXPECT_FALSE(GetUpdateRect(wnd.GetSafeHwnd(), &update, FALSE));
    DestroyWindow(other);
}

} // namespace
