/*
 * Builds RIFF images in memory, so the tests need no sound files. A format body is made first and
 * paired with the data bytes as chunks; Riff then joins the chunks and fills in the total size.
 * The fields are not checked against each other, which lets a test describe a malformed image.
 */
#pragma once
// Small WAVE images built field by field for the sample, cache and device tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ByteWriter.h"

namespace wave_fixtures {

using platform::AppendTag;
using platform::AppendU16LE;
using platform::AppendU32LE;

struct Chunk {
    std::string tag;
    std::vector<uint8_t> body;
    int64_t claimedSize = -1; // -1: the body's size
};

// "RIFF", size, "WAVE", then the chunks (odd bodies padded).
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> out;
    AppendTag(out, "RIFF");
    // A placeholder: the total is known once the chunks are in, and bytes 4 to 7 are then
    // overwritten.
    AppendU32LE(out, 0);
    AppendTag(out, "WAVE");
    for (const Chunk& c : chunks)
        platform::AppendChunk(out, c.tag.c_str(), c.body, c.claimedSize);
    // The size leaves out the RIFF tag and the size field itself: a 46-byte image stores 38.
    const uint32_t riffSize = uint32_t(out.size() - 8);
    out[4] = uint8_t(riffSize);
    out[5] = uint8_t(riffSize >> 8);
    out[6] = uint8_t(riffSize >> 16);
    out[7] = uint8_t(riffSize >> 24);
    return out;
}

inline std::vector<uint8_t> PcmFmt(uint16_t channels, uint32_t rate, uint16_t bits, bool withExtraSize = false) {
    std::vector<uint8_t> f;
    AppendU16LE(f, 1);
    AppendU16LE(f, channels);
    AppendU32LE(f, rate);
    AppendU32LE(f, rate * channels * bits / 8);
    AppendU16LE(f, uint16_t(channels * bits / 8));
    AppendU16LE(f, bits);
    if (withExtraSize)
        AppendU16LE(f, 0);
    return f;
}

inline std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, std::vector<uint8_t> data) {
    return Riff({{"fmt ", PcmFmt(channels, rate, bits)}, {"data", std::move(data)}});
}

struct ImaFmt {
    uint16_t tag = 0x11;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t blockAlign = 256;
    uint16_t bits = 4;
    uint16_t samplesPerBlock = 505;
};

inline std::vector<uint8_t> ImaFmtBody(const ImaFmt& f) {
    std::vector<uint8_t> b;
    AppendU16LE(b, f.tag);
    AppendU16LE(b, f.channels);
    AppendU32LE(b, f.rate);
    // With the defaults this is 22050 * 256 / 505 = 11177, rounded down. A zero samplesPerBlock
    // divides by 1 instead, so a test can build such a header.
    AppendU32LE(b, f.rate * f.blockAlign / (f.samplesPerBlock ? f.samplesPerBlock : 1));
    AppendU16LE(b, f.blockAlign);
    AppendU16LE(b, f.bits);
    // The extra size: the 2 bytes of samplesPerBlock that follow.
    AppendU16LE(b, 2);
    AppendU16LE(b, f.samplesPerBlock);
    return b;
}

inline std::vector<uint8_t> ImaWave(const ImaFmt& f, std::vector<uint8_t> data) {
    return Riff({{"fmt ", ImaFmtBody(f)}, {"data", std::move(data)}});
}

} // namespace wave_fixtures
