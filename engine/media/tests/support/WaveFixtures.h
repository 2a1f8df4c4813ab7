#pragma once
// Small WAVE images built field by field for the sample, cache and device tests.

#include <cstdint>
#include <string>
#include <vector>

namespace wave_fixtures {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

struct Chunk {
    std::string tag;
    std::vector<uint8_t> body;
    int64_t claimedSize = -1; // -1: the body's size
};

// "RIFF", size, "WAVE", then the chunks (odd bodies padded).
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(out, c.tag.c_str());
        Put32(out, c.claimedSize < 0 ? uint32_t(c.body.size()) : uint32_t(c.claimedSize));
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1)
            out.push_back(0);
    }
    const uint32_t riffSize = uint32_t(out.size() - 8);
    out[4] = uint8_t(riffSize);
    out[5] = uint8_t(riffSize >> 8);
    out[6] = uint8_t(riffSize >> 16);
    out[7] = uint8_t(riffSize >> 24);
    return out;
}

inline std::vector<uint8_t> PcmFmt(uint16_t channels, uint32_t rate, uint16_t bits, bool withExtraSize = false) {
    std::vector<uint8_t> f;
    Put16(f, 1);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    if (withExtraSize)
        Put16(f, 0);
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
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    Put32(b, f.rate * f.blockAlign / (f.samplesPerBlock ? f.samplesPerBlock : 1));
    Put16(b, f.blockAlign);
    Put16(b, f.bits);
    Put16(b, 2);
    Put16(b, f.samplesPerBlock);
    return b;
}

inline std::vector<uint8_t> ImaWave(const ImaFmt& f, std::vector<uint8_t> data) {
    return Riff({{"fmt ", ImaFmtBody(f)}, {"data", std::move(data)}});
}

} // namespace wave_fixtures
