#pragma once
// Wave images as the system's players read them: the PCM format and data of a RIFF WAVE image in
// memory, conversion of PCM between formats, and the program's own wave resources. Used by the
// substitutes for the system's players (PlaySound, the DirectSound and WaveMix libraries) and by
// the sound cache, which converts sounds to the output format once when they load.

#include "platform/mmsystem/WaveOut.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct WaveImage {
    WAVEFORMATEX format;
    const uint8_t* data = nullptr; // inside the image
    uint32_t dataSize = 0;
};

// Reads the "fmt " and "data" chunks of a RIFF WAVE image; false for anything else (no RIFF WAVE
// form, a missing or short chunk, a chunk claiming more than the image holds). Never reads past
// `size`.
bool ParseWaveImage(const uint8_t* image, size_t size, WaveImage& out);

// 8-bit unsigned or 16-bit signed little-endian, one or two channels, a rate above 0.
bool IsPlayablePcm(const WAVEFORMATEX& format);

// Converts whole frames of PCM from one playable format to another: the width, the channels (two
// are averaged into one, one is copied to both) and the rate (linear interpolation). The result
// holds frames × to.rate / from.rate frames (rounded down). Empty when either format is not
// playable.
std::vector<uint8_t> ConvertPcm(const uint8_t* data, size_t bytes, const WAVEFORMATEX& from, const WAVEFORMATEX& to);

// A RIFF WAVE image holding the PCM in the format (a 16-byte "fmt " chunk and the "data" chunk).
std::vector<uint8_t> MakeWaveImage(const WAVEFORMATEX& format, const uint8_t* data, size_t bytes);

// The program's "WAVE" resources, by name; an integer id n is the name "#n". Tests and programs
// install them (null: none); the caller keeps them.
using ProgramWaves = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
const ProgramWaves* SetProgramWaves(const ProgramWaves* waves);
// A resource name as the calls take it: a small integer cast to a pointer (below 0x10000) is the
// id, anything else a name. Null when the program has no such wave.
const std::vector<uint8_t>* FindProgramWave(const char* name);

} // namespace platform
