#pragma once
// The real programs' audio output: SDL's audio device, opened at the stream's exact format. It
// needs no window or display. SDL_AUDIODRIVER chooses the driver as SDL documents it (e.g. "disk"
// writes the output to the file SDL_DISKAUDIOFILE).
//
// The program back-end start (StartProgramBackend) installs it for every real program before the
// program chooses its sound device, and the SDL backend removes it when it ends.
//
// Threads: SDL calls the stream's pull on its own audio thread; Start and Stop are made on the
// main thread, and after Stop returns the pull is never called again.

#include <cstdint>
#include <string>

namespace platform {

// Starts SDL's audio subsystem and installs its output for the wave calls. On a machine without a
// usable sound card (SDL cannot start an audio driver) it installs nothing, returns false and says
// why in `why`; the programs then have no wave device and the sound layer chooses the silent
// device.
bool InstallSdlAudio(std::string* why = nullptr);
// The same with SDL's disk driver writing the output to `file` (raw samples in each stream's
// format; every stream opened starts the file anew) in real time: for the tests and benchmarks of
// the real audio path. Only while no SDL audio output is installed.
bool InstallSdlDiskAudio(const std::string& file, std::string* why = nullptr);
// Uninstalls the output, closing its stream if one is still open, and stops the subsystem.
void RemoveSdlAudio();

// The sample frames SDL is asked to hold per callback at `rate`: the largest power of two that
// lasts no more than 25 ms (at least 64), so a sound started on an idle output is heard at once.
uint16_t SdlAudioBufferFrames(uint32_t rate);

// The open stream's device buffer as SDL granted it, in sample frames and in frames per second
// (0 when no stream is open): what a sound waits behind once the pull has handed it over.
struct SdlAudioBuffer {
    uint32_t frames = 0;
    uint32_t rate = 0;
};
SdlAudioBuffer CurrentSdlAudioBuffer();

} // namespace platform
