// The computer-player driver's protocol on the virtual clock: a move found while the screen
// animates waits for its play time and for the end of the blocking; the thinking cursor shows
// while the move is chosen and the arrow when it is played; with no side of its own (two players)
// the driver never moves; undo drops a ready move through the current-driver global; a choice
// held at a test's latch ends only once the latch opens, and a cancel lets it go.

#include <gtest/gtest.h>

#include <vector>

#include "engine/stage/Task.h"
#include "entities/BoardLink.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/SearchWorker.h"
#include "framework/WorldTaskLists.h"
#include "framework/tests/support/SearchLatches.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Cursor.h"
#include "platform/user/Window.h"

namespace {

class BlockingBoard : public TBoardLink {
public:
    int32_t BlocksRandomActions() override { return blocked; }
    int32_t blocked = 0;
};

struct Played {
    int16_t side;
    uint32_t at;
    friend bool operator==(const Played&, const Played&) = default;
};

// A driver over a scripted game: the side to move, whether a move is found and the moves played.
class ScriptedDriver : public TComputerPlayerDriver {
public:
    int32_t Run() override { return RunProtocol(); }
    int16_t SideToMove() override { return sideToMove; }
    int32_t MoveDelay() override { return delay; }
    bool ChooseMove(int16_t side) override {
        chooseCalls.push_back(side);
        cursorWhileChoosing = GetCursor();
        return findsMove;
    }
    void PlayMove(int16_t side) override {
        played.push_back({side, timeGetTime()});
        sideToMove = side == 1 ? 2 : 1;
    }
    int32_t IsOnePlayerGame() override { return onePlayer; }
    int32_t SideMovesAgain(int16_t) override { return movesAgain; }

    int16_t sideToMove = 1;
    int32_t delay = 3000;
    bool findsMove = true;
    int32_t onePlayer = 1;
    int32_t movesAgain = 0;
    std::vector<int16_t> chooseCalls;
    std::vector<Played> played;
    HCURSOR cursorWhileChoosing = nullptr;
};

class Driver : public testing::Test {
protected:
    void SetUp() override {
        platform::CursorFrame frame;
        frame.width = frame.height = 1;
        frame.argb = {0xFF000000u};
        platform::CursorImage image;
        image.frames.push_back(frame);
        platform::RegisterCursorResource(kThinkingCursorId, platform::CreateImageCursor(image));
        PublishWorldTaskLists({nullptr, nullptr, nullptr, &players});
    }
    void TearDown() override { PublishWorldTaskLists({}); }

    // Runs the player list every 25 ms frame until `ms` have passed.
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            players.Run();
        }
    }
    uint32_t Now() { return session.Clock().NowMs(); }

    platform::HeadlessSession session{10000};
    TTaskList players{0, false, false, nullptr};
    BlockingBoard board;
    ScopedBoardLink boardLink{&board};
};

TEST_F(Driver, IsAFiftyMillisecondTaskInThePlayerListAndTheCurrentDriver) {
    auto* driver = new ScriptedDriver;
    EXPECT_EQ(driver->Interval(), 50);
    EXPECT_TRUE(players.Contains(driver));
    EXPECT_TRUE(driver->IsOwned());
    EXPECT_EQ(CurrentComputerPlayerDriver(), driver);
    EXPECT_EQ(driver->mMayThink, 1);
    EXPECT_EQ(driver->mActive + driver->mThinking + driver->mSide1 + driver->mSide2 + driver->mMoveReady, 0);
    players.Drop(driver);
    EXPECT_EQ(CurrentComputerPlayerDriver(), nullptr);
}

TEST_F(Driver, AReadyMoveWaitsForItsPlayTimeAndTheEndOfBlocking) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    Step(50);
    const uint32_t chosenAt = Now();
    ASSERT_EQ(driver->chooseCalls, std::vector<int16_t>{1});
    EXPECT_EQ(driver->cursorWhileChoosing, platform::CursorResource(kThinkingCursorId));
    EXPECT_EQ(driver->mMoveReady, 1);
    EXPECT_EQ(driver->mReadySide, 1);
    EXPECT_EQ(driver->mMayThink, 0);
    EXPECT_EQ(driver->mPlayTime, chosenAt + 3000);

    // The screen animates from before the play time until well after it.
    Step(2000);
    board.blocked = 1;
    Step(3000);
    EXPECT_TRUE(driver->played.empty());
    EXPECT_EQ(driver->mMoveReady, 1);

    board.blocked = 0;
    const uint32_t unblockedAt = Now();
    Step(100);
    ASSERT_EQ(driver->played.size(), 1u);
    EXPECT_EQ(driver->played[0].side, 1);
    EXPECT_GT(driver->played[0].at, unblockedAt);
    EXPECT_LE(driver->played[0].at, unblockedAt + 75);
    EXPECT_EQ(driver->mMoveReady, 0);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    // One player: the driver waits for the child's move before thinking again.
    EXPECT_EQ(driver->mMayThink, 0);
    players.Drop(driver);
}

TEST_F(Driver, WithoutBlockingTheMoveIsPlayedAtItsPlayTimeNotBefore) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(2);
    driver->sideToMove = 2;
    Step(50);
    const uint32_t playTime = driver->mPlayTime;
    while (Now() + 25 < playTime)
        Step(25);
    EXPECT_TRUE(driver->played.empty());
    Step(100);
    ASSERT_EQ(driver->played.size(), 1u);
    EXPECT_GE(driver->played[0].at, playTime);
    EXPECT_LT(driver->played[0].at, playTime + 75);
    players.Drop(driver);
}

TEST_F(Driver, NoMoveFoundPutsTheArrowBackAndKeepsThinkingAllowed) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    driver->findsMove = false;
    Step(50);
    EXPECT_EQ(driver->chooseCalls.size(), 1u);
    EXPECT_EQ(driver->mMoveReady, 0);
    EXPECT_EQ(driver->mMayThink, 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    players.Drop(driver);
}

TEST_F(Driver, WithTwoPlayersNoSideIsSetAndTheDriverNeverMoves) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    for (int16_t side : {1, 2}) {
        driver->sideToMove = side;
        Step(500);
    }
    EXPECT_TRUE(driver->chooseCalls.empty());
    EXPECT_TRUE(driver->played.empty());
    players.Drop(driver);
}

TEST_F(Driver, AnInactiveDriverDoesNothing) {
    auto* driver = new ScriptedDriver;
    driver->ActivateSide(1);
    Step(5000);
    EXPECT_TRUE(driver->chooseCalls.empty());
    players.Drop(driver);
}

TEST_F(Driver, ABusySearchKeepsThinkingAndItsEndAllowsThinkingAgain) {
    struct SearchingDriver : ScriptedDriver {
        int32_t IsSearchBusy() override { return busy; }
        int32_t busy = 1;
    };
    auto* driver = new SearchingDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    driver->mMayThink = 0;
    driver->mThinking = 1;
    Step(50);
    EXPECT_EQ(driver->mSearchWasBusy, 1);
    EXPECT_EQ(driver->mThinking, 1);
    EXPECT_TRUE(driver->chooseCalls.empty());
    driver->busy = 0;
    Step(50);
    EXPECT_EQ(driver->mThinking, 0);
    EXPECT_EQ(driver->chooseCalls, std::vector<int16_t>{1});
    players.Drop(driver);
}

TEST_F(Driver, ASideThatMovesAgainKeepsThinkingAllowed) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    driver->delay = 0;
    driver->movesAgain = 1;
    Step(50);
    ASSERT_EQ(driver->played.size(), 1u);
    EXPECT_EQ(driver->mMayThink, 1);
    players.Drop(driver);
}

TEST_F(Driver, ActivatingAndDeactivatingASideSetTheFlags) {
    auto* driver = new ScriptedDriver;
    driver->mThinking = 1;
    driver->mSearchWasBusy = 1;
    driver->mMayThink = 0;
    driver->ActivateSide(2);
    EXPECT_EQ(driver->mMayThink, 1);
    EXPECT_EQ(driver->mThinking, 0);
    EXPECT_EQ(driver->mSearchWasBusy, 0);
    EXPECT_TRUE(driver->PlaysSide(2));
    EXPECT_FALSE(driver->PlaysSide(1));
    driver->mThinking = 1;
    driver->DeactivateSide(2);
    EXPECT_EQ(driver->mMayThink, 0);
    EXPECT_EQ(driver->mThinking, 0);
    EXPECT_FALSE(driver->PlaysSide(2));
    players.Drop(driver);
}

TEST_F(Driver, AMoveHeardByAnAdviserHoldsTheSearchUntilTheBoardIsIdleAgain) {
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    driver->mSearchWasBusy = 1; // left from the move before

    driver->OnMoveAnnounced(true);
    EXPECT_EQ(driver->mThinking, 1);
    EXPECT_EQ(driver->mMayThink, 0);
    EXPECT_EQ(driver->mSearchWasBusy, 0);

    // The adviser's advice plays: the board turns busy, then idle.
    driver->mSearchWasBusy = 1;
    driver->OnBoardBusyReport(1);
    EXPECT_EQ(driver->mActive, 0);
    Step(500);
    EXPECT_TRUE(driver->chooseCalls.empty());
    for (int32_t special : {2, 3}) {
        driver->OnBoardBusyReport(special);
        EXPECT_EQ(driver->mActive, 0) << "a Special's start or end is no busy report";
    }
    driver->OnBoardBusyReport(0);
    EXPECT_EQ(driver->mActive, 1);
    EXPECT_EQ(driver->mThinking, 0);
    EXPECT_EQ(driver->mMayThink, 1);
    Step(50);
    EXPECT_EQ(driver->chooseCalls, std::vector<int16_t>{1});
    players.Drop(driver);
}

TEST_F(Driver, AMoveWithoutAnAdviserLetsTheDriverThinkAtOnceUnderTheArrow) {
    auto* driver = new ScriptedDriver;
    driver->mThinking = 1;
    driver->mMayThink = 0;
    SetCursor(platform::CursorResource(kThinkingCursorId));
    driver->OnMoveAnnounced(false);
    EXPECT_EQ(driver->mThinking, 0);
    EXPECT_EQ(driver->mMayThink, 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    // An idle report with no advice held back changes nothing else.
    driver->OnBoardBusyReport(0);
    EXPECT_EQ(driver->mActive, 1);
    EXPECT_EQ(driver->mMayThink, 1);
    players.Drop(driver);
}

// A test's latch holds a choice at its start: the ticks that look at the worker find it under way
// for as long as the latch stays shut, and take its move once it opens (played at once: its time
// has long come). A cancel lets a held choice go at once, so a test never waits on a latch it
// forgot, and drops it.
TEST_F(Driver, AChoiceHeldAtALatchEndsOnlyOnceItOpensAndACancelLetsItGo) {
    ScopedSearchWorkerWaits peek{false};
    auto* driver = new ScriptedDriver;
    driver->mActive = 1;
    driver->ActivateSide(1);
    {
        framework_testing::TSearchLatch latch;
        Step(50);
        ASSERT_TRUE(driver->IsChoosing());
        Step(5000);
        EXPECT_TRUE(driver->IsChoosing());
        EXPECT_EQ(driver->mMoveReady, 0);
        latch.Open();
        ScopedSearchWorkerWaits wait{true};
        Step(50);
        EXPECT_FALSE(driver->IsChoosing());
        EXPECT_EQ(driver->chooseCalls, std::vector<int16_t>{1});
        EXPECT_EQ(driver->played.size(), 1u);
    }

    framework_testing::TSearchLatch shut;
    ASSERT_EQ(driver->BeginChoice(2), TComputerPlayerDriver::TChoice::Running);
    ASSERT_TRUE(shut.WaitUntilHeld());
    driver->CancelChoice();
    EXPECT_EQ(shut.StoppedWhileHeld(), 1);
    EXPECT_FALSE(driver->IsChoosing());
    EXPECT_EQ(TSearchWorker::LiveThreads(), 0);
    Step(5000);
    EXPECT_EQ(driver->mMoveReady, 0) << "the cancelled choice's move is dropped";
    EXPECT_EQ(driver->played.size(), 1u);
    players.Drop(driver);
}

// A two-player game makes no driver of its own: the global must not name a driver that is gone,
// and a newer driver is not cleared by an older one going.
TEST_F(Driver, TheGlobalNamesOnlyADriverThatExists) {
    auto* older = new ScriptedDriver;
    auto* newer = new ScriptedDriver;
    EXPECT_EQ(CurrentComputerPlayerDriver(), newer);
    players.Drop(older);
    EXPECT_EQ(CurrentComputerPlayerDriver(), newer);
    players.Drop(newer);
    EXPECT_EQ(CurrentComputerPlayerDriver(), nullptr);
}

} // namespace
