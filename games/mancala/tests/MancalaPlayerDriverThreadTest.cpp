// The computer's search on the worker thread: the move it chooses is the synchronous search's for
// the same position, level and seed; a level-10 search under way is stopped within a node by an
// undo, by the side being paused, by leaving the screen and by quitting, leaving no thread and
// playing no late move. The thread sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/foundation/Random.h"
#include "engine/stage/Scene.h"
#include "framework/InputController.h"
#include "framework/SearchWorker.h"
#include "framework/tests/support/SearchLatches.h"
#include "platform/base/Clock.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_driver_thread_test {

using mancala_test::MancalaScreen;
using Counts = std::array<int32_t, kMancalaBoardLocations>;

class MancalaDriverThreadTest : public MancalaScreen {
protected:
    void SetUp() override {
        MancalaScreen::SetUp();
        Open();
    }
    // A one-player game at `level` with `stones` per pit, the computer on side 2 and paused.
    TMancalaPlayerDriver& StartGame(int16_t level, int32_t stones) {
        Confirm(level, stones);
        Board().InitializePlayers(0);
        return *Board().Driver();
    }
    // Begins the choice and polls the worker (the clock stands still meanwhile) until it has
    // finished.
    TComputerPlayerDriver::TChoice Choose(TMancalaPlayerDriver& driver) {
        TComputerPlayerDriver::TChoice choice = driver.BeginChoice(2);
        while (choice == TComputerPlayerDriver::TChoice::Running)
            choice = driver.FinishChoice();
        return choice;
    }
    size_t Moves() { return Board().History()->UndoList().size(); }

    // The ticks look at the worker without waiting for it, as in the program.
    ScopedSearchWorkerWaits peek{false};
};

TEST_F(MancalaDriverThreadTest, TheWorkerChoosesTheMoveOfTheSynchronousSearch) {
    struct Case {
        Counts counts;
        int16_t level;
        int32_t leafBudget; // bounds level 10 under the still clock
    };
    const Case cases[] = {
        {{3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0}, 1, 0},         {{3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0}, 4, 0},
        {{0, 4, 4, 4, 4, 4, 1, 3, 3, 0, 4, 4, 4, 1}, 7, 0},         {{7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 0}, 9, 0},
        {{7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 0}, 10, 200000},   {{0, 9, 1, 8, 0, 8, 10, 2, 0, 11, 9, 0, 8, 18}, 10, 200000},
        {{1, 0, 0, 2, 0, 1, 30, 0, 3, 0, 0, 1, 1, 45}, 10, 200000},
    };
    TMancalaPlayerDriver& driver = StartGame(10, 7);
    TMancalaSearch& search = *driver.Search(2);
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 77u}) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << " seed " << seed << " first pit " << c.counts[0]);
            Position().SetUp(c.counts, kMancalaPlayer2ToMove);

            TMancalaSearch alone([] { return false; });
            alone.SetSide(2);
            alone.SetLevel(c.level);
            alone.SetLeafBudget(c.leafBudget);
            TMancalaPosition copy(Position());
            alone.SetPosition(&copy);
            RandomSeedWith(seed);
            ASSERT_TRUE(alone.GetMove());
            const TRandomState after = SaveRandomState();

            search.SetLevel(c.level);
            search.SetLeafBudget(c.leafBudget);
            search.ClearMoveReady();
            RandomSeedWith(seed);
            ASSERT_EQ(Choose(driver), TComputerPlayerDriver::TChoice::Move);
            EXPECT_EQ(driver.MoveToPlay().from, alone.Chosen().from);
            EXPECT_EQ(search.NodeCount(), alone.NodeCount());
            // The main thread's generator goes on from where the search left it.
            const TRandomState now = SaveRandomState();
            EXPECT_EQ(0, std::memcmp(&now, &after, sizeof now));
        }
    }
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
}

// A level-10 game at seven stones after the child's first move: the computer's search runs on the
// worker, held by the probe at a node well inside its work until its stop flag is raised, so the
// test meets it under way however fast the machine runs it.
class MancalaDriverCancelTest : public MancalaDriverThreadTest {
protected:
    TMancalaPlayerDriver& StartHeldSearch() {
        Confirm(10, 7);
        Pane().JudgeClick(2);
        TMancalaPlayerDriver& driver = *Board().Driver();
        EXPECT_EQ(Position().SideToMove(), 2);
        EXPECT_EQ(driver.Search(2)->Level(), 10);
        driver.Search(2)->SetNodeObserver(probe.Observer(driver.StopFlag()));
        for (int i = 0; i < 400 && !driver.IsChoosing(); ++i)
            Step(25);
        EXPECT_TRUE(driver.IsChoosing());
        EXPECT_TRUE(probe.WaitUntilHeld()) << "the search reached its node";
        return driver;
    }
    framework_testing::TSearchStopProbe probe{5000};
};

TEST_F(MancalaDriverCancelTest, TheFramesRunWhileTheWorkerSearches) {
    TMancalaPlayerDriver& driver = StartHeldSearch();
    ASSERT_FALSE(HasFailure());
    Step(250);
    EXPECT_TRUE(driver.IsChoosing()) << "ten frames have run while the search goes on";
    EXPECT_EQ(TSearchWorker::LiveThreads(), 1);
    driver.CancelChoice();
    EXPECT_TRUE(probe.StopSeen());
}

// The ways out of the computer's turn while its search runs: each raises the search's stop flag,
// and the search enters no node after it; no thread is left and no late move played.
class MancalaWayOutTest : public MancalaDriverCancelTest, public testing::WithParamInterface<framework_testing::TSearchWayOut> {};

TEST_P(MancalaWayOutTest, StopsALevel10SearchWithinANode) {
    TMancalaPlayerDriver& driver = StartHeldSearch();
    ASSERT_FALSE(HasFailure());
    const size_t moves = Moves();

    bool screenStays = true;
    switch (GetParam()) {
    case framework_testing::TSearchWayOut::Undo:
        // The bar's undo button: the history takes the child's move back.
        Pane().OnCommand(kUndoCommand, 0);
        EXPECT_EQ(Moves(), moves - 1);
        break;
    case framework_testing::TSearchWayOut::Pause: Board().PausePlay(); break;
    case framework_testing::TSearchWayOut::LeaveTheScreen:
        Close();
        screenStays = false;
        break;
    case framework_testing::TSearchWayOut::Quit:
        // The program's end: the application ends the scene, which deletes the screen it holds.
        gCurrentActivity = game.release();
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
    const size_t after = Moves();
    Step(5000);
    EXPECT_EQ(Moves(), after) << "no late move";
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_FALSE(driver.Search(2)->IsMoveReady());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, MancalaWayOutTest, testing::ValuesIn(framework_testing::kSearchWaysOut),
                         [](const auto& info) { return framework_testing::SearchWayOutName(info.param); });

} // namespace mancala_driver_thread_test
