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

// What both teachers do over their framework base: post events with a copy of the move message,
// and route a refused move by its legality code before the base routes anything else. A refusal
// because the game is over is answered as a click that made no move; any other goes to the
// teacher's own table, which explains it with a Clock-class event (perhaps choosing none), passes
// over it without a word, or leaves it to the base.
template <class TBase>
class T9mmTeacherOf : public TBase {
public:
    using TBase::TBase;

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;

protected:
    enum class TRefusal { kLeftToBase, kExplained, kPassedOver };
    // The teacher's refusal table by legality code (never the game-is-over code).
    virtual TRefusal ExplainRefusal(const TGameMsg& message) = 0;
};

extern template class T9mmTeacherOf<TOnePlayerTeacher>;
extern template class T9mmTeacherOf<TTwoPlayerTeacher>;

class T9mmOnePlayerTeacher : public T9mmTeacherOf<TOnePlayerTeacher> {
public:
    // The board takes the mill announcement; null in tests of the teacher alone.
    T9mmOnePlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board);

    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnOtherResult(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void StartIdleTimer(int32_t& seconds) override;
    void OnIdleTimeout(int32_t& seconds) override;
    void OnGameOver(int32_t result, int32_t& eventClass) override;
    void OnGameStateChanged(int32_t gameState) override;

    int32_t DragAnnounced() const { return mDragAnnounced; }

private:
    TRefusal ExplainRefusal(const TGameMsg& message) override;
    bool ComputerIsSide1() const { return ComputerFirst() == 1; }

    T9mmPosition& mPosition;
    T9mmBoard* mBoard;
    int32_t mDragAnnounced = 0;
};

class T9mmTwoPlayerTeacher : public T9mmTeacherOf<TTwoPlayerTeacher> {
public:
    T9mmTwoPlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board);

    // State 1: event 11, class 1, at once; state 14.
    void OnNewGame(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void StartIdleTimer(int32_t& seconds) override;
    void OnGameStateChanged(int32_t gameState) override;

private:
    TRefusal ExplainRefusal(const TGameMsg& message) override;

    T9mmPosition& mPosition;
    T9mmBoard* mBoard;
};
