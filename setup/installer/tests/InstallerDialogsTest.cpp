// The installer's destination, progress and final dialogs.
#include "setup/installer/InstallerDialogs.h"
#include "setup/installer/tests/support/BmpFixture.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"
#include "platform/testing/DialogDriver.h"
#include "platform/user/Input.h"

#include <string>
#include <vector>

namespace {

// Fixture for tests that run the installer's three dialogs against mounted drives of known type
// and free space. A test queues its message box answers with Answer() and, for a modal dialog, its
// DialogScript steps before the call that opens the box or dialog. That call then blocks while the
// steps run inside it. Afterwards the test reads Boxes(), the dialog's own getters and the locals
// or members the steps filled.
class InstallerDialogsTest : public InstallerTest {
protected:
    InstallerDialogsTest() {
        // The 100000 bytes are exactly the size asked for in the row JustEnoughSpace, so that row
        // stands on the boundary: equal space raises no question.
        machine.MountFolder('E', DRIVE_FIXED, "small", uint64_t{100000});
        machine.MountFolder('F', DRIVE_FIXED, "huge", uint64_t{0x100000000} + 1000); // 4 GB + 1000
        machine.MountFolder('G', DRIVE_REMOTE, "net", uint64_t{50000000});
        machine.MountFolder('A', DRIVE_REMOVABLE, "floppy");
    }
    platform::ResourceSet resources = platform::ParseResourceScript(SetstoneResources(), "Setstone.resources");
    // Declared after resources because it takes its address: members are built in this order and
    // destroyed in reverse, so the set outlives its registration.
    platform::ScopedProgramResources installed{&resources};
};

// One row of the folder checks: what is typed, the size the product claims, the answers given, and
// the outcome expected. Each row gives as many answers as it lists boxes, so a new row needs both
// lists kept in step.
struct DestinationCase {
    const char* name;
    std::string typed;
    // In bytes. With -1 the size is unknown and no space question comes, even on the small drive
    // E.
    int32_t size;
    std::vector<int> answers;
    bool accepted;
    std::string folder;             // the chosen folder when accepted
    std::vector<std::string> boxes; // texts of the boxes shown, in order
    // Found by GoogleTest through argument lookup, so a failing row is reported by its name and
    // not as a dump of the struct's bytes.
    friend void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }
};

// One text serves all the malformed paths: no colon, no backslash after it, forbidden characters,
// or ".." climbing above the drive.
const std::string kInvalid = "Please enter a valid drive and path (e.g. \"C:\\Program Files\\Corvane\"):";
// The files the installation puts below the chosen folder: the longest makes 25 characters.
const std::vector<std::string> kInstalledFiles = {"\\Tessary\\TSQ.EXE", "\\Tessary\\Data\\Product.Dat"};
// Typed folders below C:\New of 234 characters (the most the files leave room for), 235, and 280
// (more than the field holds: its first 259 are read).
const std::string kRoomy = "C:\\New\\" + std::string(227, 'x');
// One character over the limit: 235 + 25 = 260, where kRoomy gives 234 + 25 = 259 and still
// passes.
const std::string kTooLong = kRoomy + "y";
// 234 + 46 = 280 characters. The box is expected to quote the first 259, which are kRoomy and 25
// of the 46 z's.
const std::string kPastTheField = kRoomy + std::string(46, 'z');
// The 234 in the text is 259 less the 25 characters of the longest name in kInstalledFiles. A
// longer name there changes this number and the length of kRoomy as well.
std::string TooLongText(const std::string& path) {
    return "The path [" + path +
           "] is too long for the files installed in it: their names would pass the system's limit of 259 "
           "characters.\nPlease choose a path of at most 234 characters.";
}
// The file named is the one that blocks the way, not the folder typed: for C:\Busy it is
// C:\Busy\Tessary\Data.
std::string FileInTheWayText(const std::string& file) {
    return "There is a file named [" + file + "] where a folder of the installation belongs.\nPlease choose another path.";
}

// Must stay below the strings it uses, since namespace-scope objects of one source file are
// initialised in the order they are defined. The rows rely on the files the test writes before the
// check. A row that ends in the creation question also shows that the earlier checks let the path
// through: RoomForTheFiles is declined there, so its 234 characters were accepted as a length.
const DestinationCase kDestinations[] = {
    {"DriveAlone", "C:", -1, {}, true, "C:", {}},
    {"NoBackslashAfterTheColon", "C:Program", -1, {IDOK}, false, "", {kInvalid}},
    {"VerticalBar", "C:\\Games|Kids", -1, {IDOK}, false, "", {kInvalid}},
    {"Wildcard", "C:\\Gam*", -1, {IDOK}, false, "", {kInvalid}},
    {"OneCharacter", "C", -1, {IDOK}, false, "", {kInvalid}},
    {"NoColon", "CX\\Games", -1, {IDOK}, false, "", {kInvalid}},
    {"TrailingBackslashAndBlanks",
     "  C:\\Games\\  ",
     -1,
     {IDOK},
     true,
     "C:\\Games",
     {"The specified path [C:\\Games] does not exist.  Is it OK to create it?"}},
    {"CdRom", "D:\\Games", -1, {IDOK}, false, "", {"Can't install Tessary on a drive like D:\\!"}},
    {"Floppy", "a:\\Games", -1, {IDOK}, false, "", {"Can't install Tessary on a drive like a:\\!"}},
    {"NoSuchDrive", "Q:\\Games", -1, {IDOK}, false, "", {"Can't install Tessary on a drive like Q:\\!"}},
    {"NetworkDrive", "G:", 1000, {}, true, "G:", {}},
    {"TooLittleSpaceCancelled",
     "E:",
     123456789,
     {IDCANCEL},
     false,
     "",
     {"Tessary requires approximately 123,456,789 bytes of disk space and there's only 100,000 bytes free on drive "
      "E:.\nIs it OK to proceed?"}},
    {"TooLittleSpaceAccepted",
     "E:",
     123456789,
     {IDOK},
     true,
     "E:",
     {"Tessary requires approximately 123,456,789 bytes of disk space and there's only 100,000 bytes free on drive "
      "E:.\nIs it OK to proceed?"}},
    {"JustEnoughSpace", "E:", 100000, {}, true, "E:", {}},
    {"UnknownSizeAsksNothing", "E:", -1, {}, true, "E:", {}},
    // 4 GB + 1000 bytes free: cut to 32 bits that would be 1000 bytes.
    {"SpaceCountedBeyondFourGigabytes", "F:", 3000000, {}, true, "F:", {}},
    {"InstalledCopyKept",
     "C:\\Kids",
     -1,
     {IDNO},
     false,
     "",
     {"Tessary is already installed in C:\\Kids.\nDo you want to install over it?"}},
    {"InstalledCopyReplaced",
     "C:\\Kids",
     -1,
     {IDYES},
     true,
     "C:\\Kids",
     {"Tessary is already installed in C:\\Kids.\nDo you want to install over it?"}},
    {"CreationDeclined",
     "C:\\New\\Deep",
     -1,
     {IDCANCEL},
     false,
     "",
     {"The specified path [C:\\New\\Deep] does not exist.  Is it OK to create it?"}},
    {"CreationFails",
     "C:\\file.txt\\Sub",
     -1,
     {IDOK, IDOK},
     false,
     "",
     {"The specified path [C:\\file.txt\\Sub] does not exist.  Is it OK to create it?",
      "Could not create [C:\\file.txt\\Sub]; please make\nsure you've typed a valid path."}},
    // The folder is used as the system reads it: no "." or ".." names, no doubled or forward
    // separators, no dots or blanks at the ends of names.
    {"MadePlain",
     "C:\\Program Files\\..\\Kids Games\\.\\\\Deep/Er. ",
     -1,
     {IDOK},
     true,
     "C:\\Kids Games\\Deep\\Er",
     {"The specified path [C:\\Kids Games\\Deep\\Er] does not exist.  Is it OK to create it?"}},
    {"DriveThroughADot", "c:\\.", -1, {}, true, "c:", {}},
    {"ClimbsAboveTheDrive", "C:\\..\\New", -1, {IDOK}, false, "", {kInvalid}},
    {"RoomForTheFiles",
     kRoomy,
     -1,
     {IDCANCEL},
     false,
     "",
     {"The specified path [" + kRoomy + "] does not exist.  Is it OK to create it?"}},
    {"TooLongForTheFiles", kTooLong, -1, {IDOK}, false, "", {TooLongText(kTooLong)}},
    {"PastTheField", kPastTheField, -1, {IDOK}, false, "", {TooLongText(kPastTheField.substr(0, 259))}},
    {"FileInPlaceOfTheFolder", "C:\\file.txt", -1, {IDOK}, false, "", {FileInTheWayText("C:\\file.txt")}},
    {"FileInPlaceOfTheProductFolder", "C:\\Toys", -1, {IDOK}, false, "", {FileInTheWayText("C:\\Toys\\Tessary")}},
    {"FileInPlaceOfAFolderBelow", "C:\\Busy", -1, {IDOK}, false, "", {FileInTheWayText("C:\\Busy\\Tessary\\Data")}},
};

// GoogleTest builds a new fixture for each row, so the queued answers and the dialog of one row
// are not shared with the next.
class DestinationChecks : public InstallerDialogsTest, public testing::WithParamInterface<DestinationCase> {};

// CheckFolder is called directly, without opening the dialog, so the boxes are the whole
// conversation with the user. The dialog needs its product names, size and file list first,
// because the questions are built from them. For E: with 123456789 bytes wanted and 100000 free,
// the space question appears and its answer decides the result.
TEST_P(DestinationChecks, AnswerTheTypedFolder) {
    const DestinationCase& c = GetParam();
    // This is the chosen folder plus the product directory and program name given to SetInfo,
    // which is what makes C:\Kids count as an installed copy. It also makes C:\Kids exist, so
    // those rows get no creation question.
    WriteFile("C:\\Kids\\Tessary\\TSQ.exe", "program");
    WriteFile("C:\\file.txt", "a file");
    // A plain file where the product's directory would go. C:\Toys itself is a proper folder, so
    // the check has to look below the typed path to notice it.
    WriteFile("C:\\Toys\\Tessary", "a file named like the product's folder");
    WriteFile("C:\\Busy\\Tessary\\Data", "a file named like a folder of the installation");
    // Queued beforehand, because the boxes open and are answered inside CheckFolder. CreationFails
    // uses two: one agrees to the creation, the next dismisses the report that it failed.
    for (int answer : c.answers)
        Answer(answer);
    CDestinationDlg dialog;
    dialog.SetInfo("Corvane Installer", "Tessary", "1.0", "Tessary", "TSQ", "C:\\Program Files", c.size);
    // The Data folder below the product directory is known from this list alone; SetInfo does not
    // mention it. The row FileInPlaceOfAFolderBelow depends on that, and so does the length limit.
    dialog.SetInstalledFiles(kInstalledFiles);
    EXPECT_EQ(dialog.CheckFolder(c.typed), c.accepted);
    // A refused folder leaves GetFolder empty, which is why the refused rows expect "".
    EXPECT_EQ(dialog.GetFolder(), c.folder);
    // Texts alone are compared here, with their order and number; captions and flags have a test
    // of their own below.
    std::vector<std::string> texts;
    for (const auto& box : Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes);
    // Acceptance promises an existing folder, whether it was there already or was made after the
    // user agreed. A bare drive such as "C:" counts as one.
    if (c.accepted) {
        EXPECT_TRUE(CSetstoneApp::FolderExists(c.folder.c_str()));
    }
    // Holds for the whole table because no accepted row lies below C:\New. An accepted row added
    // there would fail at this line.
    EXPECT_FALSE(CSetstoneApp::FolderExists("C:\\New")); // nothing is made before the user agrees
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Folders, DestinationChecks, testing::ValuesIn(kDestinations),
                         [](const testing::TestParamInfo<DestinationCase>& info) { return std::string(info.param.name); });

// One refusal and one question, to tell the two kinds of box apart. Wanting 123456789 bytes on a
// drive with 100000 free brings up the question.
TEST_F(InstallerDialogsTest, BoxesOfTheChecksHaveTheirCaptionsBeepsAndButtons) {
    CDestinationDlg dialog;
    dialog.SetInfo("Corvane Installer", "Tessary", "1.0", "Tessary", "TSQ", "C:\\Program Files", 123456789);
    Answer(IDOK);
    EXPECT_FALSE(dialog.CheckFolder("C:Program"));
    Answer(IDCANCEL);
    EXPECT_FALSE(dialog.CheckFolder("E:"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "Problem...");
    // MB_OK is zero, so the icon flag standing alone means a box with a single OK button.
    EXPECT_EQ(Boxes()[0].flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(Boxes()[1].caption, "Please Verify...");
    EXPECT_EQ(Boxes()[1].flags, MB_OKCANCEL | MB_ICONEXCLAMATION);
    // The count covers both boxes, so the one beep belongs to the refusal.
    EXPECT_EQ(session.Backend().BeepCount(), 1); // the space question comes without a beep
}

// The number goes in as text, so its size cannot overflow. Lengths that divide by three are the
// edge: "123456" must become "123,456" with no comma in front, and the empty string stays empty.
TEST_F(InstallerDialogsTest, ThousandsSeparatorsGroupFromTheRight) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"7", "7"},
                                                         {"999", "999"},
                                                         {"1000", "1,000"},
                                                         {"123456", "123,456"},
                                                         {"123456789", "123,456,789"},
                                                         {"4294968296", "4,294,968,296"}};
    // The number is streamed so that a failure names the case it came from.
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(CDestinationDlg::AddThousandsSeparators(number), expected) << number;
}

// The script step runs while DoModal blocks, copies the texts out, and then presses Install by
// message.
TEST_F(InstallerDialogsTest, TheDestinationDialogShowsItsTextsAndEndsWithTheCheckedFolder) {
    platform::DialogScript script;
    std::string title, notice;
    script.Then(IDD_DESTINATION, [&](HWND dialog) {
        title = GetWindowTextString(dialog);
        notice = platform::DlgItemText(dialog, IDC_NOT_INSTALLED);
        // Posted, not sent, so the step finishes before the dialog handles the button and closes.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // Makes C:\Program Files exist. Otherwise the creation question would come up, and this test
    // queues no answer for it.
    WriteFile("C:\\Program Files\\readme.txt", "x");
    CDestinationDlg dialog;
    dialog.SetInfo("Corvane Installer", "Tessary", "1.0", "Tessary", "TSQ", "C:\\Program Files", 1000);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolder(), "C:\\Program Files");
    EXPECT_EQ(title, "Corvane Installer");
    EXPECT_EQ(notice, "Tessary has not been installed on your system.  It will be put in a directory named 'Tessary' "
                      "under the following path:");
}

// The refusal must leave the dialog open with the whole entry selected, so that typing replaces
// it.
TEST_F(InstallerDialogsTest, ARefusedFolderGetsTheFocusBackWithItsTextSelected) {
    platform::DialogScript script;
    HWND focused = nullptr, field = nullptr;
    DWORD selection = 0;
    script.Then(IDD_DESTINATION, [&](HWND dialog) {
        field = GetDlgItem(dialog, IDC_FOLDER);
        SetDlgItemText(dialog, IDC_FOLDER, "C:Program");
        SetFocus(GetDlgItem(dialog, IDOK)); // as a click on Install leaves it
        // The refusal's box opens inside the SendMessage below, so its answer has to be waiting
        // already.
        Answer(IDOK);
        // Sent, not posted: when it returns, the check is over and the focus and selection can be
        // read.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        focused = GetFocus();
        // EM_GETSEL returns the start of the selection in the low word and its end in the high
        // word.
        selection = static_cast<DWORD>(SendMessage(field, EM_GETSEL, 0, 0));
        // The refused folder did not end the dialog, so the step ends it; DoModal would otherwise
        // go on waiting.
        EndDialog(dialog, IDCANCEL);
    });
    CDestinationDlg dialog;
    dialog.SetInfo("Corvane Installer", "Tessary", "1.0", "Tessary", "TSQ", "C:\\Program Files", 1000);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(focused, field);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 9); // all of "C:Program"
}

TEST_F(InstallerDialogsTest, TheDestinationDialogEndsWithCancel) {
    platform::DialogScript script;
    script.Then(IDD_DESTINATION, [](HWND) { platform::PressKey(VK_ESCAPE); });
    CDestinationDlg dialog;
    dialog.SetInfo("Corvane Installer", "Tessary", "1.0", "Tessary", "TSQ", "C:\\Program Files", 1000);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The proposed C:\Program Files is no result: GetFolder stays empty until a folder passes the
    // check.
    EXPECT_EQ(dialog.GetFolder(), "");
}

// The progress dialog has its window as soon as it is constructed and runs no modal loop.
// SetStatus therefore has to deliver waiting messages and bring the new text to the screen before
// it returns, and the test checks both.
TEST_F(InstallerDialogsTest, TheProgressDialogShowsItsStatusSwallowsKeysAndKeepsTheQueueMoving) {
    CProgressDlg progress;
    ASSERT_TRUE(IsWindow(progress.GetSafeHwnd()));
    progress.SetText("Installing Tessary");
    EXPECT_EQ(GetWindowTextString(progress.GetSafeHwnd()), "Installing Tessary");
    RECT r;
    GetWindowRect(progress.GetSafeHwnd(), &r);
    // The sum of the two edges is twice the centre, so 640 means a centre at 320. The tolerance of
    // 1 allows for an odd width.
    EXPECT_NEAR(r.left + r.right, 640, 1); // centred on the screen
    EXPECT_NEAR(r.top + r.bottom, 480, 1);

    bool posted = false;
    // A window apart from the dialog, to show that messages for other windows are delivered too.
    HWND other = CreateWindowEx(0, "Static", "other", WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr);
    // The procedure holds a reference to the local flag, so the window is destroyed at the end of
    // the test, while the flag still exists.
    SetWindowProc(other, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 7)
            posted = true;
        return DefWindowProc(h, m, w, l);
    });
    // A posted message waits in the queue until something pumps it. Nothing but SetStatus does so
    // before the flag is checked.
    PostMessage(other, WM_USER + 7, 0, 0);
    SetFocus(progress.GetSafeHwnd());
    // Read right before SetStatus, so that frames presented earlier do not count.
    const uint32_t framesBefore = session.Backend().FramesPresented();
    progress.SetStatus("Copying TSQ.EXE");
    EXPECT_TRUE(posted);
    // The status is on the screen before the next step starts: nothing else presents meanwhile.
    EXPECT_GT(session.Backend().FramesPresented(), framesBefore);
    EXPECT_EQ(platform::DlgItemText(progress.GetSafeHwnd(), IDC_STATUS), "Copying TSQ.EXE");
    DestroyWindow(other);
}

// The item button with that index (its text has the same id).
HWND ItemButton(HWND dialog, int index) {
    // GetDlgItem could return the text, as it shares the id. The children are walked instead, and
    // a match must also be a CBmpBtn.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (CBmpBtn::FromHandle(child) && static_cast<int>(GetDlgCtrlID(child)) == IDC_FIRST_ITEM + index)
            return child;
    // An index without an item gives null, which RunWith uses to skip the places that are not
    // filled.
    return nullptr;
}

// Clicks through the input queue at the window's centre, in screen coordinates. The pointer is
// moved there first, then the button goes down and up at the same point.
void ClickWindow(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    platform::InputMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::InputMouseButton(platform::MouseButton::Left, true, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::InputMouseButton(platform::MouseButton::Left, false, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// RunWith copies the layout into these members while the dialog is open, and the tests compare
// them after it has closed. The window handles are by then mere values to compare, not windows to
// use.
class FinalDialogTest : public InstallerDialogsTest {
protected:
    FinalDialogTest() { SetCurrentDirectory("C:\\"); } // the item pictures are named relative to it

    // Runs a final dialog with `count` items and records its layout while it is open.
    void RunWith(int count) {
        // Offers count items, but takes the number really kept from ItemCount, since the dialog
        // stops at five. Each kept item has a picture file that cannot be loaded, so each raises
        // one box when it is first painted.
        CFinalDlg final;
        for (int i = 0; i < count; ++i)
            WriteFile("C:\\Item" + std::to_string(i) + ".bmp", ""); // empty: refused
        final.SetText("Corvane Installer", "Tessary is installed.");
        for (int i = 0; i < count; ++i)
            final.AddItem("Text " + std::to_string(i), "Item" + std::to_string(i), "C:\\run" + std::to_string(i) + ".exe", false);
        itemCount = final.ItemCount();
        // One answer for each item kept, not for each one offered: ten offered items need five
        // answers.
        for (int i = 0; i < itemCount; ++i)
            Answer(IDOK);
        platform::DialogScript script;
        // The step captures this fixture and the locals by reference, which is sound because
        // DoModal runs it before RunWith returns.
        script.Then(IDD_FINAL, [&](HWND dialog) {
            GetWindowRect(dialog, &dialogRect);
            GetWindowRect(GetDlgItem(dialog, IDCANCEL), &exitRect);
            GetWindowRect(GetDlgItem(dialog, IDC_DIVIDER), &lineRect);
            for (int i = 0; i < 5; ++i) {
                HWND button = ItemButton(dialog, i);
                if (!button)
                    continue;
                // Painted twice: the refused picture is not asked for again.
                for (int paint = 0; paint < 2; ++paint) {
                    // UpdateWindow paints at once instead of waiting for the queue, so the
                    // picture's box is raised and answered inside this loop.
                    InvalidateRect(button, nullptr, TRUE);
                    UpdateWindow(button);
                }
                RECT r;
                GetWindowRect(button, &r);
                // Made relative to the dialog's corner, so the expected positions do not depend on
                // where the dialog was centred.
                OffsetRect(&r, -dialogRect.left, -dialogRect.top);
                buttons.push_back(r);
                styles.push_back(GetWindowStyle(button));
            }
            // With no starting control the search gives the first tab stop, and the next call
            // gives the one after it.
            firstTab = GetNextDlgTabItem(dialog, nullptr, FALSE);
            secondTab = GetNextDlgTabItem(dialog, firstTab, FALSE);
            lastButton = itemCount > 0 ? ItemButton(dialog, itemCount - 1) : nullptr;
            // With a single item there is no small button, so Exit is what should follow the large
            // one in the tab order.
            firstButton = itemCount > 1 ? ItemButton(dialog, 0) : GetDlgItem(dialog, IDCANCEL);
            title = GetWindowTextString(dialog);
            text = platform::DlgItemText(dialog, IDC_FINAL_TEXT);
            // Posted so that the step can finish before Exit closes the dialog.
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(final.DoModal(), IDCANCEL);
    }
    int itemCount = 0;
    HWND firstTab = nullptr, secondTab = nullptr, lastButton = nullptr, firstButton = nullptr;
    RECT dialogRect = {}, exitRect = {}, lineRect = {};
    std::vector<RECT> buttons;
    std::vector<DWORD> styles;
    std::string title, text;
};

// Runs past the limit of five on purpose: six to ten items must look just like five. With three
// shown, the small buttons are at start and start + 60, the large one at start + 128, and the
// dialog is start + 226 high.
TEST_F(FinalDialogTest, LayoutForOneToTenItems) {
    for (int count = 0; count <= 10; ++count) {
        SCOPED_TRACE(count);
        // RunWith appends to these lists, so what the previous count left must go first.
        buttons.clear();
        styles.clear();
        // Boxes() keeps growing over the whole test, so each round compares against the number it
        // began with.
        const size_t boxesBefore = Boxes().size();
        RunWith(count);
        const int shown = std::min(count, 5);
        EXPECT_EQ(itemCount, shown);
        ASSERT_EQ(static_cast<int>(buttons.size()), shown);
        // One box for each item although every button was painted twice.
        EXPECT_EQ(Boxes().size() - boxesBefore, static_cast<size_t>(shown));
        // Measured from the top of the whole dialog window, as the button rectangles are, so its
        // caption is included.
        const int start = lineRect.bottom - dialogRect.top - 2;
        // Covers all but the last item, which gets the large button. The small ones are 52 high at
        // a step of 60, which leaves 8 between them.
        for (int i = 0; i + 1 < shown; ++i) {
            EXPECT_EQ(buttons[static_cast<size_t>(i)].left, 10);
            EXPECT_EQ(buttons[static_cast<size_t>(i)].top, start + 60 * i);
            EXPECT_EQ(buttons[static_cast<size_t>(i)].right - buttons[static_cast<size_t>(i)].left, 52);
            EXPECT_EQ(buttons[static_cast<size_t>(i)].bottom - buttons[static_cast<size_t>(i)].top, 52);
            EXPECT_EQ(styles[static_cast<size_t>(i)] & BS_DEFPUSHBUTTON, 0u);
        }
        // The maximum keeps zero items from giving a negative row. No items and one item both come
        // to start + 8, so both dialogs have the same height.
        int y = start + 60 * std::max(shown - 1, 0) + 8;
        if (shown > 0) {
            const RECT& last = buttons.back();
            EXPECT_EQ(last.top, y);
            EXPECT_EQ(last.right - last.left, 60);
            EXPECT_EQ(last.bottom - last.top, 60);
            EXPECT_NE(styles.back() & BS_DEFPUSHBUTTON, 0u);
            EXPECT_NE(styles.back() & WS_GROUP, 0u);
            // The large default button comes first in the tab order, then the small ones.
            EXPECT_EQ(firstTab, lastButton);
            EXPECT_EQ(secondTab, firstButton);
        }
        // The 98 takes in the large button's 60, or the same empty room when there are no items,
        // and the space for Exit below it.
        y += 98;
        EXPECT_EQ(dialogRect.bottom - dialogRect.top, y);
        EXPECT_EQ(exitRect.top - dialogRect.top, y - (exitRect.bottom - exitRect.top) - 34);
        EXPECT_NEAR(dialogRect.top + dialogRect.bottom, 480, 1); // centred again at its new height
        EXPECT_EQ(title, "Corvane Installer");
        EXPECT_EQ(text, "Tessary is installed.");
    }
}

// The first item leaves the dialog open and the second closes it, so the order of the clicks
// matters: reversed, there would be no dialog left for the other button.
TEST_F(FinalDialogTest, AnItemRunsItsProgramAndClosesTheDialogOnlyWithItsFlag) {
    WriteFile("C:\\Play.bmp", "");
    WriteFile("C:\\Read.bmp", "");
    platform::EmulatedExecutable exe;
    exe.program = "notes";
    WriteFile("C:\\notes.exe", "");
    platform::WriteEmulatedExecutable("C:\\notes.exe", exe);
    exe.program = "play";
    WriteFile("C:\\play.exe", "");
    platform::WriteEmulatedExecutable("C:\\play.exe", exe);
    CFinalDlg final;
    final.SetText("Done", "All done.");
    final.AddItem("Read the notes.", "Read", "C:\\notes.exe", false);
    final.AddItem("Play now.", "Play", "C:\\play.exe", true);
    // Both picture files are empty, so each button raises one box when it is painted.
    Answer(IDOK);
    Answer(IDOK);
    platform::DialogScript script;
    // Nothing in this step presses Exit. The dialog ends through the second item's flag.
    script.Then(IDD_FINAL, [](HWND dialog) {
        ClickWindow(ItemButton(dialog, 0)); // runs, stays
        ClickWindow(ItemButton(dialog, 1)); // runs, closes
    });
    // An item that closes the dialog gives the same result as Exit, so the caller cannot tell them
    // apart by it.
    EXPECT_EQ(final.DoModal(), IDCANCEL);
    // Two starts in the order of the clicks, each with the item's program path as its command
    // line.
    ASSERT_EQ(launcher->Starts().size(), 2u);
    EXPECT_EQ(launcher->Starts()[0].commandLine, "C:\\notes.exe");
    EXPECT_EQ(launcher->Starts()[1].commandLine, "C:\\play.exe");
}

} // namespace
