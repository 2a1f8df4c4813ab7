/*
 * Converts animation resources between their stored bytes and TAnimData. DecodeAnim reads the
 * header, checks every count and size against the resource, and only then sizes the vectors and
 * fills them. WriteAnim goes the other way: it checks the data, allocates the whole output once
 * and writes each field at a fixed offset. Both must agree on field order and offsets, so a layout
 * change has to be made on both sides. A round trip keeps unused words, but the first frame's cels
 * come back visible.
 */
#include "engine/foundation/AnimFormat.h"

#include "engine/foundation/ElfLibraryFormat.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/Exceptions.h"

namespace {

// Never returns, so the checks that call it need no else branch. The resource's name goes first in
// the message.
[[noreturn]] void Refuse(const platform::ByteReader& resource, const std::string& reason) {
    throw CResourceException(resource.Name() + ": " + reason);
}

// Reads from the reader's present position and leaves it behind the last entry, which is why list
// B can be read straight after list A. The byte count must already be known to be a multiple of 8;
// 24 bytes give 3 entries.
std::vector<TAnimListEntry> ReadList(platform::ByteReader& r, uint32_t bytes, platform::ByteOrder order) {
    std::vector<TAnimListEntry> list(bytes / kAnimListEntrySize);
    for (TAnimListEntry& e : list) {
        e.type = r.U32BE(); // the characters in reading order, in either byte order
        e.id = r.S32(order);
    }
    return list;
}

// Writes into space that must already exist, as nothing here grows the vector. The type is always
// written big-endian to match ReadList; only the id follows the chosen order.
void PutList(std::vector<uint8_t>& out, size_t at, const std::vector<TAnimListEntry>& list, bool big) {
    for (const TAnimListEntry& e : list) {
        WriteElfU32(out.data() + at, e.type, true);
        WriteElfU32(out.data() + at + 4, uint32_t(e.id), big);
        at += kAnimListEntrySize;
    }
}

} // namespace

std::string AnimName(int32_t id) {
    char text[24];
    return DescribeIdentity(kAnimType, id, text);
}

std::vector<TAnimListEntry> TAnimData::Entries() const {
    std::vector<TAnimListEntry> all(listA);
    all.insert(all.end(), listB.begin(), listB.end());
    return all;
}

TAnimData DecodeAnim(const platform::ByteReader& resource, bool byteSwap) {
    const platform::ByteOrder order = platform::ByteOrderFor(byteSwap);
    const uint64_t size = resource.Size();
    if (size < kAnimHeaderSize)
        Refuse(resource, "shorter than an animation header");
    // Works on a slice with a position of its own; the resource passed in stays untouched and
    // still supplies the name for error messages.
    platform::ByteReader r = resource.Slice(0, resource.Size());

    TAnimData anim;
    anim.word0 = r.U16(order);
    anim.word2 = r.U16(order);
    anim.word4 = r.U32(order);
    anim.word8 = r.U32(order);
    const int32_t frameCount = r.S32(order);
    const int32_t celsPerFrame = r.S32(order);
    anim.celDataOffset = r.U32(order);
    const uint32_t sizeA = r.U32(order);
    const uint32_t sizeB = r.U32(order);
    anim.word32 = r.U32(order);

    // Must come before the conversion to unsigned below, where -1 would turn into a huge frame
    // count and the size sums could wrap.
    if (frameCount < 0)
        Refuse(resource, "negative frame count " + std::to_string(frameCount));
    if (celsPerFrame < 1 || celsPerFrame > kAnimMaxCels)
        Refuse(resource, "cels per frame " + std::to_string(celsPerFrame) + " outside 1 to 32");
    if (sizeA % kAnimListEntrySize != 0 || sizeB % kAnimListEntrySize != 0)
        Refuse(resource, "resource list sizes not multiples of 8");
    // With 3 frames, 2 cels per frame and lists of 16 and 8 bytes, the frame table starts at 52 +
    // 24 = 76 and ends at 76 + 60 = 136. A stored cel offset of 0 puts the cels at 136, and their
    // 3 × 2 × 16 = 96 bytes need a resource of at least 232.
    const uint64_t frames = uint64_t(frameCount);
    const uint64_t frameTable = uint64_t(kAnimHeaderSize) + sizeA + sizeB;
    if (frameTable + frames * kAnimFrameSize > size)
        Refuse(resource, "lists and frame table run past the end");
    const uint64_t celOffset = anim.celDataOffset != 0 ? anim.celDataOffset : frames * kAnimFrameSize;
    const uint64_t celStart = frameTable + celOffset;
    if (celStart + frames * uint64_t(celsPerFrame) * kAnimCelSize > size)
        Refuse(resource, "cels run past the end");

    anim.celsPerFrame = celsPerFrame;
    // The header fields read so far end at byte 36; the seek skips the rest of the 52-byte header.
    r.Seek(kAnimHeaderSize);
    anim.listA = ReadList(r, sizeA, order);
    anim.listB = ReadList(r, sizeB, order);

    // Sized only after the checks, so a wrong count in the header is refused before it can cause a
    // large allocation.
    anim.frames.resize(size_t(frames));
    // The stored order differs from the struct's: word4 comes second in the resource but last in
    // TAnimFrame.
    for (TAnimFrame& f : anim.frames) {
        f.duration = r.S32(order);
        f.word4 = r.U32(order);
        f.eventCode = r.S32(order);
        f.soundA = r.S32(order);
        f.soundB = r.S32(order);
    }

    // A stored cel offset may leave a gap behind the frame table, so the reader can't simply carry
    // on from the last frame.
    r.Seek(size_t(celStart));
    anim.cels.resize(size_t(frames) * size_t(celsPerFrame));
    for (TAnimCel& c : anim.cels) {
        c.pictureId = r.S32(order);
        c.visible = r.U8();
        c.unusedByte = r.U8();
        c.y = r.S16(order);
        c.x = r.S16(order);
        c.unused16 = r.S16(order);
        c.unused32 = r.U32(order);
    }
    // The first frame has no earlier look for a cel to keep, so each of its cels must be shown.
    // Without frames there are no cels to touch.
    if (frameCount > 0)
        for (int32_t i = 0; i < celsPerFrame; ++i)
            anim.CelsOf(0)[i].visible = 1;
    return anim;
}

std::vector<uint8_t> WriteAnim(const TAnimData& anim, bool bigEndian) {
    const bool big = bigEndian;
    const uint64_t frames = anim.frames.size();
    if (anim.celsPerFrame < 1 || anim.celsPerFrame > kAnimMaxCels)
        throw CResourceException("cels per frame outside 1 to 32");
    // Cels are found by position alone, so one too few or too many would shift those of later
    // frames. 3 frames of 2 cels need exactly 6.
    if (anim.cels.size() != frames * uint64_t(anim.celsPerFrame))
        throw CResourceException("cel count is not frames × cels per frame");
    const uint64_t sizeA = anim.listA.size() * uint64_t(kAnimListEntrySize);
    const uint64_t sizeB = anim.listB.size() * uint64_t(kAnimListEntrySize);
    const uint64_t frameTable = kAnimHeaderSize + sizeA + sizeB;
    const uint64_t celOffset = anim.celDataOffset != 0 ? anim.celDataOffset : frames * kAnimFrameSize;
    // A smaller offset would let the cels overwrite frames. For 3 frames the table takes 60 bytes:
    // 40 is refused, while 80 leaves a gap of 20 zero bytes.
    if (celOffset < frames * kAnimFrameSize)
        throw CResourceException("cel data offset inside the frame table");
    const uint64_t total = frameTable + celOffset + anim.cels.size() * uint64_t(kAnimCelSize);
    // This limit also guarantees that the frame count and list sizes fit the 32-bit header fields
    // they are cast to below.
    if (total > UINT32_MAX)
        throw CResourceException("animation larger than 4 GB");

    std::vector<uint8_t> out(size_t(total), 0);
    uint8_t* h = out.data();
    WriteElfU16(h + 0, anim.word0, big);
    WriteElfU16(h + 2, anim.word2, big);
    WriteElfU32(h + 4, anim.word4, big);
    WriteElfU32(h + 8, anim.word8, big);
    WriteElfU32(h + 12, uint32_t(frames), big);
    WriteElfU32(h + 16, uint32_t(anim.celsPerFrame), big);
    // Writes the offset as given, not the computed one, so a 0 is still 0 when read back.
    WriteElfU32(h + 20, anim.celDataOffset, big);
    WriteElfU32(h + 24, uint32_t(sizeA), big);
    WriteElfU32(h + 28, uint32_t(sizeB), big);
    WriteElfU32(h + 32, anim.word32, big);
    PutList(out, kAnimHeaderSize, anim.listA, big);
    PutList(out, size_t(kAnimHeaderSize + sizeA), anim.listB, big);

    uint8_t* p = h + frameTable;
    for (const TAnimFrame& f : anim.frames) {
        WriteElfU32(p, uint32_t(f.duration), big);
        WriteElfU32(p + 4, f.word4, big);
        WriteElfU32(p + 8, uint32_t(f.eventCode), big);
        WriteElfU32(p + 12, uint32_t(f.soundA), big);
        WriteElfU32(p + 16, uint32_t(f.soundB), big);
        p += kAnimFrameSize;
    }
    // Set afresh because the pointer stands at the end of the frame table, which is not where the
    // cels begin if there is a gap.
    p = h + frameTable + celOffset;
    for (const TAnimCel& c : anim.cels) {
        WriteElfU32(p, uint32_t(c.pictureId), big);
        p[4] = c.visible;
        p[5] = c.unusedByte;
        WriteElfU16(p + 6, uint16_t(c.y), big);
        WriteElfU16(p + 8, uint16_t(c.x), big);
        WriteElfU16(p + 10, uint16_t(c.unused16), big);
        WriteElfU32(p + 12, c.unused32, big);
        p += kAnimCelSize;
    }
    return out;
}
