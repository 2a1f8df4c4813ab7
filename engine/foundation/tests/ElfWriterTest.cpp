/*
 * Checks the resource file format at byte level and the text list from which such files are
 * packed. Files made by the writer are examined first through raw offsets, so that an error shared
 * by writer and decoder cannot hide, and then through the decoding functions. The directory's sort
 * order ties the parts together: the writer produces it, CompareElfKey defines it and FindElfEntry
 * depends on it for its binary search. The range checks and the pack list parser are tested on
 * plain values without a file.
 */
#include "engine/foundation/ElfWriter.h"

#include <gtest/gtest.h>

#include "engine/foundation/ElfLibraryFormat.h"
#include "platform/base/Exceptions.h"

namespace {

// Reads four bytes at an absolute offset as big-endian, without using the library's own header and
// directory decoders.
uint32_t BigU32(const std::vector<uint8_t>& f, size_t at) { return platform::ByteReader(f, "written.elf").Slice(at, 4).U32BE(); }

// Entries are added out of order on purpose, so the sorted result must come from Build. The
// expected size is 92 + 4 * 20 + 6 = 178 bytes.
TEST(ElfWriter, WritesHeaderAndSortedDirectoryBigEndianFieldByField) {
    TElfWriter writer;
    writer.SetVersion(3, 7);
    writer.Add('PAL ', 2, {9, 9});
    writer.Add('IMG ', 40, {1, 2, 3});
    writer.Add('IMG ', -5, {});
    writer.Add('IMG ', 6, {4});
    const std::vector<uint8_t> file = writer.Build();

    ASSERT_EQ(file.size(), 92u + 4 * 20 + 6);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ELF ");
    EXPECT_EQ(file[4], 0x00);
    EXPECT_EQ(file[5], 0x01); // non-zero byte-order word: big-endian numbers
    EXPECT_EQ(file[12], 3);
    EXPECT_EQ(file[13], 7);
    EXPECT_EQ(BigU32(file, 16), 4u);
    EXPECT_EQ(BigU32(file, 24), 92u);

    // Type in reading order, then ids ascending as signed values within the type.
    struct Expected {
        const char* type;
        int32_t id;
        uint32_t size;
    } expected[] = {{"IMG ", -5, 0}, {"IMG ", 6, 1}, {"IMG ", 40, 3}, {"PAL ", 2, 2}};
    // Data follows the directory without gaps and in directory order. The offsets are 172, 172,
    // 173 and 176: the empty 'IMG ' -5 takes no room, so it shares its offset with 'IMG ' 6.
    uint32_t offset = 92 + 80;
    for (size_t i = 0; i < 4; ++i) {
        const size_t e = 92 + i * 20;
        EXPECT_EQ(std::string(file.begin() + e, file.begin() + e + 4), expected[i].type) << i;
        // The id is stored as 32 raw bits, so -5 is FF FF FF FB in the file and needs the cast to
        // become negative again.
        EXPECT_EQ(int32_t(BigU32(file, e + 4)), expected[i].id) << i;
        EXPECT_EQ(BigU32(file, e + 8), 0u);
        EXPECT_EQ(BigU32(file, e + 12), expected[i].size) << i;
        EXPECT_EQ(BigU32(file, e + 16), offset) << i;
        offset += expected[i].size;
    }
    EXPECT_EQ(file[92 + 80], 4);     // 'IMG ' 6's byte
    EXPECT_EQ(file[92 + 80 + 1], 1); // then 'IMG ' 40's
    EXPECT_EQ(file.back(), 9);
}

// The byte order applies to numbers only. Type codes are written as readable text in both forms,
// and an id with four different bytes shows the difference: 0x01020304 is stored as 04 03 02 01.
TEST(ElfWriter, LittleEndianFormHasZeroByteOrderWordButTypesInReadingOrder) {
    TElfWriter writer;
    writer.SetBigEndian(false);
    writer.Add('WAVE', 0x01020304, {7});
    const auto file = writer.Build();
    platform::ByteReader header(file, "little.elf");
    const TElfHeader decoded = DecodeElfHeader(header);
    EXPECT_FALSE(decoded.byteSwap);
    EXPECT_EQ(file[4] | file[5], 0);
    EXPECT_EQ(decoded.entryCount, 1u);
    EXPECT_EQ(file[16], 1) << "count stored low byte first";
    EXPECT_EQ(std::string(file.begin() + 92, file.begin() + 96), "WAVE");
    EXPECT_EQ(file[96], 0x04); // id stored low byte first
}

// An identity is the type and id together. A duplicate is refused when it is added, not at Build,
// and the count of 2 shows that the refused entry was not kept.
TEST(ElfWriter, RefusesTheSameIdentityTwice) {
    TElfWriter writer;
    writer.Add('IMG ', 1, {1});
    writer.Add('PCX ', 1, {1}); // same id under another type is fine
    EXPECT_THROW(writer.Add('IMG ', 1, {2}), CResourceException);
    EXPECT_EQ(writer.Count(), 2u);
}

TEST(ElfFormat, CompareKeyIsThreeWayWithoutOverflow) {
    // A subtraction would overflow on these and order them the wrong way round.
    EXPECT_LT(CompareElfKey('IMG ', INT32_MIN, 'IMG ', INT32_MAX), 0);
    EXPECT_GT(CompareElfKey('IMG ', INT32_MAX, 'IMG ', INT32_MIN), 0);
    // Types are ordered as signed numbers: 0x80000000 is the lowest 32-bit signed value and so
    // comes before 0x7FFFFFFF. Writer and search must agree on this.
    EXPECT_LT(CompareElfKey(0x80000000u, 0, 0x7FFFFFFFu, 0), 0);
    EXPECT_EQ(CompareElfKey('TER ', 5, 'TER ', 5), 0);
    EXPECT_LT(CompareElfKey('IMG ', 900, 'PAL ', 1), 0); // type first
}

// The ids include both ends of the range and the values around zero, where a signed and an
// unsigned order would differ. A result of -1 means not found, so the index is returned as a
// signed number.
TEST(ElfFormat, FindEntryBinarySearchesTheWrittenOrder) {
    TElfWriter writer;
    const int32_t ids[] = {INT32_MIN, -1, 0, 1, 77, INT32_MAX};
    for (int32_t id : ids)
        writer.Add('ANIM', id, {});
    writer.Add('#IMG', 3, {});
    const auto file = writer.Build();
    platform::ByteReader reader(file, "sorted.elf");
    reader.Seek(92);
    // Seven entries are the six 'ANIM' ids and the one '#IMG'. The reader has to stand at the end
    // of the 92-byte header first.
    const auto directory = DecodeElfDirectory(reader, 7, true);
    for (int32_t id : ids) {
        const long at = FindElfEntry(directory, 'ANIM', id);
        ASSERT_GE(at, 0) << id;
        EXPECT_EQ(directory[size_t(at)].id, id);
    }
    EXPECT_EQ(FindElfEntry(directory, 'ANIM', 2), -1);
    // Added last but found at index 0, because '#' (0x23) sorts before 'A' (0x41).
    EXPECT_EQ(FindElfEntry(directory, '#IMG', 3), 0);
    EXPECT_EQ(FindElfEntry({}, 'ANIM', 0), -1);
}

TEST(ElfFormat, FitChecksUse64Bits) {
    TElfHeader header;
    header.directoryOffset = 0xFFFFFFF0u;
    header.entryCount = 0xFFFFFFFFu; // count × 20 overflows 32 bits
    EXPECT_FALSE(ElfDirectoryFits(header, 1000));
    header.directoryOffset = 92;
    header.entryCount = 2;
    // Ending exactly at the end of the file is allowed: 92 + 2 * 20 = 132 fits in 132 bytes but
    // not in 131.
    EXPECT_TRUE(ElfDirectoryFits(header, 132));
    EXPECT_FALSE(ElfDirectoryFits(header, 131));
    TElfEntry entry;
    entry.offset = 0xFFFFFFFFu;
    // The wrapped sum would be 1 and seem to fit in 1000 bytes, while the 64-bit sum is
    // 4294967297.
    entry.size = 2; // offset + size wraps in 32 bits
    EXPECT_FALSE(ElfEntryFits(entry, 1000));
    entry.offset = 10;
    entry.size = 5;
    EXPECT_TRUE(ElfEntryFits(entry, 15));
    EXPECT_FALSE(ElfEntryFits(entry, 14));
}

// One list covers the accepted forms: comments and blank lines are skipped, quotes around a type
// are optional, and leading spaces and a carriage return are dropped. The rest of the line is the
// file name, so it may contain spaces. Relative names are joined to the base folder and absolute
// ones are kept.
TEST(ElfPackList, ParsesTypesIdsAndFiles) {
    const auto items =
        ParseElfPackList("# comment\n\n'IMG ' 5 pics/a.img\r\nPAL -3  /abs/p.pal\n  TER 2147483647 with space.bin\n", "/base");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].type, uint32_t('IMG '));
    EXPECT_EQ(items[0].id, 5);
    EXPECT_EQ(items[0].hostPath, "/base/pics/a.img");
    EXPECT_EQ(items[1].type, uint32_t('PAL '));
    EXPECT_EQ(items[1].id, -3);
    EXPECT_EQ(items[1].hostPath, "/abs/p.pal");
    EXPECT_EQ(items[2].type, uint32_t('TER '));
    EXPECT_EQ(items[2].id, INT32_MAX);
    EXPECT_EQ(items[2].hostPath, "/base/with space.bin");
}

TEST(ElfPackList, BadLinesNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"IMGXY 1 a", "line 1"},
        {"\n'IMG 1 a", "line 2: unclosed quote"},
        {"IMG 4294967296 a", "32-bit integer"},
        {"IMG 12x a", "32-bit integer"},
        {"IMG 1", "no file"},
        {"IMG", "32-bit integer"},
    };
    for (const auto& c : cases) {
        try {
            ParseElfPackList(c.text, "");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CUserException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

// One to four characters are accepted and filled up with spaces on the right, so "A" becomes 'A
// '. Empty text and five characters are refused instead of being padded or cut.
TEST(ElfPackList, TypeTextIsPaddedWithSpaces) {
    EXPECT_EQ(ParseElfTypeText("IMG"), uint32_t('IMG '));
    EXPECT_EQ(ParseElfTypeText("#WAV"), uint32_t('#WAV'));
    EXPECT_EQ(ParseElfTypeText("A"), uint32_t('A   '));
    EXPECT_THROW(ParseElfTypeText(""), CUserException);
    EXPECT_THROW(ParseElfTypeText("ABCDE"), CUserException);
}

} // namespace
