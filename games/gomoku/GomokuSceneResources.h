#pragma once
// Everything the drawn Gomoku screen loads from the library, in one place: the board geometry and
// pictures, the stones' pictures and frames, the preloaded and locked pictures, the sounds, the
// removal 'ANIM's, the slot markers and the Geisha's placing animations. The scenes, stones and
// highlighter read these tables; the disc builder's checks can read them too.
//
// Level groups are indexed 0 (levels 1-5), 1 (6-8) and 2 (9-10). N is the board size (9..18).
//
// Board pictures: the picture of group g and size N is kGomokuBoardPictureBase[g] + N - 9. It is
// shown with its top-left corner at the group's origin for N, and its lines cross at the slot
// centres: column x at origin.x + cell / 2 + x * (cell + 2), row y likewise (integer halves).
// Stones and markers are placed by the centre of their picture.

#include <cstdint>

#include "engine/foundation/Geometry.h"

inline constexpr int32_t kGomokuLevelGroups = 3;
inline constexpr int32_t kGomokuSmallestBoard = 9;
inline constexpr int32_t kGomokuLargestBoard = 18;

// ---- Geometry and board pictures ---------------------------------------------------------------

struct TGomokuBoardGeometry {
    int16_t cell;                      // a square's size in pixels; the pitch is cell + 2
    TPoint origin[kGomokuLevelGroups]; // by level group
};

// By N - 9.
inline constexpr TGomokuBoardGeometry kGomokuBoardGeometry[] = {
    {37, {{52, 119}, {48, 113}, {42, 122}}}, // 9
    {33, {{52, 119}, {48, 113}, {44, 123}}}, // 10
    {30, {{52, 118}, {47, 111}, {43, 122}}}, // 11
    {27, {{52, 117}, {50, 114}, {44, 123}}}, // 12
    {25, {{52, 119}, {48, 114}, {42, 121}}}, // 13
    {23, {{52, 119}, {48, 114}, {43, 121}}}, // 14
    {22, {{42, 110}, {39, 113}, {42, 121}}}, // 15
    {20, {{51, 119}, {47, 113}, {42, 121}}}, // 16
    {19, {{46, 113}, {41, 113}, {42, 121}}}, // 17
    {18, {{42, 119}, {39, 113}, {39, 118}}}, // 18
};

inline constexpr int32_t kGomokuBoardPictureBase[kGomokuLevelGroups] = {29000, 29010, 29020};

// ---- Stones ------------------------------------------------------------------------------------

// A stone's pictures are N + base; a landing base of 0 means no landing picture.
struct TGomokuStonePictureBases {
    int32_t start;
    int32_t final;
    int32_t landing;
};

// By level group, then kind - 1 (kind 1: the child's stones, kind 2: the opponent's).
inline constexpr TGomokuStonePictureBases kGomokuStonePictures[kGomokuLevelGroups][2] = {
    {{29081, 29021, 0}, {29091, 29031, 29091}},
    {{29111, 29041, 0}, {29101, 29051, 0}},
    {{29131, 29061, 29131}, {29121, 29071, 29121}},
};

// The opponent's drop frames at levels 1-5, by board size.
struct TGomokuFrameRange {
    int32_t first;
    int32_t last;
};
inline constexpr TGomokuFrameRange GomokuDropFrames1to5(int32_t n) {
    return n <= 10   ? TGomokuFrameRange{29171, 29175}
           : n <= 13 ? TGomokuFrameRange{29176, 29179}
           : n <= 16 ? TGomokuFrameRange{29180, 29183}
                     : TGomokuFrameRange{29184, 29187};
}
// Levels 6-8: the opponent's stone flies from the Geisha's hand, then lands.
inline constexpr TGomokuFrameRange kGomokuFlightFrames{29150, 29153};
inline constexpr TGomokuFrameRange kGomokuLandingFrames{29221, 29223};
inline constexpr int32_t kGomokuFlightSteps = 7;
inline constexpr int32_t kGomokuFlightFrameMs = 100;
// Levels 9-10: the opponent's drop frames.
inline constexpr TGomokuFrameRange kGomokuDropFrames9to10{29215, 29220};

inline constexpr int32_t kGomokuDropFrameMs = 200;
inline constexpr int32_t kGomokuLandingMs = 300;

// ---- Preloaded and locked pictures, by level group ----------------------------------------------

// The stones' final and start pictures: each range holds ten pictures (N = 9..18).
inline constexpr int32_t kGomokuPreloadedStoneRanges[kGomokuLevelGroups][4] = {
    {29030, 29090, 29040, 29100},
    {29050, 29120, 29060, 29110},
    {29070, 29140, 29080, 29130},
};
// The opponent's frames, preloaded in a one-player game with the first option flag clear.
inline constexpr TGomokuFrameRange kGomokuPreloadedDropFrames[kGomokuLevelGroups] = {
    {29171, 29187}, {29150, 29153}, {29215, 29220}};
// Kept locked while the scene stands (0 ends a list).
inline constexpr int32_t kGomokuLockedPictures[kGomokuLevelGroups][8] = {
    {29000, 29001, 29010, 29020, 29026, 0},
    {29000, 29001, 29010, 29011, 29012, 29027, 0},
    {29000, 29001, 29010, 29013, 29021, 29022, 29014, 0},
};

// ---- Sounds ----------------------------------------------------------------------------------

inline constexpr int32_t kGomokuChildDropSound = 29010; // the child lets go of a stone
inline constexpr int32_t kGomokuFlightSound = 29011;    // levels 6-8: a stone leaves the Geisha's hand
inline constexpr int32_t kGomokuDropSound9to10 = 29014; // levels 9-10: the opponent's stone arrives
inline constexpr int32_t kGomokuRemovalSound1to5 = 29026;
inline constexpr int32_t kGomokuRemovalSounds9to10[2] = {29013, 29021};

// The board's idle sounds at levels 1-5 and 6-8 (levels 9-10 have none).
struct TGomokuIdleSound {
    int32_t id;
    int32_t minimumMs;
    int32_t maximumMs;
};
inline constexpr TGomokuIdleSound kGomokuIdleSounds[] = {{29023, 35000, 70000}, {29024, 40000, 80000}, {29025, 40000, 80000}};

// ---- Removal ---------------------------------------------------------------------------------

// Levels 1-5: one of these 'ANIM's, drawn around (390, 220), plays at the stone's centre less it.
inline constexpr int32_t kGomokuRemovalAnims[3] = {29000, 29001, 29002};
inline constexpr TPoint kGomokuRemovalAnimOffset{390, 220};

// Levels 6-8: the stone flies this far away with a pair of frames picked by its direction.
inline constexpr int32_t kGomokuRemovalDistance = 600;
inline constexpr int32_t kGomokuRemovalPairsDown[2][2] = {{29160, 29161}, {29228, 29229}};
inline constexpr int32_t kGomokuRemovalPairsRight[3][2] = {{29156, 29157}, {29158, 29159}, {29230, 29231}};
inline constexpr int32_t kGomokuRemovalPairsOther[4][2] = {{29154, 29155}, {29162, 29163}, {29224, 29225}, {29226, 29227}};

// Levels 9-10: group g (0-3) shows 29199 + 4g .. 29202 + 4g.
inline constexpr int32_t kGomokuRemovalGroupBase = 29199;
inline constexpr int32_t kGomokuRemovalGroupMs = 300;

// ---- Slot markers ----------------------------------------------------------------------------

inline constexpr int32_t kGomokuMarkerPictures[3] = {29194, 29195, 29196};
inline constexpr int32_t kGomokuMarkerLarge = 29198; // boards of 13 lines or fewer
inline constexpr int32_t kGomokuMarkerSmall = 29197;
inline constexpr int32_t kGomokuMarkerWaitMs = 200;
inline constexpr int32_t kGomokuLargeMarkerMaxLines = 13;

// ---- The Geisha's placing animations -----------------------------------------------------------

inline constexpr int32_t kGomokuGeishaVin = 8;
struct TGomokuHandPoint {
    int32_t animId;
    TPoint hand;
};
inline constexpr TGomokuHandPoint kGomokuGeishaHands[] = {{26000, {424, 261}}, {26036, {386, 362}}, {26045, {376, 272}}};
