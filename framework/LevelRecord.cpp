/*
 * Keeps a short history of wins packed in a few bits and raises the level once it holds enough of
 * them. RecordGameResult ties the steps together: shift the result in, test the history, advance.
 */
#include "framework/LevelRecord.h"

void RecordResultBits(TLevelRecord& record, int32_t result, int16_t maxLevel) {
    if (record.level >= maxLevel) {
        record.resultBits = 0;
        return;
    }
    // Right after an advance the history stays empty until the options panel clears the flag.
    if (record.resultBits == kLevelJustAdvanced)
        return;
    const uint16_t bits = record.resultBits;
    // The mask drops the oldest result: from 010 a win gives 101, from 101 a loss gives 010.
    record.resultBits = uint16_t((((bits << 1) | (result ? 1 : 0)) & kLevelResultMask) | (bits & kLevelJustAdvanced));
}

int32_t RecordGameResult(TLevelRecord& record, int32_t result, int16_t maxLevel) {
    RecordResultBits(record, result, maxLevel);
    if (IsLevelComplete(record, maxLevel)) {
        AdvanceLevel(record);
        return 1;
    }
    return 0;
}

void DropLatestResult(TLevelRecord& record) {
    const uint16_t bits = record.resultBits;
    // Not a full undo, as the result pushed out earlier is gone: 110 with a loss becomes 100, and
    // dropping that gives 010.
    record.resultBits = uint16_t(((bits & 6) >> 1) | (bits & kLevelJustAdvanced));
}

int32_t IsLevelComplete(const TLevelRecord& record, int16_t maxLevel) {
    if (record.level >= maxLevel || (record.resultBits & kLevelJustAdvanced) != 0)
        return 0;
    const uint16_t history = record.resultBits & kLevelResultMask;
    return history == 3 || history == 5 ? 1 : 0;
}

void AdvanceLevel(TLevelRecord& record) {
    record.resultBits = kLevelJustAdvanced;
    record.level = int16_t(record.level + 1);
}
