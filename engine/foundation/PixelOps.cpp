/*
 * Copies, fills and stamps rectangles of pixels in bitmaps whose rows may run up or down in
 * memory. A bitmap copy is first clipped against both sides, then given a row order and a byte
 * copier that suit overlapping areas, and finally passed to the opaque or the transparent row
 * routine. The row routines do no clipping of their own and trust the pointers, steps and sizes
 * they are given. Fills and one-colour stamps clip for themselves and write directly.
 */
#include "engine/foundation/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/foundation/Dib.h"

void CopyRows(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep, int32_t width,
              int32_t rows, int32_t bytesPerPixel, TCopyRoutine copy) {
    const size_t bytes = size_t(width) * size_t(bytesPerPixel);
    for (int32_t r = 0; r < rows; ++r) {
        copy(destination, source, bytes);
        destination += destinationStep;
        source += sourceStep;
    }
}

namespace {

// The run copy of one row from column x on: zero bytes skipped, non-zero runs copied whole.
void CopyRowRuns(uint8_t* destination, const uint8_t* source, int32_t x, int32_t width, TCopyRoutine copy) {
    // Each turn handles one stretch of zeros or one run of other bytes. The row 0 0 5 6 0 7 leads
    // to two copies: 2 bytes at column 2 and 1 byte at column 5.
    while (x < width) {
        if (source[x] == 0) {
            // Skip transparent bytes a word at a time where whole words remain.
            while (width - x >= 8) {
                uint64_t word;
                // Copied into a local because source + x may have any alignment.
                std::memcpy(&word, source + x, 8);
                if (word != 0)
                    break;
                x += 8;
            }
            // Finishes the stretch byte by byte: the word loop stops at a word that may still
            // begin with zeros, or when fewer than 8 bytes remain.
            while (x < width && source[x] == 0)
                ++x;
            continue;
        }
        // The run ends at the next zero, or at the row end when there is none.
        const void* zero = std::memchr(source + x, 0, size_t(width - x));
        const int32_t end = zero ? int32_t(static_cast<const uint8_t*>(zero) - source) : width;
        copy(destination + x, source + x, size_t(end - x));
        x = end;
    }
}

} // namespace

void CopyRowsTransparent(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep,
                         int32_t width, int32_t rows, int32_t, TCopyRoutine copy) {
    for (int32_t r = 0; r < rows; ++r) {
        int32_t x = 0;
#if defined(__SSE2__)
        // Thirty-two pixels at a time: skipped when all are transparent, otherwise merged through
        // the zero mask. Each block of the source is read before its destination is written.
        const __m128i zero = _mm_setzero_si128();
        // Only whole blocks are handled here: a row of 70 pixels takes two and leaves 6 for
        // CopyRowRuns. Without SSE2, x stays 0 and that function does the whole row.
        for (; width - x >= 32; x += 32) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x + 16));
            const __m128i t0 = _mm_cmpeq_epi8(s0, zero);
            const __m128i t1 = _mm_cmpeq_epi8(s1, zero);
            // One bit for each pixel, set where the source is 0; -1 means that all 32 are
            // transparent.
            const int mask = _mm_movemask_epi8(t0) | (_mm_movemask_epi8(t1) << 16);
            if (mask == -1)
                continue;
            __m128i* out = reinterpret_cast<__m128i*>(destination + x);
            const __m128i d0 = _mm_loadu_si128(out);
            const __m128i d1 = _mm_loadu_si128(out + 1);
            // The mask byte is 0xFF where the source is 0, which keeps the destination byte there
            // and takes the source byte elsewhere.
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(t0, d0), _mm_andnot_si128(t0, s0)));
            _mm_storeu_si128(out + 1, _mm_or_si128(_mm_and_si128(t1, d1), _mm_andnot_si128(t1, s1)));
        }
#endif
        CopyRowRuns(destination, source, x, width, copy);
        destination += destinationStep;
        source += sourceStep;
    }
}

// CopyBits uses its mode as the index, so the order here must agree with the values of kCopyOpaque
// and kCopyTransparent.
const TRowCopier gRowCopiers[2] = {CopyRows, CopyRowsTransparent};

// The distance from one picture row to the next lower one. In a bottom-up bitmap that row comes
// earlier in memory, so a stride of 320 gives -320.
ptrdiff_t RowStep(const CDibBits& dib) { return dib.IsBottomUp() ? -ptrdiff_t(dib.Stride()) : ptrdiff_t(dib.Stride()); }

void ClipCopyRect(TPoint& source, TPoint& destination, TExtent& size, const TRect& bounds) {
    // Only the destination is tested; the source point moves along to keep the pixels paired. With
    // bounds.left 0, destination.x -3 and size.x 10, the result is destination.x 0, source.x 3
    // higher and size.x 7.
    if (destination.x < bounds.left) {
        const int32_t d = bounds.left - destination.x;
        destination.x += d;
        source.x += d;
        size.x -= d;
    }
    if (destination.y < bounds.top) {
        const int32_t d = bounds.top - destination.y;
        destination.y += d;
        source.y += d;
        size.y -= d;
    }
    // Comes after the left and top cuts, as it uses the moved point. A rectangle wholly outside
    // ends with a size of 0 or less, which callers must test for.
    if (destination.x + size.x > bounds.right)
        size.x = bounds.right - destination.x;
    if (destination.y + size.y > bounds.bottom)
        size.y = bounds.bottom - destination.y;
}

namespace {

void* PlainCopy(void* d, const void* s, size_t n) { return std::memcpy(d, s, n); }
void* SafeMove(void* d, const void* s, size_t n) { return std::memmove(d, s, n); }

} // namespace

void CopyBits(const CDibBits& source, TPoint sourcePoint, TExtent size, CDibBits& destination, TPoint destinationPoint,
              int32_t mode) {
    if (!source.Bits() || !destination.Bits() || (mode != kCopyOpaque && mode != kCopyTransparent))
        return;
    if (source.Depth() != destination.Depth() || source.Depth() % 8 != 0)
        return;
    // Transparency means a zero byte, which is a whole pixel only at 8 bits.
    if (mode == kCopyTransparent && source.Depth() != 8)
        return;
    ClipCopyRect(sourcePoint, destinationPoint, size, {0, 0, destination.Width(), destination.Height()});
    // The source is clipped alike: a rectangle reaching past the source copies only its inside.
    ClipCopyRect(destinationPoint, sourcePoint, size, {0, 0, source.Width(), source.Height()});
    if (size.x <= 0 || size.y <= 0)
        return;

    const int32_t bpp = source.Depth() / 8;
    // Two bitmap objects can share the same pixels, so the addresses are compared as well.
    const bool same = &source == &destination || source.Bits() == destination.Bits();
    ptrdiff_t sourceStep = RowStep(source);
    ptrdiff_t destinationStep = RowStep(destination);
    int32_t sourceRow = sourcePoint.y;
    int32_t destinationRow = destinationPoint.y;
    // Moving 5 rows from row 0 to row 2 copies 4 to 6 first, then 3 to 5, and so on. When rows
    // move up or stay level, top first is already right, and SafeMove deals with overlap within a
    // row.
    if (same && destinationPoint.y > sourcePoint.y) {
        // Rows moving down the picture are copied bottom row first, so none is overwritten before read.
        sourceRow += size.y - 1;
        destinationRow += size.y - 1;
        sourceStep = -sourceStep;
        destinationStep = -destinationStep;
    }
    const uint8_t* from = source.RowAddress(sourceRow) + ptrdiff_t(sourcePoint.x) * bpp;
    uint8_t* to = destination.RowAddress(destinationRow) + ptrdiff_t(destinationPoint.x) * bpp;

    if (same && mode == kCopyTransparent) {
        // The run scan reads bytes that an earlier run may have written: stage the source first.
        std::vector<uint8_t> staged(size_t(size.x) * size_t(size.y));
        // The staged rows lie in copy order, so after a reversal the bottom row comes first. The
        // destination step was reversed too, which keeps the rows matched.
        CopyRows(staged.data(), size.x, from, sourceStep, size.x, size.y, 1, PlainCopy);
        CopyRowsTransparent(to, destinationStep, staged.data(), size.x, size.x, size.y, 1, PlainCopy);
        return;
    }
    gRowCopiers[mode](to, destinationStep, from, sourceStep, size.x, size.y, bpp, same ? SafeMove : PlainCopy);
}

void FillBits(CDibBits& dib, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t value) {
    if (!dib.Bits() || dib.Depth() % 8 != 0 || width <= 0 || height <= 0)
        return;
    // Cutting to the bitmap first keeps every row address below inside it. The value goes into
    // each byte, not each pixel: 0x12 in a 16-bit bitmap gives 0x1212.
    const TRect area =
        TRect(x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)).Intersect({0, 0, dib.Width(), dib.Height()});
    if (area.IsEmpty())
        return;
    const int32_t bpp = dib.Depth() / 8;
    for (int32_t r = area.top; r < area.bottom; ++r)
        std::memset(dib.RowAddress(r) + ptrdiff_t(area.left) * bpp, value, size_t(area.Width()) * bpp);
}

bool PlotMonoBitmap(const CBitmap& bitmap, uint8_t* destinationRow0, ptrdiff_t destinationStep, int32_t destinationWidth,
                    int32_t destinationHeight, int32_t x, int32_t y, uint8_t value, int32_t width, int32_t height) {
    BITMAP info{};
    // False means that there was no destination or the bitmap's bits could not be read. A stamp
    // that lies wholly outside the destination still returns true.
    if (!destinationRow0 || !bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info) || info.bmWidthBytes <= 0 || info.bmHeight <= 0)
        return false;
    std::vector<uint8_t> bits(size_t(info.bmWidthBytes) * size_t(info.bmHeight));
    if (bitmap.GetBitmapBits(LONG(bits.size()), bits.data()) <= 0)
        return false;
    // Only pixels that exist on both sides are touched.
    width = std::min(width, int32_t(info.bmWidth));
    height = std::min(height, int32_t(info.bmHeight));
    // The limits are in stamp coordinates. With x = -3, drawing starts at stamp column 3; with x =
    // 15 and a destination 20 wide, it ends before column 5.
    const int32_t left = std::max(0, -x);
    const int32_t top = std::max(0, -y);
    const int32_t right = std::min<int64_t>(width, int64_t(destinationWidth) - x);
    const int32_t bottom = std::min<int64_t>(height, int64_t(destinationHeight) - y);
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* mono = bits.data() + size_t(row) * size_t(info.bmWidthBytes);
        uint8_t* out = destinationRow0 + destinationStep * (y + row) + x;
        // The leftmost pixel is the highest bit: column 10 is tested in byte 1 with the mask 0x20.
        // Clear bits leave the destination as it is.
        for (int32_t column = left; column < right; ++column)
            if (mono[column >> 3] & (0x80 >> (column & 7)))
                out[column] = value;
    }
    return true;
}
