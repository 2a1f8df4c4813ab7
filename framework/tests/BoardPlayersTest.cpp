// The players the boards set up through CBoard::SetUpPlayers, with the game's driver made through
// the board's hooks, and the opening and closing of the computer's turn.

#include "framework/tests/support/BoardFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace board_testing;

namespace board_players_test {

// A driver that writes what the board asks of it.
class TRecordingDriver : public TIdleDriver {
public:
    // Side 1 sets mSide1 and any other value sets mSide2. The log entry comes last, so "driver for
    // 1 start 1" stands for a driver whose side and thinking flag are already in place.
    TRecordingDriver(TCalls& calls, int16_t side, int32_t startNow) : mCalls(calls) {
        // TPlayersBoard holds the driver in a unique_ptr and does the deleting, hence the false.
        SetOwned(false);
        mMayThink = startNow;
        (side == 1 ? mSide1 : mSide2) = 1;
        mCalls.push_back("driver for " + std::to_string(side) + " start " + std::to_string(startNow));
    }
    // The destructor writes to the log too, so the order of dropping one driver and making the
    // next can be checked. The log must therefore outlive the driver.
    ~TRecordingDriver() override { mCalls.push_back("driver gone"); }
    // The request is logged and then passed on, so the driver's side flags still change and
    // PlaysSide can be checked after the call.
    void ActivateSide(int16_t side) override {
        mCalls.push_back("activate " + std::to_string(side));
        TIdleDriver::ActivateSide(side);
    }
    void DeactivateSide(int16_t side) override {
        mCalls.push_back("deactivate " + std::to_string(side));
        TIdleDriver::DeactivateSide(side);
    }

private:
    TCalls& mCalls;
};

class TFlagTeacher : public TTestTeacher {
public:
    TFlagTeacher(CVOM* queue, TCalls& calls) : TTestTeacher(queue, calls), mCalls(calls) {}
    void SetComputerFirst(int32_t flag) override { mCalls.push_back("computer first " + std::to_string(flag)); }

private:
    // The same list that goes to the base class, so the teacher's entries and the driver's fall
    // into one sequence and their order can be compared.
    TCalls& mCalls;
};

// A board that takes the shared set-up and turn handling, with a driver of its own.
class TPlayersBoard : public TTestBoard {
public:
    TPlayersBoard(TGameModule* module, TMoveHistory* history, TCalls& calls)
            : TTestBoard(module, history, calls), mCalls(calls) {}
    // Sends the set-up to the shared code, which calls back into the three driver hooks below.
    void InitializePlayers(int32_t computerFirst) override { SetUpPlayers(computerFirst); }
    // The qualified calls run the CBoard bodies directly, whatever TTestBoard has under these
    // names.
    void ResumePlay() override { CBoard::ResumePlay(); }
    void PausePlay() override { CBoard::PausePlay(); }

    // Null until MakePlayerDriver runs, and null again after DropPlayerDriver. It is public so
    // that tests can reset it and look at the sides it plays.
    std::unique_ptr<TRecordingDriver> driver;

protected:
    TComputerPlayerDriver* PlayerDriver() override { return driver.get(); }
    void DropPlayerDriver() override { driver.reset(); }
    TComputerPlayerDriver* MakePlayerDriver(int16_t side, int32_t startNow) override {
        // The assignment builds the new driver before it destroys an old one. If the board did not
        // call DropPlayerDriver first, the log would show "driver for" ahead of "driver gone".
        driver = std::make_unique<TRecordingDriver>(mCalls, side, startNow);
        return driver.get();
    }

private:
    TCalls& mCalls;
};

class BoardPlayersTest : public BoardFixture {
protected:
    // The module, teacher and log are made first because the board is built on them, and Attach
    // comes last, once the module and the teacher are linked to the board.
    void MakePlayersBoard() {
        Install();
        module = std::make_unique<TBoardTestModule>('9mm ', calls);
        teacher = std::make_unique<TFlagTeacher>(vom.get(), calls);
        auto made = std::make_unique<TPlayersBoard>(module.get(), &history, calls);
        // Taken before the move, because board then owns the object. Both pointers name one board,
        // and players does not delete it.
        players = made.get();
        board = std::move(made);
        module->board = board.get();
        board->mTeacher = teacher.get();
        board->Attach(vom.get(), anim, 0, 0, 0, 0, 0);
    }

    TPlayersBoard* players = nullptr;
};

// One row of inputs (the word, the player count, the open turn) and the state and log entries
// expected from them.
struct SetUpCase {
    const char* name;
    int32_t computerFirst; // InitializePlayers' word
    int32_t playerCount;
    int32_t turnOpen;
    int32_t player1Computer;
    int32_t player2Computer;
    // 0 means that no side is the computer's, and then no driver is expected either.
    int16_t computerSide;
    // 1 in the rows where the computer has side 1 and the turn is open; a closed turn gives 0 even
    // when the computer is first.
    int32_t computersTurn;
    TCalls calls; // in order, from the driver's making to the teacher's notice
};

TEST_F(BoardPlayersTest, TheComputerSideDriverAndTurnFollowTheWordThePlayerCountAndTheOpenTurn) {
    // With word 1 the computer takes side 1, otherwise side 2 in a game of one. A closed turn adds
    // a "deactivate" entry between the driver's making and the teacher's flag. For word 0 with the
    // turn closed that is: driver for 2, deactivate 2, computer first 0, notify teacher.
    const SetUpCase cases[] = {
        {"computer first, turn open", 1, 1, 1, 1, 0, 1, 1, {"driver for 1 start 1", "computer first 1", "notify teacher"}},
        {"computer first, turn closed",
         1,
         1,
         0,
         1,
         0,
         1,
         0,
         {"driver for 1 start 1", "deactivate 1", "computer first 1", "notify teacher"}},
        {"child first, turn open", 0, 1, 1, 0, 1, 2, 0, {"driver for 2 start 0", "computer first 0", "notify teacher"}},
        {"child first, turn closed",
         0,
         1,
         0,
         0,
         1,
         2,
         0,
         {"driver for 2 start 0", "deactivate 2", "computer first 0", "notify teacher"}},
        {"any word but 1 is the child first",
         2,
         1,
         1,
         0,
         1,
         2,
         0,
         {"driver for 2 start 0", "computer first 0", "notify teacher"}},
        {"two children", 0, 2, 0, 0, 0, 0, 0, {"notify teacher"}},
        // The opponent asked to move first takes side 1 even in a game of two.
        {"two players, computer first", 1, 2, 1, 1, 0, 1, 1, {"driver for 1 start 1", "computer first 1", "notify teacher"}},
    };
    MakePlayersBoard();
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One board serves all the rows, so the last row's players and driver go first. This has
        // to precede calls.clear(), or "driver gone" would show up in this row's log.
        players->DeletePlayers();
        players->driver.reset();
        board->mPlayerCount = c.playerCount;
        board->mTurnOpen = c.turnOpen;
        board->mComputerSide = 2; // left from an earlier game
        // Stale on purpose, like the side above: the row with two children expects both to come
        // back as 0, so the set-up has to write them even when it makes no driver.
        board->mComputersTurn = 1;
        board->mGameInProgress = 0;
        board->mPlayersCreated = 0;
        calls.clear();

        board->InitializePlayers(c.computerFirst);

        EXPECT_EQ(calls, c.calls);
        ASSERT_NE(board->GetPlayer(1), nullptr);
        ASSERT_NE(board->GetPlayer(2), nullptr);
        EXPECT_EQ(board->GetPlayer(1)->IsComputer(), c.player1Computer);
        EXPECT_EQ(board->GetPlayer(2)->IsComputer(), c.player2Computer);
        EXPECT_EQ(board->mComputerSide, c.computerSide);
        EXPECT_EQ(board->mComputersTurn, c.computersTurn);
        EXPECT_EQ(players->driver != nullptr, c.computerSide != 0);
        EXPECT_EQ(board->mGameInProgress, 1);
        EXPECT_EQ(board->mPlayersCreated, 1);
    }
}

TEST_F(BoardPlayersTest, SettingUpAgainDropsTheOldDriverBeforeMakingTheNew) {
    MakePlayersBoard();
    board->mPlayerCount = 1;
    // The first set-up makes a driver for side 2. Clearing the log after it leaves the second
    // set-up's entries alone to be compared.
    board->InitializePlayers(0);
    calls.clear();

    board->InitializePlayers(1);

    EXPECT_EQ(calls, (TCalls{"driver gone", "driver for 1 start 1", "computer first 1", "notify teacher"}));
    // Two and not four: the players of the first set-up are replaced, not added to.
    EXPECT_EQ(board->mPlayers.size(), 2u);
}

TEST_F(BoardPlayersTest, OpeningTheTurnActivatesTheComputerSideAndClosingItDeactivates) {
    MakePlayersBoard();
    board->mPlayerCount = 1;
    // A closed turn makes the set-up itself log "deactivate 2", which the clear below removes
    // before the turn is opened.
    board->mTurnOpen = 0;
    board->InitializePlayers(0); // the computer plays side 2
    board->mCurrentPlayer = 2;
    calls.clear();

    // The current player 2 is also the computer's side, so opening the turn both activates the
    // driver and marks the turn as the computer's.
    board->ResumePlay();
    EXPECT_EQ(calls, TCalls{"activate 2"});
    EXPECT_EQ(board->mTurnOpen, 1);
    EXPECT_EQ(board->mComputersTurn, 1);
    EXPECT_TRUE(players->driver->PlaysSide(2));

    calls.clear();
    board->PausePlay();
    EXPECT_EQ(calls, TCalls{"deactivate 2"});
    EXPECT_EQ(board->mTurnOpen, 0);
    EXPECT_EQ(board->mComputersTurn, 0);
    EXPECT_FALSE(players->driver->PlaysSide(2));

    // The child to move: the turn opens without being the computer's.
    board->mCurrentPlayer = 1;
    board->ResumePlay();
    EXPECT_EQ(board->mComputersTurn, 0);
}

TEST_F(BoardPlayersTest, WithTwoChildrenTheTurnOpensAndClosesWithoutADriver) {
    MakePlayersBoard();
    board->mPlayerCount = 2;
    // With two children the board's driver stays null, so opening and closing the turn must work
    // without one. Player 2 moves here, yet the turn is not the computer's because no side is.
    board->InitializePlayers(0);
    board->mCurrentPlayer = 2;
    calls.clear();

    board->ResumePlay();
    EXPECT_EQ(board->mTurnOpen, 1);
    EXPECT_EQ(board->mComputersTurn, 0);
    board->PausePlay();
    EXPECT_EQ(board->mTurnOpen, 0);
    EXPECT_TRUE(calls.empty());
}

} // namespace board_players_test
