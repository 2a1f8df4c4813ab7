/*
 * Builds picture and palette resources as byte vectors. Each writer checks the sizes, allocates a
 * zeroed header, and puts the fields in at fixed offsets that must match those the readers use.
 * Picture rows are then padded, run-length coded one by one and appended, while palette entries go
 * into space allocated with the header. Header bytes that are not set stay 0.
 */
#include "engine/foundation/PictureWriter.h"

#include <algorithm>

#include "engine/foundation/PictureSource.h"
#include "platform/base/Exceptions.h"

namespace {

// Writes in place, so out must already reach past at + 1. 0x0140 becomes 01 40 in big-endian order
// and 40 01 otherwise.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value, bool bigEndian) {
    out[at] = uint8_t(bigEndian ? value >> 8 : value);
    out[at + 1] = uint8_t(bigEndian ? value : value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

void AppendRows(std::vector<uint8_t>& out, const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerRow) {
    // One buffer serves all rows. Only its first width bytes are overwritten, so the padding stays
    // 0: with width 5 and 8 bytes per row, each row ends in three zeros. The copy needs
    // bytesPerRow to be at least width, which CheckSize ensures.
    std::vector<uint8_t> row(size_t(bytesPerRow), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::copy(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width), row.begin());
        const auto coded = EncodeRleRow(row.data(), bytesPerRow);
        out.insert(out.end(), coded.begin(), coded.end());
    }
}

void CheckSize(int32_t width, int32_t height, int32_t bytesPerRow) {
    // The reader takes these 'IMG ' fields as signed 16-bit numbers, so anything above 32767 would
    // come back negative.
    if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX || bytesPerRow < width || bytesPerRow > INT16_MAX)
        throw CResourceException("picture size out of range for the format");
}

} // namespace

std::vector<uint8_t> EncodeRleRow(const uint8_t* row, int32_t bytes) {
    std::vector<uint8_t> out;
    int32_t x = 0;
    while (x < bytes) {
        int32_t run = 1;
        // The count has six bits, hence the stop at 63: 100 equal bytes of value v become FF v E5
        // v, that is 63 and 37.
        while (x + run < bytes && run < 63 && row[x + run] == row[x])
            ++run;
        // A value of 0xC0 or more would read as a run code, so even a single one is written as a
        // run. Two equal small bytes gain nothing from a run and stay literal: 5 5 5 5 C1 7 7
        // becomes C4 05 C1 C1 07 07.
        if (run >= 3 || row[x] >= 0xC0) {
            out.push_back(uint8_t(0xC0 | run));
            out.push_back(row[x]);
            x += run;
        } else {
            out.push_back(row[x]);
            ++x;
        }
    }
    return out;
}

std::vector<uint8_t> WriteImg(const uint8_t* pixels, int32_t width, int32_t height, const TImgWriteOptions& options) {
    const int32_t bytesPerRow = options.bytesPerRow ? options.bytesPerRow : width;
    CheckSize(width, height, bytesPerRow);
    const bool be = options.bigEndian;
    std::vector<uint8_t> out(kImgHeaderSize, 0);
    // The reader adds 32 to this field, so 36 is stored for pixel data that starts at 68.
    Put16(out, 10, uint16_t(kImgHeaderSize - 32), be);
    Put16(out, 36, uint16_t(height), be);
    Put16(out, 38, uint16_t(width), be);
    Put16(out, 40, uint16_t(int16_t(options.origin.x)), be);
    Put16(out, 42, uint16_t(int16_t(options.origin.y)), be);
    out[44] = 8;
    Put16(out, 46, uint16_t(bytesPerRow), be);
    Put32(out, 48, options.extraWord, be);
    AppendRows(out, pixels, width, height, bytesPerRow);
    return out;
}

std::vector<uint8_t> WritePcx(const uint8_t* pixels, int32_t width, int32_t height, TPoint origin) {
    CheckSize(width, height, width);
    std::vector<uint8_t> out(kPcxHeaderSize, 0);
    out[0] = 10; // manufacturer
    out[1] = 5;  // version
    out[2] = 1;  // run-length encoding
    out[3] = 8;
    Put16(out, 4, uint16_t(int16_t(origin.x)), false);
    Put16(out, 6, uint16_t(int16_t(origin.y)), false);
    // The far corner is inclusive: an origin of 0 and a width of 320 store 319.
    Put16(out, 8, uint16_t(int16_t(origin.x + width - 1)), false);
    Put16(out, 10, uint16_t(int16_t(origin.y + height - 1)), false);
    out[65] = 1;
    Put16(out, 66, uint16_t(width), false);
    AppendRows(out, pixels, width, height, width);
    return out;
}

std::vector<uint8_t> WritePal(const RGBQUAD* colours, int32_t count, int16_t kind, bool bigEndian) {
    if (count < 0 || count > 256)
        throw CResourceException("a palette holds at most 256 colours");
    const size_t width = (kind == 2 || kind == 4) ? 4 : 3;
    // Sized for all entries up front and zeroed, which also supplies the pad byte of kinds 2 and
    // 4. 256 colours of kind 2 take 18 + 1024 = 1042 bytes.
    std::vector<uint8_t> out(kPalHeaderSize + width * size_t(count), 0);
    Put16(out, 4, uint16_t(count), bigEndian);
    Put16(out, 6, uint16_t(kind), bigEndian);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* e = out.data() + kPalHeaderSize + width * size_t(i);
        const bool rgb = kind == 1 || kind == 2;
        e[0] = rgb ? colours[i].rgbRed : colours[i].rgbBlue;
        e[1] = colours[i].rgbGreen;
        e[2] = rgb ? colours[i].rgbBlue : colours[i].rgbRed;
    }
    return out;
}
