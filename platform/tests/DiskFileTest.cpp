/*
 * Exercises file access on a test machine whose C: drive is kept in a host folder: opening,
 * seeking and resizing through CFile, saving by way of a temporary file, and the Win32-style calls
 * for folders, copies and searches. Failures arrive in two ways that the tests keep apart: CFile
 * throws a CFileException or fills in the one given to Open, while the Win32 calls return a
 * failure value and set the last error. Some tests also go round the drive to the host path, to
 * plant a pipe or links there and to see what became of them.
 */
#include "platform/machine/DiskFile.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/machine/TextFile.h"
#include "platform/tests/support/NamedPipe.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace {

// The machine is a member, so a test gets its own, and it exists by the time SetUp creates the
// folder the tests work in.
class DiskFileTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so tests can count on the folder being
    // there.
    void SetUp() override { ASSERT_TRUE(CreateDirectory("C:\\Kid00001", nullptr)); }
    platform::ScopedTestMachine machine;
};

TEST_F(DiskFileTest, WriteSeekReadAndSetLength) {
    CFile file("C:\\Kid00001\\TSQ9mm.SAV", CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyRead);
    // The array holds 11 bytes with its terminator; only the 10 digits are written.
    const char text[] = "0123456789";
    file.Write(text, 10);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetPosition(), 10u);

    struct SeekCase {
        int64_t offset;
        UINT from;
        uint64_t position;
    };
    // The rows build on each other: 3 from the current position gives 5 only because the row
    // before left it at 2. Going to 20 in a file of 10 bytes is allowed, while a position before
    // the start is not.
    const SeekCase seeks[] = {
        {2, CFile::begin, 2}, {3, CFile::current, 5}, {-1, CFile::end, 9}, {0, CFile::end, 10}, {20, CFile::begin, 20}};
    for (const SeekCase& s : seeks)
        EXPECT_EQ(file.Seek(s.offset, s.from), s.position) << s.offset << " from " << s.from;
    // EXPECT_THROW can't look inside the exception, so the cause is checked in the handler, and
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        file.Seek(-100, CFile::begin);
        ADD_FAILURE() << "seek before the start";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }

    // The last accepted seek went to 20, past the end, so reading has to start over from the
    // beginning.
    file.SeekToBegin();
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 16), 10u) << "a short read at the end is not an error";
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    file.SeekToBegin();
    try {
        // Read may return fewer bytes than asked for, but ReadAll treats that as an error: five
        // are wanted and four are left.
        file.ReadAll(buffer, 5);
        ADD_FAILURE() << "needed five bytes of four";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
        EXPECT_EQ(e.m_strFileName, "C:\\Kid00001\\TSQ9mm.SAV");
    }
    file.SetLength(6);
    file.Seek(4, CFile::begin);
    // Filled with ones, so a zero found afterwards must have come from the file and not from the
    // buffer.
    char tail[2] = {1, 1};
    file.ReadAll(tail, 2);
    EXPECT_EQ(tail[0], 0) << "growing fills with zeros";
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_THROW(file.Read(buffer, 1), CFileException);
}

TEST_F(DiskFileTest, OpenModesAndTheirFailures) {
    struct Case {
        const char* what;
        const char* path;
        UINT flags;
        int cause; // none: opens
    };
    // Saved as Prefs.dat but opened as prefs.dat in the table, which shows that names are matched
    // without regard to case.
    platform::SafeSaveBytes("C:\\Kid00001\\Prefs.dat", {1, 2, 3});
    platform::SafeSaveBytes("C:\\Kid00001\\Locked.dat", {1});
    ASSERT_TRUE(SetFileAttributes("C:\\Kid00001\\Locked.dat", FILE_ATTRIBUTE_READONLY));
    // The missing none.dat is tried by several rows and must stay missing, so a failed open may
    // not leave a file behind. Creating helps only with the file itself: a missing folder is still
    // a bad path, as is one that climbs above the drive's root.
    const Case cases[] = {
        {"read existing", "C:\\Kid00001\\prefs.dat", CFile::modeRead, CFileException::none},
        {"read missing", "C:\\Kid00001\\none.dat", CFile::modeRead, CFileException::fileNotFound},
        {"missing folder", "C:\\NoSuch\\none.dat", CFile::modeRead | CFile::modeCreate, CFileException::badPath},
        {"create", "C:\\Kid00001\\new.dat", CFile::modeCreate | CFile::modeWrite, CFileException::none},
        {"read-write without create", "C:\\Kid00001\\none.dat", CFile::modeReadWrite, CFileException::fileNotFound},
        {"a folder", "C:\\Kid00001", CFile::modeRead, CFileException::accessDenied},
        {"write read-only", "C:\\Kid00001\\Locked.dat", CFile::modeWrite, CFileException::accessDenied},
        {"read read-only", "C:\\Kid00001\\Locked.dat", CFile::modeRead, CFileException::none},
        {"escaping", "C:\\..\\x", CFile::modeRead, CFileException::badPath},
    };
    for (const Case& c : cases) {
        // A new object for each row, so a file opened by one row is closed before the next begins.
        CFile file;
        CFileException error;
        // Given an exception object, Open reports the failure through it and returns FALSE, where
        // the constructor taking a path throws.
        BOOL opened = file.Open(c.path, c.flags, &error);
        EXPECT_EQ(opened != FALSE, c.cause == CFileException::none) << c.what;
        if (!opened) {
            EXPECT_EQ(error.m_cause, c.cause) << c.what << ": " << error.what();
        }
    }
    // Create keeps the contents only with modeNoTruncate.
    {
        // The length of 3 comes from the bytes saved above. The block closes the file before it is
        // opened again and cut to nothing.
        CFile keep("C:\\Kid00001\\Prefs.dat", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(keep.GetLength(), 3u);
    }
    {
        CFile cut("C:\\Kid00001\\Prefs.dat", CFile::modeCreate | CFile::modeReadWrite);
        EXPECT_EQ(cut.GetLength(), 0u);
    }
    CFile readOnly("C:\\Kid00001\\Locked.dat", CFile::modeRead);
    char byte = 0;
    // The read itself was allowed on this file; writing through the same handle must still fail.
    EXPECT_THROW(readOnly.Write(&byte, 1), CFileException);
}

// A pipe where a file is expected is refused at once, for every way of opening it: nothing waits
// for its other end, and it stays a pipe.
TEST_F(DiskFileTest, APipeIsRefusedWithoutWaiting) {
    const char* path = "C:\\Kid00001\\Prefs.dat";
    const std::string host = machine->HostPath(path);
    // The pipe takes the place on the host where the drive would keep Prefs.dat, so the calls
    // below meet it under an ordinary drive path.
    ScopedNamedPipe pipe(host);
    const struct {
        const char* what;
        UINT flags;
    } cases[] = {
        {"read", CFile::modeRead},
        {"write", CFile::modeWrite},
        {"read and write", CFile::modeReadWrite},
        {"create", CFile::modeCreate | CFile::modeWrite},
        {"create keeping the contents", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite},
    };
    // Opening a pipe normally blocks until something opens the other end, so an open that didn't
    // check first could hang here. The create modes matter too, as they must not replace the pipe
    // with a file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(path, c.flags, &error));
        EXPECT_EQ(error.m_cause, CFileException::accessDenied) << error.what();
        EXPECT_EQ(error.m_strDetail, "a pipe") << error.what();
        EXPECT_EQ(error.m_strFileName, path);
    }
    // Other routes to the same path report the refusal in their own way: a false result, an
    // exception, or a failed copy that leaves no target behind.
    platform::TextFile text;
    EXPECT_FALSE(text.Open(path, "r"));
    EXPECT_THROW(platform::ReadWholeFile(path), CFileException);
    EXPECT_FALSE(CopyFile(path, "C:\\Kid00001\\Copy.dat", FALSE));
    EXPECT_FALSE(platform::FileExists("C:\\Kid00001\\Copy.dat"));
    EXPECT_FALSE(pipe.Waited()) << "an open waited for the pipe's other end";
    struct stat st;
    // Looks at the entry itself without opening it, since opening the pipe could wait.
    ASSERT_EQ(::lstat(host.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Links planted at the names the safe save's next temporary files will take: each is passed over,
// the link's target is untouched, and the save still succeeds.
TEST_F(DiskFileTest, SafeSaveNeverWritesThroughALinkAtItsTemporaryName) {
    // One file off the drive, one on it.
    const std::string text = "someone else's file\n";
    const std::string victims[] = {machine.Root() + "/victim.txt", machine->HostPath("C:\\VICTIM.TXT")};
    for (const std::string& victim : victims)
        platform::WriteHostFileAtomic(victim, text.data(), text.size());
    char probe[260];
    // With 0 as its number, GetTempFileName picks one, creates the file and returns the number,
    // which tells where the sequence stands. The prefix must be the one the safe save uses, or the
    // links would lie at names it doesn't try.
    const UINT last = GetTempFileName("C:\\Kid00001", "~sv", 0, probe);
    ASSERT_NE(last, 0u);
    // Only the number was needed, so the probe file is removed again.
    ASSERT_TRUE(DeleteFile(probe));
    // Covers the next four names, in case a save tries more than one. Taking the remainder by 2
    // alternates between the two targets, so both get links.
    for (UINT next = last + 1; next <= last + 4; ++next) {
        char name[32];
        // The name has to be spelled just as the temporary files are: the number's low 16 bits in
        // capital hex, so that 0xFFFF is followed by 0.
        std::snprintf(name, sizeof name, "~sv%X.TMP", next & 0xFFFF);
        ASSERT_TRUE(platform::MakeHostSymbolicLink(victims[next % 2], machine->HostPath("C:\\Kid00001") + "/" + name));
    }
    platform::SafeSaveBytes("C:\\Kid00001\\SAVE.DAT", {'n', 'e', 'w'});
    EXPECT_EQ(platform::ReadWholeFile("C:\\Kid00001\\SAVE.DAT"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    for (const std::string& victim : victims) {
        // Read through the host path, so a write that went through one of the links would show up
        // here.
        const std::vector<uint8_t> after = platform::ReadHostFile(victim);
        EXPECT_EQ(std::string(after.begin(), after.end()), text);
    }
}

TEST_F(DiskFileTest, SafeSaveReplacesWholeOrNotAtAll) {
    platform::SafeSaveBytes("C:\\Kid00001\\TSQMan.SAV", {'o', 'l', 'd'});
    EXPECT_EQ(platform::ReadWholeFile("C:\\Kid00001\\TSQMan.SAV"), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // A writer that fails half-way leaves the old file and no temporary behind.
    EXPECT_THROW(platform::SafeSave("C:\\Kid00001\\TSQMan.SAV",
                                    [](CFile& f) {
                                        f.Write("new, half", 9);
                                        // Thrown after nine bytes have been written, so part of
                                        // the new contents exists when the save is abandoned.
                                        throw std::runtime_error("writer failed");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(platform::ReadWholeFile("C:\\Kid00001\\TSQMan.SAV"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile("C:\\Kid00001\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // A set, so the comparison doesn't depend on the order in which the folder is listed. An extra
    // name would be a temporary file left behind.
    std::set<std::string> names;
    do
        names.insert(data.cFileName);
    while (FindNextFile(find, &data));
    FindClose(find);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "TSQMan.SAV"}));

    // The path differs from the saved one only in case and must replace that same file, as the
    // next read shows.
    platform::SafeSave("C:\\Kid00001\\tsqman.sav", [](CFile& f) { f.Write("new", 3); });
    EXPECT_EQ(platform::ReadWholeFile("C:\\Kid00001\\TSQMan.SAV"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_THROW(platform::SafeSaveBytes("C:\\NoFolder\\x.sav", {1}), CFileException);
}

TEST_F(DiskFileTest, FileSystemCallsAndTheirLastErrors) {
    platform::SafeSaveBytes("C:\\Kid00001\\TSQKID.INI", {'x'});
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        BOOL result;
        DWORD error;
    };
    // The rows depend on their order: the copy creates copy.ini, the two refused calls need it,
    // the move renames it to moved.ini, and the replace uses that up. Moving or dropping a row
    // changes what later ones find.
    const Case cases[] = {
        {"folder exists", [] { return CreateDirectory("C:\\kid00001", nullptr); }, FALSE, ERROR_ALREADY_EXISTS},
        {"parent missing", [] { return CreateDirectory("C:\\A\\B", nullptr); }, FALSE, ERROR_PATH_NOT_FOUND},
        {"not empty", [] { return RemoveDirectory("C:\\Kid00001"); }, FALSE, ERROR_DIR_NOT_EMPTY},
        {"delete missing", [] { return DeleteFile("C:\\Kid00001\\gone.txt"); }, FALSE, ERROR_FILE_NOT_FOUND},
        {"copy", [] { return CopyFile("C:\\Kid00001\\TSQKID.INI", "C:\\copy.ini", TRUE); }, TRUE, ERROR_SUCCESS},
        {"copy onto existing", [] { return CopyFile("C:\\Kid00001\\TSQKID.INI", "C:\\COPY.INI", TRUE); }, FALSE,
         ERROR_FILE_EXISTS},
        {"move onto existing", [] { return MoveFile("C:\\copy.ini", "C:\\Kid00001\\tsqkid.ini"); }, FALSE, ERROR_ALREADY_EXISTS},
        {"move", [] { return MoveFile("C:\\copy.ini", "C:\\moved.ini"); }, TRUE, ERROR_SUCCESS},
        {"replace", [] { return MoveFileEx("C:\\moved.ini", "C:\\Kid00001\\TSQKID.INI", MOVEFILE_REPLACE_EXISTING); }, TRUE,
         ERROR_SUCCESS},
        {"remove the root", [] { return RemoveDirectory("C:\\"); }, FALSE, ERROR_CURRENT_DIRECTORY},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a row with ERROR_SUCCESS passes only if the call itself
        // sets the last error to zero.
        SetLastError(12345);
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_FALSE(platform::FileExists("C:\\moved.ini"));

    // Read-only files refuse deletion until the attribute is cleared.
    ASSERT_TRUE(SetFileAttributes("C:\\Kid00001\\TSQKID.INI", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributes("C:\\Kid00001\\TSQKID.INI") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(DeleteFile("C:\\Kid00001\\TSQKID.INI"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetFileAttributes("C:\\Kid00001\\TSQKID.INI", FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFile("C:\\Kid00001\\TSQKID.INI"));
    // The folder is empty now, so the call that failed in the table with ERROR_DIR_NOT_EMPTY
    // succeeds.
    EXPECT_TRUE(RemoveDirectory("C:\\Kid00001"));
    EXPECT_EQ(GetFileAttributes("C:\\Kid00001"), INVALID_FILE_ATTRIBUTES);

    // The current folder cannot be removed.
    ASSERT_TRUE(CreateDirectory("C:\\Here", nullptr));
    ASSERT_TRUE(SetCurrentDirectory("C:\\Here"));
    // Spelled in lower case, so the check for the current folder must ignore case as well.
    EXPECT_FALSE(RemoveDirectory("c:\\here"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CURRENT_DIRECTORY));
}

TEST_F(DiskFileTest, FindFilesMatchesWildcardsWithoutRegardToCase) {
    for (const char* name : {"Kid00001\\a.txt", "Kid00001\\B.TXT", "Kid00001\\readme", "Kid00001\\c.txt.bak"})
        platform::SafeSaveBytes(std::string("C:\\") + name, {1, 2});
    CreateDirectory("C:\\Kid00001\\Sub", nullptr);
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    // The patterns follow Windows rules: *.* also matches names without a dot, such as readme and
    // Sub, and readme.* matches a name with no extension. On the other hand *.txt leaves out
    // c.txt.bak, because the pattern must reach the end of the name.
    const Case cases[] = {
        {"C:\\Kid00001\\*.txt", {"a.txt", "B.TXT"}},
        {"C:\\KID00001\\?.TXT", {"a.txt", "B.TXT"}},
        {"C:\\Kid00001\\*.*", {".", "..", "a.txt", "B.TXT", "readme", "c.txt.bak", "Sub"}},
        {"C:\\Kid00001\\readme.*", {"readme"}},
        {"C:\\Kid00001\\*.bak", {"c.txt.bak"}},
        {"C:\\Kid*", {"Kid00001"}},
        {"C:\\Kid00001\\*.exe", {}},
    };
    for (const Case& c : cases) {
        std::set<std::string> found;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(c.pattern, &data);
        if (find != INVALID_HANDLE_VALUE) {
            // FindFirstFile already delivers the first match, so it is handled before FindNextFile
            // is asked for another.
            do {
                found.insert(data.cFileName);
                if (std::string(data.cFileName) == "Sub") {
                    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
                }
                if (std::string(data.cFileName) == "a.txt") {
                    EXPECT_EQ(data.nFileSizeLow, 2u);
                }
            } while (FindNextFile(find, &data));
            // Tells a search that ran out of matches from one that broke off. It is read before
            // FindClose, which could change the last error.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
            FindClose(find);
        } else {
            // A pattern without matches gives no handle at all, so there is nothing to close in
            // this branch.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
        EXPECT_EQ(found, c.names) << c.pattern;
    }
}

TEST_F(DiskFileTest, TemporaryFilesAreUniqueAndCreated) {
    char path[260];
    DWORD n = GetTempPath(sizeof path, path);
    // The returned length leaves out the terminator, and the path ends in a backslash.
    EXPECT_EQ(std::string(path, n), "C:\\WINDOWS\\TEMP\\");
    char first[260], second[260];
    // Cut to three characters, this prefix becomes the tsq of the second call, so the two names
    // can differ only in their number. The first file already exists when the second name is
    // chosen.
    ASSERT_NE(GetTempFileName(path, "tsqinstall", 0, first), 0u);
    ASSERT_NE(GetTempFileName(path, "tsq", 0, second), 0u);
    EXPECT_STRNE(first, second);
    EXPECT_TRUE(platform::FileExists(first));
    EXPECT_EQ(std::string(first).find("C:\\WINDOWS\\TEMP\\tsq"), 0u) << "prefix cut to three characters";
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(first, status));
    // Choosing the name also creates the file, empty, which keeps the name taken.
    EXPECT_EQ(status.m_size, 0u);
    EXPECT_FALSE(CFile::GetStatus("C:\\WINDOWS\\TEMP\\none", status));
}

} // namespace
