#pragma once
// .bmp files for the picture tests, written field by field; each field can be set to a damaged
// value.

#include <cstdint>
#include <string>
#include <vector>

struct TBmpFileLayout {
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bitCount = 8;
    uint16_t planes = 1;
    uint32_t headerSize = 40; // 12 writes a core header; 108 or 124 pad the information header
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t tableEntries = 256; // colour-table entries written (3 bytes each for a core header)
    std::vector<uint32_t> table; // the colours (0xRRGGBB) written instead of tableEntries' ramp
    int64_t offBits = -1;        // -1: right after the colour table
    int64_t bitsBytes = -1;      // -1: row bytes x height
    int64_t length = -1;         // -1: the whole file; else cut to this many bytes
    std::string signature = "BM";
    // Pixel value at (x, y), y from the top; colour i of the table is (i, 255 - i, i / 2).
    uint8_t (*pixel)(int x, int y) = [](int x, int y) { return static_cast<uint8_t>(x + 16 * y); };
    // Red, green and blue masks: with 3 entries, written after a 40-byte header or inside a longer
    // one (at its byte 40).
    std::vector<uint32_t> masks;
    // The bits as given (a compressed stream, deep rows) instead of rows of `pixel`; bitsBytes and
    // length still cut them.
    std::vector<uint8_t> bits;
};

std::vector<uint8_t> MakeBmp(const TBmpFileLayout& spec);

// Rows of a 16-, 24- or 32-bit picture, bottom-up and padded to 4 bytes: each pixel the colour
// (0xRRGGBB) at (x, y), y from the top, put into the masks (16 bits: 5-5-5 when none are given;
// 24 and 32 bits: 8-8-8).
std::vector<uint8_t> DeepRows(int bitsPerPixel, int width, int height, uint32_t (*color)(int x, int y),
                              const std::vector<uint32_t>& masks = {});
