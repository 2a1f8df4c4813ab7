#pragma once
// The bitmap family behind every picture and off-screen bitmap: CDibBits (a pixel store),
// CDib (with a shared, counted header; draws with StretchDIBits), and the drawing DIBs CDibDraw
// with their two back ends CDibSection (a DIB section) and CDibWinG (the WinG library). The
// back end for drawing DIBs is chosen once per run by CreateDrawDib from the Windows version,
// the presence of WinG and the "Ignore WinG" setting.
//
// Contract
// - Pixel rows: row r (0 = top) starts at Bits() + stride * (height - 1 - r) when bottom-up,
//   at Bits() + stride * r when top-down; stride is ((width * depth + 31) / 32) * 4.
// - Headers are shared by reference: a DIB holds one reference to its TDibHeader; the last
//   Release deletes an auto-delete header. Pictures share one header and rewrite its size
//   (SyncHeaderSize) before each call that passes it on.
// - Creation flags: kDibIdentity (2) gives an 8-bit DIB an identity table of palette indices;
//   kDibOwnHeader (4) hands the header over without a new reference; kDibSharedHeader (8) adds a
//   reference; with neither 4 nor 8 the DIB keeps a private copy.
// - Failures throw: CUserException for a width of 0 or less or a height of 0, CMemoryException
//   when memory, a DC or a bitmap cannot be had (also for sizes whose byte count overflows),
//   CNotSupportedException from a back end the system cannot have, CResourceException from
//   drawing a drawing DIB that has no memory DC.
// Main thread only; the globals below are unguarded.

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/Geometry.h"
#include "engine/foundation/RefPtr.h"
#include "platform/base/Seam.h"
#include "platform/classlib/GdiClasses.h"
#include "platform/classlib/RuntimeClass.h"
#include "platform/gdi/WinG.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t kDibIdentity = 2;
inline constexpr uint32_t kDibOwnHeader = 4;
inline constexpr uint32_t kDibSharedHeader = 8;

// The BITMAPINFO of one or more DIBs, shared by reference.
class TDibHeader {
public:
    TDibHeader() = default;
    virtual ~TDibHeader();                  // frees the info block
    TDibHeader(const TDibHeader&) = delete; // shared by pointer and count, copied only by Copy
    TDibHeader& operator=(const TDibHeader&) = delete;

    // A new zeroed block of `size` bytes (at least 40) replaces the old one; false when size < 40.
    bool Allocate(uint32_t size);
    // A private copy: same bytes, size and usage; count 1, auto-delete 1.
    TDibHeader* Copy() const;
    BITMAPINFO* Info() { return m_infoSize ? reinterpret_cast<BITMAPINFO*>(m_block.data()) : nullptr; }
    const BITMAPINFO* Info() const { return m_infoSize ? reinterpret_cast<const BITMAPINFO*>(m_block.data()) : nullptr; }
    uint32_t InfoSize() const { return m_infoSize; }
    void FreeInfo();

    void AddRef() { ++m_refCount; }
    // Drops one reference; at 0 an auto-delete header deletes itself. Returns the count left.
    int32_t Release();

    int32_t m_refCount = 1;
    int32_t m_autoDelete = 1;
    UINT m_usage = DIB_RGB_COLORS;

private:
    std::vector<uint32_t> m_block; // 4-byte aligned, m_infoSize bytes used
    uint32_t m_infoSize = 0;
};

// A header that is never deleted through its count: the picture header and temporary headers
// on the stack. Its destructor drops one reference and frees the block.
class TReleasingDibHeader : public TDibHeader {
public:
    TReleasingDibHeader() { m_autoDelete = 0; }
    ~TReleasingDibHeader() override;
};

class CDibBits;
class CDib;

// The runtime classes of the family, created by name.
using TDibClass = TRuntimeClass<CDibBits>;
extern const TDibClass kClassCDibBits;
extern const TDibClass kClassCDib;
extern const TDibClass kClassCDibDraw;
extern const TDibClass kClassCDibSection;
extern const TDibClass kClassCDibWinG;
// The registered class of that name, or null.
const TDibClass* FindDibClass(const std::string& name);

class CDibBits {
public:
    CDibBits() = default;
    virtual ~CDibBits();                // frees owned bits
    CDibBits(const CDibBits&) = delete; // owns its pixel memory
    CDibBits& operator=(const CDibBits&) = delete;

    virtual const TDibClass* GetRuntimeClass() const { return &kClassCDibBits; }
    // Frees owned bits and returns to the empty state.
    virtual void Free();
    virtual bool IsValid() const { return m_bits != nullptr; }

    // Fills the store from a header: size -1 means stride * |biHeight|.
    void SetFromHeader(const BITMAPINFO* info, uint8_t* bits, int32_t size, bool owns);

    uint8_t* Bits() const { return m_bits; }
    int32_t ImageSize() const { return m_imageSize; }
    int32_t Depth() const { return m_depth; }
    int32_t Stride() const { return m_stride; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsBottomUp() const { return m_bottomUp != 0; }
    bool OwnsBits() const { return m_ownsBits != 0; }
    // The first byte of picture row r (0 = top).
    uint8_t* RowAddress(int32_t r) const {
        return m_bits + static_cast<ptrdiff_t>(m_stride) * (m_bottomUp ? m_height - 1 - r : r);
    }

protected:
    // Owned zeroed pixel memory of `bytes` bytes.
    uint8_t* AllocateBits(size_t bytes);

    int32_t m_ownsBits = 1;
    uint8_t* m_bits = nullptr;
    int32_t m_imageSize = 0;
    int32_t m_depth = 0;
    int32_t m_stride = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bottomUp = 1;

private:
    std::unique_ptr<uint8_t[]> m_storage;
};

// The handler of Accept and AcceptPlain: nothing in the program calls them.
class TDibHandler {
public:
    virtual ~TDibHandler() = default;
    virtual int Visit(CDib* dib, int32_t a, int32_t b, int32_t c) = 0;
    virtual int VisitPlain(CDib* dib) = 0;
};

class CDib : public CDibBits {
public:
    CDib() = default;
    ~CDib() override; // releases the header

    const TDibClass* GetRuntimeClass() const override { return &kClassCDib; }
    void Free() override;
    // Makes the pixel storage for the header and keeps `header`, the reference made for the DIB
    // from the flags (see the class comments); on failure that reference is dropped. With neither
    // kDibOwnHeader nor kDibSharedHeader the DIB keeps a private copy instead.
    virtual void CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t flags, CPalette* palette);
    virtual int Accept(TDibHandler* handler, int32_t a, int32_t b, int32_t c);
    virtual int AcceptPlain(TDibHandler* handler);
    // 1:1 SRCCOPY copy of a rectangle to the DC.
    virtual bool Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height);
    virtual bool StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc);
    // Drawing to a printer or preview DC: flags 0 draws once; 1 and 2 band through NEXTBAND (2
    // falls back to one draw when banding fails). The palette may be null.
    virtual bool DrawBanded(CDC* dc, CPalette* palette, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                            int hSrc, uint32_t flags);

    // Prepares a header for (width, height) and depth and calls CreateFromHeader. header is used
    // only with kDibSharedHeader. A negative height makes a top-down DIB (unless shared).
    void InitFromSize(TExtent size, int depth, uint32_t flags, CPalette* palette, TDibHeader* header = nullptr);
    // Writes width and height (negative when top-down) into the shared header.
    void SyncHeaderSize();

    TDibHeader* Header() const { return m_header.Get(); }
    BITMAPINFO* Info() const { return m_header ? m_header->Info() : nullptr; }

protected:
    void ReleaseHeader();
    TRefPtr<TDibHeader> m_header;
};

// A DIB with a memory DC and a GDI bitmap, kept in gLiveDrawDibs while it lives.
class CDibDraw : public CDib {
public:
    CDibDraw();
    ~CDibDraw() override;

    const TDibClass* GetRuntimeClass() const override { return &kClassCDibDraw; }
    bool IsValid() const override;
    virtual bool CreateMemoryDC(CDC& dc) = 0;
    virtual int SetColorTable(UINT first, UINT count, const RGBQUAD* quads) = 0;

    CDC& MemoryDC() { return m_memoryDC; }
    CBitmap& Bitmap() { return m_bitmap; }

protected:
    CBitmap m_bitmap; // declared first: the DC holding it goes first
    CDC m_memoryDC;
};

class CDibSection : public CDibDraw {
public:
    CDibSection(); // CNotSupportedException on a Win32s system
    const TDibClass* GetRuntimeClass() const override { return &kClassCDibSection; }
    void CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t flags, CPalette* palette) override;
    bool Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) override;
    bool StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) override;
    bool CreateMemoryDC(CDC& dc) override;
    int SetColorTable(UINT first, UINT count, const RGBQUAD* quads) override;
};

class CDibWinG : public CDibDraw {
public:
    CDibWinG(); // CNotSupportedException when WinG is not loaded
    const TDibClass* GetRuntimeClass() const override { return &kClassCDibWinG; }
    void CreateFromHeader(TRefPtr<TDibHeader> header, uint32_t flags, CPalette* palette) override;
    bool Draw(CDC* dc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) override;
    bool StretchDraw(CDC* dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) override;
    bool CreateMemoryDC(CDC& dc) override;
    int SetColorTable(UINT first, UINT count, const RGBQUAD* quads) override;
};

// --- Module state ------------------------------------------------------------------------------

// Every live drawing DIB, in order of construction.
extern std::vector<CDibDraw*> gLiveDrawDibs;
// 0 when the settings say "Ignore WinG"; set by the program settings at start-up.
extern int32_t gWinGAllowed;
// Non-zero: replaces the orientation WinG recommends (its sign counts).
extern int32_t gForcedWinGOrientation;

struct TWinGLibrary {
    std::string fileName = "WinG32";
    char name[260] = {};
    platform::WinGModule* module = nullptr;
};
// The loaded WinG library, null while not loaded.
extern std::unique_ptr<TWinGLibrary> gWinGLibrary;
// WinG's recommended format: biSize 0 means none; biHeight holds only the orientation (+1 / -1).
extern BITMAPINFOHEADER gWinGFormat;

// --- Operations --------------------------------------------------------------------------------

// Where the Windows version word comes from; null: the platform's GetVersion. Tests substitute
// their own. Returns the previous source.
using TVersionSource = DWORD (*)();
TVersionSource SetDibVersionSource(TVersionSource source);
using ScopedDibVersionSource = platform::ScopedSeam<&SetDibVersionSource>;
DWORD DibVersionWord();
// Top bit set (not NT) and major version below 4.
bool IsWin32sSystem(DWORD versionWord);
bool IsWin32sSystem();

const TDibClass* ChooseDibClass();
// A new DIB of the class chosen on the first call, initialised by InitFromSize without header.
std::unique_ptr<CDib> CreateDrawDib(TExtent size, int depth, uint32_t flags, CPalette* palette);
// The class chosen by the first CreateDrawDib, null before it.
const TDibClass* ChosenDrawDibClass();
// Forgets the chosen class, so that the next CreateDrawDib chooses again (a new run, or a test).
void ForgetDrawDibClass();

// Loads WinG32 and reads its recommended format; never throws. UnloadWinG releases it.
bool LoadWinG();
void UnloadWinG();
// The WinG entry point of that name from the loaded library, or null.
platform::WinGProc WinGEntry(const char* name);

// Copies the palette's colours into the colour table of every live drawing DIB.
void RefreshDibColorTables(UINT first, UINT count, CPalette* palette);
