/*
 * Draws cartoon characters from simple shapes and works out mouth positions from recorded speech.
 * FindLook turns a name into a look, and DrawCharacter paints one still picture of it for a given
 * gesture, mouth and eye state, or hands over to the look's own draw function. MouthTrack gives
 * one mouth value per frame, in the form DrawCharacter accepts. Shapes are painted from back to
 * front, so the order of the drawing steps decides what covers what.
 */
#include "devtools/disc/CharacterKit.h"

#include "devtools/disc/GomokuArt.h"
#include "devtools/disc/MorrisCharacters.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace disc {

const std::vector<TCharacterLook>& CharacterLooks() {
    static const std::vector<TCharacterLook> kLooks = {
        {"bear", TBodyShape::Round, 0xB07040, 0xF2D2A8, 0x3C78D8}, {"fox", TBodyShape::Tall, 0xE8772E, 0xFFF1DC, 0x5BBE4A},
        {"bird", TBodyShape::Bird, 0x3C9AD8, 0xFFF4D6, 0xFFB020},  {"frog", TBodyShape::Round, 0x6CC24A, 0xE6F7C8, 0xE0463C},
        {"owl", TBodyShape::Bird, 0x8A6A4A, 0xF0E0C0, 0xFFD23F},   {"cat", TBodyShape::Tall, 0x9A9AA8, 0xF4F4F8, 0xE05A9A},
    };
    return kLooks;
}

const TCharacterLook* FindLook(const std::string& name) {
    // The lists are searched in this order and the first match wins, so a name repeated in a later
    // list is not reached. The result points into the list itself and is null for an unknown name.
    for (const auto* looks : {&CharacterLooks(), &GomokuLooks(), &MorrisCharacterLooks(), &MancalaLooks()}) {
        for (const TCharacterLook& look : *looks) {
            if (name == look.name)
                return &look;
        }
    }
    return nullptr;
}

namespace {

constexpr uint32_t kOutline = 0x3A2A1A;

void Fill(cairo_t* cr, uint32_t colour) { FillOutlined(cr, colour, kOutline, 2.5); }

// Draws the same line twice: 14 wide in the outline colour, then 9 wide in the body colour, which
// leaves a border of 2.5 on each side. The path is given again because the stroke uses it up. The
// round cap stays set in the context for later strokes.
void Arm(cairo_t* cr, const TCharacterLook& look, double sx, double sy, double ex, double ey) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 14);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, ex, ey);
    cairo_stroke(cr);
    SetColour(cr, look.body);
    cairo_set_line_width(cr, 9);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, ex, ey);
    cairo_stroke(cr);
}

} // namespace

void DrawCharacter(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink) {
    if (look.draw)
        return look.draw(cr, look, gesture, mouth, blink);
    const double cx = kCharacterWidth / 2.0;
    const bool tall = look.shape == TBodyShape::Tall;
    const bool bird = look.shape == TBodyShape::Bird;
    // The other parts of the head are placed from these two values. They leave room above: a tall
    // head's top is at 48 - 28 = 20 and its ear tips at 2, while a bird's crest ends at 10.
    const double headY = tall ? 48 : 56;
    const double headR = tall ? 28 : 32;
    // Feet, body and belly.
    SetColour(cr, kOutline);
    Ellipse(cr, cx - 18, 150, 14, 7);
    Ellipse(cr, cx + 18, 150, 14, 7);
    cairo_fill(cr);
    Ellipse(cr, cx, 112, tall ? 30 : 38, tall ? 38 : 34);
    Fill(cr, look.body);
    Ellipse(cr, cx, 118, tall ? 18 : 24, tall ? 24 : 22);
    SetColour(cr, look.belly);
    cairo_fill(cr);
    // Arms by gesture: resting at the sides, waving up, pointing to the side.
    const double shoulderY = 96;
    // This arm rests in every gesture; only the other one moves, and an unknown gesture leaves it
    // at rest too. The waving hand ends at x = 110, and its round cap of radius 7 still fits the
    // 120 wide canvas.
    Arm(cr, look, cx - 30, shoulderY, cx - 40, shoulderY + 30);
    if (gesture == kGestureWave)
        Arm(cr, look, cx + 30, shoulderY, cx + 50, shoulderY - 36);
    else if (gesture == kGesturePoint)
        Arm(cr, look, cx + 30, shoulderY, cx + 48, shoulderY - 8);
    else
        Arm(cr, look, cx + 30, shoulderY, cx + 40, shoulderY + 30);
    // Ears or crest.
    if (bird) {
        // Ears and crest come before the head, which then hides their lower ends.
        cairo_move_to(cr, cx - 6, headY - headR + 4);
        cairo_line_to(cr, cx, headY - headR - 14);
        cairo_line_to(cr, cx + 8, headY - headR + 4);
        cairo_close_path(cr);
        Fill(cr, look.accent);
    } else {
        for (double side : {-1.0, 1.0}) {
            if (tall) {
                cairo_move_to(cr, cx + side * 10, headY - headR + 6);
                cairo_line_to(cr, cx + side * 24, headY - headR - 18);
                cairo_line_to(cr, cx + side * 28, headY - headR + 12);
                cairo_close_path(cr);
            } else {
                cairo_arc(cr, cx + side * 24, headY - headR + 6, 11, 0, 2 * M_PI);
            }
            Fill(cr, look.body);
        }
    }
    // Head and face.
    cairo_arc(cr, cx, headY, headR, 0, 2 * M_PI);
    Fill(cr, look.body);
    Ellipse(cr, cx, headY + 8, headR * 0.72, headR * 0.6);
    SetColour(cr, look.belly);
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        const double ex = cx + side * 11, ey = headY - 4;
        if (blink) {
            SetColour(cr, kOutline);
            cairo_set_line_width(cr, 2.5);
            cairo_move_to(cr, ex - 6, ey + 1);
            // The control points lie below the end points, so the closed lid sags in the middle.
            cairo_curve_to(cr, ex - 3, ey + 5, ex + 3, ey + 5, ex + 6, ey + 1);
            cairo_stroke(cr);
        } else {
            Ellipse(cr, ex, ey, 6, 7.5);
            SetColour(cr, 0xFFFFFF);
            cairo_fill_preserve(cr);
            SetColour(cr, kOutline);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // The pupil is shifted by the same amount in both eyes, so they look in one direction.
            cairo_arc(cr, ex + 1, ey + 1, 3.2, 0, 2 * M_PI);
            cairo_fill(cr);
            SetColour(cr, 0xFFFFFF);
            cairo_arc(cr, ex + 2, ey - 0.5, 1, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    // Rosy cheeks.
    SetColour(cr, 0xFF8FA0, 0.6);
    cairo_arc(cr, cx - 20, headY + 8, 4.5, 0, 2 * M_PI);
    cairo_arc(cr, cx + 20, headY + 8, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
    // Beak or nose, then the mouth.
    const double mouthY = headY + 15;
    if (bird) {
        // The lower beak drops with the mouth value: its tip is 8 below mouthY when half open and
        // 12 when fully open, against 2 for the upper beak.
        const double open = mouth * 4.0;
        cairo_move_to(cr, cx - 8, mouthY - 6);
        cairo_line_to(cr, cx + 8, mouthY - 6);
        cairo_line_to(cr, cx, mouthY + 2);
        cairo_close_path(cr);
        Fill(cr, look.accent);
        if (mouth != kMouthClosed) {
            cairo_move_to(cr, cx - 7, mouthY - 2 + open * 0.2);
            cairo_line_to(cr, cx + 7, mouthY - 2 + open * 0.2);
            cairo_line_to(cr, cx, mouthY + 4 + open);
            cairo_close_path(cr);
            Fill(cr, look.accent);
        }
        // A bird's beak serves as both nose and mouth, so the parts below are for the other shapes
        // only.
        return;
    }
    SetColour(cr, kOutline);
    Ellipse(cr, cx, mouthY - 7, 4, 3);
    cairo_fill(cr);
    if (mouth == kMouthClosed) {
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, cx - 9, mouthY);
        cairo_curve_to(cr, cx - 4, mouthY + 5, cx + 4, mouthY + 5, cx + 9, mouthY);
        cairo_stroke(cr);
    } else {
        // The opening is 2 * h tall and reaches further down than up: from mouthY - 2 to mouthY +
        // 6 when half open, and from mouthY - 4 to mouthY + 12 when open.
        const double h = mouth == kMouthHalf ? 4 : 8;
        Ellipse(cr, cx, mouthY + h / 2, 7, h);
        SetColour(cr, 0x7A1E1E);
        cairo_fill_preserve(cr);
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The tongue is sized from h so that it stays inside the opening: when open it spans
        // mouthY + 5.2 to mouthY + 10.8.
        Ellipse(cr, cx, mouthY + h, 4, h * 0.35);
        SetColour(cr, 0xF07080);
        cairo_fill(cr);
    }
}

// Works in two passes, because the levels are relative to the loudest frame, which is known only
// at the end of the first. Empty speech gives an empty track.
std::vector<int32_t> MouthTrack(const std::vector<int16_t>& speech, uint32_t sampleRate, int32_t frameMs) {
    // Samples per frame, rounded down: 22050 Hz at 50 ms gives 1102. At least 1, since a step of 0
    // would keep the loop below from advancing.
    const size_t window = std::max<size_t>(1, size_t(sampleRate) * size_t(frameMs) / 1000);
    std::vector<double> loudness;
    double peak = 0;
    for (size_t start = 0; start < speech.size(); start += window) {
        double sum = 0;
        const size_t end = std::min(speech.size(), start + window);
        for (size_t i = start; i < end; ++i)
            sum += double(speech[i]) * double(speech[i]);
        // Divides by the samples really present, so a short last frame is not made to seem
        // quieter.
        const double rms = std::sqrt(sum / double(end - start));
        loudness.push_back(rms);
        peak = std::max(peak, rms);
    }
    std::vector<int32_t> mouths;
    for (double rms : loudness) {
        // Complete silence has a peak of 0 and closes the mouth throughout. With a peak of 8000, a
        // frame of 900 (0.11) is closed, 3000 (0.375) half open and 4000 (0.5) open.
        const double level = peak > 0 ? rms / peak : 0;
        mouths.push_back(level < 0.12 ? kMouthClosed : level < 0.45 ? kMouthHalf : kMouthOpen);
    }
    return mouths;
}

} // namespace disc
