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
    int64_t offBits = -1;        // -1: right after the colour table
    int64_t bitsBytes = -1;      // -1: row bytes x height
    int64_t length = -1;         // -1: the whole file; else cut to this many bytes
    std::string signature = "BM";
    // Pixel value at (x, y), y from the top; colour i of the table is (i, 255 - i, i / 2).
    uint8_t (*pixel)(int x, int y) = [](int x, int y) { return static_cast<uint8_t>(x + 16 * y); };
};

std::vector<uint8_t> MakeBmp(const TBmpFileLayout& spec);
