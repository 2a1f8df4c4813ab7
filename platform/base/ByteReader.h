#pragma once
// A bounded reader of file bytes: numbers of explicit width and byte order, runs of bytes, and
// positions, over bytes it does not own. Every file format of the programs is decoded through it,
// so the bounds are checked in one place.
//
// Contract
// - The reader borrows its bytes: they must outlive the reader and every reader made from it
//   (Sub, Slice). It never writes to them.
// - Positions and sizes are in bytes. A position runs from 0 to Size(); Size() itself is the end.
// - U16LE/U32LE read the least significant byte first (the machine's order and the program's own
//   files); U16BE/U32BE the most significant first (the engine's data files). The S forms are the
//   same bytes as two's-complement signed values. The forms taking a ByteOrder choose at run time.
// - Any read, skip, seek or slice that would reach past the end throws CFileException with cause
//   endOfFile and OS error -1, naming the file; nothing is read and the position does not move.
//   The message also says how many bytes were wanted at which offset in the whole file.
// - Fail() throws the same exception with another cause, for a format's own checks (a bad tag,
//   a field out of range), so that those errors name the file too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class ByteOrder : uint8_t { little, big };
// For formats that say in a flag whether their numbers are big-endian.
constexpr ByteOrder ByteOrderFor(bool bigEndian) { return bigEndian ? ByteOrder::big : ByteOrder::little; }

class ByteReader {
public:
    // `name` is the file's name as errors should show it (a path, or a description like
    // "'IMG ' 5" when the bytes are a resource).
    ByteReader(const uint8_t* data, size_t size, std::string name);
    ByteReader(std::span<const uint8_t> bytes, std::string name);
    ByteReader(const std::vector<uint8_t>& bytes, std::string name)
            : ByteReader(std::span<const uint8_t>(bytes), std::move(name)) {}
    // The reader would outlive a temporary vector.
    ByteReader(std::vector<uint8_t>&&, std::string) = delete;

    const std::string& Name() const { return mName; }
    size_t Size() const { return mSize; }
    size_t Tell() const { return mPos; }
    size_t Remaining() const { return mSize - mPos; }
    bool AtEnd() const { return mPos == mSize; }
    // True when at least n bytes remain.
    bool Has(size_t n) const { return n <= Remaining(); }
    // Throws as a read of n bytes would, without reading: for checking a whole block before
    // setting aside memory for it.
    void Require(size_t n) const;

    // To an absolute position; Size() is allowed (nothing left to read).
    void Seek(size_t position);
    void Skip(size_t n);

    uint8_t U8();
    int8_t S8();
    uint16_t U16LE();
    uint16_t U16BE();
    int16_t S16LE() { return static_cast<int16_t>(U16LE()); }
    int16_t S16BE() { return static_cast<int16_t>(U16BE()); }
    uint32_t U32LE();
    uint32_t U32BE();
    int32_t S32LE() { return static_cast<int32_t>(U32LE()); }
    int32_t S32BE() { return static_cast<int32_t>(U32BE()); }

    uint16_t U16(ByteOrder order) { return order == ByteOrder::big ? U16BE() : U16LE(); }
    int16_t S16(ByteOrder order) { return static_cast<int16_t>(U16(order)); }
    uint32_t U32(ByteOrder order) { return order == ByteOrder::big ? U32BE() : U32LE(); }
    int32_t S32(ByteOrder order) { return static_cast<int32_t>(U32(order)); }

    // Copies the next n bytes to out.
    void Read(void* out, size_t n);
    std::vector<uint8_t> ReadVector(size_t n);
    // The next n bytes in place (valid as long as the underlying bytes are).
    std::span<const uint8_t> Bytes(size_t n);
    // A reader of the next n bytes, starting at its own position 0, under the same name; this
    // reader moves past them.
    ByteReader Sub(size_t n);
    // A reader of the n bytes at `offset` of this reader; this reader does not move.
    ByteReader Slice(size_t offset, size_t n) const;

    // Throws CFileException(cause, -1, Name()) with the reason at the end of its message.
    [[noreturn]] void Fail(int cause, const std::string& reason) const;

private:
    ByteReader(const uint8_t* data, size_t size, size_t base, const std::string& name);
    // The start of the next n bytes, moving past them; throws when fewer remain.
    const uint8_t* Take(size_t n);
    // The end-of-file exception for n bytes wanted at position `at` of this reader.
    [[noreturn]] void ThrowPastEnd(size_t at, size_t n) const;

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    size_t mBase = 0; // offset of mData[0] in the whole file, for messages
    std::string mName;
};

} // namespace platform
