#pragma once
// The Mancala teachers: which event a refused click, an accepted move, a capture, an extra turn and
// the end of the game raise, against the computer and for two children. The events carry the move
// message (CVOMMancalaMsgEvent), which the board's move behaviours animate.
//
// The one-player teacher's first-capture and first-extra-turn flags and its run counter of extra
// turns in a row are shared by every teacher of the program run (they are not saved); a fresh
// program starts with both flags set and the counter at 0 (ResetMancalaTeacherGlobals).
// Main thread only.

#include <cstdint>

#include "framework/OnePlayerTeacher.h"
#include "framework/TwoPlayerTeacher.h"

class TMancalaGameMsg;

// The program-wide flags and counter, as at program start.
void ResetMancalaTeacherGlobals();
int32_t MancalaRunCounter();

class TMancalaOnePlayerTeacher : public TOnePlayerTeacher {
public:
    explicit TMancalaOnePlayerTeacher(CVOM* queue);

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    // Refused moves (class 3) and capture lifts (class 9) here, everything else the base's.
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // 4 and 5 (which row ran out) here; the results 0-3 the base's.
    void OnGameOver(int32_t result, int32_t& eventClass) override;
    // Any value other than 0 means the computer plays player 1.
    void SetComputerFirst(int32_t flag) override;
    int32_t ComputerFirstField() const { return mComputerFirstField; }

private:
    void OnRefusedMove(const TGameMsg& message, int32_t& eventClass);
    void OnCapture(int32_t& eventClass);
    void FollowPosition(int32_t positionState);

    int32_t mComputerFirstField = 2;
};

class TMancalaTwoPlayerTeacher : public TTwoPlayerTeacher {
public:
    explicit TMancalaTwoPlayerTeacher(CVOM* queue) : TTwoPlayerTeacher(queue) {}

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    void OnGameOver(int32_t result, int32_t& eventClass) override;
};
