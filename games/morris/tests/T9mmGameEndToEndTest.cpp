// The Morris screen headless with the scene-less play pane: the first visit opens with no game and
// asks for the options; a game against the computer is played through the board with the child's
// moves chosen by a search, saved in the middle, opened again from the save (the men put back in
// place from the history) and played to its end. No response tables are loaded, so the computer's
// men are shown only after the load.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/foundation/Random.h"
#include "entities/CharacterGameState.h"
#include "entities/EnumIds.h"
#include "entities/VOMEvent.h"
#include "framework/Teacher.h"
#include "games/morris/T9mmSearch.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::kMorrisSavePath;
using morris_test::MorrisModuleTest;

class T9mmGameEndToEnd : public MorrisModuleTest {
protected:
    // The owners of the 24 points, the hands, the lost piles and the state.
    std::array<int32_t, k9mmLocationCount + 1> Snapshot() {
        std::array<int32_t, k9mmLocationCount + 1> s{};
        for (int32_t i = 0; i < k9mmLocationCount; ++i)
            s[size_t(i)] = Position().GetLocation(i);
        s[k9mmLocationCount] = Position().GetState();
        return s;
    }
    // The stand-in's men agree with the rules' points.
    void ExpectSceneMatchesRules() {
        for (int32_t p = 0; p < k9mmPointCount; ++p)
            EXPECT_EQ(Pane().SceneOwner(p), Position().GetLocation(p)) << "point " << p;
    }
    bool ChildToMove() {
        const int32_t side = Position().GetSideToMove();
        return side != 0 && side != Board().mComputerSide && !Board().mComputersTurn && Board().mPlayersCreated;
    }
    // The child's move as a search of `level` chooses it, clicked on the board.
    void ChildPlays(int32_t level) {
        T9mmSearch search;
        search.SetSide(Position().GetSideToMove());
        search.SetLevel(level);
        search.SetPosition(&Position());
        search.SetClickProbe([] { return false; });
        ASSERT_EQ(search.ChooseMove(Position().GetPlayerTwoMoves()), 1);
        ASSERT_EQ(Pane().ClickMove(search.GetBestMove()), 1)
            << "the board refused " << search.GetBestMove().from << "->" << search.GetBestMove().to;
    }
    // Plays until `wholeMoves` more moves are in the history or the game ends.
    void PlayMoves(int32_t childLevel, size_t wholeMoves) {
        const size_t target = Board().History()->UndoList().size() + wholeMoves;
        for (int32_t guard = 0; guard < 20000; ++guard) {
            if (Position().IsGameOver() || Board().History()->UndoList().size() >= target)
                return;
            if (ChildToMove())
                ChildPlays(childLevel);
            else
                Run(50);
        }
        FAIL() << "the game stood still";
    }
};

TEST_F(T9mmGameEndToEnd, AFirstVisitOpensWithNoGameAndAsksForTheOptions) {
    T9mmGame& game = Open();
    EXPECT_EQ(game.StartState(), kStartStateNoGame);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandOptions);
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
    EXPECT_EQ(Pane().scenesCreated, 1);
    EXPECT_EQ(Pane().Board9mm(), &Board());
    EXPECT_EQ(game.GetLevelRecord()->level, 1);
    EXPECT_EQ(CurrentCharacterModule(), &game);
    // Levels 1-5: the Albatross on the screen and the Maiden off it.
    ASSERT_NE(game.FindCharacter(k9mmAlbatross), nullptr);
    ASSERT_NE(game.FindCharacter(k9mmMaiden), nullptr);
    EXPECT_EQ(game.FindCharacter(k9mmViking), nullptr);
    Run(200);
    EXPECT_TRUE(recorder->Saw(kEMNoGame));
}

TEST_F(T9mmGameEndToEnd, TheChildAndTheComputerPlayThroughTheBoardSaveResumeAndFinish) {
    RandomSeedWith(7);
    Open();
    StartGame(1);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);

    // The child's first placement makes the players; the computer answers without any busy report.
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, k9mmWholeMove)), 1);
    EXPECT_EQ(Board().mComputerSide, 2);
    ASSERT_NE(Board().Driver(), nullptr);
    Run(1850);
    EXPECT_EQ(Position().GetHand(2), 9) << "level 1 waits 1900 ms";
    Run(200);
    EXPECT_EQ(Position().GetHand(2), 8);

    PlayMoves(8, 14);
    ASSERT_FALSE(Position().IsGameOver());

    // Saved with the board, as the child chose, then opened again.
    module->SetSaveAnswer(kSaveAnswerSave);
    module->SaveGame(kSavedGameCreator, kSavedGameType, k9mmSaveFileName);
    ASSERT_TRUE(platform::FileExists(kMorrisSavePath));
    const auto before = Snapshot();
    const auto history = Board().History()->UndoList();
    const int16_t player = Board().mCurrentPlayer;
    Close();

    T9mmGame& again = Open();
    EXPECT_EQ(again.HasBoard(), 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Board().History()->UndoList(), history);
    EXPECT_TRUE(Board().History()->RedoList().empty());
    EXPECT_EQ(Board().mCurrentPlayer, player);
    EXPECT_EQ(Board().mComputerSide, 2);
    EXPECT_EQ(again.StartState(), kStartStatePlaying);
    ExpectSceneMatchesRules();

    PlayMoves(8, 100000);
    ASSERT_TRUE(Position().IsGameOver());
    EXPECT_EQ(Position().GetWinner(), 1);
    EXPECT_EQ(module->GetLevelRecord()->resultBits & 1, 1) << "the child's win is recorded";
    Run(500);
    EXPECT_TRUE(recorder->Saw(kGOWinByCapture) || recorder->Saw(kGOWinByBlock));
    EXPECT_EQ(Board().mGameInProgress, 0);
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
}

TEST_F(T9mmGameEndToEnd, AGameTheComputerOpenedIsSavedAndResumedWithTheComputerFirst) {
    RandomSeedWith(5);
    Open();
    StartGame(4);
    // The child asks the opponent to begin.
    Board().NewEvent(CVOMPlainEvent(kEMNoGame, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorOppMovesFirst);
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherComputerPlaces);
    Run(1700);
    ASSERT_EQ(Position().GetHand(1), 8) << "the computer placed first";
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherChildPlaces);
    PlayMoves(6, 5);
    ASSERT_FALSE(Position().IsGameOver());

    module->SetSaveAnswer(kSaveAnswerSave);
    module->SaveGame(kSavedGameCreator, kSavedGameType, k9mmSaveFileName);
    const auto before = Snapshot();
    Close();
    Open();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_EQ(Board().IsComputerFirst(), 1);
    ASSERT_NE(Board().Driver(), nullptr);
    EXPECT_TRUE(Board().Driver()->PlaysSide(1));
    ExpectSceneMatchesRules();
    const bool computerToMove = Position().GetSideToMove() == 1;
    Run(100);
    EXPECT_TRUE(recorder->Saw(computerToMove ? kEMOppTurn : kEMUserTurn));
    PlayMoves(6, 6);
    EXPECT_GE(Board().History()->UndoList().size(), 12u);
}

TEST_F(T9mmGameEndToEnd, AnimationsHeldByThePaneBlockTheScreenUntilCancelled) {
    Open();
    StartGame(1);
    Pane().holdCompletions = true;
    Board().NewEvent(CVOMPlainEvent(kEMUserTurn, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorHiliteChildUnplayed);
    EXPECT_EQ(Board().BlocksRandomActions(), 1);
    EXPECT_EQ(Board().CancelResponse(k9mmBehaviorHiliteChildUnplayed), 1);
    EXPECT_EQ(Board().BlocksRandomActions(), 0);
    EXPECT_EQ(Pane().animationsFinished, 1);
    // Suspending the screen ends the animations too.
    Board().ExhibitForcedBehavior(k9mmBehaviorHiliteChildUnplayed);
    Board().SuspendEverything();
    EXPECT_EQ(Board().BlocksRandomActions(), 0);
    Board().ResumeEverything();
    EXPECT_EQ(Pane().idleSoundRestarts, 1);
}

// A whole seeded game at each level range, the child playing by a level-10 search.
class T9mmWholeGame : public T9mmGameEndToEnd, public testing::WithParamInterface<int16_t> {};

TEST_P(T9mmWholeGame, PlaysToTheEnd) {
    RandomSeedWith(11);
    Open();
    StartGame(GetParam());
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 4, k9mmWholeMove)), 1);
    PlayMoves(10, 400);
    ASSERT_TRUE(Position().IsGameOver()) << Board().History()->UndoList().size() << " moves";
    EXPECT_EQ(Board().mGameInProgress, 0);
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
    // The history replays to the final position.
    T9mmPosition replay;
    for (const T9mmHistoryEntry& e : Board().History()->UndoList())
        ASSERT_EQ(replay.TryMove(T9mmMove(e.from, e.to, k9mmWholeMove), e.player), 1);
    for (int32_t i = 0; i < k9mmLocationCount; ++i)
        EXPECT_EQ(replay.GetLocation(i), Position().GetLocation(i));
}

INSTANTIATE_TEST_SUITE_P(Levels, T9mmWholeGame, testing::Values(int16_t(1), int16_t(6), int16_t(9)));

} // namespace
