// The Nine Men's Morris boards on the built disc: every point of each range's table lies on a
// point drawn on that range's board, so a man sent to a point stands on the board's dot.

#include <gtest/gtest.h>

#include <cstdlib>

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "engine/foundation/ResourceLibrary.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmMove.h"
#include "games/morris/T9mmScene.h"
#include "platform/machine/Machine.h"

namespace morris_board_pictures {

constexpr uint32_t kPointInk = 0x3A2A1A; // the dot in the middle of every drawn point

class MorrisBoardPictures : public testing::Test {
protected:
    void SetUp() override {
        library = built_disc::MountAndOpen(machine.Get());
        library->AddRef();
        AddLibrary(library.Get());
        RegisterPictureLoaders();
        // The screen's palette: an 18-byte header, then RGB triples.
        std::vector<uint8_t> bytes(library->ResourceSize('PAL ', k9mmPalette));
        library->ReadResource('PAL ', k9mmPalette, bytes.data(), uint32_t(bytes.size()));
        for (size_t i = 0; i < 256 && 18 + i * 3 + 2 < bytes.size(); ++i)
            palette[i] = uint32_t(bytes[18 + i * 3]) << 16 | uint32_t(bytes[19 + i * 3]) << 8 | bytes[20 + i * 3];
    }
    void TearDown() override { RemoveAllLibraries(); }

    static bool Near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }

    platform::ScopedTestMachine machine;
    TRefPtr<TElfLibrary> library;
    uint32_t palette[256] = {};
};

TEST_F(MorrisBoardPictures, EveryTablePointLiesOnADrawnPoint) {
    for (int32_t range = 0; range < 3; ++range) {
        SCOPED_TRACE("range " + std::to_string(range));
        TPicture board(T9mmRangeResources(range).board);
        ASSERT_EQ(board.Width(), 640);
        ASSERT_EQ(board.Height(), 480);
        TLockGuard lock(board);
        ASSERT_NE(board.PixelAddress(), nullptr);
        const auto colourAt = [&](int32_t x, int32_t y) { return palette[board.Dib()->RowAddress(y)[x]]; };
        const T9mmBoardPoint* points = T9mmPointTable(range);
        for (int32_t p = 0; p < k9mmPointCount; ++p) {
            // The dot's middle and its four neighbours one pixel away.
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                EXPECT_TRUE(Near(colourAt(points[p].x + dx, points[p].y + dy), kPointInk))
                    << "point " << p << " at " << points[p].x + dx << "," << points[p].y + dy << " is " << std::hex
                    << colourAt(points[p].x + dx, points[p].y + dy);
        }
    }
}

} // namespace morris_board_pictures
