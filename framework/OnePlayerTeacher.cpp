/*
 * Runs the turns of a game against the computer as a state machine: each handler looks at the
 * current state to pick an event and its class. A move flips the turn, while a replaced position
 * takes the turn from the rules' state. Reminders form a chain in which the last one offered
 * decides the next.
 */
#include "framework/OnePlayerTeacher.h"

// Outside kTeacherNoGame the message is ignored and both outputs keep the caller's values.
void TOnePlayerTeacher::OnNewGame(const TGameMsg&, int32_t& eventClass, int32_t& postNow) {
    if (State() != kTeacherNoGame)
        return;
    ChooseEvent(kSGDialog);
    eventClass = kEventClassSpecial;
    postNow = 1;
    SetState(kTeacherStarting);
}

void TOnePlayerTeacher::OnPositionReplaced(const TGameMsg& message, int32_t&, int32_t&) { OnGameStateChanged(message.mState); }

// The two branches exclude each other, so one move flips the turn once. In other states a move
// changes nothing.
void TOnePlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    const bool over = message.mState == kTeacherRulesGameOver;
    if (State() == kTeacherChildTurn) {
        SetState(over ? kTeacherGameOver : kTeacherComputerTurn);
    } else if (State() == kTeacherComputerTurn) {
        // Chosen even when this move ends the game; only the state that follows differs.
        ChooseEvent(kOTOppPlacePiece);
        eventClass = kEventClassSpecial;
        SetState(over ? kTeacherGameOver : kTeacherChildTurn);
    }
}

void TOnePlayerTeacher::OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    eventClass = kEventClassClock;
    switch (State()) {
    case kTeacherStarting: ChooseFirstThen(kSGClickBoard, kSGClickBoard2); break;
    case kTeacherChildTurn: ChooseFirstThen(kCTClickBackground, kCTClickBackground2); break;
    case kTeacherComputerTurn: ChooseFirstThen(kOTClickBoard, kOTClickBoard2); break;
    default: TTeacher::OnMoveRejected(message, eventClass, postNow); break;
    }
}

void TOnePlayerTeacher::StartIdleTimer(int32_t& seconds) {
    switch (State()) {
    case kTeacherStarting: OfferReminder(seconds, kSGWait20); break;
    case kTeacherChildTurn: OfferReminder(seconds, kCTWait30); break;
    // The empty case keeps the base from offering a reminder of its own.
    case kTeacherComputerTurn: break;
    default: TTeacher::StartIdleTimer(seconds); break;
    }
}

void TOnePlayerTeacher::OnIdleTimeout(int32_t& seconds) {
    switch (LastIdleEvent()) {
    case kSGWait20: OfferReminder(seconds, kSGWait40); break;
    case kSGWait40:
    // The longest wait repeats itself: 20, 40, 60, then 60 again.
    case kSGWait60: OfferReminder(seconds, kSGWait60); break;
    case kCTWait30:
    case kCTWait60: OfferReminder(seconds, kCTWait60); break;
    default: TTeacher::OnIdleTimeout(seconds); break;
    }
}

void TOnePlayerTeacher::OnGameOver(int32_t result, int32_t& eventClass) {
    eventClass = kEventClassGame;
    switch (result) {
    // With the computer on side 1, a side 1 win is the child's loss, so kGOOppWins is chosen.
    case kTeacherSide1Won: ChooseEvent(ComputerPlaysFirst() ? kGOOppWins : kGOChildWins); break;
    case kTeacherSide2Won: ChooseEvent(ComputerPlaysFirst() ? kGOChildWins : kGOOppWins); break;
    case kTeacherDraw: ChooseEvent(kGODraw); break;
    case kTeacherLevelComplete: ChooseEvent(kGOCompleteLevel); break;
    default: break;
    }
}

void TOnePlayerTeacher::OnGameStateChanged(int32_t gameState) {
    switch (gameState) {
    case kTeacherSide1ToMove: ChangeState(ComputerPlaysFirst() ? kTeacherComputerTurn : kTeacherChildTurn); break;
    case kTeacherSide2ToMove: ChangeState(ComputerPlaysFirst() ? kTeacherChildTurn : kTeacherComputerTurn); break;
    // Unlike OnMoveMade, which ends in kTeacherGameOver, this goes to kTeacherNoGame, the state
    // OnNewGame requires.
    case kTeacherRulesGameOver: ChangeState(kTeacherNoGame); break;
    default: ChangeState(State()); break;
    }
}
