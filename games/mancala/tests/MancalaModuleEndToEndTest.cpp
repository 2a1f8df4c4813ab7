// The Mancala screen headless, end to end: it opens as a first visit, the options start a game, the
// child and the computer play through the board, the game is saved and opened again where it
// stood, and played on to its end.

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "games/mancala/MancalaHistory.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_module_end_to_end_test {

using mancala_test::MancalaScreen;

class MancalaModuleEndToEnd : public MancalaScreen {
protected:
    // Plays until the game is over: the child takes the first legal pit on its turn, the computer
    // plays through its driver. Returns the number of child moves; stops after `childMoves` of them
    // when that is not negative.
    int32_t Play(int32_t childMoves = -1) {
        int32_t made = 0;
        for (int32_t guard = 0; guard < 4000 && Position().State() != kMancalaGameOver; ++guard) {
            const int32_t childSide = Board().mComputerSide == 1 ? 2 : 1;
            if (Position().SideToMove() == childSide && Board().GetVOMState() == kVOMStateIdle) {
                if (childMoves >= 0 && made == childMoves)
                    return made;
                Pane().JudgeClick(FirstLegalPit());
                ++made;
            }
            Step(100);
        }
        return made;
    }
};

TEST_F(MancalaModuleEndToEnd, OpensPlaysSavesResumesAndFinishes) {
    TMancalaGame& opened = Open();
    // A first visit: no game, the options panel is due once the characters are idle.
    ASSERT_NE(opened.Board(), nullptr);
    EXPECT_EQ(opened.Advisor(), nullptr);
    EXPECT_EQ(opened.StartState(), kStartStateNoGame);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandOptions);
    EXPECT_FALSE(Board().IsGameInProgress());

    Confirm(1, 4);
    ASSERT_NE(game->Advisor(), nullptr);
    EXPECT_EQ(Position().StonesPerPit(), 4);
    EXPECT_EQ(Position().Count(0), 4);

    EXPECT_EQ(Play(3), 3);
    ASSERT_NE(Position().State(), kMancalaGameOver);
    Step(4000); // the computer answers the third move
    ASSERT_EQ(Position().SideToMove(), 1);
    EXPECT_TRUE(Board().IsGameInProgress());
    const auto before = mancala_test::CountsOf(Position());
    const auto history = Board().History()->UndoList();
    ASSERT_GE(history.size(), 6u);

    game->SetSaveAnswer(kSaveAnswerSave);
    game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
    ASSERT_TRUE(Saved());
    Close();

    Open();
    ASSERT_NE(game->Advisor(), nullptr);
    EXPECT_TRUE(game->HasBoardFlag());
    EXPECT_EQ(mancala_test::CountsOf(Position()), before);
    EXPECT_EQ(Board().History()->UndoList(), history);
    EXPECT_EQ(Position().StonesPerPit(), 4);
    EXPECT_EQ(game->GetLevelRecord()->level, 1);
    EXPECT_EQ(Pane().Syncs(), 1);

    Play();
    EXPECT_EQ(Position().State(), kMancalaGameOver);
    EXPECT_FALSE(Board().IsGameInProgress());
    Close();
}

// Whole games against the computer at a level and a number of stones, the child choosing its pits
// with a seeded generator; every clock reading is a millisecond, so each search spends its think
// time as it would.
class MancalaWholeGame : public mancala_test::MancalaScreen, public testing::WithParamInterface<std::tuple<int16_t, int32_t>> {};

TEST_P(MancalaWholeGame, PlaysToTheEndThroughTheBoard) {
    const auto [level, stones] = GetParam();
    Open();
    Confirm(level, stones);
    std::mt19937 pick(uint32_t(level * 100 + stones));
    mancala_test::SteppingClock stepping(timeGetTime(), 1);
    int32_t childMoves = 0;
    for (int32_t i = 0; i < 2'000'000 && Position().State() != kMancalaGameOver; ++i) {
        if (Position().SideToMove() == 1 && Board().GetVOMState() == kVOMStateIdle && !Board().BlocksRandomActions()) {
            std::vector<int32_t> legal;
            for (int32_t pit = 0; pit < 6; ++pit)
                if (Position().Count(pit) > 0)
                    legal.push_back(pit);
            ASSERT_FALSE(legal.empty());
            Pane().JudgeClick(legal[pick() % legal.size()]);
            ++childMoves;
        }
        frame.Run();
        RunDeferredCalls();
    }
    ASSERT_EQ(Position().State(), kMancalaGameOver);
    EXPECT_GT(childMoves, 0);
    int32_t total = 0;
    for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
        total += Position().Count(location);
    EXPECT_EQ(total, 12 * stones);
    const auto& list = Board().History()->UndoList();
    EXPECT_TRUE(TMancalaHistory::ReplayMatches(std::vector<TMancalaHistoryEntry>(list.begin(), list.end()), stones));
    EXPECT_FALSE(Board().IsGameInProgress());
    EXPECT_EQ(Board().mTeacher->State(), kTeacherNoGame);
    // The result went into the level record: the latest bit is the child's win.
    EXPECT_EQ(game->GetLevelRecord()->resultBits & 1, Position().GetWinner() == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(LevelsAndStones, MancalaWholeGame,
                         testing::Combine(testing::Values(int16_t(1), int16_t(6), int16_t(9)), testing::Values(3, 7)));

} // namespace mancala_module_end_to_end_test
