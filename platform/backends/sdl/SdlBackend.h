#pragma once
// The SDL2 backend. The real programs link tsq_platform_sdl, call RegisterSdlBackend once, then
// start the backend; without a display the start fails with a message for the user.

#include <string>

namespace platform {

// Makes "sdl" known to StartBackend.
void RegisterSdlBackend();

// Registers the sdl and headless backends and starts the one named by the TSQ_BACKEND setting
// (default sdl); with sdl it also installs SDL's audio output (SdlAudio.h), which the backend
// removes when it ends. The program shares its windows with the machine's other programs
// (SharedWindows.h) and holds its own file (FilesInUse.h). Returns true when it runs; otherwise
// false with a message fit for standard error in *error. No sound card is not a failure: the
// program then has no wave device.
bool StartProgramBackend(std::string* error);

} // namespace platform
