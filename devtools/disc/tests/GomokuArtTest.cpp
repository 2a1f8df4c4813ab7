// The Gomoku screen's drawings: the boards' lines cross where the screen looks for the
// intersections, the check that says so catches a board drawn for other geometry, the stones
// fit their squares, and each two-player turn sign shows the stone its player plays in its level
// group.

#include "devtools/disc/GomokuArt.h"
#include "devtools/disc/Drawings.h"
#include "platform/base/HostFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>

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

uint32_t PixelAt(const disc::TRgbaImage& image, int32_t x, int32_t y) { return image.pixels[size_t(y * image.width + x)]; }

int32_t ColourDistance(uint32_t a, uint32_t b) {
    int32_t d = 0;
    for (int32_t shift : {0, 8, 16})
        d += std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF));
    return d;
}

// The group and player (child = player 1) whose resting stone is nearest in colour to `colour`.
std::pair<int32_t, int32_t> NearestStone(uint32_t colour) {
    std::pair<int32_t, int32_t> best{-1, 0};
    int32_t bestDistance = 1 << 30;
    for (int32_t group = 0; group < disc::kGomokuGroups; ++group)
        for (int32_t player : {1, 2}) {
            const disc::TRgbaImage stone = RenderNamed("gomoku.stone." + std::string(kGroupNames[group]) + "." +
                                                       (player == 1 ? "child" : "computer") + ".final.18");
            const int32_t d = ColourDistance(PixelAt(stone, stone.width / 2, stone.height / 2), colour);
            if (d < bestDistance) {
                bestDistance = d;
                best = {group, player};
            }
        }
    return best;
}

TEST(GomokuArt, EachTurnSignShowsTheStoneItsPlayerPlaysInItsLevelGroup) {
    for (int32_t group = 0; group < disc::kGomokuGroups; ++group)
        for (int32_t player : {1, 2})
            for (const char* won : {"", ".won"}) {
                const std::string name = "gomoku.sign." + std::string(kGroupNames[group]) + "." + std::to_string(player) + won;
                const disc::TRgbaImage sign = RenderNamed(name);
                ASSERT_FALSE(sign.pixels.empty()) << name;
                // The stone sits at (18, 30% of the height) on the sign board.
                EXPECT_EQ(NearestStone(PixelAt(sign, 18, sign.height * 3 / 10)), std::make_pair(group, player)) << name;
            }
}

// The disc's sign animations hold the sign of their own level group: the Monkey's first ones
// (25101-25107) levels 1-5, its scene-2 ones (25108-25113) levels 6-8, the Turtle and Frog's
// levels 9-10.
TEST(GomokuArt, TheSignAnimationsOfEachLevelGroupHoldThatGroupsSign) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile(std::string(TSQ_SOURCE_DIR) + "/disc/gomoku/content.txt");
    std::istringstream content(std::string(bytes.begin(), bytes.end()));
    std::map<int32_t, std::string> spriteDrawing;
    std::map<int32_t, std::vector<int32_t>> signCels; // anim id -> the sign pictures of its frames
    const std::regex sprite(R"(^sprite (\d+) gomoku (gomoku\.sign\.\S+))");
    const std::regex anim(R"(^anim (\d+))");
    const std::regex cel(R"((\d+)@)");
    std::string line;
    int32_t currentAnim = 0;
    while (std::getline(content, line)) {
        std::smatch m;
        if (std::regex_search(line, m, sprite)) {
            spriteDrawing[std::stoi(m[1])] = m[2];
        } else if (std::regex_search(line, m, anim)) {
            currentAnim = std::stoi(m[1]);
        } else if (line == "end") {
            currentAnim = 0;
        } else if (currentAnim != 0) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), cel); it != std::sregex_iterator(); ++it) {
                const int32_t id = std::stoi((*it)[1]);
                if (spriteDrawing.count(id))
                    signCels[currentAnim].push_back(id);
            }
        }
    }
    auto groupOf = [](int32_t animId) { return animId >= 28000 ? 2 : animId >= 25108 ? 1 : 0; };
    for (int32_t id : {25101, 25102, 25103, 25104, 25106, 25107, 25108, 25109, 25110, 25111, 25112, 25113, 28008, 28009, 28040,
                       28041, 28043, 28044}) {
        SCOPED_TRACE(id);
        ASSERT_FALSE(signCels[id].empty()) << "the animation holds no sign";
        const std::string group = std::string(".") + kGroupNames[groupOf(id)] + ".";
        for (int32_t picture : signCels[id])
            EXPECT_NE(spriteDrawing[picture].find(group), std::string::npos) << picture << " is " << spriteDrawing[picture];
    }
}

} // namespace
