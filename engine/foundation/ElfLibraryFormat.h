#pragma once
// The "ELF " resource library file, as bytes: the 92-byte header, the directory of 20-byte entries
// and the ordering of identities in it. Shared by the library reader and the writer, so both agree
// on every field. Numbers are read field by field with an explicit byte order; nothing here casts
// a struct onto file bytes.
//
// Header (offsets from the start of the file):
//   0  4  tag "ELF " (also accepted reversed: " FLE")
//   4  2  byte-order word: 0 = little-endian numbers, anything else = big-endian
//   6  2  unused           8  4  unused
//  12  2  version (high byte major, low byte minor)
//  14  2  kept, unused
//  16  4  entry count     20  4  unused
//  24  4  directory offset
//  28 64  unused
// Directory entry: type (4 characters in reading order, whatever the byte order), id, unused word,
// size, offset. Entries are sorted by CompareElfKey.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/ByteReader.h"

constexpr uint32_t kElfHeaderSize = 92;
constexpr uint32_t kElfEntrySize = 20;
constexpr uint32_t kElfTag = 0x20464C45;         // the bytes "ELF " read little-endian
constexpr uint32_t kElfTagReversed = 0x454C4620; // the bytes " FLE" read little-endian

// One directory entry after decoding: numbers in machine order, the type as its four-character code.
struct TElfEntry {
    uint32_t type = 0;
    int32_t id = 0;
    uint32_t unused = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

// What the library keeps of the header.
struct TElfHeader {
    bool byteSwap = false; // numbers stored big-endian (the other order on this machine)
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    uint16_t word14 = 0;
    uint32_t entryCount = 0;
    uint32_t directoryOffset = 0;
};

// Three-way order of identities in the directory: by type, then by id, both as signed 32-bit
// values (the order the files are written in). Compares without subtracting, so no value overflows.
int CompareElfKey(uint32_t typeA, int32_t idA, uint32_t typeB, int32_t idB);

// Decodes the header at the start of the file's bytes and leaves the reader after it. Throws
// CFileException naming the file: cause generic when the tag is neither "ELF " nor " FLE",
// endOfFile when the bytes are shorter than the header.
TElfHeader DecodeElfHeader(platform::ByteReader& file);

// True when count entries at offset lie inside a file of fileLength bytes (checked in 64 bits).
bool ElfDirectoryFits(const TElfHeader& header, uint64_t fileLength);
// True when the entry's bytes lie inside a file of fileLength bytes.
bool ElfEntryFits(const TElfEntry& entry, uint64_t fileLength);

// Decodes count entries of 20 bytes from the reader's position; CFileException(endOfFile) naming
// the file when fewer remain.
std::vector<TElfEntry> DecodeElfDirectory(platform::ByteReader& entries, uint32_t count, bool byteSwap);

// Index of (type, id) in a directory sorted by CompareElfKey, or -1.
long FindElfEntry(const std::vector<TElfEntry>& directory, uint32_t type, int32_t id);

// Field writers: `big` selects big-endian, else little-endian.
void WriteElfU16(uint8_t* p, uint16_t value, bool big);
void WriteElfU32(uint8_t* p, uint32_t value, bool big);
