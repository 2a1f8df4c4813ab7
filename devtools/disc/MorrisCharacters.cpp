/*
 * Draws five game characters with cairo and lists them as looks for the character kit.
 * MorrisCharacterLooks ties a name and three colours to a drawing function; that function paints
 * its figure around x = 60, back to front, so whatever comes later covers what lies beneath.
 * Shared helpers add outlined limbs, eyes, cheeks and mouths, usually last, so that hair, helmet
 * or cap can't hide them. The gesture is used directly as an array index and must be 0, 1 or 2.
 */
#include "devtools/disc/MorrisCharacters.h"

#include "devtools/disc/DrawingsInternal.h"

#include <cairo.h>
#include <cmath>

namespace disc {

namespace morris_characters {

constexpr uint32_t kOutline = 0x3A2A1A, kSkin = 0xF6C9A0, kCheek = 0xFF8FA0;

void Fill(cairo_t* cr, uint32_t colour, double line = 2.5) { FillOutlined(cr, colour, kOutline, line); }

// Draws the current path twice, first dark and 4 wider, then in its own colour, which leaves an
// outline of 2 on both sides: a limb of width 10 lies on a dark one of 14. The first stroke has to
// preserve the path, or the second would have nothing to draw. The round line cap stays set on the
// context afterwards.
void Stroke(cairo_t* cr, uint32_t colour, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, width + 4);
    cairo_stroke_preserve(cr);
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The gap is measured from the middle of the face to one eye, so cx 60 and gap 10 put the eyes at
// 50 and 70. A blink replaces the whole eye with a lid curve that spans size to either side.
void Eyes(cairo_t* cr, double cx, double cy, double gap, double size, bool blink) {
    for (double side : {-1.0, 1.0}) {
        const double ex = cx + side * gap;
        if (blink) {
            SetColour(cr, kOutline);
            cairo_set_line_width(cr, 2.5);
            cairo_move_to(cr, ex - size, cy + 1);
            cairo_curve_to(cr, ex - size / 2, cy + size * 0.7, ex + size / 2, cy + size * 0.7, ex + size, cy + 1);
            cairo_stroke(cr);
            continue;
        }
        Ellipse(cr, ex, cy, size, size * 1.2);
        SetColour(cr, 0xFFFFFF);
        cairo_fill_preserve(cr);
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The pupil is filled in the outline colour still set from the stroke above. Its offset is
        // not multiplied by side, so both eyes look the same way instead of mirroring each other.
        cairo_arc(cr, ex + 1, cy + 1, size * 0.55, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, 0xFFFFFF);
        cairo_arc(cr, ex + 2, cy - 0.5, size * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Cheeks(cairo_t* cr, double cx, double cy, double gap, double r) {
    // Both circles go into one path and one fill. The line cairo draws from the first arc to the
    // second runs along cy, where both arcs start and end, so it encloses no area and doesn't
    // show.
    SetColour(cr, kCheek, 0.6);
    cairo_arc(cr, cx - gap, cy, r, 0, 2 * M_PI);
    cairo_arc(cr, cx + gap, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A smile when closed, an open mouth of two sizes when speaking.
void Mouth(cairo_t* cr, double cx, double cy, double width, int32_t mouth) {
    if (mouth == kMouthClosed) {
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, cx - width, cy);
        cairo_curve_to(cr, cx - width / 2, cy + width * 0.6, cx + width / 2, cy + width * 0.6, cx + width, cy);
        cairo_stroke(cr);
        return;
    }
    // Width 8 gives a height of 3.6 for the half-open mouth and 7.2 for a value that is neither
    // closed nor half. The centre sinks by half of that, so the mouth opens mostly downwards.
    const double h = mouth == kMouthHalf ? width * 0.45 : width * 0.9;
    Ellipse(cr, cx, cy + h / 2, width * 0.75, h);
    SetColour(cr, 0x7A1E1E);
    cairo_fill_preserve(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Ellipse(cr, cx, cy + h, width * 0.45, h * 0.35);
    SetColour(cr, 0xF07080);
    cairo_fill(cr);
}

// Two arms from the shoulders, placed by the gesture: resting, waving, pointing to the side.
void Arms(cairo_t* cr, uint32_t sleeve, uint32_t hand, double cx, double shoulderY, int32_t gesture) {
    const double lx = cx - 26, rx = cx + 26;
    // Where the right arm ends, one row for each gesture; the left arm doesn't move. With cx 60
    // and shoulderY 90 the right shoulder is at 86, and the arm ends at (98, 124) resting, (108,
    // 56) waving and (116, 86) pointing.
    const double ends[3][2] = {{rx + 12, shoulderY + 34}, {rx + 22, shoulderY - 34}, {rx + 30, shoulderY - 4}};
    cairo_move_to(cr, lx, shoulderY);
    cairo_line_to(cr, lx - 12, shoulderY + 34);
    Stroke(cr, sleeve, 10);
    cairo_move_to(cr, rx, shoulderY);
    cairo_line_to(cr, ends[gesture][0], ends[gesture][1]);
    Stroke(cr, sleeve, 10);
    // The hands follow the sleeves so that they cover the rounded arm ends.
    cairo_arc(cr, lx - 12, shoulderY + 36, 6, 0, 2 * M_PI);
    Fill(cr, hand, 2);
    cairo_arc(cr, ends[gesture][0], ends[gesture][1] + 2, 6, 0, 2 * M_PI);
    Fill(cr, hand, 2);
}

// The Maiden: a smiling girl with golden braids, a flower crown and a green dress.
void Maiden(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    const double cx = 60, headY = 50;
    // Braids behind the shoulders.
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + side * 24, headY);
        cairo_curve_to(cr, cx + side * 34, headY + 30, cx + side * 30, headY + 60, cx + side * 34, headY + 78);
        Stroke(cr, look.accent, 9);
    }
    // The dress.
    cairo_move_to(cr, cx - 18, 82);
    cairo_line_to(cr, cx + 18, 82);
    cairo_line_to(cr, cx + 40, 150);
    cairo_line_to(cr, cx - 40, 150);
    cairo_close_path(cr);
    Fill(cr, look.body);
    // The sash is 20 wide on either side of the middle. The dress is already about 23.8 wide there
    // at y = 100 and widens downwards, so the band stays inside its outline.
    cairo_rectangle(cr, cx - 20, 100, 40, 6);
    SetColour(cr, look.belly);
    cairo_fill(cr);
    Arms(cr, look.body, kSkin, cx, 90, gesture);
    // Head, hair and fringe.
    cairo_arc(cr, cx, headY, 27, 0, 2 * M_PI);
    Fill(cr, kSkin);
    // Angles grow clockwise because y points down, so this arc passes over the top of the head.
    // Closing it draws a straight fringe at about y = 41.6, clear of the eyes at 52.
    cairo_arc(cr, cx, headY - 4, 28, M_PI * 1.05, M_PI * 1.95);
    cairo_close_path(cr);
    Fill(cr, look.accent);
    // The flower crown.
    for (int i = 0; i < 5; ++i) {
        // The five angles run from 1.15 to 1.85 pi, evenly about 1.5 pi, so flower 2 sits at the
        // very top, at (60, 19).
        const double a = M_PI * (1.15 + i * 0.175);
        const double fx = cx + 27 * std::cos(a), fy = headY - 4 + 27 * std::sin(a);
        SetColour(cr, i % 2 ? 0xFF8FC8 : 0xFFFFFF);
        cairo_arc(cr, fx, fy, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, 0xFFD23F);
        cairo_arc(cr, fx, fy, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    Eyes(cr, cx, headY + 2, 10, 5, blink);
    Cheeks(cr, cx, headY + 12, 17, 4);
    Mouth(cr, cx, headY + 16, 8, mouth);
    // Feet.
    SetColour(cr, kOutline);
    Ellipse(cr, cx - 14, 153, 10, 5);
    Ellipse(cr, cx + 14, 153, 10, 5);
    cairo_fill(cr);
}

// The Viking: a cheerful sailor with a round helmet and two small horns, a red beard and a blue
// tunic with a belt.
void Viking(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    const double cx = 60, headY = 54;
    Ellipse(cr, cx, 112, 36, 36);
    Fill(cr, look.body);
    cairo_rectangle(cr, cx - 35, 116, 70, 8);
    SetColour(cr, 0x6B3F1D);
    cairo_fill(cr);
    SetColour(cr, kYellow);
    cairo_rectangle(cr, cx - 5, 115, 10, 10);
    cairo_fill(cr);
    Arms(cr, look.body, kSkin, cx + 2, 92, gesture);
    cairo_arc(cr, cx, headY, 26, 0, 2 * M_PI);
    Fill(cr, kSkin);
    // The beard around the mouth.
    cairo_move_to(cr, cx - 25, headY + 4);
    // One curve goes down round the chin and the next comes back higher up, which leaves a
    // crescent. In the middle it reaches from about y = 65.5 to 86.5, so the mouth at 71 lies on
    // the beard and has to be drawn after it.
    cairo_curve_to(cr, cx - 26, headY + 42, cx + 26, headY + 42, cx + 25, headY + 4);
    cairo_curve_to(cr, cx + 16, headY + 14, cx - 16, headY + 14, cx - 25, headY + 4);
    Fill(cr, look.accent);
    // The helmet and its horns.
    for (double side : {-1.0, 1.0}) {
        // The horns come before the dome, which hides their roots: these lie about 23.4 and 25.6
        // from the dome's centre, inside its radius of 27.
        cairo_move_to(cr, cx + side * 22, headY - 14);
        cairo_curve_to(cr, cx + side * 38, headY - 18, cx + side * 40, headY - 30, cx + side * 36, headY - 40);
        cairo_curve_to(cr, cx + side * 34, headY - 28, cx + side * 28, headY - 24, cx + side * 20, headY - 22);
        cairo_close_path(cr);
        Fill(cr, look.belly);
    }
    cairo_arc(cr, cx, headY - 6, 27, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    Fill(cr, 0xA8B0BC);
    // The rim spans y = 46 to 52 and so covers the dome's flat lower edge at 48.
    cairo_rectangle(cr, cx - 28, headY - 8, 56, 6);
    Fill(cr, 0x8890A0, 2);
    Eyes(cr, cx, headY + 3, 10, 4.5, blink);
    Cheeks(cr, cx, headY + 11, 16, 4);
    Mouth(cr, cx, headY + 17, 7, mouth);
    SetColour(cr, kOutline);
    Ellipse(cr, cx - 18, 151, 13, 6);
    Ellipse(cr, cx + 18, 151, 13, 6);
    cairo_fill(cr);
}

// The Face: a big, kind, golden face with a crown of rays and two gloved hands; a pointing
// gesture reaches out with one hand.
void Face(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    const double cx = 60, cy = 76;
    SetColour(cr, look.accent);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // One ray in every 30 degrees. The base corners lie at radius 44, just inside the face's
        // 45, so the disc drawn next overlaps them and leaves no gap; the tips reach 56.
        cairo_move_to(cr, cx + 44 * std::cos(a - 0.15), cy + 44 * std::sin(a - 0.15));
        cairo_line_to(cr, cx + 56 * std::cos(a), cy + 56 * std::sin(a));
        cairo_line_to(cr, cx + 44 * std::cos(a + 0.15), cy + 44 * std::sin(a + 0.15));
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 45, 0, 2 * M_PI);
    Fill(cr, look.body);
    Eyes(cr, cx, cy - 8, 16, 7, blink);
    // Eyebrows and nose.
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 3);
    for (double side : {-1.0, 1.0}) {
        // A fresh move_to for each brow keeps them separate within the one stroke. The inner ends
        // are 3 higher than the outer ones.
        cairo_move_to(cr, cx + side * 9, cy - 25);
        cairo_line_to(cr, cx + side * 24, cy - 22);
    }
    cairo_stroke(cr);
    Ellipse(cr, cx, cy + 6, 5, 4);
    SetColour(cr, look.accent);
    cairo_fill(cr);
    Cheeks(cr, cx, cy + 10, 28, 6);
    Mouth(cr, cx, cy + 20, 13, mouth);
    // Hands below the face; the pointing one reaches out.
    const double hands[3][2][2] = {
        {{cx - 40, 140}, {cx + 40, 140}}, {{cx - 40, 140}, {cx + 48, 34}}, {{cx - 40, 140}, {cx + 50, 128}}};
    // The hands float without arms. The left one stays at (20, 140), while the right one is at
    // (100, 140), (108, 34) or (110, 128) by gesture.
    for (const auto& hand : hands[gesture]) {
        Ellipse(cr, hand[0], hand[1], 11, 9);
        Fill(cr, look.belly);
    }
}

// The Albatross: a big white sea bird with long grey wings, a dark eye patch and a long hooked
// yellow beak; waving lifts a wing, pointing stretches it out.
void Albatross(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    const double cx = 60, headY = 46;
    // Feet and body.
    SetColour(cr, 0xF2A0A8);
    Ellipse(cr, cx - 16, 152, 12, 5);
    Ellipse(cr, cx + 16, 152, 12, 5);
    cairo_fill(cr);
    Ellipse(cr, cx, 112, 30, 38);
    Fill(cr, look.belly);
    // Wings: the left folded, the right by gesture.
    cairo_move_to(cr, cx - 24, 92);
    cairo_curve_to(cr, cx - 50, 100, cx - 54, 130, cx - 40, 146);
    cairo_curve_to(cr, cx - 32, 130, cx - 26, 116, cx - 20, 104);
    cairo_close_path(cr);
    Fill(cr, look.body);
    const double tips[3][2] = {{cx + 40, 146}, {cx + 54, 40}, {cx + 58, 96}};
    cairo_move_to(cr, cx + 24, 92);
    // The second control point is tied to the tip, so the wing's end keeps its shape wherever the
    // gesture puts it: (100, 146), (114, 40) or (118, 96).
    cairo_curve_to(cr, cx + 44, 92, tips[gesture][0] - 4, tips[gesture][1] - 6, tips[gesture][0], tips[gesture][1]);
    cairo_curve_to(cr, cx + 34, 120, cx + 26, 112, cx + 20, 104);
    cairo_close_path(cr);
    Fill(cr, look.body);
    // Head, with the soft grey patch round the eyes.
    cairo_arc(cr, cx, headY, 24, 0, 2 * M_PI);
    Fill(cr, look.belly);
    SetColour(cr, look.body, 0.7);
    Ellipse(cr, cx - 9, headY - 3, 8, 5);
    Ellipse(cr, cx + 9, headY - 3, 8, 5);
    cairo_fill(cr);
    Eyes(cr, cx, headY - 3, 9, 4.5, blink);
    // The long hooked beak, opening as it speaks.
    const double open = mouth * 3.0;
    cairo_move_to(cr, cx - 7, headY + 6);
    cairo_line_to(cr, cx + 26, headY + 8);
    cairo_curve_to(cr, cx + 32, headY + 9, cx + 32, headY + 15, cx + 26, headY + 14);
    cairo_line_to(cr, cx - 5, headY + 13);
    cairo_close_path(cr);
    Fill(cr, look.accent, 2);
    if (mouth != kMouthClosed) {
        cairo_move_to(cr, cx - 5, headY + 14);
        cairo_line_to(cr, cx + 22, headY + 15 + open);
        cairo_line_to(cr, cx - 4, headY + 17 + open);
        cairo_close_path(cr);
        Fill(cr, look.accent, 2);
    }
    Cheeks(cr, cx, headY + 6, 17, 3.5);
}

// Wooden: a friendly wooden doll with round jointed limbs, a painted smile and a little cap.
void Wooden(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    const double cx = 60, headY = 50;
    // Legs and body.
    for (double side : {-1.0, 1.0}) {
        // The legs start at y = 120 and the body reaches down to 126, so drawing the body
        // afterwards hides the joints.
        cairo_move_to(cr, cx + side * 12, 120);
        cairo_line_to(cr, cx + side * 16, 148);
        Stroke(cr, look.body, 9);
        cairo_arc(cr, cx + side * 16, 150, 6, 0, 2 * M_PI);
        Fill(cr, 0x6B3F1D, 2);
    }
    RoundedRect(cr, cx - 24, 80, 48, 46, 12);
    Fill(cr, look.body);
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, cx, 92 + k * 11, 3, 0, 2 * M_PI);
        SetColour(cr, look.accent);
        cairo_fill(cr);
    }
    Arms(cr, look.body, look.belly, cx, 88, gesture);
    cairo_arc(cr, cx, headY, 26, 0, 2 * M_PI);
    Fill(cr, look.belly);
    // The wood's grain, a few soft lines.
    SetColour(cr, look.body, 0.5);
    cairo_set_line_width(cr, 1.5);
    // Each grain line is stroked by itself, since cairo would join two arcs in one path with a
    // straight line.
    cairo_arc(cr, cx - 30, headY + 6, 20, -0.6, 0.6);
    cairo_stroke(cr);
    cairo_arc(cr, cx + 4, 104, 14, 2.5, 3.8);
    cairo_stroke(cr);
    // The cap.
    cairo_arc(cr, cx, headY - 8, 24, M_PI * 1.08, M_PI * 1.92);
    cairo_close_path(cr);
    Fill(cr, look.accent);
    // The bobble's centre is 2 above the cap's top at y = 18, so it appears to sit on it.
    cairo_arc(cr, cx, headY - 34, 5, 0, 2 * M_PI);
    Fill(cr, 0xFFFFFF, 2);
    Eyes(cr, cx, headY + 2, 10, 4.5, blink);
    Cheeks(cr, cx, headY + 11, 16, 5);
    Mouth(cr, cx, headY + 15, 8, mouth);
}

} // namespace morris_characters

const std::vector<TCharacterLook>& MorrisCharacterLooks() {
    using namespace morris_characters;
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // colours are body, belly and accent in that order, and the drawing decides what they paint:
    // the accent is the Maiden's hair, the Viking's beard and the Albatross's beak.
    static const std::vector<TCharacterLook> kLooks = {
        {"maiden", TBodyShape::Tall, 0x5BBE4A, 0xFFF4D6, 0xF2C040, Maiden},
        {"albatross", TBodyShape::Bird, 0x8C939E, 0xFFFFFF, 0xF5C040, Albatross},
        {"viking", TBodyShape::Round, 0x3C78D8, 0xFFF4D6, 0xD86A2A, Viking},
        {"face", TBodyShape::Round, 0xFFD86A, 0xFFFFFF, 0xF0A030, Face},
        {"wooden", TBodyShape::Round, 0xC88A50, 0xE8B880, 0xE0463C, Wooden},
    };
    return kLooks;
}

} // namespace disc
