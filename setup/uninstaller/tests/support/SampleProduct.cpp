/*
 * Builds a disc in D: and a used Windows installation on C: as emulated files and registry values,
 * and turns the resulting state into plain strings. WriteSampleDisc and PrepareLivedInMachine work
 * through the same small helpers for files, programs and registry strings. ListTree and
 * RegistryText only read, so a test can call them before and after a run and compare the results.
 * The script and the files on D: have to agree, because the script's File lines name their sources
 * by path.
 */
#include "setup/uninstaller/tests/support/SampleProduct.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/machine/Version.h"

#include <gtest/gtest.h>

#include <vector>

// A statement ends at its semicolon, not at the line break, so the longer StartMenu and
// RegistryEntry statements run on over an indented second line. A File line added here needs its
// source written in WriteSampleDisc as well.
const char* const kSampleScript =
    "# Tessary for the sample disc\r\n"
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
    "File [SourceDrive]\\TSQ\\Data\\Board.dat, [InstallDir]\\[ProductDir]\\Data\\Board.dat, H;\r\n"
    "File [SourceDrive]\\System\\CRVSND.DLL, [WindowsDir]\\SYSTEM\\CRVSND.DLL, D;\r\n"
    "File [SourceDrive]\\TSQ\\Lanthorn.exe, [InstallDir]\\[ProductDir]\\Lanthorn.exe;\r\n"
    "File [SourceDrive]\\TSQ\\Tunebox.exe, [InstallDir]\\[ProductDir]\\Tunebox.exe;\r\n"
    "StartMenuRoot [ProductName];\r\n"
    "# The game starts from the disc, in whatever drive it is\r\n"
    "StartMenu Play Tessary, [InstallDir]\\[ProductDir]\\Lanthorn.exe, Tessary,\r\n"
    "          [InstallDir]\\[ProductDir]\\[ProductExe].exe, *Tessary* *the Tessary disc* *~:\\TSQ\\TSQ.EXE*;\r\n"
    "StartMenu Tessary Settings, [InstallDir]\\[ProductDir]\\Tunebox.exe, Settings;\r\n"
    "StartMenu Remove Tessary, [InstallDir]\\[ProductDir]\\[UninstallExe], Uninstall;\r\n"
    "RegistryEntry Corvane\\[ProductName]\\[ProductVersion], Install Path,\r\n"
    "              [InstallDir]\\[ProductDir]\\[ProductExe].exe;\r\n"
    "RegistryEntry Corvane\\[ProductName]\\1.0, Resource Path, [SourceDrive];\r\n"
    "RegistryEntryHex Corvane\\[ProductName]\\General, Volume, 80 00 00 00;\r\n"
    "RegistryEntry Microsoft\\Windows\\CurrentVersion\\Uninstall\\[ProductName], DisplayName, [ProductName];\r\n"
    "RegistryEntry Microsoft\\Windows\\CurrentVersion\\Uninstall\\[ProductName], UninstallString,\r\n"
    "              [InstallDir]\\[ProductDir]\\[UninstallExe] \"[InstallDir]\\[ProductDir]\";\r\n"
    "FinalText \"Tessary is ready.\";\r\n"
    "FinalItem Play, [InstallDir]\\[ProductDir]\\[ProductExe].exe, \"Play Tessary now\", K;\r\n"
    "UninstallErase [InstallDir]\\[ProductDir]\\Data\\*.sav, D;\r\n";

namespace {

// Makes the folders on the way and then the file. The path has to be a full one with a drive and a
// backslash.
void WriteText(const std::string& path, const std::string& text) {
    const std::string folder = path.substr(0, path.rfind('\\'));
    // Starting at 3 skips the drive and its backslash. For D:\TSQ\Data\Board.dat the loop creates
    // D:\TSQ at i = 6 and D:\TSQ\Data at i = 11; for a file in the drive's root the folder is just
    // "D:" and the loop does not run. The answers are ignored, since a folder may already be
    // there.
    for (size_t i = 3; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '\\')
            CreateDirectory(folder.substr(0, i).c_str(), nullptr);
    platform::SafeSaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void Program(const std::string& path, const std::string& name) {
    // Writing the empty file first also creates the folders, so the path exists when the
    // executable's description is written to it.
    WriteText(path, "");
    platform::EmulatedExecutable exe;
    exe.program = name;
    exe.version[0] = 1;
    platform::WriteEmulatedExecutable(path, exe);
}

void SetText(const char* key, const char* name, const std::string& text) {
    HKEY handle = nullptr;
    // A failed assertion leaves only this helper; the caller goes on with its next step, and the
    // test is marked as failed.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    // The stored length is that of the text alone, with no terminating null: "Paint" takes five
    // bytes.
    RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
    RegCloseKey(handle);
}

} // namespace

void WriteSampleDisc(const std::string& gameProgram) {
    platform::ScopedDiscPressing pressing; // the disc's files are laid out before the run reads them
    WriteText("D:\\Crvsetup\\Product.Dat", kSampleScript);
    WriteText("D:\\Version.txt", "Corvane Disc\r\nTessary 1.0\r\n");
    Program("D:\\TSQ\\TSQ.EXE", gameProgram);
    Program("D:\\TSQ\\Clearstone.exe", "clearstone");
    Program("D:\\TSQ\\Lanthorn.exe", "lanthorn");
    Program("D:\\TSQ\\Tunebox.exe", "tunebox");
    WriteText("D:\\TSQ\\Data\\Board.dat", "board data");
    // The plain file comes first and brings the System folder with it; the version data is then
    // written for the same path.
    WriteText("D:\\System\\CRVSND.DLL", "");
    platform::VersionStamp stamp;
    stamp.version[0] = 2;
    stamp.type = VFT_DLL;
    platform::WriteLibraryStandIn("D:\\System\\CRVSND.DLL", stamp);
}

void PrepareLivedInMachine() {
    SetText("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
    // The value is the single byte 1. A reader that pads it to four bytes with zeros, as
    // UninstallerTest::Count does, gets the number 1.
    SetText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "C:\\WINDOWS\\SYSTEM\\OTHER.DLL", "\x01");
    SetText("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Paint", "DisplayName", "Paint");
    Program("C:\\Program Files\\Paint\\PAINT.EXE", "paint");
    WriteText("C:\\WINDOWS\\SYSTEM\\OTHER.DLL", "other library");
    // CreateDirectory makes one level at a time. C:\WINDOWS is already there from the library
    // written above, and Start Menu has to come before its Programs folder.
    CreateDirectory("C:\\WINDOWS\\TEMP", nullptr);
    CreateDirectory("C:\\WINDOWS\\Start Menu", nullptr);
    CreateDirectory("C:\\WINDOWS\\Start Menu\\Programs", nullptr);
    WriteText("C:\\WINDOWS\\WIN.INI", "[windows]\r\nload=\r\n");
}

// Walks the tree depth first: a folder's own line comes before the lines of its contents. A folder
// that cannot be searched gives an empty string. OTHER.DLL, without attributes, becomes "file --
// C:\WINDOWS\SYSTEM\OTHER.DLL [other library]".
std::string ListTree(const std::string& folder) {
    std::string out;
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        // Leaves out "." and "..", without which the recursion would not end; other names that
        // begin with a dot are skipped too.
        if (entry.cFileName[0] == '.')
            continue;
        const std::string path = folder + "\\" + entry.cFileName;
        std::string flags = (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? "R" : "-";
        flags += (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? "H" : "-";
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out += "dir  " + flags + " " + path + "\n" + ListTree(path);
        } else {
            const std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
            out += "file " + flags + " " + path + " [" + std::string(bytes.begin(), bytes.end()) + "]\n";
        }
    } while (FindNextFile(find, &entry));
    FindClose(find);
    return out;
}

std::string RegistryText() {
    // Reads the registry's file on the host rather than asking through the registry calls, so a
    // comparison covers its complete bytes.
    const std::vector<uint8_t> bytes = platform::ReadHostFile(platform::RegistryFolder() + "/Registry.dat");
    return std::string(bytes.begin(), bytes.end());
}
