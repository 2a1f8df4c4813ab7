// The event the teacher opens a game screen with, from the board's state, the player count and
// the side to move; the shared first and last steps of a new game.

#include "framework/tests/support/BoardFixture.h"

#include "entities/EnumIds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace board_testing;

namespace opening_event_test {

// Checks which event reaches the manager's queue when a game screen opens or a new game is
// greeted. The tests set the board's state and the player count in the module's record, call one
// module method and then read the queue, the start state and the board's deferred command. Cases
// run on one board, so they flush the queue and reset the state they compare before the call.
class OpeningEventTest : public BoardFixture {};

struct OpeningCase {
    const char* name;
    int32_t inProgress;
    int32_t twoPlayer;
    int16_t computerSide;
    int32_t sideToMove;
    int32_t event;
};

// With one player the computer's turn is posted when the side to move equals the computer's side,
// as in 2 and 2 or 1 and 1. The pair 0 and 0 is also equal but means nobody is to move, and it
// must give the child's turn.
TEST_F(OpeningEventTest, TheEventFollowsTheGameThePlayersAndTheSideToMove) {
    const OpeningCase cases[] = {
        {"one player, the computer to move", 1, 0, 2, 2, kEMOppTurn},
        {"one player, the child to move", 1, 0, 2, 1, kEMUserTurn},
        {"one player, the computer first and to move", 1, 0, 1, 1, kEMOppTurn},
        {"one player, nobody to move", 1, 0, 0, 0, kEMUserTurn},
        {"two players, side 1", 1, 1, 0, 1, kEM2PPlayer1Turn},
        {"two players, side 2", 1, 1, 0, 2, kEM2PPlayer2Turn},
    };
    Install();
    MakeBoard();
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        vom->Flush();
        board->mGameInProgress = c.inProgress;
        board->mComputerSide = c.computerSide;
        module->record.twoPlayer = c.twoPlayer;
        module->SetStartState(kStartStatePlaying);
        // Set before the call, so that the check after it proves a running game defers no command.
        board->mDeferredCommand = kBoardCommandNone;

        module->PostOpeningEvent(c.sideToMove);

        EXPECT_EQ(Queued(), std::vector<int32_t>{c.event});
        EXPECT_EQ(vom->Queue().At(0)->mClass, kEventClassGame);
        EXPECT_EQ(module->StartState(), kStartStatePlaying);
        EXPECT_EQ(board->mDeferredCommand, kBoardCommandNone);
    }
}

TEST_F(OpeningEventTest, WithoutAGameTheScreenOpensOnTheOptions) {
    Install();
    MakeBoard();
    board->mGameInProgress = 0;
    module->PostOpeningEvent(1);
    EXPECT_EQ(Queued(), std::vector<int32_t>{kEMNoGame});
    // The options are left on the board as a deferred command; the call itself posts only the
    // no-game event.
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandOptions);
    EXPECT_EQ(module->StartState(), kStartStateNoGame);
}

TEST_F(OpeningEventTest, ABoardWithoutATeacherPostsNothing) {
    Install();
    MakeBoard();
    board->mTeacher = nullptr;
    // Without a game the options would be deferred, so this also shows that the teacher check
    // comes before that step.
    board->mGameInProgress = 0;
    module->PostOpeningEvent(1);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandNone);
}

TEST_F(OpeningEventTest, ANewGameMovesTheBoardToTheLevel) {
    Install();
    MakeBoard();
    module->record.level = 7;
    module->PrepareNewGame(); // this module has no manager of its own: only the board moves
    EXPECT_EQ(board->Level(), 7);
}

TEST_F(OpeningEventTest, TheGreetingOfANewGameFollowsThePlayerCount) {
    const struct {
        const char* name;
        int32_t twoPlayer;
        int32_t event;
        int32_t eventClass;
    } cases[] = {
        {"one player", 0, kSGGreeting, kEventClassGame},
        {"two players", 1, kCM2PTurnCompletePlayer2, kEventClassSpecial},
    };
    Install();
    MakeBoard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vom->Flush();
        module->record.twoPlayer = c.twoPlayer;
        // Starts from pending, so that playing afterwards must come from GreetNewGame.
        module->SetStartState(kStartStatePending);
        module->GreetNewGame();
        EXPECT_EQ(Queued(), std::vector<int32_t>{c.event});
        // The class is checked too, because the two-player greeting is posted as a special event
        // and not as a game event.
        EXPECT_EQ(vom->Queue().At(0)->mClass, c.eventClass);
        EXPECT_EQ(module->StartState(), kStartStatePlaying);
    }
    // Without a teacher nobody greets, but the game still starts.
    vom->Flush();
    board->mTeacher = nullptr;
    module->SetStartState(kStartStatePending);
    module->GreetNewGame();
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
}

} // namespace opening_event_test
