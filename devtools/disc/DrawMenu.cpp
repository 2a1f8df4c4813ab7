// The main menu's pictures: a sunny garden with the title, wooden button plaques for the three
// games, the name sign and the stop sign, and the pictures drawn on the plaques.

#include "devtools/disc/Drawings.h"
#include "devtools/disc/DrawingsInternal.h"

#include <cairo.h>
#include <cmath>

namespace disc {

namespace {

constexpr uint32_t kSkyTop = 0x7EC8F0, kSkyLow = 0xD8F1FF, kGrassDark = 0x4E9A3C, kWoodLight = 0xF2C28A;

void Cloud(cairo_t* cr, double x, double y, double s) {
    SetColour(cr, 0xFFFFFF, 0.95);
    for (const auto& [dx, dy, r] : {std::array<double, 3>{0, 0, 22}, {24, -10, 28}, {52, 0, 22}, {26, 8, 22}}) {
        cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Flower(cairo_t* cr, double x, double y, uint32_t petal) {
    SetColour(cr, kGrassDark);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y + 16);
    cairo_stroke(cr);
    SetColour(cr, petal);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        cairo_arc(cr, x + 5 * std::cos(a), y + 5 * std::sin(a), 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    SetColour(cr, kYellow);
    cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
    cairo_fill(cr);
}

void Background(cairo_t* cr, int32_t w, int32_t h) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, 0, 0, h * 0.6, kSkyTop, kSkyLow);
    // The sun with its rays.
    SetColour(cr, kYellow);
    cairo_arc(cr, 560, 70, 38, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_move_to(cr, 560 + 48 * std::cos(a), 70 + 48 * std::sin(a));
        cairo_line_to(cr, 560 + 62 * std::cos(a), 70 + 62 * std::sin(a));
    }
    cairo_stroke(cr);
    Cloud(cr, 60, 70, 1.0);
    Cloud(cr, 380, 50, 0.8);
    // Rolling hills.
    SetColour(cr, kGrass);
    cairo_move_to(cr, 0, 300);
    cairo_curve_to(cr, 160, 240, 320, 330, 460, 280);
    cairo_curve_to(cr, 540, 255, 600, 270, w, 260);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColour(cr, kGrassDark);
    cairo_move_to(cr, 0, 380);
    cairo_curve_to(cr, 200, 350, 420, 400, w, 360);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    const uint32_t petals[] = {kRed, 0xFF8FC8, 0xFFFFFF, 0xB07CFF};
    for (int i = 0; i < 14; ++i)
        Flower(cr, 30 + i * 45 + (i % 3) * 7, 440 + (i % 2) * 16, petals[i % 4]);
    // The title on a ribbon.
    SetColour(cr, kRed);
    RoundedRect(cr, 150, 40, 340, 90, 24);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 4);
    RoundedRect(cr, 158, 48, 324, 74, 18);
    cairo_stroke(cr);
    SetColour(cr, kInk, 0.35);
    CentredText(cr, "Tessary", 323, 105, 58);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, "Tessary", 320, 102, 58);
    SetColour(cr, kInk);
    CentredText(cr, "Pick a game to play!", 320, 172, 26);
}

// How a plaque looks: its face and rim colours (pressed and not), the rim's width and inset, the
// corner radius, how dark its shadow is and how far a press sinks it.
struct TPlaqueStyle {
    uint32_t face, pressedFace;
    uint32_t rim, pressedRim;
    double rimWidth, rimInset;
    double radius;
    double shadow;
    double sink;
};

constexpr TPlaqueStyle kWoodenPlaque{kWood, kWoodDark, kWoodLight, kWood, 3, 4, 14, 0.35, 3};
constexpr TPlaqueStyle kStopSign{kRed, 0xB5312A, 0xFFFFFF, 0xFFFFFF, 3, 4, 12, 0.35, 3};
constexpr TPlaqueStyle kNameSign{kCream, 0xF1DDA8, kWood, kWood, 4, 2, 16, 0.3, 2};

// A button face of two cells side by side, each w by h: the plaque as it rests, then pressed (sunk
// and darker) over the shadow that stays put; the caption, when there is one, along its bottom.
void TwoCellPlaque(cairo_t* cr, const TPlaqueStyle& style, int32_t w, int32_t h, const char* caption = nullptr) {
    for (int cell = 0; cell < 2; ++cell) {
        const double x = cell * w, dy = cell * style.sink;
        const double bodyW = w - 6, bodyH = h - 8;
        SetColour(cr, kInk, style.shadow);
        RoundedRect(cr, x + 5, 6, bodyW, bodyH, style.radius);
        cairo_fill(cr);
        SetColour(cr, cell ? style.pressedFace : style.face);
        RoundedRect(cr, x + 2, 2 + dy, bodyW, bodyH, style.radius);
        cairo_fill(cr);
        SetColour(cr, cell ? style.pressedRim : style.rim);
        cairo_set_line_width(cr, style.rimWidth);
        const double inset = style.rimInset;
        RoundedRect(cr, x + 2 + inset, 2 + inset + dy, bodyW - 2 * inset, bodyH - 2 * inset, style.radius - inset);
        cairo_stroke(cr);
        if (caption) {
            SetColour(cr, kCream);
            CentredText(cr, caption, x + w / 2.0 - 1, h - 15 + dy, 16, true, w - 40);
        }
    }
}

void MorrisFace(cairo_t* cr, int32_t w, int32_t h) { TwoCellPlaque(cr, kWoodenPlaque, w / 2, h, "Nine Men's Morris"); }
void MancalaFace(cairo_t* cr, int32_t w, int32_t h) { TwoCellPlaque(cr, kWoodenPlaque, w / 2, h, "Mancala"); }
void GomokuFace(cairo_t* cr, int32_t w, int32_t h) { TwoCellPlaque(cr, kWoodenPlaque, w / 2, h, "Gomoku"); }
void QuitFace(cairo_t* cr, int32_t w, int32_t h) { TwoCellPlaque(cr, kStopSign, w / 2, h); }
void SignInFace(cairo_t* cr, int32_t w, int32_t h) { TwoCellPlaque(cr, kNameSign, w / 2, h); }

// Nine Men's Morris: three nested squares joined at their middles, a few red and blue men.
void MorrisImage(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kCream);
    RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
    cairo_fill(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    const double cx = w / 2.0, cy = h / 2.0;
    for (double s : {30.0, 20.0, 10.0}) {
        cairo_rectangle(cr, cx - s * 1.3, cy - s, s * 2.6, s * 2);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx, cy - 30);
    cairo_line_to(cr, cx, cy - 10);
    cairo_move_to(cr, cx, cy + 10);
    cairo_line_to(cr, cx, cy + 30);
    cairo_move_to(cr, cx - 39, cy);
    cairo_line_to(cr, cx - 13, cy);
    cairo_move_to(cr, cx + 13, cy);
    cairo_line_to(cr, cx + 39, cy);
    cairo_stroke(cr);
    const double men[][3] = {{-39, -30, 0}, {0, -30, 1}, {39, 30, 0}, {-26, 0, 1}, {13, 10, 0}};
    for (const auto& m : men) {
        SetColour(cr, m[2] ? kBlue : kRed);
        cairo_arc(cr, cx + m[0], cy + m[1], 6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// Mancala: a long board with two rows of pits holding seeds.
void MancalaImage(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kWoodDark);
    RoundedRect(cr, 2, 8, w - 4, h - 16, 18);
    cairo_fill(cr);
    SetColour(cr, 0x6B3A18);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 4; ++i) {
            cairo_arc(cr, 24 + i * 14.5, 24 + row * 22, 6, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    RoundedRect(cr, 6, 16, 9, 38, 4);
    cairo_fill(cr);
    RoundedRect(cr, w - 15, 16, 9, 38, 4);
    cairo_fill(cr);
    const uint32_t seeds[] = {kYellow, 0x8FE07A, 0xFF8FC8, 0x9FD8FF};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 4; ++i) {
            SetColour(cr, seeds[(i + row) % 4]);
            cairo_arc(cr, 22 + i * 14.5, 23 + row * 22, 2.2, 0, 2 * M_PI);
            cairo_arc(cr, 26 + i * 14.5, 26 + row * 22, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

// Gomoku: a grid with a row of five stones.
void GomokuImage(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0xF0C77A);
    RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
    cairo_fill(cr);
    SetColour(cr, kInk, 0.8);
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < 7; ++i) {
        cairo_move_to(cr, 8 + i * 10, 6);
        cairo_line_to(cr, 8 + i * 10, h - 6);
        cairo_move_to(cr, 6, 8 + i * 10);
        cairo_line_to(cr, w - 6, 8 + i * 10);
    }
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        SetColour(cr, 0x222222);
        cairo_arc(cr, 18 + i * 10, 58 - i * 10, 4.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    SetColour(cr, 0xFFFFFF);
    for (const auto& [x, y] : {std::pair{28.0, 58.0}, {48.0, 48.0}, {38.0, 18.0}}) {
        cairo_arc(cr, x, y, 4.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The STOP sign's image: the sign's own red inside its rim with the word on it. The image is where
// the button is hit, so all of the inside takes a click, not only the letters.
void QuitImage(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kStopSign.face);
    RoundedRect(cr, 0, 0, w, h, 8);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, "STOP", w / 2.0, h / 2.0 + 8, 22);
}

// The name sign's image: the sign's own cream inside its rim, where the child's name is written,
// and a star at each end. The image is where the button is hit, so all of the inside takes a click.
void SignInImage(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kCream);
    RoundedRect(cr, 0, 0, w, h - 2, 12);
    cairo_fill(cr);
    for (double x : {18.0, w - 18.0}) {
        SetColour(cr, kYellow);
        cairo_move_to(cr, x, h / 2.0 - 12);
        for (int i = 1; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 5 : 12;
            cairo_line_to(cr, x + r * std::cos(a), h / 2.0 + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        SetColour(cr, kWoodDark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// A plaque's picture on a canvas as large as one cell of its face (w by h), drawn as `Draw` draws
// an imageW by imageH picture, centred: the button is hit on the picture's pixels counted from its
// top-left, which is then where it is drawn.
template <int32_t ImageW, int32_t ImageH, void (*Draw)(cairo_t*, int32_t, int32_t)>
void OnFaceCell(cairo_t* cr, int32_t w, int32_t h) {
    cairo_translate(cr, (w - ImageW) / 2, (h - ImageH) / 2);
    Draw(cr, ImageW, ImageH);
}

// The introduction: the title ribbon grows in, then a sparkle.
template <int Step>
void IntroTitle(cairo_t* cr, int32_t w, int32_t h) {
    const double scale = 0.4 + 0.2 * Step;
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, scale, scale);
    SetColour(cr, kRed);
    RoundedRect(cr, -170, -45, 340, 90, 24);
    cairo_fill(cr);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, "Tessary", 0, 20, 58);
}

void IntroSparkle(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, kYellow);
    cairo_move_to(cr, w / 2.0, 0);
    for (int i = 1; i < 8; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 4;
        const double r = i % 2 ? w / 8.0 : w / 2.0;
        cairo_line_to(cr, w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

const std::vector<TDrawingInfo>& MenuDrawings() {
    static const std::vector<TDrawingInfo> kDrawings = {
        {"menu.background", 640, 480, Background},
        {"menu.face.morris", 300, 130, MorrisFace},
        {"menu.face.mancala", 300, 130, MancalaFace},
        {"menu.face.gomoku", 260, 130, GomokuFace},
        {"menu.face.quit", 180, 56, QuitFace},
        {"menu.face.signin", 916, 56, SignInFace},
        {"menu.image.morris", 150, 130, OnFaceCell<96, 76, MorrisImage>},
        {"menu.image.mancala", 150, 130, OnFaceCell<96, 70, MancalaImage>},
        {"menu.image.gomoku", 130, 130, OnFaceCell<76, 76, GomokuImage>},
        {"menu.image.quit", 90, 56, OnFaceCell<76, 40, QuitImage>},
        {"menu.image.signin", 458, 56, OnFaceCell<440, 40, SignInImage>},
        {"menu.intro.title1", 360, 110, IntroTitle<1>},
        {"menu.intro.title2", 360, 110, IntroTitle<2>},
        {"menu.intro.title3", 360, 110, IntroTitle<3>},
        {"menu.intro.sparkle", 48, 48, IntroSparkle},
    };
    return kDrawings;
}

} // namespace disc
