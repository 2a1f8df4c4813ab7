/*
 * Reads bytes and integers of either byte order from a block of memory it points into, front to
 * back. The sequential reads all go through Take, which checks the bounds, moves the position and
 * hands back a pointer, so a read past the end throws CFileException. Sub and Slice make readers
 * over part of the same memory, which must outlive them; their errors still give offsets in the
 * outermost data.
 */
#include "platform/base/ByteReader.h"

#include "platform/base/Exceptions.h"

#include <cstring>

namespace platform {

// Null data counts as empty whatever size is passed.
ByteReader::ByteReader(const uint8_t* data, size_t size, std::string name)
        : mData(data), mSize(data ? size : 0), mName(std::move(name)) {}

ByteReader::ByteReader(std::span<const uint8_t> bytes, std::string name)
        : ByteReader(bytes.data(), bytes.size(), std::move(name)) {}

ByteReader::ByteReader(const uint8_t* data, size_t size, size_t base, const std::string& name)
        : mData(data), mSize(size), mBase(base), mName(name) {}

void ByteReader::Require(size_t n) const {
    if (!Has(n))
        ThrowPastEnd(mPos, n);
}

void ByteReader::Seek(size_t position) {
    // The end itself is a valid position: with 10 bytes, 10 is accepted and 11 throws.
    if (position > mSize)
        throw CFileException(CFileException::endOfFile, -1, mName,
                             "seek to offset " + std::to_string(mBase + position) + ", past the end at " +
                                 std::to_string(mBase + mSize));
    mPos = position;
}

void ByteReader::Skip(size_t n) { Take(n); }

const uint8_t* ByteReader::Take(size_t n) {
    // Checked before the position moves, so a failed read leaves the reader where it was.
    if (!Has(n))
        ThrowPastEnd(mPos, n);
    const uint8_t* at = mData + mPos;
    mPos += n;
    return at;
}

uint8_t ByteReader::U8() { return *Take(1); }

int8_t ByteReader::S8() { return static_cast<int8_t>(U8()); }

uint16_t ByteReader::U16LE() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint16_t ByteReader::U16BE() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteReader::U32LE() {
    const uint8_t* p = Take(4);
    // Each byte is widened first, since 0x80 or more shifted by 24 would not fit a signed int.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t ByteReader::U32BE() {
    const uint8_t* p = Take(4);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void ByteReader::Read(void* out, size_t n) {
    const uint8_t* from = Take(n);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (n)
        std::memcpy(out, from, n);
}

std::vector<uint8_t> ByteReader::ReadVector(size_t n) {
    const uint8_t* from = Take(n);
    return std::vector<uint8_t>(from, from + n);
}

std::span<const uint8_t> ByteReader::Bytes(size_t n) {
    const uint8_t* from = Take(n);
    return {from, n};
}

ByteReader ByteReader::Sub(size_t n) {
    // Taken before Take moves mPos past the part.
    const size_t base = mBase + mPos;
    const uint8_t* from = Take(n);
    return ByteReader(from, n, base, mName);
}

ByteReader ByteReader::Slice(size_t offset, size_t n) const {
    // Subtracting avoids the wrap-around offset + n could have: of 10 bytes, offset 4 leaves 6, so
    // 7 throws.
    if (offset > mSize || n > mSize - offset)
        ThrowPastEnd(offset, n);
    return ByteReader(mData + offset, n, mBase + offset, mName);
}

void ByteReader::Fail(int cause, const std::string& reason) const { throw CFileException(cause, -1, mName, reason); }

void ByteReader::ThrowPastEnd(size_t at, size_t n) const {
    throw CFileException(CFileException::endOfFile, -1, mName,
                         std::to_string(n) + (n == 1 ? " byte" : " bytes") + " wanted at offset " + std::to_string(mBase + at) +
                             ", the data ends at " + std::to_string(mBase + mSize));
}

} // namespace platform
