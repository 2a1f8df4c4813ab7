#pragma once
// 8-bit indexed pixels and 256-entry RGB palettes, with the 8-bit BMP reader and writer used for
// screenshots, saved frames and test fixtures.
//
// Contract
// - A surface owns its pixel bytes: rows top-down, `pitch` bytes apart (pitch >= width; the
//   layer's own surfaces use pitch = width rounded up to 4). Pixel values are palette indices.
// - A palette is exactly 256 RGB entries; the 4th byte of file entries is not kept.
// - BMP files are written as a BITMAPFILEHEADER + 40-byte BITMAPINFOHEADER, 8 bits per pixel,
//   no compression, a 256-entry colour table, rows bottom-up padded to 4 bytes, every field
//   little-endian and written field by field. The reader accepts that, top-down files (negative
//   height) and colour tables shorter than 256 (missing entries are black); anything else (other
//   depths, compression, a short or damaged file) throws CFileException(invalidFile or endOfFile).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RGBColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

struct Palette256 {
    std::array<RGBColor, 256> entries{};
    RGBColor& operator[](size_t i) { return entries[i]; }
    const RGBColor& operator[](size_t i) const { return entries[i]; }
    friend bool operator==(const Palette256&, const Palette256&) = default;
};

class Surface8 {
public:
    Surface8() = default;
    // A zero-filled surface; width and height >= 0.
    Surface8(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Pitch() const { return mPitch; }
    uint8_t* Pixels() { return mPixels.data(); }
    const uint8_t* Pixels() const { return mPixels.data(); }
    uint8_t* Row(int y) { return mPixels.data() + static_cast<size_t>(y) * mPitch; }
    const uint8_t* Row(int y) const { return mPixels.data() + static_cast<size_t>(y) * mPitch; }
    // Bounds-checked single pixels (out of range: At throws std::out_of_range; Get answers 0).
    uint8_t& At(int x, int y);
    uint8_t Get(int x, int y) const;
    void Fill(uint8_t index);
    // Fills the part of (x, y, w, h) that lies on the surface.
    void FillRect(int x, int y, int w, int h, uint8_t index);
    // Equal sizes and equal visible pixels (padding bytes are ignored).
    bool SamePixels(const Surface8& other) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0;
    std::vector<uint8_t> mPixels;
};

std::vector<uint8_t> EncodeBmp8(const Surface8& surface, const Palette256& palette);
// Replaces *surface and *palette with the picture in the bytes. `name` only labels errors.
void DecodeBmp8(const std::vector<uint8_t>& bytes, Surface8* surface, Palette256* palette, const std::string& name = {});
// Host paths (not machine paths): these serve tests, screenshots and saved frames. Writing goes
// through a temporary file and a rename, so a reader never sees half a picture.
void SaveBmp8(const std::string& hostPath, const Surface8& surface, const Palette256& palette);
void LoadBmp8(const std::string& hostPath, Surface8* surface, Palette256* palette);

} // namespace platform
