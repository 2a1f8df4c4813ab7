// The child desktop's files: the swap file's fields, the two layouts by the size of Nooktop's
// program, the list files, the search over the drives, freshness, and folders that are refused.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "shell/ChildDesktop.h"
#include "shell/FileUtilities.h"
#include "support/NooktopFixtures.h"

namespace {

class ChildDesktopTest : public testing::Test {
protected:
    std::string Host(const std::string& path) { return machine->HostPath(path); }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) { platform::WriteHostFileAtomic(Host(path), bytes); }
    // Nooktop in C:\NOOK with a program of that size and the grown-up folders both layouts use.
    void PlantDesktop(uint64_t programSize) {
        platform::MakeHostDirectories(Host("C:\\NOOK\\GROWNUP"));
        platform::MakeHostDirectories(Host("C:\\NOOK\\GU1"));
        platform::MakeHostDirectories(Host("C:\\NOOK\\GU3"));
        Write("C:\\NOOK\\NOOKTOP.EXE", std::vector<uint8_t>(programSize, 0x90));
    }
    int64_t ModifiedAt(const std::string& path) {
        CFileStatus status;
        EXPECT_TRUE(CFile::GetStatus(path.c_str(), status));
        return status.m_mtime;
    }

    platform::ScopedTestMachine machine;
};

TEST_F(ChildDesktopTest, SwapFileFieldsAreReadAtTheirOffsets) {
    const auto bytes = NooktopSwapBytes("C:\\NOOK", 1, 0x0203, {"Ann", "Lee", 0x1234});
    const auto info = DecodeSwapFile(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->folder, "C:\\NOOK\\"); // a backslash is added
    EXPECT_TRUE(info->numberedGrownUp);
    EXPECT_EQ(info->grownUpNumber, 0x0203);
    EXPECT_EQ(info->currentChild.firstName, "Ann");
    EXPECT_EQ(info->currentChild.secondName, "Lee");
    EXPECT_EQ(info->currentChild.id, 0x1234);

    // A grown-up number of 0 counts as 1; a folder ending with a backslash keeps just that one.
    const auto zero = DecodeSwapFile(NooktopSwapBytes("C:\\NOOK\\", 0, 0, {"A", "B", 1}));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->grownUpNumber, 1);
    EXPECT_FALSE(zero->numberedGrownUp);
    EXPECT_EQ(zero->folder, "C:\\NOOK\\");
}

TEST_F(ChildDesktopTest, FixedFieldsAreBoundedWhenTheirTerminatorIsMissing) {
    std::vector<uint8_t> bytes(kSwapFileMinimumSize, 'x');
    bytes[kSwapLayoutFlagOffset] = 0;
    const auto info = DecodeSwapFile(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->folder, std::string(kSwapFolderSize, 'x') + "\\");
    EXPECT_EQ(info->currentChild.firstName, std::string(kChildNameSize, 'x'));
    EXPECT_EQ(info->currentChild.secondName, std::string(kChildNameSize, 'x'));

    // One byte short of the current child: refused.
    bytes.pop_back();
    EXPECT_FALSE(DecodeSwapFile(bytes));
}

TEST_F(ChildDesktopTest, LayoutFollowsTheSizeOfNooktopsProgram) {
    struct Case {
        bool flag;
        std::optional<uint64_t> size;
        const char* grownUp;
        const char* list;
        const char* prefix;
    };
    const Case cases[] = {
        {false, 256000, "C:\\N\\GROWNUP\\", "C:\\N\\GROWNUP\\PUPILS.INF", "PU"},
        {true, 256000, "C:\\N\\GU3\\", "C:\\N\\GU3\\PUPILS.INF", "PU"},
        {false, 256001, "C:\\N\\GU3\\", "C:\\N\\GU3\\CHILDREN.INF", "CH"},
        {true, 256001, "C:\\N\\GU3\\", "C:\\N\\GU3\\CHILDREN.INF", "CH"},
        {false, std::nullopt, "C:\\N\\GROWNUP\\", "C:\\N\\GROWNUP\\PUPILS.INF", "PU"},
    };
    for (const Case& c : cases) {
        TSwapFileInfo info;
        info.folder = "C:\\N\\";
        info.numberedGrownUp = c.flag;
        info.grownUpNumber = 3;
        const TNooktopLayout layout = NooktopLayoutFor(info, c.size);
        SCOPED_TRACE(c.list);
        EXPECT_EQ(layout.grownUpFolder, c.grownUp);
        EXPECT_EQ(layout.listFile, c.list);
        EXPECT_EQ(layout.childPrefix, c.prefix);
        EXPECT_EQ(layout.countedList, std::string(c.prefix) == "CH");
    }
}

TEST_F(ChildDesktopTest, ReadSwapFileMakesTheCurrentChildsFolderAndNamesTheChildWhole) {
    PlantDesktop(256001);
    Write("C:\\NOOKTOP.SWP", NooktopSwapBytes("C:\\NOOK", 0, 0, {"Annabelle", "Longfellow", 40000}));
    std::string name;
    std::string folder;
    ASSERT_TRUE(ReadSwapFile("C:\\NOOKTOP.SWP", name, folder));
    EXPECT_EQ(name, "Annabelle Longfellow"); // longer than 15 characters, kept whole
    // Grown-up number 0 is GU1; the id is written unsigned.
    EXPECT_EQ(folder, "C:\\NOOK\\GU1\\CH40000\\");
    EXPECT_TRUE(FolderExists(folder));

    // The older layout, with the flag clear.
    Write("C:\\NOOK\\NOOKTOP.EXE", std::vector<uint8_t>(256000, 0x90));
    ASSERT_TRUE(ReadSwapFile("C:\\NOOKTOP.SWP", name, folder));
    EXPECT_EQ(folder, "C:\\NOOK\\GROWNUP\\PU40000\\");
    EXPECT_TRUE(FolderExists(folder));
}

TEST_F(ChildDesktopTest, ChildFolderIsNotMadeWithoutNooktopsGrownUpFolder) {
    PlantDesktop(256001);
    Write("C:\\NOOKTOP.SWP", NooktopSwapBytes("C:\\NOOK", 0, 9, {"Ann", "Lee", 7}));
    std::string name;
    std::string folder;
    EXPECT_FALSE(ReadSwapFile("C:\\NOOKTOP.SWP", name, folder)); // GU9 is not there
    EXPECT_FALSE(FolderExists("C:\\NOOK\\GU9"));
}

TEST_F(ChildDesktopTest, UnsafeDesktopFoldersAreRefused) {
    PlantDesktop(256001);
    const char* folders[] = {
        "NOOK",               // relative
        "\\NOOK",             // no drive
        "C:\\NOOK\\..\\NOOK", // climbs
        "C:\\GONE",           // missing
        "",
    };
    for (const char* stored : folders) {
        SCOPED_TRACE(stored);
        Write("C:\\NOOKTOP.SWP", NooktopSwapBytes(stored, 0, 1, {"Ann", "Lee", 7}));
        std::string name;
        std::string folder;
        EXPECT_FALSE(ReadSwapFile("C:\\NOOKTOP.SWP", name, folder));
        EXPECT_EQ(folder, "");
        EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), -1);
    }
    EXPECT_TRUE(IsAcceptableDesktopFolder("C:\\NOOK\\"));
}

// Without Nooktop's program its size is unknown, and the desktop is read in the older layout
// rather than refused: the current child, the PUPILS.INF list and the PU folders.
TEST_F(ChildDesktopTest, DesktopWithoutItsProgramIsReadInTheOlderLayout) {
    struct Case {
        const char* name;
        bool programFolder; // a folder named NOOKTOP.EXE where the program should be
    } cases[] = {{"no NOOKTOP.EXE", false}, {"NOOKTOP.EXE a folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RemoveHostTree(Host("C:\\NOOK"));
        platform::MakeHostDirectories(Host("C:\\NOOK\\GROWNUP"));
        platform::MakeHostDirectories(Host("C:\\NOOK\\GU1")); // what the newer layout would use
        if (c.programFolder)
            platform::MakeHostDirectories(Host("C:\\NOOK\\NOOKTOP.EXE"));
        Write("C:\\NOOK\\GROWNUP\\PUPILS.INF", NooktopPupilsList({{"Bo", "Ek", 1}, {"Cy", "Ng", 2}}));
        Write("C:\\NOOKTOP.SWP", NooktopSwapBytes("C:\\NOOK", 0, 1, {"Ann", "Lee", 7}));

        EXPECT_TRUE(CanUseNooktopSwapFile("C:\\NOOKTOP.SWP"));
        std::string name;
        std::string folder;
        ASSERT_TRUE(ReadSwapFile("C:\\NOOKTOP.SWP", name, folder));
        EXPECT_EQ(name, "Ann Lee");
        EXPECT_EQ(folder, "C:\\NOOK\\GROWNUP\\PU7\\");
        EXPECT_TRUE(FolderExists(folder));
        EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), 2);
        std::vector<TChildRecord> records;
        ASSERT_TRUE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 10));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(ChildName(records[1]), "Cy Ng");
        ASSERT_TRUE(GetChildFolder("C:\\NOOKTOP.SWP", records[1], folder));
        EXPECT_EQ(folder, "C:\\NOOK\\GROWNUP\\PU2\\");
        EXPECT_FALSE(FolderExists("C:\\NOOK\\GU1\\CH7"));
    }
}

TEST_F(ChildDesktopTest, PupilsListHoldsWholeRecordsOnly) {
    PlantDesktop(256000);
    Write("C:\\NOOKTOP.SWP", NooktopSwapBytes("C:\\NOOK", 0, 1, {"Ann", "Lee", 7}));
    std::vector<uint8_t> list(5000, 0xEE); // two records of 2142 bytes and a part of a third
    std::vector<uint8_t> first = NooktopChildBytes({"Bo", "Ek", 1});
    std::vector<uint8_t> second = NooktopChildBytes({"Cy", "Ng", 2});
    std::copy(first.begin(), first.end(), list.begin());
    std::copy(second.begin(), second.end(), list.begin() + kPupilRecordSize);
    Write("C:\\NOOK\\GROWNUP\\PUPILS.INF", list);

    EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), 2);
    std::vector<TChildRecord> records;
    ASSERT_TRUE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 10));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(ChildName(records[0]), "Bo Ek");
    EXPECT_EQ(ChildName(records[1]), "Cy Ng");
    EXPECT_EQ(records[1].id, 2);
    ASSERT_TRUE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 1));
    EXPECT_EQ(records.size(), 1u);

    std::string folder;
    ASSERT_TRUE(GetChildFolder("C:\\NOOKTOP.SWP", records[0], folder));
    EXPECT_EQ(folder, "C:\\NOOK\\GROWNUP\\PU1\\");
    EXPECT_TRUE(FolderExists(folder));
}

TEST_F(ChildDesktopTest, ChildrenListCountIsCheckedAgainstItsRecords) {
    PlantDesktop(256001);
    Write("C:\\NOOKTOP.SWP", NooktopSwapBytes("C:\\NOOK", 0, 1, {"Ann", "Lee", 7}));
    const std::vector<TChildRecord> children = {{"Bo", "Ek", 1}, {"Cy", "Ng", 2}, {"Di", "Oz", 3}};

    Write("C:\\NOOK\\GU1\\CHILDREN.INF", NooktopChildrenList(3, children));
    EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), 3);
    std::vector<TChildRecord> records;
    ASSERT_TRUE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 3));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(ChildName(records[2]), "Di Oz");

    // A count past its records: the list is damaged and gives no children.
    Write("C:\\NOOK\\GU1\\CHILDREN.INF", NooktopChildrenList(5, children));
    EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), -1);
    EXPECT_FALSE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 5));
    EXPECT_TRUE(records.empty());

    // Too short for the count itself, and missing.
    Write("C:\\NOOK\\GU1\\CHILDREN.INF", {1});
    EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), -1);
    platform::RemoveHostFile(Host("C:\\NOOK\\GU1\\CHILDREN.INF"));
    EXPECT_EQ(ReadChildCount("C:\\NOOKTOP.SWP"), -1);
    EXPECT_FALSE(ReadChildRecords("C:\\NOOKTOP.SWP", records, 5));
}

TEST_F(ChildDesktopTest, SearchStartsAtTheCurrentDriveAndSkipsRemovableAndCdDrives) {
    machine.MountFolder('D', DRIVE_FIXED, "D");
    machine.MountFolder('E', DRIVE_REMOVABLE, "E");
    machine.MountFolder('F', DRIVE_CDROM, "F");
    machine.MountFolder('G', DRIVE_REMOTE, "G");
    std::string path;
    EXPECT_FALSE(FindNooktopSwapFile(path));

    // Only on drives that are skipped.
    Write("E:\\NOOKTOP.SWP", {1});
    Write("F:\\NOOKTOP.SWP", {1});
    EXPECT_FALSE(FindNooktopSwapFile(path));
    EXPECT_EQ(path, "");

    // The current drive comes before C even though C comes first in the alphabet.
    Write("C:\\NOOKTOP.SWP", {1});
    Write("D:\\NOOKTOP.SWP", {1});
    ASSERT_TRUE(SetCurrentDirectory("D:\\"));
    ASSERT_TRUE(FindNooktopSwapFile(path));
    EXPECT_EQ(path, "D:\\NOOKTOP.SWP");
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    ASSERT_TRUE(FindNooktopSwapFile(path));
    EXPECT_EQ(path, "C:\\NOOKTOP.SWP");

    // From G the walk wraps round to A, B, C; a network drive is searched.
    ASSERT_TRUE(SetCurrentDirectory("G:\\"));
    ASSERT_TRUE(FindNooktopSwapFile(path));
    EXPECT_EQ(path, "C:\\NOOKTOP.SWP");
    Write("G:\\NOOKTOP.SWP", {1});
    ASSERT_TRUE(FindNooktopSwapFile(path));
    EXPECT_EQ(path, "G:\\NOOKTOP.SWP");
}

TEST_F(ChildDesktopTest, SwapFileIsFreshForThirtySecondsAndNeverFromTheFuture) {
    Write("C:\\NOOKTOP.SWP", {1});
    const int64_t written = ModifiedAt("C:\\NOOKTOP.SWP");
    struct Case {
        int64_t now;
        bool fresh;
    };
    const Case cases[] = {{written, true}, {written + 30, true}, {written + 31, false}, {written - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - written);
        ScopedNooktopClock clock([&] { return c.now; });
        std::string path = "stale";
        EXPECT_EQ(GetRecentNooktopSwapFile(path) != FALSE, c.fresh);
        EXPECT_EQ(path, c.fresh ? "C:\\NOOKTOP.SWP" : "");
    }
}

} // namespace
