/*
 * Checks the saved-game file from both sides, as WriteSavedGameFile leaves it and as
 * ReadSavedGameFile takes it in, on the disk of a test machine. Module data goes out through a
 * writer callback and comes back through a reader callback, while the advisor counts travel beside
 * them as an optional list. Both callbacks must use the same fields in the same order, since the
 * file holds bare values without names. Some tests write and read back, others hand the reader
 * bytes made up here to reach a wrong version and damaged files, and the last one breaks off a
 * save halfway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/SavedGame.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "support/ReadingErrors.h"

namespace saved_game_test {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr const char* kPath = "C:\\TSQ\\Kid00000\\TSQMan.SAV";

// Module data as a game writes it: a level word, a long and a signed word.
void WriteModule(TGameStreamWriter& w) {
    // Eight bytes in all. 70000 is 0x00011170 and so needs more than a word, and -5 is stored as
    // FB FF, which shows whether the sign survives.
    w.WriteWord(3);
    w.WriteLong(70000);
    w.WriteShort(-5);
}

// The zeros differ from each value WriteModule writes, so a field that was never read shows up.
struct Module {
    uint16_t level = 0;
    int32_t value = 0;
    int16_t sign = 0;
};

// The returned reader keeps a reference to m, so the Module must live until the reading is done.
TModuleDataReader ReadInto(Module& m) {
    return [&m](TGameStreamReader& r) {
        m.level = r.ReadWord();
        m.value = r.ReadLong();
        m.sign = r.ReadShort();
    };
}

class SavedGame : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateDirectory makes one level at a time and fails if the parent is absent, so the
        // parent comes first.
        CreateDirectory("C:\\TSQ", nullptr);
        CreateDirectory("C:\\TSQ\\Kid00000", nullptr);
    }
    // Being a member, it exists before SetUp runs, so the directories are made on the test
    // machine.
    platform::ScopedTestMachine mMachine;
};

TEST_F(SavedGame, TheFileHoldsHeaderVersionModuleDataFlagAndCountsByteForByte) {
    // 300001 is 0x000493E1, too large for a word, so it proves that the first number takes four
    // bytes. 65535 is the largest count that its two bytes can hold.
    const std::vector<TAdvisorCount> counts{{42, 3}, {300001, 65535}};
    WriteSavedGameFile(kPath, WriteModule, &counts);
    EXPECT_EQ(platform::ReadWholeFile(kPath), (Bytes{0x01, 0x00, 0x02, 0x00,                         // header
                                                     0x64, 0x00,                                     // version 100
                                                     0x03, 0x00, 0x70, 0x11, 0x01, 0x00, 0xFB, 0xFF, // module data
                                                     0x01, 0x00,                                     // advisor flag
                                                     0x02, 0x00, 0x00, 0x00,                         // n
                                                     0x2A, 0x00, 0x00, 0x00, 0x03, 0x00,             // {42, 3}
                                                     0xE1, 0x93, 0x04, 0x00, 0xFF, 0xFF}));          // {300001, 65535}
}

TEST_F(SavedGame, WithoutAnAdvisorTheFileEndsWithTheFlagZero) {
    WriteSavedGameFile(kPath, WriteModule, nullptr);
    const Bytes bytes = platform::ReadWholeFile(kPath);
    // 4 bytes of header, 2 of version, 8 of module data and 2 of flag make 16, with the flag at
    // offset 14. Asserted, because the next lines index into the bytes.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[15], 0);
}

TEST_F(SavedGame, ReadsBackWhatWasWrittenAndTheCountsOnlyWhenAnAdvisorExists) {
    const std::vector<TAdvisorCount> counts{{1, 0}, {200025, 9}};
    WriteSavedGameFile(kPath, WriteModule, &counts);
    Module module;
    EXPECT_EQ(ReadSavedGameFile(kPath, ReadInto(module), true), counts);
    EXPECT_EQ(module.level, 3);
    EXPECT_EQ(module.value, 70000);
    EXPECT_EQ(module.sign, -5);
    // The file still holds counts here, but without an advisor they are not handed out. The result
    // is nullopt, not an empty list.
    EXPECT_EQ(ReadSavedGameFile(kPath, ReadInto(module), false), std::nullopt);

    WriteSavedGameFile(kPath, WriteModule, nullptr);
    // The other way round: an advisor exists but the flag in the file is 0, which also gives
    // nullopt.
    EXPECT_EQ(ReadSavedGameFile(kPath, ReadInto(module), true), std::nullopt);
}

TEST_F(SavedGame, AnotherVersionIsNotSupported) {
    // The header is right and only the version differs, 101 instead of 100, so the exception can't
    // come from the header check.
    platform::SafeSaveBytes(kPath, {1, 0, 2, 0, 101, 0, 0, 0});
    Module module;
    EXPECT_THROW(ReadSavedGameFile(kPath, ReadInto(module), true), CNotSupportedException);
}

// Damaged files, each refused before any count is trusted: bytes that are not a saved game, a
// file cut short (also by a count its bytes cannot hold) and a negative count, each with its own
// error.
TEST_F(SavedGame, DamagedFilesAreRefusedWithTheReadingsOwnError) {
    // A whole file up to and including flag 1: header at 0, version at 4, module data at 6, flag
    // at 14. Cutting at 9 leaves 3 of the 8 module bytes, and cutting at 14 removes just the flag.
    const Bytes good{1, 0, 2, 0, 100, 0, 3, 0, 0x70, 0x11, 0x01, 0x00, 0xFB, 0xFF, 1, 0};
    auto with = [&](const Bytes& tail) {
        Bytes bytes = good;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // An entry takes 6 bytes. A count of 2 needs 12, and its case supplies 11. The huge count is
    // 2147483647, whose size in bytes would overflow 32 bits, so it must be refused without
    // wrapping to a small number.
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "cut short"},
        {"big-endian header", {0, 1, 0, 2, 0, 100}, "not a saved game"},
        {"cut in the module data", Bytes(good.begin(), good.begin() + 9), "cut short"},
        {"cut before the flag", Bytes(good.begin(), good.begin() + 14), "cut short"},
        {"flag 1 without counts", good, "cut short"},
        {"negative count", with({0xFF, 0xFF, 0xFF, 0xFF}), "refused value"},
        {"count larger than the bytes left", with({2, 0, 0, 0, 42, 0, 0, 0, 3, 0, 43, 0, 0, 0, 4}), "cut short"},
        {"huge count", with({0xFF, 0xFF, 0xFF, 0x7F, 42, 0, 0, 0, 3, 0}), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SafeSaveBytes(kPath, c.bytes);
        Module module;
        EXPECT_EQ(framework_testing::ReadingError([&] { ReadSavedGameFile(kPath, ReadInto(module), true); }), c.error);
    }
    // The same count with its entries complete is read.
    platform::SafeSaveBytes(kPath, with({2, 0, 0, 0, 42, 0, 0, 0, 3, 0, 43, 0, 0, 0, 4, 0}));
    Module module;
    EXPECT_EQ(ReadSavedGameFile(kPath, ReadInto(module), true), (std::vector<TAdvisorCount>{{42, 3}, {43, 4}}));
}

TEST_F(SavedGame, AFailedSaveLeavesTheEarlierFileWholeAndNoPartialFile) {
    WriteSavedGameFile(kPath, WriteModule, nullptr);
    const Bytes before = platform::ReadWholeFile(kPath);
    // The writer throws after its first long, so the save fails with module data already under
    // way. The exception must reach the caller unchanged in type.
    EXPECT_THROW(WriteSavedGameFile(
                     kPath,
                     [](TGameStreamWriter& w) {
                         w.WriteLong(1);
                         throw CFileException(CFileException::diskFull, -1, kPath);
                     },
                     nullptr),
                 CFileException);
    EXPECT_EQ(platform::ReadWholeFile(kPath), before);
    WIN32_FIND_DATA found;
    // FindFirstFile returns INVALID_HANDLE_VALUE when no name matches, which is the wanted
    // outcome. A handle has to be closed only if a file was found.
    HANDLE find = FindFirstFile("C:\\TSQ\\Kid00000\\*.TMP", &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

} // namespace

} // namespace saved_game_test
