// The main frames: the frame timer and its tasks under the virtual clock, activity requests
// through the queue, the system commands, the display mode, the view's place, closing and the
// background around the view.

#include "engine/stage/MainFrame.h"

#include <gtest/gtest.h>

#include "engine/stage/SystemProbes.h"
#include "engine/stage/tests/support/EngineAppFixture.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/testing/ImageCompare.h"

using namespace enginetest;

namespace {

class CountingTask : public TListedTask {
public:
    CountingTask() : TListedTask(0, false, true, nullptr) {}
    int32_t Run() override {
        ++runs;
        return 1;
    }
    static inline int runs = 0;
};

// A palette of grey entries in the middle, realised in the foreground of a window's DC.
void MakeForeignPalette(CPalette& palette) {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{200, 200, 200, 0};
    palette.CreatePalette(lp);
}

void RealizeIn(CPalette& palette, HWND window) {
    CClientDC dc(window);
    HPALETTE old = dc.SelectPalette(&palette, FALSE);
    dc.RealizePalette();
    dc.SelectPalette(old, TRUE);
}

class FrameTest : public EngineAppTest {
protected:
    void SetUp() override {
        CountingTask::runs = 0;
        EngineAppTest::SetUp();
    }
};

TEST_F(FrameTest, TheFrameTasksRunEvery25MsOnlyWhileActive) {
    Start();
    scene.FrameTasks().Add(new CountingTask);
    session.RunFor(250);
    EXPECT_EQ(CountingTask::runs, 10);

    platform::InputAppActive(false);
    session.DispatchPending();
    Log().clear();
    session.RunFor(250);
    EXPECT_EQ(CountingTask::runs, 10); // the stage stands still
    // ... while the sound device is still serviced from the timer, on the first tick more than
    // 165 ms after the last service (at 1200).
    EXPECT_EQ(Log(), (std::vector<std::string>{"service at 1375"}));

    platform::InputAppActive(true);
    session.RunFor(50);
    EXPECT_EQ(CountingTask::runs, 12);
}

TEST_F(FrameTest, TheFrameTimerStopsWithTheWindow) {
    Start();
    EXPECT_EQ(frame.FrameTimer(), kFrameTimerId);
    EXPECT_EQ(platform::TimeToNextTimer(frame.Window()), 25u);
    DestroyWindow(frame.Window());
    EXPECT_EQ(frame.FrameTimer(), 0u);
    EXPECT_EQ(platform::TimeToNextTimer(nullptr), platform::kWaitForever);
}

TEST_F(FrameTest, ActivityRequestsTravelThroughTheQueue) {
    Start();
    ASSERT_TRUE(scene.GoToActivity('GAME'));
    EXPECT_EQ(Count("create " + std::to_string('GAME')), 0); // not before the message arrives
    session.DispatchPending();
    EXPECT_EQ(Count("create " + std::to_string('GAME')), 1);
    ASSERT_NE(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentActivity->Code(), uint32_t('GAME'));
    ASSERT_NE(FrameViewAdapter(), nullptr);
    EXPECT_EQ(scene.lastHost, FrameViewAdapter());
    EXPECT_EQ(FrameViewAdapter()->View(), &view);
    EXPECT_EQ(view.Adapter(), FrameViewAdapter());

    // The same adapter carries the next request.
    ASSERT_TRUE(app.RequestActivity('MENU'));
    session.DispatchPending();
    EXPECT_EQ(gCurrentActivity->Code(), uint32_t('MENU'));
    EXPECT_EQ(scene.lastHost, FrameViewAdapter());
}

TEST_F(FrameTest, AnActivityRequestWithoutAViewIsIgnored) {
    Start();
    frame.SetActiveView(nullptr);
    ASSERT_TRUE(app.RequestActivity('GAME'));
    session.DispatchPending();
    EXPECT_EQ(Count("create " + std::to_string('GAME')), 0);
    EXPECT_EQ(gCurrentActivity, nullptr);
    EXPECT_TRUE(app.reports.empty());
}

// Which system commands reach the frame's default processing, with and without full access. The
// low four bits of the id say how a command was given (a drag, the border that is dragged).
TEST_F(FrameTest, SystemCommandsAreFilteredWithoutFullAccess) {
    Start();
    struct Case {
        WPARAM id;
        bool passes;
    };
    const Case cases[] = {
        {SC_SIZE, false},       {SC_SIZE | 0x8, false}, {SC_MOVE, false},     {SC_MOVE | 0x2, false},
        {SC_NEXTWINDOW, false}, {SC_PREVWINDOW, false}, {SC_VSCROLL, false},  {SC_HSCROLL, false},
        {SC_MOUSEMENU, false},  {SC_KEYMENU, false},    {SC_TASKLIST, false}, {SC_HOTKEY, false},
        {SC_MINIMIZE, true},    {SC_MAXIMIZE, true},    {SC_RESTORE, true},   {SC_SCREENSAVE, true},
    };
    for (bool fullAccess : {false, true}) {
        frame.SetFullAccess(fullAccess);
        for (const Case& c : cases) {
            Log().clear();
            SendMessage(frame.Window(), WM_SYSCOMMAND, c.id, 0);
            const bool passed = Count("default syscommand " + std::to_string(c.id)) == 1;
            EXPECT_EQ(passed, c.passes || fullAccess) << std::hex << c.id << " full access " << fullAccess;
        }
    }
    // SC_CLOSE reaches the frame: the window closes.
    frame.SetFullAccess(false);
    SendMessage(frame.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(frame.Window()));
}

TEST_F(FrameTest, ACloseWaitsForTheWorldsConsent) {
    Start();
    scene.canClose = false;
    PostMessage(frame.Window(), WM_CLOSE, 0, 0);
    session.DispatchPending();
    EXPECT_TRUE(IsWindow(frame.Window()));
    scene.canClose = true;
    PostMessage(frame.Window(), WM_CLOSE, 0, 0);
    session.DispatchPending();
    EXPECT_FALSE(IsWindow(frame.Window()));
}

TEST_F(FrameTest, TheExitCommandClosesTheFrameAndEndsTheLoop) {
    Start();
    ASSERT_TRUE(scene.RequestExit());
    session.DispatchPending();
    EXPECT_FALSE(IsWindow(frame.Window()));
    EXPECT_TRUE(session.QuitSeen());
}

TEST_F(FrameTest, KeysGoToTheViewWhileTheFrameIsActive) {
    EXPECT_EQ(GetFocus(), view.Window());
    platform::InputAppActive(false);
    platform::InputAppActive(true);
    EXPECT_EQ(GetFocus(), view.Window());
}

// The frame is activated before the program opens its sound device: the sound layer is told all
// the same, so the device opened afterwards plays as the active program's (its own volume set).
TEST_F(FrameTest, ActivationWithoutASoundDeviceYetStillReachesTheSoundLayer) {
    app.SetSoundDevice(nullptr);
    platform::InputAppActive(false);
    Log().clear();
    platform::InputAppActive(true);
    EXPECT_EQ(Count("sound active 1"), 1);
}

// --- Display mode ------------------------------------------------------------------------------

class DisplayModeTest : public FrameTest {
protected:
    void SetUp() override {
        platform::Facts().screenWidth = 800;
        platform::Facts().screenHeight = 600;
        platform::Facts().registryWidth = 800;
        platform::Facts().registryHeight = 600;
        FrameTest::SetUp();
    }
    RECT FrameRect() {
        RECT r;
        GetWindowRect(frame.Window(), &r);
        return r;
    }
};

TEST_F(DisplayModeTest, ActivationSwitchesTo640x480AndDeactivationBack) {
    // Showing the frame activated the program, which switched the display.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(FrameRect(), (RECT{-2, -2, 642, 482}));
    EXPECT_TRUE(frame.IsSwitched());
    EXPECT_EQ(frame.SwitchDisplayMode(0), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(FrameRect(), (RECT{-2, -2, 802, 602}));
    EXPECT_EQ(frame.SwitchDisplayMode(1), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);

    // The same through the program losing and gaining the foreground.
    Start();
    platform::InputAppActive(false);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_FALSE(frame.IsSwitched());
    platform::InputAppActive(true);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(Count("sound active 1"), 1);
    EXPECT_EQ(Count("sound active 0"), 1);
}

TEST_F(DisplayModeTest, ARefusedOrMissingModeKeepsTheDisplayAndRefitsTheFrame) {
    struct Case {
        const char* name;
        void (*setUp)();
    };
    const Case cases[] = {
        {"refused",
         [] {
             platform::Facts().displayModes = {{800, 600}, {1024, 768}};
         }},
        {"no display-mode call", [] { platform::Facts().hasChangeDisplaySettings = false; }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(frame.SwitchDisplayMode(0), 1);
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
        const int changes = platform::Facts().displayModeChanges;
        c.setUp();
        EXPECT_EQ(frame.SwitchDisplayMode(1), 1) << c.name;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800) << c.name;
        EXPECT_EQ(platform::Facts().displayModeChanges, changes) << c.name;
        EXPECT_EQ(FrameRect(), (RECT{-2, -2, 802, 602})) << c.name;
    }
}

TEST_F(DisplayModeTest, AtTheWantedModeAlreadyNothingIsTried) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    const int changes = platform::Facts().displayModeChanges;
    Log().clear();
    EXPECT_EQ(frame.SwitchDisplayMode(1), 1);
    EXPECT_EQ(platform::Facts().displayModeChanges, changes);
    EXPECT_EQ(Log(), (std::vector<std::string>{"candidate 1", "candidate 2", "candidate 3"}));
    EXPECT_EQ(FrameRect(), (RECT{-2, -2, 642, 482}));
}

TEST_F(DisplayModeTest, OffWindows95OrWithSwitchingOffNothingChanges) {
    ASSERT_EQ(frame.SwitchDisplayMode(0), 1);
    const int changes = platform::Facts().displayModeChanges;
    frame.SetAutoSwitching(false);
    EXPECT_EQ(frame.SwitchDisplayMode(1), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    frame.SetAutoSwitching(true);
    platform::SetWindowsVersion(platform::WindowsClass::WindowsNT);
    ResetSystemProbes();
    EXPECT_EQ(frame.SwitchDisplayMode(1), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(platform::Facts().displayModeChanges, changes);
    // Without the Windows 95 border the frame covers the screen exactly.
    EXPECT_EQ(frame.FullScreenRect(), (RECT{0, 0, 800, 600}));
}

TEST_F(DisplayModeTest, TheScreenSaverRestoresTheModeAndTheDeactivationAfterItDoesNotSwitch) {
    Start();
    ASSERT_EQ(frame.SwitchDisplayMode(1), 1);
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    SendMessage(frame.Window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_TRUE(frame.SkipsNextSwitch());
    const int changes = platform::Facts().displayModeChanges;
    platform::InputAppActive(false);
    EXPECT_EQ(platform::Facts().displayModeChanges, changes);
    EXPECT_FALSE(frame.SkipsNextSwitch());
    platform::InputAppActive(true);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

// --- Layout and painting -----------------------------------------------------------------------

TEST_F(FrameTest, TheViewIsCentredAtItsReportedSize) {
    struct Case {
        int width, height;
        RECT expected; // in the frame's client area
    };
    const Case cases[] = {
        {640, 480, {2, 2, 642, 482}},
        {400, 300, {122, 92, 522, 392}},
        {0, 0, {122, 92, 522, 392}}, // an empty size leaves the view where it is
    };
    for (const Case& c : cases) {
        view.ReportSize(c.width, c.height);
        RECT r;
        GetWindowRect(view.Window(), &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(frame.Window(), &topLeft);
        const RECT placed{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
        EXPECT_EQ(placed, c.expected) << c.width << "x" << c.height;
    }
    EXPECT_EQ(CBaseSDIMainFrame::StoredViewSize().x, 0);
}

TEST_F(FrameTest, FullScreenFollowsTheSettingOnlyWithFullAccess) {
    // While full screen, the frame cannot be moved or sized off the full-screen rectangle.
    MoveWindow(frame.Window(), 10, 10, 100, 100, TRUE);
    RECT kept;
    GetWindowRect(frame.Window(), &kept);
    EXPECT_EQ(kept, (RECT{-2, -2, 642, 482}));
    frame.SetFullScreen(0, 0);
    EXPECT_TRUE(frame.IsFullScreen()); // no full access: the request is ignored
    frame.SetFullAccess(true);
    frame.SetFullScreen(0, 0);
    EXPECT_FALSE(frame.IsFullScreen());
    RECT r;
    GetWindowRect(frame.Window(), &r);
    EXPECT_EQ(r, (RECT{0, 0, 640, 480})); // kept within the screen
    frame.SetFullScreen(1, 0);
    GetWindowRect(frame.Window(), &r);
    EXPECT_EQ(r, (RECT{-2, -2, 642, 482}));
}

TEST_F(FrameTest, TheBackgroundBitmapIsTiledAroundTheView) {
    Start();
    frame.background = 1016;
    view.ReportSize(400, 300);
    InvalidateRect(frame.Window(), nullptr, TRUE);
    session.DispatchPending();
    const platform::Surface8& screen = platform::ScreenSurface();
    // The frame's client area starts at (-2, -2) on the screen; the view at (120, 90).
    EXPECT_EQ(screen.Row(0)[0], app.backgroundIndex);
    EXPECT_EQ(screen.Row(89)[300], app.backgroundIndex);
    EXPECT_EQ(screen.Row(479)[639], app.backgroundIndex);
    EXPECT_EQ(screen.Row(200)[300], 0); // the view paints itself black
    EXPECT_GE(Count("bitmap 1016"), 1);
}

// The whole screen of a frame with its background bitmap around a 400x300 view: the tiles line up
// with the screen's origin (not the frame's, which lies at -2, -2), and the view shows black.
class FrameGolden : public FrameTest {};

TEST_F(FrameGolden, TheBackgroundTilesAlignToTheScreenAroundTheCentredView) {
    Start();
    for (int i = 0; i < 16; ++i)
        app.tile.push_back(static_cast<uint8_t>(16 + i));
    frame.background = 1016;
    view.ReportSize(400, 300);
    InvalidateRect(frame.Window(), nullptr, TRUE);
    session.DispatchPending();

    platform::Surface8 expected(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inView = x >= 120 && x < 520 && y >= 90 && y < 390;
            expected.Row(y)[x] = inView ? 0 : static_cast<uint8_t>(16 + (y & 3) * 4 + (x & 3));
        }
    }
    const platform::Palette256& palette = platform::HardwarePalette();
    EXPECT_EQ(platform::ExplainImageMismatch("frame-background", platform::ScreenSurface(), palette, expected, palette), "");
}

TEST_F(FrameTest, PaletteMessagesRealiseTheApplicationPalette) {
    Start();
    RGBQUAD colours[256] = {};
    colours[50] = RGBQUAD{10, 20, 30, 0};
    app.SetPalette(colours, 256, 1);
    ASSERT_EQ(platform::SystemPalette()[50].peRed, 30);
    CPalette foreign;
    MakeForeignPalette(foreign);

    // Another palette realised anywhere else: the frame hears WM_PALETTECHANGED and takes the
    // hardware palette back at once.
    RealizeIn(foreign, nullptr);
    EXPECT_EQ(platform::SystemPalette()[50].peRed, 30);

    // Realised in the frame's own DC, the change is the frame's and is not answered; the frame
    // coming to the front (WM_QUERYNEWPALETTE) realises the application palette again.
    RealizeIn(foreign, frame.Window());
    EXPECT_EQ(platform::SystemPalette()[50].peRed, 200);
    EXPECT_GT(SendMessage(frame.Window(), WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(platform::SystemPalette()[50].peRed, 30);
}

} // namespace
