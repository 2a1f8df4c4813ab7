#include "engine/foundation/ElfLibraryFormat.h"

#include "platform/base/Exceptions.h"

uint16_t ReadElfU16(const uint8_t* p, bool big) {
    return big ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}

uint32_t ReadElfU32(const uint8_t* p, bool big) {
    if (big)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

void WriteElfU16(uint8_t* p, uint16_t value, bool big) {
    const uint8_t hi = uint8_t(value >> 8), lo = uint8_t(value);
    p[0] = big ? hi : lo;
    p[1] = big ? lo : hi;
}

void WriteElfU32(uint8_t* p, uint32_t value, bool big) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = uint8_t(value >> (8 * i)); // i = 0 is the least significant
        p[big ? 3 - i : i] = byte;
    }
}

int CompareElfKey(uint32_t typeA, int32_t idA, uint32_t typeB, int32_t idB) {
    const int32_t ta = int32_t(typeA), tb = int32_t(typeB);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    if (idA != idB)
        return idA < idB ? -1 : 1;
    return 0;
}

TElfHeader DecodeElfHeader(const uint8_t (&bytes)[kElfHeaderSize]) {
    const uint32_t tag = ReadElfU32(bytes, false);
    if (tag != kElfTag && tag != kElfTagReversed)
        throw CFileException(CFileException::generic, -1);
    TElfHeader header;
    // Only zero versus non-zero matters, so the word needs no swapping to be tested.
    header.byteSwap = ReadElfU16(bytes + 4, false) != 0;
    const bool big = header.byteSwap;
    const uint16_t version = ReadElfU16(bytes + 12, big);
    header.versionMajor = uint8_t(version >> 8);
    header.versionMinor = uint8_t(version);
    header.word14 = ReadElfU16(bytes + 14, big);
    header.entryCount = ReadElfU32(bytes + 16, big);
    header.directoryOffset = ReadElfU32(bytes + 24, big);
    return header;
}

bool ElfDirectoryFits(const TElfHeader& header, uint64_t fileLength) {
    const uint64_t end = uint64_t(header.directoryOffset) + uint64_t(header.entryCount) * kElfEntrySize;
    return end <= fileLength;
}

bool ElfEntryFits(const TElfEntry& entry, uint64_t fileLength) {
    return uint64_t(entry.offset) + uint64_t(entry.size) <= fileLength;
}

std::vector<TElfEntry> DecodeElfDirectory(const uint8_t* bytes, uint32_t count, bool byteSwap) {
    std::vector<TElfEntry> directory(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + size_t(i) * kElfEntrySize;
        TElfEntry& e = directory[i];
        e.type = ReadElfU32(p, true); // four characters in reading order, whatever the byte order
        e.id = int32_t(ReadElfU32(p + 4, byteSwap));
        e.unused = ReadElfU32(p + 8, byteSwap);
        e.size = ReadElfU32(p + 12, byteSwap);
        e.offset = ReadElfU32(p + 16, byteSwap);
    }
    return directory;
}

long FindElfEntry(const std::vector<TElfEntry>& directory, uint32_t type, int32_t id) {
    long lo = 0, hi = long(directory.size()) - 1;
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        const TElfEntry& e = directory[size_t(mid)];
        const int c = CompareElfKey(type, id, e.type, e.id);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
