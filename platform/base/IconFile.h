#pragma once
// Icon and cursor files (.ico, .cur: an ICONDIR, then one DIB image per entry with its AND mask).
// The program's icons and cursors by file, the cursor files on the machine and the frames of
// animated cursors are all read here.
//
// Contract
// - Pixels are 0xAARRGGBB, rows top-down; alpha 0 is transparent.
// - Images of 1, 4, 8, 24 and 32 bits per pixel, uncompressed, at most 256 by 256. A 32-bit image
//   with any alpha carries its own transparency; every other image uses its AND mask.
// - The decoders answer false for anything else; a file cut short throws the reader's end of file
//   (CFileException).

#include "platform/base/ByteReader.h"

#include <cstdint>
#include <vector>

namespace platform {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // row by row from the top; alpha 0 is transparent
};

// One DIB image of an icon or cursor entry: header, colour table, colour bits, then the AND mask.
bool DecodeDibImage(ByteReader r, IconImage* out);
// An icon (type 1) or cursor (type 2) file: its first entry. Icons get a centred hot spot; a hot
// spot outside the image is refused.
bool DecodeIconFile(ByteReader r, IconImage* image, int* hotX, int* hotY);

// One image as an icon file, or as a cursor file with that hot spot: 32 bits per pixel with its
// alpha, and an AND mask marking the pixels of alpha 0. The image is 1 to 256 pixels each way
// with as many pixels as its size says (else std::invalid_argument).
std::vector<uint8_t> EncodeIconFile(const IconImage& image);
std::vector<uint8_t> EncodeCursorFile(const IconImage& image, int hotX, int hotY);

} // namespace platform
