// The installed check against each state the shared registry values can be in.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"

#include <functional>
#include <string>

namespace {

// Sets up registry values and a program file on a simulated machine, then checks what the
// installer makes of them. The table test calls CheckInstalled directly, once per registry state,
// and compares its result, the install folder, the stored program path and the AutoPlay flag. The
// other tests run the whole installer from a script with the product already registered, and look
// at the programs started and the boxes shown. Each state has to be in place before the check or
// the run begins.
constexpr const char* kMaker = "Software\\Corvane";
constexpr const char* kWindows = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProgram = "E:\\Games\\Tessary\\TSQ.EXE";

class CheckInstalledTest : public InstallerTest {
public: // the case table arranges through the fixture
    // kProgram lies on E:, so that drive has to exist before a test can write the file.
    CheckInstalledTest() { machine.MountFolder('E', DRIVE_FIXED, "e"); }
    // The file's presence matters as much as the registry: with the same Install Path, the check
    // gives 1 with this file and 0 without it.
    void InstallProgramFile() { WriteFile(kProgram, "TSQ-PROGRAM 1\r\nprogram tsq\r\nversion 1.0.0.0\r\n"); }
};

TEST_F(CheckInstalledTest, StateTable) {
    struct Case {
        const char* name;
        std::function<void(CheckInstalledTest&)> arrange;
        // 1 needs both an Install Path and the file it names; a missing one of either gives 0.
        int result;
        std::string installDir;
        // The path as registered, which is reported even when the file is gone and the result is
        // 0.
        std::string installedPath;
        bool autoplayDisabled;
    };
    auto installed = [](CheckInstalledTest& t) {
        t.SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", kProgram);
        t.InstallProgramFile();
    };
    const std::string kDefault = "C:\\Program Files";
    const Case cases[] = {
        {"no maker key, no program-files folder", [](CheckInstalledTest&) {}, 0, kDefault, "", false},
        {"no maker key, program-files folder known",
         [](CheckInstalledTest& t) { t.SetText(kWindows, "ProgramFilesDir", "C:\\Programs"); }, 0, "C:\\Programs\\Corvane", "",
         false},
        {"Default Home on another drive",
         [](CheckInstalledTest& t) {
             t.SetText(kWindows, "ProgramFilesDir", "C:\\Programs");
             // Default Home is taken as it stands, while a folder derived from ProgramFilesDir
             // gets \Corvane appended.
             t.SetText(kMaker, "Default Home", "E:\\Games");
         },
         0, "E:\\Games", "", false},
        {"maker key without Default Home",
         [](CheckInstalledTest& t) {
             t.SetText(kWindows, "ProgramFilesDir", "C:\\Programs");
             t.MakeKey(kMaker);
         },
         0, "C:\\Programs\\Corvane", "", false},
        {"product key with a version subkey", installed, 1, kDefault, kProgram, false},
        {"product key without a version subkey",
         [](CheckInstalledTest& t) {
             t.SetText(std::string(kMaker) + "\\Tessary", "Install Path", kProgram);
             t.InstallProgramFile();
         },
         1, kDefault, kProgram, false},
        {"product key without Install Path",
         [](CheckInstalledTest& t) {
             t.MakeKey(std::string(kMaker) + "\\Tessary\\1.0");
             // The file alone does not count: without an Install Path nothing leads to it.
             t.InstallProgramFile();
         },
         0, kDefault, "", false},
        {"program file deleted, AutoPlay switched off: installed again",
         [](CheckInstalledTest& t) {
             t.SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", kProgram);
             // The flag stays false here although the value is set, because AutoPlay counts only
             // for a product found installed.
             t.SetText(kMaker, "Disable Autoplay", "");
         },
         0, kDefault, kProgram, false},
        {"Disable Autoplay as an empty string",
         [&](CheckInstalledTest& t) {
             installed(t);
             // Registry value names ignore case, so this spelling reaches the same value as
             // "Disable Autoplay" in the other cases.
             t.SetText(kMaker, "Disable AutoPlay", "");
         },
         1, kDefault, kProgram, true},
        {"Disable Autoplay of 5 bytes is not seen",
         [&](CheckInstalledTest& t) {
             installed(t);
             t.SetText(kMaker, "Disable Autoplay", "Yes!!");
         },
         1, kDefault, kProgram, false},
        {"the volatile key Temp Disable Autoplay",
         [&](CheckInstalledTest& t) {
             installed(t);
             // The key's existence is enough, no value is needed in it. Being volatile, it is gone
             // after a restart of Windows.
             t.MakeKey(std::string(kMaker) + "\\Temp Disable Autoplay", REG_OPTION_VOLATILE);
         },
         1, kDefault, kProgram, true},
        {"a 260-byte Default Home stored without terminator",
         [](CheckInstalledTest& t) { t.SetText(kMaker, "Default Home", "E:\\" + std::string(257, 'h')); }, 0,
         "E:\\" + std::string(257, 'h'), "", false},
        {"a Default Home longer than 260 bytes is not read",
         [](CheckInstalledTest& t) {
             t.SetText(kWindows, "ProgramFilesDir", "C:\\Programs");
             // 3 + 258 = 261 characters, one more than in the case above, so the folder comes from
             // ProgramFilesDir instead.
             t.SetText(kMaker, "Default Home", "E:\\" + std::string(258, 'h'));
         },
         0, "C:\\Programs\\Corvane", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases must not inherit keys: a Default Home of E:\Games left by the third case would
        // replace the C:\Programs\Corvane that the fourth expects.
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        DeleteFile(kProgram);
        c.arrange(*this);
        // A new app for each case, so no result is carried over. Name and version are set before
        // the check, since they name the key Tessary\1.0.
        auto app = MakeApp();
        app->SetProductName("Tessary");
        app->SetProductVersion("1.0");
        EXPECT_EQ(app->CheckInstalled(), c.result);
        EXPECT_EQ(app->InstallDir(), c.installDir);
        EXPECT_EQ(app->InstalledProgramPath(), c.installedPath);
        EXPECT_EQ(app->AutoplayDisabled(), c.autoplayDisabled);
    }
    EXPECT_TRUE(Boxes().empty());
}

// The run around the check: an installed product starts its program; with AutoPlay switched off
// nothing happens at all.
TEST_F(CheckInstalledTest, InstalledProductStartsItsProgramInItsFolder) {
    WriteScript("ProductName Tessary;\nProductVersion 1.0;\nWelcomeDialog;\nFile a, b;\n");
    SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", kProgram);
    InstallProgramFile();
    EXPECT_EQ(RunSetstone(), 0);
    ASSERT_EQ(launcher->Starts().size(), 1u);
    EXPECT_EQ(launcher->Starts()[0].moduleFileName, kProgram);
    // The program path up to its last backslash.
    EXPECT_EQ(launcher->Starts()[0].currentDirectory, "E:\\Games\\Tessary");
    EXPECT_EQ(host.backgroundWindows, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(ScriptCopyLeft());
}

TEST_F(CheckInstalledTest, InstalledWithAutoPlayOffEndsSilently) {
    WriteScript("ProductName Tessary;\nProductVersion 1.0;\nWelcomeDialog;\n");
    SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", kProgram);
    MakeKey(std::string(kMaker) + "\\Temp Disable Autoplay", REG_OPTION_VOLATILE);
    // Without the file the product would count as not installed, and the AutoPlay key would have
    // no effect.
    InstallProgramFile();
    EXPECT_EQ(RunSetstone(), 0);
    // The exit code is 0 whether or not the program starts, so the silence shows in the empty
    // lists.
    EXPECT_TRUE(launcher->Starts().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(host.finalDialogs, 0);
    EXPECT_FALSE(ScriptCopyLeft());
}

TEST_F(CheckInstalledTest, InstalledProgramThatCannotStartIsReported) {
    WriteScript("ProductName Tessary;\nProductVersion 1.0;\nWelcomeDialog;\n");
    SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", kProgram);
    InstallProgramFile();
    // The failure and the answer to the box are both arranged before the run, which meets them on
    // its way.
    launcher->ScriptStartFailure(ERROR_ACCESS_DENIED);
    Answer(IDOK);
    EXPECT_EQ(RunSetstone(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("Couldn't run ") + kProgram);
    EXPECT_EQ(Boxes()[0].caption, "Tessary Installer Error");
    // The mask keeps only the icon bits, so the box's buttons are not compared.
    EXPECT_EQ(Boxes()[0].flags & MB_ICONMASK, MB_ICONHAND);
}

} // namespace
