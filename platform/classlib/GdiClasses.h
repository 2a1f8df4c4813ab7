/*
 * Forwards calls to the global drawing functions, filling in the handle the wrapper holds. The
 * Create and Load methods pass the new handle to Attach, so their BOOL tells whether a handle was
 * obtained. CDC takes the object wrappers by pointer and turns a null pointer into a null handle.
 * Selecting an object into a CDC does not move its ownership: the wrapper still deletes it, so it
 * has to be selected out of the DC before the wrapper is destroyed or given a new handle.
 */
#pragma once
// Class-library wrappers over the drawing handles: CGdiObject and its palette, bitmap, brush,
// font and region kinds, and CDC. A wrapper owns the handle it holds: destruction deletes it
// (the DC with DeleteDC, objects with DeleteObject) unless it was detached first. Attach and
// Detach lend a handle to a temporary wrapper. Wrappers are not copyable: each handle has one
// owner.

#include "platform/gdi/Gdi.h"

#include <utility>

// m_hObject is either null or a handle this wrapper will delete. The derived classes add no state,
// only a typed view of the handle and the calls for its kind.
class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete; // one owner per handle
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { DeleteObject(); }

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Null is refused before anything is deleted, so a failed Create call in a derived class keeps
    // the object held so far. On success the old object is deleted, and it must not be selected in
    // a DC at that moment.
    BOOL Attach(HGDIOBJ object) {
        if (!object)
            return FALSE;
        DeleteObject();
        m_hObject = object;
        return TRUE;
    }
    // The caller becomes the owner and has to delete the handle or attach it elsewhere.
    HGDIOBJ Detach() { return std::exchange(m_hObject, nullptr); }
    BOOL DeleteObject() {
        if (!m_hObject)
            return FALSE;
        // The member is cleared before the call, so the destructor cannot delete the same handle
        // again.
        return ::DeleteObject(std::exchange(m_hObject, nullptr));
    }

    // Untyped: the conversion operators below cast it without a check, so only a handle of the
    // matching kind may be attached.
    HGDIOBJ m_hObject = nullptr;
};

class CPalette : public CGdiObject {
public:
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* logPalette) { return Attach(::CreatePalette(logPalette)); }
    // For a palette GetObject writes the number of entries as one WORD. It returns 0 on failure,
    // which becomes a count of 0.
    int GetEntryCount() const {
        WORD n = 0;
        return ::GetObject(m_hObject, sizeof n, &n) ? n : 0;
    }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
        return ::GetPaletteEntries(*this, start, count, out);
    }
    // Only entries created with PC_RESERVED change; the others keep their colours.
    void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) { ::AnimatePalette(*this, start, count, entries); }
    UINT GetNearestPaletteIndex(COLORREF color) const { return ::GetNearestPaletteIndex(*this, color); }
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    // The program's bitmap resource by name ("#123" for an id); FALSE when there is none.
    BOOL LoadBitmap(const char* name) { return Attach(::LoadBitmap(nullptr, name)); }
    int GetBitmap(BITMAP* out) const { return ::GetObject(m_hObject, sizeof(BITMAP), out); }
    // count is in bytes, not pixels.
    LONG GetBitmapBits(LONG count, void* out) const { return ::GetBitmapBits(*this, count, out); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // A constructor cannot report failure; GetSafeHandle is null if the brush was not created.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* logFont) { return Attach(::CreateFontIndirect(logFont)); }
};

class CRgn : public CGdiObject {
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    // Changes the region already held, unlike CreateRectRgn, which makes a new one and deletes the
    // old. A region must therefore have been created first.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    void SetRectRgn(const RECT* rect) { ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom); }
    // The result is written into this wrapper's region, which must already exist; its former shape
    // is lost. The return value tells the kind of region that resulted, or an error.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
    }
    // RGN_COPY uses only the first operand, so the second may be null. This region has to be
    // created beforehand, for instance as an empty rectangle.
    int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    int GetRgnBox(RECT* out) const { return ::GetRgnBox(*this, out); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const { return ::RectInRegion(*this, rect); }
};

// Separate from CGdiObject because a DC is released by DeleteDC, not DeleteObject.
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete; // one owner per handle
    CDC& operator=(const CDC&) = delete;
    // A DC obtained with GetDC needs ReleaseDC instead, so it has to be detached before the
    // wrapper is destroyed.
    virtual ~CDC() {
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hdc) {
        if (!hdc)
            return FALSE;
        m_hDC = hdc;
        return TRUE;
    }
    HDC Detach() { return std::exchange(m_hDC, nullptr); }
    BOOL CreateDC(const char* driver, const char* device, const char* output, const void* init) {
        return Attach(::CreateDC(driver, device, output, init));
    }
    BOOL CreateIC(const char* driver, const char* device, const char* output, const void* init) {
        return Attach(::CreateIC(driver, device, output, init));
    }
    // A null dc gives a memory DC compatible with the screen. It starts with a 1x1 monochrome
    // bitmap, so a bitmap must be selected before drawing.
    BOOL CreateCompatibleDC(const CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC() {
        if (!m_hDC)
            return FALSE;
        return ::DeleteDC(std::exchange(m_hDC, nullptr));
    }

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive level is one that SaveDC returned; a negative one counts back from the present,
    // -1 being the latest save. Levels saved after the restored one are dropped.
    BOOL RestoreDC(int level) { return ::RestoreDC(m_hDC, level); }
    // Returns the raw handle selected before. Keep it and select it back before the new object is
    // deleted.
    HGDIOBJ SelectObject(CGdiObject* object) { return ::SelectObject(m_hDC, object ? object->m_hObject : nullptr); }
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    // Stock objects need no deleting, so this is a simple way to get one's own object out of the
    // DC.
    HGDIOBJ SelectStockObject(int which) { return ::SelectObject(m_hDC, ::GetStockObject(which)); }
    // Selecting alone does not map the colours; RealizePalette has to follow.
    HPALETTE SelectPalette(CPalette* pal, BOOL forceBackground) {
        return ::SelectPalette(m_hDC, pal ? HPALETTE(*pal) : nullptr, forceBackground);
    }
    HPALETTE SelectPalette(HPALETTE pal, BOOL forceBackground) { return ::SelectPalette(m_hDC, pal, forceBackground); }
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }

    POINT GetViewportOrg() const {
        // POINT starts at zero, so a failed call yields (0, 0).
        POINT p;
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    // Returns the origin that was in force before, ready to be passed back to restore it.
    POINT SetViewportOrg(int x, int y) {
        POINT p;
        ::SetViewportOrgEx(m_hDC, x, y, &p);
        return p;
    }
    POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    // Moves relative to the present origin and returns the old one: from (10, 5), an offset of (3,
    // -2) leads to (13, 3) and returns (10, 5).
    POINT OffsetViewportOrg(int dx, int dy) {
        POINT p;
        ::OffsetViewportOrgEx(m_hDC, dx, dy, &p);
        return p;
    }
    void DPtoLP(POINT* points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    // A RECT is four LONGs in the order left, top, right, bottom, which is read here as two
    // POINTs, the opposite corners.
    void DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int Escape(int code, int inSize, const void* in, void* out) { return ::Escape(m_hDC, code, inSize, in, out); }

    // src may be null for raster operations that use no source, such as PATCOPY.
    BOOL BitBlt(int x, int y, int w, int h, const CDC* src, int xs, int ys, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, const CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    void FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
    void FillSolidRect(const RECT* rect, COLORREF color) {
        // The brush lives for this call only. FillRect takes it as an argument and does not leave
        // it selected, so it can be deleted straight afterwards.
        HBRUSH b = ::CreateSolidBrush(color);
        ::FillRect(m_hDC, rect, b);
        ::DeleteObject(b);
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

    // Null removes the clip region, so drawing is again limited only by the DC's own surface.
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
    // Can only narrow the clip area. To widen it again, select another region or go back to a
    // saved state with RestoreDC.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(const RECT* r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(RECT* out) const { return ::GetClipBox(m_hDC, out); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return ::PtVisible(m_hDC, p.x, p.y); }
    BOOL RectVisible(const RECT* r) const { return ::RectVisible(m_hDC, r); }

    // With DT_CALCRECT the text is measured, not drawn, and rect is changed to fit it. A length of
    // -1 means null-terminated text.
    int DrawText(const char* text, int length, RECT* rect, UINT format) { return ::DrawText(m_hDC, text, length, rect, format); }
    SIZE GetTextExtent(const char* text, int length) const {
        // Stays 0 by 0 if the measuring call fails.
        SIZE s;
        ::GetTextExtentPoint32(m_hDC, text, length, &s);
        return s;
    }

    HDC m_hDC = nullptr;
};
