// A whole installation: a sample product from a sample disc into a scratch machine, checked by the
// resulting tree, registry, link files and WinInit.ini, then the restart that completes it.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/machine/Restart.h"
#include "platform/machine/ShellLink.h"
#include "platform/machine/Version.h"

#include <cstdio>
#include <string>
#include <vector>

namespace install_end_to_end_test {

namespace {

// The run reads this text as its script, and the expected tree uses it again as the contents of
// the installed Product.Dat, so that comparison follows an edit by itself. The expected status
// lines, registry, shortcuts and file names are written out by hand and must be changed along with
// it. A statement ends at its semicolon, not at the line end: the Board.dat File line and two
// StartMenu and RegistryEntry statements continue on a second line.
constexpr const char* kScript = "# Tessary for the sample disc\r\n"
                                "SplashScreenTitle Welcome to Tessary!;\r\n"
                                "ProductName Tessary;\r\n"
                                "ProductVersion 1.0;\r\n"
                                "ProductExe TSQ;\r\n"
                                "UninstallExe Clearstone.exe;\r\n"
                                "ProductDir Tessary;\r\n"
                                "ProductSize 123456;\r\n"
                                "WelcomeDialogTitle Tessary Setup;\r\n"
                                "WelcomeDialog;\r\n"
                                "Disk TESSARY, Tessary Disc;\r\n"
                                "File [SourceDrive]\\TSQ\\TSQ.EXE, [InstallDir]\\[ProductDir]\\[ProductExe].exe;\r\n"
                                "File [SourceDrive]\\TSQ\\Clearstone.exe, [InstallDir]\\[ProductDir]\\[UninstallExe];\r\n"
                                "File [SourceDrive]\\Crvsetup\\Product.Dat, [InstallDir]\\[ProductDir]\\Product.Dat, r;\r\n"
                                "File [SourceDrive]\\TSQ\\Data\\Board.dat,\r\n"
                                "     [InstallDir]\\[ProductDir]\\Data\\Board.dat, H;\r\n"
                                "File [SourceDrive]\\System\\WING32.DLL, [WindowsDir]\\SYSTEM\\WING32.DLL, D;\r\n"
                                "StartMenuRoot [ProductName];\r\n"
                                "StartMenu Play Tessary, [InstallDir]\\[ProductDir]\\[ProductExe].exe, Tessary,\r\n"
                                "          [InstallDir]\\[ProductDir]\\[ProductExe].exe;\r\n"
                                "StartMenu Remove Tessary, [InstallDir]\\[ProductDir]\\[UninstallExe], Uninstall;\r\n"
                                "RegistryEntry Corvane\\[ProductName]\\[ProductVersion], Install Path,\r\n"
                                "              [InstallDir]\\[ProductDir]\\[ProductExe].exe;\r\n"
                                "RegistryEntry Corvane\\[ProductName]\\1.0, Resource Path, [SourceDrive];\r\n"
                                "RegistryEntryHex Corvane\\[ProductName]\\General, Volume, 80 00 00 00;\r\n"
                                "InstallErase [InstallDir]\\[ProductDir]\\*.old, S;\r\n"
                                "InstallRunDX [SourceDrive]\\DirectX\\DXSETUP.EXE /silent;\r\n"
                                "FinalText \"Tessary is ready.\";\r\n"
                                "FinalItem Play, [InstallDir]\\[ProductDir]\\[ProductExe].exe, \"Play Tessary now\", K;\r\n"
                                "UninstallDelTree [InstallDir]\\[ProductDir];\r\n";

// The helpers fall into two groups: writers that lay out the disc and the machine before the run,
// and readers that turn drive C: and the registry into plain text. Comparing whole texts means
// that a stray file, a leftover temporary or an unexpected key fails the test just as a missing
// one does.
class InstallEndToEnd : public InstallerTest {
protected:
    // The sample disc, written with our own writers.
    void MakeDisc() {
        // The script goes where the run looks for it, and its own File line later copies the same
        // file from here to the product folder.
        WriteFile("D:\\Crvsetup\\Product.Dat", kScript);
        Program("D:\\TSQ\\TSQ.EXE", "tsq", 1);
        Program("D:\\TSQ\\Clearstone.exe", "clearstone", 1);
        Program("D:\\DirectX\\DXSETUP.EXE", "dxsetup", 5);
        WriteFile("D:\\TSQ\\Data\\Board.dat", "board data");
        // Version 2 here against version 1 in the Windows system folder: the disc has the newer
        // library, so the only obstacle to the copy is that the old one is in use.
        Library("D:\\System\\WING32.DLL", 2);
    }
    void Program(const std::string& path, const char* name, uint16_t major) {
        WriteFile(path, "");
        platform::EmulatedExecutable exe;
        exe.program = name;
        exe.version[0] = major;
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        platform::WriteEmulatedExecutable(path, exe);
    }
    // Serves both the disc and drive C:. Language and code page keep the stamp's defaults, which
    // the expected text shows as 0409 and 1252; a change to those defaults shows up in library1
    // and library2.
    void Library(const std::string& path, uint16_t major) {
        WriteFile(path, "");
        platform::VersionStamp stamp;
        stamp.version[0] = major;
        stamp.type = VFT_DLL;
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        platform::WriteLibraryStandIn(path, stamp);
    }
    // Every folder and file of drive C:, with its attributes and, for files, its bytes.
    void List(const std::string& folder, std::string* out) {
        // Each level of the recursion has its own entry and search handle, so listing a subfolder
        // does not disturb the search of its parent.
        WIN32_FIND_DATA entry;
        HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &entry);
        // A folder in which nothing is found adds no lines; its own "dir" line was already written
        // by the caller.
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            // Skips "." and "..", which would otherwise send the recursion round for ever. Other
            // names that begin with a dot are left out too.
            if (entry.cFileName[0] == '.')
                continue;
            const std::string path = folder + "\\" + entry.cFileName;
            // Two fixed columns, read-only then hidden: Product.Dat with option r gives "R-",
            // Board.dat with option H gives "-H", and a plain file "--".
            std::string flags = (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? "R" : "-";
            flags += (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? "H" : "-";
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                *out += "dir  " + flags + " " + path + "\n";
                // The folder's line is added before its contents, so a parent stands above its
                // children. Nothing is sorted here: the order is that of FindFirstFile, and the
                // expected text relies on it, with SYSTEM before "Start Menu" because 'Y' is below
                // 't' in ASCII.
                List(path, out);
            } else {
                std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
                *out += "file " + flags + " " + path + " [" + Escaped(bytes) + "]\n";
            }
        } while (FindNextFile(find, &entry));
        FindClose(find);
    }
    static std::string Escaped(const std::string& text) { return Escaped(std::vector<uint8_t>(text.begin(), text.end())); }
    // Line ends become visible two-character marks, which keeps each file on one line of the
    // listing. Backslashes are copied unchanged, so paths inside a file read as they are.
    static std::string Escaped(const std::vector<uint8_t>& bytes) {
        std::string text;
        for (uint8_t b : bytes) {
            if (b == '\r')
                text += "\\r";
            else if (b == '\n')
                text += "\\n";
            else
                text += static_cast<char>(b);
        }
        return text;
    }
    // Spells a text as the registry file stores it, two upper-case digits a byte and no closing
    // null: "D:" becomes 443A.
    static std::string Hex(const std::string& text) {
        std::string out;
        char digits[3];
        // The unsigned type matters: a byte above 7F held in a signed char would be widened to a
        // negative int and print as more than two digits, which do not fit the buffer.
        for (unsigned char c : text) {
            std::snprintf(digits, sizeof digits, "%02X", c);
            out += digits;
        }
        return out;
    }
    // Reads the stored file itself rather than asking the registry calls, so the test also covers
    // its layout and the order of keys and values.
    std::string Registry() {
        std::vector<uint8_t> bytes = platform::ReadHostFile(platform::RegistryFolder() + "/Registry.dat");
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(InstallEndToEnd, SampleProductFromSampleDisc) {
    MakeDisc();
    // The scratch machine: Windows' program-files folder, an older shared library that Windows
    // holds open, and a file of an earlier installation that the script erases.
    SetText("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
    Library("C:\\WINDOWS\\SYSTEM\\WING32.DLL", 1);
    // The library has to exist before it can be marked. The mark is what makes the File step leave
    // version 1 in place and put version 2 beside it as WING32.tmp.
    ASSERT_TRUE(platform::SetFileInUse("C:\\WINDOWS\\SYSTEM\\WING32.DLL", true));
    // InstallErase with option S must find this file one folder below the pattern's own. The Saves
    // folder itself stays, and the expected tree lists it empty.
    WriteFile("C:\\Program Files\\Corvane\\Tessary\\Saves\\game.old", "an old save");
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    // Sends the application menu entries to a scratch folder, so the run does not write into the
    // menu of the person running the tests.
    platform::ScopedDesktopEntryFolder scopedEntries(entries);
    launcher->ScriptExitCode(1); // the DirectX setup wants a restart
    Answer(IDNO);                // not now

    // Declining the restart is not a failure: the run still returns 0, with the library's
    // replacement left pending.
    EXPECT_EQ(RunSetstone(), 0);

    // Exactly one box also proves that the library in use was handled without a warning.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "You must restart your computer to complete the installation.\n\nDo you want to restart your computer now?");
    ASSERT_EQ(launcher->Starts().size(), 1u);
    // The script's single field "DXSETUP.EXE /silent" has to arrive split into program and
    // arguments.
    EXPECT_EQ(launcher->Starts()[0].moduleFileName, "D:\\DirectX\\DXSETUP.EXE");
    EXPECT_EQ(launcher->Starts()[0].arguments, "/silent");
    EXPECT_EQ(host.progressCaptions, (std::vector<std::string>{"Installing Tessary"}));
    // The script gives name, path, then text; the item handed to the host starts with the text.
    EXPECT_EQ(host.finalItems,
              (std::vector<TFinalItem>{{"Play Tessary now", "Play", "C:\\Program Files\\Corvane\\Tessary\\TSQ.exe", true}}));

    const std::string program = "[TSQ-PROGRAM 1\\r\\nprogram tsq\\r\\nversion 1.0.0.0\\r\\n]";
    const std::string library1 = "[TSQ-LIBRARY 1\\r\\nversion 1.0.0.0\\r\\ntype dll\\r\\nlanguage 0409\\r\\ncodepage 1252\\r\\n]";
    const std::string library2 = "[TSQ-LIBRARY 1\\r\\nversion 2.0.0.0\\r\\ntype dll\\r\\nlanguage 0409\\r\\ncodepage 1252\\r\\n]";
    // The order of the two lines matters: NUL= deletes the old library first, which frees the name
    // for the move from WING32.tmp.
    const std::string winInit = "[[rename]\\r\\nNUL=C:\\WINDOWS\\SYSTEM\\WING32.DLL\\r\\n"
                                "C:\\WINDOWS\\SYSTEM\\WING32.DLL=C:\\WINDOWS\\SYSTEM\\WING32.tmp\\r\\n]";
    // The expected tree is cut into pieces so that both comparisons can share them: head and menu
    // are the same before and after the restart, and only the WING32 and WinInit lines between and
    // after them differ.
    const std::string head = "dir  -- C:\\Program Files\n"
                             "dir  -- C:\\Program Files\\Corvane\n"
                             "dir  -- C:\\Program Files\\Corvane\\Tessary\n"
                             "file -- C:\\Program Files\\Corvane\\Tessary\\Clearstone.exe "
                             "[TSQ-PROGRAM 1\\r\\nprogram clearstone\\r\\nversion 1.0.0.0\\r\\n]\n"
                             "dir  -- C:\\Program Files\\Corvane\\Tessary\\Data\n"
                             "file -H C:\\Program Files\\Corvane\\Tessary\\Data\\Board.dat [board data]\n"
                             "file R- C:\\Program Files\\Corvane\\Tessary\\Product.Dat [" +
                             Escaped(kScript) +
                             "]\n"
                             "dir  -- C:\\Program Files\\Corvane\\Tessary\\Saves\n"
                             "file -- C:\\Program Files\\Corvane\\Tessary\\TSQ.exe " +
                             program +
                             "\n"
                             "dir  -- C:\\WINDOWS\n"
                             "dir  -- C:\\WINDOWS\\SYSTEM\n";
    // The first StartMenu line has a fourth field, which becomes the icon with index 0; the second
    // has none, so its link has no icon line.
    const std::string menu = "dir  -- C:\\WINDOWS\\Start Menu\n"
                             "dir  -- C:\\WINDOWS\\Start Menu\\Programs\n"
                             "dir  -- C:\\WINDOWS\\Start Menu\\Programs\\Corvane\n"
                             "dir  -- C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\n"
                             "file -- C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Tessary.lnk [TSQ-LINK 1\\r\\n"
                             "target C:\\Program Files\\Corvane\\Tessary\\TSQ.exe\\r\\ndescription Play Tessary\\r\\n"
                             "icon C:\\Program Files\\Corvane\\Tessary\\TSQ.exe,0\\r\\n]\n"
                             "file -- C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Uninstall.lnk [TSQ-LINK 1\\r\\n"
                             "target C:\\Program Files\\Corvane\\Tessary\\Clearstone.exe\\r\\ndescription Remove Tessary\\r\\n]\n"
                             "dir  -- C:\\WINDOWS\\TEMP\n";
    // One line for each of the five File statements, three registry entries and the DirectX run,
    // in script order. InstallErase and the StartMenu statements report nothing.
    EXPECT_EQ(host.statusLines,
              (std::vector<std::string>{"Installing TSQ.exe...", "Installing Clearstone.exe...", "Installing Product.Dat...",
                                        "Installing Board.dat...", "Installing WING32.DLL...", "Making Registry Entry...",
                                        "Making Registry Entry...", "Making Registry Entry...", "Running Executable..."}));
    // Each shortcut also appears in the application menu.
    EXPECT_TRUE(platform::HostPathExists(entries + "/tessary-programs.corvane.tessary.tessary_2elnk.desktop"));
    // The entry name is the link's path in lower case with dots between folders; the link's own
    // dot is written _2e, its hex code, so the two cannot be confused.
    EXPECT_TRUE(platform::HostPathExists(entries + "/tessary-programs.corvane.tessary.uninstall_2elnk.desktop"));
    platform::RemoveHostTree(entries);

    std::string tree;
    List("C:", &tree);
    EXPECT_EQ(tree, head + "file -- C:\\WINDOWS\\SYSTEM\\WING32.DLL " + library1 + "\n" +
                        "file -- C:\\WINDOWS\\SYSTEM\\WING32.tmp " + library2 + "\n" + menu +
                        "file -- C:\\WINDOWS\\WinInit.ini " + winInit + "\n");
    // The shortcuts start the installed program.
    PROCESS_INFORMATION info;
    // The DirectX setup was start 0, so this one is start 1. Its current directory is the
    // program's folder although the link text names no working folder.
    ASSERT_TRUE(platform::StartShellLink("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Tessary.lnk", &info));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ASSERT_EQ(launcher->Starts().size(), 2u);
    EXPECT_EQ(launcher->Starts()[1].program, "tsq");
    EXPECT_EQ(launcher->Starts()[1].currentDirectory, "C:\\Program Files\\Corvane\\Tessary");

    // Type 1 is REG_SZ and 3 is REG_BINARY. Counts are four bytes, low byte first, so 01000000 is
    // 1, and the shared count is on WING32.DLL, not on its staging name. Default Home and
    // Uninstaller Count come from the installer, not from a script line. Both version entries land
    // in one key, since [ProductVersion] is 1.0.
    EXPECT_EQ(Registry(), "TSQREG 1\n"
                          "K\tHKEY_CLASSES_ROOT\n"
                          "K\tHKEY_CURRENT_USER\n"
                          "K\tHKEY_CURRENT_USER\\Software\n"
                          "K\tHKEY_LOCAL_MACHINE\n"
                          "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\n"
                          "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\n"
                          "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\n"
                          "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\n"
                          "V\t1\tProgramFilesDir\t" +
                              Hex("C:\\Program Files") +
                              "\n"
                              "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\n"
                              "V\t3\tC:\\WINDOWS\\SYSTEM\\WING32.DLL\t01000000\n"
                              "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\n"
                              "V\t1\tDefault Home\t" +
                              Hex("C:\\Program Files\\Corvane") +
                              "\n"
                              "V\t3\tUninstaller Count\t01000000\n"
                              "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\n"
                              "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\1.0\n"
                              "V\t1\tInstall Path\t" +
                              Hex("C:\\Program Files\\Corvane\\Tessary\\TSQ.exe") +
                              "\n"
                              "V\t1\tResource Path\t" +
                              Hex("D:") +
                              "\n"
                              "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\General\n"
                              "V\t3\tVolume\t80000000\n"
                              "K\tHKEY_USERS\n"
                              "K\tHKEY_PERFORMANCE_DATA\n"
                              "K\tHKEY_CURRENT_CONFIG\n");

    // The next start of Windows puts the new library in place of the one that was in use.
    platform::SimulateRestart();
    // A fresh string is needed because List appends to what it is given.
    std::string after;
    List("C:", &after);
    // WING32.DLL now has version 2, WING32.tmp is gone, and WinInit.ini has become WinInit.bak
    // with its bytes unchanged, so the same replacements are not due again at a later start.
    EXPECT_EQ(after, head + "file -- C:\\WINDOWS\\SYSTEM\\WING32.DLL " + library2 + "\n" + menu +
                         "file -- C:\\WINDOWS\\WinInit.bak " + winInit + "\n");
}

} // namespace

} // namespace install_end_to_end_test
