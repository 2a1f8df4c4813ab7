// The File step: where a file goes, its version check through the version calls, the result bits'
// reactions, the replacement of a file in use at the next start, attributes and shared counts.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Restart.h"
#include "platform/machine/Version.h"
#include "setup/installer/InstallPaths.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace file_step_test {

namespace {

constexpr const char* kHeader = "ProductName Tessary;\nProductVersion 1.0;\nUninstallExe Clearstone.exe;\n";
constexpr const char* kShared = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The version calls scripted: VerFindFile answers `found` with the folders given, VerInstallFile
// answers the next scripted result and records its arguments.
class FakeVersion : public platform::VersionFunctions {
public:
    struct Install {
        DWORD flags;
        std::string source, destination, sourceFolder, destinationFolder, currentFolder;
    };
    DWORD FindFile(DWORD flags, const char*, const char*, const char* appDir, char* curDir, UINT* curDirLen, char* destDir,
                   UINT* destDirLen) override {
        findFlags.push_back(flags);
        std::strcpy(curDir, current.c_str());
        std::strcpy(destDir, recommended.empty() ? appDir : recommended.c_str());
        *curDirLen = static_cast<UINT>(std::strlen(curDir) + 1);
        *destDirLen = static_cast<UINT>(std::strlen(destDir) + 1);
        return found;
    }
    DWORD InstallFile(DWORD flags, const char* srcFileName, const char* destFileName, const char* srcDir, const char* destDir,
                      const char* curDir, char* tmpFile, UINT*) override {
        installs.push_back({flags, srcFileName, destFileName, srcDir, destDir, curDir});
        DWORD result = results.empty() ? 0 : results.front();
        if (!results.empty())
            results.pop_front();
        if (result & VIF_TEMPFILE) {
            // A real temporary file, so the step's clean-up can be seen.
            std::string path = std::string(destDir) + "\\VERTEMP.TMP";
            platform::SafeSaveBytes(path, {'t'});
            std::strcpy(tmpFile, "VERTEMP.TMP");
        }
        return result;
    }
    DWORD found = 0;
    std::string current;
    std::string recommended;
    std::deque<DWORD> results;
    std::vector<DWORD> findFlags;
    std::vector<Install> installs;
};

class FileStepTest : public InstallerTest {
protected:
    FileStepTest() {
        WriteFile("D:\\SRC\\TSQ.EXE", "program");
        WriteFile("D:\\SRC\\A.B.DLL", "library");
    }
    std::string Read(const std::string& path) {
        std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string WinInit() { return platform::FileExists("C:\\WINDOWS\\WinInit.ini") ? Read("C:\\WINDOWS\\WinInit.ini") : ""; }
    std::vector<uint8_t> Count(const std::string& path) {
        DWORD type = 0;
        std::vector<uint8_t> data;
        if (!ReadValue(kShared, path.c_str(), &type, &data))
            return {};
        return data;
    }
    void Library(const std::string& path, uint16_t major) {
        platform::VersionStamp stamp;
        stamp.version[0] = major;
        stamp.type = VFT_DLL;
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        CreateDirectory(path.substr(0, path.rfind('\\')).c_str(), nullptr);
        platform::WriteLibraryStandIn(path, stamp);
    }
};

// Every result bit VerInstallFile may answer, and what the step makes of it: a warning and on, or
// a fatal message that ends the run. The temporary file is deleted in every case.
TEST_F(FileStepTest, ResultBitReactions) {
    struct Case {
        DWORD result;
        const char* text; // null: no message
        bool fatal;
    } cases[] = {
        {0, nullptr, false},
        {VIF_TEMPFILE, nullptr, false},
        {VIF_DIFFTYPE | VIF_TEMPFILE, "Unknown error occured while trying to install \"TSQ.EXE\"!", false},
        {VIF_DIFFCODEPG, "Unknown error occured while trying to install \"TSQ.EXE\"!", false},
        {VIF_FILEINUSE | VIF_TEMPFILE, "File C:\\APP\\TSQ.EXE is installed and in use.", false},
        {VIF_OUTOFSPACE, "Out of Disk Space!", true},
        {VIF_SHARINGVIOLATION, "Sharing violation occured trying to install C:\\APP\\TSQ.EXE!", true},
        {VIF_CANNOTCREATE, "Cannot create C:\\APP\\TSQ.EXE!", true},
        {VIF_CANNOTDELETE | VIF_TEMPFILE, "Cannot delete C:\\APP\\TSQ.EXE!", true},
        {VIF_CANNOTDELETECUR, "Cannot delete C:\\APP\\TSQ.EXE!", true},
        {VIF_CANNOTRENAME | VIF_TEMPFILE, "Cannot rename C:\\APP\\TSQ.EXE!", true},
        {VIF_OUTOFMEMORY, "Out of memory!", true},
        {VIF_CANNOTREADSRC, "Cannot read C:\\APP\\TSQ.EXE!", true},
        {VIF_CANNOTREADDST | VIF_TEMPFILE, "Cannot read C:\\APP\\TSQ.EXE!", true},
        {VIF_SRCOLD | VIF_DIFFLANG | VIF_WRITEPROT | VIF_BUFFTOOSMALL | VIF_TEMPFILE, nullptr, false},
        // The first fatal bit in the table's order wins; the warnings before it are shown.
        {VIF_FILEINUSE | VIF_CANNOTRENAME | VIF_OUTOFSPACE, "Out of Disk Space!", true},
    };
    WriteScript(std::string(kHeader) + "File D:\\SRC\\TSQ.EXE, C:\\APP\\TSQ.EXE;\nRegistryEntry Corvane\\After, Done, 1;\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        FakeVersion fake;
        platform::ScopedVersionFunctions scoped(&fake);
        fake.results = {c.result};
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        const size_t before = Boxes().size();
        for (int i = 0; i < 3; ++i)
            Answer(IDOK);
        EXPECT_EQ(RunSetstone(), c.fatal ? 1 : 0);
        std::vector<std::string> texts;
        for (size_t i = before; i < Boxes().size(); ++i)
            texts.push_back(Boxes()[i].text);
        if (c.text) {
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), c.text);
            EXPECT_EQ(Boxes().back().caption, c.fatal ? "Tessary Installer Error" : "Tessary Installer Warning");
        } else {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(KeyExists("Software\\Corvane\\After"), !c.fatal);
        EXPECT_FALSE(platform::FileExists("C:\\APP\\VERTEMP.TMP"));
        ASSERT_EQ(fake.installs.size(), 1u);
        EXPECT_EQ(fake.installs[0].flags, VIFF_DONTDELETEOLD);
        EXPECT_EQ(fake.installs[0].source, "TSQ.EXE");
        EXPECT_EQ(fake.installs[0].sourceFolder, "D:\\SRC");
        EXPECT_EQ(fake.installs[0].destinationFolder, "C:\\APP");
    }
    // The warnings come before the fatal one.
    const size_t n = Boxes().size();
    EXPECT_EQ(Boxes()[n - 2].text, "File C:\\APP\\TSQ.EXE is installed and in use.");

    // An access violation is retried under the in-use name; when it stays, it is fatal and names
    // the file as it was installed.
    FakeVersion fake;
    platform::ScopedVersionFunctions scoped(&fake);
    fake.results = {VIF_ACCESSVIOLATION, VIF_ACCESSVIOLATION};
    Answer(IDOK);
    EXPECT_EQ(RunSetstone(), 1);
    EXPECT_EQ(Boxes().back().text, "Access violation occured trying to install C:\\APP\\TSQ.tmp!");
    EXPECT_EQ(fake.installs.size(), 2u);
}

// A mismatch (or an access violation) is resolved by installing under the in-use name and
// replacing the file at the next start; the replacement is prepared once, so a mismatch on a stale
// in-use copy after an in-use report never adds a second delete line for the staging file.
TEST_F(FileStepTest, MismatchAndInUseAreReplacedAtRestartOnce) {
    struct Case {
        const char* name;
        DWORD found;
        std::deque<DWORD> results;
        size_t installs;
        const char* warning;
    } cases[] = {
        {"in use", VFF_FILEINUSE, {0}, 1, nullptr},
        {"a mismatch", 0, {VIF_MISMATCH | VIF_SRCOLD | VIF_TEMPFILE, 0}, 2, nullptr},
        {"an access violation", 0, {VIF_ACCESSVIOLATION, 0}, 2, nullptr},
        {"in use, then a stale staging copy mismatches", VFF_FILEINUSE, {VIF_MISMATCH | VIF_TEMPFILE, 0}, 2, nullptr},
        {"a mismatch that stays",
         0,
         {VIF_MISMATCH | VIF_TEMPFILE, VIF_MISMATCH | VIF_TEMPFILE},
         2,
         "Unknown error occured while trying to install \"A.tmp\"!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFile("C:\\WINDOWS\\WinInit.ini");
        FakeVersion fake;
        platform::ScopedVersionFunctions scoped(&fake);
        fake.found = c.found;
        fake.results = c.results;
        auto app = MakeApp();
        const size_t before = Boxes().size();
        if (c.warning)
            Answer(IDOK);
        app->InstallFile("D:\\SRC\\A.B.DLL", "C:\\APP\\A.B.DLL", "");
        EXPECT_EQ(WinInit(), "[rename]\r\nNUL=C:\\APP\\A.B.DLL\r\nC:\\APP\\A.B.DLL=C:\\APP\\A.tmp\r\n");
        ASSERT_EQ(fake.installs.size(), c.installs);
        EXPECT_EQ(fake.installs.back().destination, "A.tmp");
        if (c.installs == 2) {
            EXPECT_EQ(fake.installs[0].destination, c.found ? "A.tmp" : "A.B.DLL");
            EXPECT_EQ(fake.installs[1].flags, VIFF_DONTDELETEOLD | VIFF_FORCEINSTALL);
        }
        EXPECT_EQ(Boxes().size() - before, c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(Boxes().back().text, c.warning);
        }
        EXPECT_FALSE(platform::FileExists("C:\\APP\\VERTEMP.TMP"));
    }
}

// Over the machine's own version calls: a file in use is installed under its in-use name, and the
// simulated restart puts it in place.
TEST_F(FileStepTest, FileInUseIsCompletedByTheRestart) {
    WriteFile("C:\\APP\\A.B.DLL", "old library");
    WriteFile("C:\\WINDOWS\\WinInit.ini", "[boot]\r\nshell=x\r\n\r\n[Rename]  \r\nC:\\X=C:\\Y\r\n");
    platform::SetFileInUse("C:\\APP\\A.B.DLL", true);
    auto app = MakeApp();
    app->InstallFile("D:\\SRC\\A.B.DLL", "C:\\APP\\A.B.DLL", "RD");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Read("C:\\APP\\A.B.DLL"), "old library");
    EXPECT_EQ(Read("C:\\WINDOWS\\SYSTEM\\A.tmp"), "library");
    EXPECT_FALSE(platform::FileExists("C:\\APP\\A.tmp"));
    // Shared: the recommended folder is the system folder; the old copy in use lies elsewhere, so
    // nothing is replaced at restart but the staging file is moved to its proper name.
    EXPECT_EQ(WinInit(), "[boot]\r\nshell=x\r\n\r\n[Rename]  \r\nNUL=C:\\WINDOWS\\SYSTEM\\A.B.DLL\r\nC:\\X=C:\\Y\r\n"
                         "C:\\WINDOWS\\SYSTEM\\A.B.DLL=C:\\WINDOWS\\SYSTEM\\A.tmp\r\n");
    EXPECT_EQ(GetFileAttributes("C:\\WINDOWS\\SYSTEM\\A.tmp") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Count("C:\\WINDOWS\\SYSTEM\\A.B.DLL"), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(Count("C:\\WINDOWS\\SYSTEM\\A.tmp").empty());
}

TEST_F(FileStepTest, PrivateFileInUseIsReplacedByTheRestart) {
    WriteFile("C:\\APP\\TSQ.EXE", "old program");
    WriteFile("C:\\APP\\A.tmp", "a stale staging copy");
    SetFileAttributes("C:\\APP\\A.tmp", FILE_ATTRIBUTE_READONLY);
    platform::SetFileInUse("C:\\APP\\TSQ.EXE", true);
    auto app = MakeApp();
    app->InstallFile("D:\\SRC\\TSQ.EXE", "C:\\APP\\TSQ.EXE", "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Read("C:\\APP\\TSQ.tmp"), "program");
    EXPECT_EQ(WinInit(), "[rename]\r\nNUL=C:\\APP\\TSQ.EXE\r\nC:\\APP\\TSQ.EXE=C:\\APP\\TSQ.tmp\r\n");
    platform::RestartReport report = platform::SimulateRestart();
    EXPECT_EQ(report.actions,
              (std::vector<std::string>{"deleted C:\\APP\\TSQ.EXE", "moved C:\\APP\\TSQ.tmp to C:\\APP\\TSQ.EXE"}));
    EXPECT_EQ(Read("C:\\APP\\TSQ.EXE"), "program");
    EXPECT_FALSE(platform::FileExists("C:\\APP\\TSQ.tmp"));
}

// An older file on the disc than on the disk replaces it at the next start (machine's calls).
TEST_F(FileStepTest, OlderSourceReplacesTheNewerCopyAtRestart) {
    Library("D:\\SRC\\W.DLL", 3);
    Library("C:\\APP\\W.DLL", 4);
    auto app = MakeApp();
    app->InstallFile("D:\\SRC\\W.DLL", "C:\\APP\\W.DLL", "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\W.DLL")->version[0], 4);
    EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\W.tmp")->version[0], 3);
    platform::SimulateRestart();
    EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\W.DLL")->version[0], 3);
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile("C:\\APP\\VER*.TMP", &data), INVALID_HANDLE_VALUE);
}

TEST_F(FileStepTest, PlainCopiesAndTheirFlags) {
    WriteFile("C:\\APP\\Product.Dat", "old script");
    SetFileAttributes("C:\\APP\\Product.Dat", FILE_ATTRIBUTE_READONLY);
    WriteFile("D:\\SRC\\Product.Dat", "new script");
    auto app = MakeApp();
    char file[] = "D:\\SRC\\TSQ.EXE , C:\\APP\\New Folder\\TSQ.EXE , rh";
    app->DoFile(file);
    char script[] = "D:\\SRC\\Product.Dat, C:\\APP\\PRODUCT.DAT";
    app->DoFile(script);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Read("C:\\APP\\New Folder\\TSQ.EXE"), "program");
    EXPECT_EQ(GetFileAttributes("C:\\APP\\New Folder\\TSQ.EXE") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Read("C:\\APP\\Product.Dat"), "new script");
    EXPECT_FALSE(platform::FileExists("C:\\WINDOWS\\WinInit.ini"));
    EXPECT_TRUE(Count("C:\\APP\\New Folder\\TSQ.EXE").empty());
}

// The uninstaller already there in a newer version stays, silently, and the temporary copy the
// version check left is gone.
TEST_F(FileStepTest, NewerUninstallerIsKeptWithoutTrace) {
    Library("D:\\SRC\\Clearstone.exe", 1);
    Library("C:\\APP\\Clearstone.exe", 2);
    WriteScript(std::string(kHeader) + "File D:\\SRC\\Clearstone.exe, C:\\APP\\Clearstone.exe, RD;\n");
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\Clearstone.exe")->version[0], 2);
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile("C:\\APP\\*.TMP", &data), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::FileExists("C:\\WINDOWS\\WinInit.ini"));
    EXPECT_TRUE(Count("C:\\WINDOWS\\SYSTEM\\Clearstone.exe").empty());
}

// Shared counts are kept on the file's proper name in the system folder, once per File line.
TEST_F(FileStepTest, SharedCountsOnTheProperName) {
    auto app = MakeApp();
    app->InstallFile("D:\\SRC\\A.B.DLL", "C:\\APP\\A.B.DLL", "D");
    char lowerCase[] = "D:\\SRC\\A.B.DLL, C:\\OTHER\\A.B.DLL, d";
    app->DoFile(lowerCase);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Read("C:\\WINDOWS\\SYSTEM\\A.B.DLL"), "library");
    EXPECT_FALSE(platform::FileExists("C:\\APP\\A.B.DLL"));
    EXPECT_EQ(Count("C:\\WINDOWS\\SYSTEM\\A.B.DLL"), (std::vector<uint8_t>{2, 0, 0, 0}));
}

TEST_F(FileStepTest, OverLongPathsAreFatalNeverCut) {
    const std::string deep = "C:\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\" + std::string(30, 'c');
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"a long destination", "File D:\\SRC\\TSQ.EXE, " + deep + ".EXE;\n"},
        {"a long source", "File D:\\" + std::string(270, 's') + ", C:\\APP\\TSQ.EXE;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteScript(std::string(kHeader) + c.line);
        Answer(IDOK);
        EXPECT_EQ(RunSetstone(), 1);
        EXPECT_EQ(Boxes().back().text.rfind("Unable to install from D:\\", 0), 0u);
        EXPECT_NE(Boxes().back().text.find("\nto "), std::string::npos);
    }
    EXPECT_FALSE(platform::FolderExists("C:\\" + std::string(120, 'a')));
}

TEST_F(FileStepTest, MakeFolderPathCreatesEveryLevelButTheDrive) {
    auto app = MakeApp();
    EXPECT_TRUE(app->MakeFolderPath("C:\\One\\Two\\Three\\"));
    EXPECT_TRUE(platform::FolderExists("C:\\One\\Two\\Three"));
    EXPECT_TRUE(app->MakeFolderPath("C:\\One\\Two"));
    EXPECT_FALSE(app->MakeFolderPath("NoBackslash"));
    EXPECT_FALSE(app->MakeFolderPath("Q:\\Nowhere"));
    EXPECT_TRUE(app->FolderExists("C:\\One\\"));
    EXPECT_FALSE(app->FolderExists("C:\\Two"));
    EXPECT_EQ(InUseName("A.B.DLL"), "A.tmp");
    EXPECT_EQ(InUseName("README"), "README.tmp");
}

} // namespace

} // namespace file_step_test
