/*
 * Answers layout questions for the painted boards from three constant tables and a few picture
 * numbers. A level is first turned into a range, which then selects the table, board picture,
 * stone pictures and grid cell. The functions keep no state, and an unknown range is treated as
 * range 1.
 */
#include "games/mancala/MancalaGeometry.h"

#include <algorithm>

namespace {

// Each table is indexed by screen place, so row order matters. Stores are axes, not rectangles:
// here the left store runs from x 48 to x 4, so code must not assume x1 is below x2.
constexpr TMancalaPlaceGeometry kRange1[kMancalaPlaces] = {
    {71, 341, 143, 412, 105, 376},  {163, 344, 241, 412, 199, 374}, {254, 347, 327, 411, 286, 377},
    {341, 348, 415, 417, 372, 380}, {427, 349, 494, 421, 461, 379}, {501, 344, 573, 418, 539, 382},
    {579, 294, 614, 360, 609, 343}, {486, 269, 546, 328, 512, 296}, {411, 269, 473, 336, 440, 297},
    {335, 272, 394, 332, 363, 300}, {260, 271, 326, 333, 289, 300}, {186, 271, 246, 330, 216, 300},
    {101, 267, 172, 333, 136, 300}, {48, 295, 4, 370, 40, 346}};

constexpr TMancalaPlaceGeometry kRange2[kMancalaPlaces] = {
    {124, 365, 181, 421, 152, 394}, {201, 367, 255, 425, 229, 396}, {274, 367, 331, 425, 301, 395},
    {351, 367, 408, 424, 382, 393}, {429, 367, 488, 422, 460, 394}, {500, 368, 558, 426, 530, 394},
    {565, 311, 583, 397, 581, 365}, {492, 299, 544, 354, 519, 323}, {425, 299, 483, 353, 455, 322},
    {353, 298, 409, 352, 381, 323}, {280, 296, 337, 352, 311, 320}, {216, 297, 268, 352, 244, 320},
    {145, 298, 197, 352, 173, 323}, {100, 312, 70, 397, 97, 362}};

constexpr TMancalaPlaceGeometry kRange3[kMancalaPlaces] = {
    {87, 358, 155, 438, 115, 397},  {167, 358, 236, 436, 194, 399}, {248, 357, 315, 437, 276, 399},
    {328, 359, 394, 436, 357, 398}, {412, 357, 481, 439, 440, 399}, {490, 360, 555, 439, 518, 394},
    {594, 270, 594, 395, 599, 361}, {490, 252, 557, 334, 518, 294}, {411, 251, 479, 336, 440, 293},
    {328, 253, 395, 331, 357, 292}, {247, 251, 316, 333, 276, 292}, {167, 252, 236, 331, 191, 293},
    {86, 250, 156, 333, 117, 289},  {41, 270, 38, 392, 44, 349}};

// Pictures and grid cells share this threshold, which keeps stone size and spacing in step.
bool FewStones(int32_t stonesPerPit) { return stonesPerPit <= 4; }

} // namespace

int32_t MancalaRangeOfLevel(int32_t level) { return level <= 5 ? 1 : level <= 8 ? 2 : 3; }

const TMancalaPlaceGeometry& MancalaPlaceGeometry(int32_t range, int32_t place) {
    // An out-of-range place takes the nearest end: -1 reads place 0 and 14 reads place 13.
    const int32_t p = std::clamp(place, 0, kMancalaPlaces - 1);
    return range == 2 ? kRange2[p] : range == 3 ? kRange3[p] : kRange1[p];
}

int32_t MancalaBoardPicture(int32_t range) { return range == 2 ? 22001 : range == 3 ? 22002 : 22000; }

int32_t MancalaSeedPictureBase(int32_t range, int32_t stonesPerPit) {
    const int32_t few = range == 2 ? 22016 : range == 3 ? 22028 : 22004;
    // The set for more stones starts six numbers later: range 2 with 5 stones gives 22016 + 6 =
    // 22022.
    return FewStones(stonesPerPit) ? few : few + 6;
}

// Fuller pits use tighter cells: in range 1, 4 stones get 15 by 10 and 5 stones get 12 by 8.
TMancalaCell MancalaSeedCell(int32_t range, int32_t stonesPerPit) {
    const bool few = FewStones(stonesPerPit);
    if (range == 2)
        return few ? TMancalaCell{12, 8} : TMancalaCell{10, 6};
    if (range == 3)
        return few ? TMancalaCell{12, 12} : TMancalaCell{10, 10};
    return few ? TMancalaCell{15, 10} : TMancalaCell{12, 8};
}
