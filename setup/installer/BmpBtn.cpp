// Bitmap buttons: the module's shared settings and drawing objects, the DIB images and the button.
#include "setup/installer/BmpBtn.h"

#include "setup/installer/SetstoneStrings.h"

#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/machine/DiskFile.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Names the wake-up timer of RepeatWhileHeld, which tells its own WM_TIMER from others by this
// number.
constexpr UINT_PTR kRepeatTimer = 0xB7B7;
// 16u << 20 is 16,777,216 bytes; LoadDIBFile compares the length with it before it allocates the
// buffer.
constexpr uint64_t kMaxButtonFile = 16u << 20;

// One set of values serves the whole module, so a change of provider, option or folder affects
// every button at its next load or paint.
struct ButtonStatics {
    ButtonColorProvider provider = DefaultButtonColor;
    int option = 0;
    std::string folder;
    HDC scratchDC = nullptr;
    HBITMAP scratchBitmap = nullptr;
    // The bitmap the scratch DC was born with. It has to be selected back before the scratch
    // bitmap can be deleted.
    HGDIOBJ scratchOld = nullptr;
    SIZE scratchSize = {0, 0};
    int savedKeyHighlight = 0; // the highlight state before the space bar went down
    // Filled by Create and emptied by DestroyOwnWindow or WM_NCDESTROY, so a handle found here
    // belongs to a live button.
    std::map<HWND, CBmpBtn*> buttons;
};

ButtonStatics& Statics() {
    // Built at the first call, so use from another file's static initialiser does not depend on
    // the order of initialisation.
    static ButtonStatics statics;
    return statics;
}

// A monochrome bitmap of the halftone pattern (rows 0xAA and 0x55 alternating) of that size.
HBITMAP MakeHalftone(int width, int height) {
    // Rows of a CreateBitmap bitmap are padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2
    // = 4 bytes.
    const int rowBytes = (width + 15) / 16 * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::fill_n(bits.begin() + static_cast<std::ptrdiff_t>(y) * rowBytes, rowBytes, y % 2 == 0 ? 0xAA : 0x55);
    return CreateBitmap(width, height, 1, 1, bits.data());
}

// Inverts every other pixel of the rectangle's edge: the dotted focus frame.
void DrawDottedFrame(HDC dc, const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return;
    HDC patternDC = CreateCompatibleDC(dc);
    HBITMAP pattern = MakeHalftone(width, height);
    HGDIOBJ old = SelectObject(patternDC, pattern);
    // In a blit from monochrome to colour, 0 bits take the text colour and 1 bits the background
    // colour. With black and white, SRCINVERT leaves the first kind of pixel alone and inverts the
    // second.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, r.left, r.top, width, 1, patternDC, 0, 0, SRCINVERT);
    if (height > 1)
        BitBlt(dc, r.left, r.bottom - 1, width, 1, patternDC, 0, height - 1, SRCINVERT);
    // The side strips leave out the first and last rows, which the horizontal strips have done; a
    // corner inverted twice would vanish. Each strip reads the pattern at its own offset, so the
    // dots stay in step around the frame.
    if (height > 2) {
        BitBlt(dc, r.left, r.top + 1, 1, height - 2, patternDC, 0, 1, SRCINVERT);
        if (width > 1)
            BitBlt(dc, r.right - 1, r.top + 1, 1, height - 2, patternDC, width - 1, 1, SRCINVERT);
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(patternDC, old);
    DeleteObject(pattern);
    DeleteDC(patternDC);
}

bool EndsWithBmp(const std::string& text) {
    if (text.size() < 4)
        return false;
    std::string tail = text.substr(text.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may be.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

// The picture in the bytes, its bits copied, or borrowed when the bytes outlive it.
bool FromBmpBytes(std::span<const uint8_t> bytes, bool borrow, TButtonDib* out) {
    TBmpImage image;
    std::string why;
    // A refused picture leaves *out untouched; it is assigned only after the whole picture has
    // been built.
    if (!ParseBmp(bytes, &image, &why)) {
        platform::DebugPrintOn(platform::TraceChannel::Setup, "button picture refused: %s\n", why.c_str());
        return false;
    }
    TButtonDib dib;
    FillDibInfo(image, &dib.info);
    // A borrowed picture points into the caller's bytes and costs no copy. LoadDIBResource
    // borrows; LoadDIBFile must not, since its buffer ends with the function.
    if (borrow)
        dib.borrowedBits = image.bits;
    else
        dib.ownBits.assign(image.bits.begin(), image.bits.end());
    *out = std::move(dib);
    return true;
}

// Blits the whole of a bitmap to the rectangle through a memory DC; false when it cannot be
// selected.
bool BlitBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The copy is one to one, without scaling, so the rectangle's size decides how many pixels are
    // taken from the bitmap's top-left corner. SelectObject gives null for a bitmap it cannot
    // select, for example one still held by another memory DC.
    const BOOL done =
        old && BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return done;
}

} // namespace

// --- Module settings -----------------------------------------------------------------------------

COLORREF DefaultButtonColor(int index) {
    // These are greys, with equal red, green and blue, so the byte order of a COLORREF does not
    // matter here. An unknown index gets the face colour.
    switch (index) {
    case COLOR_BTNSHADOW: return 0x808080;
    case COLOR_BTNTEXT: return 0x000000;
    case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
    case COLOR_BTNFACE:
    default: return 0xC0C0C0;
    }
}

// Null restores the default, which lets GetButtonColor call the provider without a test.
void SetColorProvider(ButtonColorProvider provider) { Statics().provider = provider ? provider : DefaultButtonColor; }
// Zero makes LoadDIBData read resources; other values make it read files from the image folder.
void SetButtonOption(int option) { Statics().option = option; }
void SetImageFolder(const std::string& folder) { Statics().folder = folder.substr(0, 259); }
COLORREF GetButtonColor(int index) { return Statics().provider(index); }

void ResetButtonStatics() {
    ButtonStatics& s = Statics();
    if (s.scratchDC) {
        // The order matters: the bitmap leaves the DC, the DC goes, and then the bitmap can be
        // deleted.
        SelectObject(s.scratchDC, s.scratchOld);
        DeleteDC(s.scratchDC);
    }
    if (s.scratchBitmap)
        DeleteObject(s.scratchBitmap);
    // This also empties the handle map, so FromHandle no longer finds buttons created earlier.
    s = ButtonStatics{};
}

// Hands out one shared drawing surface that grows and is kept between paints. The caller must not
// delete it, and must restore what it selects into it, as OnPaint does with the font.
HDC GetScratchDC(int width, int height) {
    ButtonStatics& s = Statics();
    if (s.scratchBitmap && (s.scratchSize.cx < width || s.scratchSize.cy < height)) {
        SelectObject(s.scratchDC, s.scratchOld);
        DeleteDC(s.scratchDC);
        DeleteObject(s.scratchBitmap);
        s.scratchDC = nullptr;
        s.scratchBitmap = nullptr;
        // Neither side shrinks when the bitmap is replaced: with 100 by 30 held, a request for 60
        // by 40 makes 100 by 40. Buttons of different shapes thus soon stop causing new bitmaps.
        width = std::max<int>(width, s.scratchSize.cx);
        height = std::max<int>(height, s.scratchSize.cy);
    }
    if (!s.scratchDC) {
        HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        s.scratchDC = CreateCompatibleDC(display);
        if (s.scratchDC && !s.scratchBitmap) {
            // The bitmap is made from the display DC because a new memory DC holds a monochrome
            // bitmap and would give another such one. The lower limit of 1 keeps an empty client
            // area from asking for a zero-sized bitmap.
            s.scratchBitmap = CreateCompatibleBitmap(display, std::max(width, 1), std::max(height, 1));
            s.scratchSize = {std::max(width, 1), std::max(height, 1)};
            if (s.scratchBitmap)
                s.scratchOld = SelectObject(s.scratchDC, s.scratchBitmap);
        }
        DeleteDC(display);
    }
    // OnPaint takes null as the sign to paint straight into the window.
    if (!s.scratchDC || !s.scratchBitmap)
        return nullptr;
    return s.scratchDC;
}

SIZE ScratchBitmapSize() { return Statics().scratchSize; }

void FillOpaqueRect(HDC dc, int x, int y, int width, int height, COLORREF color) {
    // FillRect leaves out the right and bottom edges, so adding width and height covers exactly
    // that many pixels.
    const RECT r = {x, y, x + width, y + height};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void FillRectWithColor(HDC dc, const RECT& r, COLORREF color) {
    FillOpaqueRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, color);
}

// The two strips overlap in the top-left corner, which does no harm because the fill is opaque.
void DrawTopLeftEdge(HDC dc, const RECT& r, int width, COLORREF color) {
    FillOpaqueRect(dc, r.left, r.top, r.right - r.left, width, color);
    FillOpaqueRect(dc, r.left, r.top, width, r.bottom - r.top, color);
}

void DrawBottomRightEdge(HDC dc, const RECT& r, int width, COLORREF color) {
    // The strips are laid inside the rectangle: with bottom 30 and width 2 the lower one covers
    // rows 28 and 29.
    FillOpaqueRect(dc, r.left, r.bottom - width, r.right - r.left, width, color);
    FillOpaqueRect(dc, r.right - width, r.top, width, r.bottom - r.top, color);
}

// The image is drawn into a memory bitmap; a monochrome mask of it is white where the face colour
// shows and black elsewhere; the halftone pattern is OR-ed into the mask, and the mask is AND-ed
// onto the target: a dotted dark silhouette on an unchanged face.
void DrawDisabledImage(CBmpBtn& button, HDC dc, const RECT& rect) {
    CBtnImage* image = button.GetImage();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!image || width <= 0 || height <= 0)
        return;
    HDC colourDC = CreateCompatibleDC(dc);
    HBITMAP colour = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldColour = SelectObject(colourDC, colour);
    const RECT local = {0, 0, width, height};
    // The ground is filled first, so places the image does not cover show the face colour too.
    FillRectWithColor(colourDC, local, GetButtonColor(COLOR_BTNFACE));
    image->Draw(colourDC, local);

    HDC maskDC = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    SetBkColor(maskDC, GetButtonColor(COLOR_BTNFACE));
    BitBlt(maskDC, 0, 0, width, height, colourDC, 0, 0, SRCCOPY);

    HDC patternDC = CreateCompatibleDC(dc);
    HBITMAP pattern = MakeHalftone(width, height);
    HGDIOBJ oldPattern = SelectObject(patternDC, pattern);
    BitBlt(maskDC, 0, 0, width, height, patternDC, 0, 0, SRCPAINT);

    // With black for 0 bits and white for 1 bits, SRCAND darkens the target where the mask is
    // black and leaves it unchanged where the mask is white.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, rect.left, rect.top, width, height, maskDC, 0, 0, SRCAND);
    SetTextColor(dc, text);
    SetBkColor(dc, back);

    // Each bitmap is selected out before it is deleted, because GDI does not delete a bitmap that
    // a DC still holds.
    SelectObject(patternDC, oldPattern);
    DeleteObject(pattern);
    DeleteDC(patternDC);
    SelectObject(maskDC, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDC);
    SelectObject(colourDC, oldColour);
    DeleteObject(colour);
    DeleteDC(colourDC);
}

// --- Pixel helpers -------------------------------------------------------------------------------

int ColorTableEntries(int bitsPerPixel) {
    // Depths without an indexed colour table give 0.
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

size_t PixelByteOffset(const BITMAPINFOHEADER& h, int x, int y) {
    // Rows are stored bottom up, so y = 0 is the last row in memory. In an 8-bit picture 4 high
    // with 12-byte rows, pixel (3, 1) is at (4 - 1 - 1) * 12 + 3 = 27. At lower depths the
    // division gives the byte that holds the pixel, and GetPixelIndex picks out the bits.
    return static_cast<size_t>(h.biHeight - y - 1) * DIBRowBytes(h.biBitCount, h.biWidth) +
           static_cast<size_t>(x) * h.biBitCount / 8;
}

int GetPixelIndex(const BITMAPINFOHEADER& h, const uint8_t* bits, int x, int y) {
    if ((h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) || h.biCompression != BI_RGB)
        return -1; // rows of other depths and compressed streams are not read
    // A point outside the picture is read as the top-left pixel, the one GetTransparentPoint
    // names, so IsOpaqueAt takes it for ground.
    if (x < 0 || x >= h.biWidth || y < 0 || y >= h.biHeight)
        x = y = 0;
    const uint8_t byte = bits[PixelByteOffset(h, x, y)];
    switch (h.biBitCount) {
    // The leftmost pixel sits in the highest bit: x = 10 is in the row's second byte, at bit 7 - 2
    // = 5.
    case 1: return (byte >> (7 - x % 8)) & 1;
    // An even x is the high half of the byte, an odd x the low half.
    case 4: return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    case 8: return byte;
    default: return -1;
    }
}

int FindColorIndex(const TDibInfo& info, COLORREF color) {
    // The limit of 256 keeps a larger count in the header from running the loop past that many
    // entries.
    const int count = static_cast<int>(std::min<DWORD>(info.header.biClrUsed, 256));
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& c = info.colors[i];
        // The mask drops the COLORREF's top byte, which carries flags and no colour. When a colour
        // occurs twice the lower index wins.
        if (RGB(c.rgbRed, c.rgbGreen, c.rgbBlue) == (color & 0xFFFFFF))
            return i;
    }
    return -1;
}

// The top-left pixel decides the picture's ground: MapColors recolours its table entry and
// IsOpaqueAt compares other pixels with it.
POINT GetTransparentPoint() { return {0, 0}; }

std::string ButtonImagePath(const std::string& text) {
    std::string path = Statics().folder;
    // With the folder "C:\art" the text "ok" gives "C:\art\ok.bmp", and "ok.BMP" keeps its own
    // ending. An empty folder adds no separator, so the text stays a relative path.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += text;
    if (!EndsWithBmp(text))
        path += ".bmp";
    return path;
}

bool LoadDIBFile(const std::string& text, TButtonDib* out) {
    const std::string path = ButtonImagePath(text);
    bool loaded = false;
    // A file that does not open, is too long, fails while being read or does not parse ends in the
    // same place: loaded stays false and one message names the path.
    try {
        CFile file;
        if (file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) {
            const uint64_t length = file.GetLength();
            if (length <= kMaxButtonFile) {
                std::vector<uint8_t> bytes(static_cast<size_t>(length));
                file.ReadAll(bytes.data(), static_cast<UINT>(bytes.size()));
                // The bits are copied, since the buffer is gone when this block ends.
                loaded = FromBmpBytes(bytes, false, out);
            }
        }
    } catch (const CFileException&) {
        loaded = false;
    }
    if (!loaded)
        ShowPictureMessage(IDS_LOAD_FILE_FAILED, path);
    return loaded;
}

bool LoadDIBResource(const std::string& text, TButtonDib* out) {
    const std::vector<uint8_t>* data = platform::FindResourceData(text);
    // The picture borrows the resource's bytes. A missing resource is reported by the return value
    // alone, without the message LoadDIBFile shows.
    return data && FromBmpBytes(*data, true, out);
}

bool LoadDIBData(const std::string& text, TButtonDib* out) {
    return Statics().option == 0 ? LoadDIBResource(text, out) : LoadDIBFile(text, out);
}

// --- Runtime classes -----------------------------------------------------------------------------

const TButtonClass kClassCBmpBtn{"CBmpBtn", nullptr, nullptr};
const TButtonClass kClassCBtnImage{"CBtnImage", nullptr, nullptr};
const TButtonClass kClassCBtnImageBMP{"CBtnImageBMP", &kClassCBtnImage, []() -> CBtnImage* { return new CBtnImageBMP(true); }};
const TButtonClass kClassCBtnImageDIB{"CBtnImageDIB", &kClassCBtnImage, []() -> CBtnImage* { return new CBtnImageDIB(true); }};
// Its base is the DIB class, so Create accepts such an image for a BBS_DIB button and does not
// replace it.
const TButtonClass kClassCBtnImagePrivateDIB{"CBtnImagePrivateDIB", &kClassCBtnImageDIB,
                                             []() -> CBtnImage* { return new CBtnImagePrivateDIB(true); }};

// The search covers the classes listed here, so a new image class has to be added to the list
// before its name can be found.
const TButtonClass* FindButtonClass(const std::string& name) {
    return TButtonClass::Find(
        name, {&kClassCBmpBtn, &kClassCBtnImage, &kClassCBtnImageBMP, &kClassCBtnImageDIB, &kClassCBtnImagePrivateDIB});
}

// What Create falls back on when no image was set and the style does not ask for a DIB.
const TButtonClass* DefaultImageClass() { return &kClassCBtnImageBMP; }

// --- Images --------------------------------------------------------------------------------------

bool CBtnImage::DrawImage(HDC dc, const RECT& rect, UINT state) {
    if ((state & kStateDisabled) && mOwner) {
        SIZE size;
        // DrawDisabledImage reports nothing back, so the size is asked first to learn whether the
        // picture can be had. False lets DrawContent draw the text in its place.
        if (!GetSize(&size))
            return false;
        DrawDisabledImage(*mOwner, dc, rect);
        return true;
    }
    return Draw(dc, rect);
}

// The owner's window text doubles as the picture's name. Without an owner or a window it is empty,
// which the loaders treat as no picture.
std::string CBtnImage::OwnerText() const {
    return mOwner && mOwner->GetSafeHwnd() ? GetWindowTextString(mOwner->GetSafeHwnd()) : std::string();
}

CBitmap* CBtnImageBMP::GetBitmap() {
    // Loaded at first use and kept. A failure is not remembered, so the next call tries again.
    if (!mBitmap.GetSafeHandle()) {
        const std::string text = OwnerText();
        if (text.empty() || !mBitmap.LoadBitmap(text.c_str()))
            return nullptr;
    }
    return &mBitmap;
}

bool CBtnImageBMP::GetSize(SIZE* out) {
    BITMAP info;
    const CBitmap* bitmap = GetBitmap();
    // A bitmap that cannot be loaded leaves *out unset and gives false, on which MeasureContent
    // turns to the text size.
    if (!bitmap || !bitmap->GetBitmap(&info))
        return false;
    *out = {info.bmWidth, info.bmHeight};
    return true;
}

bool CBtnImageBMP::Draw(HDC dc, const RECT& rect) {
    const CBitmap* bitmap = GetBitmap();
    return bitmap && BlitBitmap(dc, *bitmap, rect);
}

// The qualified name states that this class's own version runs; a derived part is already gone by
// now.
CBtnImageDIB::~CBtnImageDIB() { CBtnImageDIB::Release(); }

void CBtnImageDIB::ReleaseBitmap() {
    if (mBitmap) {
        DeleteObject(mBitmap);
        mBitmap = nullptr;
    }
}

void CBtnImageDIB::Release() {
    // The picture, the mark of failure and the device bitmap go together. A bitmap left behind
    // would go on showing the old picture, and a mark left set would stop the next load.
    mDib.reset();
    mLoadFailed = false;
    ReleaseBitmap();
}

// The pointer stays good until Release drops the picture.
const TButtonDib* CBtnImageDIB::GetDIB() {
    if (mDib)
        return &*mDib;
    const std::string text = OwnerText();
    // An empty text is not marked as a failure, so the picture can still be loaded once the button
    // has a text.
    if (mLoadFailed || text.empty())
        return nullptr;
    TButtonDib dib;
    if (!LoadDIBData(text, &dib)) {
        mLoadFailed = true; // asked for again only after Release
        return nullptr;
    }
    // Mapped before the picture is stored, so GetBitmap draws it with the face colour already in
    // its table.
    MapColors(dib);
    mDib = std::move(dib);
    return &*mDib;
}

void CBtnImageDIB::MapColors(TButtonDib& dib) {
    const BITMAPINFOHEADER& h = dib.info.header;
    const POINT p = GetTransparentPoint();
    // The entry used by the top-left pixel becomes the face colour, so every pixel with that index
    // blends into the button. The table alone changes and the bits stay as they were, which
    // matters when they are borrowed.
    const int index = GetPixelIndex(h, dib.Bits().data(), p.x, p.y);
    const COLORREF face = GetButtonColor(COLOR_BTNFACE);
    // A picture whose pixels GetPixelIndex cannot read gives -1 and keeps its colours, as does an
    // index beyond the used part of the table.
    if (index < 0 || static_cast<DWORD>(index) >= h.biClrUsed)
        return;
    RGBQUAD& entry = dib.info.colors[index];
    // An RGBQUAD starts with blue, hence the reversed order of the three parts.
    if (RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue) != face)
        entry = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
}

bool CBtnImageDIB::GetSize(SIZE* out) {
    const TButtonDib* dib = GetDIB();
    if (!dib)
        return false;
    *out = {dib->info.header.biWidth, dib->info.header.biHeight};
    return true;
}

// A device bitmap of the picture, its colours matched once by the drawing calls (any depth).
HBITMAP CBtnImageDIB::GetBitmap(HDC dc) {
    // Made for the first DC that asks and reused for later ones until it is released.
    if (mBitmap)
        return mBitmap;
    const TButtonDib* dib = GetDIB();
    if (!dib)
        return nullptr;
    const BITMAPINFOHEADER& h = dib->info.header;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, h.biWidth, h.biHeight);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    const bool drawn =
        old && StretchDIBits(memory, 0, 0, h.biWidth, h.biHeight, 0, 0, h.biWidth, h.biHeight, dib->Bits().data(),
                             reinterpret_cast<const BITMAPINFO*>(&dib->info), DIB_RGB_COLORS, SRCCOPY) != GDI_ERROR;
    // The bitmap must leave this DC before it is kept, or BlitBitmap could not select it into its
    // own.
    SelectObject(memory, old);
    DeleteDC(memory);
    // Nothing is kept after a failed drawing, so the next call tries again.
    if (!drawn) {
        DeleteObject(bitmap);
        return nullptr;
    }
    mBitmap = bitmap;
    return mBitmap;
}

bool CBtnImageDIB::Draw(HDC dc, const RECT& rect) {
    HBITMAP bitmap = GetBitmap(dc);
    return bitmap && BlitBitmap(dc, bitmap, rect);
}

bool CBtnImageDIB::IsOpaqueAt(int x, int y) {
    // Without a text there is no picture name to look up, and a private picture's GetDIB can throw
    // then; the whole area counts as opaque.
    if (OwnerText().empty())
        return true;
    const TButtonDib* dib = GetDIB();
    if (!dib)
        return true;
    const BITMAPINFOHEADER& h = dib->info.header;
    const uint8_t* bits = dib->Bits().data();
    const POINT p = GetTransparentPoint();
    const int ground = GetPixelIndex(h, bits, p.x, p.y);
    // Palette indices are compared, not colours, so the recolouring in MapColors makes no
    // difference. Pixels inside the picture that share the ground's index are also not opaque, and
    // a picture that cannot be read is opaque throughout.
    return ground < 0 || GetPixelIndex(h, bits, x, y) != ground;
}

CBtnImagePrivateDIB::~CBtnImagePrivateDIB() { CBtnImagePrivateDIB::Release(); }

void CBtnImagePrivateDIB::Release() {
    // A picture given through SetPrivateDIB is dropped as well; the next GetDIB then loads by the
    // owner's text.
    mPicture.reset();
    mMissing = false;
    mColorsMapped = false;
    CBtnImageDIB::Release();
}

void CBtnImagePrivateDIB::SetPrivateDIB(const TDibInfo& info, std::span<const uint8_t> bits) {
    // Clears the device bitmap of the former picture too, which would otherwise still be drawn.
    Release();
    TButtonDib picture;
    picture.info = info;
    // The header and colours are copied but the bits are not, so the caller must keep them alive
    // while this picture is in use.
    picture.borrowedBits = bits;
    mPicture = std::move(picture);
}

const TButtonDib* CBtnImagePrivateDIB::GetDIB() {
    if (!mPicture) {
        const std::string text = OwnerText();
        TButtonDib picture;
        // A picture found missing is not looked for again (nor reported again) until Release.
        if (mMissing || text.empty() || !LoadDIBData(text, &picture)) {
            // An empty text sets the mark as well. A text given later works because WM_SETTEXT
            // calls ReloadImage, which releases the image and clears the mark.
            mMissing = true;
            throw CResourceException("the button picture \"" + text + "\" cannot be had");
        }
        if (!picture.OwnsBits()) { // a resource's bytes: the private picture keeps a copy
            picture.ownBits.assign(picture.borrowedBits.begin(), picture.borrowedBits.end());
            picture.borrowedBits = {};
        }
        mPicture = std::move(picture);
    }
    // Mapping is a step of its own because SetPrivateDIB stores its picture unmapped. The flag
    // keeps it to one run for each picture.
    if (!mColorsMapped) {
        MapColors(*mPicture);
        mColorsMapped = true;
    }
    return &*mPicture;
}

// --- The button ----------------------------------------------------------------------------------

namespace {

// Asks the image; one that throws CResourceException (a private picture that cannot be had) is
// taken as an image that cannot answer.
template <class Ask>
bool ImageAnswers(Ask ask) {
    try {
        // Other kinds of exception pass through to the caller.
        return ask();
    } catch (const CResourceException& error) {
        platform::DebugPrintOn(platform::TraceChannel::Setup, "button image: %s\n", error.what());
        return false;
    }
}

} // namespace

CBmpBtn::CBmpBtn(CBtnImage* image, bool autoDelete) : mAutoDelete(autoDelete) {
    if (image)
        SetImage(image);
}

CBmpBtn::~CBmpBtn() {
    // The window goes while the image still exists, so nothing sent to it meanwhile can reach a
    // deleted image.
    DestroyOwnWindow();
    if (mImage && mImage->AutoDelete())
        delete mImage;
}

void CBmpBtn::DestroyOwnWindow() {
    if (mHwnd && IsWindow(mHwnd)) {
        // The button is unhooked before the window is destroyed. If WM_NCDESTROY still came here,
        // a button with mAutoDelete would be deleted again from inside its own destructor.
        Statics().buttons.erase(mHwnd);
        SetWindowProc(mHwnd, mBaseProc); // no WM_NCDESTROY reaches this object
        HWND hwnd = mHwnd;
        // Cleared before the call, so code that runs during the destruction already sees a button
        // without a window.
        mHwnd = nullptr;
        DestroyWindow(hwnd);
    }
}

CBmpBtn* CBmpBtn::FromHandle(HWND hwnd) {
    auto it = Statics().buttons.find(hwnd);
    // Null for windows that are not buttons of this module; CheckInGroup ends its walk on that.
    return it == Statics().buttons.end() ? nullptr : it->second;
}

DWORD CBmpBtn::Style() const { return GetWindowStyle(mHwnd); }

void CBmpBtn::ReadStyle() {
    // Create calls this before it measures anything, because MeasureContent depends on the bevel
    // width and the text preference.
    const DWORD style = Style();
    mNoFocus = (style & BBS_NOFOCUS) != 0;
    mAutoRepeat = (style & BBS_AUTOREPEAT) != 0;
    mTextPreferred = (style & BBS_TEXT) != 0;
    // BBS_NOBEVEL wins when both bevel styles are set; with neither, the bevel is 2 pixels wide.
    mBevelWidth = (style & BBS_NOBEVEL) ? 0 : (style & BBS_THINBEVEL) ? 1 : 2;
}

bool CBmpBtn::Create(const std::string& text, DWORD style, const RECT& rect, HWND parent, int id) {
    // An object holds one window at a time, so a second creation is refused while the first still
    // stands.
    if (mHwnd)
        return false;
    // The system's button class lies underneath and goes on keeping the check state and the font,
    // which this class asks for through Default.
    mHwnd = CreateWindowEx(0, "Button", text.c_str(), style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, static_cast<UINT_PTR>(id), nullptr);
    if (!mHwnd)
        return false;
    // Saved before it is replaced, since Default forwards to it and DestroyOwnWindow puts it back.
    mBaseProc = GetWindowProc(mHwnd);
    Statics().buttons[mHwnd] = this;
    SetWindowProc(mHwnd, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
    ReadStyle();
    try {
        // An image of another kind is replaced here; SetImage deletes the old one if it is marked
        // for that.
        if ((style & BBS_DIB) && !(mImage && mImage->IsKindOf(&kClassCBtnImageDIB)))
            SetImage(new CBtnImageDIB(true));
        if (!mImage)
            SetImage(DefaultImageClass()->CreateObject());
        // Measured as the face will be: an image that cannot be had at all stops the creation.
        MeasureContent(true);
    } catch (const CException& error) {
        platform::DebugPrintOn(platform::TraceChannel::Setup, "button \"%s\" not created: %s\n", text.c_str(), error.what());
        // Not an ordinary DestroyWindow, which would let WM_NCDESTROY delete an auto-delete button
        // while this method is still running.
        DestroyOwnWindow();
        return false;
    }
    RecalcImageRect();
    InvalidateRect(mHwnd, nullptr, FALSE);
    return true;
}

void CBmpBtn::SetImage(CBtnImage* image) {
    // Setting the same image again must not delete it, or the pointer stored next would be dead.
    if (mImage && mImage != image && mImage->AutoDelete())
        delete mImage;
    mImage = image;
    // The image reads its picture's name from its owner, so it can load nothing by name before
    // this. Null is allowed and leaves the button with its text.
    if (mImage)
        mImage->SetOwner(this);
    if (mHwnd) {
        RecalcImageRect();
        InvalidateRect(mHwnd, nullptr, FALSE);
    }
}

void CBmpBtn::ReloadImage(bool redraw) {
    // Release makes the image forget its picture and any failure, so the measuring that follows
    // loads anew under the current text.
    if (mImage)
        mImage->Release();
    RecalcImageRect();
    if (redraw && mHwnd)
        InvalidateRect(mHwnd, nullptr, FALSE);
}

SIZE CBmpBtn::GetTextSize() {
    SIZE size = {0, 0};
    const std::string text = GetWindowTextString(mHwnd);
    // An information context is enough for measuring, since nothing is drawn.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    GetTextExtentPoint32(ic, text.c_str(), static_cast<int>(text.size()), &size);
    DeleteDC(ic);
    return size;
}

SIZE CBmpBtn::GetContentSize() { return MeasureContent(false); }

SIZE CBmpBtn::MeasureContent(bool imageMayThrow) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(mHwnd, &client);
    if (GetWindowTextString(mHwnd).empty()) {
        // With a bevel of 2 the inset is 4, so a client area of 100 by 30 leaves 92 by 22. The
        // lower limit of 0 keeps tiny buttons from getting a negative size.
        const int inset = mBevelWidth + 2;
        return {std::max<LONG>(0, client.right - 2 * inset), std::max<LONG>(0, client.bottom - 2 * inset)};
    }
    if (mTextPreferred)
        return GetTextSize();
    SIZE size;
    // During Create an exception may pass, so that a missing private picture stops the creation.
    // At other times ImageAnswers turns it into false and the text is measured.
    if (mImage && (imageMayThrow ? mImage->GetSize(&size) : ImageAnswers([&] { return mImage->GetSize(&size); })))
        return size;
    return GetTextSize();
}

RECT CBmpBtn::GetImageRect() {
    if (!mHwnd)
        return {0, 0, 0, 0};
    RECT client;
    GetClientRect(mHwnd, &client);
    const SIZE content = GetContentSize();
    // Content larger than the client area gets a negative start and is cut on both sides: 60 in 40
    // begins at -10.
    const int left = (client.right - content.cx) / 2;
    const int top = (client.bottom - content.cy) / 2;
    return {left, top, left + content.cx, top + content.cy};
}

UINT CBmpBtn::PaintState() const {
    // Gathers the flags afresh for each paint from the highlight, the enabled state, the check
    // state and the focus.
    UINT state = 0;
    if (mHighlight != 0)
        state |= kStatePushed;
    if (!IsWindowEnabled(mHwnd))
        state |= kStateDisabled;
    if (SendMessage(mHwnd, BM_GETCHECK, 0, 0) != 0)
        state |= kStateChecked;
    if (GetFocus() == mHwnd)
        state |= kStateFocused;
    return state;
}

void CBmpBtn::FillFace(HDC dc, const RECT& rect, UINT) { FillRectWithColor(dc, rect, GetButtonColor(COLOR_BTNFACE)); }

void CBmpBtn::DrawFace(HDC dc, const RECT&, UINT state) {
    RECT r = mImageRect;
    // Pushed content moves by the bevel's width, so a flat button's content stays where it is.
    if (state & kStatePushed)
        OffsetRect(&r, GetBevelWidth(), GetBevelWidth());
    DrawContent(dc, r, state);
}

void CBmpBtn::DrawContent(HDC dc, const RECT& rect, UINT state) {
    if (GetWindowTextString(mHwnd).empty())
        return;
    // The text is also the fallback when the image gives false or throws, so such a button still
    // shows what it is for.
    if (mTextPreferred || !mImage || !ImageAnswers([&] { return mImage->DrawImage(dc, rect, state); }))
        DrawButtonText(dc, rect, state);
}

void CBmpBtn::DrawButtonText(HDC dc, const RECT& rect, UINT state) {
    std::string text = GetWindowTextString(mHwnd).substr(0, 259);
    // Without this the letters would stand on blocks of the DC's background colour instead of the
    // face.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    if (state & kStateDisabled) {
        // Engraved in the shadow colour at the rectangle's top-left corner.
        const COLORREF old = SetTextColor(dc, GetButtonColor(COLOR_BTNSHADOW));
        DrawText(dc, text.c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP);
        SetTextColor(dc, old);
    } else {
        const COLORREF old = SetTextColor(dc, GetButtonColor(COLOR_BTNTEXT));
        DrawText(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
}

void CBmpBtn::DrawBevel(HDC dc, const RECT& rect, UINT state) {
    if (mBevelWidth == 0)
        return;
    const COLORREF light = GetButtonColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetButtonColor(COLOR_BTNSHADOW);
    // Pushed in, light and shadow change sides and are one pixel wide whatever the bevel width.
    // The shadow is drawn second and so takes the corners that both edges share.
    if (state & kStatePushed) {
        DrawBottomRightEdge(dc, rect, 1, light);
        DrawTopLeftEdge(dc, rect, 1, shadow);
        return;
    }
    DrawTopLeftEdge(dc, rect, mBevelWidth, light);
    DrawBottomRightEdge(dc, rect, 1, shadow);
    // The second shadow line starts one pixel further in, so light and shadow meet in a stepped
    // corner.
    if (mBevelWidth > 1) {
        const RECT inner = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        DrawBottomRightEdge(dc, inner, 1, shadow);
    }
}

void CBmpBtn::DrawFocus(HDC dc, const RECT& rect, UINT state) {
    if (!(state & kStateFocused))
        return;
    // With a bevel of 2 the inset is 3: in a 100 by 30 client area the frame runs from (3, 3) to
    // (97, 27), and when pushed it shifts by 2 to (5, 5) and (99, 29).
    const int inset = mBevelWidth + 1;
    RECT r = {rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
    if (state & kStatePushed)
        OffsetRect(&r, GetBevelWidth(), GetBevelWidth());
    DrawDottedFrame(dc, r);
}

void CBmpBtn::PaintInto(HDC dc, const RECT& rect) {
    // Read once, so the four drawing steps agree with each other. Their order matters too: the
    // face covers what was there, and the focus frame comes last because it inverts the finished
    // pixels.
    const UINT state = PaintState();
    SelectButtonPalette(dc);
    FillFace(dc, rect, state);
    DrawFace(dc, rect, state);
    DrawBevel(dc, rect, state);
    DrawFocus(dc, rect, state);
}

void CBmpBtn::OnPaint() {
    PAINTSTRUCT ps;
    HDC paintDC = BeginPaint(mHwnd, &ps);
    RECT client;
    GetClientRect(mHwnd, &client);
    HDC scratch = GetScratchDC(client.right, client.bottom);
    if (!scratch) {
        PaintInto(paintDC, client);
    } else {
        // The shared scratch bitmap may be wider than this button: only the client part is copied.
        if (HFONT font = reinterpret_cast<HFONT>(Default(WM_GETFONT, 0, 0))) {
            HGDIOBJ old = SelectObject(scratch, font);
            PaintInto(scratch, client);
            SelectObject(scratch, old);
        } else {
            PaintInto(scratch, client);
        }
        // The window's DC needs the palette as well, or the copy would have its colours matched to
        // another one.
        SelectButtonPalette(paintDC);
        BitBlt(paintDC, 0, 0, client.right, client.bottom, scratch, 0, 0, SRCCOPY);
    }
    EndPaint(mHwnd, &ps);
}

bool CBmpBtn::HitTest(std::optional<POINT> point) {
    POINT p;
    if (point) {
        p = *point;
    } else {
        // Without a point the cursor's present place is tested, turned from screen into client
        // coordinates.
        GetCursorPos(&p);
        ScreenToClient(mHwnd, &p);
    }
    RECT client;
    GetClientRect(mHwnd, &client);
    if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom)
        return false;
    // A bevel or border makes the whole client area part of the button.
    if (mBevelWidth > 0 || (Style() & WS_BORDER))
        return true;
    // A flat, borderless button is hit only where its content is.
    const SIZE content = GetContentSize();
    const int x = p.x - mImageRect.left;
    const int y = p.y - mImageRect.top;
    if (x < 0 || y < 0 || x >= content.cx || y >= content.cy)
        return false;
    if (mTextPreferred)
        return p.x >= mImageRect.left && p.x < mImageRect.right && p.y >= mImageRect.top && p.y < mImageRect.bottom;
    // An image that cannot be had shows the text: hit wherever the content is.
    bool opaque = true;
    if (mImage)
        ImageAnswers([&] { return opaque = mImage->IsOpaqueAt(x, y); });
    return opaque;
}

void CBmpBtn::SetHighlight(int state) {
    if (mHwnd)
        SendMessage(mHwnd, BM_SETSTATE, static_cast<WPARAM>(state), 0);
}

void CBmpBtn::OnLButtonDown(POINT point) {
    // A second press while the button holds the capture is ignored, as is one on the see-through
    // part of a flat button.
    if (GetCapture() == mHwnd || !HitTest(point))
        return;
    SetCapture(mHwnd);
    mSavedHighlight = mHighlight;
    // The press shows the opposite of the resting look: a checked button, which rests pushed in,
    // rises while held. mSavedHighlight remembers the look to return to.
    SetHighlight(mSavedHighlight ? 0 : 1);
    if (!mNoFocus)
        SetFocus(mHwnd);
    if (mAutoRepeat && IsPushButton())
        RepeatWhileHeld();
}

// The local loop of a held auto-repeat button: messages are dispatched until a button-up has
// been; while the button shows pushed and nothing is queued, a click goes to the parent each time
// the deadline passes (500 ms after the press, then each interval later, the interval 50 ms
// shorter each time down to 50 ms).
void CBmpBtn::RepeatWhileHeld() {
    // The loop condition tests this copy, because a dispatched message or a parent's click handler
    // may destroy the window and the object with it.
    HWND self = mHwnd;
    uint32_t deadline = GetTickCount() + 500;
    uint32_t interval = 500;
    while (IsWindow(self) && GetCapture() == self) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const uint32_t now = GetTickCount();
            // The signed difference stays right when the tick count wraps: with now at 0xFFFFFFF0
            // and the deadline at 0x10 it is -32, so the deadline has not come yet.
            if (mHighlight != 0 && static_cast<int32_t>(now - deadline) >= 0) {
                NotifyParentClick();
                // Clicks fall due 500, 1000, 1450 and 1850 ms after the press. Counting from now
                // means a slow handler delays later clicks and does not cause a burst.
                deadline = now + interval;
                interval = std::max<uint32_t>(50, interval - 50);
                continue;
            }
            // GetMessage would otherwise sleep past the deadline. With the button not pushed no
            // click can fall due, so no timer is set and the next message ends the wait.
            if (mHighlight != 0)
                SetTimer(self, kRepeatTimer, deadline - now, nullptr);
            const BOOL got = GetMessage(&msg, nullptr, 0, 0);
            KillTimer(self, kRepeatTimer);
            if (!got) {
                // The quit message has been taken off the queue here, so it is posted again for
                // the outer message loop to find.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
        } else if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // This timer serves to end the wait; its message has no other meaning and is not passed
        // on.
        if (msg.message == WM_TIMER && msg.hwnd == self && msg.wParam == kRepeatTimer)
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // OnLButtonUp has already run inside the dispatch and handled the release.
        if (msg.message == WM_LBUTTONUP)
            return;
    }
    // The capture went elsewhere: the press ends as by a release outside the button.
    if (IsWindow(self) && GetCapture() != self && mHighlight != mSavedHighlight)
        SetHighlight(mSavedHighlight);
}

void CBmpBtn::OnMouseMove(POINT point) {
    if (GetCapture() != mHwnd)
        return;
    // Inside, the look is the opposite of the resting one; outside, it is the resting one. Resting
    // at 0 gives 1 and 0, resting at 1 gives 0 and 1.
    const int wanted = HitTest(point) ? (mSavedHighlight ? 0 : 1) : mSavedHighlight;
    if (wanted != mHighlight)
        SetHighlight(wanted);
}

void CBmpBtn::OnLButtonUp(POINT point) {
    if (GetCapture() != mHwnd)
        return;
    // Given up before the click is reported, so a dialog opened by the parent's handler does not
    // start with the mouse captured.
    ReleaseCapture();
    if (HitTest(point)) {
        // Back to the resting look before Click, because BM_SETCHECK flips the highlight and has
        // to start from there. After a release outside, OnMouseMove has normally restored it.
        SetHighlight(mSavedHighlight);
        Click(true);
    }
}

void CBmpBtn::Click(bool notify) {
    if (!mHwnd)
        return;
    const bool checked = SendMessage(mHwnd, BM_GETCHECK, 0, 0) != 0;
    if (IsAutoCheckBox()) {
        // The BM_SETCHECK case in WindowProc flips the highlight along with the check.
        SendMessage(mHwnd, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (IsAutoRadioButton()) {
        SendMessage(mHwnd, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
        // Sets this button on again and the others off, so clicking a radio button that is already
        // checked leaves it checked.
        CheckInGroup();
    } else if (IsPushButton() && mHighlight != 0) {
        SetHighlight(0);
    }
    if (notify)
        NotifyParentClick();
}

void CBmpBtn::CheckInGroup() {
    HWND dialog = GetParent(mHwnd);
    HWND member = mHwnd;
    do {
        // The walk ends at the first group member that is not one of these buttons, and members
        // beyond it keep their state.
        if (!FromHandle(member))
            break;
        const WPARAM on = member == mHwnd ? 1 : 0;
        SendMessage(member, BM_SETCHECK, on, 0);
        // BM_SETCHECK flips the highlight relative to what it was; this sets it outright, so check
        // and look agree whatever came before.
        SendMessage(member, BM_SETSTATE, on, 0);
        // The search goes round the group, so it comes back to this button and ends the loop.
        member = GetNextDlgGroupItem(dialog, member, FALSE);
    } while (member && member != mHwnd);
}

void CBmpBtn::NotifyParentClick() {
    HWND parent = mHwnd ? GetParent(mHwnd) : nullptr;
    // A disabled button, or one without a parent, reports nothing.
    if (!parent || !IsWindowEnabled(mHwnd))
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID(mHwnd)), BN_CLICKED),
                reinterpret_cast<LPARAM>(mHwnd));
}

LRESULT CBmpBtn::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    // Falls back on the system's default handling while no base procedure has been saved.
    return mBaseProc ? mBaseProc(mHwnd, message, wParam, lParam) : DefWindowProc(mHwnd, message, wParam, lParam);
}

LRESULT CBmpBtn::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Worked out for each message but meaningful for the mouse ones. The macros keep the sign,
    // since a captured mouse can be left of or above the window.
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT clip;
        GetClipBox(dc, &clip);
        RECT client;
        GetClientRect(hwnd, &client);
        RECT part;
        // Fills just the part of the client area that needs erasing, and nothing when the two do
        // not meet.
        if (IntersectRect(&part, &clip, &client))
            FillRectWithColor(dc, part, GetButtonColor(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_PAINT: OnPaint(); return 0;
    // The mouse messages stop here; the system button's own press handling would otherwise run
    // beside this one.
    case WM_LBUTTONDOWN: OnLButtonDown(point); return 0;
    case WM_LBUTTONDBLCLK: return 0; // the second click of a fast double click is swallowed
    case WM_MOUSEMOVE: OnMouseMove(point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(point); return 0;
    case WM_CAPTURECHANGED: return 0; // the press's end is the mouse loop's business
    case WM_SIZE: RecalcImageRect(); return 0;
    // These three change what PaintState reports, so the face has to be drawn again.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case BM_GETSTATE:
    case WM_USER + 2: return mHighlight;
    case BM_SETSTATE:
    case WM_USER + 3:
        // An unchanged state costs no repaint.
        if (mHighlight != static_cast<int>(wParam)) {
            mHighlight = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case BM_SETCHECK:
    case WM_USER + 1: {
        // The same check value again must do nothing, or the highlight below would flip without a
        // change of check.
        if (static_cast<WPARAM>(Default(BM_GETCHECK, 0, 0)) == wParam)
            return 0;
        Default(BM_SETCHECK, wParam, 0);
        mHighlight = mHighlight ? 0 : 1; // a checked button is drawn pushed in
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_SETSTYLE:
    case WM_USER + 4: {
        const LRESULT result = Default(BM_SETSTYLE, wParam, lParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd))
            Click(true);
        return 0;
    case WM_SETTEXT: {
        SetWindowText(hwnd, reinterpret_cast<const char*>(lParam));
        const LRESULT result = Default(message, wParam, lParam);
        ReloadImage(true); // the text names the image
        return result;
    }
    case WM_GETDLGCODE:
        if (mNoFocus)
            return DLGC_WANTALLKEYS;
        return Default(message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            // Bit 30 of lParam is set when the key was already down, which marks the repeats of a
            // held key.
            const bool held = (lParam & 0x40000000) != 0;
            if (!held) {
                // Saved at the first key-down alone; a repeat would store the pushed look as the
                // one to return to.
                Statics().savedKeyHighlight = mHighlight;
                SetHighlight(1);
            } else if (mAutoRepeat && IsPushButton()) {
                NotifyParentClick();
            }
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            // The same order as after a mouse release: first the old look, then the click that may
            // flip it.
            SetHighlight(Statics().savedKeyHighlight);
            Click(true);
        }
        return 0;
    case WM_NCDESTROY: {
        // Runs before the handle is cleared, since Default passes mHwnd on.
        const LRESULT result = Default(message, wParam, lParam);
        Statics().buttons.erase(hwnd);
        // With no handle left, the destructor called below does not try to destroy the window
        // again.
        mHwnd = nullptr;
        if (mAutoDelete)
            delete this;
        return result;
    }
    default: return Default(message, wParam, lParam);
    }
}
