/*
 * Builds .bmp files in memory, byte by byte, so that a test can put a wrong value in nearly any
 * field. MakeBmp makes the information header, colour table and bits separately, because the file
 * header in front of them needs their sizes, then joins them and cuts or pads the result last.
 * DeepRows makes rows that can be passed to MakeBmp as its ready-made bits. Both write numbers
 * through Put.
 */
#include "setup/installer/tests/support/BmpFixture.h"

#include <algorithm>

namespace {

// Writes the low byte first and drops what does not fit: 0x0304 in 2 bytes gives 04 03. A negative
// number cast to unsigned keeps its two's complement bytes.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<uint8_t> MakeBmp(const TBmpFileLayout& s) {
    std::vector<uint8_t> header;
    Put(header, s.headerSize, 4);
    if (s.headerSize == 12) {
        Put(header, static_cast<uint16_t>(s.width), 2);
        Put(header, static_cast<uint16_t>(s.height), 2);
        Put(header, s.planes, 2);
        Put(header, s.bitCount, 2);
    } else {
        Put(header, static_cast<uint32_t>(s.width), 4);
        Put(header, static_cast<uint32_t>(s.height), 4);
        Put(header, s.planes, 2);
        Put(header, s.bitCount, 2);
        Put(header, s.compression, 4);
        Put(header, 0, 4);
        Put(header, 2835, 4);
        Put(header, 2835, 4);
        Put(header, s.clrUsed, 4);
        Put(header, 0, 4);
        if (s.headerSize >= 52)
            for (uint32_t mask : s.masks)
                Put(header, mask, 4);
        // Pads a longer header but never shortens it: with three masks, a size of 108 adds 56
        // bytes after the first 52, while a size below 40 is declared over 40 bytes that are still
        // written.
        header.resize(std::max<size_t>(header.size(), s.headerSize), 0xEE);
        if (s.headerSize == 40)
            for (uint32_t mask : s.masks)
                Put(header, mask, 4);
    }
    std::vector<uint8_t> table;
    const uint32_t entries = s.table.empty() ? s.tableEntries : static_cast<uint32_t>(s.table.size());
    for (uint32_t i = 0; i < entries; ++i) {
        // Entry 10 becomes 0x0AF505: red 10, green 245, blue 5.
        const uint32_t ramp =
            uint32_t{static_cast<uint8_t>(i)} << 16 | uint32_t{static_cast<uint8_t>(255 - i)} << 8 | static_cast<uint8_t>(i / 2);
        const uint32_t c = s.table.empty() ? ramp : s.table[i];
        table.push_back(static_cast<uint8_t>(c));       // blue
        table.push_back(static_cast<uint8_t>(c >> 8));  // green
        table.push_back(static_cast<uint8_t>(c >> 16)); // red
        if (s.headerSize != 12)
            table.push_back(0);
    }
    const int bpp = s.bitCount == 0 ? 8 : s.bitCount;
    // Rounds a row up to whole 4-byte units: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 = 2
    // units, 8 bytes. The 64-bit product keeps a huge width from overflowing, and a negative width
    // counts as 0.
    const int64_t rowBytes = (static_cast<int64_t>(bpp) * std::max(s.width, 0) + 31) / 32 * 4;
    std::vector<uint8_t> bits = s.bits;
    // A damaged size is not written out whole: a few rows of at most 4096 bytes stand for it.
    const int rows = !s.bits.empty() ? 0 : rowBytes > 4096 ? 1 : std::min(std::max(s.height, 0), 64);
    for (int row = rows - 1; row >= 0; --row) { // bottom-up
        std::vector<uint8_t> line(static_cast<size_t>(std::min<int64_t>(rowBytes, 4096)), 0);
        if (bpp == 8)
            for (int x = 0; x < std::min<int64_t>(s.width, static_cast<int64_t>(line.size())); ++x)
                line[static_cast<size_t>(x)] = s.pixel(x, row);
        bits.insert(bits.end(), line.begin(), line.end());
    }
    if (s.bitsBytes >= 0)
        bits.resize(static_cast<size_t>(s.bitsBytes), 0x77);
    const int64_t offBits = s.offBits >= 0 ? s.offBits : static_cast<int64_t>(14 + header.size() + table.size());
    std::vector<uint8_t> out;
    out.insert(out.end(), s.signature.begin(), s.signature.end());
    out.resize(2);
    // The size field is the offset plus the bits, 1078 + 8 = 1086 for the default layout. It is
    // not adjusted to a length cut below, so a shortened file still declares its full size.
    Put(out, static_cast<uint64_t>(offBits) + bits.size(), 4);
    Put(out, 0, 4);
    Put(out, static_cast<uint64_t>(offBits), 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), table.begin(), table.end());
    // The bits go to bfOffBits, unless that lies far out (a damaged offset): then right here.
    if (offBits <= 65536)
        out.resize(static_cast<size_t>(offBits), 0);
    out.insert(out.end(), bits.begin(), bits.end());
    if (s.length >= 0)
        out.resize(static_cast<size_t>(s.length));
    return out;
}

std::vector<uint8_t> DeepRows(int bitsPerPixel, int width, int height, uint32_t (*color)(int x, int y),
                              const std::vector<uint32_t>& givenMasks) {
    std::vector<uint32_t> masks = givenMasks;
    if (masks.empty())
        masks =
            bitsPerPixel == 16 ? std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F} : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF};
    // Each channel's top bits go into its mask.
    auto place = [](uint32_t value8, uint32_t mask) {
        int shift = 0, bits = 0;
        // The test for a zero mask keeps this loop from running forever; such a channel then has 0
        // bits and adds nothing to the pixel.
        while (mask && !((mask >> shift) & 1))
            ++shift;
        while ((mask >> (shift + bits)) & 1)
            ++bits;
        // For mask 0x03E0, shift and bits are both 5: a green of 255 becomes 255 >> 3 = 31, then
        // 31 << 5 = 0x03E0. Channels wider than 8 bits are shifted up instead.
        return bits >= 8 ? (value8 << (bits - 8)) << shift : (value8 >> (8 - bits)) << shift;
    };
    const size_t rowBytes = (static_cast<size_t>(bitsPerPixel) * static_cast<size_t>(width) + 31) / 32 * 4;
    std::vector<uint8_t> out;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = color(x, y);
            const uint32_t value = place(c >> 16 & 0xFF, masks[0]) | place(c >> 8 & 0xFF, masks[1]) | place(c & 0xFF, masks[2]);
            Put(row, value, bitsPerPixel / 8);
        }
        row.resize(rowBytes, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
