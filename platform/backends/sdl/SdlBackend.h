#pragma once
// The SDL2 backend: a real window, SDL's audio output (SdlAudio.h) and the system's print service
// (DesktopPrintSpooler.h). The real programs link tsq_platform_sdl and start it through
// StartProgramBackend (ProgramBackend.h); without a display the start fails with a message for
// the user.

namespace platform {

// Makes "sdl" known to StartBackend. Starting it opens the window, installs the desktop print
// spooler and SDL's audio output (on a machine without a usable sound card none, which the sound
// trace says: the program then has no wave device), which the backend removes when it ends.
void RegisterSdlBackend();

} // namespace platform
