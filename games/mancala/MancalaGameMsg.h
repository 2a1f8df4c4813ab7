#pragma once
// The notification of the Mancala rules: every attempted move, every sowing step, every new game
// and every replaced position reaches the board, the teachers, the advisor, the move history and
// the computer-player driver as one of these, synchronously.

#include <cstdint>

#include "entities/CharacterGameState.h"
#include "entities/GameMsg.h"
#include "games/mancala/MancalaMove.h"

// Position states (also the message's state after the event).
enum : int32_t {
    kMancalaPlayer1ToMove = 1,
    kMancalaPlayer2ToMove = 2,
    kMancalaGameOver = 3,
    kMancalaDistributing = 12, // a move is being sown step by step
};

// Message classes; 4 and 5 are shared by all games (entities/GameMsg.h). A sowing step's class
// equals its kind.
enum : int32_t {
    kMancalaMsgRefused = 3,
    kMancalaMsgNewGame = kGameMsgNewGame,
    kMancalaMsgPositionReplaced = kGameMsgPositionReplaced,
    kMancalaMsgMoveAccepted = 6,
    kMancalaMsgLift = kMancalaDistLift,
    kMancalaMsgDrop = kMancalaDistDrop,
    kMancalaMsgCaptureLift = kMancalaCaptureLift,
    kMancalaMsgCaptureDrop = kMancalaCaptureDrop,
};

// Result codes of the legality test.
enum : int32_t {
    kMancalaLegal = 0,
    kMancalaNoMove = 1, // kind 0 or 2
    kMancalaNotYourTurn = 2,
    kMancalaNobodyMoves = 3, // a state where nobody moves
    kMancalaGameIsOver = 4,
    kMancalaStepOffered = 15, // a sowing step offered as a player's move
    kMancalaSowingUnderWay = 16,
    kMancalaNotOwnPit = 17,
    kMancalaOwnStore = 18,
    kMancalaOpponentStore = 19,
    kMancalaOffBoard = 20, // outside 0-13
    kMancalaEmptyPit = 21,
};

// "Player 1 Move", "Player 2 Move", "Game Over", "Distributing" ("" for other values).
const char* MancalaStateName(int32_t state);

// The characters read the pit of the move through TMancalaMoveFields.
class TMancalaGameMsg : public TGameMsg, public TMancalaMoveFields {
public:
    // State 0, class 0, player 0, result code 1 and the empty move.
    TMancalaGameMsg() : TGameMsg(0, 0, 0, kGameMsgNoMove) {}
    TMancalaGameMsg(int32_t state, int32_t classCode, int32_t player, int32_t resultCode, const TMancalaMove& move)
            : TGameMsg(state, classCode, player, resultCode), mMove(move) {}

    TMancalaGameMsg(const TMancalaGameMsg&) = default;
    TMancalaGameMsg& operator=(const TMancalaGameMsg&) = default;
    ~TMancalaGameMsg() override = default;

    int32_t MoveFromPit() const override { return mMove.from; }
    int32_t MoveKind() const override { return mMove.kind; }

    TMancalaMove mMove;
};
