#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/GameStream.h"
#include "framework/SavedGame.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
    std::optional<int> cause; // CFileException cause, or the values below are read
    bool swapped = false;
    uint16_t word = 0;
    int16_t shortValue = 0;
    int32_t longValue = 0;
};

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
        {"big-endian file refused", {0, 1, 0, 2, 0, 7, 0, 1, 0, 0, 0, 9}, CFileException::endOfFile},
        {"first word not 1", {2, 0, 2, 0, 0, 7, 0, 1, 0, 0, 0, 9}, CFileException::endOfFile},
        {"empty", {}, CFileException::endOfFile},
        {"cut inside the header", {1, 0, 2}, CFileException::endOfFile},
        {"header only", {1, 0, 2, 0}, CFileException::endOfFile},
        {"cut inside the long", {1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2}, CFileException::endOfFile},
    };
    return cases;
}

void CheckReads(TGameStreamReader& reader, const ReaderCase& c) {
    if (c.cause) {
        try {
            reader.ReadWord();
            reader.ReadShort();
            reader.ReadLong();
            ADD_FAILURE() << "read a damaged stream";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, *c.cause);
            EXPECT_EQ(e.m_lOsError, -1);
        }
        return;
    }
    EXPECT_EQ(reader.ReadWord(), c.word);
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
    EXPECT_THROW(reader.ReadLong(), CFileException);
}

TEST(GameStreamReader, ReadHeaderCalledFirstIsNotRepeated) {
    const Bytes bytes{1, 0, 2, 0, 1, 0, 2, 0};
    TGameBytesReader reader(bytes, "memory");
    reader.ReadHeader();
    EXPECT_TRUE(reader.HeaderRead());
    EXPECT_EQ(reader.ReadWord(), 1);
    EXPECT_EQ(reader.ReadWord(), 2);
}

} // namespace
