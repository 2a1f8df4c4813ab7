#pragma once
// The stage's global state, put back as a fresh program has it. Tests reset it before every case
// (platform/testing/GlobalsResets.h); the program itself never does.

// Uninstalls the engine host and empties every seam of the layer (command router, report hook,
// media probe, probe block allocator, string loader, current frame task list); deletes the
// queued deferred calls without running them; makes the system probes read the platform's facts
// again; clears the settings store's application names; forgets the frames' view adapter and view
// size, the application's sound service, the movie palette and what the last button press
// remembered; sets the standard colours again. Call only while no stage object of a test is alive.
void ResetStageGlobals();
