/*
 * Turns rule messages into teacher events for one- and two-player Gomoku. Each teacher intercepts
 * the occupied-intersection result in its dispatch and leaves other results to the base routing.
 * The two-player teacher also picks the event for each player's stone itself and moves the turn
 * state on, while the one-player teacher relies on its base for that. Posted events and handled
 * moves are traced on the Events channel.
 */
#include "games/gomoku/GomokuTeachers.h"

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOMEvent.h"
#include "games/gomoku/GomokuPosition.h"
#include "platform/base/DebugPrint.h"

namespace {

void TraceGameEvent(int32_t eventId) {
    platform::DebugPrintOn(platform::TraceChannel::Events, "GAME EVENT: %s", gEventShortNames.Lookup(eventId));
}

void TraceMove(const TGameMsg& message) {
    // The pointer form of the cast yields null for a message of another class, which is then
    // traced with the None slot instead of throwing.
    const auto* gomoku = dynamic_cast<const TGomokuGameMsg*>(&message);
    const TGomokuSlot slot = gomoku ? gomoku->mSlot : TGomokuSlot::None();
    platform::DebugPrintOn(platform::TraceChannel::Events, "GAME MSG: %s; Slot: (%i, %i); Expect: %s",
                           GomokuMessageClassName(message.mClassCode), int(slot.X()), int(slot.Y()),
                           gGameStateNames.Lookup(message.mState));
}

} // namespace

const char* GomokuMessageClassName(int32_t classCode) {
    switch (classCode) {
    case kGomokuMsgRefused: return "Refused Move";
    case kGomokuMsgNewGame: return "New Game";
    case kGomokuMsgPositionReplaced: return "Position Replaced";
    case kGomokuMsgStonePlaced: return "Stone Placed";
    default: return "Unknown Message";
    }
}

void TGomokuOnePlayerTeacher::PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    TraceGameEvent(eventId);
    PostGameMsgEvent<TGomokuGameMsg>(eventId, eventClass, message);
}

void TGomokuOnePlayerTeacher::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    // Returning here keeps a refused click from the base routing; postNow stays as the caller set
    // it.
    if (message.mResultCode == kGomokuResultOccupied) {
        ChooseFirstThen(kCTToOccupied, kCTToOccupied2);
        eventClass = kEventClassClock;
        return;
    }
    TOnePlayerTeacher::DispatchEvent(message, eventClass, postNow);
}

void TGomokuOnePlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    TOnePlayerTeacher::OnMoveMade(message, eventClass, postNow);
    TraceMove(message);
}

void TGomokuTwoPlayerTeacher::PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    TraceGameEvent(eventId);
    PostGameMsgEvent<TGomokuGameMsg>(eventId, eventClass, message);
}

void TGomokuTwoPlayerTeacher::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    if (message.mResultCode == kGomokuResultOccupied) {
        ChooseEvent(kPT2PToOccupied);
        eventClass = kEventClassClock;
        return;
    }
    TTwoPlayerTeacher::DispatchEvent(message, eventClass, postNow);
}

void TGomokuTwoPlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    // Read from the message, not from State(), which still holds the turn of the player who has
    // just moved.
    const bool over = message.mState == kTeacherRulesGameOver;
    if (State() == kTeacherPlayer1Turn) {
        ChooseEvent(kPT2PPlayer1Moves);
        eventClass = kEventClassGame;
        SetState(over ? kTeacherGameOver : kTeacherPlayer2Turn);
    } else if (State() == kTeacherPlayer2Turn) {
        ChooseEvent(kPT2PPlayer2Moves);
        eventClass = kEventClassGame;
        SetState(over ? kTeacherGameOver : kTeacherPlayer1Turn);
    }
    // Reached in other states too, where no event is chosen and eventClass is left unchanged.
    TraceMove(message);
}
