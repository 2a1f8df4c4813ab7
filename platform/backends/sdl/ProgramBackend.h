#pragma once
// The start of every real program (the game, the setup programs, the launcher, the settings
// utility): the backend TSQ_BACKEND names, the SDL backend unless it says "headless".

#include <string>

namespace platform {

// Registers the sdl and headless backends and starts the one named by the TSQ_BACKEND setting
// (default sdl), then makes the machine (ProgramMachine.h: a machine that cannot be used is shown
// in a box), with the program's top-level windows shared so a second copy can find them
// (SharedWindows.h) and its own file held (FilesInUse.h).
// Returns true when it runs; otherwise false with a message fit for standard error in *error.
bool StartProgramBackend(std::string* error);

} // namespace platform
