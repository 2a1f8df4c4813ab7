// The undo steps: files with their shared counts and folders, Start Menu links, registry entries
// and INI entries.
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Profile.h"
#include "platform/machine/ShellLink.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kShared = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr const char* kLib = "C:\\WINDOWS\\SYSTEM\\CRVLIB.DLL";

class UninstallStepsTest : public UninstallerTest {
protected:
    UninstallStepsTest() { SetCount("Software\\Corvane", "Uninstaller Count", 1); }
    // Removes the product with the body's lines, confirming and declining the restart; `answers`
    // are given to the boxes of the lines themselves.
    void Remove(const std::string& body, std::vector<int> answers = {}) {
        Install(body);
        Answer(IDYES);
        for (int answer : answers)
            Answer(answer);
        Answer(IDNO);
        Answer(IDOK);
        EXPECT_EQ(RunClearstone(), 0);
    }
    // The texts of the boxes the lines showed (between the confirmation and the restart question).
    std::vector<std::string> LineBoxes() {
        std::vector<std::string> texts = BoxTexts();
        EXPECT_GE(texts.size(), 3u);
        return std::vector<std::string>(texts.begin() + 1, texts.end() - 2);
    }
};

// A shared file loses one count; at 0 its value goes and the user is asked whether to delete the
// file. A count already at 0 stays 0 (it never wraps to 4294967295 and keeps the file for ever).
TEST_F(UninstallStepsTest, SharedFileCounts) {
    const std::string question =
        "It appears that \"CRVLIB.DLL\" is no longer needed by any program on your system.\nShall I delete it?";
    struct Case {
        long long count; // -1: no value
        int answer;      // 0: no question expected
        long long after; // -1: value deleted
        bool fileStays;
    } cases[] = {
        {3, 0, 2, true}, {1, IDYES, -1, false}, {1, IDNO, -1, true}, {-1, IDYES, -1, false}, {0, IDNO, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        WriteFile(kLib, "library");
        RegDeleteKey(HKEY_LOCAL_MACHINE, kShared);
        MakeKey(kShared);
        if (c.count >= 0)
            SetCount(kShared, kLib, static_cast<uint32_t>(c.count));
        const size_t before = Boxes().size();
        Remove("File [SourceDrive]\\System\\CRVLIB.DLL, [WindowsDir]\\SYSTEM\\CRVLIB.DLL, d;\r\n",
               c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        ASSERT_EQ(Boxes().size(), before + (c.answer ? 4u : 3u));
        if (c.answer) {
            EXPECT_EQ(Boxes()[before + 1].text, question);
            EXPECT_EQ(Boxes()[before + 1].caption, "Tessary Uninstaller Warning");
            EXPECT_EQ(Boxes()[before + 1].flags, MB_YESNO);
        }
        EXPECT_EQ(Count(kShared, kLib), c.after);
        EXPECT_EQ(Exists(kLib), c.fileStays);
        EXPECT_TRUE(Exists("C:\\WINDOWS\\SYSTEM")); // a folder with other files stays
    }
}

TEST_F(UninstallStepsTest, MissingFileLeavesItsCountAlone) {
    SetCount(kShared, kLib, 2);
    Remove("File x, C:\\WINDOWS\\SYSTEM\\CRVLIB.DLL, D;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_EQ(Count(kShared, kLib), 2);
}

// Removing the last file of C:\A\B\C removes C, B and A in turn and never the root; a folder that
// still holds a file ends the walk.
TEST_F(UninstallStepsTest, EmptiedFoldersArePrunedUpToTheRoot) {
    WriteFile("C:\\A\\B\\C\\last.txt", "x");
    WriteFile("C:\\Keep\\B\\only.txt", "x");
    WriteFile("C:\\Keep\\other.txt", "x");
    Remove("File x, C:\\A\\B\\C\\last.txt;\r\nFile x, C:\\Keep\\B\\only.txt;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(Exists("C:\\A"));
    EXPECT_FALSE(Exists("C:\\Keep\\B"));
    EXPECT_TRUE(Exists("C:\\Keep\\other.txt"));
    EXPECT_TRUE(Exists("C:\\"));
}

// A folder that still holds a file whose name begins with a dot is not empty: the walk ends there,
// and nothing is reported.
TEST_F(UninstallStepsTest, PruningEndsAtAFolderHoldingADotNamedFile) {
    WriteFile("C:\\A\\B\\last.txt", "x");
    WriteFile("C:\\A\\B\\.settings", "x");
    Remove("File x, C:\\A\\B\\last.txt;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(Exists("C:\\A\\B\\last.txt"));
    EXPECT_TRUE(Exists("C:\\A\\B\\.settings"));
}

// The uninstaller's own file stays for the final clean-up; a file Windows holds open is deleted at
// the next start, and its folder stays for now.
TEST_F(UninstallStepsTest, OwnFileStaysAndFileInUseIsScheduled) {
    WriteFile("C:\\Corvane\\Tessary\\Clearstone.exe", "self");
    WriteFile("C:\\Corvane\\Busy\\busy.dll", "x");
    ASSERT_TRUE(platform::SetFileInUse("C:\\Corvane\\Busy\\busy.dll", true));
    SetText("Software\\Corvane\\Other", "Install Path", "x"); // keeps the count and the maker's key
    SetCount("Software\\Corvane", "Uninstaller Count", 2);
    Remove("File x, C:\\CORVANE\\Tessary\\clearstone.EXE;\r\nFile x, C:\\Corvane\\Busy\\busy.dll;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Clearstone.exe"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Busy\\busy.dll"));
    EXPECT_EQ(platform::ReadProfileString("rename", "NUL", "", "C:\\WINDOWS\\WinInit.ini"), "C:\\Corvane\\Busy\\busy.dll");
}

// A macro that expands to nothing cannot turn a removal into one on the current drive or its root.
TEST_F(UninstallStepsTest, EmptyMacrosNeverReachTheRoot) {
    WriteFile("C:\\Keep.txt", "x");
    WriteFile("C:\\Data\\Keep.txt", "x");
    Remove("File x, [SourceDrive]\\Keep.txt;\r\n"
           "UninstallDelTree [SetupDir]\\Data;\r\n"
           "UninstallErase [SourceDrive]\\*.*;\r\n"
           "UninstallDelTree [SetupDir];\r\n",
           {IDOK, IDOK, IDOK, IDOK});
    EXPECT_EQ(LineBoxes(), (std::vector<std::string>{
                               "Refusing to delete \\Keep.txt because the path is not a full path.",
                               "Refusing to delete \\Data because a macro of the path is empty.",
                               "Refusing to delete \\*.* because a macro of the path is empty.",
                               "Refusing to delete (nothing) because a macro of the path is empty.",
                           }));
    EXPECT_TRUE(Exists("C:\\Keep.txt"));
    EXPECT_TRUE(Exists("C:\\Data\\Keep.txt"));
}

TEST_F(UninstallStepsTest, RunDeleteAndEraseUseTheInstallersHandlers) {
    WriteFile("C:\\Corvane\\Tessary\\Saves\\a.sav", "x");
    WriteFile("C:\\Corvane\\Tessary\\Logs\\a.log", "x");
    WriteFile("C:\\Corvane\\Tessary\\Logs\\b.txt", "x");
    WriteFile("C:\\Corvane\\Tessary\\Tool.exe", "");
    platform::EmulatedExecutable exe;
    exe.program = "tool";
    platform::WriteEmulatedExecutable("C:\\Corvane\\Tessary\\Tool.exe", exe);
    launcher->ScriptExitCode(0);
    launcher->ScriptExitCode(3);
    Remove("UninstallRun C:\\Corvane\\Tessary\\Tool.exe /clean;\r\n"
           "UninstallRunMsg \"Tool says 3\", 3, C:\\Corvane\\Tessary\\Tool.exe /again;\r\n"
           "UninstallDelTree C:\\Corvane\\Tessary\\Saves;\r\n"
           "UninstallErase C:\\Corvane\\Tessary\\Logs\\*.log;\r\n"
           "InstallRun C:\\Corvane\\Tessary\\Tool.exe /install;\r\n"
           "FinalItem Play, x, y;\r\nDisk TESSARY, Tessary Disc;\r\n",
           {IDYES});
    ASSERT_EQ(launcher->Starts().size(), 2u);
    EXPECT_EQ(launcher->Starts()[0].arguments, "/clean");
    EXPECT_EQ(launcher->Starts()[1].arguments, "/again");
    EXPECT_EQ(LineBoxes(), (std::vector<std::string>{"Tool says 3\n\nDo you want to continue with the installation?"}));
    EXPECT_EQ(Boxes()[1].caption, "Tessary Uninstaller");
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Saves"));
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Logs\\a.log"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Logs\\b.txt"));
}

// Inside the maker's key a line removes its whole key and prunes emptied parents up to the maker's
// key; outside it only its value goes, and the key only when that leaves it empty. Nothing above
// Software\Corvane is ever pruned.
TEST_F(UninstallStepsTest, RegistryRemovalStaysInItsBounds) {
    struct Case {
        const char* line;
        std::vector<const char*> gone;
        std::vector<const char*> stay;
    } cases[] = {
        {"RegistryEntry Corvane\\Tessary\\1.0, Install Path, x;",
         {"Software\\Corvane\\Tessary\\1.0", "Software\\Corvane\\Tessary"},
         {"Software\\Corvane\\Other", "Software\\Acme\\Tools"}},
        {"RegistryEntryHex Corvane\\Tessary\\1.0\\Deep, Volume, 80 00;",
         {"Software\\Corvane\\Tessary\\1.0\\Deep", "Software\\Corvane\\Tessary"},
         {"Software\\Corvane\\Other"}},
        // A key that still has subkeys is left alone, values included.
        {"RegistryEntry Corvane\\Tessary, Install Path, x;", {}, {"Software\\Corvane\\Tessary\\1.0"}},
        {"UninstallRegistryEntry \\Corvane\\Other;", {"Software\\Corvane\\Other"}, {"Software\\Corvane\\Tessary\\1.0"}},
        // Another maker's key: only the value, and the key once empty.
        {"RegistryEntry Acme\\Tools, Count, 1;", {}, {"Software\\Acme\\Tools", "Software\\Acme"}},
        {"RegistryEntry Acme\\Empty, Count, 1;", {"Software\\Acme\\Empty"}, {"Software\\Acme"}},
        {"UninstallRegistryEntry Acme;", {}, {"Software\\Acme\\Tools"}},
        {"RegistryEntry CorvaneX, Name, 1;", {}, {"Software\\CorvaneX"}},
        {"UninstallRegistryEntry ;", {}, {"Software\\Corvane\\Tessary\\1.0", "Software\\Acme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const char* key : {"Software\\Acme", "Software\\CorvaneX", "Software\\Corvane\\Tessary"})
            RegDeleteKey(HKEY_LOCAL_MACHINE, key);
        if (std::string(c.line).find("Deep") != std::string::npos)
            SetText("Software\\Corvane\\Tessary\\1.0\\Deep", "Volume", "x");
        SetText("Software\\Corvane\\Other", "Install Path", "x");
        SetText("Software\\Acme\\Tools", "Count", "1");
        SetText("Software\\Acme\\Tools", "Other", "2");
        SetText("Software\\Acme\\Empty", "Count", "1");
        SetText("Software\\CorvaneX", "Name", "1");
        SetText("Software\\CorvaneX", "Keep", "1");
        SetCount("Software\\Corvane", "Uninstaller Count", 2);
        Remove(std::string(c.line) + "\r\n");
        for (const char* key : c.gone)
            EXPECT_FALSE(KeyExists(key)) << key;
        for (const char* key : c.stay)
            EXPECT_TRUE(KeyExists(key)) << key;
        EXPECT_TRUE(KeyExists("Software\\Corvane"));
        EXPECT_TRUE(KeyExists("Software\\Microsoft"));
    }
    // A value of another maker's line goes, its neighbours stay.
    DWORD type = 0;
    std::vector<uint8_t> data;
    SetText("Software\\Acme\\Tools", "Count", "1");
    Remove("RegistryEntry Acme\\Tools, Count, 1;\r\n");
    EXPECT_FALSE(ReadValue("Software\\Acme\\Tools", "Count", &type, &data));
    EXPECT_TRUE(ReadValue("Software\\Acme\\Tools", "Other", &type, &data));
}

// The last product's key goes with the maker's key and its values; the pruning never reaches
// HKEY_LOCAL_MACHINE\Software, even when Software has nothing else.
TEST_F(UninstallStepsTest, PruningStopsAtTheMakersKey) {
    const std::vector<std::string> path = {"Software\\Corvane\\Tessary\\1.0", "Software\\Corvane\\Tessary", "Software\\Corvane"};
    EXPECT_EQ(ScriptKeyPath("Corvane\\Tessary\\1.0").path, path[0]);
    EXPECT_TRUE(ScriptKeyPath("\\corvane\\Tessary").insideMaker);
    EXPECT_TRUE(ScriptKeyPath("Corvane").insideMaker);
    EXPECT_FALSE(ScriptKeyPath("").insideMaker);
    EXPECT_FALSE(ScriptKeyPath("CorvaneX\\A").insideMaker);
    EXPECT_FALSE(ScriptKeyPath("Corvane\\\\A").insideMaker);
    EXPECT_FALSE(ScriptKeyPath("Microsoft\\Corvane").insideMaker);

    CClearstoneApp app(kCommandLine);
    SetText(path[0], "Install Path", "x");
    for (const char* other : {"Software\\Microsoft", "Software\\Classes"})
        RegDeleteKey(HKEY_LOCAL_MACHINE, other);
    app.DeleteEmptyRegistryKeys("Corvane\\Tessary\\1.0", "Install Path");
    for (const std::string& key : path)
        EXPECT_FALSE(KeyExists(key)) << key;
    EXPECT_TRUE(KeyExists("Software"));
}

TEST_F(UninstallStepsTest, StartMenuLinksAndTheirDesktopEntries) {
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    platform::ScopedDesktopEntryFolder scopedEntries(entries);
    const std::string programs = "C:\\WINDOWS\\Start Menu\\Programs";
    CreateDirectory("C:\\WINDOWS\\Start Menu", nullptr);
    CreateDirectory(programs.c_str(), nullptr);
    platform::ShellLink link;
    link.target = "C:\\Corvane\\Tessary\\TSQ.EXE";
    for (const char* name : {"Tessary", "Uninstall"}) {
        CreateDirectory((programs + "\\Corvane").c_str(), nullptr);
        CreateDirectory((programs + "\\Corvane\\Tessary").c_str(), nullptr);
        platform::SaveShellLink(programs + "\\Corvane\\Tessary\\" + name + ".lnk", link);
    }
    const std::string entry = platform::DesktopEntryPath(programs + "\\Corvane\\Tessary\\Tessary.lnk");
    ASSERT_FALSE(entry.empty());
    ASSERT_TRUE(platform::HostPathExists(entry));
    // The first line comes before any StartMenuRoot line: its link lies in the product's folder.
    Remove("StartMenu Play, x, Tessary;\r\nStartMenuRoot [ProductName];\r\nStartMenu Remove, y, Uninstall, icon, -u;\r\n"
           "StartMenu Missing, y, Missing;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(platform::HostPathExists(entry));
    EXPECT_FALSE(Exists(programs + "\\Corvane"));
    EXPECT_TRUE(Exists(programs)); // the Start Menu's own folders stay, even when empty
    platform::RemoveHostTree(entries);
}

// Dots inside a link's name climb nowhere: the link is removed like any other.
TEST_F(UninstallStepsTest, StartMenuLinkWithDotsInItsNameIsRemoved) {
    const std::string folder = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";
    platform::ShellLink link;
    link.target = "C:\\X.EXE";
    WriteFile(folder + "\\Read me...lnk", "");
    platform::SaveShellLink(folder + "\\Read me...lnk", link);
    Remove("StartMenuRoot Tessary;\r\nStartMenu Read, x, Read me..;\r\n");
    EXPECT_EQ(LineBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(Exists(folder + "\\Read me...lnk"));
    EXPECT_FALSE(Exists(folder));
}

TEST_F(UninstallStepsTest, StartMenuFolderWithOtherLinksStays) {
    const std::string folder = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";
    platform::ShellLink link;
    link.target = "C:\\X.EXE";
    WriteFile(folder + "\\Other.lnk", "");
    platform::SaveShellLink(folder + "\\Other.lnk", link);
    platform::SaveShellLink(folder + "\\Tessary.lnk", link);
    Remove("StartMenuRoot Tessary;\r\nStartMenu Play, x, Tessary;\r\n");
    EXPECT_FALSE(Exists(folder + "\\Tessary.lnk"));
    EXPECT_TRUE(Exists(folder + "\\Other.lnk"));
}

// The INI lines on a WIN.INI fixture.
TEST_F(UninstallStepsTest, IniEntries) {
    const std::string winIni = "[Sound]\r\nPlay=C:\\CORVANE\\TESSARY\\PLAY.EXE -x\r\nKeep=other.exe\r\n"
                               "[Old]\r\nA=1\r\n[Copy]\r\nFrom=saved value\r\n";
    struct Case {
        const char* line;
        const char* section;
        const char* key;
        const char* expected; // null: absent
    } cases[] = {
        {"UninstallKillIniEntry WIN.INI, Sound, Play, corvane\\tessary;", "Sound", "Play", nullptr},
        {"UninstallKillIniEntry WIN.INI, Sound, Keep, corvane;", "Sound", "Keep", "other.exe"},
        // Without a text to look for, nothing is deleted.
        {"UninstallKillIniEntry WIN.INI, Sound, Play;", "Sound", "Play", "C:\\CORVANE\\TESSARY\\PLAY.EXE -x"},
        {"UninstallIniEntry WIN.INI,Sound,Play,restored;", "Sound", "Play", "restored"},
        {"UninstallIniEntry WIN.INI,Sound,Play;", "Sound", "Play", nullptr},
        {"UninstallIniEntry WIN.INI,Old;", "Old", "A", nullptr},
        // Without a section nothing happens.
        {"UninstallIniEntry WIN.INI;", "Old", "A", "1"},
        {"UninstallIniEntry ;", "Old", "A", "1"},
        {"UninstallIniCopy win.ini, Sound, Play, WIN.INI, Copy, From;", "Sound", "Play", "saved value"},
        {"UninstallIniCopy WIN.INI, Sound, Play, WIN.INI, Copy, Missing;", "Sound", "Play", "C:\\CORVANE\\TESSARY\\PLAY.EXE -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("C:\\WINDOWS\\WIN.INI", winIni);
        Remove(std::string(c.line) + "\r\n");
        char buffer[256];
        GetProfileString(c.section, c.key, "(absent)", buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.expected ? c.expected : "(absent)");
        GetProfileString("Sound", "Keep", "(absent)", buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), "other.exe");
    }
    // Any other file goes through the private profile calls.
    WriteFile("C:\\Corvane\\game.ini", "[Paths]\r\nData=D:\\\r\n");
    Remove("UninstallIniEntry C:\\Corvane\\game.ini,Paths,Data;\r\n");
    EXPECT_EQ(platform::ReadProfileString("Paths", "Data", "(absent)", "C:\\Corvane\\game.ini"), "(absent)");
}

} // namespace
