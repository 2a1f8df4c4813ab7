// Level progression: a level is complete after two wins of the last three with the latest a win;
// the advance sets the just-advanced flag, which holds every further result off until the options
// panel clears it; the highest level never advances; undo drops the latest result.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LevelRecord.h"

namespace {

constexpr int16_t kMax = 10;

struct ResultsCase {
    std::string name;
    int16_t level;
    uint16_t bits;
    std::vector<int32_t> results; // 1 won, 0 lost or drew
    int16_t wantLevel;
    uint16_t wantBits;
    std::vector<int32_t> wantAdvanced; // RecordGameResult's answer per result
};

class LevelResults : public testing::TestWithParam<ResultsCase> {};

TEST_P(LevelResults, RecordsAndAdvancesAsTheHistorySays) {
    const ResultsCase& c = GetParam();
    TLevelRecord record;
    record.level = c.level;
    record.resultBits = c.bits;
    std::vector<int32_t> advanced;
    for (int32_t result : c.results)
        advanced.push_back(RecordGameResult(record, result, kMax));
    EXPECT_EQ(record.level, c.wantLevel);
    EXPECT_EQ(record.resultBits, c.wantBits);
    EXPECT_EQ(advanced, c.wantAdvanced);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelResults,
                         testing::Values(
                             // From an empty history: W W completes at the second win (011).
                             ResultsCase{"WinWin", 3, 0, {1, 1}, 4, 8, {0, 1}},
                             // W L W completes at the third game (101).
                             ResultsCase{"WinLossWin", 3, 0, {1, 0, 1}, 4, 8, {0, 0, 1}},
                             // L L W does not (001); neither does a further loss after it (010).
                             ResultsCase{"LossLossWin", 3, 0, {0, 0, 1}, 3, 1, {0, 0, 0}},
                             ResultsCase{"LossLossWinLoss", 3, 0, {0, 0, 1, 0}, 3, 2, {0, 0, 0, 0}},
                             // Only three results are kept: L W L W is 101 over the last three and completes.
                             ResultsCase{"OnlyTheLastThreeCount", 2, 0, {0, 1, 0, 1}, 3, 8, {0, 0, 0, 1}},
                             // Right after an advance (bits exactly 8) every result is ignored, wins included.
                             ResultsCase{"JustAdvancedIgnoresResults", 4, 8, {1, 1, 1}, 4, 8, {0, 0, 0}},
                             // At the highest level every result clears the history and nothing advances.
                             ResultsCase{"HighestLevelClears", 10, 5, {1, 1, 1}, 10, 0, {0, 0, 0}},
                             ResultsCase{"AboveTheHighestLevelClears", 11, 3, {1}, 11, 0, {0}},
                             // The level below the highest still advances to it.
                             ResultsCase{"NineToTen", 9, 0, {1, 1}, 10, 8, {0, 1}}),
                         [](const testing::TestParamInfo<ResultsCase>& info) { return info.param.name; });

TEST(LevelRecord, IsLevelCompleteOnlyFor011And101BelowTheTopWithTheFlagClear) {
    for (uint16_t bits = 0; bits < 16; ++bits) {
        TLevelRecord record;
        record.level = 5;
        record.resultBits = bits;
        const int32_t want = (bits == 3 || bits == 5) ? 1 : 0;
        EXPECT_EQ(IsLevelComplete(record, kMax), want) << "bits " << bits;
        record.level = kMax;
        EXPECT_EQ(IsLevelComplete(record, kMax), 0) << "bits " << bits << " at the highest level";
    }
}

TEST(LevelRecord, AdvanceSetsTheFlagAloneAndRaisesTheLevel) {
    TLevelRecord record;
    record.level = 6;
    record.resultBits = 5;
    record.firstOption = 1;
    record.twoPlayer = 0;
    record.gameOption = 12;
    AdvanceLevel(record);
    EXPECT_EQ(record, (TLevelRecord{7, 8, 1, 0, 12}));
}

struct DropCase {
    uint16_t before;
    uint16_t after;
};

class LevelDrop : public testing::TestWithParam<DropCase> {};

TEST_P(LevelDrop, TheOlderResultsMoveDownAndTheFlagStays) {
    TLevelRecord record;
    record.resultBits = GetParam().before;
    DropLatestResult(record);
    EXPECT_EQ(record.resultBits, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelDrop,
                         testing::Values(DropCase{0b100, 0b010}, DropCase{0b000, 0b000}, DropCase{0b111, 0b011},
                                         DropCase{0b1011, 0b1001}, DropCase{0b1000, 0b1000}));

// Undo of the game-ending move of a lost game gives the history before it back.
TEST(LevelRecord, UndoOfALossRestoresTheHistoryBeforeIt) {
    TLevelRecord record;
    record.level = 2;
    record.resultBits = 0b010;
    EXPECT_EQ(RecordGameResult(record, 0, kMax), 0);
    EXPECT_EQ(record.resultBits, 0b100);
    DropLatestResult(record);
    EXPECT_EQ(record.resultBits, 0b010);
}

// With the oldest place holding a win, the undo cannot bring it back: the place refills with 0.
TEST(LevelRecord, UndoLosesTheResultThatWasShiftedOut) {
    TLevelRecord record;
    record.level = 2;
    record.resultBits = 0b100;
    EXPECT_EQ(RecordGameResult(record, 0, kMax), 0);
    EXPECT_EQ(record.resultBits, 0b000);
    DropLatestResult(record);
    EXPECT_EQ(record.resultBits, 0b000);
}

TEST(LevelRecord, ANewRecordIsLevelOneWithNothingSet) { EXPECT_EQ(TLevelRecord{}, (TLevelRecord{1, 0, 0, 0, 0})); }

} // namespace
