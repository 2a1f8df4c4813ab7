#pragma once
// Drawing targets of the stage. Every coordinate given to a port is relative to its origin.
// Colours are 0x00RRGGBB (blue in the lowest byte, as in an RGBQUAD); the ports turn them into
// GDI COLORREFs (0x00BBGGRR).
// - TGdiPort draws onto a device context (the view window when the stage is painted).
// - TBitmapPort draws into an 8-bit layer bitmap: fills and blits are memory operations, text
//   goes through GDI (into a DIB section's DC, or a one-bit work bitmap for other DIBs).
// Text uses the Arial role, which the platform renders with Liberation Sans.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/Region.h"
#include "platform/classlib/GdiClasses.h"

class TPicture;
class TLayerBitmap;

// The text style as far as ports read it.
struct TTextStyle {
    int32_t reserved = 0;
    int32_t height = 0;  // font height in pixels
    uint32_t colour = 0; // 0x00RRGGBB
};

// 0x00RRGGBB to a COLORREF.
constexpr COLORREF PortColourToColorRef(uint32_t colour) {
    return (colour & 0x00FF00) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
}

// The process-wide scratch region: the bitmap port's clip combinations hold their rectangle in it.
CRgn& ScratchRegion();

class TGraphicsPort {
public:
    TGraphicsPort() = default;
    TGraphicsPort(const TGraphicsPort&) = delete; // ports hold drawing state bound to one target
    TGraphicsPort& operator=(const TGraphicsPort&) = delete;
    virtual ~TGraphicsPort() = default;

    virtual bool IsValid() const { return false; }
    virtual void FillRect(const TRect& rect, uint32_t colour) = 0;
    // Copies (source, size) of the picture with its top-left on destination. Mode 1 leaves the
    // target alone where the picture's pixel is 0, mode 0 copies every pixel. clip may be null.
    virtual int32_t Blit(TPoint destination, TPicture& picture, TPoint source, TExtent size, const TRect* clip, int32_t mode) = 0;
    virtual TPoint GetOrigin() const = 0;
    virtual void SetOrigin(TPoint point) = 0;
    virtual void OffsetOrigin(TPoint delta) = 0;
    virtual void SetClipRegion(CRgn* region) = 0;
    virtual void SetClipRect(const TRect& rect) = 0;
    virtual void ClearClip() = 0;
    virtual void ExcludeClipRect(const TRect& rect) = 0;
    virtual void IntersectClipRect(const TRect& rect) = 0;
    virtual TRect GetClipBox() const = 0;
    virtual bool RectVisible(const TRect& rect) const = 0;
    virtual bool PtVisible(TPoint point) const = 0;
    virtual int32_t DrawText(const char* text, const TRect& rect, const TTextStyle& style, UINT flags) = 0;
};

// What the GDI port and the window drawing scope need of the stage's view adapter, which lives
// above this layer: the view window's DC (with the application palette selected), released again
// through the adapter, and the view window.
class TPortViewAdapter {
public:
    virtual ~TPortViewAdapter() = default;
    virtual HDC GetViewDC() = 0;
    virtual void ReleaseViewDC(HDC dc) = 0;
    virtual HWND ViewWindow() const = 0;
};

class TGdiPort : public TGraphicsPort {
public:
    // Draws on a DC the caller keeps, from the DC's own origin.
    explicit TGdiPort(CDC* dc);
    // Draws on the view's DC, released when the port ends.
    explicit TGdiPort(TPortViewAdapter* adapter);
    ~TGdiPort() override;

    bool IsValid() const override { return mDC && mDC->GetSafeHdc(); }
    void FillRect(const TRect& rect, uint32_t colour) override;
    // An opaque copy: the clip rect and the mode are not used on this port.
    int32_t Blit(TPoint destination, TPicture& picture, TPoint source, TExtent size, const TRect* clip, int32_t mode) override;
    TPoint GetOrigin() const override;
    void SetOrigin(TPoint point) override;
    void OffsetOrigin(TPoint delta) override;
    void SetClipRegion(CRgn* region) override;
    void SetClipRect(const TRect& rect) override;
    void ClearClip() override;
    void ExcludeClipRect(const TRect& rect) override;
    void IntersectClipRect(const TRect& rect) override;
    TRect GetClipBox() const override;
    bool RectVisible(const TRect& rect) const override;
    bool PtVisible(TPoint point) const override;
    int32_t DrawText(const char* text, const TRect& rect, const TTextStyle& style, UINT flags) override;

    CDC* DC() const { return mDC; }
    TPortViewAdapter* Adapter() const { return mAdapter; }

private:
    CDC* mDC = nullptr;
    TPortViewAdapter* mAdapter = nullptr;
    CDC mOwnedDC; // the adapter's DC, when taken from it
};

// Redraws a picture under each rectangle of a region: the picture is placed at the port's (0, 0)
// and copied opaque, clipped to the rectangle.
class TPictureBlit : public TRectCallback {
public:
    TPictureBlit(TGraphicsPort& port, TPicture& picture) : mPort(port), mPicture(picture) {}
    void Call(const TRect& rect) override;

private:
    TGraphicsPort& mPort;
    TPicture& mPicture;
};

// Draws text in the Arial role with the style's height; the text's height, 0 when nothing was drawn.
int32_t DrawTextInArial(CDC& dc, const TRect& rect, UINT flags, const char* text, const TTextStyle& style);

class TBitmapPort : public TGraphicsPort {
public:
    // Draws into the layer bitmap (not owned).
    explicit TBitmapPort(TLayerBitmap* target);
    ~TBitmapPort() override;

    bool IsValid() const override;
    // Fills with the application palette's index nearest the colour; not limited by the clip.
    void FillRect(const TRect& rect, uint32_t colour) override;
    // Clipped to the clip box (the clip region's bounds, narrowed by clip) and to both bitmaps.
    // A clip that was given but holds nothing draws nothing. Returns 1 when something was copied.
    int32_t Blit(TPoint destination, TPicture& picture, TPoint source, TExtent size, const TRect* clip, int32_t mode) override;
    TPoint GetOrigin() const override { return mOrigin; }
    // The clip region moves with it, so that it stays fixed on the bitmap.
    void SetOrigin(TPoint point) override;
    void OffsetOrigin(TPoint delta) override { SetOrigin(mOrigin.Add(delta)); }
    // The clip region is held in port coordinates. SetClipRegion copies the region (nothing for an
    // empty one); ClearClip clips to the bitmap's area; Exclude/IntersectClipRect change the
    // region only when there is one.
    void SetClipRegion(CRgn* region) override;
    void SetClipRect(const TRect& rect) override;
    void ClearClip() override;
    void ExcludeClipRect(const TRect& rect) override;
    void IntersectClipRect(const TRect& rect) override;
    // The region's bounds, or the bitmap's area without a region.
    TRect GetClipBox() const override;
    // True without a region.
    bool RectVisible(const TRect& rect) const override;
    bool PtVisible(TPoint point) const override;
    // Clipped to the bitmap and to the text rectangle.
    int32_t DrawText(const char* text, const TRect& rect, const TTextStyle& style, UINT flags) override;

    TLayerBitmap* Target() const { return mTarget; }
    bool HasClipRegion() const { return mHasClip; }

private:
    TRect BitmapBounds() const;
    void CombineWithScratch(const TRect& rect, int mode);

    TLayerBitmap* mTarget;
    TPoint mOrigin;
    CRgn mClip;
    bool mHasClip = false;
};
