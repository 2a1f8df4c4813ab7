// Whole seeded games on the headless screen at levels 1, 6 and 9 on 9, 13 and 18 lines: the child's
// stones come from a seeded level-10 player clicking through the play pane, the computer's from the
// driver. Every game ends with five in a row or a full board, the result reaches the level record,
// the history holds every stone, and the stand-in never shows a stone the position lacks.

#include <gtest/gtest.h>

#include <string>

#include "framework/Teacher.h"
#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/GomokuHistory.h"
#include "support/GomokuModuleFixture.h"

namespace {

using gomoku_testing::GomokuModuleTest;

struct GameCase {
    int16_t level;
    int32_t size;
};

class GomokuWholeGamesEndToEnd : public GomokuModuleTest, public testing::WithParamInterface<GameCase> {};

TEST_P(GomokuWholeGamesEndToEnd, PlaysToTheEnd) {
    const GameCase& c = GetParam();
    Open();
    Choose(TLevelRecord{c.level, 1, 0, 0, c.size});
    ASSERT_EQ(Position().Size(), c.size);
    ASSERT_EQ(StandIn().LevelGroup(), c.level <= 5 ? 1 : c.level <= 8 ? 6 : 9);

    TGomokuComputerPlayer child;
    child.SetPosition(&Position());
    child.SetSide(1);
    child.SetLevel(10);
    child.SeedRandom(uint32_t(c.level * 100 + c.size));

    int32_t childStones = 0;
    for (int32_t turn = 0; turn < c.size * c.size && Position().State() != kGomokuGameOver; ++turn) {
        ASSERT_EQ(Position().SideToMove(), 1) << "turn " << turn;
        child.ClearMoveReady();
        ASSERT_TRUE(child.GetMove());
        const TGomokuSlot slot = child.ChosenSlot();
        Click(slot.X(), slot.Y());
        ASSERT_EQ(Position().Cell(slot.X(), slot.Y()), 1) << "turn " << turn;
        ++childStones;
        StepUntilSideToMove(1, 4000);
    }
    ASSERT_EQ(Position().State(), kGomokuGameOver);
    EXPECT_EQ(Position().StonesPlayed(1), childStones);
    EXPECT_EQ(Board().History()->UndoList().size(), size_t(Position().StonesPlayed(1) + Position().StonesPlayed(2)));
    EXPECT_EQ(Board().mGameInProgress, 0);
    EXPECT_EQ(Board().mTeacher->State(), kTeacherNoGame);
    // The result entered at bit 0 (the earlier win moved up), or the level advanced.
    const TLevelRecord& record = *module->GetLevelRecord();
    const bool childWon = Position().Winner() == 1;
    if (record.level == c.level)
        EXPECT_EQ(record.resultBits, childWon ? 3 : 2);
    else
        EXPECT_TRUE(childWon);
    for (int32_t x = 0; x < c.size; ++x)
        for (int32_t y = 0; y < c.size; ++y)
            if (StandIn().StoneAt(x, y) != 0) {
                EXPECT_NE(Position().Cell(x, y), 0) << x << "," << y;
            }
    // The game is over: a further click is refused without a change.
    const TGomokuSlot free = FreeSlotNear(0, 0);
    if (free.Kind() == kGomokuSlotOnBoard) {
        Click(free.X(), free.Y());
        EXPECT_EQ(Position().Cell(free.X(), free.Y()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GomokuWholeGamesEndToEnd,
                         testing::Values(GameCase{1, 9}, GameCase{1, 13}, GameCase{1, 18}, GameCase{6, 9}, GameCase{6, 13},
                                         GameCase{6, 18}, GameCase{9, 9}, GameCase{9, 13}, GameCase{9, 18}),
                         [](const testing::TestParamInfo<GameCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Lines" + std::to_string(info.param.size);
                         });

} // namespace
