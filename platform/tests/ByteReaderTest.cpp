/*
 * Checks a bounds-checked byte reader against one constant ten-byte array: reads in both byte
 * orders, position moves, sub-readers and views. The readers share that array but each keeps its
 * own position, so the expected values depend on the order of calls within a test. The rule behind
 * most of the checks is that a request which does not fit throws a CFileException and leaves the
 * position alone. The two table tests run many methods through one loop, with lambdas that hide
 * their differing signatures.
 */
#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::ByteOrder;
using platform::ByteReader;

// The four bytes from offset 6 on have their top bit set, so signed and unsigned reads differ
// there, while at offset 0 they agree. A four-byte read from offset 6 ends exactly at the tenth
// byte. The expected literals below all depend on these values and on the length.
const std::vector<uint8_t> kBytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0x80};

// Every read from offset 0 and from offset 6 of kBytes, as an unsigned value widened to 64 bits
// (signed reads sign-extended), with the position after it.
TEST(ByteReaderTest, ReadsTakeTheirWidthInTheirByteOrder) {
    struct Case {
        const char* what;
        std::function<int64_t(ByteReader&)> read;
        size_t width;
        int64_t at0;
        int64_t at6;
    };
    // The braces in int64_t{...} reject a narrowing conversion, so the sign of each result
    // survives the widening: 0xDE is 222 from U8, but 222 - 256 = -34, written -0x22, from S8.
    const Case cases[] = {
        {"U8", [](ByteReader& r) { return int64_t{r.U8()}; }, 1, 0x12, 0xDE},
        {"S8", [](ByteReader& r) { return int64_t{r.S8()}; }, 1, 0x12, -0x22},
        {"U16LE", [](ByteReader& r) { return int64_t{r.U16LE()}; }, 2, 0x3412, 0xF0DE},
        {"U16BE", [](ByteReader& r) { return int64_t{r.U16BE()}; }, 2, 0x1234, 0xDEF0},
        {"S16LE", [](ByteReader& r) { return int64_t{r.S16LE()}; }, 2, 0x3412, -0x0F22},
        {"S16BE", [](ByteReader& r) { return int64_t{r.S16BE()}; }, 2, 0x1234, -0x2110},
        {"U32LE", [](ByteReader& r) { return int64_t{r.U32LE()}; }, 4, 0x78563412, 0x80FFF0DE},
        {"U32BE", [](ByteReader& r) { return int64_t{r.U32BE()}; }, 4, 0x12345678, 0xDEF0FF80},
        {"S32LE", [](ByteReader& r) { return int64_t{r.S32LE()}; }, 4, 0x78563412, -0x7F000F22},
        {"S32BE", [](ByteReader& r) { return int64_t{r.S32BE()}; }, 4, 0x12345678, -0x210F0080},
        {"U16 little", [](ByteReader& r) { return int64_t{r.U16(ByteOrder::little)}; }, 2, 0x3412, 0xF0DE},
        {"U16 big", [](ByteReader& r) { return int64_t{r.U16(ByteOrder::big)}; }, 2, 0x1234, 0xDEF0},
        {"S16 big", [](ByteReader& r) { return int64_t{r.S16(ByteOrder::big)}; }, 2, 0x1234, -0x2110},
        {"U32 little", [](ByteReader& r) { return int64_t{r.U32(ByteOrder::little)}; }, 4, 0x78563412, 0x80FFF0DE},
        {"S32 little", [](ByteReader& r) { return int64_t{r.S32(ByteOrder::little)}; }, 4, 0x78563412, -0x7F000F22},
        {"S32 big", [](ByteReader& r) { return int64_t{r.S32(ByteOrder::big)}; }, 4, 0x12345678, -0x210F0080},
    };
    for (const Case& c : cases) {
        // A new reader for each case starts at 0, so no case depends on what the one before it
        // read.
        ByteReader r(kBytes, "t.bin");
        EXPECT_EQ(c.read(r), c.at0) << c.what;
        EXPECT_EQ(r.Tell(), c.width) << c.what;
        r.Seek(6);
        EXPECT_EQ(c.read(r), c.at6) << c.what;
        EXPECT_EQ(r.Tell(), 6 + c.width) << c.what;
        // For a four-byte read this is 10 - 6 - 4 = 0: the last byte has been used.
        EXPECT_EQ(r.Remaining(), kBytes.size() - 6 - c.width) << c.what;
    }
}

// A read that needs one byte more than is left throws the end of file, naming the file, and leaves
// the position where it was; one that fits exactly reaches the end.
TEST(ByteReaderTest, ReadsStraddlingTheEndThrowAndDoNotMove) {
    const struct {
        const char* what;
        size_t width;
        std::function<void(ByteReader&)> read;
    } cases[] = {
        {"U8", 1, [](ByteReader& r) { r.U8(); }},
        {"S16LE", 2, [](ByteReader& r) { r.S16LE(); }},
        {"U16BE", 2, [](ByteReader& r) { r.U16BE(); }},
        {"U32LE", 4, [](ByteReader& r) { r.U32LE(); }},
        {"S32BE", 4, [](ByteReader& r) { r.S32BE(); }},
        {"Read 3", 3,
         [](ByteReader& r) {
             uint8_t b[3];
             r.Read(b, 3);
         }},
        {"ReadVector 3", 3, [](ByteReader& r) { r.ReadVector(3); }},
        {"Bytes 3", 3, [](ByteReader& r) { r.Bytes(3); }},
        {"Sub 3", 3, [](ByteReader& r) { r.Sub(3); }},
        {"Skip 3", 3, [](ByteReader& r) { r.Skip(3); }},
    };
    for (const auto& c : cases) {
        ByteReader r(kBytes, "C:\\TSQ\\Data.bin");
        // With width 4 this is 10 - 4 + 1 = 7, where three bytes are left; with width 1 it is 10,
        // the end itself.
        const size_t start = kBytes.size() - c.width + 1; // one byte short
        r.Seek(start);
        try {
            c.read(r);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.what << " read past the end";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::endOfFile) << c.what;
            EXPECT_EQ(e.m_lOsError, -1) << c.what;
            EXPECT_EQ(e.m_strFileName, "C:\\TSQ\\Data.bin") << c.what;
            EXPECT_NE(std::string(e.what()).find("Data.bin"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("at offset " + std::to_string(start)), std::string::npos) << e.what();
        }
        EXPECT_EQ(r.Tell(), start) << c.what << ": a failed read moves nothing";
        // One byte earlier the same read fits exactly (6 + 4 = 10 for width 4), which would expose
        // a limit that is one too strict.
        r.Seek(start - 1);
        c.read(r);
        EXPECT_TRUE(r.AtEnd()) << c.what;
    }
}

TEST(ByteReaderTest, SeekSkipAndSliceStopAtTheEnd) {
    ByteReader r(kBytes, "s.bin");
    r.Seek(kBytes.size()); // the end itself is a position
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Has(1));
    EXPECT_TRUE(r.Has(0));
    r.Seek(2);
    try {
        r.Seek(kBytes.size() + 1);
        ADD_FAILURE() << "seek past the end";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
        EXPECT_EQ(e.m_strFileName, "s.bin");
    }
    EXPECT_EQ(r.Tell(), 2u);
    // From position 2 the sum 2 + SIZE_MAX wraps to 1, which would pass for a valid position if
    // the sum were compared with the size.
    EXPECT_THROW(r.Skip(SIZE_MAX), CFileException) << "no wrap of position + n";
    // At position 2 there are 10 - 2 = 8 bytes left, so 9 is the smallest count that fails and 8
    // the largest that passes.
    EXPECT_THROW(r.Require(9), CFileException);
    r.Require(8);
    EXPECT_EQ(r.Tell(), 2u) << "Require reads nothing";
    // A start of 11 lies outside the data even for zero bytes, while a start of 10 with zero bytes
    // is valid and empty. The next call starts inside but would end at 4 + 7 = 11.
    EXPECT_THROW(r.Slice(11, 0), CFileException);
    EXPECT_THROW(r.Slice(4, 7), CFileException);
    EXPECT_THROW(r.Slice(4, SIZE_MAX), CFileException) << "no wrap of offset + n";
    EXPECT_EQ(r.Slice(10, 0).Size(), 0u);
}

// Sub-readers count from their own 0 but name the whole file's offsets in their errors.
TEST(ByteReaderTest, SubReadersAreBoundedAndReportFileOffsets) {
    ByteReader r(kBytes, "sub.bin");
    r.Skip(2);
    // Sub takes file offsets 2 to 5 and moves the parent past them to 6; Slice, used below, leaves
    // its parent where it was.
    ByteReader sub = r.Sub(4); // 56 78 9A BC
    EXPECT_EQ(r.Tell(), 6u);
    EXPECT_EQ(sub.Size(), 4u);
    EXPECT_EQ(sub.Name(), "sub.bin");
    EXPECT_EQ(sub.U16BE(), 0x5678);
    // The offset counts from the start of sub, not from its position, which is 2 by now, so inner
    // begins at file offset 2 + 1 = 3.
    ByteReader inner = sub.Slice(1, 3); // 78 9A BC
    EXPECT_EQ(sub.Tell(), 2u) << "a slice does not move its parent";
    EXPECT_EQ(inner.U8(), 0x78);
    EXPECT_EQ(inner.U16LE(), 0xBC9A);
    try {
        inner.U8();
        ADD_FAILURE() << "read past a slice";
    } catch (const CFileException& e) {
        // After three bytes inner stands at its own position 3; its start in the file, also 3, is
        // added for the message, giving 6.
        EXPECT_NE(std::string(e.what()).find("at offset 6, the data ends at 6"), std::string::npos) << e.what();
    }
    EXPECT_EQ(sub.U16LE(), 0xBC9A);
    EXPECT_THROW(sub.U8(), CFileException) << "the sub-reader stops at its own end, not the file's";
    EXPECT_EQ(r.U8(), 0xDE);
}

TEST(ByteReaderTest, RunsOfBytesCopyOrViewInPlace) {
    ByteReader r(kBytes, "runs.bin");
    uint8_t two[2] = {};
    r.Read(two, 2);
    EXPECT_EQ(two[0], 0x12);
    EXPECT_EQ(two[1], 0x34);
    EXPECT_EQ(r.ReadVector(3), (std::vector<uint8_t>{0x56, 0x78, 0x9A}));
    std::span<const uint8_t> view = r.Bytes(2);
    // Read took two bytes and ReadVector three, so the view starts at offset 5. It points into the
    // caller's array, which must therefore outlive it.
    EXPECT_EQ(view.data(), kBytes.data() + 5) << "a view, not a copy";
    EXPECT_EQ(view.size(), 2u);
    EXPECT_TRUE(r.ReadVector(0).empty());

    ByteReader empty(nullptr, 0, "none");
    EXPECT_TRUE(empty.AtEnd());
    // A null destination is accepted when the count is zero.
    empty.Read(nullptr, 0);
    EXPECT_THROW(empty.U8(), CFileException);
}

TEST(ByteReaderTest, FailNamesTheFileWithTheGivenCause) {
    ByteReader r(kBytes, "C:\\KESTREL.ELF");
    try {
        r.Fail(CFileException::generic, "not a library");
        ADD_FAILURE() << "Fail returned";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::generic);
        EXPECT_EQ(e.m_lOsError, -1);
        EXPECT_EQ(e.m_strFileName, "C:\\KESTREL.ELF");
        EXPECT_STREQ(e.what(), "unspecified file error: C:\\KESTREL.ELF (not a library)");
    }
}

} // namespace
