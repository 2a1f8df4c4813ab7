#pragma once
// Sounds of the stand-in disc: the IMA ADPCM encoder ('IMA ' resources), PCM 'WAVE' images at the
// output format, effects synthesised from short recipes and speech synthesised with espeak-ng,
// cached by the text and voice it was made from. Every sound is 22,050 Hz mono.

#include "devtools/disc/DiscText.h"
#include "platform/mmsystem/WaveOut.h"

#include <cstdint>
#include <string>
#include <vector>

namespace disc {

inline constexpr uint32_t kDiscSampleRate = 22050;
inline constexpr uint16_t kImaBlockAlign = 512;

// A RIFF WAVE image of IMA ADPCM (format 0x11, a 20-byte "fmt " chunk with the samples per block),
// mono, blocks of `blockAlign` bytes. Each sample is coded with the nibble whose decoding lands
// nearest to it, following the decoder's own state, so the decoder gives back exactly the
// predictions made here. The last block is padded with silence.
std::vector<uint8_t> EncodeImaWave(const std::vector<int16_t>& samples, uint32_t rate = kDiscSampleRate,
                                   uint16_t blockAlign = kImaBlockAlign);

// The disc's PCM format: 22,050 Hz mono, 16-bit or 8-bit.
WAVEFORMATEX DiscPcmFormat(int bits = 16);

// A PCM WAVE image (44-byte header) at 22,050 Hz mono, 16-bit or 8-bit.
std::vector<uint8_t> EncodePcmWave(const std::vector<int16_t>& samples, int bits = 16);

// An effect from a recipe line's words: "click", "pop", "drop", "chime", "tick", "ambience",
// with key=value options (ms=, hz=, volume= percent, seed=). CUserException naming the place for
// an unknown recipe or option.
std::vector<int16_t> SynthesiseEffect(const TSourceLine& line, size_t first);

// A character's voice.
struct TVoice {
    std::string name;
    std::string variant = "m3"; // espeak-ng voice variant
    int32_t pitch = 50;         // 0..99
    int32_t speed = 150;        // words a minute
    int32_t amplitude = 100;    // 0..200
};

// Speech of `text` in `voice`, 22,050 Hz mono 16-bit. Kept in `cacheFolder` under a name made from
// the text, the voice and the synthesiser's version: a second request reads the cache. Throws
// CUserException naming the place when espeak-ng fails or is missing.
std::vector<int16_t> Speak(const std::string& text, const TVoice& voice, const std::string& cacheFolder,
                           const TSourcePlace& place);

// The 64-bit FNV-1a hash, the cache's names.
uint64_t Fnv1a64(const std::string& text);

} // namespace disc
