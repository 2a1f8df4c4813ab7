// The built disc's Gomoku pictures and animations as the screen uses them: the board pictures'
// lines cross at the screen's intersections after quantising, the Geisha's hand is where the
// computer's stone starts its flight, and the removal animations surround the point they are
// played at.

#include "devtools/disc/GomokuArt.h"
#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "platform/base/ByteReader.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

namespace {

class GomokuDisc : public ::testing::Test {
protected:
    void SetUp() override { mLibrary = built_disc::MountAndOpen(mMachine.Get()); }

    std::vector<uint8_t> Bytes(uint32_t type, int32_t id) { return built_disc::ResourceBytes(*mLibrary, type, id); }

    struct TIndexed {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        TPoint origin; // added to the point the picture is placed at
        uint8_t At(int32_t x, int32_t y) const {
            return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y * width + x)];
        }
    };
    TIndexed Picture(int32_t id) {
        const std::vector<uint8_t> bytes = Bytes('IMG ', id);
        TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
        decoder.SetBase(bytes.data());
        TIndexed out{decoder.Width(), decoder.Height(), std::vector<uint8_t>(size_t(decoder.Width() * decoder.Height())),
                     decoder.Origin()};
        decoder.DecodeAll(out.pixels.data(), decoder.Width());
        return out;
    }

    TAnimData Anim(int32_t id) {
        const std::vector<uint8_t> bytes = Bytes('ANIM', id);
        return DecodeAnim(platform::ByteReader(bytes.data(), bytes.size(), "ANIM"), true);
    }

    platform::ScopedTestMachine mMachine;
    TRefPtr<TElfLibrary> mLibrary;
};

// The screen puts each board picture at its origin: the picture fills the screen from its corner,
// and its lines cross where the screen's geometry puts the intersections.
TEST_F(GomokuDisc, EveryBoardPictureFillsTheScreenWithItsLinesAtTheScreensCentres) {
    const std::vector<uint8_t> palette = Bytes('PAL ', 24000);
    ASSERT_GE(palette.size(), 18u + 256 * 3);
    for (int32_t group = 0; group < kGomokuLevelGroups; ++group) {
        for (int32_t size = kGomokuSmallestBoard; size <= kGomokuLargestBoard; ++size) {
            const TGomokuBoardGeometry& geometry = kGomokuBoardGeometry[size - kGomokuSmallestBoard];
            const TPoint at = geometry.origin[group];
            const int32_t id = kGomokuBoardPictureBase[group] + size - kGomokuSmallestBoard;
            const TIndexed board = Picture(id);
            EXPECT_EQ(at.x + board.origin.x, 0) << id;
            EXPECT_EQ(at.y + board.origin.y, 0) << id;
            EXPECT_GE(board.width, 640) << id;
            EXPECT_GE(board.height, 480) << id;
            // The screen as the picture paints it.
            disc::TRgbaImage screen{640, 480, std::vector<uint32_t>(640 * 480, 0xFFFFFFFF)};
            for (int32_t y = 0; y < 480; ++y) {
                for (int32_t x = 0; x < 640; ++x) {
                    const uint8_t* rgb = palette.data() + 18 + 3 * board.At(x - at.x - board.origin.x, y - at.y - board.origin.y);
                    screen.pixels[size_t(y * 640 + x)] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                }
            }
            const auto faults = disc::GomokuBoardLineFaults(screen, at, geometry.cell, size);
            EXPECT_TRUE(faults.empty()) << "picture " << id << ": " << faults.size() << " faults, the first: " << faults[0];
        }
    }
}

TEST_F(GomokuDisc, TheGeishasHandIsWhereTheStoneLeavesFrom) {
    for (const TGomokuHandPoint& reach : kGomokuGeishaHands) {
        SCOPED_TRACE(reach.animId);
        const TAnimData anim = Anim(reach.animId);
        ASSERT_GT(anim.FrameCount(), 0);
        // In the first frame an arm cel (not the body) covers the point with an opaque pixel.
        bool covered = false;
        const TAnimCel* cels = anim.CelsOf(0);
        for (int32_t i = 1; i < anim.celsPerFrame; ++i) {
            const TIndexed cel = Picture(cels[i].pictureId);
            covered = covered || cel.At(reach.hand.x - cels[i].x, reach.hand.y - cels[i].y) != 0;
        }
        EXPECT_TRUE(covered);
        EXPECT_GE(anim.frames[0].duration, 500) << "she still reaches while the stone sets off";
    }
}

TEST_F(GomokuDisc, TheRemovalAnimationsSurroundThePointTheyArePlayedAt) {
    // Played at the stone's centre less (390, 220): every cel's middle is at (390, 220).
    for (int32_t id : kGomokuRemovalAnims) {
        const TAnimData anim = Anim(id);
        ASSERT_GT(anim.FrameCount(), 1) << id;
        for (int32_t frame = 0; frame < anim.FrameCount(); ++frame) {
            for (int32_t i = 0; i < anim.celsPerFrame; ++i) {
                const TAnimCel& cel = anim.CelsOf(frame)[i];
                const TIndexed picture = Picture(cel.pictureId);
                EXPECT_NEAR(cel.x + picture.width / 2, kGomokuRemovalAnimOffset.x, 1) << id << " frame " << frame;
                EXPECT_NEAR(cel.y + picture.height / 2, kGomokuRemovalAnimOffset.y, 1) << id << " frame " << frame;
            }
        }
    }
}

} // namespace
