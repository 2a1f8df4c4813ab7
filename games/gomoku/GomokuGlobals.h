#pragma once
// Gomoku's global state, put back as a fresh program has it. Tests reset it before every case
// (platform/testing/GlobalsResets.h); the program itself never does.

// Uninstalls the child's side source (side 1 is the child's again) and the players' test seed.
void ResetGomokuGlobals();
