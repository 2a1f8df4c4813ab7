#pragma once
// The Gomoku screen's art: where the board pictures put their lines, the characters' looks for
// the character kit, and the check that a board picture's lines cross where the screen looks for
// them (centre = origin + floor(cell / 2) + i x (cell + 2)).

#include "devtools/disc/Art.h"
#include "devtools/disc/CharacterKit.h"
#include "engine/foundation/Geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace disc {

// The boards of the three level groups (0: levels 1-5, 1: 6-8, 2: 9-10) for 9 to 18 lines.
inline constexpr int32_t kGomokuGroups = 3;
inline constexpr int32_t kGomokuFirstSize = 9;
inline constexpr int32_t kGomokuSizes = 10;

struct TGomokuBoardGeometry {
    int32_t cell;
    std::array<TPoint, kGomokuGroups> origin;
};
inline constexpr std::array<TGomokuBoardGeometry, kGomokuSizes> kGomokuBoards{{
    {37, {{{52, 119}, {48, 113}, {42, 122}}}},
    {33, {{{52, 119}, {48, 113}, {44, 123}}}},
    {30, {{{52, 118}, {47, 111}, {43, 122}}}},
    {27, {{{52, 117}, {50, 114}, {44, 123}}}},
    {25, {{{52, 119}, {48, 114}, {42, 121}}}},
    {23, {{{52, 119}, {48, 114}, {43, 121}}}},
    {22, {{{42, 110}, {39, 113}, {42, 121}}}},
    {20, {{{51, 119}, {47, 113}, {42, 121}}}},
    {19, {{{46, 113}, {41, 113}, {42, 121}}}},
    {18, {{{42, 119}, {39, 113}, {39, 118}}}},
}};

inline int32_t GomokuCell(int32_t size) { return kGomokuBoards[size_t(size - kGomokuFirstSize)].cell; }
inline int32_t GomokuPitch(int32_t size) { return GomokuCell(size) + 2; }
// The centre of line i (column when x, row otherwise) of the group's board of that size.
int32_t GomokuCentre(int32_t group, int32_t size, int32_t i, bool x);

// The board picture id of a group and size: 29000 + 10 x group + size - 9.
inline int32_t GomokuBoardPicture(int32_t group, int32_t size) { return 29000 + 10 * group + size - kGomokuFirstSize; }

// Faults of a board picture as the screen shows it (640 x 480): every crossing of the lines, at
// origin + floor(cell / 2) + i x (cell + 2), must be line-coloured (dark), and the middle of every
// square must not be. One text per fault, empty when it is right.
std::vector<std::string> GomokuBoardLineFaults(const TRgbaImage& screen, TPoint origin, int32_t cell, int32_t size);
// The same with the group's geometry.
std::vector<std::string> GomokuBoardLineFaults(const TRgbaImage& screen, int32_t group, int32_t size);

// The five characters' looks, found by FindLook: "samurai", "geisha", "dragon", "monkey" and
// "turtle-and-frog", each drawn by its own drawing below.
const std::vector<TCharacterLook>& GomokuLooks();

// The drawings of the five characters, in the kit's form (see CharacterKit.h).
void DrawSamurai(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);
void DrawGeisha(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);
void DrawDragon(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);
void DrawMonkey(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);
void DrawTurtleAndFrog(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);

} // namespace disc
