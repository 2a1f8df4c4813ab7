#pragma once
// The platform layer's global state, put back as a fresh program has it. Tests reset it before
// every case (GlobalsResets.h); the programs never do.

namespace platform {

// Reads the settings from the environment again; tracing back to the setting, into standard
// error; the real clock; no windows, classes, timers, queued messages or cursors; a black screen
// and hardware palette with the static colours; default system facts and WinG answers; no
// backend (the next use starts the one the settings name); no machine (the next use makes the
// setting's); the registry in the machine's root; error mode and last error 0; window sharing
// off; no audio output, no open wave stream, full wave volume. GDI objects and DCs stay (their handles are never reused, so a
// leak shows in the counts). Call only while no headless session or test machine is alive.
void ResetPlatformGlobals();

} // namespace platform
