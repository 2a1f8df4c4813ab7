#pragma once
// The notification the Morris rules broadcast for every attempted move, every new game and every
// replaced position: the framework's fields (state after the event, class code, legality code as
// the result, the player argument of the attempt) followed by the move.

#include "entities/CharacterGameState.h"
#include "entities/GameMsg.h"
#include "games/morris/T9mmMove.h"

class T9mmGameMsg : public TGameMsg, public T9mmMoveFields {
public:
    T9mmGameMsg() : TGameMsg(k9mmNilGameState, k9mmMsgRejected, 0, k9mmPartialNothingLifted) {}
    T9mmGameMsg(int32_t state, int32_t classCode, int32_t player, int32_t resultCode, const T9mmMove& move)
            : TGameMsg(state, classCode, player, resultCode), mFrom(move.from), mTo(move.to), mPhase(move.phase) {}
    ~T9mmGameMsg() override = default;
    T9mmGameMsg(const T9mmGameMsg&) = default;
    T9mmGameMsg& operator=(const T9mmGameMsg&) = default;

    T9mmMove GetMove() const { return T9mmMove(mFrom, mTo, mPhase); }
    // What the characters read of the move (the Face reaches for the point filled).
    int32_t MoveDestination() const override { return mTo; }
    int32_t MovePhase() const override { return mPhase; }

    int32_t mFrom = k9mmNoLocation;
    int32_t mTo = k9mmNoLocation;
    int32_t mPhase = k9mmNothingLifted;
};
