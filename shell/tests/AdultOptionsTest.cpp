// The Adult Options dialog driven as a grown-up would: which controls may be used when, the user
// list's add, rename and remove, the self-registration check box, the volume choice and slider,
// its picture, and the grown-up's section in the running program (the menu command and a board's
// request), where removing the signed-in user brings back the sign-in.

#include <gtest/gtest.h>

#include "engine/foundation/PictureWriter.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/DeferredCall.h"
#include "framework/Board.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/machine/Profile.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Messages.h"
#include "shell/AdultOptions.h"
#include "shell/Application.h"
#include "shell/GameWorld.h"
#include "shell/InfoDialogs.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"
#include "support/NooktopFixtures.h"
#include "support/ShellFixture.h"
#include "support/UserDialogFixture.h"

namespace adult_options_test {

// Compared with FALSE so that the BOOL becomes a plain bool, which EXPECT_EQ can hold against a
// case's flag.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Base for the tests that need one modal run of the dialog. A test sets up the roster and
// `settings`, passes Run a step that works the open dialog, and reads `settings` again afterwards;
// the dialog and the test share that one object.
class AdultOptionsTest : public UserRosterDialogTest {
protected:
    // Runs the dialog; `step` acts on it and the dialog is closed after it.
    void Run(TUserRoster& roster, const std::function<void(HWND)>& step) {
        CAdultOptionsDlg dialog(roster, settings);
        platform::DialogScript script;
        // The step has to be queued before DoModal, which does not return until the dialog closes.
        // The captured references hold, since the step runs inside that call.
        script.Then(kAdultOptionsDialog, [&](HWND d) {
            step(d);
            // Input that the step left waiting, such as a key press, is served before the closing
            // click, so its effect is in the settings when Run returns.
            ServeDialogInput(d);
            platform::ClickDlgItem(d, IDCANCEL);
        });
        // The dialog ends with Cancel, yet tests find their changes kept: a change is applied when
        // it is made, and closing takes nothing back.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
};

// Opens the dialog with a stored Current User, checks which entry that selects and whether Rename
// and Remove fit it, then picks a user of the other kind and expects both buttons to flip.
TEST_F(AdultOptionsTest, UserButtonsFollowTheSelection) {
    struct Case {
        const char* current; // the setting Current User
        // The entry expected in the list, which need not equal the setting: "to" selects "Tom".
        const char* selected;
        // True when the selected entry may be renamed and removed, false for the guest. It also
        // decides whom the test picks next.
        bool mayChange;
    } cases[] = {
        {"Tom", "Tom", true},    {"Guest", "Guest", false}, {"guest", "guest", false}, // the guest in any letter case
        {"to", "Tom", true},     // no such user: the first that begins with it, in any letter case
        {"Zed", "Guest", false}, // none begins with it: the guest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // The roster of the previous case goes before a new one is made, so no reference to a
        // roster may be kept from one case to the next.
        DeleteUserRoster();
        // Roster adds "Guest" by itself, so this list holds the guest in two spellings, and the
        // second and third case each find their own.
        TUserRoster& roster = Roster({"Tom", "guest"});
        settings.SetCurrentUser(c.current);
        Run(roster, [&](HWND d) {
            EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), c.selected);
            EXPECT_TRUE(Enabled(d, kAdultAdd));
            EXPECT_TRUE(Enabled(d, kAdultAllowNewUsers));
            EXPECT_EQ(Enabled(d, kAdultRename), c.mayChange);
            EXPECT_EQ(Enabled(d, kAdultRemove), c.mayChange);
            // Choosing another user follows at once and becomes the setting.
            platform::SelectListItem(d, kAdultUserList, c.mayChange ? "Guest" : "Tom");
            ServeDialogInput(d);
            EXPECT_EQ(Enabled(d, kAdultRename), !c.mayChange);
            EXPECT_EQ(Enabled(d, kAdultRemove), !c.mayChange);
        });
        // The choice outlives the Cancel: the case that opens on "Tom" picks the guest and ends
        // with "Guest", while the one for "Zed" opens on the guest and ends with "Tom".
        EXPECT_EQ(settings.GetCurrentUser(), c.mayChange ? "Guest" : "Tom");
    }
}

TEST_F(AdultOptionsTest, WithoutASelectionRenameAndRemoveAreDisabledAndDoNothing) {
    TUserRoster& roster = Roster({});
    // Guest is there even when Roster is given no names, so it has to be removed to get an empty
    // list.
    ASSERT_TRUE(roster.RemoveUser(roster.FindUser("Guest")));
    Run(roster, [&](HWND d) {
        EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), std::vector<std::string>{});
        EXPECT_FALSE(Enabled(d, kAdultRename));
        EXPECT_FALSE(Enabled(d, kAdultRemove));
        // A disabled button cannot be clicked, so the commands are sent straight to the dialog.
        // This reaches the handlers, which have to cope with having no selection themselves.
        SendMessage(d, WM_COMMAND, MAKEWPARAM(kAdultRemove, BN_CLICKED), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(kAdultRename, BN_CLICKED), 0);
    });
    // Remove asks in a message box before it acts, so the absence of a box shows that it stopped
    // before the question.
    EXPECT_TRUE(BoxTexts().empty());
}

// The device owns every sample it is given and deletes it once the sound is done: each test sound
// is a sample of its own, so the slider's second sound does not play one the device has deleted.
TEST_F(AdultOptionsTest, EveryVolumeChangePlaysTheTestSoundOnTheDevice) {
    TUserRoster& roster = Roster({});
    // The application is here to open a sound device as the start-up does. The dialog still works
    // on the fixture's `settings`, not on those of the application.
    TGameWorld world;
    CWApp app(world);
    app.Settings().Reset();
    app.Settings().Read();
    ASSERT_TRUE(app.StartSound());
    CSoundDevice* device = app.SoundDevice();
    ASSERT_NE(device, nullptr);
    SetChanneledSoundDevice(device); // as the world's start does
    // The same number of channels as `playing` scans; the two have to change together, or a sound
    // could play on a channel that is not looked at.
    SetSoundChannelCount(8);
    const auto playing = [&] {
        int channels = 0;
        for (int c = 0; c < 8; ++c)
            channels += device->IsPlaying(c);
        return channels;
    };
    // The own volume has to be in use, since with the system volume a position sent by the slider
    // changes nothing.
    settings.SetUseSystemVolume(0);
    Run(roster, [&](HWND d) {
        // A position is a fifth of the volume, so these are 15, 20 and 25 percent, and 25 is what
        // the setting holds at the end.
        for (int position : {3, 4, 5}) {
            SendMessage(d, kScrollBarPositionMessage, WPARAM(position), 0);
            device->Service();
            // At least one rather than exactly one, because the sound of an earlier position may
            // still be playing on another channel.
            EXPECT_GE(playing(), 1) << device->ClassName() << ": the test sound at " << position * 5 << " %";
        }
    });
    EXPECT_EQ(settings.GetVolume(), 25);
    SetChanneledSoundDevice(nullptr); // the application closes its device
}

// Plants the files of a child desktop on the scratch machine. The roster then takes its users from
// the desktop's list, and the dialog must not let them be changed, while the volume remains the
// program's own.
TEST_F(AdultOptionsTest, NooktopModeLocksTheUsersButNotTheVolume) {
    platform::MakeHostDirectories(machine->HostPath("C:\\NOOK\\GU1"));
    // NooktopLayoutFor takes a size as well as the swap file's contents; the 256001 bytes here go
    // with a CHILDREN.INF in the folder GU1.
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOK\\NOOKTOP.EXE"), std::vector<uint8_t>(256001, 0x90));
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOK\\GU1\\CHILDREN.INF"),
                                  NooktopChildrenList(2, {{"Ann", "Lee", 3}, {"Bo", "Kim", 4}}));
    platform::WriteHostFileAtomic(machine->HostPath("C:\\NOOKTOP.SWP"), NooktopSwapBytes("C:\\NOOK", 0, 1, {"Ann", "Lee", 3}));
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus("C:\\NOOKTOP.SWP", status));
    // The clock gives the swap file's own time of change, so the file looks just written however
    // long the test takes. `status` is captured by reference and has to outlive the clock.
    ScopedNooktopClock clock([&] { return status.m_mtime; });
    // Made directly and not through Roster, because the users have to come from the planted list.
    // The files and the clock must be in place by now.
    TUserRoster& roster = *CreateUserRoster(kPrefsCreator, kPrefsType, settings);
    ASSERT_TRUE(roster.IsNooktopMode());
    settings.SetUseSystemVolume(0);
    settings.SetVolume(30);
    Run(roster, [&](HWND d) {
        EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), (std::vector<std::string>{"Ann Lee", "Bo Kim"}));
        for (int id : {kAdultAllowNewUsers, kAdultAdd, kAdultRename, kAdultRemove})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, kAdultVolumeSlider));
        // The key goes to the window that has the focus, so the slider must have it first.
        SetFocus(GetDlgItem(d, kAdultVolumeSlider));
        platform::PressKey(VK_RIGHT);
    });
    // Run serves the key after the step: 30 is position 6, one step to the right is 7, and 7 times
    // 5 is 35.
    EXPECT_EQ(settings.GetVolume(), 35);
}

TEST_F(AdultOptionsTest, VolumeMovesInStepsOfFiveOnlyWithTheOwnVolume) {
    TUserRoster& roster = Roster({});
    settings.SetUseSystemVolume(0);
    // Chosen because it is no multiple of five: the slider opens at 47 / 5 = 9, rounded down.
    settings.SetVolume(47);
    Run(roster, [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, kAdultOwnVolume), BST_CHECKED);
        EXPECT_TRUE(Enabled(d, kAdultVolumeSlider));
        EXPECT_EQ(SendDlgItemMessage(d, kAdultVolumeSlider, SBM_GETPOS, 0, 0), 9);
        SetFocus(GetDlgItem(d, kAdultVolumeSlider));
        platform::PressKey(VK_RIGHT);
        platform::PressKey(VK_LEFT);
        ServeDialogInput(d);
        // One step right and one left come back to position 9, but the setting is now 9 times 5 =
        // 45. Moving the slider drops the remainder of 2.
        EXPECT_EQ(settings.GetVolume(), 45);
        // The system's volume: the slider is disabled and a position it sends changes nothing.
        platform::ClickDlgItem(d, kAdultSystemVolume);
        ServeDialogInput(d);
        EXPECT_EQ(settings.GetUseSystemVolume(), 1);
        EXPECT_FALSE(Enabled(d, kAdultVolumeSlider));
        // The disabled slider would take no key, so its message is sent to the dialog by hand. The
        // handler itself must ignore it while the system's volume is chosen.
        SendMessage(d, kScrollBarPositionMessage, 3, 0);
        EXPECT_EQ(settings.GetVolume(), 45);
        platform::ClickDlgItem(d, kAdultOwnVolume);
        ServeDialogInput(d);
        EXPECT_EQ(settings.GetUseSystemVolume(), 0);
        EXPECT_TRUE(Enabled(d, kAdultVolumeSlider));
        // The same message as before is now accepted, and position 3 gives 15.
        SendMessage(d, kScrollBarPositionMessage, 3, 0);
        EXPECT_EQ(settings.GetVolume(), 15);
    });
}

TEST_F(AdultOptionsTest, WithoutAVolumeControlOnlyTheSystemVolumeCanBeChosen) {
    // A null output stands for a machine without a sound card for as long as `none` lives, so it
    // is declared before the dialog runs.
    platform::ScopedAudioOutput none{nullptr};
    TUserRoster& roster = Roster({});
    Run(roster, [&](HWND d) {
        EXPECT_FALSE(Enabled(d, kAdultOwnVolume));
        EXPECT_EQ(IsDlgButtonChecked(d, kAdultSystemVolume), BST_CHECKED);
        EXPECT_FALSE(Enabled(d, kAdultVolumeSlider));
    });
}

TEST_F(AdultOptionsTest, CheckBoxDecidesWhetherChildrenMayAddThemselves) {
    TUserRoster& roster = Roster({});
    settings.SetCanAddUsers(1);
    // Written here so that the dirty flag checked at the end can come from nothing but the click
    // in the dialog.
    settings.Write(); // clean
    ASSERT_FALSE(settings.IsDirty());
    Run(roster, [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, kAdultAllowNewUsers), BST_CHECKED);
        platform::ClickDlgItem(d, kAdultAllowNewUsers);
    });
    EXPECT_EQ(settings.GetCanAddUsers(), 0);
    // The click changes the settings in memory; the flag shows that they still wait to be written.
    EXPECT_TRUE(settings.IsDirty());
}

// Rename and Add open dialogs of their own, so this test queues three steps itself instead of
// using Run, which has room for one.
TEST_F(AdultOptionsTest, AddAndRenameSelectTheNewName) {
    TUserRoster& roster = Roster({"Tom"});
    settings.SetCurrentUser("Tom");
    CAdultOptionsDlg dialog(roster, settings);
    platform::DialogScript script;
    // The steps stand in the order in which the dialogs open. The first is still running while the
    // other two are carried out, because its clicks open them.
    script
        .Then(kAdultOptionsDialog,
              [&](HWND d) {
                  platform::ClickDlgItem(d, kAdultRename);
                  // When this returns, the rename dialog has been opened, answered and closed, so
                  // the list can be checked at once.
                  ServeDialogInput(d);
                  EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), (std::vector<std::string>{"Guest", "Tim"}));
                  EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), "Tim");
                  platform::ClickDlgItem(d, kAdultAdd);
                  ServeDialogInput(d);
                  EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), (std::vector<std::string>{"Guest", "Tim", "Zoe"}));
                  EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), "Zoe");
                  EXPECT_TRUE(Enabled(d, kAdultRemove));
                  platform::ClickDlgItem(d, IDCANCEL);
              })
        .Then(kRenameUserDialog,
              [](HWND d) {
                  EXPECT_EQ(platform::DlgItemText(d, kUserNameEdit), "Tom");
                  // The typed name replaces "Tom" instead of joining it, which needs the old text
                  // to be selected when the dialog opens.
                  platform::TypeText("Tim");
                  platform::ClickDlgItem(d, IDOK);
              })
        .Then(kAddUserDialog, [](HWND d) {
            platform::TypeText("Zoe");
            platform::ClickDlgItem(d, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The result of DoModal does not tell whether the inner dialogs came up; an empty script does.
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Guest", "Tim", "Zoe"}));
    // A rename changes the name and leaves the folder where it is, so the files in it stay with
    // the child.
    EXPECT_EQ(roster.Entry(roster.FindUser("Tim")).folder.Str(), "C:\\TSQ\\Kid00001") << "renamed in its folder";
}

// Tries to remove the same user twice, first with No and then with Yes. The list is filled anew
// both times, and the selection goes to its first entry.
TEST_F(AdultOptionsTest, RemoveAsksAndRefreshesTheListWhateverTheAnswer) {
    TUserRoster& roster = Roster({"Ann", "Tom"});
    settings.SetCurrentUser("Tom");
    Run(roster, [&](HWND d) {
        // The answer has to be queued before the click, because the box opens and closes while the
        // click is being served.
        session.Backend().ScriptMessageBoxAnswer(IDNO);
        platform::ClickDlgItem(d, kAdultRemove);
        ServeDialogInput(d);
        EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), (std::vector<std::string>{"Ann", "Guest", "Tom"}));
        EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), "Ann") << "the first entry";
        // After the No the selection stands on "Ann". Without choosing "Tom" again, the second
        // Remove would be about the wrong user.
        platform::SelectListItem(d, kAdultUserList, "Tom");
        session.Backend().ScriptMessageBoxAnswer(IDYES);
        platform::ClickDlgItem(d, kAdultRemove);
        ServeDialogInput(d);
        EXPECT_EQ(platform::ListItemTexts(d, kAdultUserList), (std::vector<std::string>{"Ann", "Guest"}));
        EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), "Ann");
    });
    ASSERT_EQ(session.Backend().MessageBoxCalls().size(), 2u);
    for (const auto& call : session.Backend().MessageBoxCalls()) {
        EXPECT_EQ(call.text, kConfirmRemoveMessage);
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter at once removes nobody.
        EXPECT_EQ(call.flags, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    }
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Ann", "Guest"}));
    // The folder of Tom, the second name given to Roster. Removing a user deletes the folder as
    // well as the entry in the list.
    EXPECT_FALSE(platform::HostPathExists(machine->HostPath("C:\\TSQ\\Kid00002")));
}

TEST_F(AdultOptionsTest, HelpMenuRunsTheInformationDialogsOverIt) {
    TUserRoster& roster = Roster({});
    CAdultOptionsDlg dialog(roster, settings);
    // Used for both information dialogs: while one is open, the Adult Options dialog beneath it
    // has to be disabled. They differ in the button that closes them.
    const auto overAdultOptions = [](HWND d, int close) {
        EXPECT_FALSE(IsWindowEnabled(platform::RequireDialog(kAdultOptionsDialog)));
        platform::ClickDlgItem(d, close);
    };
    platform::DialogScript script;
    script
        .Then(kAdultOptionsDialog,
              [](HWND d) {
                  // SendMessage returns after the modal dialog it opens has closed, so the two
                  // dialogs come one after the other and never together.
                  SendMessage(d, WM_COMMAND, kCmdSystemInformation, 0);
                  SendMessage(d, WM_COMMAND, kCmdAbout, 0);
                  EXPECT_TRUE(IsWindowEnabled(d));
                  platform::ClickDlgItem(d, IDCANCEL);
              })
        .Then(kSystemInfoDialog, [&](HWND d) { overAdultOptions(d, IDCANCEL); })
        .Then(kAboutDialog, [&](HWND d) { overAdultOptions(d, IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{kAdultOptionsDialog, kSystemInfoDialog, kAboutDialog}));
}

// Adds nothing to the fixture, but gives the picture test a suite name of its own that a test
// filter can pick or leave out.
class AdultOptionsGolden : public AdultOptionsTest {};

TEST_F(AdultOptionsGolden, UsersAndTheOwnVolume) {
    TUserRoster& roster = Roster({"Ann", "Tom"});
    settings.SetCurrentUser("Tom");
    settings.SetUseSystemVolume(0);
    settings.SetVolume(60);
    Run(roster, [&](HWND d) {
        // The window is painted and the waiting messages are served before the shot, or it could
        // show controls that are not yet drawn.
        UpdateWindow(d);
        session.DispatchPending();
        RECT r;
        GetWindowRect(d, &r);
        // The comparison gives an empty text when the pictures agree; any other text is shown as
        // the reason of the failure.
        EXPECT_EQ(platform::CompareWithGolden(__FILE__, "adult-options", platform::ScreenShot(r.left, r.top, r.right, r.bottom)),
                  "");
    });
}

// --- In the running program ------------------------------------------------------------------------

constexpr uint8_t kMenuColours = 16;

// A picture of one colour: its pixels hold 16 + `colour`, so colour 2 is stored as 18.
std::vector<uint8_t> Block(uint8_t colour, int32_t w, int32_t h) {
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), uint8_t(kMenuColours + colour));
    return WriteImg(pixels.data(), w, h);
}

// Runs the program itself on the scratch machine. The constructor plants settings, a library and a
// user; Start makes the world and the application. Start is a separate call because the sign-in
// dialog comes up during it, and a test has to queue the step that answers it first.
class AdultSectionEndToEnd : public ShellTest {
protected:
    AdultSectionEndToEnd() {
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Skip Main Menu", 1);
        PlantSetting("Special", "Sound SAL", 0);
        PlantSetting("General", "Current User", "Ann");
        RegisterMainMenuModule();
        // A small library with the palette, the background and the five buttons of the main menu.
        // The palette may be all black, since these tests do not compare the screen.
        TElfWriter writer;
        RGBQUAD colours[256] = {};
        writer.Add('PAL ', kMainMenuPalette, WritePal(colours, 256));
        writer.Add('IMG ', kMainMenuBackground, Block(1, 640, 480));
        for (const TMainMenuButtonLayout& spec :
             {kMainMenuButtons[0], kMainMenuButtons[1], kMainMenuButtons[2], kMainMenuButtons[3], kSignInButton}) {
            writer.Add('IMG ', spec.face, Block(2, 120, 20));
            writer.Add('IMG ', spec.image, Block(3, 40, 12));
        }
        EXPECT_TRUE(CreateFolderTree("C:\\Data"));
        writer.WriteFile(machine->HostPath("C:\\Data\\KESTREL.ELF"));
        // A user is a folder with a TSQKID.INI that holds the name, so these two lines give the
        // roster Ann.
        EXPECT_TRUE(CreateFolderTree("C:\\TSQ\\Kid00001"));
        EXPECT_TRUE(WritePrivateProfileString("UserInfo", "Name", "Ann", "C:\\TSQ\\Kid00001\\TSQKID.INI"));
    }
    // ExitInstance comes first, then the application goes, and the world last, since the
    // application refers to it. `app` is null when a test never reached Start.
    ~AdultSectionEndToEnd() override {
        if (app)
            app->ExitInstance();
        app.reset();
        world.reset();
    }
    void Start() {
        world = std::make_unique<TGameWorld>();
        app = std::make_unique<TTestApp>(*world);
        // A failed ASSERT leaves Start but not the test that called it, so a test checks for
        // itself what it needs next.
        ASSERT_TRUE(app->InitApplication() && app->InitInstance());
        Settle();
    }
    // Messages can lead to deferred calls and these to new messages, so both are served in turn.
    // Four rounds are a fixed number, not a check that nothing is left; a longer chain would need
    // more.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            session.DispatchPending();
            RunDeferredCalls();
        }
    }
    // Null while another kind of activity is current, or none.
    TMainMenuModule* Menu() const { return dynamic_cast<TMainMenuModule*>(gCurrentActivity); }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<TTestApp> app;
};

TEST_F(AdultSectionEndToEnd, RemovingTheSignedInUserBringsBackTheSignIn) {
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [](HWND d) {
        // The sign-in dialog proposes the user named in the planted setting Current User.
        EXPECT_EQ(platform::SelectedItemText(d, kChooseUserList), "Ann");
        platform::ClickDlgItem(d, IDOK);
    });
    Start();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->Caption()->Text(), "Ann");

    script
        .Then(kAdultOptionsDialog,
              [&](HWND d) {
                  EXPECT_EQ(platform::SelectedItemText(d, kAdultUserList), "Ann");
                  session.Backend().ScriptMessageBoxAnswer(IDYES);
                  platform::ClickDlgItem(d, kAdultRemove);
                  ServeDialogInput(d);
                  platform::ClickDlgItem(d, IDCANCEL);
              })
        .Then(kChooseUserDialog, [](HWND d) {
            EXPECT_EQ(platform::ListItemTexts(d, kChooseUserList), std::vector<std::string>{"Guest"});
            platform::ClickDlgItem(d, IDOK);
        });
    // The View menu's Adult Section.
    PostMessage(app->m_hMainWnd, WM_COMMAND, kCmdParentSection, 0);
    Settle();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(gUserRoster->Names(), std::vector<std::string>{"Guest"});
    EXPECT_TRUE(gUserRoster->IsSignedIn());
    EXPECT_EQ(Menu()->Caption()->Text(), "Guest");
}

TEST_F(AdultSectionEndToEnd, BoardRequestOpensTheSectionOverTheScreenAndExitEndsTheProgram) {
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [](HWND d) { platform::ClickDlgItem(d, IDOK); });
    Start();
    TActivity* screen = gCurrentActivity;
    // No closing click follows the command: Exit has to end the modal dialog by itself, or Settle
    // would not return.
    script.Then(kAdultOptionsDialog, [](HWND d) {
        // The dialog's menu: File, Exit.
        SendMessage(d, WM_COMMAND, kCmdExit, 0);
    });
    // The code is accepted like that of a screen, but it opens a dialog and the current activity
    // stays what it was.
    EXPECT_TRUE(world->GoToActivity(kAdultSectionCode));
    Settle();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(script.Opened().back(), kAdultOptionsDialog);
    EXPECT_TRUE(session.QuitSeen());
    EXPECT_EQ(gCurrentActivity, screen) << "no screen is made for the request";
}

// Help > Contents of the dialog's own menu: the help viewer opens over the dialog, which gets the
// focus back when the viewer closes.
TEST_F(AdultSectionEndToEnd, HelpFromItsMenuShowsOverItAndGivesItTheFocusBack) {
    ASSERT_TRUE(CreateFolderTree("C:\\TSQ"));
    // The first line marks the format, and the title becomes the caption of the viewer, which is
    // checked below.
    const std::string help = "TSQ-HELP 1\n@title Tessary Help\n@topic Users\nAdd, rename and remove them.\n";
    platform::WriteHostFileAtomic(machine->HostPath("C:\\TSQ\\TSQ4.HLP"), help.data(), help.size());
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [](HWND d) { platform::ClickDlgItem(d, IDOK); });
    Start();
    script
        .Then(kAdultOptionsDialog,
              [&](HWND d) {
                  // The viewer is opened, checked and closed within this call, so the next lines
                  // see the dialog as it is afterwards.
                  SendMessage(d, WM_COMMAND, kCmdHelpContents, 0);
                  EXPECT_TRUE(IsWindowEnabled(d));
                  EXPECT_EQ(GetActiveWindow(), d) << "the dialog is active again";
                  platform::ClickDlgItem(d, IDCANCEL);
              })
        .Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
            EXPECT_EQ(GetWindowTextString(viewer), "Tessary Help");
            HWND adult = platform::RequireDialog(kAdultOptionsDialog);
            EXPECT_EQ(GetParent(viewer), adult) << "the viewer belongs to the dialog that asked";
            EXPECT_FALSE(IsWindowEnabled(adult));
            platform::PressKey(VK_ESCAPE);
        });
    PostMessage(app->m_hMainWnd, WM_COMMAND, kCmdParentSection, 0);
    Settle();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{kChooseUserDialog, kAdultOptionsDialog, platform::kHelpViewerTemplate}));
}

// A board that counts its suspends and resumes.
class CountingBoard : public CBoard {
public:
    // The overrides give fixed answers; the two counters are what the test reads.
    CountingBoard() : CBoard(1, 1, 0, nullptr) {}
    int32_t BlocksRandomActions() override { return 0; }
    int32_t IsGameOver() override { return 0; }
    int16_t GetSideToMove() override { return 1; }
    void InitializePlayers(int32_t) override {}
    void ResumePlay() override {}
    void PausePlay() override {}
    int32_t IsGameInProgress() override { return 1; }
    void NotifyTeacherOfState() override {}
    TMoveHistory* GetHistory() override { return nullptr; }
    TGameModule* GetModule() override { return nullptr; }
    int16_t GetWinner() override { return 0; }
    void SuspendEverything() override { ++suspends; }
    void ResumeEverything() override { ++resumes; }
    int suspends = 0;
    int resumes = 0;
};

TEST_F(AdultSectionEndToEnd, InAGameTheBoardRestsWhileTheDialogRunsAndResumesOnEveryWayOut) {
    RegisterTestModule(kGomokuModule);
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [](HWND d) { platform::ClickDlgItem(d, IDOK); });
    Start();
    ASSERT_TRUE(world->GoToActivity(kGomokuModule));
    Settle();
    ASSERT_EQ(gCurrentActivity->Code(), kGomokuModule);
    // The board is handed to nobody: making it is enough for the frame's command to find it.
    CountingBoard board;

    script.Then(kAdultOptionsDialog, [&](HWND d) {
        // Checked while the dialog is open: the board is at rest and has not been resumed too
        // early.
        EXPECT_EQ(board.suspends, 1);
        EXPECT_EQ(board.resumes, 0);
        platform::ClickDlgItem(d, IDCANCEL);
    });
    PostMessage(app->m_hMainWnd, WM_COMMAND, kCmdParentSection, 0);
    Settle();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(board.resumes, 1);

    // A dialog that fails still leaves the game running.
    script.Then(kAdultOptionsDialog, [](HWND) { throw CNotSupportedException(); });
    // Called on the frame instead of being posted, so that the exception comes straight back to
    // the test.
    EXPECT_THROW(app->Frame()->OnParentSection(), CNotSupportedException);
    EXPECT_EQ(board.suspends, 2);
    // The second resume has to happen while the exception is on its way out; otherwise this would
    // still be 1 and the game would stay at rest.
    EXPECT_EQ(board.resumes, 2);
    EXPECT_TRUE(IsWindowEnabled(app->m_hMainWnd));

    // While a modal pane (a save prompt) is open the command does nothing.
    TPane prompt('Prmt', nullptr, TRect{0, 0, 10, 10}, nullptr);
    // The pane lives on the stack, so the global pointer is cleared right after the call, before
    // it could outlive the pane.
    gModalPane = &prompt;
    app->Frame()->OnParentSection();
    gModalPane = nullptr;
    // Still 2: the command gave up before it touched the board, and no step for a dialog had been
    // queued.
    EXPECT_EQ(board.suspends, 2);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(gCurrentActivity->Code(), kGomokuModule) << "the signed-in user is still there";
}

} // namespace adult_options_test
