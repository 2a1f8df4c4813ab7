/*
 * Exercises the file and path helpers on a scoped test machine that maps Windows paths to host
 * paths. The fixture plants files, folders and links through host calls, so setup does not lean on
 * the helpers being tested, which are then called with Windows paths. The first tests follow a
 * file object from its open flags through seeking, reading, writing and closing; the next cover
 * paths and the making of files and folders; the last cover the removal of whole trees. The steps
 * of one test share one machine, so a changed current folder or program path stays in force for
 * the steps after it.
 */
#include "shell/FileUtilities.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

namespace {

class FileUtilitiesTest : public ::testing::Test {
protected:
    std::string Host(const std::string& windowsPath) { return mMachine->HostPath(windowsPath); }
    void MakeFile(const std::string& windowsPath, const std::string& text) {
        platform::WriteHostFileAtomic(Host(windowsPath), text.data(), text.size());
    }
    std::string Contents(const std::string& windowsPath) {
        // Reads past TDiskFile, straight from the host, so the result shows what reached the disk
        // and not what an open file object believes.
        std::vector<uint8_t> bytes = platform::ReadHostFile(Host(windowsPath));
        return std::string(bytes.begin(), bytes.end());
    }
    void MakeFolder(const std::string& windowsPath) { platform::MakeHostDirectories(Host(windowsPath)); }
    bool HostExists(const std::string& windowsPath) { return platform::HostPathExists(Host(windowsPath)); }
    void Link(const std::string& target, const std::string& link) {
        // ASSERT_TRUE returns from this helper alone when it fails; the calling test is marked
        // failed but goes on.
        ASSERT_TRUE(platform::MakeHostSymbolicLink(Host(target), Host(link)));
    }

    platform::ScopedTestMachine mMachine;
};

// --- TDiskFile ---

TEST_F(FileUtilitiesTest, OpenFlagsFollowTheModeTableAndNeverTruncate) {
    struct Case {
        int32_t mode;
        bool exists;
        UINT flags;
    };
    // Both flags go together: modeCreate by itself would empty a file that appeared between the
    // existence check and the open.
    const UINT create = CFile::modeCreate | CFile::modeNoTruncate;
    const Case cases[] = {
        {TDiskFile::modeRead, true, CFile::modeRead | CFile::shareDenyWrite},
        {TDiskFile::modeWrite, true, CFile::modeWrite | CFile::shareDenyRead},
        {TDiskFile::modeReadWrite, true, CFile::modeReadWrite | CFile::shareDenyRead},
        {TDiskFile::modeRead, false, CFile::modeRead | CFile::shareDenyWrite | create},
        {TDiskFile::modeWrite, false, CFile::modeWrite | CFile::shareDenyRead | create},
        {TDiskFile::modeReadWrite, false, CFile::modeReadWrite | CFile::shareDenyRead | create},
        {3, true, 0},
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " exists " << c.exists);
        // An unknown mode gives 0 whether or not the file exists, so the create flags are not
        // added to it: -1 with a missing file is 0, not modeCreate with modeNoTruncate.
        EXPECT_EQ(TDiskFile::OpenFlags(c.mode, c.exists), c.flags);
    }
}

TEST_F(FileUtilitiesTest, OpeningAMissingFileForReadingCreatesItEmpty) {
    TDiskFile file("C:\\NEW.DAT");
    // Even the read mode creates a missing file, so a successful open does not prove that there
    // was any data; callers who care must look at the length or test for the file first.
    ASSERT_TRUE(file.Open(TDiskFile::modeRead));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(DiskFileExists("C:\\NEW.DAT"));
}

TEST_F(FileUtilitiesTest, OpeningAnExistingFileKeepsItsData) {
    MakeFile("C:\\KEEP.DAT", "abcdef");
    for (int32_t mode : {TDiskFile::modeRead, TDiskFile::modeWrite, TDiskFile::modeReadWrite}) {
        // The object is made inside the loop, so it is gone before the next mode is tried. A file
        // still open from the pass before would hold its share flags, and these could refuse the
        // next open.
        TDiskFile file("C:\\KEEP.DAT");
        ASSERT_TRUE(file.Open(mode)) << mode;
        EXPECT_EQ(file.GetLength(), 6u) << mode;
    }
    EXPECT_EQ(Contents("C:\\KEEP.DAT"), "abcdef");
}

TEST_F(FileUtilitiesTest, FailedOpenLeavesTheFlagClear) {
    // The drive and root take 3 characters and the letters kMaxPathLength - 2, which makes the
    // path one character longer than kMaxPathLength.
    const std::string longName = "C:\\" + std::string(kMaxPathLength - 2, 'A'); // 257 characters
    struct Case {
        std::string path;
        int32_t mode;
    };
    const Case cases[] = {
        {"C:\\NOFOLDER\\X.DAT", TDiskFile::modeRead}, // the folder is missing
        {"Q:\\X.DAT", TDiskFile::modeRead},           // no such drive
        {longName, TDiskFile::modeWrite},             // over-long: refused, not cut
        {"C:\\X.DAT", 7},                             // unknown mode
    };
    for (const Case& c : cases) {
        TDiskFile file(c.path);
        EXPECT_FALSE(file.Open(c.mode)) << c.path;
        EXPECT_FALSE(file.IsOpen()) << c.path;
    }
    // Nothing was made under a shortened name.
    EXPECT_FALSE(DiskFileExists(longName.substr(0, kMaxPathLength)));
    // The unknown mode has to be refused before the disk is touched, or the failed open would
    // leave an empty X.DAT behind.
    EXPECT_FALSE(DiskFileExists("C:\\X.DAT"));
}

TEST_F(FileUtilitiesTest, SeekUsesItsOwnOriginCodes) {
    MakeFile("C:\\SEEK.DAT", "0123456789");
    TDiskFile file("C:\\SEEK.DAT");
    ASSERT_TRUE(file.Open(TDiskFile::modeRead));
    // The codes are 0 for the start, 1 for the end and 2 for the current position. The last two
    // are the reverse of SEEK_CUR and SEEK_END in the C library, so a constant from there must not
    // be passed here.
    struct Case {
        int32_t origin;
        int64_t offset;
        uint64_t position;
    };
    // Each step starts where the previous one left the file.
    const Case steps[] = {
        {0, 4, 4},  // begin
        {2, 3, 7},  // current
        {1, -2, 8}, // end
        {2, -8, 0}, // current, back to the start
        {1, 0, 10}, // end
        {0, 0, 0},  // begin
    };
    for (const Case& s : steps) {
        // The steps form a chain over 10 bytes and cannot be reordered: 4, then 4 + 3 = 7, then 10
        // - 2 = 8, then 8 - 8 = 0. Seek answers the new absolute position, the same that
        // GetPosition gives afterwards.
        EXPECT_EQ(file.Seek(s.origin, s.offset), s.position) << s.origin << " " << s.offset;
        EXPECT_EQ(file.GetPosition(), s.position);
    }
    char c = 0;
    // One back from the end of 10 bytes is position 9, which holds the digit 9.
    file.Seek(TDiskFile::fromEnd, -1);
    file.Read(&c, 1);
    EXPECT_EQ(c, '9');
    try {
        // Seek reports a bad origin by exception, unlike Open, which answers false for a bad mode.
        file.Seek(3, 0);
        FAIL() << "an unknown origin was accepted";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
}

TEST_F(FileUtilitiesTest, ShortReadThrowsEndOfFile) {
    MakeFile("C:\\SHORT.DAT", "abc");
    TDiskFile file("C:\\SHORT.DAT");
    ASSERT_TRUE(file.Open(TDiskFile::modeRead));
    char buffer[8] = {};
    file.Read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    file.Read(buffer, 0); // nothing asked, nothing thrown at any position
    try {
        // Two of the three bytes are used up, so one is left and a request for two cannot be met.
        // Read returns no count; a caller learns of the shortage only through the exception.
        file.Read(buffer, 2);
        FAIL() << "a short read was accepted";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
    }
}

TEST_F(FileUtilitiesTest, WriteLengthAndReopen) {
    {
        TDiskFile file("C:\\RW.DAT");
        ASSERT_TRUE(file.OpenWith(11, 22, TDiskFile::modeReadWrite));
        file.Write("hello world", 11);
        file.Write("ignored", 0);
        EXPECT_EQ(file.GetLength(), 11u);
        // Shortening cuts the tail: of the 11 bytes written, the first 5 stay.
        file.SetLength(5);
        EXPECT_EQ(file.GetLength(), 5u);
        file.Close();
    }
    EXPECT_EQ(Contents("C:\\RW.DAT"), "hello");
    TDiskFile file("C:\\RW.DAT");
    ASSERT_TRUE(file.Open(TDiskFile::modeWrite));
    // Opening for writing keeps the 5 bytes, so the file is moved to its end before the write;
    // this is how a caller appends.
    file.Seek(TDiskFile::fromEnd, 0);
    file.Write("!", 1);
    file.Close();
    EXPECT_EQ(Contents("C:\\RW.DAT"), "hello!");
}

TEST_F(FileUtilitiesTest, ReadingAClosedFileThrows) {
    // The path is only stored here. Nothing is opened or created until Open is called.
    TDiskFile file("C:\\CLOSED.DAT");
    char c;
    EXPECT_THROW(file.Read(&c, 1), CFileException);
}

// --- Paths ---

TEST_F(FileUtilitiesTest, JoinSuppliesOneBackslash) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\TSQ", "Prefs.dat", "C:\\TSQ\\Prefs.dat"},
        {"C:\\TSQ\\", "Prefs.dat", "C:\\TSQ\\Prefs.dat"},
        {"", "Prefs.dat", "Prefs.dat"},
        {"C:", "X", "C:\\X"},
    };
    for (const Case& c : cases) {
        // An empty folder adds no backslash, which would turn a relative name into one at the
        // root. A bare drive does get one, so C: and X give C:\X and not C:X, which would depend
        // on the drive's current folder. TFilePath must join in the same way.
        EXPECT_EQ(TFolderPath::Join(c.folder, c.name), c.joined);
        EXPECT_EQ(TFilePath(c.folder, c.name).Str(), c.joined);
    }
}

TEST_F(FileUtilitiesTest, DiffersIgnoresCase) {
    // The answer is 0 for the same path and 1 for a different one, so it reads as true when the
    // paths differ.
    EXPECT_EQ(TFolderPath("C:\\TSQ\\Anna").Differs(TFolderPath("c:\\tsq\\ANNA")), 0);
    EXPECT_EQ(TFolderPath("C:\\TSQ\\Anna").Differs(TFolderPath("C:\\TSQ\\Ann")), 1);
    EXPECT_EQ(TFolderPath().Differs(TFolderPath("")), 0);
}

TEST_F(FileUtilitiesTest, UserDataFolderIsTheProgramFolder) {
    EXPECT_EQ(GetUserDataFolder().Str(), "C:\\TSQ");
    // The folder follows the program's path at each call and is not kept from the first one. It
    // comes without a trailing backslash.
    mMachine->SetModuleFileName("D:\\GAMES\\TSQ\\TSQ.EXE");
    EXPECT_EQ(GetUserDataFolder().Str(), "D:\\GAMES\\TSQ");
}

TEST_F(FileUtilitiesTest, FolderExistsWithAnyTrailingBackslashes) {
    MakeFolder("C:\\A\\B");
    MakeFile("C:\\A\\F.TXT", "x");
    struct Case {
        const char* path;
        BOOL exists;
    };
    const Case cases[] = {
        {"C:\\A\\B", TRUE},  {"C:\\A\\B\\", TRUE}, {"C:\\A\\B\\\\\\", TRUE},
        {"c:\\a\\b", TRUE},  {"C:\\", TRUE},       {"C:\\A\\F.TXT", FALSE},
        {"C:\\A\\C", FALSE}, {"", FALSE},          {"Q:\\", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderExists(c.path), c.exists) << c.path;
    // With the drive and root this is 3 characters over kMaxPathLength, and the answer is a plain
    // FALSE with no exception.
    EXPECT_FALSE(FolderExists("C:\\" + std::string(kMaxPathLength, 'A')));
}

TEST_F(FileUtilitiesTest, CreateFolderTreeMakesEveryLevelWithoutMovingTheCurrentFolder) {
    MakeFolder("C:\\WORK");
    // The current folder is set away from the tree being made, so a helper that stepped into each
    // level and stayed there would be caught below.
    mMachine->SetCurrentDirectory("C:\\WORK");
    EXPECT_TRUE(CreateFolderTree("C:\\TSQ\\Users\\Anna\\"));
    EXPECT_TRUE(FolderExists("C:\\TSQ\\Users\\Anna"));
    EXPECT_TRUE(CreateFolderTree("C:\\TSQ\\Users\\Anna")); // already there
    EXPECT_EQ(mMachine->CurrentDirectory(), "C:\\WORK");

    const std::string longPath = "C:\\" + std::string(kMaxPathLength, 'B');
    EXPECT_FALSE(CreateFolderTree(longPath));
    EXPECT_FALSE(CreateFolderTree(""));
    MakeFile("C:\\PLAIN", "x");
    EXPECT_FALSE(CreateFolderTree("C:\\PLAIN\\SUB")); // a file stands in the way
}

TEST_F(FileUtilitiesTest, CreateDeleteAndTestFiles) {
    MakeFile("C:\\OLD.DAT", "old data");
    CreateDiskFile("C:\\OLD.DAT"); // truncates
    EXPECT_EQ(Contents("C:\\OLD.DAT"), "");
    EXPECT_TRUE(DiskFileExists("C:\\OLD.DAT"));
    EXPECT_TRUE(DeleteDiskFile("C:\\OLD.DAT"));
    EXPECT_FALSE(DiskFileExists("C:\\OLD.DAT"));
    // Deleting a file that is already gone answers false, so a caller cannot tell from the result
    // alone whether it was missing or could not be removed.
    EXPECT_FALSE(DeleteDiskFile("C:\\OLD.DAT"));
    MakeFolder("C:\\DIR");
    EXPECT_FALSE(DiskFileExists("C:\\DIR"));

    const std::string longPath = "C:\\" + std::string(kMaxPathLength, 'C');
    try {
        CreateDiskFile(longPath);
        FAIL() << "an over-long path was accepted";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badPath);
    }
    EXPECT_FALSE(DeleteDiskFile(longPath));
    // CreateDiskFile makes no folders on the way: the parent has to exist, and its absence is
    // thrown, since the function has no result to test.
    EXPECT_THROW(CreateDiskFile("C:\\MISSING\\X.DAT"), CFileException);
}

// --- DeleteFolderTree ---

TEST_F(FileUtilitiesTest, DeleteFolderTreeRemovesEverythingAndKeepsTheCurrentFolder) {
    MakeFolder("C:\\GAME\\SAVES\\DEEP");
    // Names that begin with a dot are planted as a folder and as a file, because the walk may pass
    // over only the entries . and .. themselves; anything else left behind would keep C:\GAME from
    // being removed.
    MakeFolder("C:\\GAME\\.hidden");
    MakeFile("C:\\GAME\\A.DAT", "a");
    MakeFile("C:\\GAME\\.dotfile", "b");
    MakeFile("C:\\GAME\\SAVES\\S1.SAV", "c");
    MakeFile("C:\\GAME\\SAVES\\DEEP\\S2.SAV", "d");
    MakeFile("C:\\GAME\\.hidden\\H.DAT", "e");
    MakeFolder("C:\\ELSEWHERE");
    mMachine->SetCurrentDirectory("C:\\ELSEWHERE");

    EXPECT_TRUE(DeleteFolderTree("C:\\GAME\\"));
    EXPECT_FALSE(HostExists("C:\\GAME"));
    EXPECT_EQ(mMachine->CurrentDirectory(), "C:\\ELSEWHERE");
    EXPECT_TRUE(FolderExists("C:\\ELSEWHERE"));
}

TEST_F(FileUtilitiesTest, DeleteFolderTreeRefusals) {
    MakeFolder("C:\\TSQ\\Anna");
    MakeFile("C:\\TSQ\\Anna\\Prefs.dat", "p");
    MakeFolder("C:\\KEEP");
    MakeFile("C:\\KEEP\\K.DAT", "k");
    // This gives the drive a current folder with a file in it, so C: taken as C:\KEEP would delete
    // K.DAT.
    mMachine->SetCurrentDirectory("C:\\KEEP");
    const char* refused[] = {
        "",             // empty
        "C:\\",         // a drive's root
        "C:",           // the drive's current folder, not absolute
        "C:\\KEEP\\..", // the root again
        "KEEP",         // relative
        "\\KEEP",       // no drive
        "C:\\TSQ",      // the user data folder
        "c:\\tsq\\",    // the same, other case
        "C:\\TSQ\\Anna\\..",
        "C:\\NOTHERE", // missing
        "Q:\\KEEP",    // no such drive
    };
    for (const char* path : refused)
        EXPECT_FALSE(DeleteFolderTree(path)) << path;
    const std::string longPath = "C:\\KEEP\\" + std::string(kMaxPathLength, 'D');
    EXPECT_FALSE(DeleteFolderTree(longPath));
    // The answers alone are not enough: a refusal must come before anything is removed, so a file
    // in each of the two folders is checked as well.
    EXPECT_TRUE(DiskFileExists("C:\\TSQ\\Anna\\Prefs.dat"));
    EXPECT_TRUE(DiskFileExists("C:\\KEEP\\K.DAT"));

    // A folder holding the user data folder is refused too.
    mMachine->SetModuleFileName("C:\\GAMES\\TSQ\\TSQ.EXE");
    // The program's path has moved, so from here the user data folder is C:\GAMES\TSQ and C:\TSQ
    // is an ordinary folder.
    MakeFolder("C:\\GAMES\\TSQ");
    EXPECT_FALSE(DeleteFolderTree("C:\\GAMES"));
    EXPECT_TRUE(FolderExists("C:\\GAMES\\TSQ"));
    // A user's own folder may go.
    EXPECT_TRUE(DeleteFolderTree("C:\\TSQ\\Anna"));
    EXPECT_FALSE(FolderExists("C:\\TSQ\\Anna"));
}

TEST_F(FileUtilitiesTest, DeleteFolderTreeFollowsNoLinks) {
    MakeFolder("C:\\TARGET");
    MakeFile("C:\\TARGET\\PRECIOUS.DAT", "keep me");
    MakeFile("C:\\TARGET.DAT", "keep me too");
    MakeFolder("C:\\VICTIM\\SUB");
    // One link stands directly in the tree and one a level deeper, one to a folder and one to a
    // file. The links themselves have to go, or their folders could not be removed, while what
    // they point to stays.
    Link("C:\\TARGET", "C:\\VICTIM\\LINKDIR");
    Link("C:\\TARGET.DAT", "C:\\VICTIM\\SUB\\LINK.DAT");
    Link("C:\\TARGET", "C:\\ALIAS");

    EXPECT_FALSE(DeleteFolderTree("C:\\ALIAS")); // a path through a link is refused
    EXPECT_TRUE(DeleteFolderTree("C:\\VICTIM"));
    EXPECT_FALSE(HostExists("C:\\VICTIM"));
    EXPECT_EQ(Contents("C:\\TARGET\\PRECIOUS.DAT"), "keep me");
    EXPECT_EQ(Contents("C:\\TARGET.DAT"), "keep me too");
}

TEST_F(FileUtilitiesTest, DeleteFolderTreeAnswersFalseWhenSomethingStays) {
    MakeFolder("C:\\BUSY\\INNER");
    mMachine->SetCurrentDirectory("C:\\BUSY\\INNER"); // the current folder cannot be removed
    EXPECT_FALSE(DeleteFolderTree("C:\\BUSY"));
    // A false answer does not mean that nothing was deleted, only that part of the tree is still
    // there.
    EXPECT_TRUE(FolderExists("C:\\BUSY\\INNER"));
    EXPECT_EQ(mMachine->CurrentDirectory(), "C:\\BUSY\\INNER");
}

} // namespace
