#pragma once
// The real programs' audio output: SDL's audio device, opened once when the output is installed
// and kept open until it is removed, so that a real card is never closed and opened again between
// sounds and films (each time a click or a gap). It needs no window or display. SDL_AUDIODRIVER
// chooses the driver as SDL documents it (e.g. "disk" writes the output to the file
// SDL_DISKAUDIOFILE, in kSdlAudioFormat, from the install on).
//
// The device plays silence until a stream starts. The wave streams, DirectSound's mix and
// WaveMix's mix (everything films and the game sound through) take turns on it, one at a time as
// the AudioOutput contract has it: Start hooks the stream in, its samples made kSdlAudioFormat (an
// 8-bit or mono stream exactly: 16-bit, the same sample on both sides; another rate resampled),
// and Stop takes it off again.
//
// The SDL backend installs it when it starts (SdlBackend.h), before the program chooses its sound
// device, and removes it when it ends.
//
// Threads: SDL calls the stream's pull on its own audio thread; Start and Stop are made on the
// main thread, and after Stop returns the pull is never called again.

#include "platform/mmsystem/AudioOutput.h"

#include <cstdint>
#include <string>

namespace platform {

// The format the device runs at for its whole life: the rate every sound of the product has.
inline constexpr AudioFormat kSdlAudioFormat{22050, 2, 16};

// Starts SDL's audio subsystem, opens its device and installs it as the output for the wave calls
// ("audio-output opened" on the test channel). On a machine without a usable sound card (SDL
// cannot start an audio driver or open its device) it installs nothing, returns false and says why
// in `why`; the programs then have no wave device and the sound layer chooses the silent device.
bool InstallSdlAudio(std::string* why = nullptr);
// The same with SDL's disk driver writing the output to `file` (raw samples in kSdlAudioFormat) in
// real time: for the tests and benchmarks of the real audio path. Only while no SDL audio output
// is installed.
bool InstallSdlDiskAudio(const std::string& file, std::string* why = nullptr);
// Uninstalls the output, dropping a stream still on it, closes the device ("audio-output closed")
// and stops the subsystem.
void RemoveSdlAudio();

// The sample frames SDL is asked to hold per callback at `rate`: the largest power of two that
// lasts no more than 25 ms (at least 64), so a sound started on an idle output is heard at once.
uint16_t SdlAudioBufferFrames(uint32_t rate);

// The device's buffer as SDL granted it, in sample frames and in frames per second (0 when no
// output is installed): what a sound waits behind once the pull has handed it over.
struct SdlAudioBuffer {
    uint32_t frames = 0;
    uint32_t rate = 0;
};
SdlAudioBuffer CurrentSdlAudioBuffer();

} // namespace platform
