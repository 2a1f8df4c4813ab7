// The Mancala screen's pictures: the three boards (a sunny savanna, a village square at dusk and a
// starry night), painted from the game's own pit and store tables so every pit and store lies where
// the code looks for it; the stones of each board, the counters and their digits, the pit blinks and
// store glows, the button bar, the options panel and the save prompt, and the things the characters
// hold (a hand reaching into a pit, the turn signs).

#include "devtools/disc/CharacterKit.h"
#include "devtools/disc/Drawings.h"
#include "devtools/disc/DrawingsInternal.h"
#include "devtools/disc/PanelArt.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/SaveGamePrompt.h"
#include "games/mancala/MancalaGeometry.h"

#include <cairo.h>
#include <cmath>

namespace disc {

namespace draw_mancala {

constexpr uint32_t kGold = 0xFFE08A, kGlow = 0xFFF3A0, kNight = 0x1E2A5A, kDusk = 0xF59A5A;

void Fill(cairo_t* cr, uint32_t colour, uint32_t outline = kInk, double width = 2) { FillOutlined(cr, colour, outline, width); }

// A capsule of half-width r around the segment (x1, y1)-(x2, y2).
void Capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double r) {
    const double a = std::atan2(y2 - y1, x2 - x1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x2, y2, r, a - M_PI / 2, a + M_PI / 2);
    cairo_arc(cr, x1, y1, r, a + M_PI / 2, a + 3 * M_PI / 2);
    cairo_close_path(cr);
}

// ---- the boards --------------------------------------------------------------------------------

struct TBoardStyle {
    uint32_t skyTop, skyLow, ground, groundDark;
    uint32_t wood, woodRim, pit, pitDeep;
};

constexpr TBoardStyle kBoardStyles[3] = {
    {0x7EC8F0, 0xFFF0C0, 0xE3C26A, 0xC9A04E, 0xC98A4B, 0x8A5526, 0x7A4A22, 0x4E2E14},
    {0x6A5AA8, kDusk, 0x9C7A52, 0x7A5C3C, 0x8E5A34, 0x5A3418, 0x4E2C14, 0x2E1A0A},
    {kNight, 0x3E4C8A, 0x3A4A6A, 0x2A3650, 0xA8A8B8, 0x6A6A7E, 0x5A5A70, 0x34344A},
};

void Scenery(cairo_t* cr, int32_t range, int32_t w, int32_t h) {
    const TBoardStyle& s = kBoardStyles[range - 1];
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, 0, 0, 250, s.skyTop, s.skyLow);
    if (range == 1) {
        // The sun, an acacia tree and tall grass.
        SetColour(cr, kYellow);
        cairo_arc(cr, 470, 60, 34, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, 0x8A5A2A);
        cairo_rectangle(cr, 497, 120, 12, 100);
        cairo_fill(cr);
        SetColour(cr, 0x5E9E3A);
        Ellipse(cr, 503, 115, 70, 20);
        cairo_fill(cr);
    } else if (range == 2) {
        // Round huts with straw roofs under an evening sky.
        for (int i = 0; i < 3; ++i) {
            const double x = 400 + i * 62, y = 170 + (i % 2) * 12;
            SetColour(cr, 0xC89A6A);
            cairo_rectangle(cr, x, y, 46, 50);
            cairo_fill(cr);
            cairo_move_to(cr, x - 10, y + 4);
            cairo_line_to(cr, x + 23, y - 30);
            cairo_line_to(cr, x + 56, y + 4);
            cairo_close_path(cr);
            Fill(cr, 0xE0B84A, 0x8A6A2A);
            SetColour(cr, 0x4A2A10);
            cairo_rectangle(cr, x + 16, y + 26, 14, 24);
            cairo_fill(cr);
        }
    } else {
        // The crescent moon: its disc less the disc of its shadow, so the sky shows where the
        // shadow lies (a disc of one colour painted over it would stand out from the sky's
        // gradient), and the stars.
        cairo_save(cr);
        cairo_arc(cr, 500, 70, 30, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 470, 40, 60, 60);
        cairo_arc(cr, 514, 62, 26, 0, 2 * M_PI);
        SetColour(cr, 0xFFF6D0);
        cairo_fill(cr);
        cairo_restore(cr);
        SetColour(cr, 0xFFFFFF);
        for (int i = 0; i < 40; ++i) {
            const double x = (i * 149) % 560 + 10, y = (i * 71) % 200 + 8;
            cairo_arc(cr, x, y, 1 + (i % 3) * 0.6, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    // The ground the board rests on.
    cairo_rectangle(cr, 0, 230, w, h - 230);
    FillGradient(cr, 0, 230, 0, h, s.ground, s.groundDark);
}

// The board from the range's tables: each pit an oval filling its hit rectangle, each store a
// trough along its axis.
void Board(cairo_t* cr, int32_t range, int32_t w, int32_t h) {
    const TBoardStyle& s = kBoardStyles[range - 1];
    Scenery(cr, range, w, h);
    int32_t left = w, top = h, right = 0, bottom = 0;
    for (int32_t place = 0; place < kMancalaPlaces; ++place) {
        const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(range, place);
        left = std::min({left, g.x1, g.x2});
        right = std::max({right, g.x1, g.x2});
        top = std::min({top, g.y1, g.y2});
        bottom = std::max({bottom, g.y1, g.y2});
    }
    left = std::max(left - 28, 0);
    right = std::min(right + 28, w - 1);
    top -= 24;
    bottom += 20;
    SetColour(cr, kInk, 0.35);
    RoundedRect(cr, left + 6, top + 10, right - left, bottom - top, 40);
    cairo_fill(cr);
    RoundedRect(cr, left, top, right - left, bottom - top, 40);
    Fill(cr, s.wood, s.woodRim, 4);
    SetColour(cr, 0xFFFFFF, 0.18);
    RoundedRect(cr, left + 10, top + 8, right - left - 20, 18, 9);
    cairo_fill(cr);
    for (int32_t place = 0; place < kMancalaPlaces; ++place) {
        const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(range, place);
        if (place == kMancalaRightStore || place == kMancalaLeftStore) {
            Capsule(cr, g.x1, g.y1, g.x2, g.y2, 18);
            Fill(cr, s.pit, s.woodRim, 3);
            Capsule(cr, g.x1, g.y1 + 4, g.x2, g.y2 + 4, 12);
            SetColour(cr, s.pitDeep, 0.6);
            cairo_fill(cr);
            continue;
        }
        const double cx = (g.x1 + g.x2) / 2.0, cy = (g.y1 + g.y2) / 2.0;
        const double rx = (g.x2 - g.x1) / 2.0 - 2, ry = (g.y2 - g.y1) / 2.0 - 2;
        Ellipse(cr, cx, cy, rx, ry);
        Fill(cr, s.pit, s.woodRim, 3);
        Ellipse(cr, cx, cy + ry * 0.15, rx * 0.75, ry * 0.7);
        SetColour(cr, s.pitDeep, 0.55);
        cairo_fill(cr);
    }
}

void Board1(cairo_t* cr, int32_t w, int32_t h) { Board(cr, 1, w, h); }
void Board2(cairo_t* cr, int32_t w, int32_t h) { Board(cr, 2, w, h); }
void Board3(cairo_t* cr, int32_t w, int32_t h) { Board(cr, 3, w, h); }

// ---- stones ------------------------------------------------------------------------------------

// The three kinds of each board: pebbles, seeds and shells on the savanna; beans in the village;
// glowing gems at night.
constexpr uint32_t kStoneColours[3][3] = {
    {0x5FA8E8, 0xE8703A, 0xF2F2F2},
    {0x7AC25A, 0xD8B040, 0xB85A8A},
    {0x4AE0E0, 0xE060E0, 0xF0E060},
};

template <int Range, int Kind, bool Lit>
void Stone(cairo_t* cr, int32_t w, int32_t h) {
    const uint32_t colour = kStoneColours[Range - 1][Kind];
    const double cx = w / 2.0, cy = h / 2.0;
    if (Lit) {
        SetColour(cr, kGlow, 0.9);
        Ellipse(cr, cx, cy, w / 2.0, h / 2.0);
        cairo_fill(cr);
    }
    const double inset = Lit ? 2.5 : 1;
    Ellipse(cr, cx, cy, w / 2.0 - inset, h / 2.0 - inset);
    Fill(cr, colour, kInk, 1.2);
    SetColour(cr, 0xFFFFFF, 0.7);
    Ellipse(cr, cx - w / 6.0, cy - h / 6.0, w / 7.0, h / 8.0);
    cairo_fill(cr);
}

// ---- counters ----------------------------------------------------------------------------------

template <int Digit>
void CounterDigit(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kInk);
    const char text[2] = {char('0' + Digit), 0};
    CentredText(cr, text, w / 2.0, h - 5, h - 4);
}

// The counter's wooden box: closed it shows a lid with a question mark; opening lifts the lid;
// open it shows a cream window for the two digits.
template <int Stage>
void Counter(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kInk, 0.3);
    RoundedRect(cr, 4, 6, w - 6, h - 6, 10);
    cairo_fill(cr);
    RoundedRect(cr, 1, 2, w - 6, h - 6, 10);
    Fill(cr, kWood, kWoodDark, 3);
    if (Stage == 0) {
        RoundedRect(cr, 8, 8, w - 20, h - 20, 6);
        Fill(cr, kWoodDark, kInk, 1.5);
        SetColour(cr, kYellow);
        CentredText(cr, "?", w / 2.0 - 3, h - 16, 26);
        return;
    }
    const double open = Stage == 1 ? 0.5 : 1.0;
    RoundedRect(cr, 8, 8, w - 20, h - 20, 6);
    Fill(cr, kCream, kWoodDark, 1.5);
    if (Stage == 1) {
        RoundedRect(cr, 8, 8, w - 20, (h - 20) * (1 - open), 6);
        Fill(cr, kWoodDark, kInk, 1.5);
    }
}

// ---- the highlights ----------------------------------------------------------------------------

// The pit blink: a golden ring that grows bright, then fades.
template <int Frame>
void PitBlink(cairo_t* cr, int32_t w, int32_t h) {
    constexpr double kStrength[5] = {0.45, 0.8, 1.0, 0.8, 0.45};
    const double a = kStrength[Frame];
    cairo_set_line_width(cr, 6);
    SetColour(cr, kGlow, a);
    Ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 4, h / 2.0 - 4);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    SetColour(cr, 0xFFB020, a);
    Ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 9, h / 2.0 - 9);
    cairo_stroke(cr);
}

// The glow's box for a store: centred where the highlighter puts it (the store's centre less the
// range's offset) and large enough for the trough along the axis.
constexpr int32_t kGlowOffsets[3][2][2] = {{{13, -5}, {-8, -2}}, {{-3, 3}, {3, 1}}, {{0, 10}, {0, 10}}};

template <int Range, bool Left>
void StoreGlow(cairo_t* cr, int32_t w, int32_t h) {
    const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(Range, Left ? kMancalaLeftStore : kMancalaRightStore);
    const double ox = g.cx - kGlowOffsets[Range - 1][Left ? 1 : 0][0] - w / 2.0;
    const double oy = g.cy - kGlowOffsets[Range - 1][Left ? 1 : 0][1] - h / 2.0;
    cairo_set_line_width(cr, 7);
    Capsule(cr, g.x1 - ox, g.y1 - oy, g.x2 - ox, g.y2 - oy, 22);
    SetColour(cr, kGlow, 0.95);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    Capsule(cr, g.x1 - ox, g.y1 - oy, g.x2 - ox, g.y2 - oy, 17);
    SetColour(cr, 0xFFB020);
    cairo_stroke(cr);
}

// Two cells of a bar button's size: nothing, then a golden frame.
void ButtonHilite(cairo_t* cr, int32_t w, int32_t h) {
    const double cw = w / 2.0;
    cairo_set_line_width(cr, 4);
    SetColour(cr, kYellow);
    RoundedRect(cr, cw + 2, 2, cw - 4, h - 4, 7);
    cairo_stroke(cr);
}

// The extra click areas of the two characters at levels 9 and 10: their outline.
void CharacterHitArea(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kInk);
    Ellipse(cr, w / 2.0, h * 0.35, w * 0.3, h * 0.22);
    cairo_fill(cr);
    Ellipse(cr, w / 2.0, h * 0.7, w * 0.38, h * 0.28);
    cairo_fill(cr);
}

// ---- the button bar ----------------------------------------------------------------------------

void Bar(cairo_t* cr, int32_t w, int32_t h) {
    RoundedRect(cr, 2, 2, w - 4, h - 4, 12);
    Fill(cr, kWood, kWoodDark, 3);
    SetColour(cr, kWoodDark, 0.35);
    cairo_set_line_width(cr, 1);
    for (int y = 12; y < h - 8; y += 9) {
        cairo_move_to(cr, 8, y);
        cairo_curve_to(cr, 20, y - 2, 36, y + 2, w - 8, y);
    }
    cairo_stroke(cr);
}

enum TIcon { kIconLeave, kIconRules, kIconSecond, kIconUndo, kIconRedo, kIconOptions };

void Icon(cairo_t* cr, TIcon icon, double cx, double cy, uint32_t ink) {
    SetColour(cr, ink);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (icon) {
    case kIconLeave: // an open door
        cairo_rectangle(cr, cx - 9, cy - 12, 18, 24);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 9, cy - 12);
        cairo_line_to(cr, cx + 3, cy - 8);
        cairo_line_to(cr, cx + 3, cy + 16);
        cairo_line_to(cr, cx - 9, cy + 12);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case kIconRules: // a book
        cairo_move_to(cr, cx, cy - 9);
        cairo_curve_to(cr, cx - 5, cy - 12, cx - 11, cy - 12, cx - 13, cy - 9);
        cairo_line_to(cr, cx - 13, cy + 10);
        cairo_curve_to(cr, cx - 9, cy + 8, cx - 4, cy + 8, cx, cy + 11);
        cairo_curve_to(cr, cx + 4, cy + 8, cx + 9, cy + 8, cx + 13, cy + 10);
        cairo_line_to(cr, cx + 13, cy - 9);
        cairo_curve_to(cr, cx + 11, cy - 12, cx + 5, cy - 12, cx, cy - 9);
        cairo_line_to(cr, cx, cy + 11);
        cairo_stroke(cr);
        break;
    case kIconSecond: // a film frame with a play sign
        cairo_rectangle(cr, cx - 12, cy - 10, 24, 20);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 4, cy - 6);
        cairo_line_to(cr, cx + 6, cy);
        cairo_line_to(cr, cx - 4, cy + 6);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case kIconUndo:
    case kIconRedo: {
        const double d = icon == kIconUndo ? 1 : -1; // the tip points back for undo
        cairo_move_to(cr, cx + d * 6, cy - 7);
        cairo_line_to(cr, cx - d * 5, cy);
        cairo_line_to(cr, cx + d * 6, cy + 7);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case kIconOptions: // three sliders
        for (int i = 0; i < 3; ++i) {
            const double y = cy - 8 + i * 8;
            cairo_move_to(cr, cx - 12, y);
            cairo_line_to(cr, cx + 12, y);
            cairo_stroke(cr);
            cairo_arc(cr, cx - 6 + (i * 7) % 15, y, 3.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    }
}

// Three cells: as it rests, pressed (sunk and darker), disabled (faded).
template <int Icon_>
void BarButton(cairo_t* cr, int32_t w, int32_t h) {
    const double cw = w / 3.0;
    for (int cell = 0; cell < 3; ++cell) {
        const double x = cell * cw, sink = cell == 1 ? 1.5 : 0;
        RoundedRect(cr, x + 1.5, 1.5 + sink, cw - 3, h - 3 - sink, 6);
        Fill(cr, cell == 1 ? kWoodDark : cell == 2 ? 0xC8B8A0 : kCream, kWoodDark, 1.5);
        Icon(cr, TIcon(Icon_), x + cw / 2, h / 2.0 + sink, cell == 1 ? kCream : cell == 2 ? 0x9A9080 : kInk);
    }
}

// ---- the options panel and the save prompt -----------------------------------------------------

void OptionsBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    const TOptionsPanelLayout& l = kMancalaOptionsLayout;
    ShadowedPanel(cr, w, h);
    SetColour(cr, kInk);
    CentredText(cr, "Choose a level", l.levelSlider.at.x + l.levelSlider.size.x / 2.0, 24, 15);
    // The level track with its ten stops.
    const double trackY = l.levelSlider.at.y + l.levelSlider.size.y / 2.0;
    SetColour(cr, kWoodDark);
    RoundedRect(cr, l.levelSlider.at.x, trackY - 3, l.levelSlider.size.x, 6, 3);
    cairo_fill(cr);
    // Under the track, one little board per level range.
    static const char* const kRanges[3] = {"1 - 5", "6 - 8", "9 - 10"};
    for (int i = 0; i < 3; ++i) {
        const TRect& r = l.levelRegions[size_t(i)];
        const TBoardStyle& s = kBoardStyles[i];
        RoundedRect(cr, r.left + 6, r.top + 14, r.Width() - 12, 30, 10);
        Fill(cr, s.wood, s.woodRim, 2);
        for (int row = 0; row < 2; ++row)
            for (int p = 0; p < 5; ++p) {
                Ellipse(cr, r.left + 22 + p * 14, r.top + 22 + row * 14, 4.5, 4);
                SetColour(cr, s.pit);
                cairo_fill(cr);
            }
        SetColour(cr, kInk);
        CentredText(cr, kRanges[i], (r.left + r.right) / 2.0, r.bottom - 4, 13);
    }
    // The labels of the two ways to play, right-aligned before their pits (a button centres its
    // 30 px pit in its area), and of the stone choices.
    for (int i = 0; i < 2; ++i) {
        const TOptionsChoiceLayout& c = l.firstChoices[size_t(i)];
        const char* text = i == 0 ? "Quick moves" : "Watch it all"; // the first choice plays quickly
        SetColour(cr, kInk);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        const double pitLeft = c.at.x + (c.size.x - 30) / 2;
        cairo_move_to(cr, pitLeft - 6 - extents.x_advance, c.at.y + 21);
        cairo_show_text(cr, text);
    }
    const TOptionsChoiceLayout& first = l.gameChoices[0];
    const TOptionsChoiceLayout& last = l.gameChoices[size_t(l.gameChoiceCount - 1)];
    SetColour(cr, kInk);
    CentredText(cr, "Stones in each pit", (first.at.x + last.at.x + 30) / 2.0, first.at.y - 8, 14);
    for (int32_t i = 0; i < l.gameChoiceCount; ++i) {
        const TOptionsChoiceLayout& c = l.gameChoices[size_t(i)];
        const char text[2] = {char('3' + i), 0};
        CentredText(cr, text, c.at.x + 15, c.at.y + 48, 15);
    }
}

// Two cells of 30 by 30: an empty pit, then one holding a stone.
void OptionsChoice(cairo_t* cr, int32_t w, int32_t h) {
    const double cw = w / 2.0;
    for (int cell = 0; cell < 2; ++cell) {
        Ellipse(cr, cell * cw + cw / 2, h / 2.0, cw / 2 - 2, h / 2.0 - 3);
        Fill(cr, 0x7A4A22, kWoodDark, 2);
        if (cell == 1) {
            Ellipse(cr, cell * cw + cw / 2, h / 2.0, cw / 4, h / 5.0);
            Fill(cr, kStoneColours[0][0], kInk, 1.2);
        }
    }
}

void OptionsThumb(cairo_t* cr, int32_t w, int32_t h) {
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 5);
    Fill(cr, kRed, kInk, 1.5);
    SetColour(cr, 0xFFFFFF, 0.6);
    cairo_rectangle(cr, w / 2.0 - 1, 5, 2, h - 10);
    cairo_fill(cr);
}

void OptionsCancel(cairo_t* cr, int32_t w, int32_t h) { PushButtonCells(cr, w, h, 3, "Cancel", kRed); }
void OptionsTwo(cairo_t* cr, int32_t w, int32_t h) { PushButtonCells(cr, w, h, 3, "Two players", kBlue); }
void OptionsOne(cairo_t* cr, int32_t w, int32_t h) { PushButtonCells(cr, w, h, 3, "Play!", 0x3CA84A); }

void SaveStay(cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Stay); }
void SaveLeave(cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Leave); }
void SaveSave(cairo_t* cr, int32_t w, int32_t h) { SavePromptButton(cr, w, h, TSavePromptButton::Save); }

// ---- what the characters hold ------------------------------------------------------------------

// A friendly open hand reaching down into a pit, in the character's colour.
template <uint32_t Skin>
void Hand(cairo_t* cr, int32_t w, int32_t h) {
    const double cx = w / 2.0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 14);
    cairo_move_to(cr, cx, 0);
    cairo_line_to(cr, cx, h * 0.55);
    cairo_stroke(cr);
    SetColour(cr, Skin);
    cairo_set_line_width(cr, 10);
    cairo_move_to(cr, cx, 0);
    cairo_line_to(cr, cx, h * 0.55);
    cairo_stroke(cr);
    Ellipse(cr, cx, h * 0.7, w * 0.3, h * 0.22);
    Fill(cr, Skin, kInk, 2);
    for (int f = -1; f <= 1; ++f) {
        Ellipse(cr, cx + f * w * 0.16, h * 0.88, w * 0.08, h * 0.1);
        Fill(cr, Skin, kInk, 1.5);
    }
}

// A turn sign on a stick: "1" or "2" on a round board, or a gold star for a winner.
template <int What>
void Sign(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    cairo_rectangle(cr, w / 2.0 - 3, h * 0.55, 6, h * 0.45);
    cairo_fill(cr);
    const double r = w / 2.0 - 3;
    if (What == 0) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, r + 3);
        cairo_move_to(cr, 0, -r);
        for (int i = 1; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
            cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_restore(cr);
        Fill(cr, kYellow, kInk, 2);
        return;
    }
    cairo_arc(cr, w / 2.0, r + 3, r, 0, 2 * M_PI);
    Fill(cr, What == 1 ? kBlue : kRed, kInk, 2.5);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, What == 1 ? "1" : "2", w / 2.0, r + 14, 30);
}

// The layouts the panels are drawn to.
constexpr int32_t kBarW = kButtonBarRect.right - kButtonBarRect.left, kBarH = kButtonBarRect.bottom - kButtonBarRect.top;
constexpr int32_t kButtonW = 39, kButtonH = 37, kHalfW = 20, kRedoW = 19;

void PromptScreen(cairo_t* cr, int32_t w, int32_t h);
void PromptLabel(cairo_t* cr, int32_t w, int32_t h);
void PromptSparkle(cairo_t* cr, int32_t w, int32_t h);
void Nothing(cairo_t* cr, int32_t w, int32_t h);
void BallPreview(cairo_t* cr, int32_t w, int32_t h);

const std::vector<TDrawingInfo>& Drawings() {
    static const std::vector<TDrawingInfo> kDrawings = {
        {"mancala.board1", 640, 480, Board1},
        {"mancala.board2", 640, 480, Board2},
        {"mancala.board3", 640, 480, Board3},
        // Stones: the normal picture of each kind, then the lit one, by range and size.
        {"mancala.stone1.few.0", 17, 13, Stone<1, 0, false>},
        {"mancala.stone1.few.1", 17, 13, Stone<1, 1, false>},
        {"mancala.stone1.few.2", 17, 13, Stone<1, 2, false>},
        {"mancala.stone1.few.0.lit", 17, 13, Stone<1, 0, true>},
        {"mancala.stone1.few.1.lit", 17, 13, Stone<1, 1, true>},
        {"mancala.stone1.few.2.lit", 17, 13, Stone<1, 2, true>},
        {"mancala.stone1.many.0", 14, 11, Stone<1, 0, false>},
        {"mancala.stone1.many.1", 14, 11, Stone<1, 1, false>},
        {"mancala.stone1.many.2", 14, 11, Stone<1, 2, false>},
        {"mancala.stone1.many.0.lit", 14, 11, Stone<1, 0, true>},
        {"mancala.stone1.many.1.lit", 14, 11, Stone<1, 1, true>},
        {"mancala.stone1.many.2.lit", 14, 11, Stone<1, 2, true>},
        {"mancala.stone2.few.0", 14, 11, Stone<2, 0, false>},
        {"mancala.stone2.few.1", 14, 11, Stone<2, 1, false>},
        {"mancala.stone2.few.2", 14, 11, Stone<2, 2, false>},
        {"mancala.stone2.few.0.lit", 14, 11, Stone<2, 0, true>},
        {"mancala.stone2.few.1.lit", 14, 11, Stone<2, 1, true>},
        {"mancala.stone2.few.2.lit", 14, 11, Stone<2, 2, true>},
        {"mancala.stone2.many.0", 12, 9, Stone<2, 0, false>},
        {"mancala.stone2.many.1", 12, 9, Stone<2, 1, false>},
        {"mancala.stone2.many.2", 12, 9, Stone<2, 2, false>},
        {"mancala.stone2.many.0.lit", 12, 9, Stone<2, 0, true>},
        {"mancala.stone2.many.1.lit", 12, 9, Stone<2, 1, true>},
        {"mancala.stone2.many.2.lit", 12, 9, Stone<2, 2, true>},
        {"mancala.stone3.few.0", 14, 14, Stone<3, 0, false>},
        {"mancala.stone3.few.1", 14, 14, Stone<3, 1, false>},
        {"mancala.stone3.few.2", 14, 14, Stone<3, 2, false>},
        {"mancala.stone3.few.0.lit", 14, 14, Stone<3, 0, true>},
        {"mancala.stone3.few.1.lit", 14, 14, Stone<3, 1, true>},
        {"mancala.stone3.few.2.lit", 14, 14, Stone<3, 2, true>},
        {"mancala.stone3.many.0", 12, 12, Stone<3, 0, false>},
        {"mancala.stone3.many.1", 12, 12, Stone<3, 1, false>},
        {"mancala.stone3.many.2", 12, 12, Stone<3, 2, false>},
        {"mancala.stone3.many.0.lit", 12, 12, Stone<3, 0, true>},
        {"mancala.stone3.many.1.lit", 12, 12, Stone<3, 1, true>},
        {"mancala.stone3.many.2.lit", 12, 12, Stone<3, 2, true>},
        // Counters.
        {"mancala.digit0", 26, 34, CounterDigit<0>},
        {"mancala.digit1", 26, 34, CounterDigit<1>},
        {"mancala.digit2", 26, 34, CounterDigit<2>},
        {"mancala.digit3", 26, 34, CounterDigit<3>},
        {"mancala.digit4", 26, 34, CounterDigit<4>},
        {"mancala.digit5", 26, 34, CounterDigit<5>},
        {"mancala.digit6", 26, 34, CounterDigit<6>},
        {"mancala.digit7", 26, 34, CounterDigit<7>},
        {"mancala.digit8", 26, 34, CounterDigit<8>},
        {"mancala.digit9", 26, 34, CounterDigit<9>},
        {"mancala.counter.closed", 80, 54, Counter<0>},
        {"mancala.counter.half", 80, 54, Counter<1>},
        {"mancala.counter.open", 80, 54, Counter<2>},
        // Highlights.
        {"mancala.blink0", 84, 76, PitBlink<0>},
        {"mancala.blink1", 84, 76, PitBlink<1>},
        {"mancala.blink2", 84, 76, PitBlink<2>},
        {"mancala.blink3", 84, 76, PitBlink<3>},
        {"mancala.blink4", 84, 76, PitBlink<4>},
        {"mancala.glow1.right", 120, 180, StoreGlow<1, false>},
        {"mancala.glow1.left", 120, 180, StoreGlow<1, true>},
        {"mancala.glow2.right", 120, 180, StoreGlow<2, false>},
        {"mancala.glow2.left", 120, 180, StoreGlow<2, true>},
        {"mancala.glow3.right", 120, 230, StoreGlow<3, false>},
        {"mancala.glow3.left", 120, 230, StoreGlow<3, true>},
        {"mancala.hilite", 2 * kButtonW, kButtonH, ButtonHilite},
        {"mancala.hit", 120, 160, CharacterHitArea},
        // The button bar.
        {"mancala.bar", kBarW, kBarH, Bar},
        {"mancala.button.leave", 3 * kButtonW, kButtonH, BarButton<kIconLeave>},
        {"mancala.button.rules", 3 * kButtonW, kButtonH, BarButton<kIconRules>},
        {"mancala.button.second", 3 * kButtonW, kButtonH, BarButton<kIconSecond>},
        {"mancala.button.undo", 3 * kHalfW, kButtonH, BarButton<kIconUndo>},
        {"mancala.button.redo", 3 * kRedoW, kButtonH, BarButton<kIconRedo>},
        {"mancala.button.options", 3 * kButtonW, kButtonH, BarButton<kIconOptions>},
        // The options panel and the save prompt.
        {"mancala.options", 440, 284, OptionsBackdrop},
        {"mancala.options.choice", 60, 30, OptionsChoice},
        {"mancala.options.thumb", 16, 25, OptionsThumb},
        {"mancala.options.cancel", 3 * 128, 42, OptionsCancel},
        {"mancala.options.two", 3 * 140, 42, OptionsTwo},
        {"mancala.options.one", 3 * 116, 42, OptionsOne},
        {"mancala.save", 420, 130, SavePromptBackdrop},
        {"mancala.save.stay", 136, 44, SaveStay},
        {"mancala.save.leave", 112, 44, SaveLeave},
        {"mancala.save.save", 124, 44, SaveSave},
        // What the characters hold.
        {"mancala.hand.child", 40, 70, Hand<0xF2C29A>},
        {"mancala.hand.villager", 40, 70, Hand<0x9A6A44>},
        {"mancala.sign.star", 56, 96, Sign<0>},
        {"mancala.sign.1", 56, 96, Sign<1>},
        {"mancala.sign.2", 56, 96, Sign<2>},
        // The movie prompt and the preview of the real-world clip.
        {"mancala.prompt.screen", 188, 160, PromptScreen},
        {"mancala.prompt.label", 140, 32, PromptLabel},
        {"mancala.prompt.sparkle", 40, 40, PromptSparkle},
        {"mancala.nothing", 1, 1, Nothing},
        {"mancala.preview.ball", 160, 120, BallPreview},
    };
    return kDrawings;
}

// ---- the movie prompt and the preview ----------------------------------------------------------

// A wooden television frame around the preview's place, its window left clear.
void PromptScreen(cairo_t* cr, int32_t w, int32_t h) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, 2, 2, w - 4, h - 4, 16);
    RoundedRect(cr, 14, 14, 160, 120, 4);
    Fill(cr, kWood, kWoodDark, 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (double x : {40.0, w - 40.0}) {
        SetColour(cr, kWoodDark);
        cairo_rectangle(cr, x - 4, h - 12, 8, 10);
        cairo_fill(cr);
    }
}

void PromptLabel(cairo_t* cr, int32_t w, int32_t h) {
    RoundedRect(cr, 2, 2, w - 4, h - 4, 12);
    Fill(cr, kYellow, kWoodDark, 2);
    SetColour(cr, kInk);
    CentredText(cr, "Let's watch!", w / 2.0, h - 11, 18, true, w - 12);
}

void PromptSparkle(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kYellow);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_move_to(cr, 0, -h / 2.0);
    for (int i = 1; i < 8; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 4, r = i % 2 ? w / 8.0 : w / 2.0;
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_fill(cr);
}

// Nothing at all: the closing animation's last look.
void Nothing(cairo_t*, int32_t, int32_t) {}

// The real-world clip's preview: the ball in the meadow, with a play sign.
void BallPreview(cairo_t* cr, int32_t w, int32_t h) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, 0, 0, h * 0.6, 0x7EC8F0, 0xD8F1FF);
    SetColour(cr, kGrass);
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.35, h * 0.62, 16, 0, 2 * M_PI);
    Fill(cr, kRed, kInk, 2);
    SetColour(cr, 0xFFFFFF, 0.85);
    cairo_arc(cr, w / 2.0 + 30, h / 2.0 - 10, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kInk);
    cairo_move_to(cr, w / 2.0 + 22, h / 2.0 - 22);
    cairo_line_to(cr, w / 2.0 + 42, h / 2.0 - 10);
    cairo_line_to(cr, w / 2.0 + 22, h / 2.0 + 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// ---- the movies --------------------------------------------------------------------------------

// A small board of two rows of six pits with stores at the ends, its counts given.
void MovieBoard(cairo_t* cr, double w, double h, const int32_t counts[14], int32_t glow) {
    RoundedRect(cr, 8, h * 0.3, w - 16, h * 0.42, 18);
    Fill(cr, kBoardStyles[0].wood, kBoardStyles[0].woodRim, 2.5);
    const double pitW = (w - 80) / 6.0;
    auto pitCentre = [&](int32_t location, double& x, double& y) {
        if (location == 6 || location == 13) {
            x = location == 6 ? w - 24 : 24;
            y = h * 0.51;
        } else if (location < 6) {
            x = 40 + pitW * (location + 0.5);
            y = h * 0.61;
        } else {
            x = 40 + pitW * (12 - location + 0.5);
            y = h * 0.41;
        }
    };
    for (int32_t location = 0; location < 14; ++location) {
        double x, y;
        pitCentre(location, x, y);
        const bool store = location == 6 || location == 13;
        Ellipse(cr, x, y, store ? 12 : pitW / 2 - 3, store ? h * 0.17 : h * 0.08);
        Fill(cr, location == glow ? kGold : kBoardStyles[0].pit, kBoardStyles[0].woodRim, 1.5);
        for (int32_t i = 0; i < counts[location]; ++i) {
            const double a = i * 2.4, r = 2.0 + i * 1.1;
            Ellipse(cr, x + r * std::cos(a), y + (store ? 2.2 : 0.6) * r * std::sin(a) * 0.7, 3.2, 2.6);
            Fill(cr, kStoneColours[0][i % 3], kInk, 0.8);
        }
    }
}

void Caption(cairo_t* cr, double w, double h, const char* text) {
    RoundedRect(cr, 10, h - 34, w - 20, 26, 10);
    Fill(cr, kCream, kWoodDark, 1.5);
    SetColour(cr, kInk);
    CentredText(cr, text, w / 2.0, h - 15, 13, true, w - 30);
}

// How to play, in the order the narration tells it: the board, a sowing going round, a last stone
// in the store, a capture, and the count at the end.
void RulesMovie(cairo_t* cr, int32_t w, int32_t h, double t) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, 0, 0, h, 0xFFF0C0, 0xE3C26A);
    int32_t counts[14] = {4, 4, 4, 4, 4, 4, 0, 4, 4, 4, 4, 4, 4, 0};
    int32_t glow = -1;
    const char* caption = "Six pits and a store for each player";
    if (t >= 5 && t < 13) {
        // Sowing from the third pit: one stone more in each next pit, a step every second.
        caption = "Take all the stones, drop one in each next pit";
        const int32_t steps = std::min(4, int32_t(t - 5));
        counts[2] = steps > 0 ? 0 : 4;
        for (int32_t i = 1; i <= steps; ++i)
            ++counts[2 + i];
        glow = 2 + std::max(steps, 0);
    } else if (t >= 13 && t < 18) {
        caption = "Last stone in your store? Play again!";
        counts[2] = 0;
        counts[3] = counts[4] = counts[5] = 5;
        counts[6] = 1;
        glow = 6;
    } else if (t >= 18 && t < 24) {
        caption = "Land in your empty pit: capture across!";
        counts[2] = 0;
        counts[3] = counts[4] = counts[5] = 5;
        counts[6] = t < 21 ? 1 : 7;
        counts[9] = t < 21 ? 6 : 0;
        glow = t < 21 ? 9 : 6;
    } else if (t >= 24) {
        caption = "One side empty? Count up: most stones wins!";
        for (int32_t& c : counts)
            c = 0;
        counts[6] = 26;
        counts[13] = 22;
        glow = 6;
    }
    SetColour(cr, kInk);
    CentredText(cr, "Mancala", w / 2.0, 38, 28);
    MovieBoard(cr, w, h, counts, glow);
    Caption(cr, w, h, caption);
}

// Around the world: a turning globe with stones dropping onto it.
void WorldMovie(cairo_t* cr, int32_t w, int32_t h, double t) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, 0, 0, h, kNight, 0x3E4C8A);
    const double cx = w / 2.0, cy = h * 0.45, r = h * 0.3;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Fill(cr, 0x3C78D8, 0xFFFFFF, 2);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
    cairo_clip(cr);
    SetColour(cr, 0x5BBE4A);
    for (int i = 0; i < 4; ++i) {
        const double x = cx - r + std::fmod(t * 20 + i * 45, 2 * r + 40) - 20;
        Ellipse(cr, x, cy + (i % 2 ? -r * 0.3 : r * 0.25), 18 + i * 3, 12);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    for (int i = 0; i < 6; ++i) {
        const double phase = std::fmod(t + i * 0.7, 4.0) / 4.0;
        const double a = i * M_PI / 3 + t * 0.3;
        Ellipse(cr, cx + (r + 14) * std::cos(a), cy + (r + 14) * std::sin(a) * (1 - phase * 0.2), 5, 4);
        Fill(cr, kStoneColours[2][i % 3], kInk, 1);
    }
    Caption(cr, w, h, "Mancala is played all around the world");
}

// ---- the characters' own features --------------------------------------------------------------

// The kit's head: centre and radius by shape (as the kit draws them).
struct THead {
    double cx, cy, r;
};
THead HeadOf(const TCharacterLook& look) {
    const bool tall = look.shape == TBodyShape::Tall;
    return {kCharacterWidth / 2.0, tall ? 48.0 : 56.0, tall ? 28.0 : 32.0};
}

// The Child: a fringe of brown hair, two bunches tied with blue ribbons over the ears, and a
// striped shirt.
void ChildFeatures(cairo_t* cr, const TCharacterLook& look, int32_t) {
    const THead h = HeadOf(look);
    constexpr uint32_t kHair = 0x6A3A1A;
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, h.cx + side * 30, h.cy - 12, 12, 0, 2 * M_PI);
        Fill(cr, kHair, kInk, 2);
        cairo_arc(cr, h.cx + side * 22, h.cy - 20, 4, 0, 2 * M_PI);
        Fill(cr, look.accent, kInk, 1.2);
    }
    cairo_new_path(cr);
    cairo_arc(cr, h.cx, h.cy, h.r + 1, M_PI * 1.05, M_PI * 1.95);
    cairo_curve_to(cr, h.cx + 16, h.cy - 20, h.cx + 6, h.cy - 12, h.cx - 2, h.cy - 18);
    cairo_curve_to(cr, h.cx - 10, h.cy - 12, h.cx - 22, h.cy - 16, h.cx - h.r, h.cy - 8);
    cairo_close_path(cr);
    Fill(cr, kHair, kInk, 2);
    // Shirt stripes across the belly.
    SetColour(cr, look.accent, 0.85);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, h.cx - 22, 104 + i * 12, 44, 5);
        cairo_fill(cr);
    }
}

// The Hyena: dark spots on its coat and a bristly mane down the back of its head.
void HyenaFeatures(cairo_t* cr, const TCharacterLook& look, int32_t) {
    const THead h = HeadOf(look);
    SetColour(cr, look.accent, 0.8);
    const double spots[][2] = {{-22, 96}, {20, 100}, {-26, 122}, {24, 126}, {-12, h.cy - 22}, {14, h.cy - 20}};
    for (const auto& spot : spots) {
        Ellipse(cr, h.cx + spot[0], spot[1], 4.5, 3.5);
        cairo_fill(cr);
    }
    SetColour(cr, look.accent);
    cairo_set_line_width(cr, 3);
    for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, h.cx + i * 4, h.cy - h.r + 2);
        cairo_line_to(cr, h.cx + i * 5, h.cy - h.r - 7);
    }
    cairo_stroke(cr);
}

// The Villager: a wide straw hat with a green band.
void VillagerFeatures(cairo_t* cr, const TCharacterLook& look, int32_t) {
    const THead h = HeadOf(look);
    Ellipse(cr, h.cx, h.cy - h.r + 8, h.r + 22, 8);
    Fill(cr, 0xE8C45A, 0x8A6A2A, 2);
    cairo_new_path(cr);
    cairo_arc(cr, h.cx, h.cy - h.r + 8, h.r - 6, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    Fill(cr, 0xE8C45A, 0x8A6A2A, 2);
    SetColour(cr, look.accent);
    cairo_rectangle(cr, h.cx - h.r + 6, h.cy - h.r + 1, 2 * (h.r - 6), 5);
    cairo_fill(cr);
}

// The Animal: a turtle's patterned shell on its back, seen round its sides.
void AnimalFeatures(cairo_t* cr, const TCharacterLook& look, int32_t) {
    const THead h = HeadOf(look);
    SetColour(cr, look.accent, 0.9);
    for (double side : {-1.0, 1.0}) {
        Ellipse(cr, h.cx + side * 36, 116, 7, 22);
        cairo_fill(cr);
    }
    SetColour(cr, 0xFFFFFF, 0.8);
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, h.cx + side * 10, h.cy - h.r + 4, 3, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The Expert Helper: round glasses and a scholar's cap with a tassel.
void HelperFeatures(cairo_t* cr, const TCharacterLook& look, int32_t) {
    const THead h = HeadOf(look);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, h.cx + side * 11, h.cy - 4, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, h.cx - 2, h.cy - 5);
    cairo_line_to(cr, h.cx + 2, h.cy - 5);
    cairo_stroke(cr);
    cairo_move_to(cr, h.cx - 30, h.cy - h.r - 2);
    cairo_line_to(cr, h.cx, h.cy - h.r - 14);
    cairo_line_to(cr, h.cx + 30, h.cy - h.r - 2);
    cairo_line_to(cr, h.cx, h.cy - h.r + 10);
    cairo_close_path(cr);
    Fill(cr, 0x2A2A4A, kInk, 1.5);
    SetColour(cr, look.accent);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, h.cx, h.cy - h.r - 4);
    cairo_line_to(cr, h.cx + 24, h.cy - h.r + 2);
    cairo_line_to(cr, h.cx + 24, h.cy - h.r + 16);
    cairo_stroke(cr);
}

// A look drawn by the kit with its own features over it.
template <void (*Features)(cairo_t*, const TCharacterLook&, int32_t)>
void KitWith(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    TCharacterLook plain = look;
    plain.draw = nullptr;
    DrawCharacter(cr, plain, gesture, mouth, blink);
    Features(cr, look, gesture);
}

} // namespace draw_mancala

const std::vector<TDrawingInfo>& MancalaDrawings() { return draw_mancala::Drawings(); }

const std::vector<TMovieInfo>& MancalaMovies() {
    static const std::vector<TMovieInfo> kMovies = {
        {"mancala.rules", 224, 168, 152, 4, draw_mancala::RulesMovie},
        {"mancala.world", 224, 168, 64, 4, draw_mancala::WorldMovie},
    };
    return kMovies;
}

const std::vector<TCharacterLook>& MancalaLooks() {
    using draw_mancala::KitWith;
    static const std::vector<TCharacterLook> kLooks = {
        {"child", TBodyShape::Round, 0xF2C29A, 0xFFFFFF, 0x3C78D8, KitWith<draw_mancala::ChildFeatures>},
        {"hyena", TBodyShape::Tall, 0xC8A064, 0xF4E4C0, 0x6A4A2A, KitWith<draw_mancala::HyenaFeatures>},
        {"villager", TBodyShape::Round, 0x9A6A44, 0xF0D8B8, 0x3CA84A, KitWith<draw_mancala::VillagerFeatures>},
        {"animal", TBodyShape::Round, 0x7AC05A, 0xE8F0B0, 0xA0703A, KitWith<draw_mancala::AnimalFeatures>},
        {"helper", TBodyShape::Bird, 0x7A6AC8, 0xF4ECD8, 0xFFB020, KitWith<draw_mancala::HelperFeatures>},
    };
    return kLooks;
}

} // namespace disc
