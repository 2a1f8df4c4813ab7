#pragma once
// The teacher of two children at one computer: player 1's and player 2's turns, the greeting, one
// prompt for every useless click during the game, no reminders during the game, and the winner by
// player. Each game derives its own. Main thread only.

#include "framework/Teacher.h"

#include <cstdint>

class TTwoPlayerTeacher : public TTeacher {
public:
    explicit TTwoPlayerTeacher(CVOM* queue) : TTeacher(queue) {}

    // State 1: event 11, class 1, posted at once; state 6.
    void OnNewGame(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // OnGameStateChanged with the message's state.
    void OnPositionReplaced(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // States 6 and 7: 30 every time, class 2; else the base's.
    void OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // States 6 and 7: none; else the base's.
    void StartIdleTimer(int32_t& seconds) override;
    // Class 3: result 0 gives 37, 1 gives 38, 2 gives 39; any other result none.
    void OnGameOver(int32_t result, int32_t& eventClass) override;
    // 1 gives state 6, 2 gives 7, 3 gives 1; other values leave the state. The previous state is
    // remembered first.
    void OnGameStateChanged(int32_t gameState) override;
};
