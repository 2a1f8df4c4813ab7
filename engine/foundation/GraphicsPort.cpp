/*
 * Carries out fills, picture copies, clipping and text on two kinds of target. The device-context
 * port forwards to GDI, where the origin is the viewport origin and the clip lives in the DC. The
 * bitmap port keeps both itself: it adds mOrigin to port coordinates just before touching pixels
 * and holds mClip in port coordinates, so moving the origin must move the region too. Text for
 * either port ends in DrawTextInArial, which expects the caller to have set the colours.
 */
#include "engine/foundation/GraphicsPort.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/Dib.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PixelOps.h"
#include "platform/base/Exceptions.h"

namespace {

RECT ToRECT(const TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
TRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

// Shared by all bitmap ports, so its contents last just until the next clip combination.
CRgn& ScratchRegion() {
    static CRgn region; // made without a GDI region; given one on first use
    return region;
}

// --- TGdiPort ---------------------------------------------------------------------------------

TGdiPort::TGdiPort(CDC* dc) : mDC(dc) {}

TGdiPort::TGdiPort(TPortViewAdapter* adapter) : mAdapter(adapter) {
    if (mAdapter)
        mOwnedDC.Attach(mAdapter->GetViewDC());
    // Set even for a null adapter: mDC then points at a CDC without a handle, and IsValid()
    // answers false.
    mDC = &mOwnedDC;
}

TGdiPort::~TGdiPort() {
    // Detaching first leaves mOwnedDC empty, so its destructor does not delete a DC that the
    // adapter has to release.
    if (mAdapter && mOwnedDC.GetSafeHdc())
        mAdapter->ReleaseViewDC(mOwnedDC.Detach());
}

void TGdiPort::FillRect(const TRect& rect, uint32_t colour) {
    if (!IsValid())
        return;
    CBrush brush(PortColourToColorRef(colour));
    const RECT r = ToRECT(rect);
    mDC->FillRect(&r, &brush);
}

int32_t TGdiPort::Blit(TPoint destination, TPicture& picture, TPoint source, TExtent size, const TRect*, int32_t) {
    CDib* dib = picture.Dib();
    if (!IsValid() || !dib)
        return 0;
    return dib->Draw(mDC, destination.x, destination.y, source.x, source.y, size.x, size.y) ? 1 : 0;
}

TPoint TGdiPort::GetOrigin() const {
    if (!IsValid())
        return kZeroPoint;
    const POINT p = mDC->GetViewportOrg();
    return {p.x, p.y};
}

void TGdiPort::SetOrigin(TPoint point) {
    if (IsValid())
        mDC->SetViewportOrg(point.x, point.y);
}

void TGdiPort::OffsetOrigin(TPoint delta) {
    if (IsValid())
        mDC->OffsetViewportOrg(delta.x, delta.y);
}

void TGdiPort::SetClipRegion(CRgn* region) {
    if (IsValid())
        mDC->SelectClipRgn(region);
}

void TGdiPort::SetClipRect(const TRect& rect) {
    if (!IsValid())
        return;
    CRgn region;
    const RECT r = ToRECT(rect);
    // GDI keeps its own copy of a selected clip region, so the local one may be destroyed on
    // return.
    if (region.CreateRectRgnIndirect(&r))
        mDC->SelectClipRgn(&region);
}

void TGdiPort::ClearClip() {
    // Null removes the clip region from the DC, whereas the bitmap port sets a clip of the
    // bitmap's size.
    if (IsValid())
        mDC->SelectClipRgn(nullptr);
}

void TGdiPort::ExcludeClipRect(const TRect& rect) {
    if (IsValid())
        mDC->ExcludeClipRect(rect.left, rect.top, rect.right, rect.bottom);
}

void TGdiPort::IntersectClipRect(const TRect& rect) {
    if (IsValid())
        mDC->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
}

TRect TGdiPort::GetClipBox() const {
    RECT r{};
    if (IsValid())
        mDC->GetClipBox(&r);
    return FromRECT(r);
}

bool TGdiPort::RectVisible(const TRect& rect) const {
    const RECT r = ToRECT(rect);
    return IsValid() && mDC->RectVisible(&r);
}

bool TGdiPort::PtVisible(TPoint point) const { return IsValid() && mDC->PtVisible(point.x, point.y); }

int32_t TGdiPort::DrawText(const char* text, const TRect& rect, const TTextStyle& style, UINT flags) {
    if (!IsValid())
        return 0;
    // The DC may belong to the caller, so its text colour and background mode are put back after
    // drawing.
    const COLORREF oldColour = mDC->SetTextColor(PortColourToColorRef(style.colour));
    const int oldMode = mDC->SetBkMode(TRANSPARENT);
    const int32_t result = DrawTextInArial(*mDC, rect, flags, text, style);
    mDC->SetTextColor(oldColour);
    mDC->SetBkMode(oldMode);
    return result;
}

int32_t DrawTextInArial(CDC& dc, const TRect& rect, UINT flags, const char* text, const TTextStyle& style) {
    LOGFONT lf{};
    // A negative height asks GDI for the character height without internal leading; a positive one
    // would mean the whole cell and give smaller glyphs.
    lf.lfHeight = -style.height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    if (!font.CreateFontIndirect(&lf))
        return 0;
    HGDIOBJ previous = dc.SelectObject(&font);
    UINT format = flags | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS;
    // GDI centres vertically just for single-line text, so DT_VCENTER brings DT_SINGLELINE with it
    // and line breaks stop splitting the text.
    if (flags & DT_VCENTER)
        format |= DT_SINGLELINE;
    RECT r = ToRECT(rect);
    const int32_t result = dc.DrawText(text, -1, &r, format);
    // The font must leave the DC before its CFont is destroyed, since a selected font cannot be
    // deleted properly.
    dc.SelectObject(previous);
    return result;
}

void TPictureBlit::Call(const TRect& rect) {
    mPort.Blit(kZeroPoint, mPicture, kZeroPoint, {mPicture.Width(), mPicture.Height()}, &rect, 0);
}

// --- TBitmapPort ------------------------------------------------------------------------------

TBitmapPort::TBitmapPort(TLayerBitmap* target) : mTarget(target) {}

TBitmapPort::~TBitmapPort() = default;

bool TBitmapPort::IsValid() const { return mTarget && mTarget->Dib() && mTarget->Dib()->Bits(); }

TRect TBitmapPort::BitmapBounds() const {
    return IsValid() ? TRect{0, 0, mTarget->Dib()->Width(), mTarget->Dib()->Height()} : kEmptyRect;
}

void TBitmapPort::FillRect(const TRect& rect, uint32_t colour) {
    if (!IsValid())
        return;
    // Without a usable palette the fill falls back to index 0, whatever the colour.
    uint8_t index = 0;
    if (CPalette* palette = DrawPalette(); palette && palette->GetSafeHandle())
        index = uint8_t(palette->GetNearestPaletteIndex(PortColourToColorRef(colour)));
    const TRect r = rect.Offset(mOrigin);
    FillBits(*mTarget->Dib(), r.left, r.top, r.Width(), r.Height(), index);
}

int32_t TBitmapPort::Blit(TPoint destination, TPicture& picture, TPoint source, TExtent size, const TRect* clip, int32_t mode) {
    if (!IsValid() || !picture.Dib())
        return 0;
    // Narrowing works on bounding boxes: a region spanning x 10..50 with a clip of 30..80 leaves
    // 30..50. Holes inside the region are not honoured here, unlike in RectVisible and PtVisible.
    bool haveBox = false;
    TRect box = kEmptyRect;
    if (mHasClip) {
        RECT r{};
        if (mClip.GetRgnBox(&r) != ERROR)
            box = FromRECT(r);
        // Set even when GetRgnBox fails: the box is then still empty, and the copy is refused
        // instead of running unclipped.
        haveBox = true;
    }
    if (clip) {
        box = haveBox ? box.Intersect(*clip) : *clip;
        haveBox = true;
    }
    if (haveBox) {
        // A clip that holds nothing lets nothing through.
        if (box.IsEmpty())
            return 0;
        // Trims source, destination and size together. This comes before the origin is added
        // because the box and the destination are both in port coordinates.
        ClipCopyRect(source, destination, size, box);
    }
    if (size.x < 1 || size.y < 1)
        return 0;
    CopyBits(*picture.Dib(), source, size, *mTarget->Dib(), destination.Add(mOrigin), mode);
    return 1;
}

// Bitmap position is port position plus origin, so the region shifts the opposite way. Moving the
// origin from x 0 to 10 turns a clip of 20..40 into 10..30, which still covers bitmap columns
// 20..40.
void TBitmapPort::SetOrigin(TPoint point) {
    // The clip region stays fixed on the bitmap.
    if (mHasClip)
        mClip.OffsetRgn(mOrigin.x - point.x, mOrigin.y - point.y);
    mOrigin = point;
}

// A null, handle-less or empty region leaves the previous clip in force.
void TBitmapPort::SetClipRegion(CRgn* region) {
    RECT box{};
    if (!region || !region->GetSafeHandle())
        return;
    const int kind = region->GetRgnBox(&box);
    if (kind == NULLREGION || kind == ERROR)
        return;
    // CopyRgn writes into an existing GDI region, so a placeholder is made first.
    if (!mClip.GetSafeHandle())
        mClip.CreateRectRgn(0, 0, 0, 0);
    mClip.CopyRgn(region);
    mHasClip = true;
}

void TBitmapPort::SetClipRect(const TRect& rect) {
    if (!mClip.GetSafeHandle())
        mClip.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    else
        mClip.SetRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    mHasClip = true;
}

void TBitmapPort::ClearClip() { SetClipRect(BitmapBounds()); }

// Subtracts or intersects in place. Excluding 40..60 from a clip of 0..100 over its full height
// leaves two bands. If nothing remains, mHasClip stays true, so an empty region hides everything
// instead of lifting the clip.
void TBitmapPort::CombineWithScratch(const TRect& rect, int mode) {
    if (!mHasClip)
        return;
    CRgn& scratch = ScratchRegion();
    if (!scratch.GetSafeHandle())
        scratch.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    else
        scratch.SetRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    mClip.CombineRgn(&mClip, &scratch, mode);
}

void TBitmapPort::ExcludeClipRect(const TRect& rect) { CombineWithScratch(rect, RGN_DIFF); }

void TBitmapPort::IntersectClipRect(const TRect& rect) { CombineWithScratch(rect, RGN_AND); }

TRect TBitmapPort::GetClipBox() const {
    if (!mHasClip)
        return BitmapBounds();
    RECT r{};
    return mClip.GetRgnBox(&r) == ERROR ? kEmptyRect : FromRECT(r);
}

bool TBitmapPort::RectVisible(const TRect& rect) const {
    if (!mHasClip)
        return true;
    const RECT r = ToRECT(rect);
    return mClip.RectInRegion(&r);
}

bool TBitmapPort::PtVisible(TPoint point) const { return !mHasClip || mClip.PtInRegion(point.x, point.y); }

int32_t TBitmapPort::DrawText(const char* text, const TRect& rect, const TTextStyle& style, UINT flags) {
    if (!text || !*text || !IsValid())
        return 0;
    CDib* dib = mTarget->Dib();
    // A DIB section has its own DC, so GDI can write straight into its pixels; other DIBs take the
    // one-bit detour below.
    if (dib->GetRuntimeClass()->IsDerivedFrom(&kClassCDibSection)) {
        auto* section = static_cast<CDibSection*>(dib);
        if (!section->MemoryDC().GetSafeHdc())
            throw CResourceException("text into a DIB section without a memory DC");
        // Borrows the section's handle; Detach below keeps this wrapper's destructor from deleting
        // it.
        CDC dc;
        dc.Attach(section->MemoryDC().GetSafeHdc());
        const COLORREF oldColour = dc.SetTextColor(PortColourToColorRef(style.colour));
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const int32_t result = DrawTextInArial(dc, rect.Offset(mOrigin), flags, text, style);
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
        dc.Detach();
        return result;
    }
    const int32_t width = rect.Width();
    const int32_t height = rect.Height();
    if (width <= 0 || height <= 0)
        return 0;
    CDC memory;
    CBitmap mono;
    if (!memory.CreateCompatibleDC(nullptr) || !mono.CreateBitmap(width, height, 1, 1, nullptr))
        return 0;
    HGDIOBJ previous = memory.SelectObject(&mono);
    if (IsWin32sSystem())
        memory.PatBlt(0, 0, width, height, BLACKNESS);
    // White text on black gives 1 bits for glyphs and 0 bits for background, the mask from which
    // the text is plotted.
    memory.SetTextColor(RGB(255, 255, 255));
    memory.SetBkColor(RGB(0, 0, 0));
    // The work bitmap covers just the text rectangle, so drawing starts at (0, 0); position and
    // origin come in when the mask is plotted.
    const int32_t h = DrawTextInArial(memory, {0, 0, width, height}, flags, text, style);
    // mono is destroyed before memory, so it has to be out of the DC by then.
    memory.SelectObject(previous);
    if (h != 0) {
        uint8_t value = 0;
        if (CPalette* palette = DrawPalette(); palette && palette->GetSafeHandle())
            value = uint8_t(palette->GetNearestPaletteIndex(PortColourToColorRef(style.colour)));
        const TPoint at = TPoint(rect.left, rect.top).Add(mOrigin);
        // The work bitmap holds only the rectangle: taller text is cut at its bottom.
        PlotMonoBitmap(mono, dib->RowAddress(0), RowStep(*dib), dib->Width(), dib->Height(), at.x, at.y, value, width,
                       std::min(h, height));
    }
    // The full text height, even when cut: text 32 high in a rectangle of 20 plots 20 rows and
    // returns 32.
    return h;
}
