/*
 * Checks the DOS file attributes that the test machine remembers for its files and directories.
 * Each test works on a small tree under C:\APP that belongs to a scoped machine, and reads
 * attributes both by path and through a directory search, since the two must agree. The attributes
 * live in a text file in the machine's root, apart from the files they describe. They therefore
 * have to follow moves, vanish with deletes and survive damaged lines, and the tests go through
 * these in turn.
 */
#include "platform/machine/DiskFile.h"

#include <gtest/gtest.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/Machine.h"

#include <string>
#include <vector>

namespace {

class FileAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectory("C:\\APP", nullptr));
        ASSERT_TRUE(CreateDirectory("C:\\APP\\SUB", nullptr));
        platform::SafeSaveBytes("C:\\APP\\A.TXT", {'a'});
    }
    // Second way to read attributes, through a search. A pattern without a match gives
    // INVALID_FILE_ATTRIBUTES; otherwise the first hit counts, and its data stays valid after the
    // handle is closed because it was written into a local structure.
    DWORD FoundAttributes(const char* pattern) {
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(pattern, &data);
        if (find == INVALID_HANDLE_VALUE)
            return INVALID_FILE_ATTRIBUTES;
        FindClose(find);
        return data.dwFileAttributes;
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the C:
    // paths used in between belong to this machine.
    platform::ScopedTestMachine machine;
};

TEST_F(FileAttributesTest, TheMachineKeepsWhatTheFileSystemCannot) {
    EXPECT_EQ(GetFileAttributes("C:\\APP\\A.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributes("C:\\APP\\SUB"), FILE_ATTRIBUTE_DIRECTORY);
    // The cases run in order on the same two entries, and each set replaces what the last one
    // left: HIDDEN on A.TXT drops its ARCHIVE bit. A directory reads back with
    // FILE_ATTRIBUTE_DIRECTORY added although it was not set, and NORMAL leaves just that bit. One
    // path is in lower case to show that case does not matter.
    struct Case {
        const char* path;
        DWORD set;
        DWORD read;
    } cases[] = {
        {"C:\\APP\\A.TXT", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {"C:\\APP\\A.TXT", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"C:\\APP\\A.TXT", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {"c:\\app\\sub", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"C:\\APP\\SUB", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {"C:\\APP\\SUB", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.set));
        ASSERT_TRUE(SetFileAttributes(c.path, c.set));
        EXPECT_EQ(GetFileAttributes(c.path), c.read);
        EXPECT_EQ(FoundAttributes(c.path), c.read);
    }
    EXPECT_FALSE(SetFileAttributes("C:\\APP\\NONE.TXT", FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(FileAttributesTest, AttributesFollowMovesAndGoWithDeletes) {
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\A.TXT", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(MoveFile("C:\\APP\\A.TXT", "C:\\APP\\SUB\\B.TXT"));
    EXPECT_EQ(GetFileAttributes("C:\\APP\\SUB\\B.TXT"), FILE_ATTRIBUTE_HIDDEN);
    // Moving a directory must also carry the attributes of what lies below it, so B.TXT is still
    // hidden under its new path.
    ASSERT_TRUE(MoveFile("C:\\APP\\SUB", "C:\\APP\\MOVED"));
    EXPECT_EQ(GetFileAttributes("C:\\APP\\MOVED\\B.TXT"), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(DeleteFile("C:\\APP\\MOVED\\B.TXT"));
    // The name is used again after the delete. Reading ARCHIVE, not HIDDEN, shows that the new
    // file does not inherit from the old one.
    platform::SafeSaveBytes("C:\\APP\\MOVED\\B.TXT", {'b'});
    EXPECT_EQ(GetFileAttributes("C:\\APP\\MOVED\\B.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\MOVED\\B.TXT", FILE_ATTRIBUTE_READONLY));
    // A read-only file refuses deletion. The error code is read straight afterwards, before
    // another call can replace it.
    EXPECT_FALSE(DeleteFile("C:\\APP\\MOVED\\B.TXT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A damaged line of the attribute store loses only itself and is reported with its number; the
// damaged store is kept beside it before it is written again.
TEST_F(FileAttributesTest, ADamagedStoreLosesOnlyItsBadLines) {
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\A.TXT", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\SUB", FILE_ATTRIBUTE_SYSTEM));
    const std::string table = machine.Root() + "/attributes.txt";
    const std::vector<uint8_t> good = platform::ReadHostFile(table);
    std::string text(good.begin(), good.end());
    text.insert(text.find('\n') + 1, "0000000Z /bad/digits\nnot a line at all\n");
    platform::WriteHostFileAtomic(table, text.data(), text.size());
    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    // The store was changed behind the machine's back, so this read has to notice the new content,
    // and it is here that the sink collects the reports.
    EXPECT_EQ(GetFileAttributes("C:\\APP\\A.TXT"), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes("C:\\APP\\SUB"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)
        << "the line after the damaged ones is read";
    EXPECT_NE(reports.find(table + " line 2: "), std::string::npos) << reports;
    EXPECT_NE(reports.find(table + " line 3: "), std::string::npos) << reports;
    // This write replaces the store. The copy kept beside it must equal the damaged text byte for
    // byte, and the untouched record for SUB must survive the rewrite.
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\A.TXT", FILE_ATTRIBUTE_ARCHIVE));
    const std::vector<uint8_t> kept = platform::ReadHostFile(table + ".damaged");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    EXPECT_EQ(GetFileAttributes("C:\\APP\\SUB"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(FileAttributesTest, WildcardsIgnoreCaseAndListTheirAttributes) {
    platform::SafeSaveBytes("C:\\APP\\Readme.Doc", {'r'});
    platform::SafeSaveBytes("C:\\APP\\NOEXT", {'n'});
    ASSERT_TRUE(SetFileAttributes("C:\\APP\\SUB", FILE_ATTRIBUTE_HIDDEN));
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile("c:\\app\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::pair<std::string, DWORD>> seen;
    do
        seen.emplace_back(data.cFileName, data.dwFileAttributes);
    while (FindNextFile(find, &data));
    // Checked before FindClose, which could change the last error. This code tells the end of the
    // listing from a real failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(find);
    // The vectors are compared in order, so the order of the listing is part of the test, with
    // both dot entries first. NOEXT is there because *.* also matches a name without a dot.
    std::vector<std::pair<std::string, DWORD>> expected = {
        {".", FILE_ATTRIBUTE_DIRECTORY},        {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"A.TXT", FILE_ATTRIBUTE_ARCHIVE},      {"NOEXT", FILE_ATTRIBUTE_ARCHIVE},
        {"Readme.Doc", FILE_ATTRIBUTE_ARCHIVE}, {"SUB", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(FoundAttributes("C:\\APP\\README.D?C"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(FoundAttributes("C:\\APP\\*.TMP"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
