// The Nine Men's Morris screen's pictures: the three boards (a wooden board in a meadow for levels
// 1-5, a board on a ship's deck for 6-8, a stone board under the night sky for 9-10), each drawn
// through the game's own point table so that every point lies exactly where the game looks for
// it; the men of each range with their lit, travelling, appearing and vanishing looks; the far
// hand's piles and count; the point marker; the button bar; the options panel and the save prompt
// fitted to their layouts.

#include "devtools/disc/Drawings.h"
#include "devtools/disc/DrawingsInternal.h"
#include "devtools/disc/PanelArt.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsLayouts.h"
#include "games/morris/T9mmMove.h"
#include "games/morris/T9mmScene.h"

#include <array>
#include <cairo.h>
#include <cmath>
#include <string>

namespace disc {

namespace draw_morris {

constexpr uint32_t kChildMan = 0xE0463C, kComputerMan = 0x3C78D8, kLit = 0xFFE45C, kPointDot = 0x3A2A1A;
constexpr uint32_t kSea = 0x3C8CC8, kDeck = 0xB9824C, kNight = 0x2C2660, kStone = 0xB8B4C8;

void Line(cairo_t* cr, const T9mmBoardPoint& a, const T9mmBoardPoint& b) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

// The rings and the four cross lines through the table's points, the board's plate beneath them
// and a dot on every point.
void BoardLines(cairo_t* cr, int32_t range, uint32_t plate, uint32_t edge, uint32_t ink) {
    const T9mmBoardPoint* p = T9mmPointTable(range);
    // The plate: the outer ring pushed outwards from the board's centre.
    const double cx = (p[1].x + p[5].x) / 2.0, cy = (p[3].y + p[7].y) / 2.0;
    for (int i = 0; i < 8; i += 2) {
        const double x = cx + (p[i].x - cx) * 1.12, y = cy + (p[i].y - cy) * 1.14;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    SetColour(cr, plate);
    cairo_fill_preserve(cr);
    SetColour(cr, edge);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    SetColour(cr, ink);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int ring = 0; ring < 3; ++ring) {
        for (int i = 0; i < 8; ++i)
            Line(cr, p[ring * 8 + i], p[ring * 8 + (i + 1) % 8]);
    }
    for (int side = 1; side < 8; side += 2) {
        Line(cr, p[side], p[8 + side]);
        Line(cr, p[8 + side], p[16 + side]);
    }
    cairo_stroke(cr);
    for (int i = 0; i < k9mmPointCount; ++i) {
        SetColour(cr, ink);
        cairo_arc(cr, p[i].x, p[i].y, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, kPointDot);
        cairo_arc(cr, p[i].x, p[i].y, 3, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Gradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
    cairo_rectangle(cr, 0, y0, 640, y1 - y0);
    FillGradient(cr, 0, y0, 0, y1, top, bottom);
}

void Cloud(cairo_t* cr, double x, double y, double s) {
    SetColour(cr, 0xFFFFFF, 0.9);
    for (const auto& [dx, dy, r] : {std::array<double, 3>{0, 0, 18}, {20, -8, 22}, {42, 0, 18}, {21, 6, 18}}) {
        cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Board1to5(cairo_t* cr, int32_t, int32_t) {
    Gradient(cr, 0, 200, 0x86CDF2, 0xD8F1FF);
    Gradient(cr, 200, 480, 0x8BD06A, 0x5DAA45);
    SetColour(cr, kYellow);
    cairo_arc(cr, 330, 60, 30, 0, 2 * M_PI);
    cairo_fill(cr);
    Cloud(cr, 190, 50, 1.0);
    Cloud(cr, 470, 120, 0.8);
    // A hedge along the horizon with a few flowers.
    SetColour(cr, 0x4E9A3C);
    for (int x = 0; x <= 640; x += 40) {
        cairo_arc(cr, x, 204, 26, M_PI, 2 * M_PI);
        cairo_fill(cr);
    }
    for (int i = 0; i < 14; ++i) {
        SetColour(cr, i % 3 == 0 ? kRed : i % 3 == 1 ? 0xFFFFFF : 0xFF8FC8);
        cairo_arc(cr, 30 + i * 45 + (i % 2) * 12, 214 + (i % 3) * 7, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    BoardLines(cr, 0, kWood, kWoodDark, 0x6B3F1D);
}

void Board6to8(cairo_t* cr, int32_t, int32_t) {
    Gradient(cr, 0, 150, 0xF7C97A, 0xFCE7C0);
    Gradient(cr, 150, 215, kSea, 0x2C6CA8);
    // A few waves and the ship's rail.
    SetColour(cr, 0xFFFFFF, 0.8);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i < 9; ++i) {
        const double x = 20 + i * 72, y = 170 + (i % 3) * 14;
        cairo_arc(cr, x, y, 10, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
    }
    Gradient(cr, 215, 480, kDeck, 0x8A5A30);
    SetColour(cr, 0x6E4422);
    cairo_set_line_width(cr, 2);
    for (int x = -400; x < 1040; x += 60) {
        cairo_move_to(cr, 320 + (x - 320) * 0.35, 215);
        cairo_line_to(cr, x, 480);
    }
    cairo_stroke(cr);
    SetColour(cr, 0x7A4A22);
    cairo_rectangle(cr, 0, 205, 640, 14);
    cairo_fill(cr);
    BoardLines(cr, 1, 0xE8C890, kWoodDark, 0x5A3416);
}

void Board9to10(cairo_t* cr, int32_t, int32_t) {
    Gradient(cr, 0, 480, kNight, 0x4A3C8C);
    for (int i = 0; i < 40; ++i) {
        const double x = std::fmod(i * 137.5, 640.0), y = std::fmod(i * 71.3, 480.0);
        SetColour(cr, 0xFFF4C0, 0.5 + (i % 3) * 0.2);
        cairo_arc(cr, x, y, 1.2 + (i % 2), 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The moon, smiling.
    SetColour(cr, 0xFFF1B0);
    cairo_arc(cr, 50, 60, 30, 0, 2 * M_PI);
    cairo_fill(cr);
    BoardLines(cr, 2, kStone, 0x6E6A88, 0x4A4668);
}

// A man of levels 1-5: a shiny counter seen from the side, lit with a glow, tipped while it travels.
template <uint32_t Colour, int Look>
void Counter(cairo_t* cr, int32_t w, int32_t h) {
    const double cx = w / 2.0, cy = h / 2.0;
    if (Look == 1) { // lit
        SetColour(cr, kLit, 0.9);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, w / 2.0, h / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    const double tilt = Look == 2 ? 0.6 : Look == 3 ? 1.2 : 0;
    const double rx = w / 2.0 - 4 - tilt * 2, ry = h / 2.0 - 5 + tilt * 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy + 2);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, kInk);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy - 1);
    cairo_scale(cr, rx - 1, ry - 1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Colour);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF, 0.6);
    cairo_save(cr);
    cairo_translate(cr, cx - rx * 0.35, cy - ry * 0.45);
    cairo_scale(cr, rx * 0.3, ry * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    if (Look >= 4) { // the other looks a range registers: a star on the counter
        SetColour(cr, kYellow);
        cairo_arc(cr, cx, cy - 1, 3 + Look - 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A man of levels 6-8: a round shield; Frame 0 rests, frames 1-3 roll it a quarter turn each.
template <uint32_t Colour, int Frame, bool Lit>
void Shield(cairo_t* cr, int32_t w, int32_t h) {
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 2;
    if (Lit) {
        SetColour(cr, kLit);
        cairo_arc(cr, cx, cy, r + 1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    SetColour(cr, kInk);
    cairo_arc(cr, cx, cy, r - (Lit ? 2 : 0), 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, Colour);
    cairo_arc(cr, cx, cy, r - (Lit ? 4 : 2), 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF, 0.85);
    cairo_set_line_width(cr, 2.5);
    for (int k = 0; k < 2; ++k) {
        const double a = Frame * M_PI / 8 + k * M_PI / 2;
        cairo_move_to(cr, cx + (r - 4) * std::cos(a), cy + (r - 4) * std::sin(a));
        cairo_line_to(cr, cx - (r - 4) * std::cos(a), cy - (r - 4) * std::sin(a));
    }
    cairo_stroke(cr);
    SetColour(cr, kYellow);
    cairo_arc(cr, cx, cy, r * 0.28, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A man of levels 9-10: a glowing gem stone; Look 1 lit, 2 appearing (sparkling), 3 and 4 vanishing.
template <uint32_t Colour, int Look>
void Gem(cairo_t* cr, int32_t w, int32_t h) {
    const double cx = w / 2.0, cy = h / 2.0;
    const double scale = Look == 3 ? 0.7 : Look == 4 ? 0.4 : 1.0;
    const double r = (std::min(w, h) / 2.0 - 3) * scale;
    if (Look == 1 || Look == 2) {
        SetColour(cr, kLit, Look == 1 ? 0.9 : 0.6);
        cairo_arc(cr, cx, cy, std::min(w, h) / 2.0 - 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx, cy - r);
    for (int i = 1; i < 6; ++i)
        cairo_line_to(cr, cx + r * std::sin(i * M_PI / 3), cy - r * std::cos(i * M_PI / 3));
    cairo_close_path(cr);
    SetColour(cr, Colour, Look >= 3 ? 0.8 : 1.0);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SetColour(cr, 0xFFFFFF, 0.7);
    cairo_move_to(cr, cx - r * 0.5, cy - r * 0.3);
    cairo_line_to(cr, cx, cy - r * 0.75);
    cairo_line_to(cr, cx + r * 0.2, cy - r * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    if (Look == 2 || Look >= 3) {
        SetColour(cr, 0xFFFFFF);
        for (int i = 0; i < 4; ++i) {
            const double a = i * M_PI / 2 + (Look == 4 ? M_PI / 4 : 0);
            cairo_arc(cr, cx + (w / 2.0 - 3) * std::cos(a), cy + (h / 2.0 - 3) * std::sin(a), 2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

// The far hand of levels 1-5 as a pile of counters: the lower pile shows one counter at the
// bottom, the upper pile the rest stacked on it; Flash gives them a golden glow.
template <bool Upper, bool Flash>
void Pile(cairo_t* cr, int32_t w, int32_t) {
    const int first = Upper ? 1 : 0, last = Upper ? 4 : 0;
    for (int k = first; k <= last; ++k) {
        const double cx = w / 2.0 + (k % 2 ? 3 : -2), cy = 48 - k * 8;
        if (Flash) {
            SetColour(cr, kLit, 0.9);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 21, 13);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
        }
        for (const auto& [dy, colour] : {std::pair<double, uint32_t>{2, kInk}, {-1, kComputerMan}}) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy + dy);
            cairo_scale(cr, 17, 10);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColour(cr, colour);
            cairo_fill(cr);
        }
    }
}

// How many men the far hand still holds, on a round badge.
template <int N>
void CountBadge(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kCream);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    CentredText(cr, std::to_string(N), w / 2.0, h / 2.0 + 6, 16);
}

// The marker on an empty point: a ring that grows over three frames and is held in the fourth.
template <int Frame>
void Marker(cairo_t* cr, int32_t w, int32_t h) {
    const double r = 6 + Frame * 4;
    SetColour(cr, kLit, 0.45);
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, 0xFF9A20);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// The bar's hilite strip: cell 0 empty, cell 1 a golden frame around a button.
void Hilite(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kLit);
    cairo_set_line_width(cr, 4);
    RoundedRect(cr, w / 2.0 + 2, 2, w / 2.0 - 4, h - 4, 7);
    cairo_stroke(cr);
}

void Bar(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    RoundedRect(cr, 0, 0, w, h, 10);
    cairo_fill(cr);
    SetColour(cr, kWood);
    RoundedRect(cr, 3, 3, w - 6, h - 6, 8);
    cairo_fill(cr);
    SetColour(cr, kWoodDark, 0.4);
    cairo_set_line_width(cr, 1.5);
    for (int y = 16; y < h; y += 22) {
        cairo_move_to(cr, 6, y);
        cairo_curve_to(cr, 20, y - 4, 36, y + 4, w - 6, y);
    }
    cairo_stroke(cr);
}

enum TBarSymbol { kSymbolRules, kSymbolTips, kSymbolUndo, kSymbolRedo, kSymbolOptions, kSymbolLeave };

void Symbol(cairo_t* cr, int symbol, double cx, double cy, uint32_t ink) {
    SetColour(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (symbol) {
    case kSymbolRules: CentredText(cr, "?", cx, cy + 9, 26); break;
    case kSymbolTips: // a light bulb
        cairo_arc(cr, cx, cy - 3, 8, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - 4, cy + 5, 8, 6);
        cairo_fill(cr);
        break;
    case kSymbolUndo:
    case kSymbolRedo: {
        const double d = symbol == kSymbolUndo ? -1 : 1;
        cairo_move_to(cr, cx - d * 5, cy - 8);
        cairo_line_to(cr, cx + d * 4, cy);
        cairo_line_to(cr, cx - d * 5, cy + 8);
        cairo_stroke(cr);
        break;
    }
    case kSymbolOptions: // three sliders
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, cx - 10, cy - 8 + k * 8);
            cairo_line_to(cr, cx + 10, cy - 8 + k * 8);
            cairo_stroke(cr);
            cairo_arc(cr, cx - 6 + k * 6, cy - 8 + k * 8, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    case kSymbolLeave: // a door with its knob
        cairo_rectangle(cr, cx - 7, cy - 11, 14, 22);
        cairo_stroke(cr);
        cairo_arc(cr, cx + 3, cy + 1, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
}

// A bar button of three frames (normal, pressed, disabled) side by side.
template <int Symbol_>
void BarButton(cairo_t* cr, int32_t w, int32_t h) {
    const double cell = w / 3.0;
    for (int frame = 0; frame < 3; ++frame) {
        const double x = frame * cell, shift = frame == 1 ? 1 : 0;
        SetColour(cr, frame == 2 ? 0xB8B0A4 : frame == 1 ? 0xE0A050 : kCream);
        RoundedRect(cr, x + 1 + shift, 1 + shift, cell - 2, h - 2, 6);
        cairo_fill_preserve(cr);
        SetColour(cr, frame == 2 ? 0x8A847C : kWoodDark);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Symbol(cr, Symbol_, x + cell / 2 + shift, h / 2.0 + shift, frame == 2 ? 0x8A847C : kInk);
    }
}

// ---- the options panel and the save prompt ----------------------------------------------------

// One cell of the choice buttons' picture: as wide as the narrowest choice area.
constexpr int32_t kChoiceCellWidth = 146;
constexpr int32_t kChoiceCellHeight = 22;

// Panels are opaque pictures: the frame fills the whole rectangle, so no corner is left unpainted.
void Panel(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    SetColour(cr, kCream);
    RoundedRect(cr, 5, 5, w - 10, h - 10, 12);
    cairo_fill(cr);
}

void OptionsBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    const TOptionsPanelLayout& layout = k9mmOptionsLayout;
    Panel(cr, w, h);
    SetColour(cr, kInk);
    CentredText(cr, "Choose a level", w / 2.0, 30, 18);
    // The slider's track, with a notch at every stop.
    const TOptionsSliderLayout& slider = layout.levelSlider;
    const double trackY = slider.at.y + slider.size.y / 2.0;
    SetColour(cr, kWoodDark);
    RoundedRect(cr, slider.at.x, trackY - 3, slider.size.x, 6, 3);
    cairo_fill(cr);
    for (size_t i = 0; i < slider.stopOffsets.size(); ++i) {
        cairo_arc(cr, slider.at.x + slider.stopOffsets[i], trackY, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The three level ranges, each with its board's colours.
    static const char* const kRanges[3] = {"Levels 1-5", "Levels 6-8", "Levels 9-10"};
    static const uint32_t kColours[3] = {0x8BD06A, kSea, kNight};
    for (size_t i = 0; i < 3; ++i) {
        const TRect& r = layout.levelRegions[i];
        SetColour(cr, kColours[i]);
        RoundedRect(cr, r.left + 4, r.top + 4, r.Width() - 8, r.Height() - 26, 8);
        cairo_fill(cr);
        SetColour(cr, 0xFFFFFF);
        cairo_set_line_width(cr, 2);
        for (double s : {0.2, 0.35})
            cairo_rectangle(cr, r.left + r.Width() * s, r.top + 4 + (r.Height() - 30) * s, r.Width() * (1 - 2 * s),
                            (r.Height() - 30) * (1 - 2 * s));
        cairo_stroke(cr);
        SetColour(cr, kInk);
        CentredText(cr, kRanges[i], (r.left + r.right) / 2.0, r.bottom - 4, 13, true, r.Width() - 4);
    }
    // The labels beside the choice buttons. A button centres its picture in its area; the circle
    // is at the left of the picture, so each label starts just right of where the circle lands.
    const auto label = [cr](const TOptionsChoiceLayout& choice, const char* text) {
        const double left = choice.at.x + (choice.size.x - kChoiceCellWidth) / 2;
        const double top = choice.at.y + (choice.size.y - kChoiceCellHeight) / 2;
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        SetColour(cr, kInk);
        cairo_move_to(cr, left + kChoiceCellHeight + 4, top + 16);
        cairo_show_text(cr, text);
    };
    label(layout.firstChoices[0], "Quick moves");
    label(layout.firstChoices[1], "Show every move");
    label(layout.gameChoices[0], "Jump with three men");
    label(layout.gameChoices[1], "No jumping");
}

// The choice buttons: two cells (off, on), a round button at the left that fills when chosen; the
// rest of the cell is clear, so the label drawn on the backdrop shows beside it.
void Choice(cairo_t* cr, int32_t w, int32_t h) {
    for (int cell = 0; cell < 2; ++cell) {
        const double cx = cell * w / 2.0 + h / 2.0, cy = h / 2.0;
        SetColour(cr, 0xFFFFFF);
        cairo_arc(cr, cx, cy, h / 2.0 - 2, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        SetColour(cr, kWoodDark);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        if (cell == 1) {
            SetColour(cr, kRed);
            cairo_arc(cr, cx, cy, h / 2.0 - 6, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

void Thumb(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kRed);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A push button of the options panel: three cells (normal, pressed, disabled) with its word.
template <int Word>
void Push(cairo_t* cr, int32_t w, int32_t h) {
    static const char* const kWords[] = {"Back", "Two players", "Play!"};
    static const uint32_t kFaces[] = {0xF2C28A, 0x8FC8F0, 0x8BD06A};
    const int cells = 3;
    const double cell = double(w) / cells;
    for (int c = 0; c < cells; ++c) {
        const double x = c * cell, shift = c == 1 ? 1.5 : 0;
        SetColour(cr, c == 2 ? 0xC8C0B4 : kFaces[Word]);
        RoundedRect(cr, x + 1 + shift, 1 + shift, cell - 3, h - 3, 10);
        cairo_fill_preserve(cr);
        SetColour(cr, c == 2 ? 0x8A847C : kWoodDark);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        SetColour(cr, c == 2 ? 0x8A847C : kInk);
        CentredText(cr, kWords[Word], x + cell / 2 + shift, h / 2.0 + 6 + shift, 16, true, cell - 12);
    }
}

// The bystanders' signs in two-player games: whose turn it is, and who won.
template <int Player, bool Won>
void Sign(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    cairo_rectangle(cr, w / 2.0 - 3, h - 14, 6, 14);
    cairo_fill(cr);
    SetColour(cr, Player == 1 ? kChildMan : kComputerMan);
    RoundedRect(cr, 2, 2, w - 4, h - 16, 8);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    SetColour(cr, 0xFFFFFF);
    const char* text = Won ? (Player == 1 ? "Red wins!" : "Blue wins!") : (Player == 1 ? "Red's turn" : "Blue's turn");
    CentredText(cr, text, w / 2.0, (h - 14) / 2.0 + 7, 16, true, w - 12);
}

// ---- the movies ----------------------------------------------------------------------------

// A flat board of the movies, 24 points on three squares, in a 320 x 240 frame.
TPoint MoviePoint(int32_t point) {
    const int32_t ring = point / 8, i = point % 8;
    const int32_t half = 90 - ring * 30;
    static const int32_t kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static const int32_t kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    return {160 + kDx[i] * half, 112 + kDy[i] * half};
}

void MovieBoard(cairo_t* cr) {
    SetColour(cr, 0x8BD06A);
    cairo_paint(cr);
    SetColour(cr, kWood);
    RoundedRect(cr, 60, 12, 200, 200, 10);
    cairo_fill(cr);
    SetColour(cr, 0x6B3F1D);
    cairo_set_line_width(cr, 3);
    for (int32_t ring = 0; ring < 3; ++ring) {
        const TPoint a = MoviePoint(ring * 8), b = MoviePoint(ring * 8 + 4);
        cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
    }
    for (int32_t side = 1; side < 8; side += 2) {
        const TPoint a = MoviePoint(side), b = MoviePoint(16 + side);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
    }
    cairo_stroke(cr);
    for (int32_t p = 0; p < 24; ++p) {
        const TPoint at = MoviePoint(p);
        cairo_arc(cr, at.x, at.y, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void MovieMan(cairo_t* cr, double x, double y, bool red, double alpha = 1.0) {
    SetColour(cr, kInk, alpha);
    cairo_arc(cr, x, y + 1, 10, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, red ? kChildMan : kComputerMan, alpha);
    cairo_arc(cr, x, y, 9, 0, 2 * M_PI);
    cairo_fill(cr);
}

void Caption(cairo_t* cr, const char* text) {
    SetColour(cr, kCream);
    RoundedRect(cr, 8, 216, 304, 20, 6);
    cairo_fill(cr);
    SetColour(cr, kInk);
    CentredText(cr, text, 160, 231, 12, true, 296);
}

void Glow(cairo_t* cr, std::initializer_list<int32_t> points, double t) {
    SetColour(cr, kLit, 0.5 + 0.4 * std::sin(t * 8));
    for (int32_t p : points) {
        const TPoint at = MoviePoint(p);
        cairo_arc(cr, at.x, at.y, 14, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// How to play: men are placed in turn, a mill takes a man, men slide along the lines, and with
// three men left a man may jump.
void RulesMovie(cairo_t* cr, int32_t, int32_t, double t) {
    MovieBoard(cr);
    // Placed in this order, red first; then red's mill 0-1-2 takes blue's man on 9.
    static const int32_t kPlaced[] = {0, 9, 1, 12, 2};
    const int32_t shown = t < 3 ? 0 : std::min<int32_t>(5, int32_t((t - 3) / 1.2) + 1);
    for (int32_t k = 0; k < shown; ++k) {
        const int32_t point = kPlaced[k];
        const bool taken = point == 9 && t >= 13;
        if (taken && t >= 14.5)
            continue;
        TPoint at = MoviePoint(point);
        double x = at.x, y = at.y;
        if (point == 12 && t >= 16) { // slides along its line to 11
            const double f = std::min(1.0, (t - 16) / 2);
            const TPoint to = MoviePoint(11);
            x += (to.x - x) * f;
            y += (to.y - y) * f;
        }
        if (point == 0 && t >= 21) { // jumps over the board to 20
            const double f = std::min(1.0, (t - 21) / 2);
            const TPoint to = MoviePoint(20);
            x += (to.x - x) * f;
            y += (to.y - y) * f - 60 * std::sin(f * M_PI);
        }
        MovieMan(cr, x, y, k % 2 == 0, taken ? 1.0 - (t - 13) / 1.5 : 1.0);
    }
    if (t >= 9.5 && t < 13)
        Glow(cr, {0, 1, 2}, t);
    if (t < 3)
        Caption(cr, "How to play Nine Men's Morris");
    else if (t < 9.5)
        Caption(cr, "Take turns to put a man on an empty point");
    else if (t < 13)
        Caption(cr, "Three in a row is a mill!");
    else if (t < 16)
        Caption(cr, "A mill lets you take one of the other player's men");
    else if (t < 21)
        Caption(cr, "Then slide a man along a line to a free point");
    else
        Caption(cr, "With only three men left, a man may jump");
}

// Tips: a man that can make two mills, blocking the other player's two in a row, and keeping
// room to move.
void TipsMovie(cairo_t* cr, int32_t, int32_t, double t) {
    MovieBoard(cr);
    const auto man = [cr](int32_t p, bool red) {
        const TPoint at = MoviePoint(p);
        MovieMan(cr, at.x, at.y, red);
    };
    if (t < 7) {
        for (int32_t p : {0, 2, 20})
            man(p, true);
        man(12, false);
        if (t > 3)
            Glow(cr, {1}, t);
        Caption(cr, "Look for a point that finishes a row");
    } else if (t < 13) {
        for (int32_t p : {8, 9})
            man(p, false);
        man(0, true);
        if (t > 9)
            Glow(cr, {10}, t);
        Caption(cr, "Two in a row for the other player? Block it!");
    } else {
        for (int32_t p : {1, 9, 17})
            man(p, true);
        for (int32_t p : {0, 2, 8})
            man(p, false);
        Caption(cr, "Keep free points next to your men");
    }
}

// The movie prompt: a little television asking whether to watch a film.
void PromptTv(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    RoundedRect(cr, 2, 10, w - 4, h - 12, 12);
    cairo_fill(cr);
    SetColour(cr, 0x9FD8FF);
    RoundedRect(cr, 12, 20, w - 24, h - 56, 8);
    cairo_fill(cr);
    SetColour(cr, kYellow);
    cairo_arc(cr, w / 2.0, 20 + (h - 56) / 2.0, 14, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, w / 2.0 - 16, 10);
    cairo_line_to(cr, w / 2.0 - 28, 0);
    cairo_move_to(cr, w / 2.0 + 16, 10);
    cairo_line_to(cr, w / 2.0 + 28, 0);
    cairo_stroke(cr);
    SetColour(cr, kCream);
    CentredText(cr, "A film?", w / 2.0, h - 14, 16, true, w - 20);
}

// The preview of the meadow clip.
void BallPreview(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0x9FD8FF);
    cairo_paint(cr);
    SetColour(cr, kGrass);
    cairo_rectangle(cr, 0, h * 0.62, w, h);
    cairo_fill(cr);
    SetColour(cr, kRed);
    cairo_arc(cr, w * 0.45, h * 0.55, h * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    cairo_stroke(cr);
}

} // namespace draw_morris

const std::vector<TMovieInfo>& MorrisMovies() {
    using namespace draw_morris;
    static const std::vector<TMovieInfo> kMovies = {
        {"morris.rules", 320, 240, 100, 4, RulesMovie},
        {"morris.tips", 320, 240, 72, 4, TipsMovie},
    };
    return kMovies;
}

const std::vector<TDrawingInfo>& MorrisDrawings() {
    using namespace draw_morris;
    static const std::vector<TDrawingInfo> kDrawings = {
        {"morris.board1", 640, 480, Board1to5},
        {"morris.board2", 640, 480, Board6to8},
        {"morris.board3", 640, 480, Board9to10},
        {"morris.man1.near", 34, 26, Counter<kChildMan, 0>},
        {"morris.man1.near.lit", 34, 26, Counter<kChildMan, 1>},
        {"morris.man1.near.tip1", 34, 26, Counter<kChildMan, 2>},
        {"morris.man1.near.tip2", 34, 26, Counter<kChildMan, 3>},
        {"morris.man1.near.star1", 34, 26, Counter<kChildMan, 4>},
        {"morris.man1.near.star2", 34, 26, Counter<kChildMan, 5>},
        {"morris.man1.near.star3", 34, 26, Counter<kChildMan, 6>},
        {"morris.man1.near.star4", 34, 26, Counter<kChildMan, 7>},
        {"morris.man1.far", 34, 26, Counter<kComputerMan, 0>},
        {"morris.man1.far.lit", 34, 26, Counter<kComputerMan, 1>},
        {"morris.man1.far.tip1", 34, 26, Counter<kComputerMan, 2>},
        {"morris.man1.far.tip2", 34, 26, Counter<kComputerMan, 3>},
        {"morris.man1.far.star1", 34, 26, Counter<kComputerMan, 4>},
        {"morris.man1.far.star2", 34, 26, Counter<kComputerMan, 5>},
        {"morris.man1.far.star3", 34, 26, Counter<kComputerMan, 6>},
        {"morris.man1.far.star4", 34, 26, Counter<kComputerMan, 7>},
        {"morris.man2.near", 30, 30, Shield<kChildMan, 0, false>},
        {"morris.man2.near.lit", 30, 30, Shield<kChildMan, 0, true>},
        {"morris.man2.near.roll1", 30, 30, Shield<kChildMan, 1, false>},
        {"morris.man2.near.roll2", 30, 30, Shield<kChildMan, 2, false>},
        {"morris.man2.near.roll3", 30, 30, Shield<kChildMan, 3, false>},
        {"morris.man2.far", 30, 30, Shield<kComputerMan, 0, false>},
        {"morris.man2.far.lit", 30, 30, Shield<kComputerMan, 0, true>},
        {"morris.man2.far.roll1", 30, 30, Shield<kComputerMan, 1, false>},
        {"morris.man2.far.roll2", 30, 30, Shield<kComputerMan, 2, false>},
        {"morris.man2.far.roll3", 30, 30, Shield<kComputerMan, 3, false>},
        {"morris.man3.near", 36, 36, Gem<kChildMan, 0>},
        {"morris.man3.near.lit", 36, 36, Gem<kChildMan, 1>},
        {"morris.man3.near.appear", 36, 36, Gem<kChildMan, 2>},
        {"morris.man3.near.vanish1", 36, 36, Gem<kChildMan, 3>},
        {"morris.man3.near.vanish2", 36, 36, Gem<kChildMan, 4>},
        {"morris.man3.far", 36, 36, Gem<kComputerMan, 0>},
        {"morris.man3.far.lit", 36, 36, Gem<kComputerMan, 1>},
        {"morris.man3.far.appear", 36, 36, Gem<kComputerMan, 2>},
        {"morris.man3.far.vanish1", 36, 36, Gem<kComputerMan, 3>},
        {"morris.man3.far.vanish2", 36, 36, Gem<kComputerMan, 4>},
        {"morris.pile.lower", 26, 64, Pile<false, false>},
        {"morris.pile.upper", 26, 64, Pile<true, false>},
        {"morris.pile.lower.flash", 26, 64, Pile<false, true>},
        {"morris.pile.upper.flash", 26, 64, Pile<true, true>},
        {"morris.count1", 22, 22, CountBadge<1>},
        {"morris.count2", 22, 22, CountBadge<2>},
        {"morris.count3", 22, 22, CountBadge<3>},
        {"morris.count4", 22, 22, CountBadge<4>},
        {"morris.count5", 22, 22, CountBadge<5>},
        {"morris.count6", 22, 22, CountBadge<6>},
        {"morris.count7", 22, 22, CountBadge<7>},
        {"morris.count8", 22, 22, CountBadge<8>},
        {"morris.count9", 22, 22, CountBadge<9>},
        {"morris.marker1", 40, 40, Marker<0>},
        {"morris.marker2", 40, 40, Marker<1>},
        {"morris.marker3", 40, 40, Marker<2>},
        {"morris.marker4", 40, 40, Marker<3>},
        {"morris.hilite", 2 * (kButtonBarLayout[1].rect.Width()), kButtonBarLayout[1].rect.Height(), Hilite},
        {"morris.bar", kButtonBarRect.Width(), kButtonBarRect.Height(), Bar},
        {"morris.bar.rules", 3 * 39, 37, BarButton<kSymbolRules>},
        {"morris.bar.tips", 3 * 39, 37, BarButton<kSymbolTips>},
        {"morris.bar.undo", 3 * 20, 37, BarButton<kSymbolUndo>},
        {"morris.bar.redo", 3 * 19, 37, BarButton<kSymbolRedo>},
        {"morris.bar.options", 3 * 39, 37, BarButton<kSymbolOptions>},
        {"morris.bar.leave", 3 * 39, 37, BarButton<kSymbolLeave>},
        {"morris.options.backdrop", 456, 300, OptionsBackdrop},
        {"morris.options.choice", 2 * kChoiceCellWidth, kChoiceCellHeight, Choice},
        {"morris.options.thumb", 16, 30, Thumb},
        {"morris.options.cancel", 3 * 108, 42, Push<0>},
        {"morris.options.two", 3 * 138, 42, Push<1>},
        {"morris.options.one", 3 * 120, 42, Push<2>},
        {"morris.sign.turn1", 96, 52, Sign<1, false>},
        {"morris.sign.turn2", 96, 52, Sign<2, false>},
        {"morris.sign.won1", 96, 52, Sign<1, true>},
        {"morris.sign.won2", 96, 52, Sign<2, true>},
        {"morris.prompt.backdrop", 420, 140, SavePromptBackdrop},
        {"morris.movie.prompt", 120, 110, PromptTv},
        {"morris.movie.preview", 160, 120, BallPreview},
        {"morris.prompt.stay", 110, 46,
         [](cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Stay); }},
        {"morris.prompt.save", 110, 46,
         [](cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Save); }},
        {"morris.prompt.leave", 110, 46,
         [](cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Leave); }},
    };
    return kDrawings;
}

} // namespace disc
