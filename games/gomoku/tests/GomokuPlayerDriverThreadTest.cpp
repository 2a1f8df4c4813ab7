// The computer's choice on the worker thread: the stone it chooses is the synchronous player's for
// the same position, level and seed, and a new game while it chooses cancels the choice. The
// thread sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/SearchWorker.h"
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

} // namespace
