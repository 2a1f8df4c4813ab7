/*
 * Draws the save prompt in two parts, a framed panel with the question and one button per call,
 * both scaled to the size given.
 */
#include "devtools/disc/SavePromptArt.h"

#include "devtools/disc/Art.h"
#include "devtools/disc/DrawingsInternal.h"

#include <cairo.h>

namespace disc {

void SavePromptBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    FramedPanel(cr, w, h, kWoodDark, kCream);
    SetColour(cr, kInk);
    CentredText(cr, "Shall we keep this game for next time?", w / 2.0, 44, 18, true, w - 40);
}

void SavePromptButton(cairo_t* cr, int32_t w, int32_t h, TSavePromptButton button) {
    struct TLook {
        const char* word;
        uint32_t face;
    };
    static constexpr TLook kLooks[] = {{"Stay", kBlue}, {"Don't save", kRed}, {"Save", 0x5AA83C}};
    // The rows follow the order of the enum, whose value is the index.
    const TLook& look = kLooks[static_cast<int>(button)];
    SetColour(cr, look.face);
    // Inset by 1 so that the outline, 2 wide and centred on this path, isn't cut off at the
    // picture's edge.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 12);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, look.word, w / 2.0, h / 2.0 + 6, 16, true, w - 12);
}

} // namespace disc
