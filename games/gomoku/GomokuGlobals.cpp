/*
 * Puts each setting back through its own setter and drops the returned previous value.
 */
#include "games/gomoku/GomokuGlobals.h"

#include "games/gomoku/GomokuLineAnalysis.h"
#include "games/gomoku/GomokuPlayerDriver.h"

void ResetGomokuGlobals() {
    SetGomokuChildSideSource(nullptr);
    SetGomokuPlayerSeed(0);
}
