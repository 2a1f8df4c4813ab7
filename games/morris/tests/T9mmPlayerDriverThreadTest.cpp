// The computer's search on the worker thread: the move it chooses is the synchronous search's for
// the same position, level and random state; a move announced while it searches cancels the
// search, and a level-10 search under way is stopped within a node by an undo, a pause, leaving
// the screen and quitting. The thread sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/foundation/Random.h"
#include "engine/stage/Scene.h"
#include "framework/InputController.h"
#include "framework/SearchWorker.h"
#include "framework/tests/support/SearchLatches.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MakePosition;

class T9mmDriverThreadTest : public morris_test::MorrisModuleTest {
protected:
    ScopedSearchWorkerWaits peek{false}; // as in the program
};

// Level 10's answer to the child's first man enters 245 nodes uncancelled; the probe holds it
// inside its deeper iteration.
constexpr int64_t kHeldNode = 100;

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

// The ways out of the computer's turn while its level-10 search runs on the worker, held by the
// probe at a node inside its work until its stop flag is raised: each raises the flag, and the
// search enters no node after it; no thread is left and no late move played.
class T9mmWayOutTest : public T9mmDriverThreadTest, public testing::WithParamInterface<framework_testing::TSearchWayOut> {};

TEST_P(T9mmWayOutTest, StopsALevel10SearchWithinANode) {
    Open();
    StartGame(10);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    T9mmPlayerDriver& driver = *Board().Driver();
    ASSERT_EQ(driver.Search(2)->GetLevel(), 10);
    framework_testing::TSearchStopProbe probe(kHeldNode);
    driver.Search(2)->SetNodeObserver(probe.Observer(driver.StopFlag()));
    for (int i = 0; i < 400 && !driver.IsChoosing(); ++i)
        Run(50);
    ASSERT_TRUE(driver.IsChoosing());
    ASSERT_TRUE(probe.WaitUntilHeld()) << "the search reached its node";
    const size_t moves = Board().History()->UndoList().size();

    bool screenStays = true;
    switch (GetParam()) {
    case framework_testing::TSearchWayOut::Undo:
        // The bar's undo button: the history takes the child's placement back.
        Pane().OnCommand(kUndoCommand, 0);
        EXPECT_EQ(Board().History()->UndoList().size(), moves - 1);
        break;
    case framework_testing::TSearchWayOut::Pause: Board().PausePlay(); break;
    case framework_testing::TSearchWayOut::LeaveTheScreen:
        Close();
        screenStays = false;
        break;
    case framework_testing::TSearchWayOut::Quit:
        // The program's end: the application ends the scene, which deletes the screen it holds.
        recorder.reset();
        gCurrentActivity = module.release();
        scene.End();
        screenStays = false;
        break;
    }

    EXPECT_TRUE(probe.StopSeen()) << "the stop flag was raised";
    EXPECT_EQ(probe.NodesAfterStop(), 0);
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    if (!screenStays)
        return;
    EXPECT_FALSE(driver.IsChoosing());
    const size_t after = Board().History()->UndoList().size();
    Run(5000);
    EXPECT_EQ(Board().History()->UndoList().size(), after) << "no late move";
    EXPECT_EQ(driver.mMoveReady, 0);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, T9mmWayOutTest, testing::ValuesIn(framework_testing::kSearchWaysOut),
                         [](const auto& info) { return framework_testing::SearchWayOutName(info.param); });

} // namespace
