#pragma once
// A game module's level record: the level, the last three one-player results with the
// just-advanced flag, and the options the child chose in the options panel. The options panel's
// result has the same layout. The games save it with their module data field by field.
//
// Result bits: bits 0-2 the last three one-player results, bit 0 the latest (1: the child won,
// 0: lost or drew); bit 3 (kJustAdvanced) reads exactly 8 right after a level advance, and until
// the options panel clears it every further result at the new level is ignored.
//
// A level is complete when it is below the highest level, bit 3 is clear and bits 0-2 read 011 or
// 101: two of the last three won with the latest a win.

#include <cstdint>

inline constexpr uint16_t kLevelResultMask = 7;
inline constexpr uint16_t kLevelJustAdvanced = 8;
inline constexpr int16_t kLowestLevel = 1;

struct TLevelRecord {
    int16_t level = kLowestLevel; // 1 to the module's highest level
    uint16_t resultBits = 0;
    int32_t firstOption = 0; // the first pair of choice buttons; the games copy it into their CVOM
    int32_t twoPlayer = 0;   // 1 when two children play each other
    int32_t gameOption = 0;  // the rules variant, seeds per pit or board size, by game
    friend bool operator==(const TLevelRecord&, const TLevelRecord&) = default;
};

// The four operations on a record, with the module's highest level. The game module's virtual
// operations of the same names call these on the record GetLevelRecord returns.

// The history part of recording a result: at the highest level the bits become 0; right after an
// advance (bits exactly 8) nothing is recorded; otherwise the result enters at bit 0.
void RecordResultBits(TLevelRecord& record, int32_t result, int16_t maxLevel);
// Records one result (1: the child won, 0 otherwise) and advances when that completes the level;
// 1 when it advanced.
int32_t RecordGameResult(TLevelRecord& record, int32_t result, int16_t maxLevel);
// Takes the latest result back: the two older ones move down, the oldest place becomes 0, the
// just-advanced flag stays.
void DropLatestResult(TLevelRecord& record);
// 1 when the record's history completes its level (see above), else 0.
int32_t IsLevelComplete(const TLevelRecord& record, int16_t maxLevel);
// History cleared with the just-advanced flag set; one level up.
void AdvanceLevel(TLevelRecord& record);
