#pragma once
// The Nine Men's Morris teachers: they turn the rules' messages into the game's events (refusals by
// legality code, the computer's moves, the end of the placing phase, captures, reminders, the end
// of the game) and start the board's mill announcement when a side is to take a man.
//
// Teacher states of this game, besides 1 (no game), 2 (starting) and 3 (over): one player 8 the
// child places, 9 the computer places, 10 the child moves, 11 the computer moves, 12 the child
// captures, 13 the computer captures; two players 14/15 player 1/2 places, 16/17 moves, 18/19
// captures. Main thread only.

#include "framework/OnePlayerTeacher.h"
#include "framework/TwoPlayerTeacher.h"
#include "games/morris/T9mmPosition.h"

#include <cstdint>

class T9mmBoard;

enum : int32_t {
    k9mmTeacherChildPlaces = 8,
    k9mmTeacherComputerPlaces = 9,
    k9mmTeacherChildMoves = 10,
    k9mmTeacherComputerMoves = 11,
    k9mmTeacherChildCaptures = 12,
    k9mmTeacherComputerCaptures = 13,
    k9mmTeacherPlayer1Places = 14,
    k9mmTeacherPlayer2Places = 15,
    k9mmTeacherPlayer1Moves = 16,
    k9mmTeacherPlayer2Moves = 17,
    k9mmTeacherPlayer1Captures = 18,
    k9mmTeacherPlayer2Captures = 19,
};

// The computer-first flag before the players exist.
inline constexpr int32_t kComputerFirstUnknown = 2;

class T9mmOnePlayerTeacher : public TOnePlayerTeacher {
public:
    // The board takes the mill announcement; null in tests of the teacher alone.
    T9mmOnePlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board);

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnOtherResult(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void StartIdleTimer(int32_t& seconds) override;
    void OnIdleTimeout(int32_t& seconds) override;
    void OnGameOver(int32_t result, int32_t& eventClass) override;
    void OnGameStateChanged(int32_t gameState) override;

    int32_t DragAnnounced() const { return mDragAnnounced; }

private:
    // Refusals by legality code; false leaves the message to the base's routing.
    bool DispatchRefusal(const TGameMsg& message, int32_t& eventClass);
    bool ComputerIsSide1() const { return ComputerFirst() == 1; }

    T9mmPosition& mPosition;
    T9mmBoard* mBoard;
    int32_t mDragAnnounced = 0;
};

class T9mmTwoPlayerTeacher : public TTwoPlayerTeacher {
public:
    T9mmTwoPlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board);

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // State 1: event 11, class 1, at once; state 14.
    void OnNewGame(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void StartIdleTimer(int32_t& seconds) override;
    void OnGameStateChanged(int32_t gameState) override;

private:
    bool DispatchRefusal(const TGameMsg& message, int32_t& eventClass);

    T9mmPosition& mPosition;
    T9mmBoard* mBoard;
};
