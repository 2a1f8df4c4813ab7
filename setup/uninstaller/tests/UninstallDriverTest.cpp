// The uninstall driver: the command line, the installed check, the confirmation, the count and
// the final clean-up with the restart question.
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Profile.h"
#include "platform/machine/Restart.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kMaker = "Software\\Corvane";
const std::string kAddRemove =
    "Please use the Add/Remove Programs option in the Control Panel\nto remove Corvane products from your system.";
const std::string kConfirm = "Are you sure you want to uninstall Tessary?";
const std::string kRestart = "To complete the uninstallation, you need to restart Windows 95;\nWould you like to do that now?";
const std::string kComplete = "Uninstallation is complete.";

class UninstallDriverTest : public UninstallerTest {
protected:
    UninstallDriverTest() { WriteFile("C:\\Corvane\\Tessary\\Keep.txt", "keep"); }
    std::string WinInit() {
        std::string text = platform::ReadProfileString("rename", "NUL", "", "C:\\WINDOWS\\WinInit.ini");
        return text;
    }
};

TEST_F(UninstallDriverTest, CommandLineMustBeOneQuotedFolder) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    for (const char* line :
         {"", "C:\\Corvane\\Tessary", "\"C:\\Corvane\\Tessary", "C:\\Corvane\\Tessary\"", "\"", "\"\"", "\"   \""}) {
        SCOPED_TRACE(line);
        session.Backend().ScriptMessageBoxAnswer(IDOK);
        const size_t before = Boxes().size();
        EXPECT_EQ(RunClearstone(line), 1);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back().text, kAddRemove);
        EXPECT_EQ(Boxes().back().caption, "Corvane Uninstaller Error");
        EXPECT_EQ(Boxes().back().owner, nullptr);
        EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
    }
}

TEST_F(UninstallDriverTest, MissingScriptIsFatal) {
    Answer(IDOK);
    EXPECT_EQ(RunClearstone("\"C:\\Nowhere\""), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unable to open C:\\Nowhere\\Product.Dat!"}));
}

// A script another user could have changed is never run: neither the script nor its folder may be
// writable by others.
TEST_F(UninstallDriverTest, RefusesScriptOthersMayWrite) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    for (const char* path : {"C:\\Corvane\\Tessary\\Product.Dat", "C:\\Corvane\\Tessary"}) {
        SCOPED_TRACE(path);
        const std::string host = machine->HostPath(path);
        ASSERT_TRUE(platform::SetHostWritableByOthers(host, true));
        Answer(IDOK);
        EXPECT_EQ(RunClearstone(), 1);
        EXPECT_EQ(Boxes().back().text,
                  std::string(path) + " may be changed by other users of this computer.\n\nThe uninstaller will not run it.");
        EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
        ASSERT_TRUE(platform::SetHostWritableByOthers(host, false));
    }
    EXPECT_FALSE(ScriptCopyLeft());
}

// An installed script that holds bytes no script holds is refused before any of its lines runs.
TEST_F(UninstallDriverTest, DamagedScriptChangesNothing) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    const std::string script = "C:\\Corvane\\Tessary\\Product.Dat";
    std::vector<uint8_t> bytes = platform::ReadWholeFile(script);
    const std::string tail = "UninstallDelTree C:\\Corvane\\Tessary;\r\nRegistryEntry Corvane\\Tessary\\1.0, Install";
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    bytes.push_back(0);
    const std::string rest = " Path, x;\r\n";
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    platform::SafeSaveBytes(script, bytes);
    SetCount(kMaker, "Uninstaller Count", 1);
    Answer(IDOK);
    EXPECT_EQ(RunClearstone(), 1);
    const int line = 1 + static_cast<int>(std::count(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0), '\n'));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{script + " is damaged: line " + std::to_string(line) +
                                                    " holds bytes that no installation script holds.\n\nNothing has "
                                                    "been changed."}));
    EXPECT_EQ(Boxes()[0].caption, "Corvane Uninstaller Error");
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
    EXPECT_EQ(Count(kMaker, "Uninstaller Count"), 1);
    EXPECT_FALSE(ScriptCopyLeft());
}

TEST_F(UninstallDriverTest, NotInstalledChangesNothing) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary");
    SetCount(kMaker, "Uninstaller Count", 1);
    Answer(IDOK);
    EXPECT_EQ(RunClearstone(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Tessary is not currently installed on your system.");
    EXPECT_EQ(Boxes()[0].caption, "Tessary Uninstaller Error");
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
    EXPECT_EQ(Count(kMaker, "Uninstaller Count"), 1);
    EXPECT_FALSE(ScriptCopyLeft());
}

// A broken installation whose program file is already gone is still removed: the product key and
// its "Install Path" are what count.
TEST_F(UninstallDriverTest, ProgramFileGoneStillRemoves) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    ASSERT_FALSE(Exists("C:\\Corvane\\Tessary\\TSQ.EXE"));
    SetCount(kMaker, "Uninstaller Count", 2);
    AnswerConfirmedRun();
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kConfirm, kRestart, kComplete}));
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
}

TEST_F(UninstallDriverTest, NoToConfirmationChangesNothing) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n"
            "RegistryEntry Corvane\\Tessary\\1.0, Install Path, x;\r\n");
    SetCount(kMaker, "Uninstaller Count", 1);
    Answer(IDNO);
    EXPECT_EQ(RunClearstone(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kConfirm);
    EXPECT_EQ(Boxes()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
    EXPECT_TRUE(KeyExists("Software\\Corvane\\Tessary\\1.0"));
    EXPECT_EQ(Count(kMaker, "Uninstaller Count"), 1);
    EXPECT_FALSE(ScriptCopyLeft());
}

// The count before and after one removal, and what the final clean-up does with it. A count of 0
// stays 0 rather than wrapping to 4294967295. Another product's key keeps the maker's key (and so
// the count) alive through the removal of this product's keys.
TEST_F(UninstallDriverTest, CountArithmeticAndFinalCleanUp) {
    struct Case {
        long long before; // -1: missing
        bool otherProduct;
        long long after; // -1: deleted
        bool last;       // self-deletion scheduled
    } cases[] = {
        {-1, false, -1, true}, {0, true, -1, true}, {1, true, -1, true},
        {1, false, -1, true},  {2, true, 1, false}, {0xFFFFFFFFll, true, 0xFFFFFFFEll, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        RegDeleteKey(HKEY_LOCAL_MACHINE, kMaker);
        Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n"
                "RegistryEntry Corvane\\Tessary\\1.0, Install Path, x;\r\n");
        WriteFile("C:\\Corvane\\Tessary\\Keep.txt", "keep");
        platform::SafeSaveBytes("C:\\WINDOWS\\WinInit.ini", {});
        if (c.otherProduct)
            SetText("Software\\Corvane\\Other\\2.0", "Install Path", "C:\\Other\\O.EXE");
        if (c.before >= 0)
            SetCount(kMaker, "Uninstaller Count", static_cast<uint32_t>(c.before));
        const size_t boxes = Boxes().size();
        AnswerConfirmedRun();
        EXPECT_EQ(RunClearstone(), 0);
        ASSERT_EQ(Boxes().size(), boxes + 3);
        EXPECT_EQ(Boxes()[boxes + 1].text, kRestart);
        EXPECT_EQ(Count(kMaker, "Uninstaller Count"), c.after);
        // The maker's key goes only with the last product.
        EXPECT_EQ(KeyExists(kMaker), c.otherProduct);
        EXPECT_FALSE(KeyExists("Software\\Corvane\\Tessary"));
        EXPECT_EQ(WinInit(), c.last ? "C:\\Corvane\\Tessary\\Clearstone.exe" : "");
    }
}

// The desktop session ends while the restart question is up: no restart, and the removal ends by
// its own way without waiting for anyone to close "Uninstallation is complete.".
TEST_F(UninstallDriverTest, SessionEndAtTheRestartQuestionEndsWithoutRestarting) {
    Install("File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n"
            "RegistryEntry Corvane\\Tessary\\1.0, Install Path, x;\r\n");
    SetCount(kMaker, "Uninstaller Count", 1);
    Answer(IDYES);
    session.Backend().ScriptSessionEnd();
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kConfirm, kRestart}));
    EXPECT_EQ(platform::RestartCount(), 0);
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
    EXPECT_FALSE(KeyExists("Software\\Corvane\\Tessary"));
    EXPECT_FALSE(ScriptCopyLeft());
}

// The maker's key keeps a subkey (another product, or the volatile key of the launcher): the
// count value goes, the key stays.
TEST_F(UninstallDriverTest, MakerKeyWithSubkeyStays) {
    Install("RegistryEntry Corvane\\Tessary\\1.0, Install Path, x;\r\n");
    SetCount(kMaker, "Uninstaller Count", 1);
    SetText(kMaker, "AutoResize", "Off");
    MakeKey("Software\\Corvane\\Temp Disable Autoplay", REG_OPTION_VOLATILE);
    AnswerConfirmedRun();
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_TRUE(KeyExists("Software\\Corvane\\Temp Disable Autoplay"));
    EXPECT_EQ(Count(kMaker, "Uninstaller Count"), -1);
    DWORD type = 0;
    std::vector<uint8_t> data;
    EXPECT_TRUE(ReadValue(kMaker, "AutoResize", &type, &data));
    EXPECT_FALSE(KeyExists("Software\\Corvane\\Tessary"));
    EXPECT_TRUE(KeyExists("Software"));
}

TEST_F(UninstallDriverTest, RestartWaitsForFloppyThenGivesUp) {
    Install("");
    SetCount(kMaker, "Uninstaller Count", 1);
    const std::string floppy =
        "A floppy disk was detected in drive A:.\n\nYou must remove the disk and press the OK button to continue!";
    // A disk that stays: three warnings, then the fatal message and no restart.
    machine.MountFolder('A', DRIVE_REMOVABLE, "floppy");
    for (int answer : {IDYES, IDYES, IDOK, IDOK, IDOK, IDOK})
        Answer(answer);
    EXPECT_EQ(RunClearstone(), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kConfirm, kRestart, floppy, floppy, floppy,
                                                    "A floppy disk was detected in drive A: and not removed.\n\n"
                                                    "Your computer will not be restarted!"}));
    EXPECT_EQ(Boxes()[2].caption, "Tessary Uninstaller Warning");
    EXPECT_EQ(platform::RestartCount(), 0);

    // An empty drive: Windows restarts.
    Install("");
    machine->UnmountDrive('A');
    Answer(IDYES);
    Answer(IDYES);
    Answer(IDOK); // the simulated restart's report
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_EQ(platform::RestartCount(), 1);
}

// A WelcomeDialog before ProductName: the header pass knows no name, so the texts use an empty
// one; the removal pass then sets it.
TEST_F(UninstallDriverTest, HeaderAfterWelcomeDialogIsReadInRemovalPass) {
    WriteFile("C:\\Corvane\\Tessary\\Product.Dat", "WelcomeDialog;\r\nProductName Tessary;\r\n"
                                                   "File x, C:\\Corvane\\Tessary\\Keep.txt;\r\n");
    SetText("Software\\Corvane", "Install Path", "C:\\Corvane\\Tessary\\TSQ.EXE");
    Answer(IDYES);
    Answer(IDNO);
    Answer(IDOK);
    EXPECT_EQ(RunClearstone(), 0);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].text, "Are you sure you want to uninstall ?");
    EXPECT_EQ(Boxes()[0].caption, "Corvane Uninstaller");
    EXPECT_EQ(Boxes()[1].caption, "Tessary Uninstaller");
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Keep.txt"));
}

} // namespace
