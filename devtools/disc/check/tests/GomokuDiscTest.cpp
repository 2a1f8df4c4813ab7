// The built disc's Gomoku pictures and animations as the screen uses them: the board pictures'
// lines cross at the screen's intersections after quantising, the Geisha's hand is where the
// computer's stone starts its flight, and the removal animations surround the point they are
// played at.

#include "devtools/disc/GomokuArt.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "platform/base/ByteReader.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

namespace {

class GomokuDisc : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveInfo cd;
        cd.letter = 'D';
        cd.type = DRIVE_CDROM;
        cd.hostFolder = TSQ_DISC_DIR;
        mMachine->MountDrive(cd);
        mLibrary = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
    }

    std::vector<uint8_t> Bytes(uint32_t type, int32_t id) {
        std::unique_ptr<TResourceHandle> handle(mLibrary->OpenResource(type, id));
        TLockGuard guard(handle.get());
        const uint8_t* data = static_cast<const uint8_t*>(handle->Data());
        return std::vector<uint8_t>(data, data + handle->Size());
    }

    struct TIndexed {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        uint8_t At(int32_t x, int32_t y) const {
            return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y * width + x)];
        }
    };
    TIndexed Picture(int32_t id) {
        const std::vector<uint8_t> bytes = Bytes('IMG ', id);
        TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
        decoder.SetBase(bytes.data());
        TIndexed out{decoder.Width(), decoder.Height(), std::vector<uint8_t>(size_t(decoder.Width() * decoder.Height()))};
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

TEST_F(GomokuDisc, EveryBoardPicturesLinesCrossAtTheScreensCentres) {
    const std::vector<uint8_t> palette = Bytes('PAL ', 24000);
    ASSERT_GE(palette.size(), 18u + 256 * 3);
    for (int32_t group = 0; group < disc::kGomokuGroups; ++group) {
        for (int32_t size = 9; size <= 18; ++size) {
            const int32_t id = disc::GomokuBoardPicture(group, size);
            const TIndexed board = Picture(id);
            disc::TRgbaImage image{board.width, board.height, {}};
            for (uint8_t index : board.pixels) {
                const uint8_t* rgb = palette.data() + 18 + 3 * index;
                image.pixels.push_back(0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
            }
            const auto faults = disc::GomokuBoardLineFaults(image, group, size);
            EXPECT_TRUE(faults.empty()) << "picture " << id << ": " << faults.size() << " faults, the first: " << faults[0];
        }
    }
}

TEST_F(GomokuDisc, TheGeishasHandIsWhereTheStoneLeavesFrom) {
    struct Reach {
        int32_t anim;
        TPoint hand;
    };
    for (const Reach& reach : {Reach{26000, {424, 261}}, Reach{26036, {386, 362}}, Reach{26045, {376, 272}}}) {
        SCOPED_TRACE(reach.anim);
        const TAnimData anim = Anim(reach.anim);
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
    for (int32_t id = 29000; id <= 29002; ++id) {
        const TAnimData anim = Anim(id);
        ASSERT_GT(anim.FrameCount(), 1) << id;
        for (int32_t frame = 0; frame < anim.FrameCount(); ++frame) {
            for (int32_t i = 0; i < anim.celsPerFrame; ++i) {
                const TAnimCel& cel = anim.CelsOf(frame)[i];
                const TIndexed picture = Picture(cel.pictureId);
                EXPECT_NEAR(cel.x + picture.width / 2, 390, 1) << id << " frame " << frame;
                EXPECT_NEAR(cel.y + picture.height / 2, 220, 1) << id << " frame " << frame;
            }
        }
    }
}

} // namespace
