// The computer's search on the worker thread: the move it chooses is the synchronous search's for
// the same position, level and random state, and a move announced while it searches cancels the
// search. The thread sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/Random.h"
#include "framework/SearchWorker.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MakePosition;

class T9mmDriverThreadTest : public morris_test::MorrisModuleTest {
protected:
    ScopedSearchWorkerWaits peek{false}; // as in the program
};

TEST_F(T9mmDriverThreadTest, TheWorkerChoosesTheMoveOfTheSynchronousSearch) {
    struct Case {
        const char* points;
        int32_t state;
        int32_t hand1, hand2;
    };
    const Case cases[] = {
        {"x....... ........ ........", k9mmPlayer2Place, 8, 9},
        {"x.x.x... .o.o.o.. ........", k9mmPlayer2Place, 6, 6},
        {"x.x..... ........ oo......", k9mmPlayer2Place, 7, 7},
        {"xx.x.o.o oo.x.x.. .o.x...o", k9mmPlayer2Move, 0, 0},
    };
    for (int16_t level : {1, 6, 10}) {
        Open();
        StartGame(level);
        ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
        T9mmPlayerDriver& driver = *Board().Driver();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << level << " " << c.points);
            Position().Assign(MakePosition(c.points, c.state, c.hand1, c.hand2));
            const TRandomState start = SaveRandomState();

            T9mmSearch alone;
            alone.SetClickProbe([] { return false; });
            alone.SetSide(2);
            alone.SetLevel(level);
            T9mmPosition copy(Position());
            alone.SetPosition(&copy);
            ASSERT_EQ(alone.ChooseMove(Position().GetPlayerTwoMoves()), 1);
            const TRandomState after = SaveRandomState();

            RestoreRandomState(start);
            TComputerPlayerDriver::TChoice choice = driver.BeginChoice(2);
            while (choice == TComputerPlayerDriver::TChoice::Running)
                choice = driver.FinishChoice();
            ASSERT_EQ(choice, TComputerPlayerDriver::TChoice::Move);
            EXPECT_EQ(driver.MoveToPlay(), alone.GetBestMove());
            const TRandomState now = SaveRandomState();
            EXPECT_EQ(0, std::memcmp(&now, &after, sizeof now)) << "the generator goes on from the search's draws";
        }
    }
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
}

TEST_F(T9mmDriverThreadTest, AMoveAnnouncedWhileSearchingCancelsTheSearch) {
    Open();
    StartGame(10);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    T9mmPlayerDriver& driver = *Board().Driver();
    Position().Assign(MakePosition("x.x.x... .o.o.o.. ........", k9mmPlayer2Place, 6, 6));
    driver.BeginChoice(2);
    Position().SetPosition(MakePosition("x.x.x... .o.o.o.. ........", k9mmPlayer2Place, 6, 6)); // an undo's replay
    EXPECT_FALSE(driver.IsChoosing());
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
}

} // namespace
