#pragma once
// The saved-game stream: 16- and 32-bit integers after a 4-byte byte-order header.
//
// Contract
// - The header is the signed 16-bit words 1 and 2 in the writer's byte order. A writer writes it
//   before its first value; a reader reads it before its first value (or when ReadHeader is
//   called), so a stream never holds a value without a header in front of it.
// - Writers always write the machine's order, little-endian. A reader takes the first word as it
//   stands: anything but 1 means the bytes are not a saved game, CArchiveException badClass (a file
//   written on a big-endian machine, "00 01 00 02", is refused so). When the second word is not 2
//   every later value is byte-swapped ("01 00 00 02").
// - A read never returns fewer bytes than asked: a stream that ends inside a value throws
//   CFileException endOfFile, and no value is made from bytes left over from an earlier read.
// - What the stream's readers refuse: a value the format does not allow is CArchiveException
//   badIndex (Refuse); a count of entries that the bytes left cannot hold means the file was cut
//   short, CFileException endOfFile (ReadCount), as when a read runs past the end.
// - The readers' and writers' sources and sinks are borrowed: a file must stay open (and a byte
//   vector alive) as long as the stream over it.
// - Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/ByteReader.h"

class CFile;

class TGameStreamReader {
public:
    TGameStreamReader() = default;
    virtual ~TGameStreamReader() = default;
    TGameStreamReader(const TGameStreamReader&) = delete; // the header state belongs to one source
    TGameStreamReader& operator=(const TGameStreamReader&) = delete;

    // Reads the two header words (see the contract); the header counts as read afterwards.
    virtual void ReadHeader();

    uint16_t ReadWord();
    // The same 16 bits, sign-extended.
    int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
    int32_t ReadLong();
    // A signed 32-bit count of entries of entryBytes each that follow it: below 0 or above `most`
    // is refused (Refuse, naming `what`); more than the bytes left can hold throws CFileException
    // endOfFile. Nothing is set aside for the entries before the count is checked.
    int32_t ReadCount(uint64_t entryBytes, int32_t most, const std::string& what);
    // Throws CArchiveException badIndex naming the source and `what` (the value refused).
    [[noreturn]] void Refuse(const std::string& what) const;

    // The bytes between the position and the end of the source, for checking a count against
    // what could still follow before reading its entries.
    virtual uint64_t BytesLeft() const = 0;
    // The source's name for messages (the file's path).
    virtual std::string SourceName() const = 0;

    bool IsSwapped() const { return mSwap != 0; }
    bool HeaderRead() const { return mHeaderRead != 0; }

protected:
    // Exactly count bytes or CFileException endOfFile.
    virtual void ReadBytes(void* buffer, uint32_t count) = 0;

private:
    void NeedHeader() {
        if (!mHeaderRead)
            ReadHeader();
    }

    int32_t mSwap = 0;
    int32_t mHeaderRead = 0;
};

class TGameStreamWriter {
public:
    TGameStreamWriter() = default;
    virtual ~TGameStreamWriter() = default;
    TGameStreamWriter(const TGameStreamWriter&) = delete;
    TGameStreamWriter& operator=(const TGameStreamWriter&) = delete;

    // Writes the words 1 and 2 and marks the header written.
    virtual void WriteHeader();

    // The low 2 or 4 bytes of the value, little-endian.
    void WriteShort(int16_t value) { WriteWord(static_cast<uint16_t>(value)); }
    void WriteWord(uint16_t value);
    void WriteLong(int32_t value);

    bool HeaderWritten() const { return mHeaderWritten != 0; }

protected:
    virtual void WriteBytes(const void* bytes, uint32_t count) = 0;

private:
    void NeedHeader() {
        if (!mHeaderWritten)
            WriteHeader();
    }

    int32_t mHeaderWritten = 0;
};

// The stream over an open file, from its current position.
class TGameFileReader : public TGameStreamReader {
public:
    explicit TGameFileReader(CFile& file) : mFile(file) {}
    uint64_t BytesLeft() const override;
    std::string SourceName() const override;

protected:
    void ReadBytes(void* buffer, uint32_t count) override;

private:
    CFile& mFile;
};

class TGameFileWriter : public TGameStreamWriter {
public:
    explicit TGameFileWriter(CFile& file) : mFile(file) {}

protected:
    void WriteBytes(const void* bytes, uint32_t count) override;

private:
    CFile& mFile;
};

// The stream over bytes in memory (a saved game read whole, tests).
class TGameBytesReader : public TGameStreamReader {
public:
    TGameBytesReader(std::span<const uint8_t> bytes, std::string name) : mReader(bytes, std::move(name)) {}
    uint64_t BytesLeft() const override { return mReader.Remaining(); }
    std::string SourceName() const override { return mReader.Name(); }

protected:
    void ReadBytes(void* buffer, uint32_t count) override { mReader.Read(buffer, count); }

private:
    platform::ByteReader mReader;
};

// Appends to a byte vector it does not own.
class TGameBytesWriter : public TGameStreamWriter {
public:
    explicit TGameBytesWriter(std::vector<uint8_t>& out) : mOut(out) {}

protected:
    void WriteBytes(const void* bytes, uint32_t count) override;

private:
    std::vector<uint8_t>& mOut;
};
