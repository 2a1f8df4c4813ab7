#pragma once
// Pixel operations on the rows of 8-bit DIBs, with plain memory copies and no GDI: opaque and
// transparent copies (a source byte of 0 leaves the destination alone), fills, and plotting a
// monochrome bitmap as one palette index. Every operation clips to both the source and the
// destination, so no caller can make it read or write outside a bitmap.
//
// A row step is the signed byte distance from a row to the next one down the picture: -stride for
// a bottom-up DIB, +stride for a top-down one. Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/Geometry.h"

class CDibBits;
class CBitmap;

// A copy of `bytes` bytes in the form of memcpy/memmove.
using TCopyRoutine = void* (*)(void* destination, const void* source, size_t bytes);
using TRowCopier = void (*)(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep,
                            int32_t width, int32_t rows, int32_t bytesPerPixel, TCopyRoutine copy);

inline constexpr int32_t kCopyOpaque = 0;
inline constexpr int32_t kCopyTransparent = 1;

// Every row of width * bytesPerPixel bytes copied with `copy`.
void CopyRows(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep, int32_t width,
              int32_t rows, int32_t bytesPerPixel, TCopyRoutine copy);
// One byte per pixel; runs of non-zero source bytes are copied, zero bytes skipped.
void CopyRowsTransparent(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep,
                         int32_t width, int32_t rows, int32_t bytesPerPixel, TCopyRoutine copy);

// Indexed by the copy mode.
extern const TRowCopier gRowCopiers[2];

// The signed distance from one picture row to the next one down.
ptrdiff_t RowStep(const CDibBits& dib);

// Clips the destination rectangle (destination, size) to bounds and moves the source point by
// the same amount; the size may become zero or negative.
void ClipCopyRect(TPoint& source, TPoint& destination, TExtent& size, const TRect& bounds);

// Copies the rectangle (sourcePoint, size) of `source` so that its top-left lands on
// destinationPoint of `destination`. Clipped to both bitmaps; source and destination may be the
// same DIB, overlapping in any direction. Both DIBs must have the same depth (8 bits for mode 1);
// other combinations copy nothing.
void CopyBits(const CDibBits& source, TPoint sourcePoint, TExtent size, CDibBits& destination, TPoint destinationPoint,
              int32_t mode);

// Fills the part of (x, y, width, height) inside the DIB with value.
void FillBits(CDibBits& dib, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t value);

// Writes value into an 8-bit destination wherever the monochrome bitmap has a set bit (most
// significant bit first). The plotted area, (x, y, width, height) on the destination, is clipped
// to the destination's (destinationWidth, destinationHeight) and to the bitmap's own size.
// False when the bitmap's bits cannot be read.
bool PlotMonoBitmap(const CBitmap& bitmap, uint8_t* destinationRow0, ptrdiff_t destinationStep, int32_t destinationWidth,
                    int32_t destinationHeight, int32_t x, int32_t y, uint8_t value, int32_t width, int32_t height);
