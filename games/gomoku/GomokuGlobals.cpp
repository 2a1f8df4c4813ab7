#include "games/gomoku/GomokuGlobals.h"

#include "games/gomoku/GomokuLineAnalysis.h"

void ResetGomokuGlobals() { SetGomokuChildSideSource(nullptr); }
