/*
 * Turns saved-game bytes into integers and back, one value at a time. The typed calls rest on two
 * hooks, ReadBytes and WriteBytes, which the file and memory classes supply, so the byte-order
 * rules stand in one place. The first typed call on a stream moves the header too, and the swap
 * flag found there decides how later values are put together.
 */
#include "framework/GameStream.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"

void TGameStreamReader::ReadHeader() {
    uint8_t word[2];
    // The header is read with ReadBytes, not ReadWord: ReadWord asks for the header first and
    // would call back here without end.
    ReadBytes(word, 2);
    if (word[0] != 1 || word[1] != 0)
        throw CArchiveException(CArchiveException::badClass, SourceName(), "not a saved game (byte-order header)");
    ReadBytes(word, 2);
    mSwap = (word[0] == 2 && word[1] == 0) ? 0 : 1;
    // Set last, so a header that throws part way does not count as read.
    mHeaderRead = 1;
}

uint16_t TGameStreamReader::ReadWord() {
    NeedHeader();
    uint8_t b[2];
    ReadBytes(b, 2);
    return mSwap ? static_cast<uint16_t>((b[0] << 8) | b[1]) : static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int32_t TGameStreamReader::ReadLong() {
    NeedHeader();
    uint8_t b[4];
    ReadBytes(b, 4);
    // The bytes are widened to unsigned before shifting, since a top byte of 128 or more would
    // overflow a signed int. Swapped, 00 00 01 02 gives 258.
    const uint32_t value = mSwap ? (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]
                                 : uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return static_cast<int32_t>(value);
}

int32_t TGameStreamReader::ReadCount(uint64_t entryBytes, int32_t most, const std::string& what) {
    const int32_t count = ReadLong();
    if (count < 0 || count > most)
        Refuse(what + " " + std::to_string(count));
    // Dividing avoids the overflow a product could have. With 10 bytes left and 4-byte entries the
    // limit is 2, so a count of 3 throws. An entry size of 0 skips the test and the division by
    // zero.
    if (entryBytes > 0 && uint64_t(count) > BytesLeft() / entryBytes)
        throw CFileException(CFileException::endOfFile, -1, SourceName(),
                             what + " " + std::to_string(count) + ": the file ends before its entries");
    return count;
}

void TGameStreamReader::Refuse(const std::string& what) const {
    throw CArchiveException(CArchiveException::badIndex, SourceName(), what);
}

void TGameStreamWriter::WriteHeader() {
    const uint8_t header[4] = {1, 0, 2, 0};
    WriteBytes(header, 4);
    mHeaderWritten = 1;
}

void TGameStreamWriter::WriteWord(uint16_t value) {
    NeedHeader();
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBytes(b, 2);
}

void TGameStreamWriter::WriteLong(int32_t value) {
    NeedHeader();
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBytes(b, 4);
}

uint64_t TGameFileReader::BytesLeft() const {
    const uint64_t length = mFile.GetLength();
    const uint64_t position = mFile.GetPosition();
    // A position past the end gives 0, where the unsigned subtraction would wrap to a huge number.
    return position < length ? length - position : 0;
}

std::string TGameFileReader::SourceName() const { return mFile.GetFilePath(); }

void TGameFileReader::ReadBytes(void* buffer, uint32_t count) { mFile.ReadAll(buffer, count); }

void TGameFileWriter::WriteBytes(const void* bytes, uint32_t count) { mFile.Write(bytes, count); }

void TGameBytesWriter::WriteBytes(const void* bytes, uint32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    mOut.insert(mOut.end(), p, p + count);
}
