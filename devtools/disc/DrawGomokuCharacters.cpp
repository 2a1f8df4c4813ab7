// The Gomoku screen's five characters, drawn for the character kit (120 x 160, three gestures,
// three mouths, eyes open or closed): a young samurai in an indigo jacket, a geisha in a rose
// kimono with a gold sash and a flower in her hair, a smiling green dragon with soft whiskers, a
// snow monkey and a turtle with a frog riding on its shell. Kind faces, plain clothes, no jokes at
// anyone's expense.

#include "devtools/disc/DrawingsInternal.h"
#include "devtools/disc/GomokuArt.h"

#include <cairo.h>
#include <cmath>
#include <utility>

namespace disc {

namespace {

constexpr uint32_t kLine = 0x3A2A1A;
constexpr double kCx = kCharacterWidth / 2.0;

// An ellipse of its own, not joined to the path's current point.
void Oval(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_new_sub_path(cr);
    Ellipse(cr, cx, cy, rx, ry);
}

void Filled(cairo_t* cr, uint32_t colour, double line = 2.2) { FillOutlined(cr, colour, kLine, line); }

void Stroke(cairo_t* cr, uint32_t colour, double width, double x0, double y0, double x1, double y1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// An outlined arm (a sleeve of `colour` ending in a hand of `hand`) from the shoulder to the hand.
void Limb(cairo_t* cr, uint32_t colour, uint32_t hand, double sx, double sy, double ex, double ey, double width = 11) {
    Stroke(cr, kLine, width + 4, sx, sy, ex, ey);
    Stroke(cr, colour, width, sx, sy, ex, ey);
    cairo_new_sub_path(cr);
    cairo_arc(cr, ex, ey, width * 0.45, 0, 2 * M_PI);
    Filled(cr, hand, 1.5);
}

// Arms by gesture: the left one rests, the right one rests, waves or points to the side (or is
// left out, gesture -1, for a reaching arm drawn as a cel of its own).
void Arms(cairo_t* cr, int32_t gesture, uint32_t sleeve, uint32_t hand, double shoulderY, double spread = 30) {
    Limb(cr, sleeve, hand, kCx - spread, shoulderY, kCx - spread - 8, shoulderY + 30);
    if (gesture < 0)
        return;
    if (gesture == kGestureWave)
        Limb(cr, sleeve, hand, kCx + spread, shoulderY, kCx + spread + 18, shoulderY - 34);
    else if (gesture == kGesturePoint)
        Limb(cr, sleeve, hand, kCx + spread, shoulderY, kCx + spread + 22, shoulderY - 6);
    else
        Limb(cr, sleeve, hand, kCx + spread, shoulderY, kCx + spread + 8, shoulderY + 30);
}

// Two eyes (closed as smiling arcs when blinking), kind brows and a mouth of three shapes.
void Face(cairo_t* cr, double cx, double eyeY, double gap, int32_t mouth, bool blink, double mouthY, double eyeSize = 4.5) {
    for (double side : {-1.0, 1.0}) {
        const double ex = cx + side * gap;
        if (blink) {
            SetColour(cr, kLine);
            cairo_set_line_width(cr, 2.2);
            cairo_move_to(cr, ex - eyeSize, eyeY);
            cairo_curve_to(cr, ex - 2, eyeY + 3.5, ex + 2, eyeY + 3.5, ex + eyeSize, eyeY);
            cairo_stroke(cr);
        } else {
            Oval(cr, ex, eyeY, eyeSize * 0.8, eyeSize);
            SetColour(cr, kLine);
            cairo_fill(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, ex + 1, eyeY - 1.5, 1.2, 0, 2 * M_PI);
            SetColour(cr, 0xFFFFFF);
            cairo_fill(cr);
        }
    }
    if (mouth == kMouthClosed) {
        SetColour(cr, kLine);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx - 6, mouthY);
        cairo_curve_to(cr, cx - 3, mouthY + 4, cx + 3, mouthY + 4, cx + 6, mouthY);
        cairo_stroke(cr);
    } else {
        const double h = mouth == kMouthHalf ? 3 : 6;
        Oval(cr, cx, mouthY + h / 2, 5, h);
        Filled(cr, 0x8A2A2A, 1.6);
    }
}

void Cheeks(cairo_t* cr, double cx, double y, double gap) {
    SetColour(cr, 0xFF8FA0, 0.5);
    Oval(cr, cx - gap, y, 4.5, 3);
    Oval(cr, cx + gap, y, 4.5, 3);
    cairo_fill(cr);
}

} // namespace

void DrawSamurai(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    // Grey hakama, indigo jacket with a white collar, and a white crest on the chest.
    cairo_move_to(cr, kCx - 32, 156);
    cairo_line_to(cr, kCx - 26, 104);
    cairo_line_to(cr, kCx + 26, 104);
    cairo_line_to(cr, kCx + 32, 156);
    cairo_close_path(cr);
    Filled(cr, look.accent);
    Stroke(cr, kLine, 1.5, kCx, 112, kCx, 156);
    RoundedRect(cr, kCx - 30, 80, 60, 34, 10);
    Filled(cr, look.body);
    cairo_move_to(cr, kCx - 10, 80);
    cairo_line_to(cr, kCx, 100);
    cairo_line_to(cr, kCx + 10, 80);
    SetColour(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx - 18, 92, 4, 0, 2 * M_PI);
    SetColour(cr, 0xFFFFFF);
    cairo_fill(cr);
    Arms(cr, gesture, look.body, look.belly, 88, 28);
    // Head, hair with a neat topknot and a white headband.
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx, 52, 26, 0, 2 * M_PI);
    Filled(cr, look.belly);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx, 48, 27, M_PI * 1.02, M_PI * 1.98);
    cairo_close_path(cr);
    Filled(cr, 0x2A2A30);
    RoundedRect(cr, kCx - 7, 14, 14, 10, 4);
    Filled(cr, 0x2A2A30);
    RoundedRect(cr, kCx - 27, 38, 54, 6, 3);
    Filled(cr, 0xFFFFFF, 1.4);
    // Calm brows.
    Stroke(cr, 0x2A2A30, 2.5, kCx - 15, 47, kCx - 6, 46);
    Stroke(cr, 0x2A2A30, 2.5, kCx + 6, 46, kCx + 15, 47);
    Face(cr, kCx, 54, 10, mouth, blink, 66);
    Cheeks(cr, kCx, 62, 17);
}

void DrawGeisha(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    // She stands to the right of the board and gestures towards it: drawn facing the other way.
    cairo_translate(cr, kCharacterWidth, 0);
    cairo_scale(cr, -1, 1);
    // A long rose kimono with white blossoms and a gold sash.
    cairo_move_to(cr, kCx - 26, 84);
    cairo_curve_to(cr, kCx - 36, 120, kCx - 40, 150, kCx - 36, 158);
    cairo_line_to(cr, kCx + 36, 158);
    cairo_curve_to(cr, kCx + 40, 150, kCx + 36, 120, kCx + 26, 84);
    cairo_close_path(cr);
    Filled(cr, look.body);
    for (const auto& [bx, by] : {std::pair{kCx - 18, 132.0}, {kCx + 14, 146}, {kCx + 20, 124}, {kCx - 8, 150}}) {
        SetColour(cr, 0xFFF0F4);
        for (int i = 0; i < 5; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, bx + 3.5 * std::cos(i * 1.2566), by + 3.5 * std::sin(i * 1.2566), 2.6, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    }
    RoundedRect(cr, kCx - 29, 102, 58, 14, 3);
    Filled(cr, look.accent);
    cairo_move_to(cr, kCx - 10, 84);
    cairo_line_to(cr, kCx, 100);
    cairo_line_to(cr, kCx + 10, 84);
    SetColour(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Arms(cr, gesture, look.body, look.belly, 96, 30);
    // Head, black hair in a rounded bun with a flower pin.
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx, 56, 24, 0, 2 * M_PI);
    Filled(cr, look.belly);
    Oval(cr, kCx, 22, 22, 15);
    Filled(cr, 0x1E1E26);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx, 52, 26, M_PI * 1.0, M_PI * 2.0);
    cairo_curve_to(cr, kCx + 20, 44, kCx + 8, 38, kCx, 40);
    cairo_curve_to(cr, kCx - 8, 38, kCx - 20, 44, kCx - 26, 52);
    cairo_close_path(cr);
    Filled(cr, 0x1E1E26);
    SetColour(cr, 0xFF9AB8);
    for (int i = 0; i < 5; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx + 22 + 4 * std::cos(i * 1.2566), 24 + 4 * std::sin(i * 1.2566), 3, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    SetColour(cr, look.accent);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx + 22, 24, 2, 0, 2 * M_PI);
    cairo_fill(cr);
    Stroke(cr, 0x1E1E26, 2, kCx - 14, 51, kCx - 6, 50);
    Stroke(cr, 0x1E1E26, 2, kCx + 6, 50, kCx + 14, 51);
    Face(cr, kCx, 58, 9, mouth, blink, 69, 4);
    Cheeks(cr, kCx, 65, 15);
}

void DrawDragon(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    // A coiled tail, a round body with a golden belly, little claws and a fin down the back.
    cairo_move_to(cr, kCx + 30, 146);
    cairo_curve_to(cr, kCx + 60, 140, kCx + 56, 110, kCx + 40, 108);
    SetColour(cr, kLine);
    cairo_set_line_width(cr, 16);
    cairo_stroke_preserve(cr);
    SetColour(cr, look.body);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    Oval(cr, kCx, 118, 34, 38);
    Filled(cr, look.body);
    Oval(cr, kCx, 124, 20, 28);
    SetColour(cr, look.belly);
    cairo_fill(cr);
    for (double y = 108; y < 150; y += 9)
        Stroke(cr, 0xC8A040, 1.5, kCx - 14, y, kCx + 14, y);
    Arms(cr, gesture, look.body, look.body, 100, 28);
    // Head: a long friendly snout, small horns, a red mane and soft whiskers.
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, kCx + side * 12, 30);
        cairo_line_to(cr, kCx + side * 20, 6);
        cairo_line_to(cr, kCx + side * 22, 30);
        cairo_close_path(cr);
        Filled(cr, 0xF4D46A);
        cairo_move_to(cr, kCx + side * 24, 40);
        cairo_line_to(cr, kCx + side * 38, 30);
        cairo_line_to(cr, kCx + side * 32, 50);
        cairo_close_path(cr);
        Filled(cr, look.accent);
    }
    Oval(cr, kCx, 50, 28, 24);
    Filled(cr, look.body);
    Oval(cr, kCx, 66, 20, 12);
    Filled(cr, 0x6CC884);
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx + side * 7, 62, 2, 0, 2 * M_PI);
        SetColour(cr, kLine);
        cairo_fill(cr);
        cairo_move_to(cr, kCx + side * 16, 64);
        cairo_curve_to(cr, kCx + side * 34, 60, kCx + side * 40, 76, kCx + side * 50, 70);
        SetColour(cr, 0xF4D46A);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    Face(cr, kCx, 44, 12, mouth, blink, 70, 5);
}

void DrawMonkey(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    // A snow monkey sitting: a fluffy body, a pink face in a ring of fur.
    cairo_move_to(cr, kCx + 30, 140);
    cairo_curve_to(cr, kCx + 56, 140, kCx + 52, 112, kCx + 46, 104);
    SetColour(cr, kLine);
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    SetColour(cr, look.body);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    Oval(cr, kCx, 120, 34, 34);
    Filled(cr, look.body);
    Oval(cr, kCx - 18, 150, 14, 7);
    Oval(cr, kCx + 18, 150, 14, 7);
    Filled(cr, look.body);
    Arms(cr, gesture, look.body, look.belly, 102, 28);
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx + side * 30, 58, 9, 0, 2 * M_PI);
        Filled(cr, look.belly);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx, 58, 30, 0, 2 * M_PI);
    Filled(cr, 0xC8B4A0);
    Oval(cr, kCx, 62, 20, 22);
    Filled(cr, look.belly, 1.5);
    Face(cr, kCx, 56, 8, mouth, blink, 72, 4);
    SetColour(cr, kLine);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx - 2, 65, 1.2, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCx + 2, 65, 1.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

void DrawTurtleAndFrog(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    // The turtle: a domed shell, a wise head to the left; it speaks and blinks.
    Oval(cr, kCx + 6, 124, 44, 28);
    Filled(cr, look.body);
    for (const auto& [sx, sy] : {std::pair{kCx - 14, 118.0}, {kCx + 6, 110}, {kCx + 26, 118}, {kCx + 6, 132}}) {
        cairo_new_sub_path(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            if (i == 0)
                cairo_move_to(cr, sx + 8 * std::cos(a), sy + 7 * std::sin(a));
            else
                cairo_line_to(cr, sx + 8 * std::cos(a), sy + 7 * std::sin(a));
        }
        cairo_close_path(cr);
        Filled(cr, 0x6CB478, 1.5);
    }
    RoundedRect(cr, kCx - 36, 146, 16, 10, 4);
    RoundedRect(cr, kCx + 26, 146, 16, 10, 4);
    Filled(cr, look.belly);
    Oval(cr, kCx - 40, 120, 18, 15);
    Filled(cr, look.belly);
    Face(cr, kCx - 42, 116, 7, mouth, blink, 126, 3.5);
    // The frog on top waves, points or sits with the turtle's gesture.
    Oval(cr, kCx + 10, 82, 18, 14);
    Filled(cr, look.accent);
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx + 10 + side * 9, 68, 6, 0, 2 * M_PI);
        Filled(cr, look.accent);
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx + 10 + side * 9, 68, 2.4, 0, 2 * M_PI);
        SetColour(cr, kLine);
        cairo_fill(cr);
    }
    SetColour(cr, kLine);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, kCx + 4, 84);
    cairo_curve_to(cr, kCx + 8, 88, kCx + 12, 88, kCx + 16, 84);
    cairo_stroke(cr);
    if (gesture == kGestureWave)
        Limb(cr, look.accent, look.accent, kCx + 24, 84, kCx + 36, 62, 6);
    else if (gesture == kGesturePoint)
        Limb(cr, look.accent, look.accent, kCx + 24, 86, kCx + 42, 82, 6);
    else
        Limb(cr, look.accent, look.accent, kCx + 24, 88, kCx + 30, 96, 6);
}

const std::vector<TCharacterLook>& GomokuLooks() {
    static const std::vector<TCharacterLook> kLooks = {
        {"samurai", TBodyShape::Tall, 0x2E4A8C, 0xF3D2B0, 0x8A8FA0, DrawSamurai},
        {"geisha", TBodyShape::Tall, 0xD2456A, 0xF6DCC6, 0xF2B840, DrawGeisha},
        {"dragon", TBodyShape::Tall, 0x3FA860, 0xF4D46A, 0xE0463C, DrawDragon},
        {"monkey", TBodyShape::Round, 0x9A7458, 0xF2A6A0, 0xE0463C, DrawMonkey},
        {"turtle-and-frog", TBodyShape::Round, 0x4E9A5C, 0xE8D27A, 0x7CCB4A, DrawTurtleAndFrog},
    };
    return kLooks;
}

} // namespace disc
