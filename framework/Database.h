#pragma once
// The per-user record file Prefs.dat: records of any size named by a four-character type and a
// 32-bit id, in a data area after a 116-byte header, followed by slack, the index and the list of
// free holes. All numbers are 32-bit little-endian; a four-character code is stored as the
// integer it is, so its characters appear reversed.
//
//   offset  header field
//   0       dirty word: 0 while the index on disk describes the file, 1 while it may not
//   4       magic 'TAVO' (written, never checked)
//   8..16   format words A, B, C: 1, 1, 1
//   20      data start (116)        24  data size
//   28      index position          32  index size (20 + 20 x entries)
//   36      free-list position      40  free-list size (20 + 8 x holes)
//   44      slack position          48  slack size (SlackSize)
//   52      64 reserved bytes of 0
//   index:     {count, 16 bytes of 0}, then {type, id, offset, size, 0} in (type, id) order
//   free list: {count, 16 bytes of 0}, then {offset, size} in size order; the file ends there
//
// Contract
// - Opening checks, in order: A = 1 and B <= 1 (else code 1), C = 1 (else code 2), dirty word 0
//   (else code 0); then every size and position against the file (else code 1): the counts agree
//   with the header's index and free-list sizes, both lie inside the file after the data area,
//   every record and hole lies inside the data area, and no two of them overlap. A file too short for its header is the
//   file's CFileException endOfFile. Nothing is set aside for counts the file cannot hold.
// - Read and Write outside a record's size throw code 3 and touch nothing. Codes are never stored.
// - Crash safety. While the dirty word on disk is 0, no byte that the on-disk header, index, free
//   list or records cover is changed: records added then go into the slack left behind the data,
//   and the first change that would reach any covered byte (the data growing up to the old index,
//   a record written in place, a hole of this session reused) writes the dirty word 1 first and
//   waits for it to reach the disk. Flush writes the dirty word 1, then the length, slack, index,
//   free list and header, waits for them to reach the disk, and writes the dirty word 0 last. So a
//   program stopped at any point leaves a file that opens with its old records, or one that is
//   refused with code 0 (the roster then replaces it) — never a clean header over a half-written
//   index.
// - Offsets and sizes stay below 2^31; growing past that is CFileException diskFull.
// - A database owns its file. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"

class TDatabaseException : public CException {
public:
    enum : int32_t {
        kMissingOrDirty = 0, // a record not in the index; a file left dirty
        kBadFormat = 1,      // format word A or B, or a damaged index, free list or header size
        kBadVersion = 2,     // format word C
        kOutsideRecord = 3,  // a read or write past the record's size
    };
    explicit TDatabaseException(int32_t code, const std::string& detail = {});
    int32_t m_code;
};

inline constexpr uint32_t kDatabaseMagic = 'TAVO';
inline constexpr int32_t kDatabaseHeaderSize = 116;
inline constexpr int32_t kDatabaseListHeadSize = 20;
inline constexpr int32_t kDatabaseEntrySize = 20;
inline constexpr int32_t kDatabaseHoleSize = 8;
inline constexpr int32_t kDatabaseMinimumSlack = 4096;
// A new, empty file.
inline constexpr int32_t kDatabaseNewFileSize = kDatabaseHeaderSize + kDatabaseMinimumSlack + 2 * kDatabaseListHeadSize;

struct TDatabaseEntry {
    uint32_t type = 0;
    int32_t id = 0;
    int32_t offset = 0;
    int32_t size = 0;
    friend bool operator==(const TDatabaseEntry&, const TDatabaseEntry&) = default;
};

struct TDatabaseHole {
    int32_t offset = 0;
    int32_t size = 0;
    friend bool operator==(const TDatabaseHole&, const TDatabaseHole&) = default;
};

// What the database does to its file. Read reads exactly count bytes or throws CFileException
// endOfFile; Sync waits until what was written has reached the disk.
class TDatabaseFile {
public:
    virtual ~TDatabaseFile() = default;
    virtual uint64_t GetLength() const = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual void Read(void* buffer, uint32_t count) = 0;
    virtual void Write(const void* bytes, uint32_t count) = 0;
    virtual void Sync() = 0;
    virtual void Close() = 0;
    virtual std::string Name() const = 0;
};

// The file at a Windows path, created empty when missing, opened for reading and writing.
std::unique_ptr<TDatabaseFile> OpenDatabaseDiskFile(const std::string& path);

class TDatabase {
public:
    // Opens the file at the path (created when missing; creator and type are not stored). Throws
    // TDatabaseException or the file's CFileException, leaving nothing open.
    TDatabase(const std::string& path, uint32_t creator, uint32_t type);
    // The same over a file the caller opened (a stand-in that fails on cue, in tests).
    explicit TDatabase(std::unique_ptr<TDatabaseFile> file);
    // Flushes and closes; a failure is traced, never thrown.
    ~TDatabase();
    TDatabase(const TDatabase&) = delete; // owns the open file
    TDatabase& operator=(const TDatabase&) = delete;

    bool Exists(uint32_t type, int32_t id) const;
    // Code 0 when absent.
    TDatabaseEntry FindEntry(uint32_t type, int32_t id) const;
    // Reserves size bytes for a record (their content is undefined until written): the first hole
    // of exactly that size, else the end of the data area. A record of that name is replaced.
    void AddRecord(uint32_t type, int32_t id, int32_t size);
    // AddRecord, then the bytes; when writing them fails the record is taken out again.
    void AddRecordWithData(uint32_t type, int32_t id, const void* bytes, int32_t size);
    // Code 0 when absent. The record's space ends the data area or becomes a hole.
    void DeleteRecord(uint32_t type, int32_t id);
    // Growing moves the record (delete and add with the old bytes; the new tail is undefined);
    // shrinking gives back the cut-off tail.
    void ResizeRecord(uint32_t type, int32_t id, int32_t newSize);
    // count bytes at offset inside the record; code 0 when absent, code 3 outside its size.
    void Read(uint32_t type, int32_t id, uint32_t offset, void* buffer, uint32_t count);
    void Write(uint32_t type, int32_t id, uint32_t offset, const void* bytes, uint32_t count);
    // Writes the index back when anything changed (see the contract).
    void Flush();

    // The slack left behind the data when the index is written: 4,096, or
    // truncate(log10(entries) x (dataSize / entries)) when that is larger.
    static int32_t SlackSize(int32_t entries, int32_t dataSize);

    int32_t DataStart() const { return mDataStart; }
    int32_t DataSize() const { return mDataSize; }
    bool IsDirty() const { return mDirty; }
    // Whether the dirty word on disk is 1, as far as this database wrote it.
    bool IsDiskDirty() const { return mDiskDirty; }
    std::vector<TDatabaseEntry> Entries() const;
    // In size order.
    std::vector<TDatabaseHole> Holes() const;

private:
    using Key = std::pair<int32_t, int32_t>; // (type, id), both compared signed
    static Key KeyOf(uint32_t type, int32_t id) { return {static_cast<int32_t>(type), id}; }

    void Open();
    void WriteNewFile();
    void ReadHeaderAndLists();
    void ReadIndex(int64_t position, int64_t size);
    void ReadFreeList(int64_t position, int64_t size);
    void CheckNoOverlaps() const;
    const TDatabaseEntry& Find(uint32_t type, int32_t id) const;
    void CheckInside(const TDatabaseEntry& entry, uint32_t offset, uint32_t count) const;
    int64_t DataEnd() const { return int64_t(mDataStart) + mDataSize; }
    void AddHole(int32_t offset, int32_t size);
    // The in-memory flag; writes the dirty word 1 when the data now reaches the on-disk index.
    void MarkChanged();
    // Before bytes are written at [offset, offset + count): the dirty word 1 unless they lie wholly
    // in the slack that the on-disk index leaves free.
    void ProtectRange(int64_t offset, int64_t count);
    void WriteDiskDirty(bool dirty);
    void WriteAt(int64_t offset, const void* bytes, uint32_t count);

    std::unique_ptr<TDatabaseFile> mFile;
    std::map<Key, TDatabaseEntry> mIndex;
    std::multimap<int32_t, int32_t> mHoles; // size -> offset, equal sizes in the order they came
    bool mDirty = false;
    bool mDiskDirty = false;
    int32_t mDataStart = kDatabaseHeaderSize;
    int32_t mDataSize = 0;
    // What the header on disk says: the end of its data area and where its index starts.
    int64_t mDiskDataEnd = kDatabaseHeaderSize;
    int64_t mDiskIndexPosition = 0;
};
