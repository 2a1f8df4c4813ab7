/*
 * Stores 8-bit pixel rows and converts them to and from BMP bytes. EncodeBmp8 builds the whole
 * file in memory and DecodeBmp8 checks the header before it allocates pixels; SaveBmp8 and
 * LoadBmp8 add host file access around them. Decoding works on local objects and assigns the
 * results last, so a rejected file leaves the caller's surface and palette as they were.
 */
#include "platform/gdi/Surface.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

// Negative sizes count as 0. The pitch rounds up to a multiple of 4: width 5 gives (5 + 3) & ~3 =
// 8. mPixels is sized from mPitch and mHeight, so it must stay declared after them.
Surface8::Surface8(int width, int height)
        : mWidth(std::max(0, width)), mHeight(std::max(0, height)), mPitch((std::max(0, width) + 3) & ~3),
          mPixels(static_cast<size_t>(mPitch) * static_cast<size_t>(mHeight), 0) {}

uint8_t& Surface8::At(int x, int y) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        throw std::out_of_range("pixel outside the surface");
    return Row(y)[x];
}

uint8_t Surface8::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    return Row(y)[x];
}

void Surface8::Fill(uint8_t index) { std::fill(mPixels.begin(), mPixels.end(), index); }

// The far edges come from the unclipped x and y, so a part hanging off the left or top is cut, not
// shifted: x = -2 with w = 5 fills columns 0 to 2.
void Surface8::FillRect(int x, int y, int w, int h, uint8_t index) {
    int left = std::max(0, x);
    int top = std::max(0, y);
    int right = std::min(mWidth, x + w);
    int bottom = std::min(mHeight, y + h);
    // Without the right > left test, an empty width would turn negative and become a huge size_t
    // count.
    for (int row = top; row < bottom; ++row)
        if (right > left)
            std::memset(Row(row) + left, index, static_cast<size_t>(right - left));
}

bool Surface8::SamePixels(const Surface8& other) const {
    if (mWidth != other.mWidth || mHeight != other.mHeight)
        return false;
    // Compared row by row because padding can differ between equal pictures: Fill writes it,
    // FillRect does not.
    for (int y = 0; y < mHeight; ++y)
        if (std::memcmp(Row(y), other.Row(y), static_cast<size_t>(mWidth)) != 0)
            return false;
    return true;
}

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kColourTableSize = 256 * 4;

// Splits values by shifting, low byte first, so the output does not depend on the host's byte
// order: U32(0x12345678) appends 78 56 34 12.
class LeWriter {
public:
    explicit LeWriter(std::vector<uint8_t>& out) : mOut(out) {}
    void U8(uint8_t v) { mOut.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }

private:
    std::vector<uint8_t>& mOut;
};

} // namespace

std::vector<uint8_t> EncodeBmp8(const Surface8& surface, const Palette256& palette) {
    const uint32_t rowBytes = (static_cast<uint32_t>(surface.Width()) + 3) & ~3u;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(surface.Height());
    // 14 + 40 + 1024 = 1078 bytes come before the pixels, so a 640 x 480 picture makes a file of
    // 308278 bytes.
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + kColourTableSize;
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    LeWriter w(out);
    // BITMAPFILEHEADER
    w.U8('B');
    w.U8('M');
    w.U32(offset + imageSize);
    w.U16(0);
    w.U16(0);
    w.U32(offset);
    // BITMAPINFOHEADER
    w.U32(kInfoHeaderSize);
    w.S32(surface.Width());
    w.S32(surface.Height());
    w.U16(1); // planes
    w.U16(8); // bits per pixel
    w.U32(0); // BI_RGB
    w.U32(imageSize);
    w.S32(2835); // 72 dpi
    w.S32(2835);
    w.U32(256); // colours used
    w.U32(0);   // colours important: all
    for (const RGBColor& c : palette.entries) {
        w.U8(c.b);
        w.U8(c.g);
        w.U8(c.r);
        w.U8(0);
    }
    // The file starts with the bottom row. Each row gets 0 to 3 zero bytes to reach rowBytes,
    // computed from the width and not from the surface's pitch.
    for (int y = surface.Height() - 1; y >= 0; --y) {
        const uint8_t* row = surface.Row(y);
        out.insert(out.end(), row, row + surface.Width());
        out.insert(out.end(), rowBytes - static_cast<uint32_t>(surface.Width()), 0);
    }
    return out;
}

void DecodeBmp8(const std::vector<uint8_t>& bytes, Surface8* surface, Palette256* palette, const std::string& name) {
    ByteReader r(bytes, name);
    if (r.U8() != 'B' || r.U8() != 'M')
        r.Fail(CFileException::invalidFile, "not a bitmap");
    r.Skip(4); // file size: not trusted
    r.Skip(4); // reserved
    const uint32_t offset = r.U32LE();
    const uint32_t headerSize = r.U32LE();
    if (headerSize < kInfoHeaderSize)
        r.Fail(CFileException::invalidFile, "bitmap header too small");
    const int32_t width = r.S32LE();
    const int32_t height = r.S32LE();
    const uint16_t planes = r.U16LE();
    const uint16_t bits = r.U16LE();
    const uint32_t compression = r.U32LE();
    r.Skip(4 + 4 + 4); // image size, resolution
    uint32_t used = r.U32LE();
    r.Skip(4); // colours important
    constexpr int32_t kMaxSide = 16384;
    if (planes != 1 || bits != 8 || compression != 0)
        r.Fail(CFileException::invalidFile, "not an uncompressed 8-bit bitmap");
    // The lower bound on height also makes the negation below free of overflow.
    if (width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide)
        r.Fail(CFileException::invalidFile, "bitmap size out of range");
    // Zero means a full table. Larger counts are cut to 256, since an 8-bit pixel cannot reach
    // further entries; the pixels are found through offset, so the extra ones are skipped.
    if (used == 0 || used > 256)
        used = 256;
    // Longer headers are accepted and their extra fields skipped: with a 124-byte header the
    // colour table starts at byte 138.
    r.Seek(size_t{kFileHeaderSize} + headerSize);
    Palette256 pal;
    for (uint32_t i = 0; i < used; ++i) {
        pal.entries[i].b = r.U8();
        pal.entries[i].g = r.U8();
        pal.entries[i].r = r.U8();
        r.Skip(1);
    }
    // Tested once the table has been read, when the position is its end. A gap before the pixels
    // is allowed.
    if (offset < r.Tell())
        r.Fail(CFileException::invalidFile, "pixels overlap the colour table");
    const bool topDown = height < 0;
    const int h = topDown ? -height : height;
    const size_t rowBytes = (static_cast<size_t>(width) + 3) & ~size_t{3};
    r.Seek(offset);
    // The last row need not be padded. Checked before the surface is made, so a damaged size
    // cannot set aside memory for pixels the file does not hold.
    r.Require(rowBytes * static_cast<size_t>(h - 1) + static_cast<size_t>(width));
    Surface8 result(width, h);
    for (int i = 0; i < h; ++i) {
        // i counts rows as stored in the file. In a bottom-up picture 3 rows high, stored row 0
        // lands in y = 2.
        const int y = topDown ? i : h - 1 - i;
        // Seeking to each row's start steps over the padding, and nothing is read after the last
        // row's pixels, where padding may be absent.
        r.Seek(offset + rowBytes * static_cast<size_t>(i));
        r.Read(result.Row(y), static_cast<size_t>(width));
    }
    *surface = std::move(result);
    *palette = pal;
}

void SaveBmp8(const std::string& hostPath, const Surface8& surface, const Palette256& palette) {
    WriteHostFileAtomic(hostPath, EncodeBmp8(surface, palette));
}

void LoadBmp8(const std::string& hostPath, Surface8* surface, Palette256* palette) {
    DecodeBmp8(ReadHostFile(hostPath), surface, palette, hostPath);
}

} // namespace platform
