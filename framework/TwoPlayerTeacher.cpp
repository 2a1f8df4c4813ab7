/*
 * Answers the messages of a two-player game by choosing an event for the teacher and moving it
 * between no game, player 1's turn and player 2's turn. The two turn states decide who handles a
 * message: in them rejected moves and the idle timer are dealt with here, in other states they go
 * to TTeacher. A replaced position runs through OnGameStateChanged, so both routes share one
 * mapping from game state to teacher state.
 */
#include "framework/TwoPlayerTeacher.h"

namespace {

bool IsTwoPlayerTurn(int32_t state) { return state == kTeacherPlayer1Turn || state == kTeacherPlayer2Turn; }

} // namespace

void TTwoPlayerTeacher::OnNewGame(const TGameMsg&, int32_t& eventClass, int32_t& postNow) {
    // A new-game message in any other state leaves eventClass and postNow as the caller set them.
    if (State() != kTeacherNoGame)
        return;
    ChooseEvent(kSGDialog);
    eventClass = kEventClassSpecial;
    postNow = 1;
    SetState(kTeacherPlayer1Turn);
}

void TTwoPlayerTeacher::OnPositionReplaced(const TGameMsg& message, int32_t&, int32_t&) { OnGameStateChanged(message.mState); }

void TTwoPlayerTeacher::OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    eventClass = kEventClassClock;
    if (IsTwoPlayerTurn(State()))
        ChooseEvent(kPT2PClickBackground);
    else
        TTeacher::OnMoveRejected(message, eventClass, postNow);
}

void TTwoPlayerTeacher::StartIdleTimer(int32_t& seconds) {
    if (!IsTwoPlayerTurn(State()))
        TTeacher::StartIdleTimer(seconds);
}

void TTwoPlayerTeacher::OnGameOver(int32_t result, int32_t& eventClass) {
    eventClass = kEventClassGame;
    switch (result) {
    case kTeacherSide1Won: ChooseEvent(kGO2PPlayer1Wins); break;
    case kTeacherSide2Won: ChooseEvent(kGO2PPlayer2Wins); break;
    case kTeacherDraw: ChooseEvent(kGO2PDraw); break;
    default: break;
    }
}

void TTwoPlayerTeacher::OnGameStateChanged(int32_t gameState) {
    switch (gameState) {
    case kTeacherSide1ToMove: ChangeState(kTeacherPlayer1Turn); break;
    case kTeacherSide2ToMove: ChangeState(kTeacherPlayer2Turn); break;
    case kTeacherRulesGameOver: ChangeState(kTeacherNoGame); break;
    // Even an unmapped value goes through ChangeState, so the previous state is remembered here
    // too.
    default: ChangeState(State()); break;
    }
}
