/*
 * Reads, converts and builds PCM wave images in memory, and looks up the program's own waves.
 * ParseWaveImage walks the chunks and hands back a format with a pointer into the caller's image,
 * so that image must outlive the result. ConvertPcm takes such data to another format, passing
 * each sample through a signed 16-bit value whatever the widths, while MakeWaveImage writes the
 * layout that ParseWaveImage reads. The installed wave list is the one piece of shared state, and
 * it is borrowed, not copied.
 */
#include "platform/mmsystem/WaveImage.h"

#include "platform/base/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Packs the first letter into the lowest byte, to match a tag read with U32LE: "RIFF" gives
// 0x46464952.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24;
}

const ProgramWaves* gProgramWaves = nullptr;

// One sample as a signed 16-bit value.
int ReadSample(const uint8_t* p, int bits) { return bits == 8 ? (int(p[0]) - 128) << 8 : int16_t(p[0] | p[1] << 8); }

// Clamps first, so a value out of range saturates instead of wrapping. For 8 bits the high byte is
// shifted to unsigned: -32768 becomes 0, 0 becomes 128 and 256 becomes 129.
void WriteSample(uint8_t* p, int value, int bits) {
    value = std::clamp(value, -32768, 32767);
    if (bits == 8) {
        p[0] = uint8_t((value >> 8) + 128);
    } else {
        p[0] = uint8_t(value & 0xFF);
        p[1] = uint8_t((value >> 8) & 0xFF);
    }
}

} // namespace

bool ParseWaveImage(const uint8_t* image, size_t size, WaveImage& out) {
    if (!image || size < 12)
        return false;
    ByteReader reader(image, size, "WAVE image");
    if (reader.U32LE() != Tag("RIFF"))
        return false;
    // The RIFF length leaves out the tag and the length field, hence the 8. The sum is 64-bit so
    // that a huge length can't wrap, and an image cut short ends at its real size.
    const uint64_t formEnd = std::min<uint64_t>(8 + uint64_t(reader.U32LE()), size);
    if (reader.U32LE() != Tag("WAVE"))
        return false;
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    // Stops once both chunks are found, so damage after them doesn't matter. On failure out may
    // already be partly filled.
    while (pos + 8 <= formEnd && !(haveFormat && haveData)) {
        reader.Seek(size_t(pos));
        const uint32_t tag = reader.U32LE();
        const uint32_t length = reader.U32LE();
        // The loop condition ensures pos + 8 <= formEnd, so this subtraction can't wrap.
        if (uint64_t(length) > formEnd - pos - 8)
            return false;
        if (tag == Tag("fmt ")) {
            if (length < 16)
                return false;
            WAVEFORMATEX f;
            f.wFormatTag = reader.U16LE();
            f.nChannels = reader.U16LE();
            f.nSamplesPerSec = reader.U32LE();
            f.nAvgBytesPerSec = reader.U32LE();
            f.nBlockAlign = reader.U16LE();
            f.wBitsPerSample = reader.U16LE();
            // The 16-byte form of the chunk ends before cbSize; reading it there would take bytes
            // of the next chunk.
            f.cbSize = length >= 18 ? reader.U16LE() : 0;
            out.format = f;
            haveFormat = true;
        } else if (tag == Tag("data")) {
            out.data = image + pos + 8;
            out.dataSize = length;
            haveData = true;
        }
        // Chunks start on even offsets: a length of 5 moves on by 14, the header, the data and one
        // pad byte.
        pos += 8 + uint64_t(length) + (length & 1);
    }
    return haveFormat && haveData;
}

bool IsPlayablePcm(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec > 0;
}

std::vector<uint8_t> ConvertPcm(const uint8_t* data, size_t bytes, const WAVEFORMATEX& from, const WAVEFORMATEX& to) {
    if (!IsPlayablePcm(from) || !IsPlayablePcm(to) || !data)
        return {};
    // Frame sizes come from channels and width, not from nBlockAlign. The check above keeps them
    // and the rates nonzero for the divisions below; a partial frame at the end is dropped.
    const size_t inFrameBytes = size_t(from.nChannels) * from.wBitsPerSample / 8;
    const size_t outFrameBytes = size_t(to.nChannels) * to.wBitsPerSample / 8;
    const uint64_t inFrames = bytes / inFrameBytes;
    const uint64_t outFrames = inFrames * to.nSamplesPerSec / from.nSamplesPerSec;
    std::vector<uint8_t> out(size_t(outFrames * outFrameBytes));
    // One frame of the source as {left, right}.
    auto frame = [&](uint64_t i, int side) {
        const uint8_t* p = data + i * inFrameBytes;
        if (from.nChannels == 1)
            return ReadSample(p, from.wBitsPerSample);
        return ReadSample(p + side * (from.wBitsPerSample / 8), from.wBitsPerSample);
    };
    for (uint64_t o = 0; o < outFrames; ++o) {
        // Position in source frames, in 1/65536ths.
        const uint64_t at = (o * from.nSamplesPerSec << 16) / to.nSamplesPerSec;
        const uint64_t i = at >> 16;
        const int64_t fraction = int64_t(at & 0xFFFF);
        // The last source frame is blended with itself, as none follows it. With no source frames
        // the loop doesn't run, so inFrames - 1 can't wrap.
        const uint64_t j = std::min<uint64_t>(i + 1, inFrames - 1);
        int sides[2];
        for (int side = 0; side < 2; ++side) {
            // 64-bit because a difference of up to 65535 times the fraction exceeds 32 bits.
            const int64_t a = frame(i, side), b = frame(j, side);
            sides[side] = int(a + ((b - a) * fraction >> 16));
        }
        uint8_t* p = out.data() + o * outFrameBytes;
        if (to.nChannels == 1) {
            const int mono = from.nChannels == 1 ? sides[0] : (sides[0] + sides[1]) / 2;
            WriteSample(p, mono, to.wBitsPerSample);
        } else {
            WriteSample(p, sides[0], to.wBitsPerSample);
            WriteSample(p + to.wBitsPerSample / 8, sides[1], to.wBitsPerSample);
        }
    }
    return out;
}

std::vector<uint8_t> MakeWaveImage(const WAVEFORMATEX& f, const uint8_t* data, size_t bytes) {
    // 44 is the RIFF header of 12, the "fmt " chunk of 24 and the "data" header of 8. For 5 bytes
    // of data the image takes 50, the RIFF length is 42 and the data length stays 5; the pad byte
    // is the zero already there.
    std::vector<uint8_t> out(44 + bytes + (bytes & 1), 0);
    size_t at = 0;
    auto u16 = [&out, &at](uint32_t v) {
        out[at++] = uint8_t(v);
        out[at++] = uint8_t(v >> 8);
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&out, &at](const char(&t)[5]) {
        for (int i = 0; i < 4; ++i)
            out[at++] = uint8_t(t[i]);
    };
    tag("RIFF");
    u32(uint32_t(36 + bytes + (bytes & 1)));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(f.wFormatTag);
    u16(f.nChannels);
    u32(f.nSamplesPerSec);
    u32(f.nAvgBytesPerSec);
    u16(f.nBlockAlign);
    u16(f.wBitsPerSample);
    tag("data");
    u32(uint32_t(bytes));
    if (bytes)
        std::memcpy(out.data() + at, data, bytes);
    return out;
}

// Returns the list installed before, so the caller can put it back.
const ProgramWaves* SetProgramWaves(const ProgramWaves* waves) { return std::exchange(gProgramWaves, waves); }

const std::vector<uint8_t>* FindProgramWave(const char* name) {
    if (!gProgramWaves || !name)
        return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    // A small value is an id and must not be read as a string: 5 looks up "#5". Id 0 is a null
    // pointer and was turned away above.
    const std::string key = value < 0x10000 ? "#" + std::to_string(value) : std::string(name);
    for (const auto& [waveName, bytes] : *gProgramWaves)
        if (waveName == key)
            return &bytes;
    return nullptr;
}

} // namespace platform
