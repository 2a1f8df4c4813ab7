// The setup folder's own files: the animated wait cursor read back as the programs read it.
#include "devtools/disc/SetupFiles.h"

#include "platform/user/Cursor.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Makes a square of one flat ARGB colour, so a test can tell frames apart by their first pixel
// alone.
platform::IconImage Square(int size, uint32_t argb) {
    platform::IconImage image;
    image.width = size;
    image.height = size;
    image.argb.assign(size_t(size) * size, argb);
    return image;
}

TEST(SetupFiles, TheWaitCursorReadsBackWithAllItsFramesAndItsHotSpot) {
    const std::vector<platform::IconImage> frames = disc::WaitCursorFrames();
    platform::CursorImage cursor;
    ASSERT_TRUE(platform::DecodeCursorFile(disc::WaitCursorFile(), &cursor));
    ASSERT_EQ(cursor.frames.size(), frames.size());
    EXPECT_EQ(cursor.frames.size(), 8u);
    EXPECT_EQ(cursor.hotX, disc::kWaitCursorHotX);
    EXPECT_EQ(cursor.hotY, disc::kWaitCursorHotY);
    // This has to stop the test on a mismatch, since stepMs[0] below would be read out of range if
    // no steps came back.
    ASSERT_EQ(cursor.stepMs.size(), frames.size());
    // The division is in whole numbers: 8000 / 60 gives 133 milliseconds, the fraction dropped.
    EXPECT_EQ(cursor.stepMs[0], 8u * 1000 / 60); // eight sixtieths of a second
    std::set<std::vector<uint32_t>> distinct;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cursor.frames[i].width, 32);
        ASSERT_EQ(cursor.frames[i].height, 32);
        EXPECT_EQ(cursor.frames[i].argb, frames[i].argb);
        // The corners are see-through, the bowl's middle is not.
        EXPECT_EQ(frames[i].argb.front() >> 24, 0u);
        // Pixels run row by row, so this is row 16, column 16 of the 32 wide picture, index 528.
        EXPECT_EQ(frames[i].argb[16 * 32 + 16] >> 24, 0xFFu);
        // The set drops equal pictures, so its size falls below the frame count if two frames are
        // the same.
        distinct.insert(frames[i].argb);
    }
    EXPECT_EQ(distinct.size(), frames.size()) << "each frame moves the stones on";
}

TEST(SetupFiles, AnAnimatedCursorRefusesWhatNoCursorCanBe) {
    // Three refusals: no frames at all, frames of different sizes, and a hot spot at column 8 of a
    // picture whose columns run from 0 to 7.
    EXPECT_THROW(disc::EncodeAnimatedCursor({}, 0, 0, 8), std::invalid_argument);
    EXPECT_THROW(disc::EncodeAnimatedCursor({Square(8, 0xFF000000u), Square(9, 0xFF000000u)}, 0, 0, 8), std::invalid_argument);
    EXPECT_THROW(disc::EncodeAnimatedCursor({Square(8, 0xFF000000u)}, 8, 0, 8), std::invalid_argument);
    // Two frames of one colour each, read back in order.
    platform::CursorImage cursor;
    // Column 3 is the last one of a picture 4 wide, so a hot spot on the very edge is still
    // accepted. Pure red and pure blue also show up a swap of the colour channels, not just of the
    // frames.
    ASSERT_TRUE(platform::DecodeCursorFile(disc::EncodeAnimatedCursor({Square(4, 0xFFFF0000u), Square(4, 0xFF0000FFu)}, 3, 1, 10),
                                           &cursor));
    ASSERT_EQ(cursor.frames.size(), 2u);
    EXPECT_EQ(cursor.frames[0].argb.front(), 0xFFFF0000u);
    EXPECT_EQ(cursor.frames[1].argb.front(), 0xFF0000FFu);
    EXPECT_EQ(cursor.hotX, 3);
    EXPECT_EQ(cursor.hotY, 1);
}

} // namespace
