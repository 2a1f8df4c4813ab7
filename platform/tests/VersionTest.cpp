// The version library's installer calls over the machine: stamps, the recommended and current
// folders, and the result bits of an installation; files in use.
#include "platform/machine/Version.h"

#include <gtest/gtest.h>

#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Restart.h"

#include <functional>
#include <string>
#include <vector>

namespace version_test {

namespace {

// The helpers lay out the disc's files too, before it is read.
void Write(const std::string& path, const std::string& text) {
    // Needed for paths on D:, the CD-ROM drive. It is taken for every path, though C: can be
    // written without it.
    platform::ScopedDiscPressing pressing;
    platform::SafeSaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sets the first two version parts only and leaves the others at their defaults.
void Program(const std::string& path, uint16_t a, uint16_t b) {
    platform::EmulatedExecutable exe;
    exe.program = "tsq";
    exe.version[0] = a;
    exe.version[1] = b;
    platform::ScopedDiscPressing pressing;
    platform::WriteEmulatedExecutable(path, exe);
}

// The defaults describe one ordinary library, so a test can change a single property and know that
// it alone causes the result.
void Library(const std::string& path, uint16_t major, DWORD type = VFT_DLL, uint16_t language = 0x0409,
             uint16_t codePage = 1252) {
    platform::VersionStamp stamp;
    stamp.version[0] = major;
    stamp.type = type;
    stamp.language = language;
    stamp.codePage = codePage;
    platform::ScopedDiscPressing pressing;
    platform::WriteLibraryStandIn(path, stamp);
}

// The temporary files VerInstallFile may leave in a folder.
int TempFiles(const std::string& folder) {
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((folder + "\\VER*.TMP").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    // FindFirstFile has already delivered the first match, so the count starts at 1.
    int count = 1;
    while (FindNextFile(find, &data))
        ++count;
    FindClose(find);
    return count;
}

// Gives each test its own machine: C: to install to, D: as the disc to install from, and E: as a
// drive too small for a file of 100 bytes.
class VersionTest : public ::testing::Test {
protected:
    VersionTest() {
        machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, "DISC");
        machine.MountFolder('E', DRIVE_FIXED, "small", 10, 1000);
        CreateDirectory("C:\\APP", nullptr);
        platform::ScopedDiscPressing pressing;
        CreateDirectory("D:\\SRC", nullptr);
    }
    // Installs from D:\SRC under an unchanged name. An empty cur means there is no older copy in
    // another folder to deal with. The name of the temporary file is kept in tempName, since a
    // refused install can leave that file for the caller to remove.
    DWORD Install(DWORD flags, const char* name, const char* dest = "C:\\APP", const char* cur = "") {
        char temp[260] = {};
        UINT length = sizeof temp;
        DWORD result = VerInstallFile(flags, name, name, "D:\\SRC", dest, cur, temp, &length);
        tempName = temp;
        return result;
    }
    platform::ScopedTestMachine machine;
    std::string tempName;
};

TEST_F(VersionTest, StampsOfProgramsLibrariesAndDataFiles) {
    Program("C:\\APP\\TSQ.EXE", 1, 2);
    Library("C:\\APP\\W.DLL", 4, VFT_DRV, 0x0407, 850);
    Write("C:\\APP\\PIC.BMP", "BM....");
    // Carries only two of the four version parts. This file and the next, which gives its version
    // twice, are malformed and must count as having no stamp.
    Write("C:\\APP\\BAD.DLL", "TSQ-LIBRARY 1\r\nversion 1.2\r\n");
    Write("C:\\APP\\TWICE.DLL", "TSQ-LIBRARY 1\r\nversion 1.0.0.0\r\nversion 2.0.0.0\r\n");
    auto exe = platform::ReadVersionStamp("C:\\APP\\TSQ.EXE");
    ASSERT_TRUE(exe);
    // Program sets no type; an executable is reported as VFT_APP by itself.
    EXPECT_EQ(exe->type, VFT_APP);
    EXPECT_EQ(exe->version[0], 1);
    EXPECT_EQ(exe->version[1], 2);
    auto dll = platform::ReadVersionStamp("C:\\APP\\W.DLL");
    ASSERT_TRUE(dll);
    EXPECT_EQ(dll->type, VFT_DRV);
    EXPECT_EQ(dll->version[0], 4);
    EXPECT_EQ(dll->language, 0x0407);
    EXPECT_EQ(dll->codePage, 850);
    EXPECT_FALSE(platform::ReadVersionStamp("C:\\APP\\PIC.BMP"));
    EXPECT_FALSE(platform::ReadVersionStamp("C:\\APP\\BAD.DLL"));
    EXPECT_FALSE(platform::ReadVersionStamp("C:\\APP\\TWICE.DLL"));
    // A missing file throws, unlike a file that is there without a usable stamp, which gives an
    // empty result.
    EXPECT_THROW(platform::ReadVersionStamp("C:\\APP\\NONE.DLL"), CFileException);
}

TEST_F(VersionTest, FindFileRecommendsByTheSharedFlagOnly) {
    CreateDirectory("C:\\OTHER", nullptr);
    Write("C:\\APP\\A.DLL", "a");
    Write("C:\\WINDOWS\\B.DLL", "b");
    Write("C:\\APP\\B.DLL", "b");
    // B.DLL is in both the Windows and the application folder. The shared case below must report
    // the Windows copy, so this is the one marked as in use.
    platform::SetFileInUse("C:\\WINDOWS\\B.DLL", true);
    struct Case {
        const char* name;
        DWORD flags;
        const char* file;
        const char* app;
        DWORD result;
        const char* current;
        const char* recommended;
    } cases[] = {
        {"private, present", 0, "A.DLL", "C:\\APP", 0, "C:\\APP", "C:\\APP"},
        {"private, absent", 0, "A.DLL", "C:\\OTHER", 0, "", "C:\\OTHER"},
        {"shared, absent", VFFF_ISSHAREDFILE, "C.DLL", "C:\\APP", 0, "", "C:\\WINDOWS\\SYSTEM"},
        {"shared, in the application folder", VFFF_ISSHAREDFILE, "A.DLL", "C:\\APP", VFF_CURNEDEST, "C:\\APP",
         "C:\\WINDOWS\\SYSTEM"},
        {"shared, in use in the Windows folder", VFFF_ISSHAREDFILE, "B.DLL", "C:\\APP", VFF_CURNEDEST | VFF_FILEINUSE,
         "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so that a case expecting an empty string fails if the call leaves the
        // buffer alone.
        char cur[260] = "junk";
        char dest[260] = "junk";
        UINT curLength = sizeof cur;
        UINT destLength = sizeof dest;
        // VFF_CURNEDEST needs a copy that was found somewhere other than the recommended folder.
        // When none is found the current folder is empty and the result stays 0, even though the
        // two strings differ.
        EXPECT_EQ(VerFindFile(c.flags, c.file, "C:\\WINDOWS", c.app, cur, &curLength, dest, &destLength), c.result);
        EXPECT_STREQ(cur, c.current);
        EXPECT_STREQ(dest, c.recommended);
    }
    char small[4];
    char dest[260];
    UINT smallLength = sizeof small;
    UINT destLength = sizeof dest;
    EXPECT_EQ(VerFindFile(0, "A.DLL", "C:\\WINDOWS", "C:\\APP", small, &smallLength, dest, &destLength), VFF_BUFFTOOSMALL);
    // "C:\APP" is 6 characters, and the null makes 7: the length comes back as the size needed,
    // not the 4 passed in.
    EXPECT_EQ(smallLength, 7u);
}

// Each way VerInstallFile can end, with the files it leaves.
TEST_F(VersionTest, InstallFileResultBits) {
    struct Case {
        const char* name;
        // Run just before its own row's install, so the files of one row are not laid out while
        // another is being tested.
        std::function<void()> arrange;
        DWORD flags;
        const char* file;
        const char* dest;
        DWORD result;
        const char* installed; // the destination's text afterwards, or null when it must not exist
    } cases[] = {
        {"a new data file", [] { Write("D:\\SRC\\F.TXT", "new"); }, 0, "F.TXT", "C:\\APP", 0, "new"},
        {"a data file over another",
         [] {
             Write("D:\\SRC\\F.TXT", "new");
             Write("C:\\APP\\F.TXT", "old");
         },
         0, "F.TXT", "C:\\APP", 0, "new"},
        {"a newer library",
         [] {
             Library("D:\\SRC\\L.DLL", 5);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", 0, nullptr},
        {"an older library",
         [] {
             // Version 3 over 4 is refused. The result joins three things: that there is a
             // mismatch, which one it is, and that the new file was left under a temporary name.
             Library("D:\\SRC\\L.DLL", 3);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", VIF_MISMATCH | VIF_SRCOLD | VIF_TEMPFILE, nullptr},
        {"an older library, forced",
         [] {
             // The same files as the row before; only the flag differs, and it turns the refusal
             // into a plain success.
             Library("D:\\SRC\\L.DLL", 3);
             Library("C:\\APP\\L.DLL", 4);
         },
         VIFF_FORCEINSTALL, "L.DLL", "C:\\APP", 0, nullptr},
        {"another type",
         [] {
             // Both sides have version 4, so only the type can cause the refusal. The language and
             // code page rows work the same way.
             Library("D:\\SRC\\L.DLL", 4, VFT_DRV);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", VIF_MISMATCH | VIF_DIFFTYPE | VIF_TEMPFILE, nullptr},
        {"another language",
         [] {
             Library("D:\\SRC\\L.DLL", 4, VFT_DLL, 0x0407);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", VIF_MISMATCH | VIF_DIFFLANG | VIF_TEMPFILE, nullptr},
        {"another code page",
         [] {
             Library("D:\\SRC\\L.DLL", 4, VFT_DLL, 0x0409, 850);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", VIF_MISMATCH | VIF_DIFFCODEPG | VIF_TEMPFILE, nullptr},
        {"a program over a library",
         [] {
             // Version 9 is newer than 4, yet the differing type is enough to refuse it.
             Program("D:\\SRC\\L.DLL", 9, 0);
             Library("C:\\APP\\L.DLL", 4);
         },
         0, "L.DLL", "C:\\APP", VIF_MISMATCH | VIF_DIFFTYPE | VIF_TEMPFILE, nullptr},
        {"no source", [] {}, 0, "NONE.TXT", "C:\\APP", VIF_CANNOTREADSRC, nullptr},
        {"no destination folder", [] { Write("D:\\SRC\\F.TXT", "new"); }, 0, "F.TXT", "C:\\MISSING", VIF_CANNOTCREATE, nullptr},
        {"out of space",
         [] {
             Write("D:\\SRC\\F.TXT", std::string(100, 'x'));
             CreateDirectory("E:\\APP", nullptr);
         },
         0, "F.TXT", "E:\\APP", VIF_OUTOFSPACE, nullptr},
        {"in use",
         [] {
             // The new file gets as far as its temporary name but cannot replace the held one, so
             // the old text must survive. The read-only row ends the same way with another bit.
             Write("D:\\SRC\\F.TXT", "new");
             Write("C:\\APP\\F.TXT", "old");
             platform::SetFileInUse("C:\\APP\\F.TXT", true);
         },
         0, "F.TXT", "C:\\APP", VIF_FILEINUSE | VIF_TEMPFILE, "old"},
        {"read-only",
         [] {
             Write("D:\\SRC\\F.TXT", "new");
             Write("C:\\APP\\F.TXT", "old");
             SetFileAttributes("C:\\APP\\F.TXT", FILE_ATTRIBUTE_READONLY);
         },
         0, "F.TXT", "C:\\APP", VIF_WRITEPROT | VIF_TEMPFILE, "old"},
    };
    // The rows share one machine. Files in D:\SRC stay from row to row, which is why the row
    // without a source asks for a name that no other row writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(Install(c.flags, c.file, c.dest), c.result);
        const std::string dest = std::string(c.dest) + "\\" + c.file;
        // A null text skips this comparison. Libraries that were installed are compared with their
        // source further down instead.
        if (c.installed) {
            EXPECT_EQ(Read(dest), c.installed);
        }
        // A kept temporary file must be the only one in the folder. Its name comes back without
        // the folder, so the folder is put in front to delete it, and the count of 0 below then
        // holds for these rows too.
        if (c.result & VIF_TEMPFILE) {
            EXPECT_EQ(TempFiles(c.dest), 1);
            EXPECT_EQ(tempName.rfind("VER", 0), 0u);
            DeleteFile((std::string(c.dest) + "\\" + tempName).c_str());
        }
        if (c.result == 0 && std::string(c.file) == "L.DLL") {
            EXPECT_EQ(Read(dest), Read(std::string("D:\\SRC\\") + c.file));
        }
        EXPECT_EQ(TempFiles("C:\\APP"), 0);
        // The holds and the read-only attribute are lifted before deleting. Otherwise DeleteFile
        // would be refused and the next row would find the old file in its way.
        platform::FreeAllFilesInUse();
        SetFileAttributes("C:\\APP\\F.TXT", FILE_ATTRIBUTE_NORMAL);
        DeleteFile("C:\\APP\\F.TXT");
        DeleteFile("C:\\APP\\L.DLL");
    }
}

// Versions that differ in any one of their four parts, the last included, compare as different.
TEST_F(VersionTest, EveryPartOfTheVersionCounts) {
    for (int part = 0; part < 4; ++part) {
        SCOPED_TRACE(part);
        platform::VersionStamp older;
        older.type = VFT_DLL;
        older.version[0] = 1;
        platform::VersionStamp newer = older;
        // Adds one to a single part of a copy, so the two stamps agree in the other three. With
        // part 3, a comparison that stopped after three parts would call them equal.
        newer.version[part] += 1;
        {
            platform::ScopedDiscPressing pressing;
            platform::WriteLibraryStandIn("D:\\SRC\\V.DLL", older);
        }
        platform::WriteLibraryStandIn("C:\\APP\\V.DLL", newer);
        // The refused file's temporary copy stays in C:\APP; this test does not count such files.
        EXPECT_EQ(Install(0, "V.DLL"), VIF_MISMATCH | VIF_SRCOLD | VIF_TEMPFILE) << "an older file is not installed";
        EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\V.DLL")->version[part], newer.version[part]);
        {
            platform::ScopedDiscPressing pressing;
            platform::WriteLibraryStandIn("D:\\SRC\\V.DLL", newer);
        }
        // The two stamps now change places, so the same pair is tried in the other direction.
        platform::WriteLibraryStandIn("C:\\APP\\V.DLL", older);
        EXPECT_EQ(Install(0, "V.DLL"), 0u) << "a newer file is";
        EXPECT_EQ(platform::ReadVersionStamp("C:\\APP\\V.DLL")->version[part], newer.version[part]);
    }
}

TEST_F(VersionTest, InstallFileDeletesAnOldCopyElsewhereUnlessAsked) {
    Write("D:\\SRC\\S.DLL", "new");
    Write("C:\\APP\\S.DLL", "old");
    char temp[260];
    UINT length = sizeof temp;
    // The old copy in C:\APP is in a different folder from the destination, which is the case
    // where it can be deleted after the install.
    EXPECT_EQ(VerInstallFile(VIFF_DONTDELETEOLD, "S.DLL", "S.DLL", "D:\\SRC", "C:\\WINDOWS\\SYSTEM", "C:\\APP", temp, &length),
              0u);
    EXPECT_TRUE(platform::FileExists("C:\\APP\\S.DLL"));
    // The length is passed in and out, so it is set to the full buffer size again before each
    // call.
    length = sizeof temp;
    // The destination already holds S.DLL from the first call. Both files are plain text without a
    // stamp, so no version stands in the way and the call succeeds again.
    EXPECT_EQ(VerInstallFile(0, "S.DLL", "S.DLL", "D:\\SRC", "C:\\WINDOWS\\SYSTEM", "C:\\APP", temp, &length), 0u);
    EXPECT_FALSE(platform::FileExists("C:\\APP\\S.DLL"));
    EXPECT_EQ(Read("C:\\WINDOWS\\SYSTEM\\S.DLL"), "new");
    char tiny[4];
    length = sizeof tiny;
    // The buffer is checked early enough that the failed call leaves no temporary file in the
    // destination folder.
    EXPECT_EQ(VerInstallFile(0, "S.DLL", "S.DLL", "D:\\SRC", "C:\\APP", "", tiny, &length), VIF_BUFFTOOSMALL);
    EXPECT_EQ(TempFiles("C:\\APP"), 0);
}

TEST_F(VersionTest, FilesInUseRefuseChangesUntilTheRestart) {
    Write("C:\\APP\\X.DLL", "old");
    Write("C:\\APP\\X.tmp", "new");
    // Given in lower case and asked for in upper case below: paths are matched without regard to
    // case.
    ASSERT_TRUE(platform::SetFileInUse("c:\\app\\x.dll", true));
    EXPECT_TRUE(platform::IsFileInUse("C:\\APP\\X.DLL"));
    EXPECT_FALSE(DeleteFile("C:\\APP\\X.DLL"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Neither moving over the held file nor copying over it works, and X.tmp stays where it was
    // for the restart to use.
    EXPECT_FALSE(MoveFileEx("C:\\APP\\X.tmp", "C:\\APP\\X.DLL", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(CopyFile("C:\\APP\\X.tmp", "C:\\APP\\X.DLL", FALSE));
    EXPECT_EQ(Read("C:\\APP\\X.DLL"), "old"); // reading is allowed
    // In a [rename] section the left side is the new name and the right side the old one, and NUL
    // as the new name means delete. The lines are taken in order: the old X.DLL goes, then X.tmp
    // takes its name.
    Write("C:\\WINDOWS\\WinInit.ini", "[rename]\r\nNUL=C:\\APP\\X.DLL\r\nC:\\APP\\X.DLL=C:\\APP\\X.tmp\r\n");
    platform::SimulateRestart();
    EXPECT_FALSE(platform::IsFileInUse("C:\\APP\\X.DLL"));
    EXPECT_EQ(Read("C:\\APP\\X.DLL"), "new");
}

// A running program holds its own file as Windows does: nobody deletes, moves or replaces it while
// it runs; the restart ends the program and carries out the waiting deletion.
TEST_F(VersionTest, ARunningProgramsFileIsInUseUntilTheRestart) {
    Program("C:\\APP\\GAME.EXE", 1, 0);
    Write("C:\\APP\\NEW.EXE", "new");
    // Naming the module does not hold its file yet; HoldProgramFile does that, for this path
    // alone.
    machine->SetModuleFileName("C:\\APP\\GAME.EXE");
    EXPECT_FALSE(platform::IsFileInUse("C:\\APP\\GAME.EXE"));
    platform::HoldProgramFile();
    EXPECT_TRUE(platform::IsFileInUse("c:\\app\\game.exe"));
    EXPECT_FALSE(platform::IsFileInUse("C:\\APP\\NEW.EXE"));
    EXPECT_FALSE(DeleteFile("C:\\APP\\GAME.EXE"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFile("C:\\APP\\GAME.EXE", "C:\\APP\\OLD.EXE"));
    EXPECT_FALSE(CopyFile("C:\\APP\\NEW.EXE", "C:\\APP\\GAME.EXE", FALSE));
    EXPECT_TRUE(platform::ReadEmulatedExecutable("C:\\APP\\GAME.EXE").has_value()) << "reading is allowed";
    Write("C:\\WINDOWS\\WinInit.ini", "[rename]\r\nNUL=C:\\APP\\GAME.EXE\r\n");
    const platform::RestartReport report = platform::SimulateRestart();
    // The whole list is compared, so any further action by the restart would fail the test as
    // well.
    EXPECT_EQ(report.actions, std::vector<std::string>{"deleted C:\\APP\\GAME.EXE"});
    EXPECT_FALSE(platform::FileExists("C:\\APP\\GAME.EXE"));
}

// A fake installed through the seam answers instead of the machine, and the machine is back after.
TEST_F(VersionTest, FakeThroughTheSeam) {
    // Answers with fixed results and leaves the buffers and lengths untouched. The value 77 is
    // told apart from the 0 that the machine gives for the same call at the end.
    struct Fake : platform::VersionFunctions {
        DWORD FindFile(DWORD, const char*, const char*, const char*, char*, UINT*, char*, UINT*) override { return 77; }
        DWORD InstallFile(DWORD, const char*, const char*, const char*, const char*, const char*, char*, UINT*) override {
            return VIF_OUTOFMEMORY;
        }
    } fake;
    char a[260], b[260];
    UINT la = sizeof a, lb = sizeof b;
    {
        // Takes a pointer, so fake is declared outside the block and outlives it.
        platform::ScopedVersionFunctions scoped(&fake);
        EXPECT_EQ(VerFindFile(0, "X", "C:\\WINDOWS", "C:\\APP", a, &la, b, &lb), 77u);
        EXPECT_EQ(VerInstallFile(0, "X", "X", "D:\\SRC", "C:\\APP", "", a, &la), VIF_OUTOFMEMORY);
    }
    la = sizeof a;
    lb = sizeof b;
    // X is in neither folder, so the machine's own answer is 0. Getting it shows that the fake was
    // removed with its scope.
    EXPECT_EQ(VerFindFile(0, "X", "C:\\WINDOWS", "C:\\APP", a, &la, b, &lb), 0u);
}

} // namespace

} // namespace version_test
