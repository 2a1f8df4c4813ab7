// The main frame, view and document of a started program: the menu bar the frame keeps, the
// checked and greyed items, the module commands, Cover Desktop and the typed phrase.

#include <gtest/gtest.h>

#include "engine/stage/Scene.h"
#include "engine/stage/Splash.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/testing/DialogDriver.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"
#include "shell/InfoDialogs.h"
#include "shell/MainFrame.h"
#include "support/ShellFixture.h"

namespace {

// Starts a whole program from planted settings and a small library, then drives its frame by menu
// commands, keys, typed characters and scripted dialogs, and checks the windows, menu states and
// settings that result. Settings are planted before Start(), which builds the world and then the
// application on it; tests that run several programs take each down in the opposite order, after
// ExitInstance(). Posted commands take effect once session.DispatchPending() runs. In the tests
// about leaving a screen, mayLeave sets the test module's answer and leaveAsked counts how often
// it was asked.
class MainFrameTest : public ShellTest {
protected:
    MainFrameTest() {
        PlantLibrary();
        // Only these two modules are registered here. The test of the module items relies on
        // Mancala having none.
        RegisterTestModule(kMainMenuModule);
        RegisterTestModule(kGomokuModule);
        // The hidden picture's test looks for a splash window by its class, and a splash from the
        // start would be taken for it.
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0); // the silent device: no warning
    }
    // Starts the program with the settings planted so far and shows the main menu.
    void Start() {
        world = std::make_unique<TGameWorld>();
        app = std::make_unique<TTestApp>(*world);
        app->bitmaps = {kHiddenPictureBitmap};
        // InitInstance() runs only if InitApplication() succeeded. A failed ASSERT leaves Start()
        // alone, not the calling test; the last message box is shown as the reason.
        ASSERT_TRUE(app->InitApplication() && app->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
        session.DispatchPending();
        ASSERT_NE(gCurrentActivity, nullptr);
    }
    ~MainFrameTest() override {
        // Tests that end the program themselves leave app empty, so ExitInstance() is not called
        // twice. The application was built on the world and goes first.
        if (app)
            app->ExitInstance();
        app.reset();
        world.reset();
    }
    HWND Main() const { return app->m_hMainWnd; }
    CWMainFrame& Frame() const { return *app->Frame(); }
    // The state of a command's item once its popup was initialised, as the user would see it.
    UINT StateShown(UINT command) {
        // Taken from the frame and not from the window, whose menu is null while the bar is
        // hidden; states can thus be read in full screen too.
        HMENU menu = Frame().Menu();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            HMENU popup = GetSubMenu(menu, i);
            if (GetMenuState(popup, command, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
                // The frame sets checks and greying when a popup is about to open, so the state is
                // read only after this message. The last argument is the popup's position in the
                // bar.
                SendMessage(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), i);
                return GetMenuState(popup, command, MF_BYCOMMAND);
            }
        }
        // No popup holds the command. All bits are set in this value, so a mask for MF_GRAYED or
        // MF_CHECKED finds both.
        return static_cast<UINT>(-1);
    }
    void Keys(std::vector<int> keys) {
        // Pressed in order and released in reverse, so the modifiers listed first are down while
        // the last key is struck.
        for (int k : keys)
            session.KeyDown(k);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            session.KeyUp(*it);
        MSG msg;
        // Takes keyboard messages only and offers each to PreTranslateMessage() first, as the
        // program's loop would, so that accelerators work. Other messages, paints among them, stay
        // in the queue.
        while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            if (!app->PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<TTestApp> app;
};

TEST_F(MainFrameTest, MenuBarShowsOnlyWhileTheFrameKeepsIt) {
    // The bar shows whenever the frame is not in full screen, but the frame keeps it only with
    // full access as well: the row 0, 0 shows a bar that is not kept.
    struct Case {
        int fullAccess, fullScreen;
        bool bar;
    } cases[] = {{0, 1, false}, {1, 1, false}, {0, 0, true}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullAccess * 10 + c.fullScreen);
        PlantSetting("Special", "Full Access", c.fullAccess);
        PlantSetting("Special", "Full Screen", c.fullScreen);
        Start();
        EXPECT_EQ(Frame().IsFullScreen(), c.fullScreen != 0);
        EXPECT_EQ(Frame().HasFullAccess(), c.fullAccess != 0);
        EXPECT_EQ(GetMenu(Main()) != nullptr, c.bar);
        EXPECT_EQ(Frame().KeepsMenuBar(), c.fullAccess && !c.fullScreen);
        EXPECT_NE(app->m_hAccelTable, nullptr) << "the keys work with or without the bar";
        app->ExitInstance();
        app.reset();
        world.reset();
    }
}

// Reading the settings again (Preferences, Read) reaches the frame that already stands.
TEST_F(MainFrameTest, ReadingTheSettingsAgainAppliesTheDisplaySettingsToTheFrame) {
    Start(); // Full Access off, Full Screen on
    ASSERT_TRUE(Frame().IsFullScreen());
    ASSERT_EQ(GetMenu(Main()), nullptr);
    PlantSetting("Special", "Full Access", 1);
    PlantSetting("Special", "Full Screen", 0);
    PlantSetting("Special", "Display Resolution Switcher", 0);
    app->Settings().Read();
    EXPECT_TRUE(Frame().HasFullAccess());
    EXPECT_FALSE(Frame().IsFullScreen());
    EXPECT_FALSE(Frame().IsAutoSwitching());
    EXPECT_TRUE(Frame().KeepsMenuBar());
    EXPECT_NE(GetMenu(Main()), nullptr) << "the bar shows again";

    // Full access stays on here. Full screen read from the settings takes the bar away, whereas
    // Cover Desktop, chosen in a running program, leaves a kept bar standing.
    PlantSetting("Special", "Full Screen", 1);
    app->Settings().Read();
    EXPECT_TRUE(Frame().IsFullScreen());
    EXPECT_FALSE(Frame().KeepsMenuBar());
    EXPECT_EQ(GetMenu(Main()), nullptr);
}

// The desktop session ends (the session manager's SIGTERM or SIGHUP): the frame asks the world, so
// a screen that keeps the child (a game whose child chose to stay) keeps the program; once the
// screen agrees the program leaves its message loop.
TEST_F(MainFrameTest, SessionEndAsksTheCurrentScreenAndEndsTheProgramOnlyWhenItAgrees) {
    Start();
    ASSERT_TRUE(world->GoToActivity(kGomokuModule));
    session.DispatchPending();
    ASSERT_EQ(gCurrentActivity->Code(), kGomokuModule);
    MSG msg;
    // The refusal comes first because the second round puts WM_QUIT in the queue.
    for (bool stays : {true, false}) {
        SCOPED_TRACE(stays);
        mayLeave = !stays;
        const int askedBefore = leaveAsked;
        platform::InputSessionEnd();
        // A message of the test's own, so that GetMessage() has something to return and does not
        // wait when the screen refuses. The session's end is dealt with inside that call. WM_QUIT
        // is delivered after the posted messages, so it is looked for next.
        PostMessage(Main(), WM_USER + 77, 0, 0);
        EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(leaveAsked, askedBefore + 1) << "the screen was asked";
        EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT, !stays);
        // The window stands in both rounds: agreeing only ends the message loop, while File Exit
        // destroys the window.
        EXPECT_TRUE(IsWindow(Main()));
    }
}

// The View menu's Toolbar and Status Bar: enabled, checked while their bar shows (never in full
// screen), and each toggles its bar.
TEST_F(MainFrameTest, ToolbarAndStatusBarItemsToggleTheirBars) {
    PlantSetting("Special", "Full Access", 1);
    PlantSetting("Special", "Full Screen", 0);
    Start();
    const auto barOf = [this](UINT command) { return GetDlgItem(Main(), command == kCmdToolbar ? 0xE800 : 0xE801); };
    for (UINT command : {kCmdToolbar, kCmdStatusBar}) {
        SCOPED_TRACE(command);
        HWND bar = barOf(command);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(IsWindowVisible(bar));
        EXPECT_EQ(StateShown(command) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
        EXPECT_TRUE(platform::ChooseMenuCommand(Main(), command));
        session.DispatchPending();
        EXPECT_FALSE(IsWindowVisible(bar));
        EXPECT_EQ(StateShown(command) & (MF_GRAYED | MF_CHECKED), 0u);
        EXPECT_TRUE(platform::ChooseMenuCommand(Main(), command));
        session.DispatchPending();
        EXPECT_TRUE(IsWindowVisible(bar));
    }
    RECT client, tool, status;
    GetClientRect(Main(), &client);
    GetWindowRect(barOf(kCmdToolbar), &tool);
    GetWindowRect(barOf(kCmdStatusBar), &status);
    // GetWindowRect gives screen coordinates, so the bars are measured from the client area's
    // corner on the screen.
    POINT origin{0, 0};
    ClientToScreen(Main(), &origin);
    EXPECT_EQ(tool.top - origin.y, kMenuBarHeight) << "below the menu bar";
    EXPECT_EQ(status.bottom - origin.y, client.bottom) << "along the bottom";

    EXPECT_TRUE(platform::ChooseMenuCommand(Main(), kCmdCoverDesktop)); // full screen: the bars go
    session.DispatchPending();
    EXPECT_FALSE(IsWindowVisible(barOf(kCmdToolbar)));
    EXPECT_FALSE(IsWindowVisible(barOf(kCmdStatusBar)));
    EXPECT_EQ(StateShown(kCmdToolbar) & (MF_GRAYED | MF_CHECKED), 0u);
}

TEST_F(MainFrameTest, CoverDesktopNeedsFullAccessAndTogglesTheSetting) {
    Start(); // Full Access off, Full Screen on
    // The item is checked because the screen is full and greyed because full access is off; the
    // two are independent.
    EXPECT_EQ(StateShown(kCmdCoverDesktop) & (MF_GRAYED | MF_CHECKED), MF_GRAYED | MF_CHECKED);
    Keys({VK_CONTROL, VK_MENU, VK_SHIFT, 'F'});
    EXPECT_TRUE(Frame().IsFullScreen()) << "its key does nothing without full access";
    EXPECT_EQ(app->Settings().GetFullScreen(), 1) << "and the setting stays";
    app->ExitInstance();
    app.reset();
    world.reset();

    PlantSetting("Special", "Full Access", 1);
    PlantSetting("Special", "Full Screen", 0);
    Start();
    EXPECT_EQ(StateShown(kCmdCoverDesktop) & (MF_GRAYED | MF_CHECKED), 0u);
    EXPECT_TRUE(platform::ChooseMenuCommand(Main(), kCmdCoverDesktop));
    session.DispatchPending();
    EXPECT_TRUE(Frame().IsFullScreen());
    EXPECT_EQ(app->Settings().GetFullScreen(), 1);
    EXPECT_TRUE(app->Settings().IsDirty());
    EXPECT_EQ(StateShown(kCmdCoverDesktop) & MF_CHECKED, MF_CHECKED);
    EXPECT_NE(GetMenu(Main()), nullptr) << "the kept bar stays in full screen";
    Keys({VK_CONTROL, VK_MENU, VK_SHIFT, 'F'});
    EXPECT_FALSE(Frame().IsFullScreen());
}

TEST_F(MainFrameTest, ModuleItemsAreCheckedForTheCurrentModuleAndSwitchThroughTheWorld) {
    PlantSetting("Special", "Full Access", 1);
    PlantSetting("Special", "Full Screen", 0);
    Start();
    EXPECT_EQ(StateShown(kCmdMainMenu), MF_CHECKED);
    EXPECT_EQ(StateShown(kCmdGomoku), 0u);
    EXPECT_EQ(StateShown(kCmdRefresh), 0u);
    EXPECT_EQ(StateShown(kCmdReadSettings), 0u) << "the application's command";
    EXPECT_EQ(StateShown(5003) & MF_GRAYED, MF_GRAYED) << "a command nothing handles";

    Keys({VK_CONTROL, VK_SHIFT, VK_F1 + 5}); // Gomoku
    session.DispatchPending();
    ASSERT_NE(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentActivity->Code(), kGomokuModule);
    EXPECT_EQ(StateShown(kCmdGomoku), MF_CHECKED);
    EXPECT_EQ(StateShown(kCmdMainMenu), 0u);

    // A module nobody made yet: nothing changes and nothing is asked.
    const int asked = leaveAsked;
    // The item can be chosen although Mancala has no module; the request ends before the current
    // screen is asked to leave.
    EXPECT_TRUE(platform::ChooseMenuCommand(Main(), kCmdMancala));
    session.DispatchPending();
    EXPECT_EQ(gCurrentActivity->Code(), kGomokuModule);
    EXPECT_EQ(leaveAsked, asked);
}

TEST_F(MainFrameTest, TypedPhraseShowsTheHiddenPictureOnlyWhenExact) {
    struct Case {
        const char* typed;
        bool shows;
    } cases[] = {
        {"&Ask me about the bird!", true},
        {"xyz&Ask me about the bird!", true},              // after other keys
        {"0123456789abcdef&Ask me about the bird!", true}, // more than the characters kept
        {"&ask me about the bird!", false},
        {"Ask me about the bird!", false},
        {"&Ask me about the bird", false},
    };
    Start();
    HWND view = app->View()->Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Characters typed in the case before would otherwise still be kept and could complete a
        // phrase in this one.
        ResetTypedChars();
        for (const char* p = c.typed; *p; ++p)
            SendMessage(view, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*p)), 0);
        EXPECT_LE(TypedChars().size(), kTypedCharsKept);
        HWND splash = FindWindow(kSplashClassName, nullptr);
        EXPECT_EQ(splash != nullptr, c.shows);
        // The picture must be gone before the next case, whose FindWindow() would find it again.
        if (splash) {
            session.RunFor(5500); // it closes itself after five seconds
            EXPECT_EQ(FindWindow(kSplashClassName, nullptr), nullptr);
        }
    }
}

TEST_F(MainFrameTest, RefreshRedrawsTheScreenAndFileExitClosesThroughTheWorld) {
    Start();
    // Clears the update region, so what GetUpdateRect() finds below comes from F5. Keys() leaves
    // paint messages in the queue, so nothing repaints in between.
    ValidateRect(app->View()->Window(), nullptr);
    Keys({VK_F1 + 4}); // F5
    RECT dirty;
    EXPECT_TRUE(GetUpdateRect(app->View()->Window(), &dirty, FALSE));
    mayLeave = false;
    PostMessage(Main(), WM_COMMAND, kCmdExit, 0);
    session.DispatchPending();
    EXPECT_TRUE(IsWindow(Main())) << "the module did not agree";
    mayLeave = true;
    PostMessage(Main(), WM_COMMAND, kCmdExit, 0);
    session.DispatchPending();
    EXPECT_FALSE(IsWindow(Main()));
}

TEST_F(MainFrameTest, HelpMenuOpensAboutAndSystemInformation) {
    Start();
    for (UINT id : {kCmdAbout, kCmdSystemInformation})
        EXPECT_EQ(StateShown(id) & MF_GRAYED, 0u) << id;
    platform::DialogScript script;
    script
        .Then(kAboutDialog,
              [&](HWND d) {
                  EXPECT_FALSE(IsWindowEnabled(Main())) << "modal over the game window";
                  platform::ClickDlgItem(d, IDOK);
              })
        .Then(kSystemInfoDialog, [&](HWND d) {
            EXPECT_FALSE(IsWindowEnabled(Main()));
            platform::ClickDlgItem(d, IDCANCEL);
        });
    // The posted command runs inside DispatchPending(), which returns only after the script's step
    // has closed the dialog; the next command can then be posted.
    PostMessage(Main(), WM_COMMAND, kCmdAbout, 0);
    session.DispatchPending();
    PostMessage(Main(), WM_COMMAND, kCmdSystemInformation, 0);
    session.DispatchPending();
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{kAboutDialog, kSystemInfoDialog}));
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

} // namespace
