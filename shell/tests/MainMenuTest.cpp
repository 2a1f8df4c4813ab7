// The main menu in a started program: the introduction over the black layer, the menu it leaves
// behind, the sign-in and the caption, the buttons' commands, and the screen it shows, from a small
// library and from the built disc.

#include <gtest/gtest.h>

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Splash.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Messages.h"
#include "shell/ChildDesktop.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"
#include "support/NooktopFixtures.h"
#include "support/ShellFixture.h"

namespace {

constexpr int32_t kFaceWidth = 60; // one cell
constexpr int32_t kFaceHeight = 20;
constexpr int32_t kIntroPicture = 6100;
constexpr int32_t kAlternatePicture = 6101;

// The fixture's colours 0..7 live at palette index 16 on, clear of the system's static colours.
constexpr uint8_t kColourBase = 16;

std::vector<uint8_t> Img(uint8_t colour, int32_t w, int32_t h) {
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), uint8_t(kColourBase + colour));
    return WriteImg(pixels.data(), w, h);
}

// A face of two cells: the normal one in one colour, the pressed one in another.
std::vector<uint8_t> Face(uint8_t normal, uint8_t pressed) {
    std::vector<uint8_t> pixels(size_t(2 * kFaceWidth * kFaceHeight));
    for (int32_t y = 0; y < kFaceHeight; ++y)
        for (int32_t x = 0; x < 2 * kFaceWidth; ++x)
            pixels[size_t(y * 2 * kFaceWidth + x)] = uint8_t(kColourBase + (x < kFaceWidth ? normal : pressed));
    return WriteImg(pixels.data(), 2 * kFaceWidth, kFaceHeight);
}

// An introduction of three 100 ms frames showing one picture; the second reports event 6000.
TAnimData Intro(int32_t picture) {
    TAnimData anim;
    anim.celsPerFrame = 1;
    for (int32_t event : {0, kIntroRevealEvent, 0}) {
        anim.frames.push_back({100, event, 0, 0, 0});
        anim.cels.push_back({picture, 1, 0, 200, 300, 0, 0});
    }
    return anim;
}

class MainMenuTest : public ShellTest {
protected:
    MainMenuTest() {
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0);
        RegisterMainMenuModule();
        RegisterTestModule(kGomokuModule);
    }
    ~MainMenuTest() override {
        if (app)
            app->ExitInstance();
        app.reset();
        world.reset();
    }
    // The menu's library: palette, background, faces and images, and the introductions asked for.
    // signInImageHeight: the sign-in button's image, as high as its face or less.
    void PlantMenuLibrary(bool intro = true, bool alternate = false, int32_t signInImageHeight = kFaceHeight - 8) {
        TElfWriter writer;
        RGBQUAD colours[256] = {};
        const uint32_t rgb[] = {0x000000, 0xFFFFFF, 0xC03020, 0x30A040, 0x2040C0, 0xE0D020, 0x808080, 0xF0A0C0};
        for (size_t i = 0; i < std::size(rgb); ++i)
            colours[kColourBase + i] = RGBQUAD{BYTE(rgb[i]), BYTE(rgb[i] >> 8), BYTE(rgb[i] >> 16), 0};
        writer.Add('PAL ', kMainMenuPalette, WritePal(colours, 256));
        std::vector<uint8_t> background(size_t(640 * 480));
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                background[size_t(y * 640 + x)] = uint8_t(kColourBase + (y < 300 ? 5 : 3));
        writer.Add('IMG ', kMainMenuBackground, WriteImg(background.data(), 640, 480));
        // Faces and images in colours the background does not have (pressed cells pink).
        const TMainMenuButtonLayout specs[] = {kMainMenuButtons[0], kMainMenuButtons[1], kMainMenuButtons[2], kMainMenuButtons[3],
                                               kSignInButton};
        const uint8_t faces[] = {2, 4, 6, 2, 4};
        const uint8_t images[] = {1, 1, 1, 4, 6};
        for (size_t i = 0; i < std::size(specs); ++i) {
            writer.Add('IMG ', specs[i].face, Face(faces[i], 7));
            writer.Add(
                'IMG ', specs[i].image,
                Img(images[i], kFaceWidth - 20, specs[i].command == kCmdSignInButton ? signInImageHeight : kFaceHeight - 8));
        }
        writer.Add('IMG ', kIntroPicture, Img(1, 40, 40));
        writer.Add('IMG ', kAlternatePicture, Img(4, 40, 40));
        if (intro)
            writer.Add(kAnimType, kMainMenuIntro, WriteAnim(Intro(kIntroPicture)));
        if (alternate)
            writer.Add(kAnimType, kMainMenuAlternateIntro, WriteAnim(Intro(kAlternatePicture)));
        ASSERT_TRUE(CreateFolderTree("C:\\Data"));
        writer.WriteFile(machine->HostPath("C:\\Data\\KESTREL.ELF"));
    }
    void Start() {
        world = std::make_unique<TGameWorld>();
        app = std::make_unique<TTestApp>(*world);
        ASSERT_TRUE(app->InitApplication() && app->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
        session.DispatchPending();
        ASSERT_NE(Menu(), nullptr);
    }
    TMainMenuModule* Menu() const { return dynamic_cast<TMainMenuModule*>(gCurrentActivity); }
    // Time passes in frame ticks; posted and deferred work runs as the message loop would.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.RunFor(25);
            Settle();
        }
    }
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            RunDeferredCalls();
            session.DispatchPending();
        }
    }
    bool MenuBuilt() const { return Menu()->FindButton('9mm ') != nullptr && Menu()->Caption() != nullptr; }
    std::string CaptionText() const { return Menu()->Caption() ? Menu()->Caption()->Text() : "<no caption>"; }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<TTestApp> app;
    int signIns = 0;
    ScopedChooseUserHook hook{[this](TUserRoster&, const std::string& initial) {
        ++signIns;
        return initial;
    }};
};

TEST_F(MainMenuTest, IntroPlaysOverTheBlackLayerThenTheMenuIsBuiltAndAUserSignedIn) {
    PlantMenuLibrary();
    Start();
    ASSERT_NE(Menu()->Intro(), nullptr);
    EXPECT_NE(Menu()->BlackLayer(), nullptr);
    EXPECT_EQ(Menu()->AnimLayer()->Lower(), Menu()->BlackLayer());
    EXPECT_FALSE(MenuBuilt());
    EXPECT_FALSE(gUserRoster->IsSignedIn());
    Run(25); // the first frame
    EXPECT_EQ(Menu()->Intro()->Cel(0).GetPictureId(), kIntroPicture);
    EXPECT_NE(Menu()->BlackLayer(), nullptr);

    Run(150); // the second frame's event 6000
    EXPECT_EQ(Menu()->BlackLayer(), nullptr);
    EXPECT_EQ(Menu()->AnimLayer()->Lower(), Menu()->StaticLayer());
    EXPECT_NE(Menu()->Intro(), nullptr);
    EXPECT_FALSE(MenuBuilt());

    Run(300); // the end posts 1000
    EXPECT_EQ(Menu()->Intro(), nullptr);
    ASSERT_TRUE(MenuBuilt());
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(gUserRoster->IsSignedIn());
    EXPECT_EQ(CaptionText(), "Guest");
    for (const TMainMenuButtonLayout& spec :
         {kMainMenuButtons[0], kMainMenuButtons[1], kMainMenuButtons[2], kMainMenuButtons[3], kSignInButton}) {
        const TMainMenuButton* button = Menu()->FindButton(spec.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Rect(),
                  (TRect{spec.position.x, spec.position.y, spec.position.x + kFaceWidth, spec.position.y + kFaceHeight}));
    }
    EXPECT_EQ(Menu()->Caption()->Rect(), kCaptionRect);
}

TEST_F(MainMenuTest, ClickOrKeyDuringTheIntroEndsItAtOnce) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "click");
        SetMainMenuIntroShown(false);
        PlantMenuLibrary();
        Start();
        ASSERT_NE(Menu()->Intro(), nullptr);
        if (key) {
            session.KeyDown('A');
            session.KeyUp('A');
        } else {
            session.Click(600, 100);
        }
        session.DispatchPending();
        EXPECT_EQ(Menu()->BlackLayer(), nullptr) << "the stop still reports the event";
        Settle();
        EXPECT_EQ(Menu()->Intro(), nullptr);
        EXPECT_TRUE(MenuBuilt());
        EXPECT_EQ(CaptionText(), "Guest");
        app->ExitInstance();
        app.reset();
        world.reset();
    }
}

TEST_F(MainMenuTest, WithoutAnIntroTheMenuComesAtOnceAndSignsInOnActivation) {
    struct Case {
        const char* what;
        bool skipSetting;
        bool intro;
    };
    const Case cases[] = {{"Skip Main Menu", true, true}, {"no 'ANIM' 6000", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMainMenuIntroShown(false);
        PlantSetting("Special", "Skip Main Menu", c.skipSetting ? 1 : 0);
        PlantMenuLibrary(c.intro);
        signIns = 0;
        Start();
        EXPECT_EQ(Menu()->Intro(), nullptr);
        EXPECT_EQ(Menu()->BlackLayer(), nullptr);
        EXPECT_TRUE(MenuBuilt());
        EXPECT_EQ(signIns, 1) << "OnAfterActivate signs in";
        EXPECT_EQ(CaptionText(), "Guest");
        EXPECT_TRUE(MainMenuIntroShown());
        app->ExitInstance();
        app.reset();
        world.reset();
    }
}

TEST_F(MainMenuTest, CtrlChoosesTheAlternateIntroOnlyWhenThereIsOne) {
    struct Case {
        bool alternate;
        bool ctrl;
        int32_t picture;
    };
    const Case cases[] = {{true, true, kAlternatePicture}, {true, false, kIntroPicture}, {false, true, kIntroPicture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alternate " << c.alternate << " ctrl " << c.ctrl);
        SetMainMenuIntroShown(false);
        PlantMenuLibrary(true, c.alternate);
        if (c.ctrl)
            session.KeyDown(VK_CONTROL);
        Start();
        ASSERT_NE(Menu()->Intro(), nullptr);
        Run(25);
        ASSERT_NE(Menu()->Intro(), nullptr);
        EXPECT_EQ(Menu()->Intro()->Cel(0).GetPictureId(), c.picture);
        if (c.ctrl)
            session.KeyUp(VK_CONTROL);
        session.DispatchPending();
        app->ExitInstance();
        app.reset();
        world.reset();
    }
}

TEST_F(MainMenuTest, ReturningFromAGameShowsTheNameAtOnceWithoutSigningInAgain) {
    PlantMenuLibrary();
    Start();
    Run(400);
    ASSERT_TRUE(MenuBuilt());
    ASSERT_EQ(signIns, 1);
    session.Click(kMainMenuButtons[2].position.x + kFaceWidth / 2,
                  kMainMenuButtons[2].position.y + kFaceHeight / 2); // Gomoku
    Settle();
    ASSERT_NE(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentActivity->Code(), kGomokuModule);

    ASSERT_TRUE(gCurrentScene->GoToActivity(kMainMenuModule));
    Settle();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->Intro(), nullptr);
    EXPECT_TRUE(MenuBuilt());
    EXPECT_EQ(CaptionText(), "Guest");
    EXPECT_EQ(signIns, 1);

    // Nobody signed in any more: the return asks again.
    ASSERT_TRUE(gUserRoster->RemoveUser(gUserRoster->FindUser("Guest")));
    ASSERT_TRUE(gCurrentScene->GoToActivity(kGomokuModule));
    Settle();
    ASSERT_TRUE(gCurrentScene->GoToActivity(kMainMenuModule));
    Settle();
    EXPECT_EQ(signIns, 2);
    EXPECT_EQ(CaptionText(), "Guest");
}

TEST_F(MainMenuTest, SignInButtonCarriesTheCaptionDownWhileHeldAndAsksAgainAfterTheClick) {
    PlantSetting("Special", "Skip Main Menu", 1);
    PlantMenuLibrary();
    Start();
    ASSERT_TRUE(MenuBuilt());
    ASSERT_EQ(signIns, 1);
    const TPoint on{kSignInButton.position.x + 10, kSignInButton.position.y + 5};
    session.MoveMouse(on.x, on.y);
    session.Press(on.x, on.y);
    session.DispatchPending();
    EXPECT_EQ(Menu()->Caption()->Rect(), (TRect{91, 236, 549, 274}));
    session.Release(on.x, on.y);
    session.DispatchPending();
    EXPECT_EQ(Menu()->Caption()->Rect(), kCaptionRect);
    EXPECT_EQ(signIns, 1) << "1010 posts 1001: the dialog opens after the click";
    RunDeferredCalls();
    EXPECT_EQ(signIns, 2);
}

// The caption is a label on the sign-in button: a press on the name where both lie goes to the
// button.
TEST_F(MainMenuTest, APressOnTheNameReachesTheSignInButtonBeneath) {
    PlantSetting("Special", "Skip Main Menu", 1);
    PlantMenuLibrary(true, false, kFaceHeight); // the image reaches down under the caption
    Start();
    ASSERT_TRUE(MenuBuilt());
    ASSERT_EQ(signIns, 1);
    const TPoint on{kSignInButton.position.x + 20, kCaptionRect.top + 2}; // on the image and the caption
    session.Click(on.x, on.y);
    Settle();
    EXPECT_EQ(signIns, 2);
}

TEST_F(MainMenuTest, NooktopModeHasNoSignInButtonAndShowsTheChild) {
    platform::MakeHostDirectories(machine->HostPath("C:\\NOOK\\GU1"));
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOK\\NOOKTOP.EXE"), std::vector<uint8_t>(256001, 0x90));
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOK\\GU1\\CHILDREN.INF"), NooktopChildrenList(1, {{"Ann", "Lee", 3}}));
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOKTOP.SWP"), NooktopSwapBytes("C:\\NOOK", 0, 1, {"Ann", "Lee", 3}));
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus("C:\\NOOKTOP.SWP", status));
    ScopedNooktopClock clock([&] { return status.m_mtime; });
    PlantSetting("Special", "Skip Main Menu", 1);
    PlantMenuLibrary();
    Start();
    ASSERT_TRUE(gUserRoster->IsNooktopMode());
    EXPECT_TRUE(MenuBuilt());
    EXPECT_EQ(Menu()->FindButton(kCmdSignInButton), nullptr);
    EXPECT_EQ(CaptionText(), "Ann Lee");
    EXPECT_EQ(signIns, 0) << "the child desktop's child, no dialog";
}

TEST_F(MainMenuTest, QuitWhileNobodyIsSignedInEndsTheProgram) {
    int nobodies = 0;
    PlantMenuLibrary();
    Start();
    {
        ScopedChooseUserHook nobody([&](TUserRoster&, const std::string&) {
            ++nobodies;
            return std::string();
        });
        session.Click(600, 100); // ends the intro
        Settle();
    }
    EXPECT_EQ(nobodies, 1);
    EXPECT_EQ(signIns, 0);
    ASSERT_TRUE(MenuBuilt());
    EXPECT_FALSE(gUserRoster->IsSignedIn());
    EXPECT_EQ(CaptionText(), "");
    session.Click(kMainMenuButtons[3].position.x + kFaceWidth / 2, kMainMenuButtons[3].position.y + kFaceHeight / 2);
    session.DispatchPending();
    EXPECT_TRUE(session.QuitSeen());
}

// A button is hit on its image's pixels counted from the button's top-left, wherever the image is
// drawn: here the image is smaller than the face, drawn centred, and a click on its drawn far corner
// misses while one near the face's corner hits (the disc's images are as large as a face cell).
TEST_F(MainMenuTest, AButtonIsHitOnItsImageAtTheButtonsTopLeft) {
    PlantMenuLibrary();
    Start();
    Run(400);
    ASSERT_TRUE(MenuBuilt());
    const TPoint at = kMainMenuButtons[2].position; // Gomoku; its image is 20 px narrower and 8 px lower
    session.Click(at.x + kFaceWidth - 12, at.y + kFaceHeight - 6);
    Settle();
    ASSERT_NE(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentActivity->Code(), kMainMenuModule) << "the drawn image's far corner lies beyond the hit shape";
    session.Click(at.x + 5, at.y + 2);
    Settle();
    ASSERT_NE(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentActivity->Code(), kGomokuModule);
}

// The screen's composition in flat colours, whatever the disc's art: faces, images and caption where
// they belong.
class MainMenuGolden : public MainMenuTest {};

TEST_F(MainMenuGolden, MenuWithTheGuestSignedIn) {
    PlantSetting("Special", "Skip Main Menu", 1);
    PlantMenuLibrary();
    Start();
    Run(1000); // the fade up has ended
    // The picture as any later paint shows it (the first one happens while the screen is dark).
    const HWND view = Menu()->PlayPane()->Host()->ViewWindow();
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    const platform::Surface8 shot = platform::ScreenShot(0, 0, 640, 480);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "main-menu", shot), "");
}

// The menu a child sees: the program started from the built disc in the CD-ROM drive, with its own
// bitmaps, after the introduction has played to its end.
class MainMenuDiscGolden : public MainMenuTest {
protected:
    ~MainMenuDiscGolden() override {
        if (program)
            program->ExitInstance();
        program.reset();
    }
    // The program started from the built disc in the CD-ROM drive D: (settings planted before).
    void StartFromDisc() {
        platform::DriveInfo cd;
        cd.letter = 'D';
        cd.type = DRIVE_CDROM;
        cd.hostFolder = TSQ_DISC_DIR;
        cd.label = "TESSARY";
        machine->MountDrive(cd);
        world = std::make_unique<TGameWorld>();
        program = std::make_unique<CWApp>(*world);
        ASSERT_TRUE(program->InitApplication() && program->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
    }
    std::unique_ptr<CWApp> program;
};

TEST_F(MainMenuDiscGolden, TheBuiltDiscsMenuAfterTheIntroduction) {
    StartFromDisc();
    if (HasFatalFailure())
        return;
    session.DispatchPending();
    ASSERT_NE(Menu(), nullptr);
    ASSERT_NE(Menu()->Intro(), nullptr) << "the disc carries the introduction";
    Run(4000); // the introduction and the fade up have ended
    EXPECT_EQ(Menu()->Intro(), nullptr);
    ASSERT_TRUE(MenuBuilt());
    EXPECT_EQ(CaptionText(), "Guest");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    const HWND view = Menu()->PlayPane()->Host()->ViewWindow();
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    const platform::Surface8 shot = platform::ScreenShot(0, 0, 640, 480);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "main-menu-disc", shot), "");
}

// A click anywhere on the name sign of the built disc opens the sign-in; the child chosen there is
// signed in, named on the sign, and his folder is where saves and preferences go.
TEST_F(MainMenuDiscGolden, TheNameSignSignsAnotherChildIn) {
    PlantSetting("Special", "Skip Main Menu", 1);
    StartFromDisc();
    if (HasFatalFailure())
        return;
    Run(1000);
    ASSERT_TRUE(MenuBuilt());
    ASSERT_EQ(CaptionText(), "Guest");
    gUserRoster->AddUser("Ann");
    gUserRoster->AddUser("Bob");
    const std::string annFolder = gUserRoster->Entry(gUserRoster->FindUser("Ann")).folder.Str();
    const char* next[] = {"Ann", "Bob", "Ann"};
    int asked = 0;
    ScopedChooseUserHook choose([&](TUserRoster&, const std::string&) { return std::string(next[asked++ % 3]); });
    // The left end, the middle (on the name) and the right end of the sign.
    const TPoint points[] = {{kCaptionRect.left + 30, 245}, {320, 250}, {kCaptionRect.right - 30, 252}};
    for (const TPoint& at : points) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
        const int before = asked;
        session.Click(at.x, at.y);
        Settle();
        EXPECT_EQ(asked, before + 1);
    }
    EXPECT_EQ(CaptionText(), "Ann");
    EXPECT_EQ(gUserRoster->GetCurrentUserName(), "Ann");
    EXPECT_EQ(program->Settings().GetCurrentUser(), "Ann");
    EXPECT_EQ(gUserRoster->GetCurrentUserFolder(), annFolder);
    ASSERT_NE(gUserRoster->GetCurrentUserPrefs(), nullptr);
    EXPECT_TRUE(platform::FileExists(annFolder + "\\Prefs.dat"));
}

// The splash of the built disc as the program shows it while it starts: the picture in the colours
// the display has before any palette is realized.
TEST_F(MainMenuDiscGolden, TheBuiltDiscsSplash) {
    PlantSetting("Special", "Skip Splash Screen", 0);
    StartFromDisc();
    if (HasFatalFailure())
        return;
    // Before the first screen has come, the view already covers the screen whole.
    RECT view;
    GetWindowRect(GetDlgItem(program->m_hMainWnd, AFX_IDW_PANE_FIRST), &view);
    EXPECT_EQ(view, (RECT{0, 0, 640, 480}));
    HWND splash = FindWindow(kSplashClassName, nullptr);
    ASSERT_NE(splash, nullptr);
    UpdateWindow(program->m_hMainWnd);
    UpdateWindow(splash);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "splash-disc", platform::ScreenShot(0, 0, 640, 480)), "");
}

} // namespace
