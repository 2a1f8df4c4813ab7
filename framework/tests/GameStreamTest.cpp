/*
 * Pins down the saved-game stream byte by byte, in both directions. The writer tests compare the
 * whole output with literal bytes; the reader tests feed literal bytes in and compare the values
 * or the kind of error. One table of reader cases runs through CheckReads twice, from memory and
 * from a file on a test machine, so both readers must behave alike. The header travels with the
 * first value unless it is asked for by itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/GameStream.h"
#include "framework/SavedGame.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "support/ReadingErrors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// fill is a plain function pointer, so the lambdas passed in cannot capture; what they write
// reaches out only through the writer.
Bytes WriteWith(void (*fill)(TGameStreamWriter&)) {
    Bytes out;
    TGameBytesWriter writer(out);
    fill(writer);
    return out;
}

TEST(GameStreamWriter, WritesTheHeaderBeforeTheFirstValueAndEveryValueLittleEndian) {
    const Bytes bytes = WriteWith([](TGameStreamWriter& w) {
        w.WriteShort(-2);
        w.WriteWord(0xFFFF);
        w.WriteLong(0x01020304);
        w.WriteLong(-1);
        w.WriteShort(0x1234);
    });
    // The first four bytes are the header, the words 1 and 2. Then -2 is FE FF and 0x01020304 is
    // 04 03 02 01, low byte first.
    EXPECT_EQ(bytes, (Bytes{0x01, 0x00, 0x02, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x34,
                            0x12}));
}

TEST(GameStreamWriter, WritesNothingWithoutAValueAndTheHeaderOnlyOnce) {
    EXPECT_TRUE(WriteWith([](TGameStreamWriter&) {}).empty());
    const Bytes bytes = WriteWith([](TGameStreamWriter& w) {
        w.WriteHeader();
        w.WriteWord(100);
    });
    EXPECT_EQ(bytes, (Bytes{0x01, 0x00, 0x02, 0x00, 0x64, 0x00}));
}

// Every case reads a word, a short and a long; an expected cause means the reads throw it.
struct ReaderCase {
    const char* name;
    Bytes bytes;
    std::optional<std::string> error; // what the reads throw (ReadingErrors.h), or the values below are read
    bool swapped = false;
    uint16_t word = 0;
    int16_t shortValue = 0;
    int32_t longValue = 0;
};

// In the first swapped row the second word is 00 02, which reads as 0x0200 rather than 2, so 12 34
// then gives 0x1234. A wholly big-endian file starts 00 01, which reads as 0x0100 and is refused
// at the first word. The table is static, so the returned reference outlives the call.
const std::vector<ReaderCase>& ReaderCases() {
    static const std::vector<ReaderCase> cases = {
        {"little-endian", {1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}, {}, false, 65535, -1, 0x01020304},
        {"second word swapped: every value swapped",
         {1, 0, 0, 2, 0x12, 0x34, 0xFF, 0xFE, 1, 2, 3, 4},
         {},
         true,
         0x1234,
         -2,
         0x01020304},
        {"any second word but 2 swaps", {1, 0, 3, 0, 0, 7, 0x80, 0, 0, 0, 0, 9}, {}, true, 7, -32768, 9},
        {"big-endian file refused", {0, 1, 0, 2, 0, 7, 0, 1, 0, 0, 0, 9}, "not a saved game"},
        {"first word not 1", {2, 0, 2, 0, 0, 7, 0, 1, 0, 0, 0, 9}, "not a saved game"},
        {"empty", {}, "cut short"},
        {"cut inside the header", {1, 0, 2}, "cut short"},
        {"header only", {1, 0, 2, 0}, "cut short"},
        {"cut inside the long", {1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2}, "cut short"},
    };
    return cases;
}

void CheckReads(TGameStreamReader& reader, const ReaderCase& c) {
    if (c.error) {
        EXPECT_EQ(framework_testing::ReadingError([&] {
                      reader.ReadWord();
                      reader.ReadShort();
                      reader.ReadLong();
                  }),
                  *c.error);
        return;
    }
    EXPECT_EQ(reader.ReadWord(), c.word);
    // Asked only after the first read, which has taken the header and with it the byte order.
    EXPECT_EQ(reader.IsSwapped(), c.swapped);
    EXPECT_EQ(reader.ReadShort(), c.shortValue);
    EXPECT_EQ(reader.ReadLong(), c.longValue);
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST(GameStreamReader, ReadsEitherOrderAndRefusesDamagedStreamsFromMemory) {
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        TGameBytesReader reader(c.bytes, "memory");
        CheckReads(reader, c);
    }
}

TEST(GameStreamReader, ReadsEitherOrderAndRefusesDamagedStreamsFromAFile) {
    platform::ScopedTestMachine machine;
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        // Each pass overwrites the same file. The reader and then the file go out of scope at the
        // end of the pass, so the file is closed before the next save.
        platform::SafeSaveBytes("C:\\TSQGom.SAV", c.bytes);
        CFile file("C:\\TSQGom.SAV", CFile::modeRead);
        TGameFileReader reader(file);
        CheckReads(reader, c);
    }
}

TEST(GameStreamReader, AShortReadNeverYieldsAValueFromEarlierBytes) {
    // After a complete long, a file that ends two bytes into the next one must not repeat the
    // first long's bytes.
    platform::ScopedTestMachine machine;
    platform::SafeSaveBytes("C:\\TSQ9mm.SAV", {1, 0, 2, 0, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB});
    CFile file("C:\\TSQ9mm.SAV", CFile::modeRead);
    TGameFileReader reader(file);
    EXPECT_EQ(reader.ReadLong(), 0x12345678);
    EXPECT_EQ(reader.BytesLeft(), 2u);
    // Two bytes are left where a long needs four; the read throws rather than mixing AA BB with
    // what the first long left behind.
    EXPECT_THROW(reader.ReadLong(), CFileException);
}

TEST(GameStreamReader, ReadHeaderCalledFirstIsNotRepeated) {
    // The values repeat the header's own bytes: a second header read would swallow them and leave
    // nothing for the two words.
    const Bytes bytes{1, 0, 2, 0, 1, 0, 2, 0};
    TGameBytesReader reader(bytes, "memory");
    reader.ReadHeader();
    EXPECT_TRUE(reader.HeaderRead());
    EXPECT_EQ(reader.ReadWord(), 1);
    EXPECT_EQ(reader.ReadWord(), 2);
}

// A count is checked before its entries are trusted: one the format cannot have is a refused value,
// one the bytes left cannot hold means the file was cut short.
TEST(GameStreamReader, ReadCountRefusesImpossibleCountsAndCallsOnePastTheEndACutFile) {
    struct Case {
        const char* name;
        int32_t count;
        size_t bytesAfter; // entries are 4 bytes, at most 10 of them
        std::string error;
    } cases[] = {
        {"two with their bytes", 2, 8, "read"},
        {"none", 0, 0, "read"},
        {"the most", 10, 40, "read"},
        {"negative", -1, 8, "refused value"},
        {"above the most", 11, 44, "refused value"},
        {"past the end", 3, 8, "cut short"},
        {"huge", 0x7FFFFFFF, 8, "refused value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes{1, 0, 2, 0};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(c.count) >> (8 * i)));
        bytes.resize(bytes.size() + c.bytesAfter, 0);
        TGameBytesReader reader(bytes, "TSQGom.SAV");
        // No case has -2 as its count, so a value that was not assigned cannot pass for one that
        // was read.
        int32_t read = -2;
        // Three entries need 12 bytes and only 8 follow, so that count is cut short. The huge one
        // outruns its bytes too but is a refused value, so the limit of 10 must be tested before
        // the length.
        EXPECT_EQ(framework_testing::ReadingError([&] { read = reader.ReadCount(4, 10, "moves"); }), c.error);
        if (c.error == "read") {
            EXPECT_EQ(read, c.count);
            EXPECT_EQ(reader.BytesLeft(), c.bytesAfter) << "only the count is read";
        }
    }
    // The refusal names the file and what was refused.
    const Bytes negative{1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    TGameBytesReader reader(negative, "TSQGom.SAV");
    try {
        reader.ReadCount(4, 10, "moves");
        ADD_FAILURE() << "a negative count was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_strFileName, "TSQGom.SAV");
        EXPECT_NE(std::string(e.what()).find("moves -1"), std::string::npos) << e.what();
    }
}

} // namespace
