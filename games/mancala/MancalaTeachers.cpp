/*
 * Translates Mancala game messages into teacher events and keeps the teacher's state in step with
 * the position. Both teachers handle refused moves and capture lifts in DispatchEvent and leave
 * other messages to their base class; OnMoveMade and OnGameOver supply the Mancala answers for
 * moves and endings. An event is either chosen, with its class handed back through eventClass, or
 * posted at once with the message, which lets one drop raise several. The one-player teacher must
 * also map players 1 and 2 to child and computer, and it alone uses the first-time flags and the
 * run counter.
 */
#include "games/mancala/MancalaTeachers.h"

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOMEvent.h"
#include "games/mancala/MancalaGameMsg.h"
#include "platform/base/DebugPrint.h"

namespace {

// These outlive any single teacher object, so the first-time events stay used up until
// ResetMancalaTeacherGlobals is called.
int32_t gFirstCapture = 1;
int32_t gFirstStoreBonus = 1;
// Counts drops in a row that left the same player to move; a drop that passes the turn sets it
// back to 0.
int32_t gRunCounter = 0;

// The side to move after a message's state: 1 or 2, else 0.
int32_t SideOf(int32_t state) { return state == kMancalaPlayer1ToMove || state == kMancalaPlayer2ToMove ? state : 0; }

// Results of the end of a game that name the row that ran out.
constexpr int32_t kPlayer1RowEmpty = 4;
constexpr int32_t kPlayer2RowEmpty = 5;

} // namespace

void ResetMancalaTeacherGlobals() {
    gFirstCapture = 1;
    gFirstStoreBonus = 1;
    gRunCounter = 0;
}

int32_t MancalaRunCounter() { return gRunCounter; }

// ---- one player ---------------------------------------------------------------------------------

TMancalaOnePlayerTeacher::TMancalaOnePlayerTeacher(CVOM* queue) : TOnePlayerTeacher(queue) { SetComputerFirst(2); }

// Keeps the value as given, but hands the base class only 0 or 1: the constructor's 2 is stored as
// 2 and passed on as 1.
void TMancalaOnePlayerTeacher::SetComputerFirst(int32_t flag) {
    mComputerFirstField = flag;
    TOnePlayerTeacher::SetComputerFirst(flag != 0 ? 1 : 0);
}

void TMancalaOnePlayerTeacher::PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    PostGameMsgEvent<TMancalaGameMsg>(eventId, eventClass, message);
    platform::DebugPrint("GAME EVENT: %s", gEventShortNames.Lookup(eventId));
}

// Refusals and capture lifts never reach the base class, and postNow stays as the caller set it
// for them.
void TMancalaOnePlayerTeacher::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    if (message.mClassCode == kMancalaMsgRefused)
        OnRefusedMove(message, eventClass);
    else if (message.mClassCode == kMancalaMsgCaptureLift)
        OnCapture(eventClass);
    else
        TOnePlayerTeacher::DispatchEvent(message, eventClass, postNow);
}

// The same click gets a different answer by state: the own store has one pair of events while
// starting and another on the child's turn. Combinations not listed choose nothing, yet the event
// class is still set to the clock class.
void TMancalaOnePlayerTeacher::OnRefusedMove(const TGameMsg& message, int32_t& eventClass) {
    const int32_t state = State();
    eventClass = kEventClassClock;
    switch (message.mResultCode) {
    case kMancalaNoMove:
        if (state == kTeacherNoGame)
            ChooseFirstThen(kBAClickBoard, kBAClickBoard2);
        else if (state == kTeacherComputerTurn)
            ChooseFirstThen(kOTClickBoard, kOTClickBoard2);
        break;
    // A pit of the other row and the other player's store count as the same mistake here.
    case kMancalaNotOwnPit:
    case kMancalaOpponentStore:
        if (state == kTeacherStarting)
            ChooseFirstThen(kSGClickOppSide, kSGClickOppSide2);
        else if (state == kTeacherChildTurn)
            ChooseFirstThen(kCTClickOpp, kCTClickOpp2);
        break;
    case kMancalaOwnStore:
        if (state == kTeacherStarting)
            ChooseFirstThen(kSGClickStore, kSGClickStore2);
        else if (state == kTeacherChildTurn)
            ChooseFirstThen(kCTClickStore, kCTClickStore2);
        break;
    case kMancalaOffBoard:
        if (state == kTeacherStarting)
            ChooseFirstThen(kSGClickBoard, kSGClickBoard2);
        else if (state == kTeacherChildTurn)
            ChooseFirstThen(kCTClickBackground, kCTClickBackground2);
        break;
    // The one refusal that is answered without looking at the state.
    case kMancalaEmptyPit: ChooseFirstThen(kCTClickEmptyPit, kCTClickEmptyPit2); break;
    default: break;
    }
}

// Relies on the previously chosen event to answer a capture once although its stones are lifted in
// two messages. On the second lift eventClass stays untouched.
void TMancalaOnePlayerTeacher::OnCapture(int32_t& eventClass) {
    const int32_t previous = PreviousChosenEvent();
    if (previous == kCMFirstCapture || previous == kCMChildCapture || previous == kOMCapture)
        return; // the second lift of the same capture
    eventClass = kEventClassSpecial;
    if (State() == kTeacherChildTurn) {
        // Only a capture on the child's turn uses up the flag; one by the computer leaves the
        // first-capture event available.
        if (gFirstCapture) {
            gFirstCapture = 0;
            ChooseEvent(kCMFirstCapture);
        } else {
            ChooseEvent(kCMChildCapture);
        }
    } else if (State() == kTeacherComputerTurn) {
        ChooseEvent(kOMCapture);
    }
}

// Player 1 is whoever began. With the computer first, player 1 to move means the computer's turn;
// otherwise it means the child's. Any other position state, such as stones still being
// distributed, leaves the teacher's state alone.
void TMancalaOnePlayerTeacher::FollowPosition(int32_t positionState) {
    const bool computerFirst = mComputerFirstField != 0;
    if (positionState == kMancalaPlayer1ToMove)
        ChangeState(computerFirst ? kTeacherComputerTurn : kTeacherChildTurn);
    else if (positionState == kMancalaPlayer2ToMove)
        ChangeState(computerFirst ? kTeacherChildTurn : kTeacherComputerTurn);
    else if (positionState == kMancalaGameOver)
        ChangeState(kTeacherGameOver);
}

// For a drop, the bonus events are decided before FollowPosition, because State() must still name
// the player who made the move.
void TMancalaOnePlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    switch (message.mClassCode) {
    case kMancalaMsgMoveAccepted:
        if (State() == kTeacherChildTurn)
            ChooseEvent(kCTChildMove);
        else if (State() == kTeacherComputerTurn)
            ChooseEvent(kOTOppPlacePiece);
        eventClass = kEventClassSpecial;
        break;
    case kMancalaMsgDrop:
        // Stones are still being sown, so neither the run nor the turn can be judged yet.
        if (message.mState == kMancalaDistributing)
            break;
        if (message.mState != kMancalaGameOver) {
            // SideOf gives 0 for states that name no player, which can't match player 1 or 2 and
            // therefore ends the run.
            if (SideOf(message.mState) != message.mPlayer) {
                gRunCounter = 0;
            } else {
                ++gRunCounter;
                if (State() == kTeacherChildTurn) {
                    if (gFirstStoreBonus) {
                        gFirstStoreBonus = 0;
                        PostEventWithMessage(kCMFirstStoreBonus, kEventClassGame, message);
                    } else {
                        PostEventWithMessage(kCMStoreBonus, kEventClassGame, message);
                    }
                    // Tested for equality, so a run of five bonuses posts this event once, at the
                    // third, in addition to that drop's store bonus.
                    if (gRunCounter == 3)
                        PostEventWithMessage(kCM3MovePlusRun, kEventClassGame, message);
                } else if (State() == kTeacherComputerTurn) {
                    PostEventWithMessage(kOMStoreBonus, kEventClassGame, message);
                    if (gRunCounter == 3)
                        PostEventWithMessage(kOM3MovePlusRun, kEventClassGame, message);
                }
            }
        }
        FollowPosition(message.mState);
        break;
    // The end of a capture can pass the turn or finish the game, but it earns no store bonus.
    case kMancalaMsgCaptureDrop: FollowPosition(message.mState); break;
    default: break;
    }
}

// The result names a player's row, so it is turned into child or opponent by who began: result 4
// with the computer first means the opponent's side is empty. Other results go to the base class.
void TMancalaOnePlayerTeacher::OnGameOver(int32_t result, int32_t& eventClass) {
    const bool computerFirst = mComputerFirstField != 0;
    if (result == kPlayer1RowEmpty) {
        ChooseEvent(computerFirst ? kGOOppSideEmpty : kGOChildSideEmpty);
        eventClass = kEventClassSpecial;
    } else if (result == kPlayer2RowEmpty) {
        ChooseEvent(computerFirst ? kGOChildSideEmpty : kGOOppSideEmpty);
        eventClass = kEventClassSpecial;
    } else {
        TOnePlayerTeacher::OnGameOver(result, eventClass);
    }
}

// ---- two players --------------------------------------------------------------------------------

void TMancalaTwoPlayerTeacher::PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    PostGameMsgEvent<TMancalaGameMsg>(eventId, eventClass, message);
    platform::DebugPrint("GAME EVENT: %s", gEventShortNames.Lookup(eventId));
}

void TMancalaTwoPlayerTeacher::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    if (message.mClassCode == kMancalaMsgCaptureLift) {
        // The second lift of one capture finds its own event as the previous one and is swallowed
        // without a new choice.
        if (PreviousChosenEvent() != kPT2PCapture) {
            ChooseEvent(kPT2PCapture);
            eventClass = kEventClassSpecial;
        }
        return;
    }
    if (message.mClassCode == kMancalaMsgRefused) {
        switch (message.mResultCode) {
        case kMancalaNotOwnPit: ChooseEvent(kPT2PClickOppSide); break;
        // Either store gets the same answer, whoever is to move.
        case kMancalaOwnStore:
        case kMancalaOpponentStore: ChooseEvent(kPT2PClickStore); break;
        case kMancalaOffBoard: ChooseEvent(kPT2PClickBackground); break;
        case kMancalaEmptyPit: ChooseEvent(kPT2PClickEmptyPit); break;
        // Returns at once, so the base class's choice of event class isn't overwritten by the
        // clock class below.
        default: TTwoPlayerTeacher::DispatchEvent(message, eventClass, postNow); return;
        }
        eventClass = kEventClassClock;
        return;
    }
    TTwoPlayerTeacher::DispatchEvent(message, eventClass, postNow);
}

// State() still names the mover when a move is accepted; it changes only with a later drop or
// capture drop.
void TMancalaTwoPlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    switch (message.mClassCode) {
    case kMancalaMsgMoveAccepted:
        if (State() == kTeacherPlayer1Turn)
            ChooseEvent(kPT2PPlayer1Moves);
        else if (State() == kTeacherPlayer2Turn)
            ChooseEvent(kPT2PPlayer2Moves);
        eventClass = kEventClassSpecial;
        break;
    case kMancalaMsgDrop:
        if (message.mState == kMancalaDistributing)
            break;
        // A last stone that leaves its own player to move earned another turn. The bonus is posted
        // here and the turn is then followed below, as for a capture drop.
        if (message.mState != kMancalaGameOver && SideOf(message.mState) == message.mPlayer)
            PostEventWithMessage(kPT2PStoreBonus, kEventClassGame, message);
        [[fallthrough]];
    case kMancalaMsgCaptureDrop:
        // Players map straight to turns here, with no regard to who began. A state that matches
        // none of the three changes nothing.
        if (message.mState == kMancalaPlayer1ToMove)
            ChangeState(kTeacherPlayer1Turn);
        else if (message.mState == kMancalaPlayer2ToMove)
            ChangeState(kTeacherPlayer2Turn);
        else if (message.mState == kMancalaGameOver)
            ChangeState(kTeacherGameOver);
        break;
    default: break;
    }
}

// Only the two row-empty results are answered here, directly by player number; the rest are left
// to the base class.
void TMancalaTwoPlayerTeacher::OnGameOver(int32_t result, int32_t& eventClass) {
    if (result == kPlayer1RowEmpty || result == kPlayer2RowEmpty) {
        ChooseEvent(result == kPlayer1RowEmpty ? kGO2PPlayer1SideEmpty : kGO2PPlayer2SideEmpty);
        eventClass = kEventClassSpecial;
        return;
    }
    TTwoPlayerTeacher::OnGameOver(result, eventClass);
}
