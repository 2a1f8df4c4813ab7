// The computer's player: the fixed 3000 ms from the start of thinking to the move at levels 1 and
// 10, the messages that drop a ready move, a click that stops the search, thinking again after an
// extra turn, and an advisor that is no longer the current one.

#include <gtest/gtest.h>

#include <memory>

#include "games/mancala/MancalaAdvisor.h"
#include "platform/base/Clock.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_player_driver_test {

using mancala_test::MancalaScreen;
using mancala_test::SteppingClock;

class MancalaDriverTest : public MancalaScreen {
protected:
    TMancalaPlayerDriver& Driver() { return *Board().Driver(); }
    size_t Moves() { return Board().History()->UndoList().size(); }
    // Runs the frame lists (and the message loop's calls) until the condition holds; false after
    // `limit` rounds.
    template <class Condition>
    bool RunUntil(Condition condition, int32_t limit = 4000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (condition())
                return true;
            session.Clock().Advance(25);
            frame.Run();
            RunDeferredCalls();
        }
        return condition();
    }
};

TEST_F(MancalaDriverTest, AtLevelOneTheMoveComesExactlyThreeSecondsAfterThinkingBegan) {
    Open();
    Confirm(1, 3);
    Pane().JudgeClick(0);
    ASSERT_TRUE(RunUntil([&] { return Driver().mMoveReady != 0; }));
    const uint32_t began = timeGetTime();
    EXPECT_EQ(Driver().mPlayTime, began + 3000);
    EXPECT_EQ(Moves(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Moves() == 2; }));
    const uint32_t played = timeGetTime();
    EXPECT_GT(played - began, 3000u);
    EXPECT_LE(played - began, 3050u);
}

TEST_F(MancalaDriverTest, AtLevelTenTheSearchCountsAgainstTheThreeSeconds) {
    Open();
    Confirm(10, 3);
    Pane().JudgeClick(0);
    ASSERT_TRUE(RunUntil([&] { return Driver().WaitsForAdvisor() || Driver().mMayThink; }));
    // From here every clock reading is a millisecond, so the search spends its think time.
    SteppingClock stepping(timeGetTime(), 1);
    bool played = false;
    for (int32_t i = 0; i < 200000 && !played; ++i) {
        frame.Run();
        RunDeferredCalls();
        played = Moves() >= 2;
    }
    ASSERT_TRUE(played);
    // The play time stays where thinking set it: its start plus 3000 ms. A search of more than
    // 3 s plays at once when it ends, within the level's think time of at most 5 s.
    const uint32_t began = Driver().mPlayTime - 3000;
    const uint32_t elapsed = timeGetTime() - began;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LE(elapsed, 5500u);
}

TEST_F(MancalaDriverTest, MessagesThatDropAReadyMove) {
    struct Case {
        int32_t classCode;
        bool drops;
    };
    const Case cases[] = {{kMancalaMsgNewGame, true},      {kMancalaMsgPositionReplaced, true},
                          {kMancalaMsgMoveAccepted, true}, {kMancalaMsgRefused, false},
                          {kMancalaMsgLift, false},        {kMancalaMsgDrop, false}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classCode);
        Confirm(1, 3);
        Pane().JudgeClick(0);
        ASSERT_TRUE(RunUntil([&] { return Driver().mMoveReady != 0; }));
        ASSERT_TRUE(Driver().Search(2)->IsMoveReady());
        Driver().OnBoardMessage(TMancalaGameMsg(2, c.classCode, 1, 0, TMancalaMove()));
        EXPECT_EQ(Driver().Search(2)->IsMoveReady(), !c.drops);
    }
}

TEST_F(MancalaDriverTest, AClickStopsTheSearchAndTheComputerThinksAgainAtTheNextTick) {
    Open();
    Confirm(10, 3);
    Board().InitializePlayers(0);
    bool clicking = true;
    Driver().Search(2)->SetClickProbe([&clicking] { return clicking; });
    Pane().JudgeClick(0);
    SteppingClock stepping(timeGetTime(), 1);
    for (int32_t i = 0; i < 300; ++i) {
        frame.Run();
        RunDeferredCalls();
    }
    EXPECT_EQ(Driver().mMoveReady, 0);
    EXPECT_TRUE(Driver().Search(2)->WasAborted());
    EXPECT_EQ(Driver().mMayThink, 1);
    EXPECT_EQ(Moves(), 1u);
    clicking = false;
    const uint32_t released = timeGetTime();
    bool played = false;
    for (int32_t i = 0; i < 200000 && !played; ++i) {
        frame.Run();
        RunDeferredCalls();
        played = Moves() >= 2;
    }
    ASSERT_TRUE(played);
    // It thought again from the first tick after the click ended, and waited its 3000 ms.
    const uint32_t began = Driver().mPlayTime - 3000;
    EXPECT_GE(began, released);
    EXPECT_LE(began - released, 200u);
    EXPECT_GE(timeGetTime() - began, 3000u);
}

TEST_F(MancalaDriverTest, AfterAnExtraTurnTheComputerThinksAgain) {
    Open();
    Confirm(1, 3);
    Pane().JudgeClick(0);
    ASSERT_TRUE(RunUntil([&] { return Driver().mMoveReady != 0; }));
    // Its own move from pit 10 ends in its store: the messages of that sowing make it think again.
    Driver().mMoveReady = 0;
    Board().VINMakeComputerMove(TMancalaMove::Pit(10), 2);
    ASSERT_EQ(Position().SideToMove(), 2);
    EXPECT_TRUE(Driver().WaitsForAdvisor() || Driver().mMayThink);
    ASSERT_TRUE(RunUntil([&] { return Moves() == 3; }));
    EXPECT_EQ(Board().History()->UndoList().back().player, 2);
}

TEST_F(MancalaDriverTest, AnAdvisorThatIsNoLongerCurrentIsNotAsked) {
    Open();
    Confirm(1, 3);
    Pane().JudgeClick(0);
    ASSERT_TRUE(RunUntil([&] { return game->Advisor()->IsPending(); }, 10));
    // Another advisor takes the current place: the module's is skipped, the computer still plays.
    {
        TMancalaAdvisor other(game.get(), 1);
        ASSERT_TRUE(RunUntil([&] { return Moves() == 2; }));
        EXPECT_TRUE(game->Advisor()->IsPending());
    }
    // The module deletes its advisor when the screen is left; the board and the driver live on.
    RunUntil([&] { return Position().SideToMove() == 1; });
    Pane().JudgeClick(FirstLegalPit());
    game->OnDeactivated();
    EXPECT_EQ(game->Advisor(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return Position().SideToMove() == 1 || Position().State() == kMancalaGameOver; }));
}

} // namespace mancala_player_driver_test
