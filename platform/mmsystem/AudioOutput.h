#pragma once
// The audio output behind the wave calls: the SDL backend's audio device in the programs, the
// headless backend's virtual sink in tests. Installed by pointer like every seam (Seam.h); without
// one the machine has no sound card.

#include "platform/base/Seam.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

struct AudioFormat {
    uint32_t rate = 0;     // frames per second
    uint16_t channels = 0; // 1 or 2
    uint16_t bits = 0;     // 8 (unsigned) or 16 (signed, little-endian)
    uint32_t BytesPerFrame() const { return uint32_t(channels) * bits / 8; }
};

// Fills exactly `bytes` bytes of output in the stream's format. Called on the output's thread.
using AudioPull = std::function<void(uint8_t* out, size_t bytes)>;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The device's name as the capabilities show it.
    virtual const char* Name() const = 0;
    virtual bool Supports(const AudioFormat& format) const = 0;
    // Starts playing: `pull` is called for every block of output until Stop. False when the
    // device cannot start (busy, gone); nothing is called then.
    virtual bool Start(const AudioFormat& format, AudioPull pull) = 0;
    // After Stop returns, `pull` is never called again. Must not be called from inside `pull`.
    virtual void Stop() = 0;
};

// Installs the output (not owned; null: none) and returns the previous one. Only while no stream
// is open.
AudioOutput* SetAudioOutput(AudioOutput* output);
AudioOutput* CurrentAudioOutput();
using ScopedAudioOutput = ScopedSeam<&SetAudioOutput>;

// Scales a block of output by the wave volume of device 0 (waveOutSetVolume with a null handle),
// as the card's own wave volume does to everything it plays: every player that starts the output
// (the wave streams, DirectSound's mix, WaveMix's mix) calls it on each block it fills. Any thread.
void ScaleByWaveVolume(const AudioFormat& format, uint8_t* out, size_t bytes);

} // namespace platform
