// The Gomoku screen's pictures: three Japanese gardens (a spring morning for levels 1-5, a lantern
// evening by the pond for 6-8, a misty mountain temple for 9-10) with a wooden board of 9 to 18
// lines, the stones of each garden and their arrival and removal frames, the slot markers, the
// bamboo button bar, the options panel and the save prompt, and the cels of the removal, prompt
// and sign animations.
//
// The fixed ids 29000-29232 and 30000-30006 are drawn by id (Picture below); the names the content
// file uses say what each one is.

#include "devtools/disc/Drawings.h"
#include "devtools/disc/DrawingsInternal.h"
#include "devtools/disc/GomokuArt.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <deque>
#include <tuple>
#include <utility>

namespace disc {

int32_t GomokuCentre(int32_t group, int32_t size, int32_t i, bool x) {
    const TGomokuBoardGeometry& g = kGomokuBoards[size_t(size - kGomokuFirstSize)];
    const TPoint origin = g.origin[size_t(group)];
    return (x ? origin.x : origin.y) + g.cell / 2 + i * (g.cell + 2);
}

// Probes the finished picture at each crossing and in the middle of each square, and returns one
// message per mismatch. An empty list means that the drawn lines lie where the geometry puts them.
std::vector<std::string> GomokuBoardLineFaults(const TRgbaImage& screen, TPoint origin, int32_t cell, int32_t size) {
    std::vector<std::string> faults;
    auto luma = [&](int32_t x, int32_t y) {
        const uint32_t p = screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)];
        // Brightness from 0 to 255, weighted 3:6:1 for red, green and blue. The first garden's
        // line colour 0x4A2E14 gives 51 and its wood 0xEDC987 gives 205, so the limit of 110 used
        // below tells the two apart.
        return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
    };
    const int32_t pitch = cell + 2;
    // The same formula as in GomokuCentre, with which Board draws. Change both together, or
    // correct boards will be reported as faulty.
    auto centre = [&](int32_t o, int32_t i) { return o + cell / 2 + i * pitch; };
    for (int32_t i = 0; i < size; ++i) {
        for (int32_t j = 0; j < size; ++j) {
            const int32_t x = centre(origin.x, i), y = centre(origin.y, j);
            // This test has to come before luma, which indexes the pixels without a range check of
            // its own.
            if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
                faults.push_back("crossing (" + std::to_string(i) + ", " + std::to_string(j) + ") lies off the picture");
                continue;
            }
            if (luma(x, y) > 110)
                faults.push_back("no line crosses at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            // The last row and column have no square beyond them, so a board of 9 lines has 81
            // crossings tested but 64 squares.
            if (i + 1 < size && j + 1 < size && luma(x + pitch / 2, y + pitch / 2) <= 110)
                faults.push_back("the square at (" + std::to_string(x + pitch / 2) + ", " + std::to_string(y + pitch / 2) +
                                 ") is dark");
        }
    }
    return faults;
}

// Looks up the origin and cell in the table GomokuCentre uses, so that check and drawing start
// from the same numbers.
std::vector<std::string> GomokuBoardLineFaults(const TRgbaImage& screen, int32_t group, int32_t size) {
    const TGomokuBoardGeometry& g = kGomokuBoards[size_t(size - kGomokuFirstSize)];
    return GomokuBoardLineFaults(screen, g.origin[size_t(group)], g.cell, size);
}

namespace {

// ---- colours of the three gardens ----

struct TGarden {
    // Colours are 0xRRGGBB. The sky fades from skyTop to skyLow; ground is the upper colour of the
    // ground, whose lower colour Scenery supplies; line is the board's grid. Each stone has a body
    // colour and one for its highlight.
    uint32_t skyTop, skyLow, ground, wood, woodEdge, line;
    uint32_t childStone, childShine, computerStone, computerShine;
};
// The rows are in the order of the group number: 0 spring morning, 1 evening, 2 mountains. Boards,
// stones, level pictures and signs take their colours from here by that index.
constexpr std::array<TGarden, kGomokuGroups> kGardens{{
    {0x9FD8FF, 0xE3F4FF, 0x9ED27C, 0xEDC987, 0xB9823F, 0x4A2E14, 0x26262E, 0x8A8AA0, 0xF6F2E8, 0xFFFFFF},
    {0x6E5AA8, 0xF2B8C8, 0x5E9E74, 0xF0D9A4, 0xB08850, 0x4A2E14, 0x2E9E6A, 0xA8F0C8, 0xF07890, 0xFFD0DA},
    {0x7A9CC8, 0xD8E6F4, 0x7C9A8A, 0xD8A460, 0x8E5A2A, 0x3A2210, 0x2A56C8, 0x9CC0FF, 0xF08A2A, 0xFFE08A},
}};

// Adds a circle to the current path without painting it, so the caller fills or strokes. The new
// sub-path keeps cairo from joining the circle to the previous point with a straight line.
void Disc(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// Fills a band from the left edge to w, fading from colour a at the top to b at the bottom. It
// paints over what lies there, so it comes before the things that stand in front of it.
void Vertical(cairo_t* cr, double top, uint32_t a, double bottom, uint32_t b, double w) {
    cairo_rectangle(cr, 0, top, w, bottom - top);
    FillGradient(cr, 0, top, 0, bottom, a, b);
}

// A round stone with a soft shine at its upper left.
void Stone(cairo_t* cr, double x, double y, double r, uint32_t body, uint32_t shine) {
    // The shadow goes first, shifted right and down, so that the body leaves just a crescent of it
    // visible. It reaches 1.16 r below the centre, which callers with a tight canvas must allow
    // for.
    SetColour(cr, 0x000000, 0.25);
    Disc(cr, x + r * 0.12, y + r * 0.16, r);
    cairo_fill(cr);
    SetColour(cr, body);
    Disc(cr, x, y, r);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk, 0.6);
    // The outline scales with the stone but stays at least one pixel wide: a radius of 6.5 would
    // give 0.65 and is raised to 1.
    cairo_set_line_width(cr, std::max(1.0, r / 10));
    cairo_stroke(cr);
    SetColour(cr, shine, 0.8);
    Disc(cr, x - r * 0.35, y - r * 0.35, r * 0.28);
    cairo_fill(cr);
}

// Five petals around a yellow heart. Starting at -90 degrees puts the first petal at the top, as y
// grows downwards. The petals reach 1.75 r from the centre, so r = 7 covers about 25 pixels
// across.
void Blossom(cairo_t* cr, double x, double y, double r, uint32_t petal) {
    SetColour(cr, petal);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        Disc(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.75);
        cairo_fill(cr);
    }
    SetColour(cr, 0xFFE070);
    Disc(cr, x, y, r * 0.4);
    cairo_fill(cr);
}

// ---- the boards ----

void Scenery(cairo_t* cr, int32_t group, int32_t w, int32_t h) {
    const TGarden& g = kGardens[size_t(group)];
    // The sky runs down to 0.55 h, 264 of 480. In the first two gardens the ground starts at 0.5
    // h, or 240, and covers the sky's last strip; in the third it starts at 0.55 h, where the
    // mountains have their feet. The details further down use fixed pixels laid out for the 640 x
    // 480 screen.
    Vertical(cr, 0, g.skyTop, h * 0.55, g.skyLow, w);
    if (group == 0) {
        // The sun, a cherry branch across the top and the grass.
        SetColour(cr, 0xFFE38A);
        Disc(cr, 300, 52, 30);
        cairo_fill(cr);
        SetColour(cr, 0x6A4326);
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, -10, 30);
        cairo_curve_to(cr, 80, 60, 160, 20, 250, 44);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 120, 38);
        cairo_line_to(cr, 160, 80);
        cairo_stroke(cr);
        // The first pair is spelled out because it fixes the element type of the list; bare braces
        // such as {90, 56} have no type to deduce one from.
        for (const auto& [bx, by] : {std::pair{40.0, 40.0}, {90, 56}, {150, 36}, {200, 40}, {160, 80}, {240, 48}, {20, 30}})
            Blossom(cr, bx, by, 7, 0xFFB7CF);
        Vertical(cr, h * 0.5, g.ground, h, 0x7DBA5E, w);
    } else if (group == 1) {
        // The evening moon, a pond and a stone lantern.
        SetColour(cr, 0xFFF4C8);
        Disc(cr, 330, 48, 24);
        cairo_fill(cr);
        // A white blossom of radius 2 serves as a star, some 7 pixels across.
        for (const auto& [sx, sy] : {std::pair{60.0, 30.0}, {190, 22}, {250, 70}, {400, 30}, {520, 18}})
            Blossom(cr, sx, sy, 2, 0xFFFFFF);
        Vertical(cr, h * 0.5, g.ground, h, 0x3E7A58, w);
        SetColour(cr, 0x5AA0D0);
        cairo_save(cr);
        cairo_translate(cr, 520, 455);
        cairo_scale(cr, 110, 26);
        Disc(cr, 0, 0, 1);
        // The path's points were transformed as they were added, so the ellipse survives the
        // restore and the fill uses the normal coordinates.
        cairo_restore(cr);
        cairo_fill(cr);
        SetColour(cr, 0xA8A49C);
        cairo_rectangle(cr, 585, 300, 16, 60);
        cairo_fill(cr);
        RoundedRect(cr, 568, 270, 50, 34, 6);
        cairo_fill(cr);
        SetColour(cr, 0xFFD86A);
        cairo_rectangle(cr, 582, 278, 22, 18);
        cairo_fill(cr);
        SetColour(cr, 0x8A867E);
        cairo_move_to(cr, 560, 272);
        cairo_line_to(cr, 593, 250);
        cairo_line_to(cr, 626, 272);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        // Misty mountains and a small temple roof.
        for (const auto& [mx, mh, colour] : {std::tuple{120.0, 150.0, 0x9AB4D4u}, {330, 190, 0x8AA6C8u}, {520, 160, 0x9AB4D4u}}) {
            SetColour(cr, colour);
            cairo_move_to(cr, mx - 190, h * 0.55);
            cairo_line_to(cr, mx, h * 0.55 - mh);
            cairo_line_to(cr, mx + 190, h * 0.55);
            cairo_close_path(cr);
            cairo_fill(cr);
            SetColour(cr, 0xFFFFFF);
            // The snow must not stick out over the slope. 30 pixels below the peak the steepest
            // mountain, 190 high, is exactly 30 wide to each side, and the one 150 high is 38. A
            // higher mountain would need a narrower cap.
            cairo_move_to(cr, mx - 30, h * 0.55 - mh + 30);
            cairo_line_to(cr, mx, h * 0.55 - mh);
            cairo_line_to(cr, mx + 30, h * 0.55 - mh + 30);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        Vertical(cr, h * 0.55, g.ground, h, 0x5E7E6E, w);
        SetColour(cr, 0xC8402E);
        cairo_rectangle(cr, 470, 30, 8, 60);
        cairo_rectangle(cr, 540, 30, 8, 60);
        cairo_fill(cr);
        SetColour(cr, 0x3A2A2A);
        cairo_move_to(cr, 450, 34);
        cairo_line_to(cr, 568, 34);
        cairo_line_to(cr, 560, 24);
        cairo_line_to(cr, 458, 24);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void Board(cairo_t* cr, int32_t group, int32_t size, int32_t w, int32_t h) {
    // Painted from back to front: garden, shadow, wood, grain, lines, star points. The lines must
    // follow the grain, or their pixels would be tinted by it.
    Scenery(cr, group, w, h);
    const TGarden& g = kGardens[size_t(group)];
    const int32_t pitch = GomokuPitch(size);
    // The wood reaches half a square and 8 more pixels beyond the outer lines, which leaves room
    // for stones on the edge.
    const double left = GomokuCentre(group, size, 0, true) - pitch * 0.5 - 8;
    const double top = GomokuCentre(group, size, 0, false) - pitch * 0.5 - 8;
    const double right = GomokuCentre(group, size, size - 1, true) + pitch * 0.5 + 8;
    // The lower edge alone is capped, at 478 on a 480 pixel screen, so that a board reaching far
    // down keeps its rim in the picture.
    const double bottom = std::min<double>(h - 2, GomokuCentre(group, size, size - 1, false) + pitch * 0.5 + 8);
    SetColour(cr, 0x000000, 0.25);
    RoundedRect(cr, left + 6, top + 6, right - left, bottom - top, 10);
    cairo_fill(cr);
    SetColour(cr, g.wood);
    RoundedRect(cr, left, top, right - left, bottom - top, 10);
    cairo_fill_preserve(cr);
    SetColour(cr, g.woodEdge);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // A quiet grain in the wood.
    SetColour(cr, g.woodEdge, 0.18);
    cairo_set_line_width(cr, 1.5);
    // The curves are gathered into one path and stroked once, so the thin colour has the same
    // strength along the whole grain.
    for (double y = top + 14; y < bottom - 6; y += 17) {
        cairo_move_to(cr, left + 6, y);
        cairo_curve_to(cr, left + (right - left) * 0.3, y - 5, left + (right - left) * 0.7, y + 5, right - 6, y);
    }
    cairo_stroke(cr);
    // The lines, crisp on whole pixels: each covers its centre pixel (two pixels wide on the larger
    // squares).
    const int32_t width = size <= 12 ? 2 : 1;
    const int32_t first = GomokuCentre(group, size, 0, true), last = GomokuCentre(group, size, size - 1, true);
    const int32_t firstY = GomokuCentre(group, size, 0, false), lastY = GomokuCentre(group, size, size - 1, false);
    SetColour(cr, g.line);
    for (int32_t i = 0; i < size; ++i) {
        const int32_t x = GomokuCentre(group, size, i, true), y = GomokuCentre(group, size, i, false);
        // A rectangle on whole pixels is filled without smoothing, so the pixel at each crossing
        // gets the full line colour that GomokuBoardLineFaults looks for. Adding width to the
        // length closes the corner at the last line.
        cairo_rectangle(cr, x, firstY, width, lastY - firstY + width);
        cairo_rectangle(cr, first, y, last - first + width, width);
    }
    cairo_fill(cr);
    // The star points of the board's centre and corners.
    if (size >= 9) {
        // The corner points lie on the third line from the edge, or on the fourth from 13 lines
        // upwards.
        const int32_t edge = size >= 13 ? 3 : 2;
        for (int32_t i : {edge, size / 2, size - 1 - edge}) {
            for (int32_t j : {edge, size / 2, size - 1 - edge}) {
                if ((i == size / 2) != (j == size / 2) && size % 2 == 0)
                    continue;
                // A line covers the pixels from its centre position to width beyond, so half the
                // width is added to set the point in the line's middle.
                Disc(cr, GomokuCentre(group, size, i, true) + width / 2.0, GomokuCentre(group, size, j, false) + width / 2.0,
                     std::max(2.0, pitch / 9.0));
                cairo_fill(cr);
            }
        }
    }
}

// ---- stones ----

struct TStoneLook {
    uint32_t body, shine;
};
// child chooses between the two sides. In a two-player game the signs use the child's colours for
// player 1 and the computer's for player 2.
TStoneLook StoneLook(int32_t group, bool child) {
    const TGarden& g = kGardens[size_t(group)];
    return child ? TStoneLook{g.childStone, g.childShine} : TStoneLook{g.computerStone, g.computerShine};
}

// A stone at rest: a little less than a square across.
int32_t FinalSide(int32_t size) { return GomokuCell(size) + 2; }
// A stone lifted or just arriving: larger, with a glow.
int32_t StartSide(int32_t size) { return GomokuCell(size) + 10; }

// side is the whole canvas, FinalSide of the board size. A cell of 30 gives a side of 32 and a
// radius of 14. The half pixel towards the upper left makes room for the shadow, which then ends
// at 15.5 + 16.24 = 31.74, still inside the canvas.
void FinalStone(cairo_t* cr, int32_t group, bool child, int32_t side) {
    const TStoneLook look = StoneLook(group, child);
    const double r = (side - 2) / 2.0 - 1;
    Stone(cr, side / 2.0 - 0.5, side / 2.0 - 0.5, r, look.body, look.shine);
}

void StartStone(cairo_t* cr, int32_t group, bool child, int32_t side) {
    const TStoneLook look = StoneLook(group, child);
    const double c = side / 2.0;
    SetColour(cr, 0xFFF3A0, 0.55);
    Disc(cr, c, c, c - 0.5);
    cairo_fill(cr);
    Stone(cr, c, c, c - 5, look.body, look.shine);
}

// A stone coming down: large and high with a shadow far below, then closer.
void FallingStone(cairo_t* cr, int32_t group, bool child, int32_t side, double height) {
    const TStoneLook look = StoneLook(group, child);
    const double c = side / 2.0;
    SetColour(cr, 0x000000, 0.22);
    // The flat shadow has the same place and size in each frame, as the stone's landing spot does
    // not move. Only the stone depends on height.
    cairo_save(cr);
    cairo_translate(cr, c, c + side * 0.25);
    cairo_scale(cr, side * 0.3, side * 0.12);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    cairo_fill(cr);
    // height runs from 1 down to 0: the radius shrinks from 0.38 to 0.28 of the side while the
    // stone sinks from 0.18 of the side above the centre to the centre itself.
    Stone(cr, c, c - side * 0.18 * height, side * (0.28 + 0.1 * height), look.body, look.shine);
}

// A stone flying past at an angle with its streaks trailing behind.
void FlyingStone(cairo_t* cr, int32_t side, double angle, uint32_t body, uint32_t shine, double spin) {
    const double c = side / 2.0;
    SetColour(cr, 0xFFFFFF, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Three parallel streaks, 5 pixels apart across the flight. They start 8 pixels behind the
    // centre and end near the canvas edge. With angle 0 the stone flies right and the streaks lie
    // on its left.
    for (int k = -1; k <= 1; ++k) {
        const double px = -std::sin(angle) * k * 5, py = std::cos(angle) * k * 5;
        cairo_move_to(cr, c - std::cos(angle) * 8 + px, c - std::sin(angle) * 8 + py);
        cairo_line_to(cr, c - std::cos(angle) * (c - 1) + px, c - std::sin(angle) * (c - 1) + py);
    }
    cairo_stroke(cr);
    // spin turns the flattened stone about its own centre and leaves the streaks alone, so a
    // tumbling stone keeps its course.
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, spin);
    cairo_scale(cr, 1, 0.7);
    Stone(cr, 0, 0, side * 0.24, body, shine);
    cairo_restore(cr);
}

// A stone going up in sparkles, smoke, petals or bubbles (9-10 removal groups), frame 0-3.
void Vanish(cairo_t* cr, int32_t side, int32_t kind, int32_t frame) {
    const double c = side / 2.0;
    // t goes from 0 in frame 0 to 1 in frame 3 and drives the shrinking, the spreading and the
    // fading.
    const double t = frame / 3.0;
    const uint32_t colours[] = {0xFFE070, 0xD8D8E0, 0xFFB7CF, 0xA8DCFF};
    // The stone is seen in the first two frames, the second time at 0.8 of its first size; after
    // that the particles are alone.
    if (frame < 2)
        Stone(cr, c, c, side * 0.22 * (1 - t * 0.6), 0x8A8AA0, 0xFFFFFF);
    for (int i = 0; i < 8; ++i) {
        // Eight particles, 45 degrees apart. kind turns the ring a little and also picks the
        // colour, so it must be 0 to 3.
        const double a = i * M_PI / 4 + kind * 0.3;
        // The ring widens from 0.15 to 0.45 of the side: on a canvas of 44 from 6.6 to 19.8
        // pixels, which keeps the particles' centres inside.
        const double d = side * (0.15 + 0.3 * t);
        const double x = c + d * std::cos(a), y = c + d * std::sin(a);
        SetColour(cr, colours[kind], 1 - t * 0.5);
        if (kind == 0) {
            cairo_move_to(cr, x, y - 4);
            cairo_line_to(cr, x + 1.5, y - 1.5);
            cairo_line_to(cr, x + 4, y);
            cairo_line_to(cr, x + 1.5, y + 1.5);
            cairo_line_to(cr, x, y + 4);
            cairo_line_to(cr, x - 1.5, y + 1.5);
            cairo_line_to(cr, x - 4, y);
            cairo_line_to(cr, x - 1.5, y - 1.5);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (kind == 1) {
            Disc(cr, x, y, 3 + 4 * t);
            cairo_fill(cr);
        } else if (kind == 2) {
            // Blossom sets its own colours, so the fading chosen above does not apply to the
            // petals.
            Blossom(cr, x, y, 2.5, colours[2]);
        } else {
            Disc(cr, x, y, 2 + 3 * t);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
}

// ---- the bar, its buttons and the hilite ----

void Bamboo(cairo_t* cr, double x, double y, double w, double h) {
    SetColour(cr, 0x8CC06A);
    RoundedRect(cr, x, y, w, h, w / 2);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x4E7A34);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The joints start 30 pixels down and repeat every 40, ending at least 10 above the foot. The
    // pole in a bar 242 high runs from 6 to 240 and gets five, at 36, 76, 116, 156 and 196.
    for (double k = y + 30; k < y + h - 10; k += 40) {
        cairo_move_to(cr, x + 1, k);
        cairo_line_to(cr, x + w - 1, k);
    }
    cairo_stroke(cr);
}

void Bar(cairo_t* cr, int32_t w, int32_t h) {
    Bamboo(cr, 2, 6, 10, h - 8);
    Bamboo(cr, w - 12, 6, 10, h - 8);
    // The panel is painted over the poles and hides their inner halves from y = 24 down, so the
    // poles seem to hold it.
    SetColour(cr, 0xF6E6C0);
    RoundedRect(cr, 6, 24, w - 12, h - 30, 8);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x9A6A3A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

enum class TIcon { Rules, Globe, Undo, Redo, Play, Leave };

// Draws one symbol around (cx, cy) in a single colour. The pen is set here for all symbols; a case
// that needs a thinner line sets it again after stroking its thick parts.
void Icon(cairo_t* cr, TIcon icon, double cx, double cy, uint32_t ink) {
    SetColour(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (icon) {
    case TIcon::Rules: CentredText(cr, "?", cx, cy + 9, 24); break;
    case TIcon::Globe:
        Disc(cr, cx, cy, 11);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, cx - 11, cy);
        cairo_line_to(cr, cx + 11, cy);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.45, 1);
        Disc(cr, 0, 0, 11);
        // Restoring before the stroke keeps the line equally thick all round; under the narrowed
        // scale its sides would be thinner than its top and bottom.
        cairo_restore(cr);
        cairo_stroke(cr);
        break;
    case TIcon::Undo:
    case TIcon::Redo: {
        // The sign mirrors one arrow head: with -1 the tip lies at cx - 4 and points left for
        // undo, with 1 it points right for redo.
        const double s = icon == TIcon::Undo ? -1 : 1;
        cairo_move_to(cr, cx - s * 4, cy - 8);
        cairo_line_to(cr, cx + s * 4, cy);
        cairo_line_to(cr, cx - s * 4, cy + 8);
        cairo_stroke(cr);
        break;
    }
    case TIcon::Play:
        cairo_move_to(cr, cx - 6, cy - 10);
        cairo_line_to(cr, cx + 10, cy);
        cairo_line_to(cr, cx - 6, cy + 10);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case TIcon::Leave:
        cairo_rectangle(cr, cx - 8, cy - 11, 14, 22);
        cairo_stroke(cr);
        Disc(cr, cx + 3, cy + 1, 1.8);
        cairo_fill(cr);
        break;
    }
}

// Three looks side by side: normal, pressed, disabled.
void BarButton(cairo_t* cr, int32_t w, int32_t h, TIcon icon) {
    // Each look takes a third of the width, so the widths in Describe are multiples of three: 117
    // gives cells of 39, 60 gives 20 and 57 gives 19.
    const double cw = w / 3.0;
    for (int look = 0; look < 3; ++look) {
        const double x = look * cw;
        // The pressed look slides down by 1.5 and loses as much height, so its lower edge stays
        // where it is and does not leave the picture.
        const double down = look == 1 ? 1.5 : 0;
        SetColour(cr, look == 2 ? 0xC8C0B0 : look == 1 ? 0xC98A4A : 0xE9A860);
        RoundedRect(cr, x + 1, 1 + down, cw - 2, h - 2 - down, 7);
        cairo_fill_preserve(cr);
        SetColour(cr, 0x7A4A22);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Icon(cr, icon, x + cw / 2, h / 2.0 + down, look == 2 ? 0x8A8478 : 0xFFF6E0);
    }
}

// Cell 0 empty, cell 1 a warm glow around the button.
void Hilite(cairo_t* cr, int32_t w, int32_t h) {
    // Nothing is drawn in the left half, which is the empty cell. In a picture 78 wide each cell
    // is 39, the width of one look of a 117 pixel bar button.
    SetColour(cr, 0xFFE040);
    cairo_set_line_width(cr, 4);
    RoundedRect(cr, w / 2.0 + 2, 2, w / 2.0 - 4, h - 4, 8);
    cairo_stroke(cr);
}

// ---- the options panel and the save prompt ----

void Paper(cairo_t* cr, int32_t w, int32_t h) {
    // Two filled shapes make the frame: brown over the whole canvas, then paper set in by 6
    // pixels.
    SetColour(cr, 0x6A4326);
    RoundedRect(cr, 0, 0, w, h, 14);
    cairo_fill(cr);
    SetColour(cr, 0xFBF1DA);
    RoundedRect(cr, 6, 6, w - 12, h - 12, 10);
    cairo_fill(cr);
    for (const auto& [bx, by] : {std::pair{20.0, 20.0}, {w - 20.0, 20.0}, {20.0, h - 20.0}, {w - 20.0, h - 20.0}})
        Blossom(cr, bx, by, 5, 0xFFB7CF);
}

// x is the left end of the text and y its baseline, unlike CentredText, which takes the middle as
// its x.
void Label(cairo_t* cr, const std::string& text, double x, double y, double size) {
    SetColour(cr, kInk);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Shows the garden's sky with a stone of each side, the child's on the left. The colours come from
// kGardens, so an edit there reaches the options panel too; group also picks the caption.
void LevelPicture(cairo_t* cr, int32_t group, double x, double y, double w, double h) {
    SetColour(cr, kGardens[size_t(group)].skyLow);
    RoundedRect(cr, x, y, w, h, 8);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x9A6A3A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const TStoneLook a = StoneLook(group, true), b = StoneLook(group, false);
    Stone(cr, x + w * 0.35, y + h * 0.45, 10, a.body, a.shine);
    Stone(cr, x + w * 0.62, y + h * 0.45, 10, b.body, b.shine);
    static const char* const kNames[] = {"Levels 1-5", "Levels 6-8", "Levels 9-10"};
    SetColour(cr, kInk);
    CentredText(cr, kNames[group], x + w / 2, y + h - 8, 12);
}

void OptionsBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    Paper(cr, w, h);
    SetColour(cr, kInk);
    CentredText(cr, "Gomoku: five in a row", w / 2.0, 27, 18);
    // The level track under the slider (72, 46)-(397, 71).
    SetColour(cr, 0xC98A4A);
    RoundedRect(cr, 72, 54, 325, 9, 4);
    cairo_fill(cr);
    // Offsets from the slider's left end at 72. They are uneven so that each level's number stands
    // over its own garden picture: levels 1-5 fall at 83 to 160 over the picture at 72-173, levels
    // 6-8 at 194 to 269 over 182-283, and levels 9-10 at 319 and 368 over 293-394.
    const std::array<int32_t, 10> stops{11, 31, 50, 69, 88, 122, 159, 197, 247, 296};
    for (size_t i = 0; i < stops.size(); ++i) {
        SetColour(cr, kInk);
        CentredText(cr, std::to_string(i + 1), 72 + stops[i], 44, 10);
    }
    LevelPicture(cr, 0, 72, 68, 101, 66);
    LevelPicture(cr, 1, 182, 68, 101, 66);
    LevelPicture(cr, 2, 293, 68, 101, 66);
    // The choices 201 (quick play) and 202 (the whole show): the button shows the circle, the text
    // is the backdrop's.
    Label(cr, "Quick play", 42 + 36, 169 + 21, 15);
    Label(cr, "Watch everything", 42 + 36, 203 + 21, 15);
    // The board size: the slider's track and a caption over the strip.
    Label(cr, "Board size", 269, 182, 13);
    SetColour(cr, 0xC98A4A);
    RoundedRect(cr, 269, 192, 144, 5, 2);
    cairo_fill(cr);
}

void LevelThumb(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0xE0463C);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 6);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Blossom(cr, w / 2.0, h / 2.0, 3, 0xFFFFFF);
}

void SizeThumb(cairo_t* cr, int32_t w, int32_t h) { Stone(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 1.5, 0x26262E, 0x8A8AA0); }

// Off (an empty circle) and on (a stone in the circle), the rest transparent over the label.
void Choice(cairo_t* cr, int32_t w, int32_t h) {
    for (int on = 0; on < 2; ++on) {
        // The circle's fill ends 27 pixels into the cell, short of the 36 that the backdrop leaves
        // before its label.
        const double x = on * w / 2.0 + 15;
        SetColour(cr, 0xFFFFFF);
        Disc(cr, x, h / 2.0, 12);
        cairo_fill_preserve(cr);
        SetColour(cr, 0x7A4A22);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (on)
            Stone(cr, x, h / 2.0, 8, 0x26262E, 0x8A8AA0);
    }
}

void PushButton(cairo_t* cr, int32_t w, int32_t h, const char* text) {
    // The same three looks as in BarButton. A width of 330 gives cells of 110, and the caption is
    // handed 98 of them.
    const double cw = w / 3.0;
    for (int look = 0; look < 3; ++look) {
        const double x = look * cw;
        const double down = look == 1 ? 2 : 0;
        SetColour(cr, look == 2 ? 0xC8C0B0 : look == 1 ? 0x4E8A3A : 0x6CB04E);
        RoundedRect(cr, x + 1, 1 + down, cw - 2, h - 2 - down, 12);
        cairo_fill_preserve(cr);
        SetColour(cr, 0x2E5A22);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SetColour(cr, look == 2 ? 0x8A8478 : 0xFFFFFF);
        CentredText(cr, text, x + cw / 2, h / 2.0 + 6 + down, 16, true, cw - 12);
    }
}

// The ten board sizes, one cell each: a small board of that many lines and its name.
void SizeStrip(cairo_t* cr, int32_t w, int32_t h) {
    const double cw = w / 10.0;
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t n = 9 + i;
        const double x = i * cw;
        SetColour(cr, 0xEDC987);
        cairo_rectangle(cr, x + 2, 1, 36, 36);
        cairo_fill(cr);
        SetColour(cr, 0x4A2E14);
        cairo_set_line_width(cr, 0.8);
        // The lines share a square of 30 pixels whatever their number: 9 lines stand 3.75 apart,
        // 18 lines about 1.76.
        const double step = 30.0 / (n - 1);
        for (int32_t k = 0; k < n; ++k) {
            cairo_move_to(cr, x + 5 + k * step, 4);
            cairo_line_to(cr, x + 5 + k * step, 34);
            cairo_move_to(cr, x + 5, 4 + k * step);
            cairo_line_to(cr, x + 35, 4 + k * step);
        }
        cairo_stroke(cr);
        Label(cr, std::to_string(n) + " x " + std::to_string(n), x + 44, h / 2.0 + 5, 13);
    }
}

void SaveBackdrop(cairo_t* cr, int32_t w, int32_t h) {
    Paper(cr, w, h);
    SetColour(cr, kInk);
    CentredText(cr, "Shall we keep this game", w / 2.0, 46, 20);
    CentredText(cr, "for next time?", w / 2.0, 72, 20);
}

// Has a single look, so the picture is one button wide, where PushButton needs three cells.
void PromptButton(cairo_t* cr, int32_t w, int32_t h, const char* text, uint32_t colour) {
    SetColour(cr, colour);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 12);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SetColour(cr, 0xFFFFFF);
    CentredText(cr, text, w / 2.0, h / 2.0 + 6, 16, true, w - 12);
}

// ---- markers ----

void Ring(cairo_t* cr, int32_t w, int32_t h, double r, bool dot) {
    SetColour(cr, 0xFFE040);
    cairo_set_line_width(cr, 3);
    Disc(cr, w / 2.0, h / 2.0, r);
    cairo_stroke(cr);
    if (dot) {
        SetColour(cr, 0xFF8A30);
        Disc(cr, w / 2.0, h / 2.0, r * 0.35);
        cairo_fill(cr);
    }
}

// ---- the pictures by id ----

// The stone pictures: 29030-29089 final and 29090-29149 start, by group and kind (see the table of
// the stones: 1-5 child final N + 29021, start N + 29081, computer final N + 29031, start N + 29091;
// 6-8 child final N + 29041, start N + 29111, computer final N + 29051, start N + 29101; 9-10
// child final N + 29061, start N + 29131, computer final N + 29071, start N + 29121).
struct TStoneId {
    int32_t group;
    bool child;
    bool final;
    int32_t size;
};
// Each run of ten ids is a base plus the board size, 9 to 18, so the size falls out by
// subtraction. 29055 lies in 29050-29059, the run of base 29041: group 1, child, final, size 14.
// The runs do not overlap, so the order of the table does not matter. When no run matches, out is
// left as it was.
bool StoneById(int32_t id, TStoneId& out) {
    struct TBase {
        int32_t base, group;
        bool child, final;
    };
    static const TBase kBases[] = {{29021, 0, true, true},   {29081, 0, true, false},  {29031, 0, false, true},
                                   {29091, 0, false, false}, {29041, 1, true, true},   {29111, 1, true, false},
                                   {29051, 1, false, true},  {29101, 1, false, false}, {29061, 2, true, true},
                                   {29131, 2, true, false},  {29071, 2, false, true},  {29121, 2, false, false}};
    for (const TBase& b : kBases) {
        if (id >= b.base + 9 && id <= b.base + 18) {
            out = {b.group, b.child, b.final, id - b.base};
            return true;
        }
    }
    return false;
}

// The 1-5 computer's drop frames and the stone size of their sizes of board.
struct TDropRun {
    int32_t first, last, size;
};
// The frames are drawn for four board sizes. Each run's first id is the stone at its highest, its
// last id the stone landed.
constexpr TDropRun kDropRuns[] = {{29171, 29175, 9}, {29176, 29179, 11}, {29180, 29183, 14}, {29184, 29187, 17}};

// An empty name marks an id that has no picture.
struct TPictureInfo {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
};

// Gives an id its drawing name and canvas size, while Picture draws what belongs to it. Both go
// through the same ranges and must be changed together: an id known here but not to Picture would
// come out as an empty canvas.
TPictureInfo Describe(int32_t id) {
    static const char* const kGroups[] = {"1to5", "6to8", "9to10"};
    TStoneId stone;
    // Three tens, one per garden, each holding the ten sizes: 29017 is group 1 with 9 + 7 = 16
    // lines.
    if (id >= 29000 && id <= 29029)
        return {"gomoku.board." + std::string(kGroups[(id - 29000) / 10]) + "." + std::to_string(9 + (id - 29000) % 10), 640,
                480};
    if (StoneById(id, stone)) {
        // Drawn stones follow the cell of their board size, so the canvas is computed here and
        // Picture passes it on as the side.
        const int32_t side = stone.final ? FinalSide(stone.size) : StartSide(stone.size);
        return {"gomoku.stone." + std::string(kGroups[stone.group]) + (stone.child ? ".child" : ".computer") +
                    (stone.final ? ".final." : ".start.") + std::to_string(stone.size),
                side, side};
    }
    for (const TDropRun& run : kDropRuns) {
        if (id >= run.first && id <= run.last)
            return {"gomoku.drop.1to5." + std::to_string(run.size) + "." + std::to_string(id - run.first),
                    StartSide(run.size) + 8, StartSide(run.size) + 8};
    }
    if (id >= 29150 && id <= 29153)
        return {"gomoku.flight.6to8." + std::to_string(id - 29150), 34, 34};
    // Two separate id ranges share this name, so the full id is used as its number.
    if ((id >= 29154 && id <= 29163) || (id >= 29224 && id <= 29231))
        return {"gomoku.removal.6to8." + std::to_string(id), 34, 34};
    if (id >= 29221 && id <= 29223)
        return {"gomoku.landing.6to8." + std::to_string(id - 29221), 40, 40};
    if (id >= 29215 && id <= 29220)
        return {"gomoku.drop.9to10." + std::to_string(id - 29215), 40, 40};
    // Four kinds with four frames each: 29206 is 7 past the start, so kind 1, frame 3. Picture
    // splits the id in the same way for Vanish.
    if (id >= 29199 && id <= 29214)
        return {"gomoku.removal.9to10." + std::to_string((id - 29199) / 4) + "." + std::to_string((id - 29199) % 4), 44, 44};
    switch (id) {
    case 29164: return {"gomoku.options", 440, 300};
    case 29165: return {"gomoku.options.cancel", 330, 40};
    case 29166: return {"gomoku.options.two-players", 330, 40};
    case 29167: return {"gomoku.options.one-player", 330, 40};
    case 29168: return {"gomoku.options.choice", 338, 30};
    case 29169: return {"gomoku.options.level-thumb", 18, 25};
    case 29170: return {"gomoku.options.size-thumb", 14, 14};
    case 29189: return {"gomoku.options.size-strip", 1000, 38};
    case 29190: return {"gomoku.save", 440, 150};
    case 29191: return {"gomoku.save.stay", 110, 40};
    case 29192: return {"gomoku.save.save", 110, 40};
    case 29193: return {"gomoku.save.leave", 110, 40};
    case 29194: return {"gomoku.marker.0", 34, 34};
    case 29195: return {"gomoku.marker.1", 34, 34};
    case 29196: return {"gomoku.marker.2", 34, 34};
    case 29197: return {"gomoku.marker.small", 24, 24};
    case 29198: return {"gomoku.marker.large", 34, 34};
    case 29232: return {"gomoku.bar.hilite", 78, 37};
    case 30000: return {"gomoku.bar", 58, 242};
    case 30001: return {"gomoku.bar.rules", 117, 37};
    case 30002: return {"gomoku.bar.second-movie", 117, 37};
    case 30003: return {"gomoku.bar.undo", 60, 37};
    case 30004: return {"gomoku.bar.redo", 57, 37};
    case 30005: return {"gomoku.bar.options", 117, 37};
    case 30006: return {"gomoku.bar.leave", 117, 37};
    // Of the ids 29000-29232 only 29188 ends up here; ById leaves it out because of the empty
    // name.
    default: return {};
    }
}

// The direction a 6-8 removal frame pair flies in: its streaks trail the other way.
double RemovalAngle(int32_t id) {
    // Angles are in radians with y downwards, so a positive one points down. Odd and even ids of a
    // pair may differ slightly, as with 0.3 and -0.3, which makes the stone waver between frames.
    // In the default case even ids fly up to the right and odd ids up to the left.
    switch (id) {
    case 29160:
    case 29161:
    case 29228:
    case 29229: return M_PI / 2; // downwards
    case 29156:
    case 29157:
    case 29158:
    case 29159:
    case 29230:
    case 29231: return (id % 2 ? 0.3 : -0.3); // to the right
    case 29154:
    case 29155: return M_PI;
    case 29162:
    case 29163: return -M_PI / 2;
    default: return id % 2 ? -2.4 : -0.8; // 29224-29227: up and away
    }
}

// Draws the picture of an id on a canvas of the size Describe gave it. The ranges are tried first,
// each deriving its frame or size from the distance to the first id; single pictures follow in the
// switch. An unknown id draws nothing.
void Picture(int32_t id, cairo_t* cr, int32_t w, int32_t h) {
    TStoneId stone;
    if (id >= 29000 && id <= 29029)
        return Board(cr, (id - 29000) / 10, 9 + (id - 29000) % 10, w, h);
    if (StoneById(id, stone))
        return stone.final ? FinalStone(cr, stone.group, stone.child, w) : StartStone(cr, stone.group, stone.child, w);
    for (const TDropRun& run : kDropRuns) {
        if (id >= run.first && id <= run.last) {
            // Falls evenly from 1 to 0 over the run: five frames give 1, 0.75, 0.5, 0.25 and 0,
            // four give 1, 0.67, 0.33 and 0.
            const double height = 1.0 - double(id - run.first) / (run.last - run.first);
            return FallingStone(cr, 0, false, w, height);
        }
    }
    const TStoneLook pink = StoneLook(1, false), fire = StoneLook(2, false);
    // The course stays the same, to the left and down, and the stone turns 45 degrees further with
    // each of the four frames.
    if (id >= 29150 && id <= 29153)
        return FlyingStone(cr, w, M_PI * 0.8, pink.body, pink.shine, (id - 29150) * M_PI / 4);
    // Taken-off stones are a neutral grey, so the same frames suit both sides. Odd ids tilt the
    // stone, which makes it tumble when the frames alternate.
    if ((id >= 29154 && id <= 29163) || (id >= 29224 && id <= 29231))
        return FlyingStone(cr, w, RemovalAngle(id), 0xB8B8C8, 0xFFFFFF, id % 2 ? 0.6 : 0);
    if (id >= 29221 && id <= 29223) {
        // A ring spreads from radius 8 to 18 around the landed stone and fades from 0.8 to 0.3.
        // With its line it ends at 19, just inside the half width of 20.
        const double t = (id - 29221) / 2.0;
        SetColour(cr, 0xFFFFFF, 0.8 - t * 0.5);
        cairo_set_line_width(cr, 2);
        Disc(cr, w / 2.0, h / 2.0, 8 + 10 * t);
        cairo_stroke(cr);
        return Stone(cr, w / 2.0, h / 2.0, 11, pink.body, pink.shine);
    }
    if (id >= 29215 && id <= 29220) {
        // Over six frames the stone comes down 10 pixels and grows from radius 8 to 12, while the
        // six sparks around it turn and fade out completely in the last one.
        const double t = (id - 29215) / 5.0;
        SetColour(cr, 0xFFD040, 0.6 * (1 - t));
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3 + t;
            Disc(cr, w / 2.0 + 15 * std::cos(a), h / 2.0 + 15 * std::sin(a), 3);
            cairo_fill(cr);
        }
        return Stone(cr, w / 2.0, h / 2.0 - 10 * (1 - t), 8 + 4 * t, fire.body, fire.shine);
    }
    if (id >= 29199 && id <= 29214)
        return Vanish(cr, w, (id - 29199) / 4, (id - 29199) % 4);
    switch (id) {
    case 29164: return OptionsBackdrop(cr, w, h);
    case 29165: return PushButton(cr, w, h, "Not now");
    case 29166: return PushButton(cr, w, h, "Two players");
    case 29167: return PushButton(cr, w, h, "Play!");
    case 29168: return Choice(cr, w, h);
    case 29169: return LevelThumb(cr, w, h);
    case 29170: return SizeThumb(cr, w, h);
    case 29189: return SizeStrip(cr, w, h);
    case 29190: return SaveBackdrop(cr, w, h);
    case 29191: return PromptButton(cr, w, h, "Stay", 0x3C78D8);
    case 29192: return PromptButton(cr, w, h, "Save", 0x5AA83C);
    case 29193: return PromptButton(cr, w, h, "Don't save", 0xE0463C);
    case 29194: return Ring(cr, w, h, 5, false);
    case 29195: return Ring(cr, w, h, 9, false);
    case 29196: return Ring(cr, w, h, 13, false);
    case 29197: return Ring(cr, w, h, 9, true);
    case 29198: return Ring(cr, w, h, 14, true);
    case 29232: return Hilite(cr, w, h);
    case 30000: return Bar(cr, w, h);
    case 30001: return BarButton(cr, w, h, TIcon::Rules);
    case 30002: return BarButton(cr, w, h, TIcon::Globe);
    case 30003: return BarButton(cr, w, h, TIcon::Undo);
    case 30004: return BarButton(cr, w, h, TIcon::Redo);
    case 30005: return BarButton(cr, w, h, TIcon::Play);
    case 30006: return BarButton(cr, w, h, TIcon::Leave);
    default: break;
    }
}

template <int32_t Id>
void DrawById(cairo_t* cr, int32_t w, int32_t h) {
    // A drawing is listed as a plain function without an id parameter, so the id is built into the
    // function type and each id gets a function of its own.
    Picture(Id, cr, w, h);
}

// ---- cels of the animations (free ids) ----

// The 1-5 removal: a puff, a burst of sparkles or a scatter of petals, four frames each, drawn
// around (390, 220) so that the animation played at the stone's centre less (390, 220) surrounds
// the stone.
template <int32_t Kind, int32_t Frame>
void RemovalCel(cairo_t* cr, int32_t w, int32_t) {
    // Translates the order of the cel names into Vanish's kinds: puff 0 becomes smoke 1, sparkle 1
    // becomes 0, and petals stay 2. The canvas must be square, as the width serves as the side.
    Vanish(cr, w, Kind == 0 ? 1 : Kind == 1 ? 0 : 2, Frame);
}

// The Geisha's arm reaching from her shoulder towards the point the stone leaves from, in a
// canvas whose corners are the shoulder and the hand (mirrored as needed).
template <int32_t Reach>
void GeishaArm(cairo_t* cr, int32_t w, int32_t h) {
    // Shoulder at the lower right, hand at the upper left (Reach 0 and 2) or the left (Reach 1).
    const double sx = w - 10, sy = h - 10;
    // The canvas is the distance from shoulder to hand plus a margin of 10 on each side. Arm 0
    // covers 26 by 105, hence 46 x 125. Arm 1 covers 64 by 4, hence 84 x 28, and its hand at h -
    // 14 lies 4 above the shoulder at h - 10.
    const double hx = 10, hy = Reach == 1 ? h - 14 : 10;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each part is stroked twice, wide in ink and then narrower in colour, which leaves an
    // outline: 17 against 13 gives 2 pixels on either side. The sleeve ends a quarter of the way
    // back from the hand.
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 17);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, hx + (sx - hx) * 0.25, hy + (sy - hy) * 0.25);
    cairo_stroke(cr);
    SetColour(cr, 0xD2456A);
    cairo_set_line_width(cr, 13);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, hx + (sx - hx) * 0.25, hy + (sy - hy) * 0.25);
    cairo_stroke(cr);
    // The forearm is drawn after the sleeve and starts at the sleeve's end, so the two meet
    // without a gap.
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 8);
    cairo_move_to(cr, hx + (sx - hx) * 0.25, hy + (sy - hy) * 0.25);
    cairo_line_to(cr, hx, hy);
    cairo_stroke(cr);
    SetColour(cr, 0xF6DCC6);
    cairo_set_line_width(cr, 5.5);
    cairo_move_to(cr, hx + (sx - hx) * 0.25, hy + (sy - hy) * 0.25);
    cairo_line_to(cr, hx, hy);
    cairo_stroke(cr);
    Disc(cr, hx, hy, 5);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// A small wooden sign with the player's number and stone, held up by the bystanders.
// A two-player turn sign with the stone of the player's side in the level group's colours.
template <int32_t Group, int32_t Player, bool Won>
void Sign(cairo_t* cr, int32_t w, int32_t h) {
    // The post comes first and its top is then covered by the board: at a height of 70 it starts
    // at 38.5, and the board reaches down to 44.
    SetColour(cr, 0x6A4326);
    cairo_rectangle(cr, w / 2.0 - 3, h * 0.55, 6, h * 0.45);
    cairo_fill(cr);
    SetColour(cr, Won ? 0xFFE070 : 0xFBF1DA);
    RoundedRect(cr, 2, 2, w - 4, h * 0.6, 8);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x9A6A3A);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    const TStoneLook look = StoneLook(Group, Player == 1);
    Stone(cr, 18, h * 0.3, 9, look.body, look.shine);
    SetColour(cr, kInk);
    // Shifted right by 10 to keep clear of the stone, which takes up the left side as far as x =
    // 27.
    CentredText(cr, Won ? "Won!" : std::to_string(Player), w / 2.0 + 10, h * 0.3 + 8, Won ? 16 : 22);
}

// The Geisha without her reaching arm, which the placing animations add as a cel of its own.
void GeishaReaching(cairo_t* cr, int32_t, int32_t) {
    // When no look of this name is found the cel stays empty, and the animation goes on without
    // the figure.
    if (const TCharacterLook* look = FindLook("geisha"))
        DrawGeisha(cr, *look, -1, kMouthClosed, false);
}

// An empty cel, for the frames that show one cel fewer.
void Blank(cairo_t*, int32_t, int32_t) {}

// The movie prompt's cels: a little scroll that unrolls with a film frame on it.
template <int32_t Frame>
void PromptScroll(cairo_t* cr, int32_t w, int32_t h) {
    // The paper opens to a third, two thirds and the full width: 60, 120 and 180 pixels on a
    // canvas of 200. The rollers follow its edges and at full width end 4 pixels from the canvas
    // border.
    const double open = (Frame + 1) / 3.0;
    const double width = (w - 20) * open;
    SetColour(cr, 0xFBF1DA);
    cairo_rectangle(cr, w / 2.0 - width / 2, 12, width, h - 24);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x9A6A3A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (double s : {-1.0, 1.0}) {
        SetColour(cr, 0xC8402E);
        RoundedRect(cr, w / 2.0 + s * width / 2 - 6, 4, 12, h - 8, 5);
        cairo_fill(cr);
    }
    // The contents wait for the last frame, as the caption may be 170 wide while the frame before
    // has 120 of paper.
    if (Frame == 2) {
        SetColour(cr, kInk);
        RoundedRect(cr, w / 2.0 - 36, 20, 72, 44, 6);
        cairo_fill(cr);
        SetColour(cr, 0xFFFFFF);
        cairo_move_to(cr, w / 2.0 - 9, 31);
        cairo_line_to(cr, w / 2.0 + 13, 42);
        cairo_line_to(cr, w / 2.0 - 9, 53);
        cairo_close_path(cr);
        cairo_fill(cr);
        SetColour(cr, kInk);
        CentredText(cr, "A real-world movie!", w / 2.0, h - 20, 14, true, width - 30);
    }
}

// The previews of the clips the prompt offers: a small framed picture.
void Preview(cairo_t* cr, int32_t w, int32_t h) {
    SetColour(cr, 0x6A4326);
    RoundedRect(cr, 0, 0, w, h, 8);
    cairo_fill(cr);
    // The sky and the grass below repeat the first garden's colours as plain numbers, so a change
    // in kGardens reaches the stones here but not the landscape.
    Vertical(cr, 5, 0x9FD8FF, h * 0.6, 0xE3F4FF, w);
    SetColour(cr, 0x9ED27C);
    cairo_rectangle(cr, 5, h * 0.6, w - 10, h * 0.4 - 5);
    cairo_fill(cr);
    const TStoneLook a = StoneLook(0, true), b = StoneLook(0, false);
    Stone(cr, w * 0.4, h * 0.7, 10, a.body, a.shine);
    Stone(cr, w * 0.6, h * 0.7, 10, b.body, b.shine);
    Blossom(cr, w * 0.25, h * 0.3, 8, 0xFFB7CF);
}

// Lists the drawings of the fixed ids, one DrawById function per number in the sequence. first
// must be 29000, because the function's own id is formed from that constant and not from the
// parameter.
template <int32_t... I>
std::vector<TDrawingInfo> ById(int32_t first, std::integer_sequence<int32_t, I...>, std::deque<std::string>& names) {
    std::vector<TDrawingInfo> out;
    auto add = [&](int32_t id, void (*draw)(cairo_t*, int32_t, int32_t)) {
        TPictureInfo info = Describe(id);
        if (info.name.empty())
            return;
        // The drawing keeps a bare pointer to this text. A deque does not move its elements when
        // it grows at the end, so earlier pointers stay valid; a vector would move the strings and
        // leave them dangling.
        names.push_back(std::move(info.name));
        out.push_back({names.back().c_str(), info.width, info.height, draw});
    };
    (add(first + I, &DrawById<I + 29000>), ...);
    return out;
}

// The same for the button bar's ids from 30000. Describe knows all seven, so no empty name has to
// be skipped; a longer sequence would need that test as in ById.
template <int32_t... I>
std::vector<TDrawingInfo> BarDrawings(std::integer_sequence<int32_t, I...>, std::deque<std::string>& names) {
    std::vector<TDrawingInfo> out;
    auto add = [&](int32_t id, void (*draw)(cairo_t*, int32_t, int32_t)) {
        TPictureInfo info = Describe(id);
        names.push_back(std::move(info.name));
        out.push_back({names.back().c_str(), info.width, info.height, draw});
    };
    (add(30000 + I, &DrawById<I + 30000>), ...);
    return out;
}

// ---- the rules movie and the tips movie ----

struct TMovieStone {
    // x and y count board lines from the upper left, 0 to 8. Before the second given in `at` the
    // stone is not drawn.
    int32_t x, y;
    bool child;
    double at; // seconds
};

// A 9 x 9 board on the left of a 240 x 180 frame with the stones placed so far, a glow on the
// listed points once `glowAt` has passed, and a caption under it.
void MovieBoard(cairo_t* cr, int32_t w, int32_t h, double seconds, const std::vector<TMovieStone>& stones,
                const std::vector<std::pair<int32_t, int32_t>>& glow, double glowAt, const char* caption) {
    // Paints the whole frame from the time alone, with nothing carried over from the frame before,
    // so frames can be drawn in any order.
    Vertical(cr, 0, 0x9FD8FF, h, 0xE3F4FF, w);
    const double left = 18, top = 10, pitch = 16;
    SetColour(cr, 0xEDC987);
    RoundedRect(cr, left - 10, top - 10, pitch * 8 + 20, pitch * 8 + 20, 6);
    cairo_fill(cr);
    SetColour(cr, 0x4A2E14);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 9; ++i) {
        cairo_move_to(cr, left + i * pitch + 0.5, top);
        cairo_line_to(cr, left + i * pitch + 0.5, top + 8 * pitch);
        cairo_move_to(cr, left, top + i * pitch + 0.5);
        cairo_line_to(cr, left + 8 * pitch, top + i * pitch + 0.5);
    }
    cairo_stroke(cr);
    // The glow blinks, on for 0.4 of every 0.6 seconds. It is drawn before the stones and is
    // larger, radius 9 against 6.5, so it shows as a ring around them.
    if (seconds >= glowAt && std::fmod(seconds - glowAt, 0.6) < 0.4) {
        for (const auto& [x, y] : glow) {
            SetColour(cr, 0xFFE040);
            Disc(cr, left + x * pitch, top + y * pitch, 9);
            cairo_fill(cr);
        }
    }
    for (const TMovieStone& stone : stones) {
        if (seconds < stone.at)
            continue;
        const TStoneLook look = StoneLook(0, stone.child);
        // A stone put down in the last half second comes down from a little higher.
        const double drop = std::max(0.0, 0.5 - (seconds - stone.at)) * 12;
        // drop starts at 6 pixels when the stone appears and reaches 0 half a second later.
        Stone(cr, left + stone.x * pitch, top + stone.y * pitch - drop, 6.5, look.body, look.shine);
    }
    Blossom(cr, 200, 30, 10, 0xFFB7CF);
    Blossom(cr, 220, 60, 7, 0xFFB7CF);
    SetColour(cr, 0xFBF1DA);
    RoundedRect(cr, 4, h - 34, w - 8, 30, 8);
    cairo_fill(cr);
    SetColour(cr, kInk);
    CentredText(cr, caption, w / 2.0, h - 14, 14, true, w - 20);
}

// Five in a row: the players take turns, the dark stones make five across and win.
void RulesMovie(cairo_t* cr, int32_t w, int32_t h, double seconds) {
    std::vector<TMovieStone> stones;
    // Dark stones come at 3, 5.4, 7.8, 10.2 and 12.6 seconds, each light one 1.2 seconds after a
    // dark one. The light side gets four, as the fifth dark stone ends the game.
    for (int i = 0; i < 5; ++i) {
        stones.push_back({2 + i, 5, true, 3.0 + i * 2.4});
        if (i < 4)
            stones.push_back({3 + i, 3 + (i % 2), false, 4.2 + i * 2.4});
    }
    // The conditions are tried in order, so each time is the end of its caption. The winning line
    // falls due at 12.6 and its caption at 13.
    const char* caption = seconds < 3    ? "Gomoku: five in a row"
                          : seconds < 8  ? "Take turns placing stones"
                          : seconds < 13 ? "Across, down or on a slant"
                          : seconds < 17 ? "Five in a row wins!"
                                         : "Block the other player's lines";
    // The glow starts at 12.8, just after the fifth stone at 12.6; an earlier start would light up
    // points that are still empty.
    MovieBoard(cr, w, h, seconds, stones, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, 12.8, caption);
}

// A tip: block an open three at one end, then build two lines at once.
void TipsMovie(cairo_t* cr, int32_t w, int32_t h, double seconds) {
    // The first five stones are there from the start: the light three on row 4, open at both ends,
    // and two dark ones. The dark stone at 4.5 closes the right end at (6, 4). Those at 9.5 and
    // 10.5 join (2, 2) to make a row and a column that share a corner.
    std::vector<TMovieStone> stones = {{3, 4, false, 0}, {4, 4, false, 0},  {5, 4, false, 0},  {4, 6, true, 0},
                                       {2, 2, true, 0},  {6, 4, true, 4.5}, {3, 2, true, 9.5}, {2, 3, true, 10.5}};
    // The second tip begins at 9, ahead of its first stone, and also changes the points that glow:
    // the threatening three before, the two new lines from 11.5 on.
    const bool second = seconds >= 9;
    const char* caption = seconds < 4 ? "Three in a row, open at both ends"
                          : !second   ? "Block one end right away"
                                      : "Build two lines at once!";
    if (second)
        MovieBoard(cr, w, h, seconds, stones, {{2, 2}, {3, 2}, {2, 3}}, 11.5, caption);
    else
        MovieBoard(cr, w, h, seconds, stones, {{3, 4}, {4, 4}, {5, 4}}, 1.5, caption);
}

} // namespace

// The list is built on the first call and kept, so the returned reference stays valid for the rest
// of the program.
const std::vector<TMovieInfo>& GomokuMovies() {
    static const std::vector<TMovieInfo> kMovies = {
        {"gomoku.rules", 240, 180, 6 * 18, 6, RulesMovie},
        {"gomoku.tips", 240, 180, 6 * 14, 6, TipsMovie},
    };
    return kMovies;
}

const std::vector<TDrawingInfo>& GomokuDrawings() {
    // Holds the generated names that the drawings point to. It must live as long as kDrawings,
    // hence static, and it is filled while kDrawings is being built.
    static std::deque<std::string> names;
    static const std::vector<TDrawingInfo> kDrawings = [] {
        // 233 numbers cover 29000 to 29232; the 7 of the next call cover 30000 to 30006. A new id
        // beyond either end needs a longer sequence, or it will not be listed even if Describe and
        // Picture know it.
        std::vector<TDrawingInfo> all = ById(29000, std::make_integer_sequence<int32_t, 233>{}, names);
        for (const TDrawingInfo& info : BarDrawings(std::make_integer_sequence<int32_t, 7>{}, names))
            all.push_back(info);
        // These names are literals, which last as long as the program, so they need no place in
        // the deque. The size given here is the canvas the function receives as w and h.
        const std::vector<TDrawingInfo> cels = {
            {"gomoku.removal.puff.0", 60, 60, RemovalCel<0, 0>},
            {"gomoku.removal.puff.1", 60, 60, RemovalCel<0, 1>},
            {"gomoku.removal.puff.2", 60, 60, RemovalCel<0, 2>},
            {"gomoku.removal.puff.3", 60, 60, RemovalCel<0, 3>},
            {"gomoku.removal.sparkle.0", 60, 60, RemovalCel<1, 0>},
            {"gomoku.removal.sparkle.1", 60, 60, RemovalCel<1, 1>},
            {"gomoku.removal.sparkle.2", 60, 60, RemovalCel<1, 2>},
            {"gomoku.removal.sparkle.3", 60, 60, RemovalCel<1, 3>},
            {"gomoku.removal.petals.0", 60, 60, RemovalCel<2, 0>},
            {"gomoku.removal.petals.1", 60, 60, RemovalCel<2, 1>},
            {"gomoku.removal.petals.2", 60, 60, RemovalCel<2, 2>},
            {"gomoku.removal.petals.3", 60, 60, RemovalCel<2, 3>},
            // Shoulder (450, 366) to the hands at (424, 261), (386, 362) and (376, 272).
            {"gomoku.geisha.arm.0", 46, 125, GeishaArm<0>},
            {"gomoku.geisha.arm.1", 84, 28, GeishaArm<1>},
            {"gomoku.geisha.arm.2", 94, 114, GeishaArm<2>},
            {"gomoku.sign.1to5.1", 56, 70, Sign<0, 1, false>},
            {"gomoku.sign.1to5.2", 56, 70, Sign<0, 2, false>},
            {"gomoku.sign.1to5.1.won", 56, 70, Sign<0, 1, true>},
            {"gomoku.sign.1to5.2.won", 56, 70, Sign<0, 2, true>},
            {"gomoku.sign.6to8.1", 56, 70, Sign<1, 1, false>},
            {"gomoku.sign.6to8.2", 56, 70, Sign<1, 2, false>},
            {"gomoku.sign.6to8.1.won", 56, 70, Sign<1, 1, true>},
            {"gomoku.sign.6to8.2.won", 56, 70, Sign<1, 2, true>},
            {"gomoku.sign.9to10.1", 56, 70, Sign<2, 1, false>},
            {"gomoku.sign.9to10.2", 56, 70, Sign<2, 2, false>},
            {"gomoku.sign.9to10.1.won", 56, 70, Sign<2, 1, true>},
            {"gomoku.sign.9to10.2.won", 56, 70, Sign<2, 2, true>},
            {"gomoku.prompt.0", 200, 110, PromptScroll<0>},
            {"gomoku.prompt.1", 200, 110, PromptScroll<1>},
            {"gomoku.prompt.2", 200, 110, PromptScroll<2>},
            {"gomoku.preview", 120, 90, Preview},
            {"gomoku.geisha.reaching", kCharacterWidth, kCharacterHeight, GeishaReaching},
            {"gomoku.blank", 1, 1, Blank},
        };
        all.insert(all.end(), cels.begin(), cels.end());
        return all;
    }();
    return kDrawings;
}

} // namespace disc
