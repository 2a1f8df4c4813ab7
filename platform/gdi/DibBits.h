#pragma once
// The pixels of device-independent bitmaps beyond plain colour-table rows: the colours of 16-, 24-
// and 32-bit pixels, and the run-length encoded rows of 4- and 8-bit pictures. StretchDIBits draws
// through them; a picture reader checks a file with the same code before it accepts it.
//
// Contract
// - Pure functions over caller-owned bytes; nothing here reads outside the spans and rows given.
// - A failure answers false with the reason in `why` (when given) and leaves the outputs unset.

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Where the red, green and blue of a 16-, 24- or 32-bit pixel lie.
struct DibChannelMasks {
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
};

// The masks of a header's pixels: BI_RGB gives 5-5-5 at 16 bits and 8-8-8 at 24 and 32 bits;
// BI_BITFIELDS (16 or 32 bits only) takes the three masks in `given` (red, green, blue; null is
// refused). A mask must be one run of set bits inside the pixel's depth; an empty one reads 0.
// False for any other depth or compression.
bool DibMasksFor(const BITMAPINFOHEADER& header, const DWORD* given, DibChannelMasks* out, std::string* why);

// The colour of pixel x of a row of a picture of that depth (16, 24 or 32) and those masks. A
// channel of fewer than 8 bits is widened by repeating its bits (5 bits: 31 gives 255); one of
// more than 8 keeps its top 8. The row must hold pixel x.
COLORREF DibPixelColor(const DibChannelMasks& masks, int bitsPerPixel, const uint8_t* row, int x);

inline constexpr size_t kMaxExpandedRle = size_t{1} << 28;

// A run-length encoded picture expanded to one byte per pixel.
struct ExpandedRle {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // colour-table indices; rows bottom-up, width bytes each
    std::vector<uint8_t> drawn;  // the same layout: 1 where the stream gave the pixel, 0 where it skipped it
};

// Walks the BI_RLE8 or BI_RLE4 stream of a bottom-up picture of header's size (runs, end of line,
// jumps, literal runs padded to a 16-bit boundary, the end mark). Refused as damaged: a run,
// literal run or jump that reaches past the end of its row or past the top row, an end of line
// above the top row, a stream that ends before its end mark or inside a command, a header whose
// compression and depth do not go together or that is not bottom-up with a positive width, and an
// expansion of more than kMaxExpandedRle pixels. `out` may be null (only the check, which holds
// no pixels); `used` (may be null) receives the stream's length up to and including the end mark.
bool ExpandRle(const BITMAPINFOHEADER& header, std::span<const uint8_t> stream, ExpandedRle* out, size_t* used, std::string* why);

} // namespace platform
