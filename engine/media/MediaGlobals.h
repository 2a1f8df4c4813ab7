#pragma once
// The media layer's global state, put back as a fresh program has it. Tests reset it before every
// case (platform/testing/GlobalsResets.h); the program itself never does.

// Destroys the pool; forgets the channel registry and the channel layer's device; deletes every
// cached sound (held or not: no handle of a test may be alive); puts the output format, wave
// device id, activation, volumes, the skip and format flags, the pool key counter and the library
// probe back to their start values; forgets the mixer and the devices' loaded libraries, the
// video records, the video base path and the Win32s flag. Call only while no media object of a
// test is alive.
void ResetMediaGlobals();
