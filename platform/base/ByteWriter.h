#pragma once
// The writing side of ByteReader for the little-endian files the tools and tests make: numbers of
// explicit width appended least significant byte first, four-character tags and RIFF chunks.

#include <cstdint>
#include <vector>

namespace platform {

inline void AppendU16LE(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void AppendU32LE(std::vector<uint8_t>& out, uint32_t v) {
    AppendU16LE(out, v & 0xFFFF);
    AppendU16LE(out, v >> 16);
}

// The first four characters of the tag.
inline void AppendTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A RIFF chunk: its tag, its size (the body's unless another is claimed) and its body, padded to
// an even size.
inline void AppendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body, int64_t claimedSize = -1) {
    AppendTag(out, tag);
    AppendU32LE(out, claimedSize < 0 ? uint32_t(body.size()) : uint32_t(claimedSize));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

} // namespace platform
