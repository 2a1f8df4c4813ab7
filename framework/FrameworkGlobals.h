#pragma once
// The board-game framework's global state, put back as a fresh program has it. Tests reset it
// before every case (platform/testing/GlobalsResets.h); the program itself never does.

// Uninstalls the current user. Call only while no catalogue of a test is alive.
void ResetFrameworkGlobals();
