/*
 * Turns packed DIB data into forms the blitter can use. For 16-, 24- and 32-bit pixels a caller
 * first gets channel masks from DibMasksFor, then passes them with each row to DibPixelColor,
 * which reads one pixel and scales its channels to 8 bits. Run-length pictures go through
 * ExpandRle, a loop over two-byte commands that moves a cursor and checks each command's bounds
 * before drawing. No state is kept between calls.
 */
#include "platform/gdi/DibBits.h"

#include <bit>

namespace platform {
namespace {

bool Refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

// Shifts the mask down to bit 0; a single run is then all ones, so adding 1 shares no bit with it.
// 0x03E0 becomes 0x1F, and 0x1F & 0x20 is 0. 0x05 fails because 5 & 6 is 4. For a full 32-bit mask
// the addition wraps to 0 and passes.
bool OneRun(DWORD mask) {
    // countr_zero of 0 is 32, and a shift by 32 is undefined, so an empty mask has to leave first.
    if (mask == 0)
        return true;
    const DWORD run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

uint8_t Channel(DWORD value, DWORD mask) {
    if (mask == 0)
        return 0;
    const int bits = std::popcount(mask);
    const DWORD v = (value & mask) >> std::countr_zero(mask);
    if (bits >= 8)
        return static_cast<uint8_t>(v >> (bits - 8));
    DWORD wide = 0;
    int filled = 0;
    // Repeats the channel's bits until at least 8 are filled, then drops the surplus low ones. A
    // 5-bit 16 becomes 16 * 32 + 16 = 528 over 10 bits, and 528 >> 2 gives 132. The mask is not
    // empty here, so `bits` is at least 1 and the loop ends.
    for (; filled < 8; filled += bits)
        wide = (wide << bits) | v;
    return static_cast<uint8_t>(wide >> (filled - 8));
}

} // namespace

bool DibMasksFor(const BITMAPINFOHEADER& h, const DWORD* given, DibChannelMasks* out, std::string* why) {
    const int bpp = h.biBitCount;
    if (h.biCompression == BI_RGB) {
        if (bpp == 16)
            *out = {0x7C00, 0x03E0, 0x001F};
        else if (bpp == 24 || bpp == 32)
            *out = {0xFF0000, 0x00FF00, 0x0000FF};
        else
            return Refuse(why, "pixels of that depth have no colour masks");
        return true;
    }
    if (h.biCompression != BI_BITFIELDS)
        return Refuse(why, "pixels of that compression have no colour masks");
    if (bpp != 16 && bpp != 32)
        return Refuse(why, "colour masks are given for a depth other than 16 or 32 bits");
    if (!given)
        return Refuse(why, "the colour masks are missing");
    const DibChannelMasks masks = {given[0], given[1], given[2]};
    // The masks are checked in a local copy, so a refusal at the second or third leaves *out
    // untouched.
    for (DWORD mask : {masks.red, masks.green, masks.blue}) {
        if (!OneRun(mask))
            return Refuse(why, "a colour mask is not one run of bits");
        if (bpp == 16 && mask > 0xFFFF)
            return Refuse(why, "a colour mask lies outside the 16 bits of a pixel");
    }
    *out = masks;
    return true;
}

COLORREF DibPixelColor(const DibChannelMasks& masks, int bitsPerPixel, const uint8_t* row, int x) {
    const int bytes = bitsPerPixel / 8;
    const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bytes);
    DWORD value = 0;
    // Pixel bytes are stored low byte first, so a 24-bit pixel 10 20 30 (hex) reads as 0x302010,
    // with red 0x30 under the BI_RGB masks.
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<DWORD>(p[i]) << (8 * i);
    return RGB(Channel(value, masks.red), Channel(value, masks.green), Channel(value, masks.blue));
}

bool ExpandRle(const BITMAPINFOHEADER& h, std::span<const uint8_t> stream, ExpandedRle* out, size_t* used, std::string* why) {
    const bool rle8 = h.biCompression == BI_RLE8 && h.biBitCount == 8;
    const bool rle4 = h.biCompression == BI_RLE4 && h.biBitCount == 4;
    if (!rle8 && !rle4)
        return Refuse(why, "the compression does not go with the depth");
    if (h.biWidth <= 0 || h.biHeight <= 0)
        return Refuse(why, "a compressed picture must be stored bottom-up with a width");
    const size_t width = static_cast<size_t>(h.biWidth);
    const size_t height = static_cast<size_t>(h.biHeight);
    // Built in a local and moved to *out at the end mark, so a stream refused halfway leaves the
    // caller's picture alone.
    ExpandedRle picture;
    if (out) {
        if (width * height > kMaxExpandedRle)
            return Refuse(why, "the picture is too large to expand");
        picture.width = h.biWidth;
        picture.height = h.biHeight;
        picture.pixels.assign(width * height, 0);
        picture.drawn.assign(width * height, 0);
    }
    // Sets a pixel the stream gives (only the check: nothing to set).
    auto put = [&](size_t x, size_t y, uint8_t value) {
        if (out) {
            picture.pixels[y * width + x] = value;
            picture.drawn[y * width + x] = 1;
        }
    };
    size_t x = 0, y = 0, pos = 0;
    while (true) {
        // pos advances only past bytes already checked, so it stays at or below stream.size() and
        // the unsigned subtraction cannot wrap. The same holds for width - x below, since x never
        // passes width.
        if (stream.size() - pos < 2)
            return Refuse(why, "the compressed bits end before their end mark");
        const uint8_t count = stream[pos];
        const uint8_t value = stream[pos + 1];
        pos += 2;
        if (count > 0) {
            if (y >= height)
                return Refuse(why, "a run lies above the top row");
            if (count > width - x)
                return Refuse(why, "a run reaches past the end of its row");
            // RLE4 runs alternate the byte's two nibbles, the high one first.
            for (size_t i = 0; i < count; ++i)
                put(x + i, y, rle8 ? value : static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F));
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            // y may rest at height after the last row's end of line, ready for the end mark, but a
            // further end of line is refused.
            if (y >= height)
                return Refuse(why, "an end of line lies above the top row");
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            if (used)
                *used = pos;
            if (out)
                *out = std::move(picture);
            return true;
        case 2: { // jump
            if (stream.size() - pos < 2)
                return Refuse(why, "the compressed bits end inside a jump");
            const size_t dx = stream[pos];
            const size_t dy = stream[pos + 1];
            pos += 2;
            if (dx > width - x)
                return Refuse(why, "a jump reaches past the end of its row");
            // A jump may land exactly on height; drawing from there is refused by the run checks.
            if (dy > height - y)
                return Refuse(why, "a jump reaches above the top row");
            x += dx;
            y += dy;
            break;
        }
        default: { // a literal run of `value` pixels, padded to a 16-bit boundary
            // Values 0 to 2 are commands, so a literal run has 3 to 255 pixels. Five RLE4 pixels
            // take 3 bytes and one byte of padding, and pos moves on by 4.
            const size_t bytes = rle8 ? value : (value + 1u) / 2;
            if (stream.size() - pos < bytes + bytes % 2)
                return Refuse(why, "the compressed bits end inside a literal run");
            if (y >= height)
                return Refuse(why, "a literal run lies above the top row");
            if (value > width - x)
                return Refuse(why, "a literal run reaches past the end of its row");
            for (size_t i = 0; i < value; ++i) {
                const uint8_t b = stream[pos + (rle8 ? i : i / 2)];
                put(x + i, y, rle8 ? b : static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            x += value;
            pos += bytes + bytes % 2;
            break;
        }
        }
    }
}

} // namespace platform
