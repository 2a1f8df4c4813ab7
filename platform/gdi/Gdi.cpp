// Device contexts, objects, bitmaps, blits and clipping over the emulated palette display.

#include "platform/gdi/Gdi.h"

#include "platform/gdi/DibBits.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>

namespace platform::gdi {

// --- Rectangles and regions --------------------------------------------------------------------

bool Intersect(RECT* out, const RECT& a, const RECT& b) {
    // Built in a local, so `out` may be the same object as a or b. Rectangles are half-open:
    // {0,0,5,5} and {5,0,9,5} share an edge but no pixel, and the answer is false with an empty
    // rectangle.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT{};
        return false;
    }
    *out = r;
    return true;
}

static bool NonEmpty(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

// A region is a list of rectangles that do not overlap. The set operations below keep it so, and
// the blitter depends on it. An empty or inverted rectangle gives the empty region.
Region::Region(const RECT& r) {
    if (NonEmpty(r))
        mRects.push_back(r);
}

RECT Region::Box() const {
    // Without this exit, front() would be read from an empty list.
    if (mRects.empty())
        return RECT{};
    RECT box = mRects.front();
    for (const RECT& r : mRects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

int Region::Complexity() const { return mRects.empty() ? NULLREGION : mRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

bool Region::Contains(int x, int y) const {
    for (const RECT& r : mRects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

bool Region::Touches(const RECT& q) const {
    RECT tmp;
    for (const RECT& r : mRects)
        if (Intersect(&tmp, r, q))
            return true;
    return false;
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : mRects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Intersects each rectangle of one with each of the other. As neither list overlaps itself, the
// pieces do not overlap either.
Region Region::And(const Region& other) const {
    Region out;
    RECT tmp;
    for (const RECT& a : mRects)
        for (const RECT& b : other.mRects)
            if (Intersect(&tmp, a, b))
                out.mRects.push_back(tmp);
    out.Merge();
    return out;
}

// The parts of a outside b: at most four rectangles.
static void Subtract(const RECT& a, const RECT& b, std::vector<RECT>* out) {
    // The strips above and below take the full width of a, those at the sides just the height of
    // the overlap, so no pixel lands in two pieces. Taking {2,3,5,6} from {0,0,10,10} leaves
    // {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
    RECT i;
    if (!Intersect(&i, a, b)) {
        out->push_back(a);
        return;
    }
    if (a.top < i.top)
        out->push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out->push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}

// Each rectangle of `other` is cut from what the earlier ones left, so the pieces shrink step by
// step until none touches `other`.
Region Region::Diff(const Region& other) const {
    std::vector<RECT> pieces = mRects;
    for (const RECT& b : other.mRects) {
        std::vector<RECT> next;
        for (const RECT& a : pieces)
            Subtract(a, b, &next);
        pieces.swap(next);
    }
    Region out;
    out.mRects = std::move(pieces);
    out.Merge();
    return out;
}

Region Region::Or(const Region& other) const {
    // Only the part of `other` outside this region is added to its rectangles. Joining both lists
    // as they are would count the shared area twice.
    Region out = other.Diff(*this);
    out.mRects.insert(out.mRects.end(), mRects.begin(), mRects.end());
    out.Merge();
    return out;
}

Region Region::Xor(const Region& other) const {
    // The two one-sided differences have no pixel in common, so their lists can simply be put
    // together.
    Region out = Diff(other);
    Region back = other.Diff(*this);
    out.mRects.insert(out.mRects.end(), back.mRects.begin(), back.mRects.end());
    out.Merge();
    return out;
}

// The same area can be cut into rectangles in different ways, so the lists are not compared; equal
// areas leave nothing in the exclusive-or.
bool Region::SameArea(const Region& other) const { return Xor(other).Empty(); }

// Joins rectangles that share a whole edge, so that a region that is one rectangle says so.
void Region::Merge() {
    // A join erases element j, which shifts the indices, so both loops stop and the search starts
    // over. Every join removes one rectangle, which bounds the number of rounds. {0,0,5,5} and
    // {5,0,9,5} become {0,0,9,5}.
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < mRects.size() && !joined; ++i) {
            for (size_t j = i + 1; j < mRects.size() && !joined; ++j) {
                RECT& a = mRects[i];
                const RECT& b = mRects[j];
                if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
                    a.left = std::min(a.left, b.left);
                    a.right = std::max(a.right, b.right);
                    joined = true;
                } else if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
                    a.top = std::min(a.top, b.top);
                    a.bottom = std::max(a.bottom, b.bottom);
                    joined = true;
                }
                if (joined)
                    mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
    }
}

// --- Handles -----------------------------------------------------------------------------------

namespace {

// Objects and DCs draw from this one counter, so a DC handle does not match an object's. Handles
// are not handed out again after a deletion, so a stale one is simply not found.
uintptr_t gNextHandle = 0x10000;

// The map owns the objects through unique_ptr, so a pointer from Lookup stays valid while other
// objects come and go, until its own entry is erased.
std::map<uintptr_t, std::unique_ptr<Object>>& GdiObjects() {
    static std::map<uintptr_t, std::unique_ptr<Object>> objects;
    return objects;
}

std::map<uintptr_t, std::unique_ptr<DC>>& DCs() {
    static std::map<uintptr_t, std::unique_ptr<DC>> dcs;
    return dcs;
}

uintptr_t Key(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// Makes each stock brush at its first use and keeps its handle. `which` serves directly as the
// index: 0 to 4 run from white to black through the greys, and 5 is the hollow brush, which has no
// grey.
HBRUSH StockBrush(int which) {
    static HBRUSH brushes[6] = {};
    if (which < 0 || which > 5)
        return nullptr;
    if (!brushes[which]) {
        static const int grey[5] = {255, 192, 128, 64, 0};
        auto b = std::make_unique<BrushObj>();
        b->stock = true;
        if (which == NULL_BRUSH)
            b->hollow = true;
        else
            b->color = RGB(grey[which], grey[which], grey[which]);
        brushes[which] = static_cast<HBRUSH>(AddObject(std::move(b)));
    }
    return brushes[which];
}

// The 1x1 monochrome bitmap that a memory DC draws on until another is selected. Its single row
// takes 2 bytes because rows are aligned to 16 bits.
HBITMAP StockBitmap() {
    static HBITMAP stock = [] {
        auto bm = std::make_unique<BitmapObj>();
        bm->stock = true;
        bm->width = bm->height = 1;
        bm->bpp = 1;
        bm->stride = 2;
        bm->store.assign(2, 0);
        return static_cast<HBITMAP>(AddObject(std::move(bm)));
    }();
    return stock;
}

// Tells DeleteObject whether a brush, font or bitmap is in use. Regions need no test here because
// selecting one copies it, and DeleteObject deals with palettes itself.
bool SelectedAnywhere(HGDIOBJ h) {
    for (auto& [key, dc] : DCs()) {
        const DCState& s = dc->state;
        if (s.brush == h || s.font == h || s.bitmap == h)
            return true;
    }
    return false;
}

} // namespace

Object* Lookup(HGDIOBJ h, Kind kind) {
    auto it = GdiObjects().find(Key(h));
    // A handle of another kind answers null just like an unknown one, so callers may cast the
    // result to the type that belongs to `kind`.
    if (it == GdiObjects().end() || it->second->kind != kind)
        return nullptr;
    return it->second.get();
}

// Takes ownership and gives out the new handle. Pointers that must outlive this call have to be
// taken from the object before it is moved in.
HGDIOBJ AddObject(std::unique_ptr<Object> object) {
    uintptr_t key = gNextHandle;
    gNextHandle += 4;
    GdiObjects()[key] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(key);
}

DC* LookupDC(HDC hdc) {
    auto it = DCs().find(Key(hdc));
    return it == DCs().end() ? nullptr : it->second.get();
}

static HDC AddDC(std::unique_ptr<DC> dc) {
    SystemPalette(); // the first DC puts the static colours into the hardware palette
    uintptr_t key = gNextHandle;
    gNextHandle += 4;
    DCs()[key] = std::move(dc);
    return reinterpret_cast<HDC>(key);
}

HDC AddPrinterDC(std::unique_ptr<DC> dc) { return AddDC(std::move(dc)); }

HDC CreateScreenDC(HWND window, POINT screenOrigin, const Region& systemClip) {
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Screen;
    dc->window = window;
    dc->screenOrigin = screenOrigin;
    // The whole screen in the DC's own device coordinates. For a window at (100, 50) the screen
    // starts at (-100, -50). Clipping to it keeps the blitter from writing outside the surface
    // when a window hangs over the edge.
    Region screen(RECT{-screenOrigin.x, -screenOrigin.y, kScreenWidth - screenOrigin.x, kScreenHeight - screenOrigin.y});
    dc->systemClip = systemClip.And(screen);
    return AddDC(std::move(dc));
}

bool IsScreenDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc && dc->kind == DCKind::Screen;
}

// Falls back to the stock palette when none is selected, so the drawing code can use the result
// without a test.
PaletteObj* SelectedPalette(DC& dc) {
    PaletteObj* pal = As<PaletteObj>(dc.state.palette, Kind::Palette);
    return pal ? pal : As<PaletteObj>(StockPalette(), Kind::Palette);
}

// --- Targets and colours -------------------------------------------------------------------------

uint8_t Target::Get(int x, int y) const {
    // step may be negative for bottom-up bitmaps, so the product is formed in a signed type.
    const uint8_t* row = row0 + static_cast<ptrdiff_t>(y) * step;
    switch (bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
    // At 4 bits the even pixel is the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}

void Target::Set(int x, int y, uint8_t v) const {
    uint8_t* row = row0 + static_cast<ptrdiff_t>(y) * step;
    switch (bpp) {
    case 1: {
        // Below 8 bits a byte holds several pixels, so the neighbours' bits are read back and
        // kept.
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = (v & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4:
        row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F))
                              : static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
        break;
    default: row[x] = v;
    }
}

Target TargetOfBitmap(BitmapObj& bm) {
    Target t;
    t.width = bm.width;
    t.height = bm.height;
    t.bpp = bm.bpp;
    // `device` means that the pixels are system palette indices. An 8-bit bitmap that is not a DIB
    // section holds those; a DIB section's pixels refer to its own colour table.
    t.device = !bm.dibSection && bm.bpp == 8;
    t.bitmap = &bm;
    if (bm.bottomUp) {
        // Points row 0 at the last stored row and steps backwards, so y counts from the top
        // whichever way the rows are stored. With 4 rows of 8 bytes, row0 is at byte 24 and step
        // is -8.
        t.row0 = bm.store.data() + static_cast<ptrdiff_t>(bm.stride) * (bm.height - 1);
        t.step = -bm.stride;
    } else {
        t.row0 = bm.store.data();
        t.step = bm.stride;
    }
    return t;
}

// Finds the pixels a DC draws on. An information DC has none and answers false, which makes the
// drawing calls on it fail.
bool TargetOf(DC& dc, Target* out) {
    if (dc.kind == DCKind::Memory) {
        BitmapObj* bm = As<BitmapObj>(dc.state.bitmap ? dc.state.bitmap : StockBitmap(), Kind::Bitmap);
        if (!bm)
            return false;
        *out = TargetOfBitmap(*bm);
        return true;
    }
    if (dc.kind == DCKind::Screen) {
        Surface8& s = ScreenSurface();
        Target t;
        t.width = s.Width();
        t.height = s.Height();
        t.bpp = 8;
        t.device = true;
        t.row0 = s.Pixels();
        t.step = s.Pitch();
        *out = t;
        return true;
    }
    if (dc.kind == DCKind::Printer)
        return PrinterTargetOf(dc, out);
    return false;
}

// Device point -> target pixel.
static POINT TargetOffset(const DC& dc) { return dc.kind == DCKind::Screen ? dc.screenOrigin : POINT{0, 0}; }

// The DC's whole drawable area in device coordinates, before any clip region the caller selected.
static Region Bounds(DC& dc) {
    if (dc.kind == DCKind::Screen)
        return dc.systemClip;
    if (dc.kind == DCKind::Printer)
        return Region(PrinterBounds(dc));
    Target t;
    if (dc.kind == DCKind::Memory && TargetOf(dc, &t))
        return Region(RECT{0, 0, t.width, t.height});
    return Region(RECT{0, 0, kScreenWidth, kScreenHeight});
}

// An unset clip and an empty one differ: without hasClip the full bounds are visible, with an
// empty clip nothing is.
static Region VisibleArea(DC& dc) {
    Region area = Bounds(dc);
    if (dc.state.hasClip)
        area = area.And(dc.state.clip);
    return area;
}

// The rectangles returned do not overlap, so a caller may draw them one after another and touch
// each pixel once.
std::vector<RECT> VisibleParts(DC& dc, const RECT& r) { return VisibleArea(dc).And(Region(r)).Rects(); }

COLORREF ResolveColor(DC& dc, COLORREF color) {
    // A high byte of 1 marks an index into the selected palette, and one out of range gives black.
    // For other colours the high byte is a marker and is stripped.
    if ((color >> 24) == 0x01) {
        PaletteObj* pal = SelectedPalette(dc);
        size_t i = color & 0xFFFF;
        if (!pal || i >= pal->entries.size())
            return 0;
        const PALETTEENTRY& e = pal->entries[i];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return color & 0x00FFFFFF;
}

// A palette that has not been realized yet has no snapshot, so its present entries stand in.
static const std::vector<PALETTEENTRY>& MatchColors(const PaletteObj& pal) {
    return pal.realized.empty() ? pal.entries : pal.realized;
}

// The logical index for a colour: an entry that shows exactly that colour now (the palette may
// have taken new colours by animation since it was realized), else the nearest of the colours
// it was realized with, so that a fade does not change the choice.
static uint8_t MatchIndex(const PaletteObj& pal, BYTE r, BYTE g, BYTE b) {
    for (size_t i = 0; i < pal.entries.size(); ++i) {
        const PALETTEENTRY& e = pal.entries[i];
        if (e.peRed == r && e.peGreen == g && e.peBlue == b)
            return static_cast<uint8_t>(i);
    }
    const auto& colors = MatchColors(pal);
    return NearestIndex(colors.data(), static_cast<int>(colors.size()), r, g, b);
}

static uint8_t NearestInTable(const BitmapObj& bm, COLORREF c, int sameIndex) {
    const BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // Tries the source's own index first, so that a copy between equal tables keeps its pixel
    // values even where a colour occurs twice. A caller with no such index passes -1.
    if (sameIndex >= 0 && sameIndex < bm.tableSize) {
        const RGBQUAD& q = bm.table[static_cast<size_t>(sameIndex)];
        if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b)
            return static_cast<uint8_t>(sameIndex);
    }
    PALETTEENTRY entries[256];
    for (int i = 0; i < bm.tableSize; ++i)
        entries[i] = PALETTEENTRY{bm.table[static_cast<size_t>(i)].rgbRed, bm.table[static_cast<size_t>(i)].rgbGreen,
                                  bm.table[static_cast<size_t>(i)].rgbBlue, 0};
    return NearestIndex(entries, bm.tableSize, r, g, b);
}

// The weights add up to 100, so the limit of 12800 stands for a brightness of 128: grey 128 counts
// as bright, grey 127 does not.
static bool Bright(COLORREF c) { return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 >= 12800; }

// Turns a COLORREF into the pixel value to store in this target. The monochrome test comes first
// because such a target takes a bit from the brightness and needs neither palette nor table.
uint8_t IndexForColor(DC& dc, const Target& t, COLORREF color) {
    if (t.bpp == 1)
        return Bright(ResolveColor(dc, color)) ? 1 : 0;
    if (t.device) {
        PaletteObj* pal = SelectedPalette(dc);
        if ((color >> 24) == 0x01) {
            // A palette index goes straight through xlate instead of being matched by colour, so
            // two entries of equal colour keep their separate slots, and an animated entry is not
            // replaced by a neighbour.
            size_t i = color & 0xFFFF;
            return i < pal->entries.size() ? pal->xlate[i] : 0;
        }
        return pal->xlate[MatchIndex(*pal, GetRValue(color), GetGValue(color), GetBValue(color))];
    }
    // Reached only by targets whose pixels index a table of their own.
    return NearestInTable(*t.bitmap, ResolveColor(dc, color), -1);
}

// --- Blit core ---------------------------------------------------------------------------------

namespace {

// Converted: the pixels already hold the destination's values (a deep DIB matched colour by
// colour).
enum class SourceMode { Device, Table, PalIndices, Mono, Converted };

// Describes the pixels to read and how to interpret their values. The pointers are borrowed from
// the bitmap or from the caller's data, which has to outlive the blit.
struct Source {
    Target t;
    POINT offset; // source coordinates -> target pixel
    SourceMode mode = SourceMode::Device;
    const RGBQUAD* table = nullptr;
    int tableSize = 0;
    const uint16_t* indices = nullptr;
    // When set (same layout as t): 0 where the source has no pixel and the destination is kept.
    Target drawn;
};

// Chooses how pixel values become colours. t.bitmap is followed only past the `device` test,
// because a screen target has no bitmap.
Source SourceOf(DC& dc, const Target& t) {
    Source s;
    s.t = t;
    s.offset = TargetOffset(dc);
    if (t.bpp == 1)
        s.mode = SourceMode::Mono;
    else if (t.device)
        s.mode = SourceMode::Device;
    else if (t.bitmap->palIndexTable) {
        s.mode = SourceMode::PalIndices;
        s.indices = t.bitmap->palIndices.data();
        s.tableSize = t.bitmap->tableSize;
    } else {
        s.mode = SourceMode::Table;
        s.table = t.bitmap->table.data();
        s.tableSize = t.bitmap->tableSize;
    }
    return s;
}

COLORREF QuadColor(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }
COLORREF EntryColor(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// The destination value of a source pixel of that colour that matches no index of its own: on a
// monochrome target 1 exactly where it is the background colour, else the nearest colour.
uint8_t BlitValueForColor(DC& dest, const Target& dt, COLORREF c) {
    // Compares exact colours rather than brightness. With a white background, a light grey pixel
    // becomes 0 and only pure white becomes 1.
    if (dt.bpp == 1)
        return c == ResolveColor(dest, dest.state.bkColor) ? 1 : 0;
    if (dt.device) {
        const PaletteObj* pal = SelectedPalette(dest);
        return pal->xlate[MatchIndex(*pal, GetRValue(c), GetGValue(c), GetBValue(c))];
    }
    return NearestInTable(*dt.bitmap, c, -1);
}

// Source pixel value -> destination pixel value, before the raster operation.
std::array<uint8_t, 256> Translation(DC& dest, const Target& dt, const Source& src) {
    std::array<uint8_t, 256> x{};
    // The pixels were matched to this destination beforehand, so each value maps to itself.
    if (src.mode == SourceMode::Converted) {
        for (int v = 0; v < 256; ++v)
            x[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
        return x;
    }
    // The destination DC's palette gives meaning to logical indices and to the new slots; the
    // source DC's palette is not consulted.
    PaletteObj* pal = SelectedPalette(dest);
    const auto& sys = SystemPalette();
    const int n = static_cast<int>(pal->entries.size());
    auto colorOf = [&](int v) -> COLORREF {
        switch (src.mode) {
        case SourceMode::Device: return EntryColor(sys[static_cast<size_t>(v)]);
        case SourceMode::Table: return v < src.tableSize ? QuadColor(src.table[v]) : 0;
        case SourceMode::PalIndices: {
            int logical = v < src.tableSize ? src.indices[v] : 0;
            return logical < n ? EntryColor(pal->entries[static_cast<size_t>(logical)]) : 0;
        }
        case SourceMode::Mono: return v ? ResolveColor(dest, dest.state.bkColor) : ResolveColor(dest, dest.state.textColor);
        case SourceMode::Converted: break;
        }
        return 0;
    };
    // Only values that the source depth can hold are worked out; the rest of the table stays 0 and
    // is not looked up.
    const int count = src.t.bpp == 1 ? 2 : src.t.bpp == 4 ? 16 : 256;
    for (int v = 0; v < count; ++v) {
        uint8_t out = 0;
        if (dt.bpp == 1) {
            // Monochrome to monochrome copies the bits as they are, whatever the text and
            // background colours. Other sources give 1 where they match the background colour.
            out = src.mode == SourceMode::Mono ? static_cast<uint8_t>(v) : BlitValueForColor(dest, dt, colorOf(v));
        } else if (src.mode == SourceMode::Mono) {
            // Set bits take the background colour and clear bits the text colour. The unresolved
            // COLORREF is passed on, so a colour given as a palette index keeps its slot.
            out = IndexForColor(dest, dt, v ? dest.state.bkColor : dest.state.textColor);
        } else if (dt.device) {
            // Both sides hold system palette indices, so the value is kept without a colour match;
            // slots that share a colour are not merged.
            if (src.mode == SourceMode::Device)
                out = static_cast<uint8_t>(v);
            else if (src.mode == SourceMode::PalIndices) {
                // Two lookups: the pixel picks a logical index from the DIB's table, and xlate
                // turns that into a system slot. If table entry 3 holds 12 and xlate[12] is 40,
                // pixel value 3 is written as 40.
                int logical = v < src.tableSize ? src.indices[v] : 0;
                out = logical < n ? pal->xlate[static_cast<size_t>(logical)] : 0;
            } else {
                COLORREF c = colorOf(v);
                // A table entry known to mirror the palette at its index goes through xlate
                // instead of a colour search. The mark made when the table was set still holds
                // after the palette was animated, when the two colours no longer agree.
                const BitmapObj* table = src.t.bitmap;
                const bool marked = table && table->tablePalette && table->tablePalette == pal->handle &&
                                    table->tableMatches[static_cast<size_t>(v)];
                // Without a mark, equality with either the present or the realized colour at the
                // same index will do. Only when both differ is the colour matched against the
                // whole palette.
                bool same = marked || (v < n && (EntryColor(pal->entries[static_cast<size_t>(v)]) == c ||
                                                 (static_cast<size_t>(v) < pal->realized.size() &&
                                                  EntryColor(pal->realized[static_cast<size_t>(v)]) == c)));
                out = same ? pal->xlate[static_cast<size_t>(v)] : BlitValueForColor(dest, dt, c);
            }
        } else {
            out = NearestInTable(*dt.bitmap, colorOf(v), v);
        }
        x[static_cast<size_t>(v)] = out;
    }
    return x;
}

enum class RopUse { Source, Pattern, Dest };

// Sorts the supported raster operations by the input they need besides the destination. A code
// listed here must also have a case in ApplyRop, or it would leave the destination unchanged.
bool Classify(DWORD rop, RopUse* use) {
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case SRCERASE:
    case NOTSRCCOPY: *use = RopUse::Source; return true;
    case PATCOPY:
    case PATINVERT: *use = RopUse::Pattern; return true;
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS: *use = RopUse::Dest; return true;
    default: return false;
    }
}

// `mask` keeps inverted values within the pixel's depth. On a 4-bit target NOTSRCCOPY turns 3 into
// 0xFC & 15 = 12; without the mask, bits beyond the depth would be set.
inline uint8_t ApplyRop(DWORD rop, uint8_t s, uint8_t d, uint8_t p, uint8_t mask) {
    switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return (s ^ d) & mask;
    case SRCERASE: return s & static_cast<uint8_t>(~d) & mask;
    case NOTSRCCOPY: return static_cast<uint8_t>(~s) & mask;
    case DSTINVERT: return static_cast<uint8_t>(~d) & mask;
    case PATCOPY: return p;
    case PATINVERT: return (p ^ d) & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    default: return d;
    }
}

// Draws into dest's logical rectangle (x, y, w, h) from the source rectangle (xs, ys, ws, hs) in
// source coordinates (null source for pattern and destination operations).
BOOL StretchCore(DC& dest, int x, int y, int w, int h, const Source* src, int xs, int ys, int ws, int hs, DWORD rop) {
    RopUse use;
    if (!Classify(rop, &use))
        return FALSE;
    if (use == RopUse::Source && !src)
        return FALSE;
    Target dt;
    if (!TargetOf(dest, &dt))
        return FALSE;
    // An empty rectangle is a success with nothing drawn, but only after the operation and the
    // target have been accepted.
    if (w == 0 || h == 0)
        return TRUE;
    bool mirrorX = false, mirrorY = false;
    // A negative extent is turned into a positive one from the other corner and noted as a mirror:
    // x = 10, w = -4 covers 6 to 9. When source and destination are both negative, the two flips
    // cancel out.
    if (w < 0) {
        x += w;
        w = -w;
        mirrorX = !mirrorX;
    }
    if (h < 0) {
        y += h;
        h = -h;
        mirrorY = !mirrorY;
    }
    if (src) {
        if (ws == 0 || hs == 0)
            return TRUE;
        if (ws < 0) {
            xs += ws;
            ws = -ws;
            mirrorX = !mirrorX;
        }
        if (hs < 0) {
            ys += hs;
            hs = -hs;
            mirrorY = !mirrorY;
        }
    }
    const POINT vo = dest.state.viewportOrg;
    // X and Y are device coordinates, in which clipping works. `off` is added later, on access to
    // the target, as it leads from the window's origin to the screen's.
    const int X = x + vo.x, Y = y + vo.y;
    const POINT off = TargetOffset(dest);
    const uint8_t mask = dt.bpp == 1 ? 1 : dt.bpp == 4 ? 15 : 255;

    uint8_t pattern = 0;
    if (use == RopUse::Pattern) {
        BrushObj* brush = As<BrushObj>(dest.state.brush ? dest.state.brush : StockBrush(WHITE_BRUSH), Kind::Brush);
        // A hollow brush paints nothing, and that counts as success.
        if (!brush || brush->hollow)
            return TRUE;
        pattern = IndexForColor(dest, dt, brush->color);
    }
    std::array<uint8_t, 256> xlate{};
    // Worked out once per blit, so the pixel loops need just a table lookup.
    if (src)
        xlate = Translation(dest, dt, *src);

    const bool plainCopy =
        src && rop == SRCCOPY && ws == w && hs == h && !mirrorX && !mirrorY && src->t.bpp == 8 && dt.bpp == 8 && !src->drawn.row0;
    // Lets the row copy skip its second pass when the translation would change nothing.
    bool identity = true;
    for (int v = 0; v < 256 && identity; ++v)
        identity = xlate[static_cast<size_t>(v)] == v;

    // Each visible pixel belongs to one rectangle only. Operations such as DSTINVERT rely on that,
    // since a second pass would undo the first.
    for (const RECT& r : VisibleParts(dest, RECT{X, Y, X + w, Y + h})) {
        // A plain 8-bit fill does not depend on the old pixels, so whole rows are set at once.
        if (!src && rop == PATCOPY && dt.bpp == 8) {
            for (int dy = r.top; dy < r.bottom; ++dy)
                std::memset(dt.row0 + static_cast<ptrdiff_t>(dy + off.y) * dt.step + r.left + off.x, pattern,
                            static_cast<size_t>(r.right - r.left));
            continue;
        }
        if (plainCopy) {
            // 1:1 copies between 8-bit pixels move whole rows; within one bitmap a copy downwards
            // runs from the bottom row up so that no source row is overwritten before it is read.
            const bool upwards = src->t.row0 == dt.row0 && ys + src->offset.y < Y + off.y;
            for (int k = 0; k < r.bottom - r.top; ++k) {
                const int dy = upwards ? r.bottom - 1 - k : r.top + k;
                const int sy = ys + (dy - Y) + src->offset.y;
                int sx = xs + (r.left - X) + src->offset.x;
                int dx = r.left, n = r.right - r.left;
                // Rows that lie outside the source are skipped, and the destination there keeps
                // its pixels.
                if (sy < 0 || sy >= src->t.height)
                    continue;
                // Columns left of the source are cut off: sx = -3 moves the destination 3 to the
                // right and shortens the row by 3. The next step trims the right-hand side in the
                // same way.
                if (sx < 0) {
                    dx -= sx;
                    n += sx;
                    sx = 0;
                }
                n = std::min(n, src->t.width - sx);
                if (n <= 0)
                    continue;
                uint8_t* d = dt.row0 + static_cast<ptrdiff_t>(dy + off.y) * dt.step + dx + off.x;
                const uint8_t* p = src->t.row0 + static_cast<ptrdiff_t>(sy) * src->t.step + sx;
                // Source and destination may overlap within one row when a bitmap is scrolled
                // sideways, which memcpy does not allow.
                std::memmove(d, p, static_cast<size_t>(n));
                if (!identity)
                    for (int i = 0; i < n; ++i)
                        d[i] = xlate[d[i]];
            }
            continue;
        }
        for (int dy = r.top; dy < r.bottom; ++dy) {
            int sy = 0;
            if (src) {
                // Maps a destination row to a source row by rounding down, in 64 bits so that the
                // product cannot overflow. From 5 rows to 10, row 7 reads 7 * 5 / 10 = 3, or 5 - 1
                // - 3 = 1 when mirrored. The measure is Y, not the clipped top, so clipping does
                // not shift the picture.
                int k = static_cast<int>((static_cast<long long>(dy - Y) * hs) / h);
                sy = ys + (mirrorY ? hs - 1 - k : k) + src->offset.y;
                if (sy < 0 || sy >= src->t.height)
                    continue;
            }
            const int ty = dy + off.y;
            for (int dx = r.left; dx < r.right; ++dx) {
                const int tx = dx + off.x;
                uint8_t s = 0;
                if (src) {
                    int k = static_cast<int>((static_cast<long long>(dx - X) * ws) / w);
                    int sx = xs + (mirrorX ? ws - 1 - k : k) + src->offset.x;
                    // Columns outside the source, and pixels that a run-length stream skipped,
                    // leave the destination as it is.
                    if (sx < 0 || sx >= src->t.width || (src->drawn.row0 && !src->drawn.Get(sx, sy)))
                        continue;
                    s = xlate[src->t.Get(sx, sy)];
                }
                uint8_t d = use == RopUse::Pattern && rop == PATCOPY ? 0 : dt.Get(tx, ty);
                dt.Set(tx, ty, ApplyRop(rop, s, d, pattern, mask));
            }
        }
    }
    return TRUE;
}

// Wide (64-bit) so that a huge width is refused by the size checks instead of wrapping.
long long StrideFor(int width, int bpp, int align) {
    // Rounds a row up to a multiple of `align` bytes. Five pixels of 8 bits at 4-byte alignment
    // are 40 bits: (40 + 31) / 32 = 2 units, or 8 bytes.
    long long bits = static_cast<long long>(width) * bpp;
    long long unit = align * 8;
    return (bits + unit - 1) / unit * align;
}

// Bitmaps larger than this are refused rather than risk an overflowing size.
constexpr long long kMaxBitmapBytes = 256LL * 1024 * 1024;

} // namespace
} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

// --- Device contexts ---------------------------------------------------------------------------

static bool IsDisplayDriver(const char* driver) {
    if (!driver)
        return false;
    std::string d(driver);
    for (char& c : d)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d == "DISPLAY";
}

static bool IsPrinterDriver(const char* driver) {
    if (!driver)
        return false;
    std::string d(driver);
    for (char& c : d)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d == "WINSPOOL";
}

// Printer names are tried first, and `device` and the init data matter only to them. A display DC
// covers the whole screen and belongs to no window.
HDC CreateDC(const char* driver, const char* device, const char*, const void* initData) {
    if (IsPrinterDriver(driver))
        return CreatePrinterDC(device, static_cast<const DEVMODE*>(initData));
    if (!IsDisplayDriver(driver))
        return nullptr;
    return CreateScreenDC(nullptr, POINT{0, 0}, Region(RECT{0, 0, kScreenWidth, kScreenHeight}));
}

// An information DC answers questions about the display but has no pixels: TargetOf refuses it,
// and with it the drawing calls.
HDC CreateIC(const char* driver, const char*, const char*, const void*) {
    if (!IsDisplayDriver(driver))
        return nullptr;
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Info;
    return AddDC(std::move(dc));
}

// `hdc` is only checked, not copied from. The new DC has no bitmap yet, so it draws on the 1x1
// monochrome stock bitmap until one is selected.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !LookupDC(hdc))
        return nullptr;
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Memory;
    return AddDC(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The bitmap outlives the DC. Without clearing its back link it could not be selected into
    // another DC.
    if (BitmapObj* bm = As<BitmapObj>(dc->state.bitmap, Kind::Bitmap))
        bm->selectedIn = nullptr;
    DCs().erase(Key(hdc));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    if (dc->kind == DCKind::Printer)
        return PrinterDeviceCaps(*dc, index);
    // From here on the answers describe the display, and a memory DC gets the same ones as a
    // screen DC.
    const bool pal = DisplayHasPalette();
    switch (index) {
    case BITSPIXEL: return pal ? platform::DisplayBitsPerPixel() : 24; // a display of fewer colours says so
    case PLANES: return 1;
    case NUMCOLORS: return pal ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | (pal ? RC_PALETTE : 0);
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// Keeps the bitmaps' selectedIn links in step with the DC. Call it after dc.state.bitmap has
// changed, with the handle that was there before.
static void Reselect(HDC hdc, DC& dc, HBITMAP previous) {
    if (previous == dc.state.bitmap)
        return;
    if (BitmapObj* old = As<BitmapObj>(previous, Kind::Bitmap))
        old->selectedIn = nullptr;
    if (BitmapObj* now = As<BitmapObj>(dc.state.bitmap, Kind::Bitmap))
        now->selectedIn = hdc;
}

int SaveDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The new depth of the stack is also the level that brings this state back through RestoreDC.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DC* dc = LookupDC(hdc);
    if (!dc || level == 0)
        return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // Positive levels count from the bottom, negative ones from the top. With three saved states,
    // -1 means the third, -3 the first and 2 the second.
    int target = level > 0 ? level : depth + level + 1; // 1-based index of the state to restore
    if (target < 1 || target > depth)
        return FALSE;
    HBITMAP previous = dc->state.bitmap;
    dc->state = dc->saved[static_cast<size_t>(target - 1)];
    // Removes the restored state and all those saved after it, so each can be restored once.
    dc->saved.resize(static_cast<size_t>(target - 1));
    Reselect(hdc, *dc, previous);
    return TRUE;
}

// Replaces the object of the same kind and returns the one before. Where nothing had been
// selected, the stock object is returned, so a caller can put it back like any other.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    auto it = GdiObjects().find(Key(object));
    if (it == GdiObjects().end())
        return nullptr;
    switch (it->second->kind) {
    case Kind::Brush: {
        HGDIOBJ previous = dc->state.brush ? dc->state.brush : StockBrush(WHITE_BRUSH);
        dc->state.brush = static_cast<HBRUSH>(object);
        return previous;
    }
    case Kind::Font: {
        HGDIOBJ previous = dc->state.font ? dc->state.font : StockFont();
        dc->state.font = static_cast<HFONT>(object);
        return previous;
    }
    case Kind::Bitmap: {
        if (dc->kind != DCKind::Memory)
            return nullptr;
        auto* bm = static_cast<BitmapObj*>(it->second.get());
        // A bitmap can be in one DC at a time, the stock bitmap excepted. Selecting it again into
        // the same DC is allowed.
        if (bm->selectedIn && bm->selectedIn != hdc && !bm->stock)
            return nullptr;
        HBITMAP previous = dc->state.bitmap ? dc->state.bitmap : StockBitmap();
        dc->state.bitmap = static_cast<HBITMAP>(object);
        Reselect(hdc, *dc, previous);
        // A new target: clipping starts again from its whole area.
        dc->state.hasClip = false;
        dc->state.clip = Region();
        return previous;
    }
    case Kind::Region: {
        // The region is copied into the clip, so there is no earlier object to return. The result
        // is the complexity code, cast to a handle.
        int complexity = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(complexity));
    }
    case Kind::Palette: return nullptr; // SelectPalette selects palettes
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BRUSH: return dc->state.brush ? dc->state.brush : StockBrush(WHITE_BRUSH);
    case OBJ_PAL: return dc->state.palette ? dc->state.palette : StockPalette();
    case OBJ_FONT: return dc->state.font ? dc->state.font : StockFont();
    // Bitmaps can be selected into memory DCs only, so other DCs have none to report.
    case OBJ_BITMAP: return dc->kind == DCKind::Memory ? (dc->state.bitmap ? dc->state.bitmap : StockBitmap()) : nullptr;
    default: return nullptr;
    }
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.viewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.viewportOrg;
    dc->state.viewportOrg.x += dx;
    dc->state.viewportOrg.y += dy;
    return TRUE;
}

// Logical and device coordinates differ by the viewport origin alone, as there is no scaling. With
// the origin at (10, 0), device x = 15 is logical x = 5.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x -= dc->state.viewportOrg.x;
        points[i].y -= dc->state.viewportOrg.y;
    }
    return TRUE;
}

// Generates a Set and Get pair for one field of the DC's state. Set returns the earlier value, and
// both return `invalid` for an unknown DC. The value itself is stored unchecked.
#define DC_FIELD_SETTER(Type, Name, field, invalid)                                                                              \
    Type Set##Name(HDC hdc, Type value) {                                                                                        \
        DC* dc = LookupDC(hdc);                                                                                                  \
        if (!dc)                                                                                                                 \
            return invalid;                                                                                                      \
        Type previous = dc->state.field;                                                                                         \
        dc->state.field = value;                                                                                                 \
        return previous;                                                                                                         \
    }                                                                                                                            \
    Type Get##Name(HDC hdc) {                                                                                                    \
        DC* dc = LookupDC(hdc);                                                                                                  \
        return dc ? dc->state.field : invalid;                                                                                   \
    }

DC_FIELD_SETTER(COLORREF, TextColor, textColor, CLR_INVALID)
DC_FIELD_SETTER(COLORREF, BkColor, bkColor, CLR_INVALID)
#undef DC_FIELD_SETTER

int SetBkMode(HDC hdc, int mode) {
    DC* dc = LookupDC(hdc);
    // 0 reports failure, so an unknown mode is refused before anything is stored.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->state.bkMode;
    dc->state.bkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? dc->state.bkMode : 0;
}

int SetStretchBltMode(HDC hdc, int mode) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    // The mode is kept for callers to read back; StretchCore does not consult it and picks one
    // source pixel for each destination pixel.
    int previous = dc->state.stretchMode;
    dc->state.stretchMode = mode;
    return previous;
}

int Escape(HDC, int, int, const void*, void*) { return 0; }

BOOL GdiFlush() { return TRUE; }

// --- Objects -----------------------------------------------------------------------------------

BOOL DeleteObject(HGDIOBJ object) {
    auto it = GdiObjects().find(Key(object));
    if (it == GdiObjects().end())
        return FALSE;
    // Deleting a stock object reports success and does nothing, so callers need not tell stock
    // objects from their own.
    if (it->second->stock)
        return TRUE;
    if (it->second->kind == Kind::Palette) {
        // A palette may go while a DC still holds it: those DCs fall back to the default palette.
        for (auto& [key, dc] : DCs()) {
            if (dc->state.palette == object)
                dc->state.palette = nullptr;
            // Saved states are cleared as well, or a later RestoreDC would bring back the handle
            // of a palette that is gone.
            for (DCState& saved : dc->saved)
                if (saved.palette == object)
                    saved.palette = nullptr;
        }
        // Must come before the erase below, while the display may still point at this object.
        ForgetPalette(static_cast<PaletteObj&>(*it->second));
    } else if (SelectedAnywhere(object)) {
        return FALSE;
    }
    GdiObjects().erase(it);
    return TRUE;
}

HGDIOBJ GetStockObject(int which) {
    switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return StockBrush(which);
    case DEFAULT_PALETTE: return StockPalette();
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: return StockFont();
    default: return nullptr;
    }
}

int GetObject(HGDIOBJ object, int size, void* out) {
    auto it = GdiObjects().find(Key(object));
    if (it == GdiObjects().end())
        return 0;
    switch (it->second->kind) {
    case Kind::Bitmap: {
        // Without a buffer the call answers the size needed. With one that is too small it answers
        // 0 and writes nothing.
        if (!out)
            return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        auto* bm = static_cast<BitmapObj*>(it->second.get());
        BITMAP info;
        info.bmWidth = bm->width;
        info.bmHeight = bm->height;
        info.bmWidthBytes = bm->stride;
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bm->bpp);
        // Only a DIB section exposes its pixels; for other bitmaps the pointer is null.
        info.bmBits = bm->dibSection ? bm->store.data() : nullptr;
        std::memcpy(out, &info, sizeof info);
        return sizeof(BITMAP);
    }
    case Kind::Palette: {
        if (!out)
            return sizeof(WORD);
        if (size < static_cast<int>(sizeof(WORD)))
            return 0;
        // For a palette the answer is the number of entries in a WORD, not the entries themselves.
        WORD n = static_cast<WORD>(static_cast<PaletteObj*>(it->second.get())->entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof(WORD);
    }
    case Kind::Font: {
        if (!out)
            return sizeof(LOGFONT);
        if (size < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        std::memcpy(out, &static_cast<FontObj*>(it->second.get())->lf, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    default: return 0;
    }
}

// --- Bitmaps -----------------------------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 8))
        return nullptr;
    auto bm = std::make_unique<BitmapObj>();
    bm->width = width;
    bm->height = height;
    bm->bpp = static_cast<int>(bitsPerPixel);
    // Rows are aligned to 2 bytes here, against 4 in a DIB section. The size is checked in 64 bits
    // before the stride is narrowed to int.
    const long long stride = StrideFor(width, bm->bpp, 2);
    if (stride * height > kMaxBitmapBytes)
        return nullptr;
    bm->stride = static_cast<int>(stride);
    bm->store.assign(static_cast<size_t>(bm->stride) * static_cast<size_t>(height), 0);
    // `bits` must hold height rows of the aligned stride. A 1-bit row 10 pixels wide takes 2
    // bytes, so 3 rows read 6.
    if (bits)
        std::memcpy(bm->store.data(), bits, bm->store.size());
    return static_cast<HBITMAP>(AddObject(std::move(bm)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    UINT bpp = 8;
    if (dc->kind == DCKind::Memory) {
        Target t;
        // A memory DC passes on the depth of its bitmap. One with no bitmap selected yet draws on
        // the monochrome stock bitmap, so the result is monochrome too.
        if (TargetOf(*dc, &t) && t.bpp == 1)
            bpp = 1;
    }
    return CreateBitmap(width, height, 1, bpp, nullptr);
}

// Notes which entries of a DIB section's RGB table hold the colour of the palette they were
// given for (the DC's own palette, else the one realized in the foreground) at the same index.
static void MarkTablePalette(DC& dc, BitmapObj& bm) {
    HPALETTE h = dc.state.palette;
    PaletteObj* pal = As<PaletteObj>(h, Kind::Palette);
    if (!pal || pal->stock) {
        h = ForegroundPalette();
        pal = As<PaletteObj>(h, Kind::Palette);
    }
    bm.tablePalette = pal ? h : nullptr;
    // Goes through all the marks, so those left from an earlier table or palette are cleared,
    // including those beyond tableSize.
    for (size_t i = 0; i < bm.tableMatches.size(); ++i)
        bm.tableMatches[i] = pal && static_cast<int>(i) < bm.tableSize && i < pal->entries.size() &&
                             QuadColor(bm.table[i]) == EntryColor(pal->entries[i]);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    // INT32_MIN is refused because the height is negated below, and its negation does not fit an
    // int.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || (bpp != 1 && bpp != 4 && bpp != 8) ||
        h.biCompression != BI_RGB || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    DC* dc = LookupDC(hdc);
    // Palette-index tables refer to the DC's palette, so they need a valid DC; an RGB table does
    // not.
    if (usage == DIB_PAL_COLORS && !dc)
        return nullptr;
    auto bm = std::make_unique<BitmapObj>();
    bm->dibSection = true;
    bm->width = h.biWidth;
    bm->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // A positive height means that the first stored row is the bottom one.
    bm->bottomUp = h.biHeight > 0;
    bm->bpp = bpp;
    const long long stride = StrideFor(bm->width, bpp, 4);
    if (stride * bm->height > kMaxBitmapBytes)
        return nullptr;
    bm->stride = static_cast<int>(stride);
    bm->store.assign(static_cast<size_t>(bm->stride) * static_cast<size_t>(bm->height), 0);
    const int maxColors = 1 << bpp;
    // A biClrUsed of 0 stands for the full table, 16 colours at 4 bits. A count of 300 at 8 bits
    // is cut to 256.
    bm->tableSize = h.biClrUsed ? std::min(static_cast<int>(h.biClrUsed), maxColors) : maxColors;
    if (usage == DIB_PAL_COLORS) {
        PaletteObj* pal = SelectedPalette(*dc);
        const auto* indices = reinterpret_cast<const uint16_t*>(info->bmiColors);
        bm->palIndexTable = true;
        for (int i = 0; i < bm->tableSize; ++i) {
            // Both forms are kept: blits from this bitmap use the indices, so they follow the
            // palette, while GetPixel and colour matching use the RGB values taken now. An index
            // beyond the palette gives black.
            bm->palIndices[static_cast<size_t>(i)] = indices[i];
            PALETTEENTRY e = indices[i] < pal->entries.size() ? pal->entries[indices[i]] : PALETTEENTRY{};
            bm->table[static_cast<size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
    } else {
        for (int i = 0; i < bm->tableSize; ++i)
            bm->table[static_cast<size_t>(i)] = info->bmiColors[i];
        if (dc)
            MarkTablePalette(*dc, *bm);
    }
    BitmapObj* raw = bm.get();
    HBITMAP handle = static_cast<HBITMAP>(AddObject(std::move(bm)));
    // The pointer handed out leads into the bitmap's own store, so it is valid until the bitmap is
    // deleted, and the caller must not free it.
    if (bits)
        *bits = raw->store.data();
    return handle;
}

static BitmapObj* SelectedDib(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc || dc->kind != DCKind::Memory)
        return nullptr;
    BitmapObj* bm = As<BitmapObj>(dc->state.bitmap, Kind::Bitmap);
    // The colour table calls work on a DIB section selected into a memory DC; in other cases null
    // makes them answer 0.
    return bm && bm->dibSection ? bm : nullptr;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    BitmapObj* bm = SelectedDib(hdc);
    if (!bm || !colors)
        return 0;
    UINT set = 0;
    for (UINT i = start; i < static_cast<UINT>(bm->tableSize) && set < count; ++i, ++set)
        bm->table[i] = colors[set];
    if (set) {
        // The table now holds plain RGB colours, so the indices it was created with no longer
        // apply. The marks are then set again for the DC's present palette.
        bm->palIndexTable = false;
        MarkTablePalette(*LookupDC(hdc), *bm);
    }
    return set;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    BitmapObj* bm = SelectedDib(hdc);
    if (!bm || !colors)
        return 0;
    UINT got = 0;
    for (UINT i = start; i < static_cast<UINT>(bm->tableSize) && got < count; ++i, ++got)
        colors[got] = bm->table[i];
    return got;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* out) {
    BitmapObj* bm = As<BitmapObj>(bitmap, Kind::Bitmap);
    if (!bm || !out || count <= 0)
        return 0;
    // Reads rows from the top down whichever way they are stored, each with its padding. The last
    // row is cut short when `count` runs out.
    Target t = TargetOfBitmap(*bm);
    auto* dst = static_cast<uint8_t*>(out);
    LONG copied = 0;
    for (int y = 0; y < bm->height && copied < count; ++y) {
        LONG n = std::min<LONG>(bm->stride, count - copied);
        std::memcpy(dst + copied, t.row0 + static_cast<ptrdiff_t>(y) * t.step, static_cast<size_t>(n));
        copied += n;
    }
    return copied;
}

// --- Blits and fills ---------------------------------------------------------------------------

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    DC* d = LookupDC(dest);
    if (!d)
        return FALSE;
    RopUse use;
    if (!Classify(rop, &use))
        return FALSE;
    // Pattern and destination operations do not look at the source, so `src` may be null for them.
    if (use != RopUse::Source)
        return StretchCore(*d, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
    DC* s = LookupDC(src);
    Target st;
    if (!s || !TargetOf(*s, &st))
        return FALSE;
    Source source = SourceOf(*s, st);
    // Only the source's viewport origin is added here. The step from window to screen is in
    // source.offset, which StretchCore adds.
    return StretchCore(*d, x, y, width, height, &source, xSrc + s->state.viewportOrg.x, ySrc + s->state.viewportOrg.y, wSrc, hSrc,
                       rop);
}

namespace {

// A deep DIB's pixels inside the source rectangle as the destination's values, rows top-down;
// each colour is matched once.
std::vector<uint8_t> ConvertDeepPixels(DC& dest, const Target& dt, const BITMAPINFOHEADER& h, const DibChannelMasks& masks,
                                       const uint8_t* bits, int stride, int xSrc, int ySrc, int wSrc, int hSrc) {
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The buffer has the size of the whole picture, so source coordinates need no shift. Only
    // pixels inside the rectangle are converted; the rest stay 0 and are not read by the blit.
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // min and max put the edges in order when the extent is negative: xSrc = 10 with wSrc = -4
    // gives columns 6 to 9. The clamp keeps reads within the picture.
    const int x0 = std::clamp(std::min(xSrc, xSrc + wSrc), 0, width);
    const int x1 = std::clamp(std::max(xSrc, xSrc + wSrc), 0, width);
    const int y0 = std::clamp(std::min(ySrc, ySrc + hSrc), 0, height);
    const int y1 = std::clamp(std::max(ySrc, ySrc + hSrc), 0, height);
    std::unordered_map<COLORREF, uint8_t> matched;
    for (int y = y0; y < y1; ++y) {
        // Flips bottom-up rows, so the output runs from the top: with 4 rows, y = 0 reads stored
        // row 3.
        const int stored = h.biHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = bits + static_cast<ptrdiff_t>(stored) * stride;
        uint8_t* to = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = DibPixelColor(masks, h.biBitCount, row, x);
            // try_emplace reports whether the colour is new. The costly palette search then runs
            // once per distinct colour, not once per pixel.
            auto [it, added] = matched.try_emplace(c, 0);
            if (added)
                it->second = BlitValueForColor(dest, dt, c);
            to[x] = it->second;
        }
    }
    return out;
}

} // namespace

int StretchDIBits(HDC dest, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    DC* d = LookupDC(dest);
    if (!d || !bits || !info)
        return GDI_ERROR;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return GDI_ERROR;
    const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    const bool deep = !rle && (bpp == 16 || bpp == 24 || bpp == 32);
    DibChannelMasks masks;
    // For BI_BITFIELDS the three masks lie where the colour table would otherwise start; BI_RGB
    // ignores the pointer.
    if (deep && !DibMasksFor(h, reinterpret_cast<const DWORD*>(info->bmiColors), &masks, nullptr))
        return GDI_ERROR;
    if (!rle && !deep && ((bpp != 1 && bpp != 4 && bpp != 8) || h.biCompression != BI_RGB))
        return GDI_ERROR;
    const int height0 = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const long long wideStride = StrideFor(h.biWidth, bpp, 4);
    // The stride must fit an int. Deep and run-length pictures are also limited in pixels, because
    // they are expanded into buffers of one byte per pixel.
    if (wideStride > INT32_MAX || ((deep || rle) && static_cast<long long>(h.biWidth) * height0 > kMaxBitmapBytes))
        return GDI_ERROR;
    const int stride = static_cast<int>(wideStride);
    // StretchCore counts rows from the top. In a picture of 10 rows, ySrc = 0 with hSrc = 3 means
    // the bottom three, so ySrc becomes 7.
    if (h.biHeight > 0)
        ySrc = height0 - ySrc - hSrc; // a bottom-up DIB counts its source rectangle from the bottom row
    Source s;
    s.t.width = h.biWidth;
    s.t.height = height0;
    s.t.bpp = bpp;
    s.t.device = false;
    auto* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    // Expanded or converted pixels live here for the blit; their rows run top-down.
    ExpandedRle expanded;
    std::vector<uint8_t> converted;
    if (rle) {
        // biSizeImage is the number of readable bytes at `bits`. With 0 the stream is refused,
        // since it has no end mark.
        if (!ExpandRle(h, std::span(base, h.biSizeImage), &expanded, nullptr, nullptr))
            return GDI_ERROR;
        // Expanded pixels take a byte each, even for RLE4. They are stored bottom row first, so
        // row0 is the last stored row and step is negative.
        s.t.bpp = 8;
        s.t.row0 = expanded.pixels.data() + static_cast<ptrdiff_t>(h.biWidth) * (height0 - 1);
        s.t.step = -h.biWidth;
        // The map of drawn pixels shares size and step with the picture, so the same coordinates
        // address both.
        s.drawn = s.t;
        s.drawn.row0 = expanded.drawn.data() + static_cast<ptrdiff_t>(h.biWidth) * (height0 - 1);
    } else if (deep) {
        Target dt;
        if (!TargetOf(*d, &dt))
            return GDI_ERROR;
        // The conversion matches colours to this destination, so the target has to be known first.
        // The rectangle passed is the one already flipped to count from the top.
        converted = ConvertDeepPixels(*d, dt, h, masks, base, stride, xSrc, ySrc, wSrc, hSrc);
        s.t.bpp = 8;
        s.t.row0 = converted.data();
        s.t.step = h.biWidth;
        s.mode = SourceMode::Converted;
    } else if (h.biHeight > 0) {
        s.t.row0 = base + static_cast<ptrdiff_t>(stride) * (height0 - 1);
        s.t.step = -stride;
    } else {
        s.t.row0 = base;
        s.t.step = stride;
    }
    if (!deep) {
        // Uses the header's depth, not s.t.bpp: an RLE4 picture has a table of 16 colours although
        // its expanded pixels are bytes.
        const int maxColors = 1 << bpp;
        s.tableSize = h.biClrUsed ? std::min(static_cast<int>(h.biClrUsed), maxColors) : maxColors;
        if (usage == DIB_PAL_COLORS) {
            s.mode = SourceMode::PalIndices;
            s.indices = reinterpret_cast<const uint16_t*>(info->bmiColors);
        } else {
            s.mode = SourceMode::Table;
            s.table = info->bmiColors;
        }
    }
    if (!StretchCore(*d, x, y, width, height, &s, xSrc, ySrc, wSrc, hSrc, rop))
        return GDI_ERROR;
    // The answer is the number of source rows asked for, not the destination height or the rows
    // left visible after clipping.
    return hSrc < 0 ? -hSrc : hSrc;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DC* dc = LookupDC(hdc);
    RopUse use;
    // An operation that needs a source is refused, as there is none to give.
    if (!dc || !Classify(rop, &use) || use == RopUse::Source)
        return FALSE;
    return StretchCore(*dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    b->color = color;
    return static_cast<HBRUSH>(AddObject(std::move(b)));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rect || !As<BrushObj>(brush, Kind::Brush))
        return 0;
    // StretchCore paints with the DC's brush, so the one given is put in its place for the call
    // and the earlier one restored. The width and height come from the edges, so right and bottom
    // are not painted.
    HBRUSH previous = dc->state.brush;
    dc->state.brush = brush;
    BOOL ok =
        StretchCore(*dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, nullptr, 0, 0, 0, 0, PATCOPY);
    dc->state.brush = previous;
    return ok;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = LookupDC(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return CLR_INVALID;
    const int dx = x + dc->state.viewportOrg.x, dy = y + dc->state.viewportOrg.y;
    if (!VisibleArea(*dc).Contains(dx, dy))
        return CLR_INVALID;
    const POINT off = TargetOffset(*dc);
    uint8_t v = IndexForColor(*dc, t, color);
    t.Set(dx + off.x, dy + off.y, v);
    // Reads the pixel back, so the caller learns the colour actually stored, which may be only the
    // nearest one available.
    return GetPixel(hdc, x, y);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return CLR_INVALID;
    const int dx = x + dc->state.viewportOrg.x, dy = y + dc->state.viewportOrg.y;
    // Tests the bounds and not the clip region, so a pixel that clipping protects from drawing can
    // still be read.
    if (!Bounds(*dc).Contains(dx, dy))
        return CLR_INVALID;
    const POINT off = TargetOffset(*dc);
    uint8_t v = t.Get(dx + off.x, dy + off.y);
    if (t.bpp == 1)
        return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // Device pixels are looked up in the system palette as it stands, so after an animation the
    // same pixel answers another colour.
    if (t.device) {
        const PALETTEENTRY& e = SystemPalette()[v];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    const RGBQUAD& q = t.bitmap->table[v];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// --- Regions and clipping ----------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObj>();
    // Corners may come in any order. (10, 10, 0, 0) gives the same region as (0, 0, 10, 10).
    r->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return static_cast<HRGN>(AddObject(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    if (!r)
        return FALSE;
    r->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    RegionObj* d = As<RegionObj>(dest, Kind::Region);
    RegionObj* ra = As<RegionObj>(a, Kind::Region);
    RegionObj* rb = As<RegionObj>(b, Kind::Region);
    // RGN_COPY uses just `a`, so `b` may be missing for that mode only.
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    switch (mode) {
    // The result is complete before it is assigned, so `dest` may be the same region as `a` or
    // `b`.
    case RGN_AND: d->region = ra->region.And(rb->region); break;
    case RGN_OR: d->region = ra->region.Or(rb->region); break;
    case RGN_XOR: d->region = ra->region.Xor(rb->region); break;
    case RGN_DIFF: d->region = ra->region.Diff(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return d->region.Complexity();
}

int GetRgnBox(HRGN rgn, RECT* out) {
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    if (!r || !out)
        return ERROR;
    *out = r->region.Box();
    return r->region.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    if (!r)
        return ERROR;
    r->region.Offset(dx, dy);
    return r->region.Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    return r && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    return r && rect && r->region.Touches(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    RegionObj* ra = As<RegionObj>(a, Kind::Region);
    RegionObj* rb = As<RegionObj>(b, Kind::Region);
    return ra && rb && ra->region.SameArea(rb->region);
}

// Copies the region into the DC, so the caller may change or delete it afterwards. It is taken in
// device coordinates, without the viewport origin.
int SelectClipRgn(HDC hdc, HRGN rgn) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    RegionObj* r = As<RegionObj>(rgn, Kind::Region);
    if (!r) {
        // A null handle removes the clip; a handle that is no region is an error and leaves the
        // clip as it was.
        if (rgn)
            return ERROR;
        dc->state.hasClip = false;
        dc->state.clip = Region();
        return VisibleArea(*dc).Complexity();
    }
    dc->state.hasClip = true;
    dc->state.clip = r->region;
    return VisibleArea(*dc).Complexity();
}

// Sorts the corners and adds the viewport origin, turning a logical rectangle into a device one.
static RECT DeviceRect(const DC& dc, int left, int top, int right, int bottom) {
    const POINT o = dc.state.viewportOrg;
    return RECT{std::min(left, right) + o.x, std::min(top, bottom) + o.y, std::max(left, right) + o.x,
                std::max(top, bottom) + o.y};
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    Region r(DeviceRect(*dc, left, top, right, bottom));
    // With no clip set, the rectangle alone is enough, because VisibleArea intersects it with the
    // DC's bounds anyway.
    dc->state.clip = dc->state.hasClip ? dc->state.clip.And(r) : r;
    dc->state.hasClip = true;
    return VisibleArea(*dc).Complexity();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    Region r(DeviceRect(*dc, left, top, right, bottom));
    // Something has to be there to cut from, so without a clip the DC's whole bounds are the
    // starting area.
    dc->state.clip = (dc->state.hasClip ? dc->state.clip : Bounds(*dc)).Diff(r);
    dc->state.hasClip = true;
    return VisibleArea(*dc).Complexity();
}

int GetClipBox(HDC hdc, RECT* out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !out)
        return ERROR;
    Region area = VisibleArea(*dc);
    RECT box = area.Box();
    // The box goes back to logical coordinates. An empty area is answered as zeros, which the
    // shift would otherwise have moved off the origin.
    OffsetRect(&box, -dc->state.viewportOrg.x, -dc->state.viewportOrg.y);
    *out = area.Empty() ? RECT{} : box;
    return area.Complexity();
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    return dc && VisibleArea(*dc).Contains(x + dc->state.viewportOrg.x, y + dc->state.viewportOrg.y);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    // True as soon as one visible rectangle shares a pixel with `rect`; it need not be wholly
    // visible.
    return VisibleArea(*dc).Touches(DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom));
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t p = product < 0 ? -product : product;
    const int64_t d = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
    // Works on magnitudes and adds half the divisor, so halves round away from zero: 5 * 1 / 2
    // gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3. The product of two ints fits 64 bits.
    const int64_t q = (p + d / 2) / d;
    const int64_t result = negative ? -q : q;
    // -1 reports a result that does not fit, as it does a zero divisor, but it can also be a true
    // result.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

// Stock objects are left out because they are made on demand and stay, so the count depends only
// on objects that callers can delete.
int platform::LiveGdiObjectCount() {
    int n = 0;
    for (auto& [key, object] : GdiObjects())
        if (!object->stock)
            ++n;
    return n;
}

int platform::LiveDCCount() { return static_cast<int>(DCs().size()); }
