#pragma once
// A board for the game-module tests whose game answers are the test's. By default its suspend and
// resume only count; with `passOn` they also run the framework's own.

#include <cstdint>

#include "TestGameModule.h"
#include "framework/Board.h"

namespace framework_testing {

class ModuleTestBoard : public CBoard {
public:
    explicit ModuleTestBoard(TGameModule* module, int16_t level = 1, int32_t game = 0);
    int32_t BlocksRandomActions() override { return blocked; }
    int32_t IsGameOver() override { return gameOver; }
    int16_t GetSideToMove() override { return sideToMove; }
    void InitializePlayers(int32_t) override {}
    void ResumePlay() override {}
    void PausePlay() override {}
    int32_t IsGameInProgress() override { return inProgress; }
    void NotifyTeacherOfState() override {}
    TMoveHistory* GetHistory() override { return &history; }
    TGameModule* GetModule() override { return mModule; }
    int16_t GetWinner() override { return winner; }
    void SuspendEverything() override;
    void ResumeEverything() override;
    void PostGameStateEvent() override;

    int32_t blocked = 0;
    int32_t gameOver = 0;
    int16_t sideToMove = 1;
    int32_t inProgress = 0;
    int16_t winner = 0;
    bool passOn = false;
    int32_t suspends = 0;
    int32_t resumes = 0;
    int32_t gameStateEvents = 0;
    // The leave-pending flag as it stood when the game-state event was posted.
    int32_t leavePendingAtEvent = -1;
    ModuleTestHistory history;

private:
    TGameModule* mModule;
};

} // namespace framework_testing
