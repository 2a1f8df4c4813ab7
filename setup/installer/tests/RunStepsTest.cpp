// The run steps and the restart at the end of an installation.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Process.h"
#include "platform/machine/Restart.h"

#include <string>
#include <vector>

namespace run_steps_test {

namespace {

constexpr const char* kHeader = "ProductName Tessary;\nProductVersion 1.0;\n";
constexpr const char* kHelper = "C:\\Program Files\\Corvane\\Setup Helper.exe";

// Runs short scripts of run steps and judges them by their traces: the boxes shown, the programs
// started and the registry. Exit codes and answers are queued before a run starts, because the run
// consumes them as it goes.
class RunStepsTest : public InstallerTest {
protected:
    // Puts a decoy at C:\Program.exe, which is what splitting the helper's unquoted path at its
    // first blank would find. The same descriptor is reused, so the program name must change
    // before the second write.
    RunStepsTest() {
        platform::EmulatedExecutable exe;
        exe.program = "helper";
        exe.version[0] = 1;
        WriteFile(kHelper, "");
        platform::WriteEmulatedExecutable(kHelper, exe);
        exe.program = "wrong";
        platform::WriteEmulatedExecutable("C:\\Program.exe", exe);
    }
    // Closes the script with a registry step that acts as a marker: its key exists afterwards if
    // the steps in body let the script go on. Each statement in body must bring its own ';', or
    // the marker would be joined to it.
    int Run(const std::string& body, std::vector<int> answers = {}) {
        WriteScript(std::string(kHeader) + body + "RegistryEntry Corvane\\After, Done, 1;\n");
        for (int answer : answers)
            Answer(answer);
        return RunSetstone();
    }
    // A key left by an earlier run would count too, so the tests that run several scripts delete
    // Software first.
    bool AfterRan() { return KeyExists("Software\\Corvane\\After"); }
    bool ReadCount() {
        DWORD type = 0;
        std::vector<uint8_t> data;
        return ReadValue("Software\\Corvane", "Uninstaller Count", &type, &data);
    }
};

TEST_F(RunStepsTest, RunMsgAsksWhenTheCodeMatches) {
    // The answers double as the expected number of boxes, so a row without answers demands a
    // silent run. The code 0xFFFFFFFD is -3 as a signed 32-bit number and has to match the "-3" in
    // the script.
    struct Case {
        const char* name;
        DWORD exitCode;
        std::vector<int> answers;
        bool goesOn;
    } cases[] = {
        {"the code matches, No", 3, {IDNO}, false},
        {"the code matches, Yes", 3, {IDYES}, true},
        {"another code", 4, {}, true},
        {"a negative code", 0xFFFFFFFDu, {IDNO}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        host = ScriptedHost();
        const size_t before = Boxes().size();
        launcher->ScriptExitCode(c.exitCode);
        // Codes 3 and 4 both run against a script that names 3, so 4 is the mismatch; the
        // remaining row runs against -3.
        const std::string code = c.exitCode == 3 || c.exitCode == 4 ? "3" : "-3";
        // Answering No still gives exit code 0, but the run stops before the marker step, the
        // count and the final dialog.
        EXPECT_EQ(Run("InstallRunMsg \"Setup failed.\", " + code + ", " + kHelper + " /q;\n", c.answers), 0);
        EXPECT_EQ(AfterRan(), c.goesOn);
        EXPECT_EQ(host.finalDialogs, c.goesOn ? 1 : 0);
        EXPECT_EQ(ReadCount(), c.goesOn);
        EXPECT_EQ(Boxes().size() - before, c.answers.size());
        if (!c.answers.empty()) {
            EXPECT_EQ(Boxes().back().text, "Setup failed.\n\nDo you want to continue with the installation?");
            EXPECT_EQ(Boxes().back().caption, "Tessary Installer");
        }
        EXPECT_FALSE(ScriptCopyLeft());
    }
}

// An unquoted command line with blanks names the longest existing program, not a shorter one
// that happens to exist.
TEST_F(RunStepsTest, UnquotedCommandLineResolvesTheFullPath) {
    EXPECT_EQ(Run("InstallRun C:\\Program Files\\Corvane\\Setup Helper.exe /q /x;\n"), 0);
    ASSERT_EQ(launcher->Starts().size(), 1u);
    EXPECT_EQ(launcher->Starts()[0].moduleFileName, kHelper);
    EXPECT_EQ(launcher->Starts()[0].arguments, "/q /x");
    EXPECT_GT(host.pumps, 0);
}

// A program that ends with the code 259 (the value that means "still running") does not keep the
// installer waiting.
TEST_F(RunStepsTest, ExitCode259DoesNotHang) {
    launcher->ScriptExitCode(259);
    launcher->ScriptExitCode(259);
    // Each start takes one of the two queued codes. The DirectX step accepts 259 silently, while
    // the second step names 259 as its code and asks, which uses up the single answer.
    EXPECT_EQ(Run(std::string("InstallRunDX ") + kHelper + ";\nInstallRunMsg Stop?, 259, " + kHelper + ";\n", {IDYES}), 0);
    EXPECT_TRUE(AfterRan());
    EXPECT_EQ(launcher->Starts().size(), 2u);
}

TEST_F(RunStepsTest, RunDXCodes) {
    // The script goes on whatever the code: 1 adds a restart question, a negative code shows an
    // error, and 2 passes unnoticed. 0x80000000 is the lowest signed 32-bit value, so a test of
    // the sign has to catch it.
    struct Case {
        const char* name;
        DWORD exitCode;
        bool restart;
        const char* error;
    } cases[] = {
        {"success", 0, false, nullptr},
        {"restart wanted", 1, true, nullptr},
        {"another code", 2, false, nullptr},
        {"a negative code", 0x80000000u, false, "Installation of DirectX failed.\n\nContact the vendor for help."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        host = ScriptedHost();
        const size_t before = Boxes().size();
        launcher->ScriptExitCode(c.exitCode);
        std::vector<int> answers;
        if (c.error)
            answers.push_back(IDOK);
        if (c.restart)
            answers.push_back(IDNO);
        EXPECT_EQ(Run(std::string("InstallRunDX ") + kHelper + ";\n", answers), 0);
        EXPECT_TRUE(AfterRan());
        ASSERT_EQ(Boxes().size() - before, answers.size());
        if (c.error) {
            EXPECT_EQ(Boxes()[before].text, c.error);
        }
        if (c.restart) {
            EXPECT_EQ(Boxes().back().text.rfind("You must restart your computer", 0), 0u);
        }
    }
}

TEST_F(RunStepsTest, ProgramsThatCannotStartAreWarnedAbout) {
    launcher->ScriptStartFailure(ERROR_ACCESS_DENIED);
    // The queued failure hits the first start, the missing program gives the second warning, and
    // the step without a value passes without a box, so two answers are enough.
    EXPECT_EQ(Run(std::string("InstallRunDX ") + kHelper + ";\nInstallRun C:\\Nowhere.exe;\nInstallRun;\n", {IDOK, IDOK}), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, std::string("Could not execute [") + kHelper + "].");
    EXPECT_EQ(Boxes()[0].caption, "Tessary Installer Warning");
    EXPECT_EQ(Boxes()[1].text, "Could not execute [C:\\Nowhere.exe].");
    EXPECT_TRUE(AfterRan());
}

TEST_F(RunStepsTest, RestartRunsTheMachinesRestart) {
    WriteFile("C:\\APP\\X.DLL", "old");
    WriteFile("C:\\APP\\X.tmp", "new");
    // Each line reads target=source and the lines are worked through in order: NUL as target
    // deletes the old DLL, then X.tmp takes its name. In the other order the new file would be the
    // one deleted.
    WriteFile("C:\\WINDOWS\\WinInit.ini", "[rename]\r\nNUL=C:\\APP\\X.DLL\r\nC:\\APP\\X.DLL=C:\\APP\\X.tmp\r\n");
    EXPECT_EQ(Run("InstallReboot;\n", {IDYES, IDOK}), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text,
              "You must restart your computer to complete the installation.\n\nDo you want to restart your computer now?");
    EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(platform::RestartCount(), 1);
    std::vector<uint8_t> bytes = platform::ReadWholeFile("C:\\APP\\X.DLL");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

TEST_F(RunStepsTest, FailedRestartIsToldToTheUser) {
    platform::MakeHostDirectories(machine.Root() + "/restarts.txt/blocked"); // the record cannot be written
    EXPECT_EQ(Run("InstallReboot;\n", {IDYES, IDOK}), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text,
              "Windows could not be restarted.\n\nPlease restart your computer yourself to complete the installation.");
    EXPECT_EQ(Boxes()[1].caption, "Tessary Installer Error");
}

TEST_F(RunStepsTest, FloppyInDriveAStopsTheRestartAfterThreeWarnings) {
    machine.MountFolder('A', DRIVE_REMOVABLE, "floppy");
    // Box 0 is the restart question, boxes 1 to 3 are the warnings and box 4 gives up, which makes
    // five answers. Unlike a restart that fails, giving up ends the run with exit code 1.
    EXPECT_EQ(Run("InstallReboot;\n", {IDYES, IDOK, IDOK, IDOK, IDOK}), 1);
    ASSERT_EQ(Boxes().size(), 5u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Boxes()[i].text.rfind("A floppy disk was detected in drive A:.", 0), 0u);
        EXPECT_EQ(Boxes()[i].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(Boxes()[4].text, "A floppy disk was detected in drive A: and not removed.\n\nYour computer will not be restarted!");
    EXPECT_EQ(platform::RestartCount(), 0);
}

TEST_F(RunStepsTest, InstallingFromAFloppyNamesItsDrive) {
    machine.MountFolder('B', DRIVE_REMOVABLE, "floppy");
    WriteFile("B:\\Setup\\Product.Dat", std::string(kHeader) + "InstallReboot;\n");
    Answer(IDNO);
    EXPECT_EQ(RunSetstone("B:\\Setup"), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // The restart prompt starts with the request to remove the disk, and it names B: because the
    // script was read from there.
    EXPECT_EQ(Boxes()[0].text.rfind("Please remove the floppy disk from drive B:.\n\n", 0), 0u);
    EXPECT_EQ(platform::RestartCount(), 0);
}

} // namespace

} // namespace run_steps_test
