#pragma once
// Bitmap buttons: a button control that paints itself completely (face, image or text, 3-D bevel,
// focus frame) off-screen and copies it to the screen in one blit. The image comes from a
// CBtnImage named by the button's window text; the same control serves as push button, check box
// and radio button, can repeat its click while held down and can let the mouse through the
// transparent parts of a flat, borderless image button.
//
// Contract
// - The button is a window of the dialogs' "Button" class whose messages CBmpBtn takes first;
//   check state, font and dialog codes come from that class.
// - Private style bits (they do not have the standard button meanings here): 0x100 the button
//   never takes the focus by a click and answers WM_GETDLGCODE with DLGC_WANTALLKEYS; 0x200 a push
//   button held down clicks repeatedly (first after 500 ms, then each interval 50 ms shorter, down
//   to 50 ms); 0x400 the face shows the text rather than the image; 0x800 no bevel, else 0x1000 a
//   one-pixel bevel, else two pixels; 0x4000 the image is a DIB.
// - Paint state bits: 0x01 pushed (the highlight state is not 0), 0x04 disabled, 0x08 checked,
//   0x10 focused.
// - The module's shared settings (colour provider, image source, image folder) and drawing
//   objects (scratch DC and bitmap, halftone pattern) serve every button; ResetButtonStatics
//   drops them.
// - A button made without an image gets one of the default image class (CBtnImageBMP); style
//   0x4000 makes it a CBtnImageDIB unless it already is one.
// - An image that cannot be measured or drawn shows the text instead; a picture file that cannot
//   be read shows "Failed to load file %1!" once per image (again only after the image is
//   reloaded, e.g. by a new window text). An image that throws CResourceException while the
//   button is created (a private DIB that cannot be found) keeps the button from being created;
//   later it is taken as an image that cannot be had.
// - Main thread only; one button is pressed at a time.

#include "setup/installer/Dib.h"

#include "platform/classlib/GdiClasses.h"
#include "platform/classlib/RuntimeClass.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/user/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CBmpBtn;

// Private styles and paint states.
inline constexpr DWORD BBS_NOFOCUS = 0x0100;
inline constexpr DWORD BBS_AUTOREPEAT = 0x0200;
inline constexpr DWORD BBS_TEXT = 0x0400;
inline constexpr DWORD BBS_NOBEVEL = 0x0800;
inline constexpr DWORD BBS_THINBEVEL = 0x1000;
inline constexpr DWORD BBS_DIB = 0x4000;
inline constexpr UINT kStatePushed = 0x01;
inline constexpr UINT kStateDisabled = 0x04;
inline constexpr UINT kStateChecked = 0x08;
inline constexpr UINT kStateFocused = 0x10;

// --- Module settings -----------------------------------------------------------------------------
using ButtonColorProvider = COLORREF (*)(int index);
// Button face 0xC0C0C0 (15 and unknown indexes), shadow 0x808080 (16), text black (18),
// highlight white (20).
COLORREF DefaultButtonColor(int index);
void SetColorProvider(ButtonColorProvider provider);
// 0: DIB images from resources of type "DIB"; any other value: from .bmp files.
void SetButtonOption(int option);
void SetImageFolder(const std::string& folder);
COLORREF GetButtonColor(int index);
// Forgets the settings and drawing objects (for a fresh program or test).
void ResetButtonStatics();
// The shared scratch DC, its bitmap at least width x height (grown, never shrunk); null when it
// cannot be made.
HDC GetScratchDC(int width, int height);
SIZE ScratchBitmapSize();

void FillOpaqueRect(HDC dc, int x, int y, int width, int height, COLORREF color);
void FillRectWithColor(HDC dc, const RECT& rect, COLORREF color);
void DrawTopLeftEdge(HDC dc, const RECT& rect, int width, COLORREF color);
void DrawBottomRightEdge(HDC dc, const RECT& rect, int width, COLORREF color);
// The image drawn as a dotted dark silhouette on the face (see BmpBtn.cpp).
void DrawDisabledImage(CBmpBtn& button, HDC dc, const RECT& rect);

// Pixel helpers over a DIB's header and bits (rows bottom-up).
int ColorTableEntries(int bitsPerPixel);
size_t PixelByteOffset(const BITMAPINFOHEADER& header, int x, int y);
// 1, 4 or 8 bits uncompressed; -1 for other depths and compressed bits; a point outside the
// picture reads (0, 0).
int GetPixelIndex(const BITMAPINFOHEADER& header, const uint8_t* bits, int x, int y);
int FindColorIndex(const TDibInfo& info, COLORREF color);
POINT GetTransparentPoint();

// A button image's picture: the header with room for 256 colours, always the image's own copy
// (its colours get mapped), and the bits: the image's own, or borrowed from bytes that outlive the
// image (the program's resources, which stay installed for the whole run).
struct TButtonDib {
    TDibInfo info;
    std::vector<uint8_t> ownBits;
    std::span<const uint8_t> borrowedBits;
    std::span<const uint8_t> Bits() const { return borrowedBits.empty() ? std::span<const uint8_t>(ownBits) : borrowedBits; }
    bool OwnsBits() const { return borrowedBits.empty(); }
};
// The picture of the button text by the image source option: the "DIB" resource (LoadDIBResource)
// or the file (LoadDIBFile).
bool LoadDIBData(const std::string& text, TButtonDib* out);
// The program's data resource of that name holding a whole .bmp file; its bits are borrowed. False,
// without a message, when there is none or it is refused.
bool LoadDIBResource(const std::string& text, TButtonDib* out);
// The picture file for the button text: image folder + "\" + text + ".bmp" (".bmp" is not added
// again to a text ending in it). False, after the box "Failed to load file %1!", when it cannot
// be read or is refused.
bool LoadDIBFile(const std::string& text, TButtonDib* out);
std::string ButtonImagePath(const std::string& text);

// --- Runtime classes -----------------------------------------------------------------------------
class CBtnImage;
// The runtime class of the button and of each image kind; the images made by class are
// auto-deleted ones.
using TButtonClass = TRuntimeClass<CBtnImage>;
extern const TButtonClass kClassCBmpBtn;
extern const TButtonClass kClassCBtnImage;
extern const TButtonClass kClassCBtnImageBMP;
extern const TButtonClass kClassCBtnImageDIB;
extern const TButtonClass kClassCBtnImagePrivateDIB;
// The class of that name, or null.
const TButtonClass* FindButtonClass(const std::string& name);
// The image a button made without one gets: CBtnImageBMP.
const TButtonClass* DefaultImageClass();

// --- Images --------------------------------------------------------------------------------------
class CBtnImage {
public:
    explicit CBtnImage(bool autoDelete = true) : mAutoDelete(autoDelete) {}
    virtual ~CBtnImage() = default;
    CBtnImage(const CBtnImage&) = delete; // owned by one button
    CBtnImage& operator=(const CBtnImage&) = delete;

    virtual const TButtonClass* GetRuntimeClass() const { return &kClassCBtnImage; }
    bool IsKindOf(const TButtonClass* kind) const { return GetRuntimeClass()->IsDerivedFrom(kind); }
    virtual void Preload() {}
    virtual void Release() {}
    virtual bool GetSize(SIZE* out) = 0;
    virtual bool Draw(HDC dc, const RECT& rect) = 0;
    // The disabled state draws the silhouette, every other state the image.
    virtual bool DrawImage(HDC dc, const RECT& rect, UINT state);
    virtual bool IsOpaqueAt(int /*x*/, int /*y*/) { return true; }

    CBmpBtn* Owner() const { return mOwner; }
    void SetOwner(CBmpBtn* owner) { mOwner = owner; }
    bool AutoDelete() const { return mAutoDelete; }

protected:
    // The owner's window text: what names the picture (empty without an owner window).
    std::string OwnerText() const;

private:
    CBmpBtn* mOwner = nullptr;
    bool mAutoDelete;
};

// The program's bitmap resource named by the owner's text, through the class library's CBitmap:
// drawn with its own colours (nothing takes the face colour) and hit everywhere.
class CBtnImageBMP : public CBtnImage {
public:
    using CBtnImage::CBtnImage;
    const TButtonClass* GetRuntimeClass() const override { return &kClassCBtnImageBMP; }
    void Preload() override { GetBitmap(); }
    void Release() override { mBitmap.DeleteObject(); }
    bool GetSize(SIZE* out) override;
    bool Draw(HDC dc, const RECT& rect) override;
    // The bitmap, loaded when first asked for while the owner has a text; null while there is no
    // bitmap of that name (asked for again each time).
    CBitmap* GetBitmap();

private:
    CBitmap mBitmap;
};

// An image from a DIB: a .bmp file or a "DIB" resource named by the owner's text (the image
// source option chooses), its background (the colour of the pixel at the transparent point)
// taking the face colour when the picture has a colour table and uncompressed rows. Drawn through
// a device bitmap made once.
class CBtnImageDIB : public CBtnImage {
public:
    using CBtnImage::CBtnImage;
    ~CBtnImageDIB() override;
    const TButtonClass* GetRuntimeClass() const override { return &kClassCBtnImageDIB; }
    void Preload() override { GetDIB(); }
    void Release() override;
    bool GetSize(SIZE* out) override;
    bool Draw(HDC dc, const RECT& rect) override;
    // Transparent where the pixel has the colour index of the pixel at the transparent point;
    // opaque everywhere for pictures without readable colour indices.
    bool IsOpaqueAt(int x, int y) override;
    // The picture, loaded once with its colours mapped (null when it cannot be had; a failed load
    // is not retried until Release).
    virtual const TButtonDib* GetDIB();
    // The entry of the transparent pixel's colour becomes the face colour (8 bits or fewer,
    // uncompressed).
    static void MapColors(TButtonDib& dib);

protected:
    // Forgets the device bitmap made from the picture.
    void ReleaseBitmap();

private:
    HBITMAP GetBitmap(HDC dc);

    std::optional<TButtonDib> mDib;
    bool mLoadFailed = false;
    HBITMAP mBitmap = nullptr;
};

// A DIB image that keeps a private picture: loaded once by the owner's text into blocks of its
// own (a resource's bytes are copied), or handed in by its maker (the bits then borrowed), with
// its colours mapped on first use. A picture that cannot be had throws CResourceException.
class CBtnImagePrivateDIB : public CBtnImageDIB {
public:
    using CBtnImageDIB::CBtnImageDIB;
    ~CBtnImagePrivateDIB() override;
    const TButtonClass* GetRuntimeClass() const override { return &kClassCBtnImagePrivateDIB; }
    // Frees the private picture (a borrowed one is forgotten), clears the mapped flag and the
    // device bitmap: the next use loads by name again.
    void Release() override;
    // Never null: throws CResourceException naming the picture when it cannot be had (looked for
    // once until Release, so a missing file is reported once).
    const TButtonDib* GetDIB() override;
    // The maker's picture in place of the named one: the header copied, the bits borrowed (they
    // must outlive the image or its next Release).
    void SetPrivateDIB(const TDibInfo& info, std::span<const uint8_t> bits);
    bool ColorsMapped() const { return mColorsMapped; }

private:
    std::optional<TButtonDib> mPicture;
    bool mMissing = false;
    bool mColorsMapped = false;
};

// --- The button ----------------------------------------------------------------------------------
class CBmpBtn {
public:
    // With auto-delete the object deletes itself when its window is destroyed.
    explicit CBmpBtn(CBtnImage* image = nullptr, bool autoDelete = false);
    virtual ~CBmpBtn();
    CBmpBtn(const CBmpBtn&) = delete; // the window's procedure points at this object
    CBmpBtn& operator=(const CBmpBtn&) = delete;

    // Creates the button window (a child of the parent); false when it cannot be made.
    bool Create(const std::string& text, DWORD style, const RECT& rect, HWND parent, int id);
    HWND GetSafeHwnd() const { return mHwnd; }
    static CBmpBtn* FromHandle(HWND hwnd);
    virtual const TButtonClass* GetRuntimeClass() const { return &kClassCBmpBtn; }

    void SetImage(CBtnImage* image);
    CBtnImage* GetImage() const { return mImage; }
    void ReloadImage(bool redraw);
    SIZE GetContentSize();
    SIZE GetTextSize();
    RECT GetImageRect();
    void RecalcImageRect() { mImageRect = GetImageRect(); }
    void Click(bool notify);
    void CheckInGroup();
    void NotifyParentClick();
    bool IsAutoCheckBox() const { return (Style() & 3) == 3; }
    bool IsAutoRadioButton() const { return (Style() & 9) == 9; }
    bool IsCheckBox() const { return (Style() & 2) != 0 || IsAutoCheckBox(); }
    bool IsRadioButton() const { return (Style() & 4) != 0 || IsAutoRadioButton(); }
    bool IsPushButton() const { return !IsCheckBox() && !IsRadioButton(); }
    int HighlightState() const { return mHighlight; }
    UINT PaintState() const;

    // The painting steps, in the order a paint runs them.
    virtual void SelectButtonPalette(HDC) {} // no shared button palette is ever set
    virtual void FillFace(HDC dc, const RECT& rect, UINT state);
    virtual void DrawFace(HDC dc, const RECT& rect, UINT state);
    virtual void DrawBevel(HDC dc, const RECT& rect, UINT state);
    virtual void DrawFocus(HDC dc, const RECT& rect, UINT state);
    // The point in client coordinates, or the cursor's position without one.
    virtual bool HitTest(std::optional<POINT> point = std::nullopt);
    virtual int GetBevelWidth() const { return mBevelWidth < 1 ? 1 : mBevelWidth; }

    // Paints the whole button into the DC at the rectangle (the paint's steps; for tests too).
    void PaintInto(HDC dc, const RECT& rect);

private:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Destroys the window without this object hearing of it.
    void DestroyOwnWindow();
    // GetContentSize; with imageMayThrow the image's CResourceException is not taken as a failure
    // to measure but passed on.
    SIZE MeasureContent(bool imageMayThrow);
    DWORD Style() const;
    void ReadStyle();
    void DrawContent(HDC dc, const RECT& rect, UINT state);
    void DrawButtonText(HDC dc, const RECT& rect, UINT state);
    void OnPaint();
    void OnLButtonDown(POINT point);
    void RepeatWhileHeld();
    void OnMouseMove(POINT point);
    void OnLButtonUp(POINT point);
    void SetHighlight(int state);

    HWND mHwnd = nullptr;
    WNDPROC mBaseProc;
    bool mAutoDelete;
    int mBevelWidth = 2;
    bool mNoFocus = false;
    bool mAutoRepeat = false;
    bool mTextPreferred = false;
    int mHighlight = 0;
    int mSavedHighlight = 0; // the state before the mouse press
    RECT mImageRect = {0, 0, 0, 0};
    CBtnImage* mImage = nullptr;
};
