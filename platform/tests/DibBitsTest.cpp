// The colours of deep pixels: channels narrower than 8 bits widened, wider ones cut to their top.
#include "platform/gdi/DibBits.h"

#include <gtest/gtest.h>

namespace {

COLORREF ColorOf(WORD bitCount, DWORD compression, std::vector<DWORD> masks, uint32_t value) {
    BITMAPINFOHEADER h;
    h.biBitCount = bitCount;
    h.biCompression = compression;
    platform::DibChannelMasks channels;
    std::string why;
    EXPECT_TRUE(platform::DibMasksFor(h, masks.empty() ? nullptr : masks.data(), &channels, &why)) << why;
    uint8_t row[4];
    for (int i = 0; i < 4; ++i)
        row[i] = static_cast<uint8_t>(value >> (8 * i));
    return platform::DibPixelColor(channels, bitCount, row, 0);
}

TEST(DibBitsTest, ChannelsAreWidenedByRepeatingTheirBitsOrCutToTheirTopEight) {
    // 5-5-5: 16 of 31 is 132 (10000 then 100), 31 is 255, 1 is 8.
    EXPECT_EQ(ColorOf(16, BI_RGB, {}, 16u << 10 | 31u << 5 | 1u), RGB(132, 255, 8));
    // 5-6-5: green's 6 bits, 32 of 63, give 130.
    EXPECT_EQ(ColorOf(16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 32u << 5), RGB(0, 130, 0));
    // 10-10-10 in 32 bits: the top 8 of each.
    EXPECT_EQ(ColorOf(32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFu << 20 | 0x200u << 10 | 0x0FFu),
              RGB(255, 128, 63));
    // One-bit channels are all or nothing; an empty mask reads 0.
    EXPECT_EQ(ColorOf(16, BI_BITFIELDS, {0x4, 0x2, 0}, 0x6), RGB(255, 255, 0));
    // 24 bits are blue, green, red in memory.
    EXPECT_EQ(ColorOf(24, BI_RGB, {}, 0x123456), RGB(0x12, 0x34, 0x56));
}

TEST(DibBitsTest, MasksAreRefusedForOtherDepthsAndCompressions) {
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    platform::DibChannelMasks out;
    for (auto [bits, compression] : {std::pair<WORD, DWORD>{8, BI_RGB}, {24, BI_BITFIELDS}, {16, BI_RLE8}, {32, 4}}) {
        BITMAPINFOHEADER h;
        h.biBitCount = bits;
        h.biCompression = compression;
        std::string why;
        EXPECT_FALSE(platform::DibMasksFor(h, masks, &out, &why)) << bits << " " << compression;
        EXPECT_FALSE(why.empty());
    }
    BITMAPINFOHEADER h;
    h.biBitCount = 16;
    h.biCompression = BI_BITFIELDS;
    EXPECT_FALSE(platform::DibMasksFor(h, nullptr, &out, nullptr)) << "masks are needed";
}

} // namespace
