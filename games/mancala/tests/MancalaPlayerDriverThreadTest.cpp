// The computer's search on the worker thread: the move it chooses is the synchronous search's for
// the same position, level and seed; a search under way is cancelled by a game message (an undo),
// by the side being paused and by leaving the screen, leaving no thread and playing no late move.
// The thread sanitizer runs these (make tsan-test).

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/foundation/Random.h"
#include "framework/SearchWorker.h"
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

// A level 10 search at seven stones with the clock standing still runs for a long while: long
// enough to be caught under way.
class MancalaDriverCancelTest : public MancalaDriverThreadTest {
protected:
    TMancalaPlayerDriver& StartSearch() {
        TMancalaPlayerDriver& driver = StartGame(10, 7);
        driver.ActivateSide(2);
        Position().SetUp({7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 0}, kMancalaPlayer2ToMove);
        mMovesBefore = Moves();
        for (int i = 0; i < 20 && !driver.IsChoosing(); ++i) {
            session.Clock().Advance(25);
            frame.Run();
        }
        EXPECT_TRUE(driver.IsChoosing());
        return driver;
    }
    // A while of frames with the clock moving on: a late move would be played here.
    void RunOn() {
        for (int i = 0; i < 200; ++i) {
            session.Clock().Advance(25);
            frame.Run();
            RunDeferredCalls();
        }
    }
    size_t mMovesBefore = 0;
};

TEST_F(MancalaDriverCancelTest, TheFramesRunWhileTheWorkerSearches) {
    TMancalaPlayerDriver& driver = StartSearch();
    for (int i = 0; i < 10; ++i) {
        session.Clock().Advance(25);
        frame.Run();
    }
    EXPECT_TRUE(driver.IsChoosing()) << "ten frames have run while the search goes on";
    EXPECT_EQ(TSearchWorker::LiveThreads(), 1);
    driver.CancelChoice();
}

TEST_F(MancalaDriverCancelTest, AnUndoCancelsTheSearch) {
    TMancalaPlayerDriver& driver = StartSearch();
    // The history's replay replaces the position with a class 5 message, as an undo does.
    TMancalaPosition earlier;
    earlier.SetUp({7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 0}, kMancalaPlayer1ToMove);
    Position().SetPosition(earlier);
    EXPECT_FALSE(driver.IsChoosing());
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_FALSE(driver.Search(2)->IsMoveReady());
    RunOn();
    EXPECT_EQ(Moves(), mMovesBefore) << "no late move";
}

TEST_F(MancalaDriverCancelTest, PausingTheSideCancelsTheSearch) {
    TMancalaPlayerDriver& driver = StartSearch();
    Board().PausePlay();
    EXPECT_FALSE(driver.IsChoosing());
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    RunOn();
    EXPECT_EQ(Moves(), mMovesBefore);
    EXPECT_EQ(driver.mMoveReady, 0);
}

TEST_F(MancalaDriverCancelTest, LeavingTheScreenCancelsTheSearch) {
    StartSearch();
    Close();
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    RunOn();
}

} // namespace mancala_driver_thread_test
