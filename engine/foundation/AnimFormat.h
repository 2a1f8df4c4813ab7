#pragma once
// The 'ANIM' resource: timed frames, each placing up to 32 cels (pictures at offsets), starting up
// to two sounds and carrying an event code for the owner. Reader and writer share this layout, so
// both agree on every field. Numbers are in the library's byte order (big-endian as written);
// offsets are in bytes from the start of the resource.
//
//    0  2  word, not used        2  2  word, not used
//    4  4  not used              8  4  not used
//   12  4  frame count F        16  4  cels per frame K
//   20  4  cel data offset, counted from the frame table; 0 means F × 20
//   24  4  size A of resource list A (8-byte entries)
//   28  4  size B of resource list B (8-byte entries)
//   32  4  not used             36 16  not read
//   52     list A, then list B, then the frame table (F × 20), cels at frame table + cel offset
// List entry: type (its four characters in reading order, whatever the byte order), id.
// Frame: duration ms, a word the reader ignores, event code (0 none), sound A id, sound B id
// (0 none). Cel: picture id, visible flag (8-bit), a byte not used, y offset and x offset (signed
// 16-bit), a signed 16-bit and a 32-bit value not used.
//
// The reader checks every count and offset before it reads (64-bit arithmetic): the header, lists
// and frame table must fit (52 + A + B + F × 20 <= size), so must the cels (frame table + cel
// offset + F × K × 16 <= size); A and B are multiples of 8, F >= 0 and 1 <= K <= 32. A resource
// that fails is refused with CResourceException naming it; nothing is half-read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ByteReader.h"

inline constexpr uint32_t kAnimType = 'ANIM';
inline constexpr uint32_t kAnimHeaderSize = 52;
inline constexpr uint32_t kAnimListEntrySize = 8;
inline constexpr uint32_t kAnimFrameSize = 20;
inline constexpr uint32_t kAnimCelSize = 16;
inline constexpr int32_t kAnimMaxCels = 32;

struct TAnimListEntry {
    uint32_t type = 0; // four-character code; types starting with '#' are packs
    int32_t id = 0;
    friend bool operator==(const TAnimListEntry&, const TAnimListEntry&) = default;
};

struct TAnimFrame {
    int32_t duration = 0; // ms
    int32_t eventCode = 0;
    int32_t soundA = 0;
    int32_t soundB = 0;
    uint32_t word4 = 0; // the word at offset 4, kept as stored; the reader does not use it
    friend bool operator==(const TAnimFrame&, const TAnimFrame&) = default;
};

struct TAnimCel {
    int32_t pictureId = 0;
    uint8_t visible = 0; // 0: the cel keeps its previous look
    uint8_t unusedByte = 0;
    int16_t y = 0;
    int16_t x = 0;
    int16_t unused16 = 0;
    uint32_t unused32 = 0;
    friend bool operator==(const TAnimCel&, const TAnimCel&) = default;
};

// One 'ANIM' resource decoded: numbers in machine order.
struct TAnimData {
    uint16_t word0 = 0;
    uint16_t word2 = 0;
    uint32_t word4 = 0;
    uint32_t word8 = 0;
    uint32_t word32 = 0;
    int32_t celsPerFrame = 1;
    // As stored: 0 means the cels follow the frame table at once.
    uint32_t celDataOffset = 0;
    std::vector<TAnimListEntry> listA;
    std::vector<TAnimListEntry> listB;
    std::vector<TAnimFrame> frames;
    std::vector<TAnimCel> cels; // frames.size() × celsPerFrame, frame by frame

    int32_t FrameCount() const { return int32_t(frames.size()); }
    // The K cels of frame i.
    const TAnimCel* CelsOf(int32_t frame) const { return cels.data() + size_t(frame) * size_t(celsPerFrame); }
    TAnimCel* CelsOf(int32_t frame) { return cels.data() + size_t(frame) * size_t(celsPerFrame); }
    // List A then list B.
    std::vector<TAnimListEntry> Entries() const;
};

// Reads a whole 'ANIM' resource (see the checks above). With byteSwap the numbers are big-endian.
// Every cel of the first frame comes out visible, whatever its stored flag.
TAnimData DecodeAnim(const platform::ByteReader& resource, bool byteSwap);

// Writes the resource as DecodeAnim reads it (the first frame's visible flags as given).
// CResourceException when celsPerFrame does not match the cels, is outside 1..32, or the cels
// would not fit behind the given cel data offset.
std::vector<uint8_t> WriteAnim(const TAnimData& anim, bool bigEndian = true);

// "'ANIM' 12" style name for messages.
std::string AnimName(int32_t id);
