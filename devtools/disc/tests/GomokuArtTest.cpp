// The Gomoku screen's drawings: the boards' lines cross where the screen looks for the
// intersections, the check that says so catches a board drawn for other geometry, and the stones
// fit their squares.

#include "devtools/disc/GomokuArt.h"
#include "devtools/disc/Drawings.h"

#include <gtest/gtest.h>

namespace {

const char* const kGroupNames[] = {"1to5", "6to8", "9to10"};

disc::TRgbaImage RenderNamed(const std::string& name) {
    const disc::TDrawingInfo* drawing = disc::FindDrawing(name);
    if (!drawing) {
        ADD_FAILURE() << "no drawing " << name;
        return {};
    }
    return disc::Render(drawing->width, drawing->height, drawing->draw);
}

TEST(GomokuArt, TheCentresFollowOriginHalfACellAndThePitch) {
    // Levels 1-5 on 9 lines: the corners of the board.
    EXPECT_EQ(disc::GomokuCentre(0, 9, 0, true), 70);
    EXPECT_EQ(disc::GomokuCentre(0, 9, 0, false), 137);
    EXPECT_EQ(disc::GomokuCentre(0, 9, 8, true), 382);
    EXPECT_EQ(disc::GomokuCentre(0, 9, 8, false), 449);
    // Levels 9-10 on 18 lines: origin (39, 118), cell 18, pitch 20.
    EXPECT_EQ(disc::GomokuCentre(2, 18, 17, true), 39 + 9 + 17 * 20);
    EXPECT_EQ(disc::GomokuBoardPicture(2, 18), 29029);
}

TEST(GomokuArt, EveryBoardsLinesCrossAtTheScreensCentres) {
    for (int32_t group = 0; group < disc::kGomokuGroups; ++group) {
        for (int32_t size = 9; size <= 18; ++size) {
            const std::string name = "gomoku.board." + std::string(kGroupNames[group]) + "." + std::to_string(size);
            const disc::TRgbaImage board = RenderNamed(name);
            ASSERT_EQ(board.width, 640) << name;
            ASSERT_EQ(board.height, 480) << name;
            const auto faults = disc::GomokuBoardLineFaults(board, group, size);
            EXPECT_TRUE(faults.empty()) << name << ": " << faults.size() << " faults, the first: " << faults[0];
        }
    }
}

TEST(GomokuArt, TheLineCheckCatchesABoardDrawnForOtherGeometry) {
    // The 1-5 board of 9 lines starts at (52, 119), the 6-8 one at (48, 113): neither passes as
    // the other, nor does a board of another size.
    EXPECT_FALSE(disc::GomokuBoardLineFaults(RenderNamed("gomoku.board.1to5.9"), 1, 9).empty());
    EXPECT_FALSE(disc::GomokuBoardLineFaults(RenderNamed("gomoku.board.1to5.10"), 0, 9).empty());
    // A blank picture has no lines at all: every crossing is a fault.
    disc::TRgbaImage blank{640, 480, std::vector<uint32_t>(640 * 480, 0xFFFFFFFF)};
    EXPECT_EQ(disc::GomokuBoardLineFaults(blank, 0, 9).size(), 81u);
}

TEST(GomokuArt, StonesFitTheirSquaresAndLiftedOnesAreLarger) {
    for (int32_t group = 0; group < disc::kGomokuGroups; ++group) {
        for (const char* kind : {"child", "computer"}) {
            for (int32_t size = 9; size <= 18; ++size) {
                const std::string stem = "gomoku.stone." + std::string(kGroupNames[group]) + "." + kind;
                const disc::TDrawingInfo* final = disc::FindDrawing(stem + ".final." + std::to_string(size));
                const disc::TDrawingInfo* start = disc::FindDrawing(stem + ".start." + std::to_string(size));
                ASSERT_TRUE(final && start) << stem << " " << size;
                EXPECT_LE(final->width, disc::GomokuPitch(size)) << stem << " " << size << " overlaps its neighbours";
                EXPECT_EQ(final->width, final->height);
                EXPECT_GT(start->width, final->width);
                // The stone is round and centred: its middle is opaque, its corners clear.
                const disc::TRgbaImage image = disc::Render(final->width, final->height, final->draw);
                const auto alpha = [&](int32_t x, int32_t y) { return image.pixels[size_t(y * image.width + x)] >> 24; };
                EXPECT_EQ(alpha(image.width / 2, image.height / 2), 0xFFu) << stem << " " << size;
                EXPECT_EQ(alpha(0, 0), 0u) << stem << " " << size;
            }
        }
    }
}

} // namespace
