/*
 * Paints a framed panel and strips of push buttons, and makes the save prompt out of both: the
 * backdrop is the panel with a question on it, and a prompt button is a strip of one cell. Shadows
 * are painted first so that the faces cover them.
 */
#include "devtools/disc/PanelArt.h"

#include "devtools/disc/Art.h"
#include "devtools/disc/DrawingsInternal.h"

#include <cairo.h>

namespace disc {

void ShadowedPanel(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kInk, 0.3);
    RoundedRect(cr, 5, 5, w - 6, h - 6, 18);
    cairo_fill(cr);
    RoundedRect(cr, 1, 1, w - 6, h - 6, 18);
    FillOutlined(cr, kWood, kWoodDark, 3);
    RoundedRect(cr, 8, 8, w - 20, h - 20, 12);
    FillOutlined(cr, kCream, kWoodDark, 1.5);
}

void PushButtonCells(cairo_t* cr, int32_t w, int32_t h, int32_t cells, const char* caption, uint32_t face) {
    const double cw = double(w) / cells;
    for (int cell = 0; cell < cells; ++cell) {
        // Cell 1 sinks by 2 while its shadow stays, which makes it look pressed. A strip 120 wide
        // with 3 cells starts them at 0, 40 and 80.
        const double x = cell * cw, sink = cell == 1 ? 2 : 0;
        SetColour(cr, kInk, 0.3);
        RoundedRect(cr, x + 4, 4, cw - 6, h - 6, 10);
        cairo_fill(cr);
        RoundedRect(cr, x + 2, 2 + sink, cw - 6, h - 6, 10);
        FillOutlined(cr, cell == 2 ? 0xC8C0B0 : face, kWoodDark, 2);
        SetColour(cr, cell == 2 ? 0x8A8478 : 0xFFFFFF);
        CentredText(cr, caption, x + cw / 2 - 1, h / 2.0 + 5 + sink, 15, true, cw - 16);
    }
}

void SavePromptBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    ShadowedPanel(cr, w, h);
    SetColour(cr, kInk);
    CentredText(cr, "Shall we keep this game for next time?", w / 2.0, 44, 18, true, w - 40);
}

void SavePromptButton(cairo_t* cr, int32_t w, int32_t h, TSavePromptButton button) {
    struct TLook {
        const char* word;
        uint32_t face;
    };
    static constexpr TLook kLooks[] = {{"Stay", 0x3CA84A}, {"Don't save", kRed}, {"Save", kBlue}};
    // The enum's value picks the row, so the rows must keep its order.
    const TLook& look = kLooks[static_cast<int>(button)];
    PushButtonCells(cr, w, h, 1, look.word, look.face);
}

} // namespace disc
