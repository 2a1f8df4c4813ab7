/*
 * Turns a BMP held as a resource into an 8-bit DIB section with its own colour table. Both
 * LoadBitmap overloads look the file up, by number or by name, and hand it to BitmapFromFile,
 * which decodes it and copies the rows. A missing resource, a CFileException from the decoder and
 * a failed section all come back as a null handle.
 */
#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

HBITMAP BitmapFromFile(const std::vector<uint8_t>* file, const std::string& name) {
    if (!file)
        return nullptr;
    platform::Surface8 surface;
    platform::Palette256 palette;
    try {
        platform::DecodeBmp8(*file, &surface, &palette, "bitmap " + name);
    } catch (const CFileException&) {
        return nullptr;
    }
    if (surface.Width() <= 0 || surface.Height() <= 0)
        return nullptr;
    // BITMAPINFO declares room for one colour only, so the block is sized by hand for 256. It
    // starts zeroed, and biClrUsed left at 0 means the full table at 8 bits.
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = surface.Width();
    info->bmiHeader.biHeight = -surface.Height(); // rows from the top, as the surface holds them
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
    for (size_t i = 0; i < 256; ++i)
        table[i] = RGBQUAD{palette[i].b, palette[i].g, palette[i].r, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // DIB rows are padded to four bytes: a width of 5 gives (5 + 3) & ~3 = 8, so row 2 starts at
    // byte 16.
    const size_t stride = (static_cast<size_t>(surface.Width()) + 3) & ~size_t{3};
    for (int y = 0; y < surface.Height(); ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + stride * static_cast<size_t>(y), surface.Row(y),
                    static_cast<size_t>(surface.Width()));
    return bitmap;
}

} // namespace

HBITMAP LoadBitmap(void*, UINT bitmapId) {
    return BitmapFromFile(platform::FindBitmapResource(bitmapId), std::to_string(bitmapId));
}

HBITMAP LoadBitmap(void* instance, const char* name) {
    if (!name)
        return nullptr;
    const std::string text = name;
    // At most five digits keep stoul from overflowing. "#123" becomes number 123, "#70000" is
    // refused below, and "#" or "#123456" is looked up as a name.
    if (text.size() > 1 && text.size() <= 6 && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const unsigned long id = std::stoul(text.substr(1));
        return id <= 0xFFFF ? LoadBitmap(instance, static_cast<UINT>(id)) : nullptr;
    }
    return BitmapFromFile(platform::FindBitmapResource(text), text);
}
