#pragma once
// The event layer's global state, put back as a fresh program has it. Tests reset it before every
// case (platform/testing/GlobalsResets.h); the program itself never does.

// Clears the current advisor, the current board and the current game module, empties the
// enumeration name tables and forgets the busy and special states the event manager last announced.
// Call only while no event manager of a test is alive.
void ResetEntitiesGlobals();
