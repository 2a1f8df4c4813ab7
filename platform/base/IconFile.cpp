/*
 * Turns icon and cursor files into top-down pixels and back. Reading starts at the file's
 * directory, whose first entry gives the place and length of an image; that slice goes to
 * DecodeDibImage, which reads header, colour table, colour rows and mask rows in that order.
 * Writing goes through EncodeEntry for both kinds of file and yields one 32-bit image. Stored rows
 * run from the bottom up and are padded to four bytes, so both directions turn the row order
 * round.
 */
#include "platform/base/IconFile.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace platform {

// `out` is first written after all the bytes have been read, so a refusal or a file cut short
// leaves it as it was.
bool DecodeDibImage(ByteReader r, IconImage* out) {
    const uint32_t headerSize = r.U32LE();
    const int32_t width = r.S32LE();
    const int32_t doubledHeight = r.S32LE();
    r.Skip(2); // planes
    const uint16_t bits = r.U16LE();
    const uint32_t compression = r.U32LE();
    r.Skip(4 + 4 + 4); // image size, resolution
    const uint32_t used = r.U32LE();
    // These limits come before any size is worked out, so the products below stay small. A
    // negative height is refused too.
    if (headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    // The stored height counts colour rows and mask rows together: 64 means 32 pixel rows. A
    // stored 1 passes the test above and halves to 0, hence the next check.
    const int height = doubledHeight / 2;
    if (height <= 0)
        return false;
    // The header may be longer than the 40 bytes known here; its own size says where the colour
    // table starts.
    r.Seek(headerSize);
    std::vector<uint32_t> table;
    if (bits <= 8) {
        // A count of 0 means a full table, 16 colours at 4 bits.
        const size_t count = used ? std::min<uint32_t>(used, 1u << bits) : (1u << bits);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t b = r.U8(), g = r.U8(), rr = r.U8();
            r.Skip(1);
            table.push_back(0xFF000000u | (rr << 16) | (g << 8) | b);
        }
        // Pads a short table with opaque black, so that any index the pixel bits can form lies
        // inside it; the pixel loop does not check.
        table.resize(1u << bits, 0xFF000000u);
    }
    // Rows are rounded up to whole 32-bit units: 17 pixels at 4 bits are 68 bits, so 3 units or 12
    // bytes.
    const size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const std::span<const uint8_t> colour = r.Bytes(colourRow * static_cast<size_t>(height));
    const std::span<const uint8_t> masks = r.Bytes(maskRow * static_cast<size_t>(height));
    out->width = width;
    out->height = height;
    out->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // A 32-bit image with any alpha carries its own transparency; every other image uses the mask.
    bool useAlpha = false;
    if (bits == 32) {
        // Stepping by four meets each alpha byte, since 32-bit rows have no padding.
        for (size_t i = 0; i < colour.size() && !useAlpha; i += 4)
            useAlpha = colour[i + 3] != 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = colour.data() + colourRow * static_cast<size_t>(height - 1 - y);
        const uint8_t* mask = masks.data() + maskRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted by 5.
            case 1: pixel = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: pixel = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
            case 8: pixel = table[row[x]]; break;
            case 24: pixel = 0xFF000000u | (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3]; break;
            default:
                pixel = (uint32_t{row[x * 4 + 3]} << 24) | (uint32_t{row[x * 4 + 2]} << 16) | (uint32_t{row[x * 4 + 1]} << 8) |
                        row[x * 4];
                if (!useAlpha)
                    pixel |= 0xFF000000u;
                break;
            }
            const bool transparent = !useAlpha && ((mask[x / 8] >> (7 - x % 8)) & 1);
            out->argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = transparent ? 0 : pixel;
        }
    }
    return true;
}

bool DecodeIconFile(ByteReader r, IconImage* frame, int* hotX, int* hotY) {
    const uint16_t reserved = r.U16LE();
    const uint16_t type = r.U16LE();
    const uint16_t count = r.U16LE();
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    r.Skip(4); // width, height, colour count, reserved: the image's own header says
    // In a cursor these two fields are the hot spot. In an icon they hold planes and bit count, so
    // they are used for type 2 only.
    const uint16_t x = r.U16LE();
    const uint16_t y = r.U16LE();
    const uint32_t size = r.U32LE();
    const uint32_t offset = r.U32LE();
    // Slicing makes the image's own positions count from its header, as the seek in DecodeDibImage
    // needs.
    if (!DecodeDibImage(r.Slice(offset, size), frame))
        return false;
    *hotX = type == 2 ? x : frame->width / 2;
    *hotY = type == 2 ? y : frame->height / 2;
    return *hotX < frame->width && *hotY < frame->height;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> EncodeEntry(const IconImage& image, uint16_t type, int hotX, int hotY) {
    if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        throw std::invalid_argument("an icon image is 1 to 256 pixels each way, with every pixel given");
    const auto width = static_cast<uint32_t>(image.width);
    const auto height = static_cast<uint32_t>(image.height);
    const uint32_t maskRow = ((width + 31) / 32) * 4;
    // For 32 by 32: 40 + 4096 + 128 = 4264 bytes.
    const uint32_t imageSize = 40 + width * height * 4 + maskRow * height;
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, 1);
    out.push_back(static_cast<uint8_t>(width & 0xFF)); // 0 stands for 256
    out.push_back(static_cast<uint8_t>(height & 0xFF));
    out.push_back(0); // colour count
    out.push_back(0);
    Put16(out, type == 2 ? static_cast<uint32_t>(hotX) : 1);  // planes for an icon
    Put16(out, type == 2 ? static_cast<uint32_t>(hotY) : 32); // bits for an icon
    Put32(out, imageSize);
    // The image follows the 6-byte directory and its single 16-byte entry.
    Put32(out, 6 + 16);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height * 2);
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0); // compression, image size, resolution, colours used and important
    for (uint32_t y = height; y-- > 0;) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = image.argb[y * width + x];
            // Low byte first, this gives the file's blue, green, red, alpha order.
            Put32(out, (p >> 24) ? p : 0);
        }
    }
    for (uint32_t y = height; y-- > 0;) {
        std::vector<uint8_t> row(maskRow, 0);
        for (uint32_t x = 0; x < width; ++x) {
            // Only alpha 0 is masked. A wholly transparent image has no alpha to show, so the
            // decoder falls back on this mask and still gets it right.
            if ((image.argb[y * width + x] >> 24) == 0)
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<uint8_t> EncodeIconFile(const IconImage& image) { return EncodeEntry(image, 1, 0, 0); }

std::vector<uint8_t> EncodeCursorFile(const IconImage& image, int hotX, int hotY) {
    // Checked here because EncodeEntry casts the hot spot to unsigned without looking.
    if (hotX < 0 || hotY < 0 || hotX >= image.width || hotY >= image.height)
        throw std::invalid_argument("a cursor's hot spot lies inside its image");
    return EncodeEntry(image, 2, hotX, hotY);
}

} // namespace platform
