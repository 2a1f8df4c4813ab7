// The computer's choice on the worker thread: the stone it chooses is the synchronous player's for
// the same position, level and seed; a new game while it chooses cancels the choice, and so do an
// undo, a pause, leaving the screen and quitting, each by the choice's stop flag. The thread
// sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/stage/Scene.h"
#include "framework/InputController.h"
#include "framework/SearchWorker.h"
#include "framework/tests/support/SearchLatches.h"
#include "games/gomoku/GomokuHistory.h"
#include "games/gomoku/tests/support/GomokuModuleFixture.h"

namespace {

class GomokuDriverThreadTest : public gomoku_testing::GomokuModuleTest {
protected:
    void SetUp() override {
        GomokuModuleTest::SetUp();
        Open();
    }
    ScopedSearchWorkerWaits peek{false}; // as in the program
};

TEST_F(GomokuDriverThreadTest, TheWorkerChoosesTheStoneOfTheSynchronousPlayer) {
    Choose({1, 0, 0, 0, 9});
    Click(7, 7);
    TGomokuPlayerDriver& driver = *Board().Driver();
    TGomokuComputerPlayer& player = *driver.Player(2);
    using Stones = std::vector<std::pair<int32_t, int32_t>>; // placed in turn, side 1 first
    const Stones positions[] = {
        {{7, 7}},
        {{7, 7}, {8, 8}, {6, 6}, {5, 5}, {7, 6}},
        {{2, 2}, {2, 3}, {3, 3}, {8, 0}, {4, 4}, {8, 1}, {5, 5}},
    };
    for (const Stones& stones : positions) {
        for (int32_t level : {1, 5, 10}) {
            for (uint32_t seed : {3u, 91u}) {
                SCOPED_TRACE(testing::Message() << stones.size() << " stones, level " << level << ", seed " << seed);
                TGomokuPosition setUp;
                setUp.SetSize(Position().Size());
                setUp.Reset();
                for (const auto& [x, y] : stones)
                    ASSERT_EQ(setUp.ApplyMove(TGomokuSlot::At(x, y)), 1);
                ASSERT_EQ(setUp.SideToMove(), 2);
                Position().Assign(setUp);

                TGomokuPosition copy(setUp);
                TGomokuComputerPlayer alone;
                alone.SetSide(2);
                alone.SetPosition(&copy);
                alone.SetLevel(level);
                alone.SeedRandom(seed);
                ASSERT_EQ(alone.GetMove(), 1);

                player.SetLevel(level);
                player.SeedRandom(seed);
                player.ClearMoveReady();
                TComputerPlayerDriver::TChoice choice = driver.BeginChoice(2);
                while (choice == TComputerPlayerDriver::TChoice::Running)
                    choice = driver.FinishChoice();
                ASSERT_EQ(choice, TComputerPlayerDriver::TChoice::Move);
                EXPECT_EQ(player.ChosenSlot(), alone.ChosenSlot());
            }
        }
    }
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
}

TEST_F(GomokuDriverThreadTest, AGameMessageWhileChoosingCancelsTheChoice) {
    Choose({1, 0, 0, 0, 9});
    Click(7, 7);
    TGomokuPlayerDriver& driver = *Board().Driver();
    driver.Player(2)->ClearMoveReady();
    driver.BeginChoice(2);
    Position().NewGame(); // a message of the position, as an undo's replay sends
    EXPECT_FALSE(driver.IsChoosing());
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
}

// The ways out of the computer's turn while its level-10 choice is under way on the worker, held
// at the latch: each raises the choice's stop flag, leaves no thread and plays no late stone.
// The choice has no nodes to stop between: it scores the board once, so a stop waits at most
// that one pass.
class GomokuWayOutTest : public GomokuDriverThreadTest, public testing::WithParamInterface<framework_testing::TSearchWayOut> {};

TEST_P(GomokuWayOutTest, StopsALevel10Choice) {
    Choose({10, 0, 0, 0, 9});
    framework_testing::TSearchLatch latch;
    Click(7, 7);
    TGomokuPlayerDriver& driver = *Board().Driver();
    ASSERT_EQ(Position().SideToMove(), 2);
    ASSERT_EQ(driver.Player(2)->Level(), 10);
    for (int i = 0; i < 400 && !driver.IsChoosing(); ++i)
        Step(25);
    ASSERT_TRUE(driver.IsChoosing());
    ASSERT_TRUE(latch.WaitUntilHeld());
    const size_t stones = Board().History()->UndoList().size();

    bool screenStays = true;
    switch (GetParam()) {
    case framework_testing::TSearchWayOut::Undo:
        // The bar's undo button: the history takes the child's stone back.
        Controller().OnCommand(kUndoCommand, 0);
        EXPECT_EQ(Board().History()->UndoList().size(), stones - 1);
        break;
    case framework_testing::TSearchWayOut::Pause: Board().PausePlay(); break;
    case framework_testing::TSearchWayOut::LeaveTheScreen:
        module->Deactivate();
        module.reset();
        screenStays = false;
        break;
    case framework_testing::TSearchWayOut::Quit:
        // The program's end: the application ends the scene, which deletes the screen it holds.
        gCurrentActivity = module.release();
        scene.End();
        screenStays = false;
        break;
    }

    EXPECT_EQ(latch.StoppedWhileHeld(), 1) << "the stop flag was raised";
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    if (!screenStays)
        return;
    EXPECT_FALSE(driver.IsChoosing());
    const size_t after = Board().History()->UndoList().size();
    Step(5000);
    EXPECT_EQ(Board().History()->UndoList().size(), after) << "no late stone";
    EXPECT_EQ(driver.mMoveReady, 0);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, GomokuWayOutTest, testing::ValuesIn(framework_testing::kSearchWaysOut),
                         [](const auto& info) { return framework_testing::SearchWayOutName(info.param); });

} // namespace
