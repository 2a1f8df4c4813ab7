/*
 * Fills and converts the colour table behind a bitmap header and builds the matching 256-entry
 * palette. One stretch of table memory is read either as 4-byte colours or as 2-byte palette
 * indices, and the conversions do not record which they left there, so the caller must update the
 * header's m_usage itself. Palettes are built by MakePaletteFromColors, which lets
 * FillStaticColors overwrite both ends last.
 */
#include "engine/foundation/ColorTable.h"

#include "engine/foundation/Dib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint16_t* Indices(BITMAPINFO* info) { return reinterpret_cast<uint16_t*>(info->bmiColors); }

// Succeeds only for a palette that yields the full 256 entries; out needs room for that many.
bool PaletteEntries(const CPalette* palette, PALETTEENTRY* out) {
    return palette && palette->GetSafeHandle() && palette->GetPaletteEntries(0, 256, out) == 256;
}

RGBQUAD Quad(const PALETTEENTRY& e) { return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0}; }

} // namespace

int ColorCountForDepth(int depth) {
    switch (depth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int ColorCount(const BITMAPINFO* info) {
    if (!info)
        return 0;
    // A set biClrUsed wins over the depth: an 8-bit header with biClrUsed 16 counts 16, and the
    // conversions that need 256 entries refuse it.
    return info->bmiHeader.biClrUsed ? static_cast<int>(info->bmiHeader.biClrUsed)
                                     : ColorCountForDepth(info->bmiHeader.biBitCount);
}

void InitDibHeader(BITMAPINFO* info, TExtent size, int depth) {
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Clearing leaves biClrUsed at 0, so ColorCount goes by the depth afterwards.
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = size.x;
    h.biHeight = size.y;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(depth);
    // Counted in 32-bit words, since rows are padded to them: 10 pixels of 8 bits are 80 bits, (80
    // + 31) / 32 = 3 words, or 12 bytes a row.
    const long long stride = (static_cast<long long>(size.x) * depth + 31) / 32;
    h.biSizeImage = static_cast<DWORD>(stride * std::llabs(size.y) * 4);
    h.biCompression = BI_RGB;
}

bool FillDefaultColorTable(BITMAPINFO* info, bool identity) {
    if (!info)
        return false;
    switch (info->bmiHeader.biBitCount) {
    case 1:
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
        return true;
    case 4: {
        PALETTEENTRY stock[16];
        if (GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 16, stock) != 16)
            return false;
        for (int i = 0; i < 16; ++i)
            info->bmiColors[i] = Quad(stock[i]);
        return true;
    }
    case 8: {
        if (!identity)
            return false;
        const int n = ColorCount(info);
        for (int i = 0; i < n; ++i)
            Indices(info)[i] = static_cast<uint16_t>(i);
        return true;
    }
    default: return false;
    }
}

bool CopyPaletteToColorTable(BITMAPINFO* info, const CPalette* palette) {
    if (!info || ColorCount(info) != 256)
        return false;
    PALETTEENTRY entries[256];
    if (!PaletteEntries(palette, entries))
        return false;
    for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = Quad(entries[i]);
    return true;
}

bool ColorTableToRgb(BITMAPINFO* info, const CPalette* palette, bool direct) {
    if (!info || ColorCount(info) != 256)
        return false;
    PALETTEENTRY entries[256];
    if (!PaletteEntries(palette, entries))
        return false;
    if (direct) {
        for (int i = 0; i < 256; ++i)
            info->bmiColors[i] = Quad(entries[i]);
        return true;
    }
    // The 4-byte colours overlap the 2-byte indices they replace: read every index first.
    uint16_t indices[256];
    std::memcpy(indices, Indices(info), sizeof indices);
    // An index above 255 has no palette entry and becomes black.
    for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = indices[i] < 256 ? Quad(entries[indices[i]]) : RGBQUAD{};
    return true;
}

bool ConvertColorTable(BITMAPINFO* info, bool toIndices, const CPalette* palette, bool flag) {
    if (!toIndices)
        return ColorTableToRgb(info, palette, flag);
    if (!info || ColorCount(info) != 256)
        return false;
    if (flag)
        return info->bmiHeader.biBitCount == 8 && FillDefaultColorTable(info, true);
    if (!palette || !palette->GetSafeHandle())
        return false;
    // Index i lies in bytes 2i..2i+1, below colour i + 1: a forward pass reads each colour first.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = info->bmiColors[i];
        Indices(info)[i] = static_cast<uint16_t>(palette->GetNearestPaletteIndex(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)));
    }
    return true;
}

bool EnsurePaletteFromHeader(const TDibHeader* header, CPalette* palette) {
    // Cases with nothing to do count as success, and a GDI palette that exists already is left
    // alone.
    if (!header || !palette || palette->GetSafeHandle())
        return true;
    const BITMAPINFO* info = header->Info();
    if (!info || info->bmiHeader.biBitCount != 8)
        return true;
    // A table of palette indices holds no colours to build a palette from.
    if (header->m_usage == DIB_PAL_COLORS)
        return true;
    return MakePaletteFromColors(info->bmiColors, ColorCount(info), palette, nullptr);
}

bool FillStaticColors(PALETTEENTRY* entries, int count, CDC* dc) {
    CDC ic;
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    if (!hdc) {
        if (!ic.CreateIC("DISPLAY", nullptr, nullptr, nullptr))
            return false;
        hdc = ic.GetSafeHdc();
    }
    const bool paletteDevice = (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0;
    HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    // Asked for zero entries, GetPaletteEntries returns the palette's size, which serves as the
    // reserved count on devices without a palette.
    int size = 256, reserved = static_cast<int>(GetPaletteEntries(stock, 0, 0, nullptr));
    if (paletteDevice) {
        size = GetDeviceCaps(hdc, SIZEPALETTE);
        reserved = GetDeviceCaps(hdc, NUMRESERVED);
    }
    // With 20 reserved colours half is 10 and top is 246, so entries 0 to 9 and 246 to 255 get
    // written.
    const int half = reserved / 2;
    const int top = size - half;
    if (!entries || count != size)
        return false;
    // In this mode the system reserves just black and white, so entries 1 to 254 stay the
    // caller's.
    if (GetSystemPaletteUse(hdc) == SYSPAL_NOSTATIC) {
        entries[0] = PALETTEENTRY{0, 0, 0, 0};
        entries[255] = PALETTEENTRY{255, 255, 255, 0};
        return true;
    }
    if (paletteDevice) {
        GetSystemPaletteEntries(hdc, 0, static_cast<UINT>(half), entries);
        GetSystemPaletteEntries(hdc, static_cast<UINT>(top), static_cast<UINT>(half), entries + top);
    } else {
        GetPaletteEntries(stock, 0, static_cast<UINT>(half), entries);
        // The stock palette has its colours packed together, so the upper half is read from index
        // half but written at top.
        GetPaletteEntries(stock, static_cast<UINT>(half), static_cast<UINT>(half), entries + top);
    }
    // Flags are cleared so that the static entries do not carry PC_RESERVED and stay out of
    // palette animation.
    for (int i = 0; i < half; ++i) {
        entries[i].peFlags = 0;
        entries[top + i].peFlags = 0;
    }
    return true;
}

bool MakePaletteFromColors(const RGBQUAD* quads, int n, CPalette* palette, CDC* dc) {
    if (!palette)
        return false;
    // LOGPALETTE declares a single entry, so a byte block of the full size stands behind it.
    std::vector<uint8_t> block(LogPaletteSize(256));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        if (quads && i < n)
            e = PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, PC_RESERVED};
        else
            e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
    }
    // Has to follow the loop, which writes every entry, the ends included.
    if (!FillStaticColors(lp->palPalEntry, 256, dc))
        return false;
    // Animating keeps the existing handle, so device contexts that have it selected stay valid;
    // GDI changes just those entries whose current flag is PC_RESERVED.
    if (palette->GetSafeHandle())
        palette->AnimatePalette(0, 256, lp->palPalEntry);
    else if (!palette->CreatePalette(lp))
        return false;
    return palette->GetSafeHandle() != nullptr;
}
