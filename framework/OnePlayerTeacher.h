#pragma once
// The teacher of a game against the computer: the child's and the computer's turns, the greeting,
// the useless clicks of each state, the reminders while the game starts and on the child's turn
// (none on the computer's), and the winner seen from the child's side. Each game derives its own.
// Main thread only.

#include "framework/Teacher.h"

#include <cstdint>

class TOnePlayerTeacher : public TTeacher {
public:
    explicit TOnePlayerTeacher(CVOM* queue) : TTeacher(queue) {}

    // State 1: event 11, class 1, posted at once; state 2.
    void OnNewGame(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // OnGameStateChanged with the message's state.
    void OnPositionReplaced(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // State 4 (the child moved): 3 when the message's state is 3, else 5. State 5 (the computer
    // moved): event 20, class 1, then 3 or 4 alike.
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // Class 2: state 2: 16 then 17; state 4: 21 then 22; state 5: 18 then 19; else the base's.
    void OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // State 2: 40 s, 13; state 4: 40 s, 27; state 5: none; else the base's.
    void StartIdleTimer(int32_t& seconds) override;
    // 13 gives 14; 14 and 15 give 15; 27 and 28 give 28; else the base's.
    void OnIdleTimeout(int32_t& seconds) override;
    // Class 3: result 0 gives 33 (34 when the computer plays first), 1 gives 34 (33), 2 gives 35,
    // 3 gives 36.
    void OnGameOver(int32_t result, int32_t& eventClass) override;
    // 1 gives state 4 (5 when the computer plays first), 2 gives 5 (4), 3 gives 1; other values
    // leave the state. The previous state is remembered first.
    void OnGameStateChanged(int32_t gameState) override;
    void SetComputerFirst(int32_t flag) override { mComputerFirst = flag; }

    // 1 when the computer plays side 1 (the child plays side 2).
    int32_t ComputerFirst() const { return mComputerFirst; }

protected:
    bool ComputerPlaysFirst() const { return mComputerFirst == 1; }

private:
    int32_t mComputerFirst = 0;
};
