// The drawing DIBs: the live list, the DIB-section and WinG back ends, loading WinG and
// refreshing colour tables.

#include "engine/foundation/Dib.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Gives a DIB a memory DC with a GDI bitmap selected into it, so that GDI calls and direct writes
// through Bits() reach the same pixels. Construction enters the object in gLiveDrawDibs and checks
// that its back end can run; CreateFromHeader then makes the DC, creates and selects the bitmap,
// and takes over the header and pixel fields last. The WinG back end finds its functions by name
// through gWinGLibrary, so LoadWinG must succeed before a CDibWinG is constructed.
// RefreshDibColorTables walks the live list to carry palette colours into finished DIBs.
std::vector<CDibDraw*> gLiveDrawDibs;
int32_t gWinGAllowed = 1;
int32_t gForcedWinGOrientation = 0;
std::unique_ptr<TWinGLibrary> gWinGLibrary;
// Static storage starts zeroed, so biSize is 0 and CDibWinG keeps the caller's format until
// LoadWinG obtains a recommendation.
BITMAPINFOHEADER gWinGFormat;

// --- CDibDraw ----------------------------------------------------------------------------------

CDibDraw::CDibDraw() { gLiveDrawDibs.push_back(this); }

// Leaves the live list first, so that RefreshDibColorTables cannot reach a dead object. This also
// runs when a derived constructor throws, because the CDibDraw part is complete by then.
CDibDraw::~CDibDraw() {
    auto it = std::find(gLiveDrawDibs.begin(), gLiveDrawDibs.end(), this);
    if (it != gLiveDrawDibs.end())
        gLiveDrawDibs.erase(it);
    // GDI does not delete a bitmap while it is selected into a DC, so the DC has to go first.
    m_memoryDC.DeleteDC();
    m_bitmap.DeleteObject();
}

bool CDibDraw::IsValid() const {
    return m_bits != nullptr && m_bitmap.GetSafeHandle() != nullptr && m_memoryDC.GetSafeHdc() != nullptr;
}

// Number of colour table entries to pass to GDI. A biClrUsed of 0 means the full table for the
// depth: an 8-bit header with biClrUsed 16 gives 16, with 0 it gives ColorCountForDepth(8), and a
// 24-bit header gives 0 whatever biClrUsed says.
static int TableEntries(const BITMAPINFO* info) {
    const int depth = info->bmiHeader.biBitCount;
    if (depth > 8)
        return 0;
    return info->bmiHeader.biClrUsed ? static_cast<int>(info->bmiHeader.biClrUsed) : ColorCountForDepth(depth);
}

// --- CDibSection -------------------------------------------------------------------------------

CDibSection::CDibSection() {
    if (IsWin32sSystem())
        throw CNotSupportedException("DIB sections need Windows 95 or NT");
}

// A null reference DC makes the memory DC compatible with the screen.
bool CDibSection::CreateMemoryDC(CDC& dc) { return dc.CreateCompatibleDC(nullptr); }

// The creation flags are not looked at here; the reference to keep arrives in `header`. Until the
// move near the end, that parameter holds it, so a throw on the way drops it during unwinding.
void CDibSection::CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t, CPalette* palette) {
    try {
        BITMAPINFO* info = header ? header->Info() : nullptr;
        if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
            throw CUserException("empty DIB");
        if (!m_memoryDC.GetSafeHdc() && !CreateMemoryDC(m_memoryDC))
            throw CMemoryException("no memory DC");
        // DIB_PAL_COLORS tables hold indices into the palette selected in the DC, so the palette
        // must be selected before CreateDIBSection resolves them.
        if (header->m_usage == DIB_PAL_COLORS && palette && palette->GetSafeHandle())
            m_memoryDC.SelectPalette(palette, FALSE);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(m_memoryDC, info, header->m_usage, &bits, nullptr, 0);
        if (!section)
            throw CMemoryException("no DIB section");
        m_bitmap.Attach(section);
        if (!m_memoryDC.SelectObject(&m_bitmap))
            throw CMemoryException("DIB section not selected");
        // Only an RGB table may go to SetDIBColorTable: with DIB_PAL_COLORS, bmiColors holds
        // 16-bit palette indices, which would be misread as RGBQUADs.
        if (header->m_usage == DIB_RGB_COLORS && info->bmiHeader.biBitCount <= 8)
            SetDIBColorTable(m_memoryDC, 0, static_cast<UINT>(TableEntries(info)), info->bmiColors);
        // `info` stays usable after the move, since it points into the same header object, now
        // held by m_header.
        m_header = std::move(header);
        // The section's memory belongs to the bitmap, so owns is false and the base class must not
        // free it. Size -1 derives the byte count: 101 by 50 pixels at 8 bits has stride ((808 +
        // 31) / 32) * 4 = 104, hence 5200 bytes.
        SetFromHeader(info, static_cast<uint8_t*>(bits), -1, false);
    } catch (...) {
        Free();
        throw;
    }
}

bool CDibSection::Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) {
    if (!m_memoryDC.GetSafeHdc())
        throw CResourceException("DIB section without memory DC");
    if (!dc)
        return false;
    CDC source;
    // `source` only borrows the handle. Without the Detach below, its destructor would delete the
    // DC that m_memoryDC still owns.
    source.Attach(m_memoryDC.GetSafeHdc());
    const bool ok = dc->BitBlt(xDest, yDest, width, height, &source, xSrc, ySrc, SRCCOPY);
    source.Detach();
    // GDI may batch the copy. Flushing makes it read the pixels before the caller changes them
    // through Bits().
    if (ok)
        GdiFlush();
    return ok;
}

bool CDibSection::StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) {
    if (!m_memoryDC.GetSafeHdc())
        throw CResourceException("DIB section without memory DC");
    if (!dc)
        return false;
    // Borrowed and detached again as in Draw, so that the memory DC outlives this call.
    CDC source;
    source.Attach(m_memoryDC.GetSafeHdc());
    const bool ok = dc->StretchBlt(xDest, yDest, wDest, hDest, &source, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
    source.Detach();
    if (ok)
        GdiFlush();
    return ok;
}

int CDibSection::SetColorTable(UINT first, UINT count, const RGBQUAD* quads) {
    return static_cast<int>(SetDIBColorTable(m_memoryDC, first, count, quads));
}

// --- WinG --------------------------------------------------------------------------------------

platform::WinGProc WinGEntry(const char* name) {
    return gWinGLibrary ? platform::WinGProcAddress(gWinGLibrary->module, name) : nullptr;
}

// Casts the untyped entry point to the signature named by the caller. The result is null when WinG
// is not loaded or lacks the function, so callers test it before use.
template <class Proc>
static Proc Entry(const char* name) {
    return reinterpret_cast<Proc>(WinGEntry(name));
}

bool LoadWinG() {
    if (gWinGLibrary)
        return true;
    gWinGLibrary = std::make_unique<TWinGLibrary>();
    // Copying one byte less than the array holds keeps the final zero from the initialiser, so the
    // name is terminated even if it is cut short.
    std::strncpy(gWinGLibrary->name, gWinGLibrary->fileName.c_str(), sizeof gWinGLibrary->name - 1);
    gWinGLibrary->module = platform::LoadWinGModule(gWinGLibrary->fileName.c_str());
    if (!gWinGLibrary->module) {
        // Resets gWinGLibrary, which would otherwise look like a loaded library to the CDibWinG
        // constructor and to the next LoadWinG.
        UnloadWinG();
        return false;
    }
    BITMAPINFO format{};
    auto recommend = Entry<WinGRecommendDIBFormatProc>("WinGRecommendDIBFormat");
    if (recommend && recommend(&format)) {
        gWinGFormat = format.bmiHeader;
        // Reduced to a sign, so that CreateFromHeader can multiply it by a height.
        gWinGFormat.biHeight = gWinGFormat.biHeight < 0 ? -1 : 1;
    } else {
        gWinGFormat = BITMAPINFOHEADER{};
    }
    return true;
}

void UnloadWinG() {
    if (!gWinGLibrary)
        return;
    if (gWinGLibrary->module)
        platform::FreeWinGModule(gWinGLibrary->module);
    gWinGLibrary.reset();
}

CDibWinG::CDibWinG() {
    if (!gWinGLibrary)
        throw CNotSupportedException("WinG is not loaded");
}

bool CDibWinG::CreateMemoryDC(CDC& dc) {
    auto create = Entry<WinGCreateDCProc>("WinGCreateDC");
    return create && dc.Attach(create());
}

void CDibWinG::CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t, CPalette* palette) {
    TReleasingDibHeader temporary;
    try {
        BITMAPINFO* info = header ? header->Info() : nullptr;
        if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
            throw CUserException("empty DIB");
        // The recommended format replaces the whole info header, bit depth included; only the
        // width and the magnitude of the height survive. The change is made in the caller's
        // header, so whoever shares it sees it too.
        if (gWinGFormat.biSize) {
            LONG orientation = gWinGFormat.biHeight;
            if (gForcedWinGOrientation)
                orientation = gForcedWinGOrientation < 0 ? -1 : 1;
            const LONG w = info->bmiHeader.biWidth;
            const LONG h = info->bmiHeader.biHeight;
            info->bmiHeader = gWinGFormat;
            info->bmiHeader.biWidth = w;
            // The recommended orientation wins, whatever the sign of the height given.
            info->bmiHeader.biHeight = orientation * (h < 0 ? -h : h);
        }
        BITMAPINFO* used = info;
        // WinG gets colours, not palette indices, so the bitmap is created from a temporary 8-bit
        // header whose table is filled from the palette. The DIB itself still keeps `header`, with
        // its indices and usage.
        if (header->m_usage == DIB_PAL_COLORS) {
            temporary.Allocate(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            InitDibHeader(temporary.Info(), TExtent(info->bmiHeader.biWidth, info->bmiHeader.biHeight), 8);
            CopyPaletteToColorTable(temporary.Info(), palette);
            used = temporary.Info();
        }
        if (!m_memoryDC.GetSafeHdc() && !CreateMemoryDC(m_memoryDC))
            throw CMemoryException("no WinG DC");
        auto createBitmap = Entry<WinGCreateBitmapProc>("WinGCreateBitmap");
        void* bits = nullptr;
        HBITMAP bitmap = createBitmap ? createBitmap(m_memoryDC, used, &bits) : nullptr;
        if (!bitmap)
            throw CMemoryException("no WinG bitmap");
        m_bitmap.Attach(bitmap);
        if (!m_memoryDC.SelectObject(&m_bitmap))
            throw CMemoryException("WinG bitmap not selected");
        // A missing WinGSetDIBColorTable is not an error here; creation goes on without this step.
        if (used->bmiHeader.biBitCount <= 8)
            if (auto setTable = Entry<WinGSetDIBColorTableProc>("WinGSetDIBColorTable"))
                setTable(m_memoryDC, 0, static_cast<UINT>(TableEntries(used)), used->bmiColors);
        m_header = std::move(header);
        SetFromHeader(info, static_cast<uint8_t*>(bits), -1, false);
    } catch (...) {
        Free();
        throw;
    }
}

bool CDibWinG::Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) {
    if (!m_memoryDC.GetSafeHdc())
        throw CResourceException("WinG DIB without memory DC");
    auto blt = Entry<WinGBitBltProc>("WinGBitBlt");
    if (!dc || !blt)
        return false;
    // Unlike the DIB section version, this passes raw DC handles, so no borrowed CDC is needed.
    const bool ok = blt(dc->GetSafeHdc(), xDest, yDest, width, height, m_memoryDC, xSrc, ySrc);
    if (ok)
        GdiFlush();
    return ok;
}

bool CDibWinG::StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) {
    if (!m_memoryDC.GetSafeHdc())
        throw CResourceException("WinG DIB without memory DC");
    auto stretch = Entry<WinGStretchBltProc>("WinGStretchBlt");
    if (!dc || !stretch)
        return false;
    const bool ok = stretch(dc->GetSafeHdc(), xDest, yDest, wDest, hDest, m_memoryDC, xSrc, ySrc, wSrc, hSrc);
    if (ok)
        GdiFlush();
    return ok;
}

// Returns 0, as for no entries set, when the entry point cannot be found.
int CDibWinG::SetColorTable(UINT first, UINT count, const RGBQUAD* quads) {
    auto setTable = Entry<WinGSetDIBColorTableProc>("WinGSetDIBColorTable");
    return setTable ? static_cast<int>(setTable(m_memoryDC, first, count, quads)) : 0;
}

// --- Colour tables of the live DIBs ------------------------------------------------------------

void RefreshDibColorTables(UINT first, UINT count, CPalette* palette) {
    if (gLiveDrawDibs.empty() || !palette || !palette->GetSafeHandle())
        return;
    // Zero-filled, so slots beyond the end of a shorter palette come out black.
    PALETTEENTRY entries[256] = {};
    palette->GetPaletteEntries(0, 256, entries);
    RGBQUAD quads[256];
    for (int i = 0; i < 256; ++i)
        quads[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    // Must precede the subtraction below, which is unsigned and would wrap for a larger first.
    if (first >= 256)
        return;
    // Keeps the range inside the table: first 250 with count 20 becomes 6 entries, 250 to 255.
    count = std::min<UINT>(count, 256 - first);
    for (CDibDraw* dib : gLiveDrawDibs) {
        const BITMAPINFO* info = dib->Info();
        // A DIB is listed from construction on, so it may not yet have its DC, bitmap or header.
        // Depths above 8 have no colour table to set.
        if (dib->IsValid() && info && info->bmiHeader.biBitCount <= 8)
            dib->SetColorTable(first, count, quads + first);
    }
}
