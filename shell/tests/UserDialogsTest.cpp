// The user dialogs driven as a user would: Add User's and Rename User's name checks with their
// messages, Choose User's preselection, choice, nested Add Name, Esc and Quit, their pictures, and
// a first start in which a user is added through the dialogs and signed in on the main menu.

#include <gtest/gtest.h>

#include "engine/foundation/PictureWriter.h"
#include "engine/stage/DeferredCall.h"
#include "platform/machine/Profile.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Messages.h"
#include "shell/MainMenu.h"
#include "shell/ProgramSettings.h"
#include "shell/UserDialogs.h"
#include "shell/UserRoster.h"
#include "support/ShellFixture.h"
#include "support/UserDialogFixture.h"

namespace user_dialogs_test {

// EM_GETSEL packs the start of the selection into the low word of its result and the end, one past
// the last selected character, into the high word. With "Tom" wholly selected this gives {0, 3}.
// Sixteen bits are enough here because the edit takes at most 20 characters.
std::pair<int, int> Selection(HWND dialog, int id) {
    const LRESULT sel = SendDlgItemMessage(dialog, id, EM_GETSEL, 0, 0);
    return {LOWORD(sel), HIWORD(sel)};
}

class UserDialogsTest : public UserRosterDialogTest {
protected:
    std::string StoredName(const std::string& folder) {
        return platform::ReadProfileString("UserInfo", "Name", "<none>", folder + "\\TSQKID.INI");
    }
    // Queues one OK for each message box a test expects. The tests call it before the click or key
    // that raises the box, because a message box is modal and holds up the dialog until it is
    // answered.
    void AnswerBoxes(int count) {
        for (int i = 0; i < count; ++i)
            session.Backend().ScriptMessageBoxAnswer(IDOK);
    }
};

TEST_F(UserDialogsTest, AddUserChecksTheNameAgainstTheRoster) {
    // A row sets either refusal or added, and the other is null. "  Tom " is refused because it is
    // compared without its outer blanks, while of the 25 letters typed in the last row the first
    // 20, up to "t", are kept.
    struct Case {
        const char* typed;
        const char* refusal; // null: accepted
        const char* added;
    } cases[] = {
        {"", kInvalidNameMessage, nullptr},   {"    ", kInvalidNameMessage, nullptr},
        {"Tom", kNameUsedMessage, nullptr},   {"  Tom ", kNameUsedMessage, nullptr},
        {"Guest", kNameUsedMessage, nullptr}, {"tom", nullptr, "tom"}, // another letter case is another user
        {"  Ann Lee  ", nullptr, "Ann Lee"},  {"Abcdefghijklmnopqrstuvwxy", nullptr, "Abcdefghijklmnopqrst"}, // the edit takes 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // The roster goes before the folder of the user it may still hold, and both go before the
        // next roster is made. A user left from an accepted row would spoil the counts of 2 and 3
        // checked below.
        DeleteUserRoster();
        DeleteFolderTree("C:\\TSQ\\Kid00002"); // the last case's user
        TUserRoster& roster = Roster({"Tom"});
        // The texts of the boxes pile up over all rows of the loop, so the length is noted here
        // and the row's own boxes are cut out after the dialog has closed.
        const size_t boxesBefore = BoxTexts().size();
        CAddUserDlg dialog(roster);
        platform::DialogScript script;
        // The step runs inside DoModal below, once the dialog is open. It captures by reference,
        // so the row, the roster and the dialog object have to outlive that call, which they do
        // within one turn of the loop.
        script.Then(kAddUserDialog, [&](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, kUserNameEdit));
            EXPECT_EQ(SendDlgItemMessage(d, kUserNameEdit, EM_GETLIMITTEXT, 0, 0), 20);
            platform::TypeText(c.typed);
            if (c.refusal)
                AnswerBoxes(1);
            platform::ClickDlgItem(d, IDOK);
            // The click has to be handled before anything is checked, since the checks below
            // describe the dialog as it stands after its answer to OK.
            ServeDialogInput(d);
            // An accepted name ends the dialog, so its window must not be asked for anything more.
            // That it closed with the right result is checked after DoModal.
            if (!c.refusal)
                return;
            // Still open, the name selected in the edit for another try.
            EXPECT_EQ(platform::FindOpenDialog(kAddUserDialog), d);
            EXPECT_EQ(GetFocus(), GetDlgItem(d, kUserNameEdit));
            // The length comes from the edit itself and not from the typed text, so the check
            // holds for whatever the edit shows after a refusal. For the empty name it is 0 and
            // the expected selection is {0, 0}.
            const int length = static_cast<int>(platform::DlgItemText(d, kUserNameEdit).size());
            EXPECT_EQ(Selection(d, kUserNameEdit), std::make_pair(0, length));
            // The refused dialog is still running, and DoModal would not return without this. Esc
            // also gives the IDCANCEL that the refusal branch expects.
            platform::PressKey(VK_ESCAPE);
        });
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(script.StepsLeft(), 0u);
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
        if (c.refusal) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(boxes, std::vector<std::string>{c.refusal});
            // Guest and Tom: the roster has a guest although the test named just Tom. An accepted
            // name makes it 3.
            EXPECT_EQ(roster.Count(), 2);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(dialog.Name(), c.added);
            // This has to be an ASSERT: FindUser answers -1 for a name it doesn't have, and the
            // next line would use that as a position.
            ASSERT_GE(roster.FindUser(c.added), 0);
            // The name must agree in three places: the dialog's result, the roster's entry and the
            // file in the new user's folder.
            EXPECT_EQ(StoredName(roster.Entry(roster.FindUser(c.added)).folder.Str()), c.added);
            EXPECT_EQ(roster.Count(), 3);
        }
    }
}

// One dialog serves both tries. The refusal leaves "Tom" selected, so the second name can be typed
// straight over it without clearing the edit first.
TEST_F(UserDialogsTest, RefusedNameIsReplacedByTheNextTry) {
    TUserRoster& roster = Roster({"Tom"});
    CAddUserDlg dialog(roster);
    platform::DialogScript script;
    script.Then(kAddUserDialog, [&](HWND d) {
        AnswerBoxes(1);
        platform::TypeText("Tom");
        platform::PressKey(VK_RETURN); // the default button
        // Without this the letters of the second name could arrive before the refusal has been
        // answered and the old name selected for replacement.
        ServeDialogInput(d);
        platform::TypeText("Bea"); // replaces the selected name
        platform::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Exactly one box: the second try raises none.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNameUsedMessage});
    EXPECT_EQ(dialog.Name(), "Bea");
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Bea", "Guest", "Tom"}));
    // Two folder numbers, 00000 and 00001, are taken by Guest and Tom, so the third user gets
    // 00002.
    EXPECT_EQ(roster.Entry(roster.FindUser("Bea")).folder.Str(), "C:\\TSQ\\Kid00002");
}

// A user folder that cannot be made is reported over the dialog, which stays open for another try.
TEST_F(UserDialogsTest, AddUserReportsAFolderThatCannotBeMadeAndStaysOpen) {
    // The roster is made while the program's folder is still usable, so Guest and Tom have their
    // folders and just the new user's folder fails.
    TUserRoster& roster = Roster({"Tom"});
    // The program's folder is a file from now on, so no user folder can be made beside it.
    machine->SetModuleFileName("C:\\Blocked\\TSQ.EXE");
    platform::WriteHostFileAtomic(machine->HostPath("C:\\Blocked"), std::vector<uint8_t>{1});
    CAddUserDlg dialog(roster);
    platform::DialogScript script;
    script.Then(kAddUserDialog, [&](HWND d) {
        AnswerBoxes(1);
        platform::TypeText("Bea");
        platform::ClickDlgItem(d, IDOK);
        ServeDialogInput(d);
        EXPECT_EQ(platform::FindOpenDialog(kAddUserDialog), d);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kUserNameEdit));
        // "Bea" has three letters, so {0, 3} is the whole name. It stays in the edit just as after
        // a refused name.
        EXPECT_EQ(Selection(d, kUserNameEdit), std::make_pair(0, 3));
        platform::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The operation could not be completed because of a file access error."});
    // A failed folder must leave no half-added entry in the roster.
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Guest", "Tom"}));
}

// The rename dialog checks a name and hands it back through Name(), but leaves the roster as it
// was. Whoever opens the dialog has to pass the result on to the roster.
TEST_F(UserDialogsTest, RenameUserShowsTheNameRefusesItselfAndAddsNobody) {
    TUserRoster& roster = Roster({"Tom"});
    CRenameUserDlg dialog(roster);
    dialog.SetName("Tom");
    platform::DialogScript script;
    script.Then(kRenameUserDialog, [&](HWND d) {
        EXPECT_EQ(platform::DlgItemText(d, kUserNameEdit), "Tom");
        AnswerBoxes(1);
        // The user's present name is in the roster and so counts as used. Confirming the dialog
        // unchanged is therefore refused like another user's name would be.
        platform::ClickDlgItem(d, IDOK); // renaming to the same name
        ServeDialogInput(d);
        EXPECT_EQ(Selection(d, kUserNameEdit), std::make_pair(0, 3));
        // The whole name is selected, so typing replaces it, and the blank at the end is trimmed:
        // "Tommy " comes back as "Tommy".
        platform::TypeText("Tommy ");
        platform::ClickDlgItem(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNameUsedMessage});
    EXPECT_EQ(dialog.Name(), "Tommy");
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Guest", "Tom"})) << "the caller renames";

    // On Cancel the typed "Zed" is dropped and Name() still gives what SetName put in.
    CRenameUserDlg cancelled(roster);
    cancelled.SetName("Tom");
    platform::DialogScript again;
    again.Then(kRenameUserDialog, [](HWND d) {
        platform::TypeText("Zed");
        platform::ClickDlgItem(d, IDCANCEL);
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.Name(), "Tom");
}

TEST_F(UserDialogsTest, ChooseUserPreselectsTheExactNameElseTheFirstThatBeginsWithItElseTheGuest) {
    // The entries stand in byte order: Abe, Guest, Tom, Tommy, tom. "Tomm" matches none exactly,
    // and the first entry beginning with it is Tommy. "tom" has an exact entry, which goes before
    // the earlier Tom that would match without regard to case.
    struct Case {
        const char* initial;
        bool removeGuest;
        const char* selected;
    } cases[] = {
        {"Tom", false, "Tom"},    {"tom", false, "tom"}, {"Tommy", false, "Tommy"}, // the exact entry, letter case counting
        {"Tomm", false, "Tommy"}, // a user since renamed: the entry beginning with it
        {"TOMM", false, "Tommy"}, // the beginning in any letter case
        {"Zed", false, "Guest"},  // a user since removed
        {"Zed", true, "Abe"},     // no guest: the first entry
        {"", false, "Abe"},       // every entry begins with nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + (c.removeGuest ? " without the guest" : ""));
        // A new roster for each row matters most after the row that removes the guest: that one
        // lists four entries, and the row after it expects five again.
        DeleteUserRoster();
        DeleteFolderTree("C:\\TSQ\\Kid00000");
        TUserRoster& roster = Roster({"tom", "Tommy", "Tom", "Abe"});
        if (c.removeGuest) {
            // With the guest still there "Zed" would select him, and the row would not reach the
            // last fallback, the first entry.
            ASSERT_TRUE(roster.RemoveUser(roster.FindUser("Guest")));
        }
        CChooseUserDlg dialog;
        dialog.SetUsers(&roster);
        dialog.SetChosenName(c.initial);
        std::vector<std::string> listed;
        platform::DialogScript script;
        script.Then(kChooseUserDialog, [&](HWND d) {
            // The list is read while the dialog is open, since its controls are gone once DoModal
            // has returned.
            listed = platform::ListItemTexts(d, kChooseUserList);
            // OK is clicked without touching the list, so the chosen name is the preselected one.
            platform::ClickDlgItem(d, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.ChosenName(), c.selected);
        EXPECT_EQ(listed.size(), static_cast<size_t>(c.removeGuest ? 4 : 5));
    }
}

TEST_F(UserDialogsTest, ChooseUserTakesTheClickedNameByOkOrDoubleClickAndEscKeepsTheFirst) {
    // One roster serves all rows, because none of the actions changes it. The dialog is made anew
    // for each row, so that the choice starts from "Ann" again.
    TUserRoster& roster = Roster({"Ann", "Bob"});
    struct Case {
        const char* what;
        // Each row carries its own input. The comma in the lambdas runs the selection first and
        // the closing click or key second, and the double-click row needs no second part because
        // it closes the dialog itself.
        std::function<void(HWND)> act;
        INT_PTR result;
        const char* chosen;
    } cases[] = {
        {"OK", [](HWND d) { platform::SelectListItem(d, kChooseUserList, "Bob"), platform::ClickDlgItem(d, IDOK); }, IDOK, "Bob"},
        {"double-click", [](HWND d) { platform::SelectListItem(d, kChooseUserList, "Bob", true); }, IDOK, "Bob"},
        {"Enter", [](HWND d) { platform::SelectListItem(d, kChooseUserList, "Guest"), platform::PressKey(VK_RETURN); }, IDOK,
         "Guest"},
        {"Esc", [](HWND d) { platform::SelectListItem(d, kChooseUserList, "Bob"), platform::PressKey(VK_ESCAPE); }, IDCANCEL,
         "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CChooseUserDlg dialog;
        dialog.SetUsers(&roster);
        dialog.SetChosenName("Ann");
        platform::DialogScript script;
        script.Then(kChooseUserDialog, c.act);
        EXPECT_EQ(dialog.DoModal(), c.result);
        // In the Esc row Bob is selected in the list and yet Ann is the answer: a selection
        // becomes the chosen name when the dialog is confirmed, not when the list is clicked.
        EXPECT_EQ(dialog.ChosenName(), c.chosen);
    }
}

// The steps are listed in the order the dialogs open: Choose User, then Add User twice. Both Add
// User steps run nested within the first step, while it serves the click on Add Name.
TEST_F(UserDialogsTest, AddNameOpensAddUserOverChooseUserAndSelectsTheNewUser) {
    settings.SetCanAddUsers(1);
    TUserRoster& roster = Roster({"Bob"});
    CChooseUserDlg dialog;
    dialog.SetUsers(&roster);
    dialog.SetChosenName("Bob");
    // Set by the outer step and read by the nested one, which needs the window underneath to see
    // that it is disabled.
    HWND choose = nullptr;
    platform::DialogScript script;
    script
        .Then(kChooseUserDialog,
              [&](HWND d) {
                  choose = d;
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kChooseUserAddName)));
                  platform::ClickDlgItem(d, kChooseUserAddName); // cancelled: nothing changes
                  // By the time this returns, the nested Add User has opened, run its own step and
                  // closed, so the lines below see the outcome.
                  ServeDialogInput(d);
                  EXPECT_EQ(platform::ListItemTexts(d, kChooseUserList), (std::vector<std::string>{"Bob", "Guest"}));
                  EXPECT_EQ(platform::SelectedItemText(d, kChooseUserList), "Bob");
                  platform::ClickDlgItem(d, kChooseUserAddName);
                  ServeDialogInput(d);
                  // The dialog stays open with the new user selected.
                  EXPECT_EQ(platform::FindOpenDialog(kChooseUserDialog), d);
                  EXPECT_EQ(platform::ListItemTexts(d, kChooseUserList), (std::vector<std::string>{"Ann", "Bob", "Guest"}));
                  EXPECT_EQ(platform::SelectedItemText(d, kChooseUserList), "Ann");
                  platform::ClickDlgItem(d, IDOK);
              })
        .Then(kAddUserDialog,
              [&](HWND) {
                  EXPECT_FALSE(IsWindowEnabled(choose)) << "Add User runs modal over Choose User";
                  platform::TypeText("Zed");
                  platform::PressKey(VK_ESCAPE);
              })
        .Then(kAddUserDialog, [&](HWND d) {
            platform::TypeText("Ann");
            platform::ClickDlgItem(d, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Both Add User dialogs really opened. Had the second click done nothing, a step would be left
    // over.
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(dialog.ChosenName(), "Ann");
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Ann", "Bob", "Guest"}));
}

// With the setting off the button is disabled, and neither the mouse nor the keyboard may get
// round it.
TEST_F(UserDialogsTest, AddNameNeedsTheSettingCanAddUsers) {
    settings.SetCanAddUsers(0);
    TUserRoster& roster = Roster({});
    CChooseUserDlg dialog;
    dialog.SetUsers(&roster);
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [&](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kChooseUserAddName)));
        platform::PressAltKey('A'); // its mnemonic does nothing either
        ServeDialogInput(d);
        platform::ClickDlgItem(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The dialogs opened are listed here, so a single Choose User shows that Alt+A brought up no
    // Add User.
    EXPECT_EQ(script.Opened(), std::vector<UINT>{kChooseUserDialog});
    EXPECT_EQ(dialog.ChosenName(), "Guest");
}

// A plain TEST without a fixture, as TrimName needs neither machine nor roster. Tabs go like
// spaces, blanks inside the name stay, and a name of blanks alone becomes empty.
TEST(UserDialogsTrim, BlanksGoFromBothEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"   ", ""}, {"\t Ann \t", "Ann"}, {"Ann Lee", "Ann Lee"}, {" A ", "A"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimName(in), out) << '"' << in << '"';
}

// --- Pictures ----------------------------------------------------------------------------------

class UserDialogsGolden : public UserDialogsTest {
protected:
    // Anything still waiting to be painted is drawn first, as the picture is taken from the
    // screen. GetWindowRect gives screen coordinates with the frame included, so the caption and
    // border are compared too. The tests expect an empty string, which stands for a match.
    std::string Shoot(HWND dialog, const char* name) {
        UpdateWindow(dialog);
        session.DispatchPending();
        RECT r;
        GetWindowRect(dialog, &r);
        return platform::CompareWithGolden(__FILE__, name, platform::ScreenShot(r.left, r.top, r.right, r.bottom));
    }
};

TEST_F(UserDialogsGolden, ChooseUserWithTheLastUserSelected) {
    settings.SetCanAddUsers(1);
    TUserRoster& roster = Roster({"Ann", "Tom", "bea"});
    CChooseUserDlg dialog;
    dialog.SetUsers(&roster);
    dialog.SetChosenName("Tom");
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [&](HWND d) {
        EXPECT_EQ(Shoot(d, "choose-user"), "");
        platform::PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
}

// The two dialogs run one after the other and share a script, so the steps must stand in the order
// of the DoModal calls below.
TEST_F(UserDialogsGolden, AddAndRenameUserWithAName) {
    TUserRoster& roster = Roster({"Tom"});
    CAddUserDlg add(roster);
    CRenameUserDlg rename(roster);
    rename.SetName("Tom");
    platform::DialogScript script;
    script
        .Then(kAddUserDialog,
              [&](HWND d) {
                  platform::TypeText("Ann");
                  // The typed letters must be in the edit before the picture is taken. The rename
                  // dialog needs no such step, since its name was set before it opened.
                  ServeDialogInput(d);
                  EXPECT_EQ(Shoot(d, "add-user"), "");
                  platform::PressKey(VK_ESCAPE);
              })
        .Then(kRenameUserDialog, [&](HWND d) {
            EXPECT_EQ(Shoot(d, "rename-user"), "");
            platform::PressKey(VK_ESCAPE);
        });
    add.DoModal();
    rename.DoModal();
    EXPECT_EQ(script.StepsLeft(), 0u);
}

// --- The program ---------------------------------------------------------------------------------

constexpr uint8_t kMenuColours = 16;

// Makes an image of one colour. The colour counts from kMenuColours, so Block(1, 640, 480) is
// filled with palette index 17. PlantMenuLibrary sets indices 16 to 23, hence colours 0 to 7 show
// something other than black.
std::vector<uint8_t> Block(uint8_t colour, int32_t w, int32_t h) {
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), uint8_t(kMenuColours + colour));
    return WriteImg(pixels.data(), w, h);
}

// Runs the program's own start. The settings and the menu's library have to be on the machine
// before that, so the constructor plants them, while Start is left to each test, which must first
// set up its script for the dialogs that open during it.
class UserDialogsEndToEnd : public ShellTest {
protected:
    UserDialogsEndToEnd() {
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Skip Main Menu", 1);
        PlantSetting("Special", "Sound SAL", 0);
        RegisterMainMenuModule();
        PlantMenuLibrary();
    }
    ~UserDialogsEndToEnd() override {
        // A test that stopped before Start has no app. Otherwise the app leaves in its normal way
        // first, and it is destroyed before the world because it was built on a reference to that
        // world.
        if (app)
            app->ExitInstance();
        app.reset();
        world.reset();
    }
    // The main menu's palette, background, faces and images, in plain colours.
    void PlantMenuLibrary() {
        TElfWriter writer;
        RGBQUAD colours[256] = {};
        // RGBQUAD lists blue, green, red. The background's index 17 is i = 1: blue 30, green 180,
        // red 25. Indices outside 16 to 23 stay zero.
        for (int i = 0; i < 8; ++i)
            colours[kMenuColours + i] = RGBQUAD{BYTE(i * 30), BYTE(200 - i * 20), BYTE(i * 25), 0};
        writer.Add('PAL ', kMainMenuPalette, WritePal(colours, 256));
        writer.Add('IMG ', kMainMenuBackground, Block(1, 640, 480));
        for (const TMainMenuButtonSpec& spec :
             {kMainMenuButtons[0], kMainMenuButtons[1], kMainMenuButtons[2], kMainMenuButtons[3], kSignInButton}) {
            writer.Add('IMG ', spec.face, Block(2, 120, 20));
            writer.Add('IMG ', spec.image, Block(3, 40, 12));
        }
        ASSERT_TRUE(CreateFolderTree("C:\\Data"));
        writer.WriteFile(machine->HostPath("C:\\Data\\KESTREL.ELF"));
    }
    // The world comes first because the app keeps to it from its construction on. app is set
    // before InitInstance runs, so a script step may use it as soon as a dialog opens.
    void Start() {
        world = std::make_unique<TGameWorld>();
        app = std::make_unique<TTestApp>(*world);
        ASSERT_TRUE(app->InitApplication() && app->InitInstance());
        // Messages and deferred calls can each bring about more of the other, so the two are run
        // in turn. The fixed number of rounds lets Start end even if something keeps posting.
        for (int i = 0; i < 4; ++i) {
            session.DispatchPending();
            RunDeferredCalls();
        }
    }
    // Null when there is no current activity or when it is not the main menu, so the tests assert
    // on it before using it.
    TMainMenuModule* Menu() const { return dynamic_cast<TMainMenuModule*>(gCurrentActivity); }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<TTestApp> app;
};

TEST_F(UserDialogsEndToEnd, FirstStartAddsAUserThroughTheDialogsAndSignsHimIn) {
    // Planted before Start, since the dialog opened during the start needs its Add Name button
    // enabled.
    PlantSetting("General", "Can Add Users", 1);
    platform::DialogScript script;
    script
        .Then(kChooseUserDialog,
              [&](HWND d) {
                  EXPECT_EQ(platform::ListItemTexts(d, kChooseUserList), std::vector<std::string>{"Guest"});
                  EXPECT_EQ(platform::SelectedItemText(d, kChooseUserList), "Guest");
                  EXPECT_FALSE(IsWindowEnabled(app->m_hMainWnd)) << "modal over the game window";
                  platform::ClickDlgItem(d, kChooseUserAddName);
                  ServeDialogInput(d);
                  EXPECT_EQ(platform::SelectedItemText(d, kChooseUserList), "Ann");
                  platform::ClickDlgItem(d, IDOK);
              })
        .Then(kAddUserDialog, [](HWND d) {
            platform::TypeText("Ann");
            platform::ClickDlgItem(d, IDOK);
        });
    Start();
    EXPECT_EQ(script.StepsLeft(), 0u);
    ASSERT_NE(Menu(), nullptr);
    ASSERT_NE(Menu()->Caption(), nullptr);
    EXPECT_EQ(Menu()->Caption()->Text(), "Ann");
    EXPECT_TRUE(gUserRoster->IsSignedIn());
    // The guest made at this first start holds Kid00000, so Ann is given the next number.
    EXPECT_EQ(gUserRoster->GetCurrentUserFolder(), "C:\\TSQ\\Kid00001");
    EXPECT_EQ(app->Settings().GetCurrentUser(), "Ann");
    EXPECT_EQ(platform::ReadProfileString("UserInfo", "Name", "<none>", "C:\\TSQ\\Kid00001\\TSQKID.INI"), "Ann");
    EXPECT_TRUE(IsWindowEnabled(app->m_hMainWnd));
}

// Quit closes the dialog without signing in, and the program then ends by itself: the quit message
// has been seen when Start returns, with no further input from the test.
TEST_F(UserDialogsEndToEnd, QuitInChooseUserEndsTheProgramThroughItsExitCommand) {
    platform::DialogScript script;
    script.Then(kChooseUserDialog, [](HWND d) { platform::ClickDlgItem(d, kChooseUserQuit); });
    Start();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_TRUE(session.QuitSeen());
    EXPECT_EQ(app->Settings().GetCurrentUser(), "Guest") << "the name chosen so far";
}

} // namespace user_dialogs_test
