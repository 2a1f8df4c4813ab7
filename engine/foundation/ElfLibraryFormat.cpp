/*
 * Decodes the bytes of a library file into a header and a directory, and searches that directory
 * by identity. The header comes first: its byte-order flag and entry count are what
 * DecodeElfDirectory needs to read the entries. The two range tests only answer true or false, so
 * the caller must act on them before using an offset. CompareElfKey defines the order the binary
 * search relies on, and the writer sorts with it too; changing it would make existing files
 * unsearchable.
 */
#include "engine/foundation/ElfLibraryFormat.h"

#include "platform/base/Exceptions.h"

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

// Because types compare as signed values, one whose first character is 0x80 or above is negative
// and sorts before the ASCII types.
int CompareElfKey(uint32_t typeA, int32_t idA, uint32_t typeB, int32_t idB) {
    const int32_t ta = int32_t(typeA), tb = int32_t(typeB);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    if (idA != idB)
        return idA < idB ? -1 : 1;
    return 0;
}

TElfHeader DecodeElfHeader(platform::ByteReader& file) {
    file.Seek(0);
    file.Require(kElfHeaderSize);
    // The tag is read in a fixed order because the file's own order is not known until the next
    // word; that is why both spellings are compared.
    const uint32_t tag = file.U32LE();
    if (tag != kElfTag && tag != kElfTagReversed)
        file.Fail(CFileException::generic, "not an \"ELF \" library");
    TElfHeader header;
    // Only zero versus non-zero matters, so the word needs no swapping to be tested.
    header.byteSwap = file.U16LE() != 0;
    const platform::ByteOrder order = platform::ByteOrderFor(header.byteSwap);
    file.Seek(12);
    const uint16_t version = file.U16(order);
    header.versionMajor = uint8_t(version >> 8);
    header.versionMinor = uint8_t(version);
    header.word14 = file.U16(order);
    header.entryCount = file.U32(order);
    file.Seek(24);
    header.directoryOffset = file.U32(order);
    // The last field read ends at byte 28, so this seek is what puts the reader behind the whole
    // header.
    file.Seek(kElfHeaderSize);
    return header;
}

bool ElfDirectoryFits(const TElfHeader& header, uint64_t fileLength) {
    // In 32 bits the product could wrap: 214748365 entries of 20 bytes would come out as 4 and
    // seem to fit.
    const uint64_t end = uint64_t(header.directoryOffset) + uint64_t(header.entryCount) * kElfEntrySize;
    return end <= fileLength;
}

bool ElfEntryFits(const TElfEntry& entry, uint64_t fileLength) {
    // An empty resource whose offset equals the file length still fits.
    return uint64_t(entry.offset) + uint64_t(entry.size) <= fileLength;
}

std::vector<TElfEntry> DecodeElfDirectory(platform::ByteReader& entries, uint32_t count, bool byteSwap) {
    const platform::ByteOrder order = platform::ByteOrderFor(byteSwap);
    // Checked whole first, so a damaged count cannot set aside memory for entries that are not there.
    entries.Require(size_t(count) * kElfEntrySize);
    std::vector<TElfEntry> directory(count);
    for (TElfEntry& e : directory) {
        e.type = entries.U32BE(); // four characters in reading order, whatever the byte order
        e.id = entries.S32(order);
        e.unused = entries.U32(order);
        e.size = entries.U32(order);
        e.offset = entries.U32(order);
    }
    return directory;
}

long FindElfEntry(const std::vector<TElfEntry>& directory, uint32_t type, int32_t id) {
    // An empty directory makes hi -1, so the loop is skipped. The indices are signed for this, and
    // also because hi drops to -1 when the key sorts before entry 0.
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
