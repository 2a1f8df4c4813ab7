#pragma once
// The painted boards of the three level ranges: where each pit's hit rectangle and stone grid lie,
// where each store's long axis runs, and which pictures and grid cells the stones use.
//
// Places are screen places: 0-5 the lower row from left to right, 6 the right store, 7-12 the
// upper row from right to left, 13 the left store. A pit's (x1, y1)-(x2, y2) is its hit rectangle
// and (cx, cy) the centre of its stone grid; a store's (x1, y1) and (x2, y2) are the ends of its
// long axis and (cx, cy) its centre.

#include <cstdint>

struct TMancalaPlaceGeometry {
    int32_t x1, y1, x2, y2;
    int32_t cx, cy;
};

inline constexpr int32_t kMancalaPlaces = 14;
inline constexpr int32_t kMancalaRightStore = 6;
inline constexpr int32_t kMancalaLeftStore = 13;

// 1 for levels 1-5, 2 for 6-8, 3 for 9-10 (and for anything above); levels below 1 count as 1.
int32_t MancalaRangeOfLevel(int32_t level);
// The geometry of a place (0-13) in a range (1-3).
const TMancalaPlaceGeometry& MancalaPlaceGeometry(int32_t range, int32_t place);
// The board picture of a range.
int32_t MancalaBoardPicture(int32_t range);
// The first of the three stone pictures for a range and stone count (3-4 or 5-7 per pit).
int32_t MancalaSeedPictureBase(int32_t range, int32_t stonesPerPit);
// The stone grid cell (width, height) for a range and stone count.
struct TMancalaCell {
    int32_t w, h;
};
TMancalaCell MancalaSeedCell(int32_t range, int32_t stonesPerPit);
// The location drawn at a screen place (and the place a location is drawn at): the same on a plain
// board, (n + 7) mod 14 on a turned one.
inline int32_t MancalaTurned(int32_t n, bool turned) { return turned ? (n + 7) % kMancalaPlaces : n; }
// True for the lower row's places (0-5).
inline bool MancalaLowerRow(int32_t place) { return place >= 0 && place <= 5; }
