// The palette device: system palette, static colours, logical palettes and their realization.

#include "platform/gdi/Display.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The order matters: the first ten load into system slots 0 to 9 and the last ten into 246 to 255.
// The stock palette lists them in the same order.
constexpr std::array<PALETTEENTRY, 20> kStatic = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

// The one display's state. `foreground` does not own its palette; ForgetPalette must clear it
// before the object is destroyed.
struct DisplayState {
    UINT use = SYSPAL_STATIC;
    std::array<PALETTEENTRY, 256> system{};
    gdi::PaletteObj* foreground = nullptr;
};

DisplayState& DisplayGlobals() {
    static DisplayState s;
    return s;
}

// Copies all 256 system colours to the hardware palette. Whoever changes `system` has to call this
// afterwards, or the screen goes on showing the old colours.
void PushHardwarePalette() {
    Palette256& hw = HardwarePalette();
    const auto& sys = DisplayGlobals().system;
    for (size_t i = 0; i < 256; ++i)
        hw[i] = RGBColor{sys[i].peRed, sys[i].peGreen, sys[i].peBlue};
}

// Writes the reserved slots for the current `use` and leaves the others as they are, so `use` must
// be set before the call.
void LoadStatics() {
    auto& sys = DisplayGlobals().system;
    if (DisplayGlobals().use == SYSPAL_NOSTATIC) {
        sys[0] = PALETTEENTRY{0, 0, 0, 0};
        sys[255] = PALETTEENTRY{255, 255, 255, 0};
        return;
    }
    for (int i = 0; i < 10; ++i) {
        sys[static_cast<size_t>(i)] = kStatic[static_cast<size_t>(i)];
        // With i = 0 this puts kStatic[10] into slot 246, with i = 9 kStatic[19], white, into slot
        // 255.
        sys[static_cast<size_t>(246 + i)] = kStatic[static_cast<size_t>(10 + i)];
    }
}

gdi::PaletteChangedHook& PaletteChanged() {
    static gdi::PaletteChangedHook hook;
    return hook;
}

bool initialised = false;
void EnsureInitialised() {
    if (initialised)
        return;
    initialised = true;
    DisplayGlobals().system.fill(PALETTEENTRY{});
    LoadStatics();
    PushHardwarePalette();
}

} // namespace

const std::array<PALETTEENTRY, 20>& StaticColors() { return kStatic; }

void SetDisplayPaletteMode(bool paletteDevice) {
    SetDisplayBitsPerPixel(paletteDevice ? 8 : 24);
    ResetDisplay();
}

void ResetDisplay() {
    // Marks the display as set up, so that a later EnsureInitialised does not wipe colours
    // realized after this reset.
    initialised = true;
    DisplayState& s = DisplayGlobals();
    s.use = SYSPAL_STATIC;
    s.foreground = nullptr;
    s.system.fill(PALETTEENTRY{});
    LoadStatics();
    PushHardwarePalette();
}

const std::array<PALETTEENTRY, 256>& SystemPalette() {
    EnsureInitialised();
    return DisplayGlobals().system;
}

namespace gdi {

bool DisplayHasPalette() { return DisplayBitsPerPixel() <= 8; }

// Smallest squared RGB distance. The strict comparison keeps the lowest index among equals, and an
// exact match ends the search. With n = 0 the answer is 0, and n must not exceed 256 for the
// result to fit a byte.
uint8_t NearestIndex(const PALETTEENTRY* entries, int n, BYTE r, BYTE g, BYTE b) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < n; ++i) {
        long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t NearestSystemIndex(const PALETTEENTRY& c) {
    EnsureInitialised();
    return NearestIndex(DisplayGlobals().system.data(), 256, c.peRed, c.peGreen, c.peBlue);
}

static bool SameColor(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// Maps each logical entry to a system slot in pal.xlate, first loading the palette's colours into
// the system palette when it is in the foreground. The load has to come first, so that the entries
// just loaded find their own colour at their own index.
void RealizeInto(PaletteObj& pal, bool foreground) {
    EnsureInitialised();
    DisplayState& s = DisplayGlobals();
    const int n = static_cast<int>(pal.entries.size());
    // The screen stays an index device underneath in no-palette mode, so the middle entries are
    // loaded the same way; only the answers of GetDeviceCaps differ.
    const int half = s.use == SYSPAL_NOSTATIC ? 1 : 10;
    if (foreground && !pal.stock) {
        // With static colours in force, entries 10 to 245 are loaded; under SYSPAL_NOSTATIC, 1 to
        // 254. A palette of 20 entries therefore replaces just slots 10 to 19, and the slots above
        // keep their earlier colours.
        for (int i = half; i < std::min(n, 256 - half); ++i) {
            PALETTEENTRY e = pal.entries[static_cast<size_t>(i)];
            e.peFlags = 0;
            s.system[static_cast<size_t>(i)] = e;
        }
        s.foreground = &pal;
        PushHardwarePalette();
    }
    for (int i = 0; i < n; ++i) {
        const PALETTEENTRY& e = pal.entries[static_cast<size_t>(i)];
        // The last ten stock entries skip the middle of the system palette: entry 10 goes to slot
        // 246 and entry 19 to 255.
        if (pal.stock && s.use != SYSPAL_NOSTATIC) // the default palette is the static colours' own slots
            pal.xlate[static_cast<size_t>(i)] = static_cast<uint8_t>(i < 10 ? i : 236 + i);
        else if (i < 256 && SameColor(s.system[static_cast<size_t>(i)], e))
            pal.xlate[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        else
            pal.xlate[static_cast<size_t>(i)] = NearestSystemIndex(e);
    }
    // Snapshot of the colours behind this mapping. Colour matching falls back on it after the
    // entries have been animated.
    pal.realized = pal.entries;
}

// Drops the reference before the palette is destroyed. The system palette keeps the colours it was
// given.
void ForgetPalette(PaletteObj& pal) {
    if (DisplayGlobals().foreground == &pal)
        DisplayGlobals().foreground = nullptr;
}

HPALETTE ForegroundPalette() { return DisplayGlobals().foreground ? DisplayGlobals().foreground->handle : nullptr; }

PaletteChangedHook SetPaletteChangedHook(PaletteChangedHook hook) {
    PaletteChangedHook old = std::move(PaletteChanged());
    PaletteChanged() = std::move(hook);
    return old;
}

// Created at the first call and kept in a static handle. The mapping is filled in here directly,
// so the stock palette is usable without having been realized.
HPALETTE StockPalette() {
    static HPALETTE stock = [] {
        auto pal = std::make_unique<PaletteObj>();
        pal->stock = true;
        for (size_t i = 0; i < 20; ++i)
            pal->entries.push_back(kStatic[i]);
        for (size_t i = 0; i < 20; ++i)
            pal->xlate[i] = static_cast<uint8_t>(i < 10 ? i : 236 + i);
        pal->realized = pal->entries;
        return static_cast<HPALETTE>(AddObject(std::move(pal)));
    }();
    return stock;
}

} // namespace gdi
} // namespace platform

using namespace platform;
using namespace platform::gdi;

UINT GetSystemPaletteUse(HDC hdc) {
    if (!LookupDC(hdc) || !DisplayHasPalette())
        return SYSPAL_ERROR;
    return DisplayGlobals().use;
}

// Switches between 20 reserved slots and 2, and returns the earlier use. Logical palettes keep
// their old mapping until they are realized again.
UINT SetSystemPaletteUse(HDC hdc, UINT use) {
    if (!LookupDC(hdc) || !DisplayHasPalette())
        return SYSPAL_ERROR;
    if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)
        return SYSPAL_ERROR;
    EnsureInitialised();
    UINT previous = DisplayGlobals().use;
    DisplayGlobals().use = use;
    LoadStatics(); // NOSTATIC leaves the freed entries as they are until a palette claims them
    PushHardwarePalette();
    return previous;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
    if (!LookupDC(hdc) || !DisplayHasPalette() || !out)
        return 0;
    EnsureInitialised();
    UINT copied = 0;
    for (UINT i = start; i < 256 && copied < count; ++i, ++copied)
        out[copied] = DisplayGlobals().system[i];
    return copied;
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    if (!logPalette || logPalette->palNumEntries == 0 || logPalette->palNumEntries > 256)
        return nullptr;
    auto pal = std::make_unique<PaletteObj>();
    pal->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    // AddObject takes the ownership, so the raw pointer is kept to finish the object once its
    // handle is known.
    PaletteObj* raw = pal.get();
    HPALETTE h = static_cast<HPALETTE>(AddObject(std::move(pal)));
    raw->handle = h;
    RealizeInto(*raw, false); // a usable mapping before the first realization
    return h;
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
    PaletteObj* pal = As<PaletteObj>(h, Kind::Palette);
    if (!pal)
        return 0;
    // Without an output buffer the call answers the number of entries, whatever `start` and
    // `count` are.
    const UINT n = static_cast<UINT>(pal->entries.size());
    if (!out)
        return n;
    UINT copied = 0;
    for (UINT i = start; i < n && copied < count; ++i, ++copied)
        out[copied] = pal->entries[i];
    return copied;
}

// Changes the logical entries alone. The mapping and the system palette follow at the next
// RealizePalette. Entries past the palette's end are dropped, and the count returned says how many
// were set.
UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* entries) {
    PaletteObj* pal = As<PaletteObj>(h, Kind::Palette);
    if (!pal || pal->stock || !entries)
        return 0;
    UINT copied = 0;
    for (UINT i = start; i < pal->entries.size() && copied < count; ++i, ++copied)
        pal->entries[i] = entries[copied];
    return copied;
}

// Replaces colours in place, so pixels already drawn with these slots change without a redraw. The
// mapping in xlate stays as it was. The answer is TRUE even when no entry qualified.
BOOL AnimatePalette(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* entries) {
    PaletteObj* pal = As<PaletteObj>(h, Kind::Palette);
    if (!pal || pal->stock || !entries)
        return FALSE;
    DisplayState& s = DisplayGlobals();
    const int half = s.use == SYSPAL_NOSTATIC ? 1 : 10;
    bool shown = false;
    for (UINT k = 0; k < count && start + k < pal->entries.size(); ++k) {
        const size_t i = start + k;
        // Only entries now flagged PC_RESERVED may move. The new entry brings its own flags, so
        // one given without PC_RESERVED cannot be animated again.
        if (!(pal->entries[i].peFlags & PC_RESERVED))
            continue;
        pal->entries[i] = entries[k];
        // The system palette is touched only for the foreground palette and outside the reserved
        // slots; otherwise just the logical entry changes.
        if (s.foreground == pal && static_cast<int>(i) >= half && static_cast<int>(i) < 256 - half) {
            PALETTEENTRY e = entries[k];
            e.peFlags = 0;
            s.system[pal->xlate[i]] = e;
            shown = true;
        }
    }
    if (shown)
        PushHardwarePalette();
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
    PaletteObj* pal = As<PaletteObj>(h, Kind::Palette);
    if (!pal)
        return CLR_INVALID;
    const int n = static_cast<int>(pal->entries.size());
    // A high byte of 1 marks a palette index in the low 16 bits rather than an RGB colour; one out
    // of range answers 0.
    if ((color >> 24) == 0x01) {
        int i = static_cast<int>(color & 0xFFFF);
        return i < n ? static_cast<UINT>(i) : 0;
    }
    return NearestIndex(pal->entries.data(), n, GetRValue(color), GetGValue(color), GetBValue(color));
}

// Records the choice in the DC only. Colours and mapping change when RealizePalette is called.
HPALETTE SelectPalette(HDC hdc, HPALETTE h, BOOL forceBackground) {
    DC* dc = LookupDC(hdc);
    if (!dc || !As<PaletteObj>(h, Kind::Palette))
        return nullptr;
    HPALETTE previous = dc->state.palette ? dc->state.palette : StockPalette();
    dc->state.palette = h;
    dc->state.paletteBackground = forceBackground != FALSE;
    return previous;
}

UINT RealizePalette(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return static_cast<UINT>(GDI_ERROR);
    PaletteObj* pal = SelectedPalette(*dc);
    if (!pal)
        return 0;
    // Memory and printer DCs, and screen DCs selected as background, get a mapping onto the
    // present system palette without changing it, so they report 0 changes.
    const bool foreground = dc->kind == DCKind::Screen && !dc->state.paletteBackground;
    // A full copy, taken before RealizeInto overwrites the slots, to count the changes against.
    // Adding the DC has already initialised the system palette.
    auto before = DisplayGlobals().system;
    RealizeInto(*pal, foreground);
    UINT changed = 0;
    for (size_t i = 0; i < 256; ++i)
        if (!(before[i] == DisplayGlobals().system[i]))
            ++changed;
    if (changed) {
        gdi::PaletteChangedHook hook = PaletteChanged(); // a window may replace it while told
        if (hook)
            hook(dc->window);
    }
    return changed;
}
