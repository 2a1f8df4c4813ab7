// The 'ANIM' resource: the writer's layout, reading it back in both byte orders, and the checks
// that refuse a damaged resource before anything is read.

#include "engine/foundation/AnimFormat.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Exceptions.h"

namespace {

// Two frames of two cels, one pack and one picture in the lists.
TAnimData Sample() {
    TAnimData a;
    a.word0 = 0x0102;
    a.word32 = 0xDEADBEEF;
    a.celsPerFrame = 2;
    a.listA = {{'#IMG', 40}};
    a.listB = {{'IMG ', -7}};
    a.frames = {{100, 11, 0, 0, 0}, {250, 0, 301, 302, 0}};
    // Two cels per frame, so the first two belong to frame 0. They carry the visible flag because
    // the reader forces it there, and a 0 would not survive the round trip; the all-zero cel sits
    // in frame 1, where it does.
    a.cels = {{5, 1, 0, -3, 4, 0, 0}, {6, 1, 0, 10, -20, 0, 0}, {7, 1, 0, 1, 2, -1, 9}, {0, 0, 0, 0, 0, 0, 0}};
    return a;
}

uint32_t U32BE(const std::vector<uint8_t>& b, size_t at) {
    // The bytes are widened before shifting, as a high byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void PutU32BE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Reads as big-endian unless told otherwise, matching what WriteAnim produces when no order is
// given.
TAnimData Read(const std::vector<uint8_t>& bytes, bool big = true) {
    return DecodeAnim(platform::ByteReader(bytes, "'ANIM' 1"), big);
}

TEST(AnimFormat, WriterLaysOutHeaderListsFramesAndCels) {
    const auto bytes = WriteAnim(Sample());
    // 52 header + 16 lists + 2 × 20 frames + 4 × 16 cels.
    ASSERT_EQ(bytes.size(), 52u + 16 + 40 + 64);
    // The header words checked here are the frame count at 12, cels per frame at 16, the cel
    // offset at 20 and the byte sizes of the two lists at 24 and 28. One list entry takes 8 bytes.
    EXPECT_EQ(U32BE(bytes, 12), 2u);
    EXPECT_EQ(U32BE(bytes, 16), 2u);
    EXPECT_EQ(U32BE(bytes, 20), 0u) << "0 stands for cels right after the frame table";
    EXPECT_EQ(U32BE(bytes, 24), 8u);
    EXPECT_EQ(U32BE(bytes, 28), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 52, bytes.begin() + 56), "#IMG") << "types keep their reading order";
    // The frame table starts at 52 + 16 = 68, and a frame takes 20 bytes.
    EXPECT_EQ(U32BE(bytes, 68 + 20), 250u) << "second frame's duration";
    // 301 is the third value in the sample's initializer but lies 12 bytes into the record, so the
    // stored order is not the initializer's.
    EXPECT_EQ(U32BE(bytes, 68 + 20 + 12), 301u);
    // The third cel, first of frame 1: 68 + 40 + 32 = 140. Its small distinct values show which
    // field landed where.
    const size_t cel2 = 68 + 40 + 2 * 16;
    EXPECT_EQ(U32BE(bytes, cel2), 7u);
    EXPECT_EQ(bytes[cel2 + 4], 1);
    EXPECT_EQ((bytes[cel2 + 6] << 8) | bytes[cel2 + 7], 1) << "y before x";
    EXPECT_EQ((bytes[cel2 + 8] << 8) | bytes[cel2 + 9], 2);
}

TEST(AnimFormat, ReadsBackInBothByteOrders) {
    // Each order is written and read with the same flag. The list types are compared as raw bytes
    // too, since a round trip alone would not notice both sides swapping them.
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const auto bytes = WriteAnim(Sample(), big);
        EXPECT_EQ(std::string(bytes.begin() + 52, bytes.begin() + 56), "#IMG") << "in either byte order";
        EXPECT_EQ(Read(bytes, big).listA, Sample().listA);
        const TAnimData a = Read(bytes, big);
        EXPECT_EQ(a.word0, 0x0102);
        EXPECT_EQ(a.word32, 0xDEADBEEFu);
        EXPECT_EQ(a.celsPerFrame, 2);
        EXPECT_EQ(a.listB, Sample().listB);
        EXPECT_EQ(a.frames, Sample().frames);
        EXPECT_EQ(a.cels, Sample().cels);
        EXPECT_EQ(a.Entries(), (std::vector<TAnimListEntry>{{'#IMG', 40}, {'IMG ', -7}}));
    }
}

TEST(AnimFormat, FirstFrameCelsAreAlwaysVisibleLaterOnesKeepTheirFlag) {
    TAnimData a = Sample();
    // Both cels of frame 0 are hidden before writing and must come back visible. The last cel,
    // hidden in frame 1, shows that the rule stops after the first frame.
    a.cels[0].visible = 0;
    a.cels[1].visible = 0;
    const TAnimData read = Read(WriteAnim(a));
    EXPECT_EQ(read.CelsOf(0)[0].visible, 1);
    EXPECT_EQ(read.CelsOf(0)[1].visible, 1);
    EXPECT_EQ(read.CelsOf(1)[0].visible, 1);
    EXPECT_EQ(read.CelsOf(1)[1].visible, 0);
}

TEST(AnimFormat, CelDataOffsetCountsFromTheFrameTable) {
    TAnimData a = Sample();
    // The offset is 52, so the cels start at 68 + 52 = 120 and the resource grows by the 12 bytes
    // of gap.
    a.celDataOffset = 2 * 20 + 12; // 12 bytes of gap after the frames
    const auto bytes = WriteAnim(a);
    ASSERT_EQ(bytes.size(), 52u + 16 + 52 + 64);
    EXPECT_EQ(U32BE(bytes, 68 + 52), 5u);
    EXPECT_EQ(Read(bytes).cels, Sample().cels);
    // Two frames fill 40 bytes, so 39 would put the first cel on the table's last byte.
    a.celDataOffset = 39;
    EXPECT_THROW(WriteAnim(a), CResourceException) << "cels inside the frame table";
}

TEST(AnimFormat, AnimationWithoutFramesReads) {
    TAnimData a;
    // 32 is the highest count accepted, as 33 is refused below; 0 is refused even without cels to
    // store, so a value has to be set.
    a.celsPerFrame = 32;
    const TAnimData read = Read(WriteAnim(a));
    EXPECT_EQ(read.FrameCount(), 0);
    EXPECT_TRUE(read.cels.empty());
}

// Each damaged header is refused with the resource exception, before any list, frame or cel is
// read. Values that would wrap in 32-bit arithmetic are among them.
TEST(AnimFormat, DamagedCountsAndOffsetsAreRefused) {
    const std::vector<uint8_t> good = WriteAnim(Sample()); // 172 bytes
    struct Case {
        const char* name;
        size_t at; // header field to change (SIZE_MAX: cut the resource instead)
        // Written big-endian at the field, or taken as the new length when the resource is cut.
        uint32_t value;
        bool accepted;
    };
    // The sizes must satisfy 52 + A + B + cel offset + cels <= 172. A cel offset of 40 ends at 68
    // + 40 + 64 = 172 and fits; 41 ends at 173. Three frames would need 68 + 60 + 96 = 224. The
    // wrapping rows look small in 32 bits: 0x0CCCCCCD × 20 is 2^32 + 4, which would pass as 4, and
    // 52 + 0xFFFFFFD0 would also come to 4.
    const Case cases[] = {
        {"unchanged", 12, 2, true},
        {"negative frame count", 12, 0xFFFFFFFF, false},
        {"frame count past the end", 12, 3, false},
        {"frame count wrapping F × 20", 12, 0x0CCCCCCD, false},
        {"no cels per frame", 16, 0, false},
        {"33 cels per frame", 16, 33, false},
        {"negative cels per frame", 16, 0x80000000, false},
        {"cels per frame past the end", 16, 3, false},
        {"cel offset one past the end", 20, 41, false},
        {"cel offset exactly fitting", 20, 40, true},
        {"cel offset wrapping 32 bits", 20, 0xFFFFFFF0, false},
        {"list A not a multiple of 8", 24, 4, false},
        {"list B not a multiple of 8", 28, 12, false},
        {"list A past the end", 24, 16, false},
        {"list A wrapping 52 + A", 24, 0xFFFFFFD0, false},
        {"list B wrapping A + B", 28, 0xFFFFFFF8, false},
        {"one byte short", SIZE_MAX, 171, false},
        {"shorter than the header", SIZE_MAX, 51, false},
        {"empty", SIZE_MAX, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one damaged field cannot cause the next refusal.
        std::vector<uint8_t> bytes = good;
        if (c.at == SIZE_MAX)
            bytes.resize(c.value);
        else
            PutU32BE(bytes, c.at, c.value);
        if (c.accepted) {
            EXPECT_NO_THROW(Read(bytes));
        } else {
            EXPECT_THROW(Read(bytes), CResourceException);
        }
    }
}

TEST(AnimFormat, WriterRefusesCelsThatDoNotMatchTheFrames) {
    TAnimData a = Sample();
    // Two frames of two cels need four; three are left.
    a.cels.pop_back();
    EXPECT_THROW(WriteAnim(a), CResourceException);
    // Rebuilt so that the cel removed above plays no part in the second refusal.
    a = Sample();
    a.celsPerFrame = 33;
    EXPECT_THROW(WriteAnim(a), CResourceException);
}

} // namespace
