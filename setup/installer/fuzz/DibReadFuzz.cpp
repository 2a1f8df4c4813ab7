// libFuzzer target for the installer's .bmp reader: each input is a picture file of any depth or
// compression. An accepted uncompressed 8-bit picture is then walked pixel by pixel; every accepted
// one is drawn by the drawing calls (deep pixels matched, compressed streams expanded), copied in
// blocks at offsets taken from its first bytes (the copy leaves other pictures alone) and made
// into a palette. Any crash, sanitizer report or escaped exception is a finding.

#include <cstddef>
#include <cstdint>
#include <span>

#include "setup/installer/Dib.h"

namespace {

// A memory DC with a 24 x 24 8-bit section to draw into.
HDC Target() {
    static HDC dc = [] {
        TDibInfo info{};
        info.header.biSize = 40;
        info.header.biWidth = 24;
        info.header.biHeight = 24;
        info.header.biPlanes = 1;
        info.header.biBitCount = 8;
        void* bits = nullptr;
        HDC target = CreateCompatibleDC(nullptr);
        SelectObject(target,
                     CreateDIBSection(target, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
        return target;
    }();
    return dc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    TBmpImage image;
    if (ParseBmp(bytes, &image, nullptr)) {
        // Every byte the reader hands out lies inside the input.
        volatile unsigned sum = 0;
        for (uint8_t b : image.bits)
            sum = sum + b;
        if (image.colors.size() > 256 || image.bits.data() < data || image.bits.data() + image.bits.size() > data + size)
            __builtin_trap();
    }
    CDIB dib;
    if (!dib.ReadBytes(bytes))
        return 0;
    volatile unsigned sum = 0;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            if (const uint8_t* pixel = dib.GetPixelAddress(x, y))
                sum = sum + *pixel;
            else if (dib.IsEightBit())
                __builtin_trap();
    if (dib.BitsSize() > size)
        __builtin_trap();
    dib.Draw(Target(), -3, -2);
    CDIB small;
    const int dx = size > 6 ? static_cast<int8_t>(data[6]) : 0;
    const int dy = size > 7 ? static_cast<int8_t>(data[7]) : 0;
    dib.CopyBits(&small, dx, dy, dib.GetWidth(), dib.GetHeight(), -dy, -dx, size > 8 ? data[8] : -1);
    small.CopyBits(&dib, dy, dx, 40, 40, dx, dy, -1);
    CDIBPalette palette;
    palette.CreateFromDIB(dib);
    return 0;
}
