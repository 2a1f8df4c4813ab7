#pragma once
// Writes the movie files AviFile reads: one 8-bit video stream, uncompressed or RLE8, with its
// colour table, optionally one PCM sound stream, and the index. The tests make their movies with it
// and the stand-in disc's movies are made by it.
//
// Contract
// - Frames are given top row first, width * height indices each; they are stored bottom-up as the
//   format wants. Every frame is a key frame; RLE8 frames are coded whole (runs of two or more equal
//   pixels as runs, the rest as literal pixels).
// - Sound is PCM in the given format; each AddSound call becomes one sound chunk placed after the
//   frames added so far, so callers interleave by calling in turn.
// - Bytes() gives the whole file; Save writes it to a Windows path of the machine as one safe save.
// - Settings the reader would refuse (a size out of range, a colour count outside 1 to 256, sound
//   that is not PCM), a frame of the wrong size, or sound without a sound stream throw
//   CNotSupportedException; nothing half-written is ever saved.

#include "platform/gdi/GdiTypes.h"
#include "platform/mmsystem/WaveOut.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct AviWriterSettings {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t microSecondsPerFrame = 66667; // 15 frames a second
    bool rle8 = false;
    std::array<RGBQUAD, 256> colors{};
    int colorCount = 256;              // the colour table holds the first colorCount colours
    std::optional<WAVEFORMATEX> sound; // PCM
};

class AviWriter {
public:
    explicit AviWriter(const AviWriterSettings& settings);

    void AddFrame(std::span<const uint8_t> pixels);
    void AddSound(std::span<const uint8_t> pcm);
    uint32_t FrameCount() const { return mFrameCount; }

    std::vector<uint8_t> Bytes() const;
    void Save(const std::string& path) const;

private:
    struct Entry {
        uint32_t id;
        uint32_t flags;
        uint32_t offset; // of the chunk header, from the movie list's type word
        uint32_t size;
    };
    void AddChunk(uint32_t id, std::span<const uint8_t> data, uint32_t flags);

    AviWriterSettings mSettings;
    std::vector<uint8_t> mMovie; // the chunks of the movie list, after its type word
    std::vector<Entry> mIndex;
    uint32_t mFrameCount = 0;
    uint32_t mSoundBytes = 0;
    uint32_t mLargestChunk = 0;
};

// RLE8 data for one picture (rows top first, `width` indices each), ending with the end mark.
std::vector<uint8_t> EncodeRle8(std::span<const uint8_t> pixels, int32_t width, int32_t height);

} // namespace platform
