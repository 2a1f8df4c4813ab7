// The pictures of the shared game-screen resources, the programs' own resources and the setup
// tools' files, and the movies.

#include "devtools/disc/Drawings.h"
#include "devtools/disc/DrawingsInternal.h"

#include <array>
#include <cairo.h>
#include <cmath>

namespace disc {

namespace {

constexpr uint32_t kSky = 0x9FD8FF;

void Star(cairo_t* cr, double x, double y, double outer, double inner) {
    cairo_move_to(cr, x, y - outer);
    for (int i = 1; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The programs' icon: three game pieces on a wooden square.
void Icon(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWood);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 6);
    cairo_fill(cr);
    SetColour(cr, kRed);
    cairo_arc(cr, w * 0.32, h * 0.36, w * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kBlue);
    cairo_arc(cr, w * 0.68, h * 0.36, w * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kYellow);
    cairo_arc(cr, w * 0.5, h * 0.7, w * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
}

// The volume slider's thumb: three cells (normal, pressed, focused) and its mask.
void Thumb(cairo_t* cr, int32_t, int32_t h) {
    for (int cell = 0; cell < 3; ++cell) {
        SetColour(cr, cell == 1 ? kWoodDark : kWood);
        RoundedRect(cr, cell * 9 + 0.5, 0.5, 8, h - 1, 3);
        cairo_fill(cr);
        if (cell == 2) {
            SetColour(cr, kYellow);
            cairo_set_line_width(cr, 1);
            RoundedRect(cr, cell * 9 + 1, 1, 7, h - 2, 3);
            cairo_stroke(cr);
        }
    }
}

void ThumbMask(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0xFFFFFF);
    cairo_paint(cr);
    SetColour(cr, 0x000000);
    for (int cell = 0; cell < 3; ++cell) {
        RoundedRect(cr, cell * 9 + 0.5, 0.5, 8, h - 1, 3);
        cairo_fill(cr);
    }
    (void)w;
}

// The tile around the 640 x 480 view: soft diagonal stripes.
void Tile(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0x3E6E4A);
    cairo_paint(cr);
    SetColour(cr, 0x467B53);
    cairo_set_line_width(cr, 6);
    for (int i = -h; i < w + h; i += 16) {
        cairo_move_to(cr, i, 0);
        cairo_line_to(cr, i + h, h);
    }
    cairo_stroke(cr);
}

// The splash shows while the program starts, before its palette is realized, and is drawn without
// one: in the display's static colours, with hard edges.
void Splash(cairo_t* cr, int32_t w, int32_t h) {
    HardEdges(cr);
    SetColour(cr, kStaticSkyBlue);
    cairo_paint(cr);
    SetColour(cr, kStaticDarkGreen);
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    cairo_fill(cr);
    SetColour(cr, kStaticRed);
    RoundedRect(cr, w * 0.1, h * 0.25, w * 0.8, h * 0.35, 20);
    cairo_fill(cr);
    SetColour(cr, kStaticWhite);
    CentredText(cr, "Tessary", w / 2.0, h * 0.5, 48);
    CentredText(cr, "Three games to play and learn", w / 2.0, h * 0.86, 18);
}

void AboutLogo(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kCream);
    cairo_paint(cr);
    SetColour(cr, kRed);
    CentredText(cr, "Tessary", w / 2.0, h * 0.55, 40);
    SetColour(cr, kYellow);
    Star(cr, 24, 24, 14, 6);
    Star(cr, w - 24, h - 24, 14, 6);
    cairo_fill(cr);
}

// The hidden picture: a cheerful bird.
void Bird(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kSky);
    cairo_paint(cr);
    SetColour(cr, kBlue);
    cairo_arc(cr, w * 0.45, h * 0.55, h * 0.25, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.68, h * 0.38, h * 0.14, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kYellow);
    cairo_move_to(cr, w * 0.78, h * 0.36);
    cairo_line_to(cr, w * 0.9, h * 0.4);
    cairo_line_to(cr, w * 0.78, h * 0.44);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    cairo_arc(cr, w * 0.7, h * 0.35, h * 0.04, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, 0x000000);
    cairo_arc(cr, w * 0.705, h * 0.35, h * 0.02, 0, 2 * M_PI);
    cairo_fill(cr);
    // A folded wing on its side, and two thin legs.
    SetColour(cr, 0x2A5BB0);
    cairo_save(cr);
    cairo_translate(cr, w * 0.4, h * 0.58);
    cairo_rotate(cr, -0.35);
    cairo_scale(cr, h * 0.17, h * 0.09);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    SetColour(cr, 0xE08A20);
    cairo_set_line_width(cr, 3);
    for (double x : {0.4, 0.5}) {
        cairo_move_to(cr, w * x, h * 0.78);
        cairo_line_to(cr, w * x, h * 0.9);
        cairo_line_to(cr, w * x + 8, h * 0.9);
    }
    cairo_stroke(cr);
}

// The "thinking" cursor: a thought bubble with three dots.
void ThinkingCursor(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0xFFFFFF);
    cairo_arc(cr, w * 0.55, h * 0.4, w * 0.36, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (const auto& [x, y, r] : {std::array<double, 3>{0.18, 0.8, 0.08}, {0.06, 0.94, 0.05}}) {
        cairo_arc(cr, w * x, h * y, w * r, 0, 2 * M_PI);
        SetColour(cr, 0xFFFFFF);
        cairo_fill_preserve(cr);
        SetColour(cr, kInk);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 3; ++i) {
        SetColour(cr, i == 1 ? kRed : kBlue);
        cairo_arc(cr, w * (0.38 + 0.17 * i), h * 0.4, w * 0.06, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The setup program's background: the title over a garden, warm and plain.
void SetupBackground(cairo_t* cr, int32_t w, int32_t h) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.49, 0.78, 0.94);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.95, 1.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    SetColour(cr, kGrass);
    cairo_move_to(cr, 0, h * 0.72);
    cairo_curve_to(cr, w * 0.3, h * 0.62, w * 0.6, h * 0.8, w, h * 0.68);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColour(cr, kRed);
    RoundedRect(cr, w * 0.15, h * 0.2, w * 0.7, h * 0.3, 22);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, "Tessary", w / 2.0, h * 0.39, 54);
    SetColour(cr, kInk);
    CentredText(cr, "Nine Men's Morris  -  Mancala  -  Gomoku", w / 2.0, h * 0.6, 18);
}

// The final dialog's "Play" button picture: a green disc with a white arrow, in colours every
// 256-colour screen shows as they are (the dialog draws it with the system's static colours).
void PlayButton(cairo_t* cr, int32_t w, int32_t h) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
    SetColour(cr, 0x008000);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x000000);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.38, h * 0.26);
    cairo_line_to(cr, w * 0.74, h * 0.5);
    cairo_line_to(cr, w * 0.38, h * 0.74);
    cairo_close_path(cr);
    SetColour(cr, 0xFFFFFF);
    cairo_fill(cr);
}

// The fallback real-world clip: a ball bouncing across a meadow.
void BallClip(cairo_t* cr, int32_t w, int32_t h, double t) {
    SetColour(cr, kSky);
    cairo_paint(cr);
    SetColour(cr, kGrass);
    cairo_rectangle(cr, 0, h * 0.75, w, h * 0.25);
    cairo_fill(cr);
    const double x = std::fmod(20 + t * 60, w + 40) - 20;
    const double bounce = std::fabs(std::sin(t * M_PI * 1.5));
    const double y = h * 0.75 - 12 - bounce * h * 0.45;
    SetColour(cr, kRed);
    cairo_arc(cr, x, y, 12, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    cairo_arc(cr, x - 4, y - 4, 3, 0, 2 * M_PI);
    cairo_fill(cr);
}

} // namespace

const std::vector<TDrawingInfo>& SharedDrawings() {
    static const std::vector<TDrawingInfo> kDrawings = {};
    return kDrawings;
}

const std::vector<TDrawingInfo>& ProgramDrawings() {
    static const std::vector<TDrawingInfo> kDrawings = {
        {"program.icon", 32, 32, Icon},   {"program.thumb", 27, 16, Thumb},           {"program.thumb.mask", 27, 16, ThumbMask},
        {"program.tile", 64, 64, Tile},   {"program.splash", 400, 260, Splash},       {"program.about", 216, 116, AboutLogo},
        {"program.bird", 200, 150, Bird}, {"program.cursor", 32, 32, ThinkingCursor},
    };
    return kDrawings;
}

const std::vector<TDrawingInfo>& SetupDrawings() {
    static const std::vector<TDrawingInfo> kDrawings = {
        {"setup.background", 480, 320, SetupBackground},
        {"setup.play", 48, 48, PlayButton},
    };
    return kDrawings;
}

const std::vector<TMovieInfo>& Movies() {
    static const std::vector<TMovieInfo> kMovies = {
        {"shared.ball", 160, 120, 30, 15, BallClip},
    };
    return kMovies;
}

} // namespace disc
