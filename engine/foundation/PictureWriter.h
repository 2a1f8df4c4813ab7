#pragma once
// Writers of the picture and palette resource formats, producing what the readers of
// PictureSource.h read: test fixtures and the stand-in disc's library are made with them.
// Pixels are given top row first, `width` bytes per row.

#include <cstdint>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "platform/gdi/GdiTypes.h"

// One row in the run-length code: runs of 3 or more equal bytes, and every byte of 0xC0 or more,
// become (0xC0 | count, value) with count at most 63; other bytes stand for themselves.
std::vector<uint8_t> EncodeRleRow(const uint8_t* row, int32_t bytes);

struct TImgWriteOptions {
    TPoint origin;
    int32_t bytesPerRow = 0; // 0: the width; bytes past the width are written as 0
    uint32_t extraWord = 0;  // the 32-bit word at offset 48
    bool bigEndian = true;   // the engine library's byte order
};
std::vector<uint8_t> WriteImg(const uint8_t* pixels, int32_t width, int32_t height, const TImgWriteOptions& options = {});

// A ZSoft PCX image, 8 bits, one plane, little-endian; no palette is appended.
std::vector<uint8_t> WritePcx(const uint8_t* pixels, int32_t width, int32_t height, TPoint origin = {});

// Entry kinds: 1 RGB, 2 RGB + pad, 3 BGR, 4 BGR + pad.
std::vector<uint8_t> WritePal(const RGBQUAD* colours, int32_t count, int16_t kind = 1, bool bigEndian = true);
