#pragma once
// The locations, moves, states and codes shared by the Morris rules, its move generators, the mill
// finder, the computer player and everything that listens to the rules.

#include <cstdint>

// Locations 0-23 are board points (three rings of eight, outer ring first, each ring clockwise
// from its top-left corner); the rest are the piles beside the board.
enum : int32_t {
    k9mmPointCount = 24,
    k9mmHand1 = 24, // player 1's men in hand
    k9mmHand2 = 25,
    k9mmLost1 = 26, // player 1's captured men
    k9mmLost2 = 27,
    k9mmNoLocation = 28, // the missing end of a partial move
    k9mmLocationCount = 29,
};

// Move phases.
enum : int32_t {
    k9mmWholeMove = 0,
    k9mmNothingLifted = 1,
    k9mmLifted = 2,
};

// Rules states.
enum : int32_t {
    k9mmNilGameState = 0,
    k9mmPlayer1Move = 1,
    k9mmPlayer2Move = 2,
    k9mmUnusedState = 3,
    k9mmPlayer1Place = 4,
    k9mmPlayer1Jump = 5,
    k9mmPlayer1Capture = 6,
    k9mmPlayer1Won = 7,
    k9mmPlayer2Place = 8,
    k9mmPlayer2Jump = 9,
    k9mmPlayer2Capture = 10,
    k9mmPlayer2Won = 11,
};

// Move kinds (ClassifyMove).
enum : int32_t {
    k9mmNonsenseMove = 0,
    k9mmPlaceMove = 3,
    k9mmSlideMove = 4,
    k9mmJumpMove = 5,
    k9mmLiftMove = 6, // a capture: a man taken to a lost pile
};

// Legality codes; the message carries them as its result code.
enum : int32_t {
    k9mmAccepted = 0,
    k9mmPartialNothingLifted = 1,
    k9mmNotYourTurn = 2,
    k9mmNoMoveInState = 3,
    k9mmGameIsOver = 4,
    k9mmSourceNotOwn = 5,
    k9mmNotFromOwnHand = 6,
    k9mmBadTarget = 7,
    k9mmTargetOccupied = 8,
    k9mmBadSource = 9,
    k9mmNotAdjacent = 10,
    k9mmCaptureOwnMan = 11,
    k9mmCaptureEmptyPoint = 12,
    k9mmCaptureNotToLostPile = 13,
    k9mmCaptureProtectedByMill = 14,
};

// Message class codes (4 and 5 are shared with the other games, entities/GameMsg.h).
enum : int32_t {
    k9mmMsgWholeMove = 1,
    k9mmMsgPartialMove = 2,
    k9mmMsgRejected = 3,
    k9mmMsgNewGame = 4,
    k9mmMsgPositionReplaced = 5,
};

// A move, whole or partial. The accessors answer 28 for the end that the phase lacks, whatever
// the field holds.
struct T9mmMove {
    int32_t from = k9mmNoLocation;
    int32_t to = k9mmNoLocation;
    int32_t phase = k9mmNothingLifted;

    constexpr T9mmMove() = default;
    constexpr T9mmMove(int32_t f, int32_t t, int32_t p) : from(f), to(t), phase(p) {}

    constexpr int32_t GetFrom() const { return phase == k9mmNothingLifted ? k9mmNoLocation : from; }
    constexpr int32_t GetTo() const { return phase == k9mmWholeMove ? to : k9mmNoLocation; }
    constexpr int32_t GetPhase() const { return phase; }
    constexpr bool IsWhole() const { return phase == k9mmWholeMove; }

    friend constexpr bool operator==(const T9mmMove&, const T9mmMove&) = default;
};

// The trace names of the locations and states.
const char* Get9mmLocationName(int32_t location);
const char* Get9mmStateName(int32_t state);
