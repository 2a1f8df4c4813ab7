#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <cstring>
#include <vector>

HBITMAP LoadBitmap(void*, UINT bitmapId) {
    const std::vector<uint8_t>* file = platform::FindBitmapResource(bitmapId);
    if (!file)
        return nullptr;
    platform::Surface8 surface;
    platform::Palette256 palette;
    try {
        platform::DecodeBmp8(*file, &surface, &palette, "bitmap " + std::to_string(bitmapId));
    } catch (const CFileException&) {
        return nullptr;
    }
    if (surface.Width() <= 0 || surface.Height() <= 0)
        return nullptr;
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
    const size_t stride = (static_cast<size_t>(surface.Width()) + 3) & ~size_t{3};
    for (int y = 0; y < surface.Height(); ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + stride * static_cast<size_t>(y), surface.Row(y),
                    static_cast<size_t>(surface.Width()));
    return bitmap;
}
