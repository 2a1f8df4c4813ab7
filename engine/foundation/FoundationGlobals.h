#pragma once
// The foundation's global state, put back as a fresh program has it. Tests reset it before every
// case (platform/testing/GlobalsResets.h); the program itself never does.

// Empties the picture cache, the purge list, the resource library list and the loader
// registries; removes the purger; forgets the chosen drawing DIB class and unloads WinG, with
// the WinG settings back at their start; seeds the random generators as at start-up; and empties
// every seam of the layer (drawing palette, bitmap resource loader, redraw host, DIB version
// source, purger memory probe, the make-room hook). The block pools and their chunks stay: they
// live for the whole run. Call only while no engine object of a test is alive.
void ResetFoundationGlobals();
