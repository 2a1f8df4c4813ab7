#pragma once
// The real programs' audio output: SDL's audio device, opened at the stream's exact format. It
// needs no window or display. SDL_AUDIODRIVER chooses the driver as SDL documents it (e.g. "disk"
// writes the output to the file SDL_DISKAUDIOFILE).

#include <string>

namespace platform {

// Starts SDL's audio subsystem and installs its output for the wave calls. On a machine without a
// usable sound card it installs nothing, returns false and says why in `why`; the programs then
// have no wave device and the sound layer chooses the silent device.
bool InstallSdlAudio(std::string* why = nullptr);
// Uninstalls the output (closing any open stream first is the caller's) and stops the subsystem.
void RemoveSdlAudio();

} // namespace platform
