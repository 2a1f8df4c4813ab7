// A drive mounted as a CD-ROM refuses every change through every call, with the error a
// write-protected disc gives, and the disc's files stay as they were.
#include "platform/machine/DiskFile.h"

#include <gtest/gtest.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"
#include "platform/machine/ShellLink.h"

#include <functional>
#include <string>
#include <vector>

namespace read_only_disc_test {
namespace {

// Every file and folder below a host folder with its bytes and mode, as one text.
std::string Digest(const std::string& host) {
    // The first pass adds each listed name with its writable-by-others flag and its bytes; the
    // second adds names again, with a slash after folders. A changed byte, a changed flag or a new
    // or lost folder therefore gives a different text.
    std::string out;
    for (const std::string& name : platform::ListHostDirectory(host, true)) {
        const std::vector<uint8_t> bytes = platform::ReadHostFile(host + "/" + name);
        out += name + " " + std::to_string(platform::HostWritableByOthers(host + "/" + name)) + " " +
               std::string(bytes.begin(), bytes.end()) + "\n";
    }
    for (const std::string& name : platform::ListHostDirectory(host, false))
        out += name + (platform::HostIsDirectory(host + "/" + name) ? "/\n" : "\n");
    return out;
}

// The constructor fills the disc while it can still be written, so each test starts with a
// finished disc in drive D and one ordinary file on drive C.
class ReadOnlyDiscTest : public ::testing::Test {
protected:
    ReadOnlyDiscTest() {
        disc = machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, "DISC");
        // While this object lives, drive D takes writes although it is mounted as a CD-ROM. It
        // ends with the constructor, so the test bodies meet a disc that refuses them.
        platform::ScopedDiscPressing pressing;
        EXPECT_TRUE(CreateDirectory("D:\\Data", nullptr));
        platform::SafeSaveBytes("D:\\Data\\KESTREL.ELF", {'e', 'l', 'f'});
        platform::SafeSaveBytes("D:\\SETUP.INI", {'[', 'a', ']', '\n', 'k', '=', 'v', '\n'});
        // The attribute is set after the bytes are saved, since a read-only file would stand in
        // the way of writing them.
        EXPECT_TRUE(SetFileAttributes("D:\\Data\\KESTREL.ELF", FILE_ATTRIBUTE_READONLY));
        // This is the source for the cases that move or copy a file onto the disc.
        platform::SafeSaveBytes("C:\\LOCAL.TXT", {'c'});
    }
    platform::ScopedTestMachine machine;
    // The host folder behind drive D, which lets Digest look at the files without going through
    // the calls under test.
    std::string disc;
};

TEST_F(ReadOnlyDiscTest, EveryChangeIsRefusedAsWriteProtected) {
    const std::string before = Digest(disc);
    // Each call is wrapped in a function so that it runs inside the loop, after the last error has
    // been cleared, and not while the table is built.
    struct Case {
        const char* what;
        std::function<BOOL()> call;
    } cases[] = {
        {"delete a file", [] { return DeleteFile("D:\\Data\\KESTREL.ELF"); }},
        {"clear its attributes", [] { return SetFileAttributes("D:\\Data\\KESTREL.ELF", FILE_ATTRIBUTE_NORMAL); }},
        {"hide a file", [] { return SetFileAttributes("D:\\SETUP.INI", FILE_ATTRIBUTE_HIDDEN); }},
        {"make a folder", [] { return CreateDirectory("D:\\NEW", nullptr); }},
        {"remove a folder", [] { return RemoveDirectory("D:\\Data"); }},
        {"rename on the disc", [] { return MoveFile("D:\\SETUP.INI", "D:\\OTHER.INI"); }},
        {"move off the disc", [] { return MoveFile("D:\\SETUP.INI", "C:\\SETUP.INI"); }},
        {"move onto the disc", [] { return MoveFileEx("C:\\LOCAL.TXT", "D:\\SETUP.INI", MOVEFILE_REPLACE_EXISTING); }},
        {"copy onto the disc", [] { return CopyFile("C:\\LOCAL.TXT", "D:\\SETUP.INI", FALSE); }},
        {"make a temporary file",
         [] {
             // GetTempFileName returns a number, with 0 for failure, so it is turned into a BOOL
             // to fit the table.
             char name[260];
             return static_cast<BOOL>(GetTempFileName("D:\\", "PDT", 0, name) != 0);
         }},
        {"write an INI entry", [] { return WritePrivateProfileString("a", "k", "w", "D:\\SETUP.INI"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a call that fails but sets no error could pass on the code left by the
        // case before it.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
    }
    // The class library's calls throw the cause a write-protected disc gives.
    const std::vector<std::function<void()>> throwing = {
        [] { CFile("D:\\SETUP.INI", CFile::modeWrite); },
        [] { CFile("D:\\NEW.TXT", CFile::modeCreate | CFile::modeWrite); },
        [] { CFile("D:\\SETUP.INI", CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate); },
        [] { platform::SafeSaveBytes("D:\\SETUP.INI", {'x'}); },
        [] { CFile::Remove("D:\\SETUP.INI"); },
    };
    for (size_t i = 0; i < throwing.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            throwing[i]();
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining calls are still tried.
            ADD_FAILURE() << "the disc took a change";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::lockViolation);
        }
    }
    // A call may report a refusal and still have changed something on the way, so the whole disc
    // is compared as well as the results.
    EXPECT_EQ(Digest(disc), before);
    EXPECT_TRUE(platform::FileExists("C:\\LOCAL.TXT"));
    // Reading stays as it was.
    EXPECT_EQ(platform::ReadWholeFile("D:\\Data\\KESTREL.ELF"), (std::vector<uint8_t>{'e', 'l', 'f'}));
    // Copying from the disc only reads it, so this must work even though the move from the disc
    // was refused: a move would also have to delete the source.
    EXPECT_TRUE(CopyFile("D:\\SETUP.INI", "C:\\SETUP.INI", FALSE));
    char value[16] = {};
    GetPrivateProfileString("a", "k", "", value, sizeof value, "D:\\SETUP.INI");
    EXPECT_STREQ(value, "v");
}

TEST_F(ReadOnlyDiscTest, OtherDriveTypesStayWritable) {
    for (UINT type : {DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_REMOTE, DRIVE_RAMDISK}) {
        SCOPED_TRACE(type);
        // Each type gets a host folder named after its number, such as e3 for a fixed drive, so
        // nothing left by one round can affect the next.
        machine.MountFolder('E', type, "e" + std::to_string(type));
        EXPECT_TRUE(CreateDirectory("E:\\NEW", nullptr));
        EXPECT_TRUE(CopyFile("C:\\LOCAL.TXT", "E:\\NEW\\LOCAL.TXT", FALSE));
        // The file goes before its folder, because RemoveDirectory takes only an empty folder.
        EXPECT_TRUE(DeleteFile("E:\\NEW\\LOCAL.TXT"));
        EXPECT_TRUE(RemoveDirectory("E:\\NEW"));
    }
}

} // namespace
} // namespace read_only_disc_test
