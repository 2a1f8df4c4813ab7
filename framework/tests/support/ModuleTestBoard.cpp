/*
 * Counts suspends, resumes and game-state events, and hands each on to CBoard only when passOn is
 * set.
 */
#include "ModuleTestBoard.h"

namespace framework_testing {

ModuleTestBoard::ModuleTestBoard(TGameModule* module, int16_t level, int32_t game)
        : CBoard(kBoardVINId, level, game, module), mModule(module) {}

void ModuleTestBoard::SuspendEverything() {
    ++suspends;
    if (passOn)
        CBoard::SuspendEverything();
}

void ModuleTestBoard::ResumeEverything() {
    ++resumes;
    if (passOn)
        CBoard::ResumeEverything();
}

void ModuleTestBoard::PostGameStateEvent() {
    ++gameStateEvents;
    // Copied before CBoard's own handling runs, so a test sees the flag as it was on entry.
    leavePendingAtEvent = mLeavePending;
    if (passOn)
        CBoard::PostGameStateEvent();
}

} // namespace framework_testing
