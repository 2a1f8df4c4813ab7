/*
 * Checks how small text files standing in for executables are read, found from a command line and
 * started through the Windows process calls. The parsing tests work on bytes in memory. The
 * ProcessTest fixture writes such files to a test machine's disk and lets a scripted launcher
 * record each start instead of running anything, so a test sets the exit code or failure it wants
 * before the call that uses it. ProcessEndToEnd has no such launcher: it points the global program
 * folder at a real child program, and so also covers waiting, exit codes and files written by the
 * child.
 */
#include "platform/machine/Process.h"

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

#include <string>
#include <vector>

namespace {

using platform::EmulatedExecutable;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void WriteText(const std::string& path, const std::string& text) { platform::SafeSaveBytes(path, Bytes(text)); }

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The two middle version numbers are not set and come out as 0. 65535 is the largest number a
// version part can hold; the next test has 65536 refused. Reading accepts the two keys in either
// order.
TEST(EmulatedExecutableTest, ReadsWhatItWrites) {
    EmulatedExecutable exe;
    exe.program = "setstone";
    exe.version[0] = 1;
    exe.version[3] = 65535;
    std::string text = platform::FormatEmulatedExecutable(exe);
    EXPECT_EQ(text, "TSQ-PROGRAM 1\r\nprogram setstone\r\nversion 1.0.0.65535\r\n");
    EmulatedExecutable back = platform::ParseEmulatedExecutable(Bytes(text), "X");
    EXPECT_EQ(back.program, "setstone");
    EXPECT_EQ(back.version[0], 1);
    EXPECT_EQ(back.version[3], 65535);
    // Comments, blank lines and LF line ends are accepted.
    back = platform::ParseEmulatedExecutable(Bytes("TSQ-PROGRAM 1\n# the game\n\nversion 2.1.0.7\nprogram tsq\n"), "X");
    EXPECT_EQ(back.program, "tsq");
    EXPECT_EQ(back.version[1], 1);
}

TEST(EmulatedExecutableTest, RefusesDamagedFilesWithTheReason) {
    // Each text is wrong in one respect, and the reason is the part of the message that must name
    // it. The first one ends at its zero byte when it becomes a string, so three bytes reach the
    // parser.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"MZ\x90\x00", "TSQ-PROGRAM 1"},
        {"TSQ-PROGRAM 2\nprogram a\nversion 1.0.0.0\n", "TSQ-PROGRAM 1"},
        {"TSQ-PROGRAM 1\nprogram ../../bin/sh\nversion 1.0.0.0\n", "program name"},
        {"TSQ-PROGRAM 1\nprogram a b\nversion 1.0.0.0\n", "program name"},
        {"TSQ-PROGRAM 1\nprogram \nversion 1.0.0.0\n", "program name"},
        {"TSQ-PROGRAM 1\nprogram a\nversion 1.0.0.65536\n", "version"},
        {"TSQ-PROGRAM 1\nprogram a\nversion 1.0.0\n", "version"},
        {"TSQ-PROGRAM 1\nprogram a\nversion 1.0.0.0.1\n", "version"},
        {"TSQ-PROGRAM 1\nprogram a\nprogram b\nversion 1.0.0.0\n", "second \"program\""},
        {"TSQ-PROGRAM 1\nprogram a\n", "no \"version\""},
        {"TSQ-PROGRAM 1\nversion 1.0.0.0\n", "no \"program\""},
        {"TSQ-PROGRAM 1\nprogram a\nversion 1.0.0.0\npath /bin/sh\n", "unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            platform::ParseEmulatedExecutable(Bytes(c.text), "D:\\A.EXE");
            ADD_FAILURE() << "accepted";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::invalidFile);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("D:\\A.EXE"), std::string::npos) << e.what();
        }
    }
    // The added line is a comment and the rest is valid, so only the size of the file can be the
    // reason for refusing it.
    std::string huge = "TSQ-PROGRAM 1\nprogram a\nversion 1.0.0.0\n" + std::string(5000, '#');
    EXPECT_THROW(platform::ParseEmulatedExecutable(Bytes(huge), "X"), CFileException);
}

class ProcessTest : public ::testing::Test {
protected:
    // CreateDirectory makes only the last folder of a path, so the parents have to come first.
    void SetUp() override {
        ASSERT_TRUE(CreateDirectory("C:\\Program Files", nullptr));
        ASSERT_TRUE(CreateDirectory("C:\\Program Files\\Corvane", nullptr));
        ASSERT_TRUE(CreateDirectory("C:\\Program Files\\Corvane\\Tessary", nullptr));
        ASSERT_TRUE(CreateDirectory("C:\\WORK", nullptr));
    }
    // The path is where the file lies on the emulated disk; the name is the program written inside
    // it, which the launcher later gets. The two need not match.
    void Program(const std::string& path, const std::string& name) {
        EmulatedExecutable exe;
        exe.program = name;
        platform::WriteEmulatedExecutable(path, exe);
    }
    platform::ScopedTestMachine machine;
    platform::ScopedProcessLauncher launcher;
};

// Without quotes the line could also mean C:\Program.exe with the rest as arguments, the reading
// Windows itself tries first. Here the longest path that exists wins, and what follows the blank
// after it is passed on unchanged.
TEST_F(ProcessTest, CommandLinePrefersTheLongestExistingProgramPath) {
    Program("C:\\Program Files\\Corvane\\Tessary\\Lanthorn.exe", "lanthorn");
    Program("C:\\Program.exe", "intruder");
    std::string module, args;
    ASSERT_TRUE(platform::ResolveCommandLine(
        "C:\\Program Files\\Corvane\\Tessary\\Lanthorn.exe *Tessary*the Tessary CD*~:\\Crvsetup\\Setstone.exe*", &module, &args));
    EXPECT_EQ(module, "C:\\Program Files\\Corvane\\Tessary\\Lanthorn.exe");
    EXPECT_EQ(args, "*Tessary*the Tessary CD*~:\\Crvsetup\\Setstone.exe*");
}

TEST_F(ProcessTest, CommandLineRules) {
    Program("C:\\WINDOWS\\Clearstone.exe", "clearstone");
    Program("C:\\WORK\\TOOL.EXE", "tool");
    machine->SetCurrentDirectory("C:\\WORK");
    // The rows cover a quoted path, a path without its extension, a bare name found in C:\WINDOWS,
    // and leading blanks before a name found in the current folder. Arguments keep their quotes,
    // and a missing .exe is added.
    struct Case {
        const char* line;
        const char* module;
        const char* args;
    } cases[] = {
        {"\"C:\\WINDOWS\\Clearstone.exe\" \"C:\\Program Files\\Corvane\\Tessary\"", "C:\\WINDOWS\\Clearstone.exe",
         "\"C:\\Program Files\\Corvane\\Tessary\""},
        {"c:\\windows\\CLEARSTONE \"x\"", "C:\\windows\\CLEARSTONE.exe", "\"x\""},
        {"Clearstone x y", "C:\\WINDOWS\\Clearstone.exe", "x y"},
        {"  tool", "C:\\WORK\\tool.exe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string module, args;
        ASSERT_TRUE(platform::ResolveCommandLine(c.line, &module, &args));
        EXPECT_EQ(platform::CurrentMachine().FullPath(module), platform::CurrentMachine().FullPath(c.module));
        EXPECT_EQ(args, c.args);
    }
    std::string module, args;
    EXPECT_FALSE(platform::ResolveCommandLine("C:\\NOWHERE\\X.EXE a", &module, &args));
}

TEST_F(ProcessTest, CreateProcessHandsTheStartToTheLauncherAndReportsTheExitCode) {
    Program("C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE", "tsq");
    launcher->ScriptExitCode(42);
    // CreateProcess takes a writable buffer for the command line, so this is an array and not a
    // pointer to a literal.
    char line[] = "\"C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE\" /go";
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\WORK", &startup, &info));
    ASSERT_EQ(launcher->Starts().size(), 1u);
    const platform::ProcessStart& start = launcher->Starts()[0];
    EXPECT_EQ(start.program, "tsq");
    EXPECT_EQ(start.moduleFileName, "C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE");
    EXPECT_EQ(start.commandLine, line);
    EXPECT_EQ(start.arguments, "/go");
    EXPECT_EQ(start.currentDirectory, "C:\\WORK");
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // A closed handle is no longer valid: closing it again or waiting on it must fail. The process
    // and its thread have a handle each, and both need closing.
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);
}

TEST_F(ProcessTest, ApplicationNameStartsThatFileWithItsFolder) {
    Program("C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE", "tsq");
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess("C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              "C:\\Program Files\\Corvane\\Tessary", nullptr, &info));
    ASSERT_EQ(launcher->Starts().size(), 1u);
    // With no command line given, the application name serves as one, without added quotes
    // although it holds blanks, and the arguments stay empty.
    EXPECT_EQ(launcher->Starts()[0].commandLine, "C:\\Program Files\\Corvane\\Tessary\\TSQ.EXE");
    EXPECT_EQ(launcher->Starts()[0].arguments, "");
    EXPECT_EQ(launcher->Starts()[0].currentDirectory, "C:\\Program Files\\Corvane\\Tessary");
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(ProcessTest, FailuresNameTheirCauseAndStartNothing) {
    WriteText("C:\\WORK\\PLAIN.EXE", "MZ not one of ours");
    WriteText("C:\\WORK\\BROKEN.EXE", "TSQ-PROGRAM 1\nprogram ../sh\nversion 1.0.0.0\n");
    struct Case {
        const char* line;
        DWORD error;
        // WinExec reports failure as a number below 32 and has its own codes: a missing file is 2
        // in both systems, but a bad format is 11 here while GetLastError gives
        // ERROR_BAD_EXE_FORMAT.
        UINT winExec;
    } cases[] = {
        {"C:\\WORK\\MISSING.EXE", ERROR_FILE_NOT_FOUND, 2},
        {"C:\\WORK\\PLAIN.EXE", ERROR_BAD_EXE_FORMAT, 11},
        {"C:\\WORK\\BROKEN.EXE", ERROR_BAD_EXE_FORMAT, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        PROCESS_INFORMATION info;
        EXPECT_FALSE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(WinExec(c.line, 1), c.winExec);
    }
    Program("C:\\WORK\\OK.EXE", "ok");
    char line[] = "C:\\WORK\\OK.EXE";
    EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\NOT THERE", nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_TRUE(launcher->Starts().empty());
    // The scripted failure holds for one start: the first WinExec gives 0 and the second succeeds
    // with a number above 31.
    launcher->ScriptStartFailure(ERROR_ACCESS_DENIED);
    EXPECT_EQ(WinExec("C:\\WORK\\OK.EXE", 1), 0u);
    EXPECT_GT(WinExec("C:\\WORK\\OK.EXE", 1), 31u);
}

// A real child program started through an emulated executable, on the same machine.
class ProcessEndToEnd : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so the old program folder is kept and put back
    // in TearDown; otherwise later tests would look for their programs in the child's folder.
    void SetUp() override {
        previousDir = platform::Settings().programDir;
        platform::Settings().programDir = TSQ_TEST_CHILD_DIR;
        ASSERT_TRUE(CreateDirectory("C:\\TOOLS", nullptr));
        ASSERT_TRUE(CreateDirectory("C:\\WORK", nullptr));
        EmulatedExecutable exe;
        exe.program = "tsq_process_child";
        platform::WriteEmulatedExecutable("C:\\TOOLS\\CHILD.EXE", exe);
    }
    void TearDown() override { platform::Settings().programDir = previousDir; }
    platform::ScopedTestMachine machine;
    std::string previousDir;
};

TEST_F(ProcessEndToEnd, ChildRunsOnTheSameMachineAndItsExitCodeComesBack) {
    char line[] = "C:\\TOOLS\\CHILD.EXE 7 out.txt";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\WORK", nullptr, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The child wrote into its current folder on this machine, with CR LF, and knew its own path.
    EXPECT_EQ(ReadText("C:\\WORK\\out.txt"), "C:\\TOOLS\\CHILD.EXE|7 out.txt|C:\\WORK\r\n");
}

// GONE.EXE itself exists and is well formed; it is the program it names that the program folder
// lacks. The caller sees the same error as for a missing file.
TEST_F(ProcessEndToEnd, AProgramMissingFromTheProgramFolderDoesNotStart) {
    EmulatedExecutable exe;
    exe.program = "no-such-program-here";
    platform::WriteEmulatedExecutable("C:\\TOOLS\\GONE.EXE", exe);
    char line[] = "C:\\TOOLS\\GONE.EXE";
    EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("C:\\TOOLS\\GONE.EXE", 1), 2u);
}

TEST_F(ProcessEndToEnd, WaitingWithATimeoutWaitsForReal) {
    char line[] = "C:\\TOOLS\\CHILD.EXE 3 - 400";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\WORK", nullptr, &info));
    // The child must still be running at this query and through the 20 ms wait, and must end
    // within the 10 seconds after that. STILL_ACTIVE stands in for the exit code until then, so
    // the real code is read again after the wait succeeds.
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

} // namespace
