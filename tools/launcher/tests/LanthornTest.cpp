// Lanthorn: its command line, the disc marker, the search over the drives, the question with the
// volatile key that another program sees meanwhile, and the start of the program.
#include "tools/launcher/LanthornApp.h"

#include <gtest/gtest.h>

#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/MessageBox.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kTempKey = "Software\\Corvane\\Temp Disable Autoplay";
const std::string kRequest = "*Tessary* *the Tessary disc* *~:\\TSQ\\TSQ.EXE -disc ~:*";
const std::string kInsert = "Please insert the Tessary disc into any CD-ROM drive,\nthen press Enter or click on 'Retry'.";

class LanthornTest : public ::testing::Test {
protected:
    void WriteFile(const std::string& path, const std::string& text) {
        platform::SafeSaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A CD-ROM drive; with a marker, the disc is in it and holds the program.
    void Disc(char letter, const char* marker) {
        const std::string folder = std::string("cd") + letter;
        const std::string host = machine.MountFolder(letter, DRIVE_CDROM, folder);
        if (!marker) {
            platform::RemoveHostTree(host); // the drive is empty
            return;
        }
        const std::string root = std::string(1, letter) + ":\\";
        platform::ScopedDiscPressing pressing; // the disc's files are laid out before it is read
        WriteFile(root + "Version.txt", marker);
        CreateDirectory((root + "TSQ").c_str(), nullptr);
        platform::EmulatedExecutable exe;
        exe.program = "tsq";
        platform::WriteEmulatedExecutable(root + "TSQ\\TSQ.EXE", exe);
    }
    bool KeyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTempKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    int Run(const std::string& commandLine) {
        CLanthornApp app(commandLine);
        return AfxWinMain(app);
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : session.Backend().MessageBoxCalls())
            texts.push_back(box.text);
        return texts;
    }

    platform::ScopedTestMachine machine;
    platform::HeadlessSession session;
    platform::ScopedProcessLauncher launcher;
};

TEST_F(LanthornTest, CommandLineFields) {
    struct Case {
        const char* line;
        bool complete;
        const char* id;
        const char* disc;
        const char* command;
    } cases[] = {
        {"*Tessary*  *Disc One*\t*~:\\setup.exe /a*", true, "Tessary", "Disc One", "~:\\setup.exe /a"},
        {"  *A**B**C* and text after", true, "A", "B", "C"},
        {"*A* *B* *C", false, "", "", ""},
        {"*A* *B*", false, "", "", ""},
        {"*A* x *B* *C*", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TLaunchRequest request;
        EXPECT_EQ(ParseLaunchRequest(c.line, &request), c.complete);
        if (c.complete) {
            EXPECT_EQ(request.productId, c.id);
            EXPECT_EQ(request.discName, c.disc);
            EXPECT_EQ(request.commandLine, c.command);
        }
    }
}

TEST_F(LanthornTest, MarkerMatching) {
    const std::string long1(250, 'x');
    const std::string long2(450, 'x');
    struct Case {
        std::string marker;
        const char* id;
        bool matches;
    } cases[] = {
        {"CORVANE Disc\r\ntessary 1.0\r\n", "Tessary", true},
        {"Corvane\r\nOther\r\nTessary\r\n", "Tessary", true},
        {"Corvane\r\nOther\r\nThird\r\nTessary\r\n", "Tessary", false},
        {"CorvaneTessary\r\n", "CorvaneTess", true},
        {"Corvane\r\n", "Tessary", false},
        {"Acme\r\nTessary\r\n", "Tessary", false},
        {"", "Tessary", false},
        // A line longer than 199 characters continues in the next read.
        {"Corvane" + long1 + "\r\nTessary\r\n", "Tessary", true},
        {"Corvane" + long2 + "\r\nTessary\r\n", "Tessary", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker.substr(0, 40));
        WriteFile("C:\\Version.txt", c.marker);
        EXPECT_EQ(MarkerMatches("C:\\Version.txt", c.id), c.matches);
    }
    EXPECT_FALSE(MarkerMatches("C:\\Missing.txt", "Tessary"));
}

// The lowest drive holding the disc wins; a drive without a disc and a disc of another product are
// passed over; every '~' becomes the drive's letter.
TEST_F(LanthornTest, StartsFromTheLowestDriveWithTheDisc) {
    Disc('D', nullptr);
    Disc('E', "Corvane\r\nPaint 2.0\r\n");
    Disc('F', "Corvane Disc\r\nTessary 1.0\r\n");
    Disc('G', "Corvane Disc\r\nTessary 1.0\r\n");
    EXPECT_EQ(Run(kRequest), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    ASSERT_EQ(launcher->Starts().size(), 1u);
    EXPECT_EQ(launcher->Starts()[0].moduleFileName, "F:\\TSQ\\TSQ.EXE");
    EXPECT_EQ(launcher->Starts()[0].commandLine, "F:\\TSQ\\TSQ.EXE -disc F:");
    EXPECT_FALSE(KeyExists());
}

// No disc: the question is asked while the volatile key exists, and another program started now
// sees it. Retry searches the same drives again; the key is gone after each answer.
TEST_F(LanthornTest, AsksForTheDiscWhileHoldingTheVolatileKey) {
    Disc('D', nullptr);
    platform::EmulatedExecutable probe;
    probe.program = "tsq_autoplay_probe";
    platform::WriteEmulatedExecutable("C:\\Probe.exe", probe);
    platform::Settings().programDir = TSQ_AUTOPLAY_PROBE_DIR;
    std::vector<DWORD> seen;
    int questions = 0;
    session.Backend().SetMessageBoxObserver([&](const platform::HeadlessBackend::MessageBoxCall&) {
        ++questions;
        // Another program, started for real, looks at the registry now.
        platform::ProcessLauncher* recording = platform::SetProcessLauncher(nullptr);
        STARTUPINFO startup;
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info;
        char line[] = "C:\\Probe.exe";
        if (CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            WaitForSingleObject(info.hProcess, INFINITE);
            DWORD code = 99;
            GetExitCodeProcess(info.hProcess, &code);
            seen.push_back(code);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
        platform::SetProcessLauncher(recording);
        if (questions == 1) {
            // A drive attached now is not searched; the disc put into D: is.
            Disc('H', "Corvane\r\nTessary\r\n");
        } else {
            machine->UnmountDrive('D');
            Disc('D', "Corvane\r\nTessary\r\n");
        }
    });
    session.Backend().ScriptMessageBoxAnswer(IDRETRY);
    session.Backend().ScriptMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(Run(kRequest), 0);
    session.Backend().SetMessageBoxObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<DWORD>{1, 1}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kInsert, kInsert}));
    EXPECT_EQ(session.Backend().MessageBoxCalls()[0].caption, "Problem Locating CD:");
    EXPECT_EQ(session.Backend().MessageBoxCalls()[0].flags, MB_RETRYCANCEL);
    EXPECT_EQ(session.Backend().MessageBoxCalls()[0].owner, nullptr);
    ASSERT_EQ(launcher->Starts().size(), 1u);
    EXPECT_EQ(launcher->Starts()[0].commandLine, "D:\\TSQ\\TSQ.EXE -disc D:");
    EXPECT_FALSE(KeyExists());
}

// A disc put into the empty drive by another program while the question is on the screen (the
// machine tool mounting a stand-in disc) is found on Retry.
TEST_F(LanthornTest, ADiscMountedByAnotherProgramWhileAskingIsFoundOnRetry) {
    Disc('D', nullptr);
    Disc('E', "Corvane\r\nTessary\r\n"); // the disc's files, laid out in a folder of their own,
    machine->UnmountDrive('E');          // in no drive when the launcher starts
    session.Backend().SetMessageBoxObserver([&](const platform::HeadlessBackend::MessageBoxCall&) {
        platform::Machine tool(machine.Root());
        tool.MountDrive(platform::DriveInfo{'D', DRIVE_CDROM, machine.Root() + "/cdE", {}, {}, {}});
    });
    session.Backend().ScriptMessageBoxAnswer(IDRETRY);
    session.Backend().ScriptMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(Run(kRequest), 0);
    session.Backend().SetMessageBoxObserver(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kInsert});
    ASSERT_EQ(launcher->Starts().size(), 1u);
    EXPECT_EQ(launcher->Starts()[0].commandLine, "D:\\TSQ\\TSQ.EXE -disc D:");
    EXPECT_FALSE(KeyExists());
}

TEST_F(LanthornTest, CancelEndsAndDeletesTheKey) {
    session.Backend().ScriptMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(Run(kRequest), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kInsert});
    EXPECT_TRUE(launcher->Starts().empty());
    EXPECT_FALSE(KeyExists());
}

TEST_F(LanthornTest, FailedStartIsReported) {
    Disc('E', "Corvane\r\nTessary\r\n");
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(Run("*Tessary* *disc* *~:\\Missing.exe*"), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"It seems you have loaded the proper CD, but I am unable\n"
                                                   "to execute [E:\\Missing.exe].\nPlease verify that the CD is not "
                                                   "damaged and try again.\n(Error # 2)"});
    EXPECT_EQ(session.Backend().MessageBoxCalls()[0].caption, "Sorry...");
    EXPECT_EQ(session.Backend().MessageBoxCalls()[0].flags, MB_ICONEXCLAMATION);
}

TEST_F(LanthornTest, BadCommandLinesStartNothing) {
    Disc('E', "Corvane\r\nTessary\r\n");
    // Incomplete: a silent end.
    for (const char* line : {"*Tessary* *disc*", "*Tessary* *disc* *~:\\TSQ\\TSQ.EXE", "Tessary disc"})
        EXPECT_EQ(Run(line), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    // Longer than the launcher's 511 characters: refused whole rather than cut.
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    const std::string longLine = "*Tessary* *disc* *~:\\TSQ\\TSQ.EXE " + std::string(480, 'a') + "*";
    ASSERT_GE(longLine.size(), 512u);
    EXPECT_EQ(Run(longLine), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The command line is longer than 511 characters; nothing was started."});
    EXPECT_TRUE(launcher->Starts().empty());
    // 511 characters still start.
    const std::string fits = "*Tessary* *disc* *~:\\TSQ\\TSQ.EXE " + std::string(511 - 34, 'a') + "*";
    ASSERT_EQ(fits.size(), 511u);
    EXPECT_EQ(Run(fits), 0);
    EXPECT_EQ(launcher->Starts().size(), 1u);
}

} // namespace
