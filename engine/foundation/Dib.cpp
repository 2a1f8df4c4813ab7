// Headers, the plain pixel store and CDib, the runtime classes and the back-end choice.

#include "engine/foundation/Dib.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/SystemInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

// --- Headers -----------------------------------------------------------------------------------

TDibHeader::~TDibHeader() { FreeInfo(); }

bool TDibHeader::Allocate(uint32_t size) {
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    // Any earlier header is replaced by a zeroed block, rounded up to four-byte units while
    // m_infoSize keeps the exact size: 42 bytes take 11 units.
    m_block.assign((static_cast<size_t>(size) + 3) / 4, 0);
    m_infoSize = size;
    return true;
}

void TDibHeader::FreeInfo() {
    m_block.clear();
    m_block.shrink_to_fit();
    m_infoSize = 0;
    m_usage = DIB_RGB_COLORS;
}

// Carries over the header bytes and the usage, but not the reference count or m_autoDelete. The
// caller takes over the new object's reference, as CreateFromHeader does with Adopt.
TDibHeader* TDibHeader::Copy() const {
    auto* copy = new TDibHeader;
    if (m_infoSize) {
        copy->Allocate(m_infoSize);
        std::memcpy(copy->m_block.data(), m_block.data(), m_infoSize);
    }
    copy->m_usage = m_usage;
    return copy;
}

// The count is kept in a local because the object may be gone when it is returned. Without
// m_autoDelete the object outlives a count of zero and its owner has to destroy it.
int32_t TDibHeader::Release() {
    const int32_t left = --m_refCount;
    if (left == 0 && m_autoDelete)
        delete this;
    return left;
}

// Lowers the count directly, since Release could delete an object that is already being destroyed.
TReleasingDibHeader::~TReleasingDibHeader() {
    --m_refCount;
    FreeInfo();
}

// --- Runtime classes ---------------------------------------------------------------------------

const TDibClass kClassCDibBits{"CDibBits", nullptr, nullptr};
// The last member makes a new object that the caller owns. CDibBits and CDibDraw have none and
// serve as links in the parent chain.
const TDibClass kClassCDib{"CDib", &kClassCDibBits, []() -> CDibBits* { return new CDib; }};
const TDibClass kClassCDibDraw{"CDibDraw", &kClassCDib, nullptr};
const TDibClass kClassCDibSection{"CDibSection", &kClassCDibDraw, []() -> CDibBits* { return new CDibSection; }};
const TDibClass kClassCDibWinG{"CDibWinG", &kClassCDibDraw, []() -> CDibBits* { return new CDibWinG; }};

const TDibClass* FindDibClass(const std::string& name) {
    return TDibClass::Find(name, {&kClassCDibBits, &kClassCDib, &kClassCDibDraw, &kClassCDibSection, &kClassCDibWinG});
}

// --- CDibBits ----------------------------------------------------------------------------------

CDibBits::~CDibBits() { CDibBits::Free(); }

void CDibBits::Free() {
    m_storage.reset();
    m_ownsBits = 1;
    m_bits = nullptr;
    m_imageSize = m_depth = m_stride = m_width = m_height = 0;
    m_bottomUp = 1;
}

uint8_t* CDibBits::AllocateBits(size_t bytes) {
    try {
        // The new block is made before the old one is released, so both exist for a moment, and a
        // failure leaves the old storage in place.
        m_storage = std::make_unique<uint8_t[]>(bytes); // zeroed
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    return m_storage.get();
}

// The product is formed in 64 bits so that a large width cannot overflow it. 3 pixels of 24 bits
// are 72 bits, which round up to 3 words, or 12 bytes.
static int32_t StrideOf(int32_t width, int32_t depth) {
    return static_cast<int32_t>((static_cast<int64_t>(width) * depth + 31) / 32 * 4);
}

void CDibBits::SetFromHeader(const BITMAPINFO* info, uint8_t* bits, int32_t size, bool owns) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Storage made by AllocateBits is kept when bits points to it; for memory from elsewhere the
    // old storage is dropped.
    if (bits != m_storage.get())
        m_storage.reset();
    m_bits = bits;
    m_ownsBits = owns ? 1 : 0;
    m_depth = h.biBitCount;
    m_stride = StrideOf(h.biWidth, m_depth);
    // A size of -1 asks for the size to be worked out from stride and height.
    m_imageSize = size == -1 ? m_stride * height : size;
    m_width = h.biWidth;
    // The sign of the height moves into m_bottomUp: -200 is kept as height 200 with m_bottomUp 0,
    // and SyncHeaderSize puts the sign back.
    m_bottomUp = h.biHeight > 0 ? 1 : 0;
    m_height = height;
}

// --- CDib --------------------------------------------------------------------------------------

CDib::~CDib() { ReleaseHeader(); }

void CDib::ReleaseHeader() { m_header.Reset(); }

void CDib::Free() {
    CDibBits::Free();
    ReleaseHeader();
}

// Bytes of pixel memory for the header, refusing sizes that do not fit.
static size_t ImageBytes(int32_t width, int32_t height, int32_t depth) {
    const int64_t stride = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // Dividing the limit by the rows, rather than multiplying first, keeps the test itself from
    // overflowing. What passes fits an int32_t, which the cast in CreateFromHeader relies on.
    if (depth <= 0 || stride <= 0 || stride > std::numeric_limits<int32_t>::max() / std::max<int64_t>(rows, 1))
        throw CMemoryException("bitmap too large");
    return static_cast<size_t>(stride * rows);
}

void CDib::CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t flags, CPalette*) {
    const BITMAPINFO* info = header ? header->Info() : nullptr;
    if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
        throw CUserException("empty DIB");
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const size_t bytes = ImageBytes(h.biWidth, h.biHeight, h.biBitCount);
    uint8_t* bits = AllocateBits(bytes);
    SetFromHeader(info, bits, static_cast<int32_t>(bytes), true);
    m_bottomUp = h.biHeight >= 0 ? 1 : 0;
    // Without either flag the caller's header stays separate and the DIB keeps a copy; with one of
    // them the DIB keeps the header it was given. Since info and h point into the header passed
    // in, they must not be used after this step.
    if (!(flags & (kDibOwnHeader | kDibSharedHeader)))
        header = TRefPtr<TDibHeader>::Adopt(header->Copy());
    m_header = std::move(header);
}

int CDib::Accept(TDibHandler* handler, int32_t a, int32_t b, int32_t c) { return handler ? handler->Visit(this, a, b, c) : 0; }

int CDib::AcceptPlain(TDibHandler* handler) { return handler ? handler->VisitPlain(this) : 0; }

// A shared header may hold the size of another DIB that used it last, so the drawing methods write
// this DIB's size back before GDI reads it.
void CDib::SyncHeaderSize() {
    if (BITMAPINFO* info = Info()) {
        info->bmiHeader.biWidth = m_width;
        info->bmiHeader.biHeight = m_bottomUp ? m_height : -m_height;
    }
}

bool CDib::Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) {
    // The qualified call stays with this class's stretch even where a derived class overrides it.
    return CDib::StretchDraw(dc, xDest, yDest, width, height, xSrc, ySrc, width, height);
}

bool CDib::StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) {
    if (!dc || !Info())
        return false;
    SyncHeaderSize();
    return StretchDIBits(dc->GetSafeHdc(), xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, m_bits, Info(), m_header->m_usage,
                         SRCCOPY) != GDI_ERROR;
}

bool CDib::DrawBanded(CDC* dc, CPalette* palette, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                      int hSrc, uint32_t flags) {
    if (!dc || !Info())
        return false;
    SyncHeaderSize();
    HPALETTE previous = nullptr;
    if (palette && palette->GetSafeHandle())
        previous = dc->SelectPalette(palette, TRUE);
    const bool indices = m_header->m_usage == DIB_PAL_COLORS;
    // For the time of drawing the table holds colours instead of indices, and m_usage must change
    // with it because StretchDraw passes it to GDI. The value 4 in flags treats the table as the
    // identity, both here and on the way back.
    if (indices) {
        ConvertColorTable(Info(), false, palette, (flags & 4) != 0);
        m_header->m_usage = DIB_RGB_COLORS;
    }
    bool result = true;
    // With neither 1 nor 2 set the image goes out in one stretch; otherwise the device is asked
    // for its bands.
    if ((flags & 3) == 0) {
        result = StretchDraw(dc, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    } else {
        const RECT dest{xDest, yDest, xDest + wDest, yDest + hDest};
        for (;;) {
            RECT band{};
            const int ok = dc->Escape(NEXTBAND, 0, nullptr, &band);
            // A failed escape counts as an error only if it left a band behind; an empty band
            // simply ends the loop.
            if (ok <= 0) {
                if (!IsRectEmpty(band))
                    result = false;
                break;
            }
            if (IsRectEmpty(band))
                break;
            // Bands arrive in device units, while the destination is in logical ones.
            dc->DPtoLP(&band);
            RECT part;
            if (!IntersectRect(&part, &band, &dest))
                continue;
            // Maps the visible part back to the source by proportion: with a 100-wide source drawn
            // 400 wide, a part starting 200 to the right of xDest reads from xSrc + 50. The
            // product is 64-bit, and the lower bound of 1 avoids a division by zero.
            const int sx = xSrc + static_cast<int>(static_cast<int64_t>(part.left - xDest) * wSrc / std::max(wDest, 1));
            const int sy = ySrc + static_cast<int>(static_cast<int64_t>(part.top - yDest) * hSrc / std::max(hDest, 1));
            const int sw = static_cast<int>(static_cast<int64_t>(part.right - part.left) * wSrc / std::max(wDest, 1));
            const int sh = static_cast<int>(static_cast<int64_t>(part.bottom - part.top) * hSrc / std::max(hDest, 1));
            // A failure is remembered but the loop goes on, so the remaining bands are still
            // fetched and drawn.
            if (!StretchDraw(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, sx, sy, sw, sh))
                result = false;
        }
        // The value 2 allows a last try with the whole image in one stretch, whose result then
        // replaces the failure.
        if (!result && (flags & 2))
            result = StretchDraw(dc, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    }
    if (indices) {
        ConvertColorTable(Info(), true, palette, (flags & 4) != 0);
        m_header->m_usage = DIB_PAL_COLORS;
    }
    if (previous)
        dc->SelectPalette(previous, TRUE);
    return result;
}

void CDib::InitFromSize(TExtent size, int depth, uint32_t flags, CPalette* palette, TDibHeader* header) {
    const bool identity = depth == 8 && (flags & kDibIdentity);
    // 8 bits need 256 * 4 = 1024 bytes of table; depths above 8 get 0 and so have no table.
    const uint32_t tableBytes = 4u * static_cast<uint32_t>(ColorCountForDepth(depth));
    TRefPtr<TDibHeader> kept; // the reference the DIB keeps once it is made
    if (flags & kDibSharedHeader) {
        if (!header)
            throw CUserException("shared DIB header missing");
        // The first DIB to use a shared header sets it up. Later ones keep its depth and table and
        // change just the size.
        if (!header->Info()) {
            if (!header->Allocate(sizeof(BITMAPINFOHEADER) + tableBytes))
                throw CMemoryException();
            InitDibHeader(header->Info(), TExtent(0, 0), depth);
            if (FillDefaultColorTable(header->Info(), identity))
                header->m_usage = identity ? DIB_PAL_COLORS : DIB_RGB_COLORS;
        }
        header->Info()->bmiHeader.biWidth = size.x;
        header->Info()->bmiHeader.biHeight = size.y < 0 ? -size.y : size.y;
        // The caller keeps its own reference, so this one is shared, whereas the new header below
        // is adopted.
        kept = TRefPtr<TDibHeader>::Share(header);
    } else {
        kept = TRefPtr<TDibHeader>::Adopt(new TDibHeader);
        header = kept.Get();
        header->Allocate(sizeof(BITMAPINFOHEADER) + tableBytes);
        InitDibHeader(header->Info(), size, depth);
        if (FillDefaultColorTable(header->Info(), identity))
            header->m_usage = identity ? DIB_PAL_COLORS : DIB_RGB_COLORS;
        // Makes CreateFromHeader keep this header instead of copying it.
        flags |= kDibOwnHeader;
    }
    BITMAPINFO* info = header->Info();
    // This step and the next exclude each other: a palette with a handle gives its colours to the
    // table, while one without is created from the table.
    if (header->m_usage != DIB_PAL_COLORS && depth == 8 && palette && palette->GetSafeHandle())
        CopyPaletteToColorTable(info, palette);
    EnsurePaletteFromHeader(header, palette);
    // Catches a shared header that still holds colours although identity was asked for. It has to
    // come after the palette step, because the indices overwrite the colours that step reads.
    if (header->m_usage != DIB_PAL_COLORS && info->bmiHeader.biBitCount == 8 && (flags & kDibIdentity) &&
        FillDefaultColorTable(info, identity))
        header->m_usage = DIB_PAL_COLORS;
    CreateFromHeader(std::move(kept), flags, palette);
}

// --- Version and the back-end choice -----------------------------------------------------------

namespace {
TVersionSource gVersionSource = nullptr;
const TDibClass* gChosenDrawClass = nullptr;
} // namespace

// Returns the previous source so that a caller can put it back; null goes back to GetVersion.
TVersionSource SetDibVersionSource(TVersionSource source) { return std::exchange(gVersionSource, source); }

DWORD DibVersionWord() { return gVersionSource ? gVersionSource() : GetVersion(); }

// Needs both the top bit and a major version, the low byte, below 4: 0x80000A03 has 3 there and
// passes, 0x80000004 does not.
bool IsWin32sSystem(DWORD versionWord) { return (versionWord & 0x80000000u) && (versionWord & 0xFF) < 4; }

bool IsWin32sSystem() { return IsWin32sSystem(DibVersionWord()); }

const TDibClass* ChooseDibClass() {
    if (!IsWin32sSystem())
        return &kClassCDibSection;
    // WinG needs both permission and a loaded library; failing either, the plain CDib serves.
    return gWinGAllowed && gWinGLibrary ? &kClassCDibWinG : &kClassCDib;
}

const TDibClass* ChosenDrawDibClass() { return gChosenDrawClass; }

void ForgetDrawDibClass() { gChosenDrawClass = nullptr; }

std::unique_ptr<CDib> CreateDrawDib(TExtent size, int depth, uint32_t flags, CPalette* palette) {
    // The choice is made once and kept until ForgetDrawDibClass, so later changes to gWinGAllowed
    // or the version source have no effect before that.
    if (!gChosenDrawClass)
        gChosenDrawClass = ChooseDibClass();
    // The cast holds because each class ChooseDibClass can return is CDib or descends from it.
    std::unique_ptr<CDib> dib(static_cast<CDib*>(gChosenDrawClass->CreateObject()));
    if (!dib)
        throw CMemoryException();
    CDC display;
    // An identity table names palette entries, so it is dropped on a display without a palette. If
    // the display context cannot be made, the flags stay as given.
    if (display.CreateDC("DISPLAY", nullptr, nullptr, nullptr) && !(display.GetDeviceCaps(RASTERCAPS) & RC_PALETTE))
        flags &= ~kDibIdentity;
    display.DeleteDC();
    dib->InitFromSize(size, depth, flags, palette, nullptr);
    return dib;
}
