/*
 * Stores records, each named by a type and an id, in a single file laid out as header, data area,
 * slack, index and free list. Opening loads the index and the free list into mIndex and mHoles,
 * which then answer lookups and place new records. Record bytes go straight to the file, while the
 * changed lists stay in memory until Flush writes them behind the data. A dirty word at the start
 * of the file is set before anything the stored lists describe is overwritten and cleared once
 * Flush is done, and a file found dirty is refused.
 */
#include "framework/Database.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/ByteOrder.h"
#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"

namespace {

// Positions are stored as signed 32-bit numbers, so no area may reach beyond this.
constexpr int64_t kMaxFileOffset = 0x7FFFFFFF;

// Writes the low 32 bits, lowest byte first. The wide parameter takes unsigned type codes and
// negative ids alike: -1 becomes four bytes of FF.
void Put32(uint8_t* at, int64_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

class TDiskDatabaseFile final : public TDatabaseFile {
public:
    // modeNoTruncate keeps the contents of an existing file; modeCreate alone would empty it.
    explicit TDiskDatabaseFile(const std::string& path)
            : mFile(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite) {}
    uint64_t GetLength() const override { return mFile.GetLength(); }
    void SetLength(uint64_t length) override { mFile.SetLength(length); }
    void Seek(uint64_t position) override { mFile.Seek(int64_t(position), CFile::begin); }
    void Read(void* buffer, uint32_t count) override { mFile.ReadAll(buffer, count); }
    void Write(const void* bytes, uint32_t count) override { mFile.Write(bytes, count); }
    void Sync() override { mFile.Flush(); }
    void Close() override { mFile.Close(); }
    std::string Name() const override { return mFile.GetFilePath(); }

private:
    CFile mFile;
};

std::string DescribeRecord(uint32_t type, int32_t id) { return "'" + FourCharCodeText(type) + "' " + std::to_string(id); }

} // namespace

TDatabaseException::TDatabaseException(int32_t code, const std::string& detail)
        : CException("database error " + std::to_string(code) + (detail.empty() ? "" : ": " + detail)), m_code(code) {}

std::unique_ptr<TDatabaseFile> OpenDatabaseDiskFile(const std::string& path) { return std::make_unique<TDiskDatabaseFile>(path); }

TDatabase::TDatabase(const std::string& path, uint32_t /*creator*/, uint32_t /*type*/) : TDatabase(OpenDatabaseDiskFile(path)) {}

// A constructor that throws gets no destructor call, so the file is closed here by hand before the
// error goes on.
TDatabase::TDatabase(std::unique_ptr<TDatabaseFile> file) : mFile(std::move(file)) {
    try {
        Open();
    } catch (...) {
        try {
            mFile->Close();
        } catch (const CException&) {
            // the opening error is the one to report
        }
        throw;
    }
}

TDatabase::~TDatabase() {
    if (!mFile)
        return;
    // An exception leaving a destructor would end the program, so a failed flush or close is only
    // printed.
    try {
        Flush();
        mFile->Close();
    } catch (const std::exception& e) {
        platform::DebugPrint("Prefs: closing %s failed: %s", mFile->Name().c_str(), e.what());
    }
}

// A new file is written and then read back like an old one, so the members are set in one place
// and pass the same checks.
void TDatabase::Open() {
    if (mFile->GetLength() == 0)
        WriteNewFile();
    ReadHeaderAndLists();
}

void TDatabase::WriteNewFile() {
    // The zeroed buffer supplies what is not set below, including the count of 0 at the head of
    // both lists.
    std::vector<uint8_t> bytes(kDatabaseNewFileSize, 0);
    const int64_t slackPosition = kDatabaseHeaderSize;
    const int64_t indexPosition = slackPosition + kDatabaseMinimumSlack;
    const int64_t freeListPosition = indexPosition + kDatabaseListHeadSize;
    uint8_t* h = bytes.data();
    Put32(h + 0, 0);
    Put32(h + 4, kDatabaseMagic);
    Put32(h + 8, 1);
    Put32(h + 12, 1);
    Put32(h + 16, 1);
    Put32(h + 20, kDatabaseHeaderSize);
    Put32(h + 24, 0);
    Put32(h + 28, indexPosition);
    Put32(h + 32, kDatabaseListHeadSize);
    Put32(h + 36, freeListPosition);
    Put32(h + 40, kDatabaseListHeadSize);
    Put32(h + 44, slackPosition);
    Put32(h + 48, kDatabaseMinimumSlack);
    mFile->Seek(0);
    mFile->Write(bytes.data(), uint32_t(bytes.size()));
}

void TDatabase::ReadHeaderAndLists() {
    uint8_t header[kDatabaseHeaderSize];
    mFile->Seek(0);
    mFile->Read(header, kDatabaseHeaderSize);
    platform::ByteReader r(header, sizeof header, mFile->Name());
    const int32_t dirty = r.S32LE();
    r.Skip(4); // the magic
    const int32_t formatA = r.S32LE();
    const int32_t formatB = r.S32LE();
    const int32_t formatC = r.S32LE();
    if (formatA != 1 || formatB > 1)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": unknown format");
    if (formatC != 1)
        throw TDatabaseException(TDatabaseException::kBadVersion, mFile->Name() + ": unknown version");
    if (dirty != 0)
        throw TDatabaseException(TDatabaseException::kMissingOrDirty, mFile->Name() + ": left dirty");
    // Held in 64 bits so that the sums below cannot overflow: a start of 0x7FFFFFFF plus a size of
    // 1 would turn negative in 32.
    const int64_t dataStart = r.S32LE();
    const int64_t dataSize = r.S32LE();
    const int64_t indexPosition = r.S32LE();
    const int64_t indexSize = r.S32LE();
    const int64_t freeListPosition = r.S32LE();
    const int64_t freeListSize = r.S32LE();
    const int64_t fileLength = int64_t(std::min<uint64_t>(mFile->GetLength(), uint64_t(kMaxFileOffset)));
    // The areas must follow one another in this order, though gaps are allowed; the one between
    // data and index is the slack. A negative index or free-list size can pass here and is caught
    // by the size test in ReadIndex or ReadFreeList.
    if (dataStart < kDatabaseHeaderSize || dataSize < 0 || dataStart + dataSize > indexPosition ||
        indexPosition + indexSize > freeListPosition || freeListPosition + freeListSize > fileLength)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": areas out of place");
    // Set before the lists are read, because both readers check their offsets against the data
    // area.
    mDataStart = int32_t(dataStart);
    mDataSize = int32_t(dataSize);
    ReadIndex(indexPosition, indexSize);
    ReadFreeList(freeListPosition, freeListSize);
    CheckNoOverlaps();
    // These two remember where the stored data ends and the stored index begins. ProtectRange and
    // MarkChanged compare against them, not against the current end of data.
    mDiskDataEnd = DataEnd();
    mDiskIndexPosition = indexPosition;
    mDirty = false;
    mDiskDirty = false;
}

void TDatabase::ReadIndex(int64_t position, int64_t size) {
    // The header check put [position, position + size) inside the file.
    if (size < kDatabaseListHeadSize)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": index size");
    uint8_t head[kDatabaseListHeadSize];
    mFile->Seek(uint64_t(position));
    mFile->Read(head, kDatabaseListHeadSize);
    const int64_t count = platform::ByteReader(head, sizeof head, mFile->Name()).S32LE();
    // The count must account for the size exactly, which also bounds the buffer allocated from it
    // by the size of the file.
    if (count < 0 || kDatabaseListHeadSize + kDatabaseEntrySize * count != size)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": index count");
    if (count == 0)
        return;
    std::vector<uint8_t> bytes(size_t(count) * kDatabaseEntrySize);
    mFile->Read(bytes.data(), uint32_t(bytes.size()));
    platform::ByteReader r(bytes, mFile->Name());
    for (int64_t i = 0; i < count; ++i) {
        TDatabaseEntry entry;
        entry.type = r.U32LE();
        entry.id = r.S32LE();
        entry.offset = r.S32LE();
        entry.size = r.S32LE();
        r.Skip(4);
        if (entry.offset < mDataStart || entry.size < 0 || int64_t(entry.offset) + entry.size > DataEnd())
            throw TDatabaseException(TDatabaseException::kBadFormat,
                                     mFile->Name() + ": record " + DescribeRecord(entry.type, entry.id) + " out of place");
        // The insertion fails when the key is already there, and two records of one name make the
        // file unusable.
        if (!mIndex.emplace(KeyOf(entry.type, entry.id), entry).second)
            throw TDatabaseException(TDatabaseException::kBadFormat,
                                     mFile->Name() + ": record " + DescribeRecord(entry.type, entry.id) + " twice");
    }
}

void TDatabase::ReadFreeList(int64_t position, int64_t size) {
    if (size < kDatabaseListHeadSize)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": free-list size");
    uint8_t head[kDatabaseListHeadSize];
    mFile->Seek(uint64_t(position));
    mFile->Read(head, kDatabaseListHeadSize);
    const int64_t count = platform::ByteReader(head, sizeof head, mFile->Name()).S32LE();
    if (count < 0 || kDatabaseListHeadSize + kDatabaseHoleSize * count != size)
        throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": free-list count");
    if (count == 0)
        return;
    std::vector<uint8_t> bytes(size_t(count) * kDatabaseHoleSize);
    mFile->Read(bytes.data(), uint32_t(bytes.size()));
    platform::ByteReader r(bytes, mFile->Name());
    for (int64_t i = 0; i < count; ++i) {
        const int32_t offset = r.S32LE();
        const int32_t holeSize = r.S32LE();
        if (offset < mDataStart || holeSize < 0 || int64_t(offset) + holeSize > DataEnd())
            throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": hole out of place");
        // Keyed by size, because AddRecord looks for a hole of exactly the size it needs.
        mHoles.emplace(holeSize, offset);
    }
}

void TDatabase::CheckNoOverlaps() const {
    // Records and holes share the data area without overlapping: a write to one must never
    // change another, and a shrinking data area must never cut a hole.
    std::vector<std::pair<int64_t, int64_t>> spans; // (offset, end)
    // Empty records and holes cover no bytes and may share an offset with a neighbour: an empty
    // record added at 100 leaves the next one to start at 100 too.
    for (const auto& [key, entry] : mIndex) {
        if (entry.size > 0)
            spans.emplace_back(entry.offset, int64_t(entry.offset) + entry.size);
    }
    for (const auto& [size, offset] : mHoles) {
        if (size > 0)
            spans.emplace_back(offset, int64_t(offset) + size);
    }
    // Once sorted by offset, comparing neighbours is enough. Spans 100 to 120 and 120 to 130
    // merely touch and pass; 100 to 120 and 110 to 130 fail because 110 is below 120.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second)
            throw TDatabaseException(TDatabaseException::kBadFormat, mFile->Name() + ": records overlap");
    }
}

bool TDatabase::Exists(uint32_t type, int32_t id) const { return mIndex.count(KeyOf(type, id)) != 0; }

// The reference points into mIndex and dies with the record, so DeleteRecord and ResizeRecord take
// a copy before they change anything.
const TDatabaseEntry& TDatabase::Find(uint32_t type, int32_t id) const {
    const auto it = mIndex.find(KeyOf(type, id));
    if (it == mIndex.end())
        throw TDatabaseException(TDatabaseException::kMissingOrDirty, "no record " + DescribeRecord(type, id));
    return it->second;
}

TDatabaseEntry TDatabase::FindEntry(uint32_t type, int32_t id) const { return Find(type, id); }

// Reserves space without writing to it, so the record holds whatever bytes were there until Write
// fills it.
void TDatabase::AddRecord(uint32_t type, int32_t id, int32_t size) {
    if (size < 0)
        throw TDatabaseException(TDatabaseException::kOutsideRecord, "negative size for " + DescribeRecord(type, id));
    // Deleting first makes the old space available: a record replaced by one of equal size finds a
    // fitting hole, or the end of the data drawn back.
    if (Exists(type, id))
        DeleteRecord(type, id);
    TDatabaseEntry entry{type, id, 0, size};
    // Only an exact fit is taken. A 40-byte record does not split a 60-byte hole but goes to the
    // end of the data.
    const auto hole = mHoles.find(size);
    if (hole != mHoles.end()) {
        entry.offset = hole->second;
        mHoles.erase(hole);
    } else {
        if (DataEnd() + size > kMaxFileOffset)
            throw CFileException(CFileException::diskFull, -1, mFile->Name(), "record file full");
        entry.offset = int32_t(DataEnd());
        mDataSize += size;
    }
    mIndex.emplace(KeyOf(type, id), entry);
    MarkChanged();
}

void TDatabase::AddRecordWithData(uint32_t type, int32_t id, const void* bytes, int32_t size) {
    AddRecord(type, id, size);
    try {
        Write(type, id, 0, bytes, uint32_t(size));
    } catch (...) {
        // A record whose bytes could not be written is taken out again, so that the index does not
        // offer unwritten data.
        try {
            DeleteRecord(type, id);
        } catch (const CException&) {
            // the write's error is the one to report
        }
        throw;
    }
}

void TDatabase::DeleteRecord(uint32_t type, int32_t id) {
    const TDatabaseEntry entry = Find(type, id);
    mIndex.erase(KeyOf(type, id));
    // The last record shortens the data area, others leave a hole. With data ending at 500,
    // deleting 40 bytes at 460 moves the end to 460, while deleting 40 bytes at 300 leaves a hole
    // there.
    if (int64_t(entry.offset) + entry.size == DataEnd())
        mDataSize -= entry.size;
    else
        AddHole(entry.offset, entry.size);
    MarkChanged();
}

void TDatabase::ResizeRecord(uint32_t type, int32_t id, int32_t newSize) {
    if (newSize < 0)
        throw TDatabaseException(TDatabaseException::kOutsideRecord, "negative size for " + DescribeRecord(type, id));
    const TDatabaseEntry entry = Find(type, id);
    if (newSize == entry.size)
        return;
    if (newSize > entry.size) {
        // Growing may move the record, so its bytes are fetched before the old space is given up.
        // The added bytes are zero.
        std::vector<uint8_t> buffer(size_t(newSize), 0);
        Read(type, id, 0, buffer.data(), uint32_t(entry.size));
        DeleteRecord(type, id);
        AddRecordWithData(type, id, buffer.data(), newSize);
        return;
    }
    // Shrinking keeps the record where it is and frees the tail: 100 bytes at 200 cut to 60 leave
    // a hole of 40 at 260, or draw in the end of the data if the record was last.
    if (int64_t(entry.offset) + entry.size == DataEnd())
        mDataSize -= entry.size - newSize;
    else
        AddHole(entry.offset + newSize, entry.size - newSize);
    mIndex[KeyOf(type, id)].size = newSize;
    MarkChanged();
}

void TDatabase::CheckInside(const TDatabaseEntry& entry, uint32_t offset, uint32_t count) const {
    // Added in 64 bits, since an offset of 0xFFFFFFFF plus a count of 2 would wrap to 1 and seem
    // to fit.
    if (uint64_t(offset) + count > uint64_t(entry.size))
        throw TDatabaseException(TDatabaseException::kOutsideRecord,
                                 std::to_string(count) + " bytes at " + std::to_string(offset) + " outside " +
                                     DescribeRecord(entry.type, entry.id) + " of " + std::to_string(entry.size));
}

void TDatabase::Read(uint32_t type, int32_t id, uint32_t offset, void* buffer, uint32_t count) {
    const TDatabaseEntry& entry = Find(type, id);
    CheckInside(entry, offset, count);
    if (count == 0)
        return;
    mFile->Seek(uint64_t(entry.offset) + offset);
    mFile->Read(buffer, count);
}

void TDatabase::Write(uint32_t type, int32_t id, uint32_t offset, const void* bytes, uint32_t count) {
    const TDatabaseEntry& entry = Find(type, id);
    CheckInside(entry, offset, count);
    if (count == 0)
        return;
    WriteAt(int64_t(entry.offset) + offset, bytes, count);
}

void TDatabase::WriteAt(int64_t offset, const void* bytes, uint32_t count) {
    // Must precede the write: the dirty word has to be on the disk before bytes the stored index
    // describes are changed.
    ProtectRange(offset, count);
    mFile->Seek(uint64_t(offset));
    mFile->Write(bytes, count);
}

void TDatabase::AddHole(int32_t offset, int32_t size) { mHoles.emplace(size, offset); }

// A change held in memory leaves the stored lists valid, so the file is marked only when the data
// reaches them. With the stored index at 5000, growing the data to 5200 marks it at once.
void TDatabase::MarkChanged() {
    mDirty = true;
    if (!mDiskDirty && DataEnd() >= mDiskIndexPosition)
        WriteDiskDirty(true);
}

void TDatabase::ProtectRange(int64_t offset, int64_t count) {
    if (mDiskDirty)
        return;
    // Bytes between the stored data end and the stored index belong to no stored record. With
    // those at 1000 and 3000, writing 200 bytes at 1000 needs no mark, but at 900 it would alter
    // stored data.
    const bool inFreeSlack = offset >= mDiskDataEnd && offset + count <= mDiskIndexPosition;
    if (!inFreeSlack) {
        // Also set for a plain overwrite, which changes no list; otherwise Flush would return
        // early and the file would stay marked dirty.
        mDirty = true;
        WriteDiskDirty(true);
    }
}

void TDatabase::WriteDiskDirty(bool dirty) {
    uint8_t word[4];
    Put32(word, dirty ? 1 : 0);
    if (!dirty)
        mFile->Sync(); // everything the clean word vouches for is on the disk first
    mFile->Seek(0);
    mFile->Write(word, 4);
    // Synced at once, so that a dirty mark reaches the disk ahead of the changes it announces.
    // mDiskDirty follows last and keeps its old value if a step throws.
    mFile->Sync();
    mDiskDirty = dirty;
}

int32_t TDatabase::SlackSize(int32_t entries, int32_t dataSize) {
    if (entries <= 0)
        return kDatabaseMinimumSlack;
    // The slack is the average record size times the logarithm of the record count. 100 records in
    // 50000 bytes give 2 * 500 = 1000, and a single record gives 0, which the minimum replaces.
    const double a = std::trunc(std::log10(double(entries)) * double(dataSize / entries));
    // Capped before the conversion, which is undefined for a value outside int32_t. Flush then
    // finds the end beyond the limit and throws.
    if (a >= double(kMaxFileOffset))
        return int32_t(kMaxFileOffset);
    return a >= kDatabaseMinimumSlack ? int32_t(a) : kDatabaseMinimumSlack;
}

void TDatabase::Flush() {
    if (!mDirty)
        return;
    // The whole layout is worked out and checked first, so a file that would grow too large is
    // refused before this call writes anything.
    const int64_t entries = int64_t(mIndex.size());
    const int64_t holes = int64_t(mHoles.size());
    const int64_t slackPosition = DataEnd();
    const int64_t slackSize = SlackSize(int32_t(entries), mDataSize);
    const int64_t indexPosition = slackPosition + slackSize;
    const int64_t indexSize = kDatabaseListHeadSize + kDatabaseEntrySize * entries;
    const int64_t freeListPosition = indexPosition + indexSize;
    const int64_t freeListSize = kDatabaseListHeadSize + kDatabaseHoleSize * holes;
    const int64_t end = freeListPosition + freeListSize;
    if (end > kMaxFileOffset)
        throw CFileException(CFileException::diskFull, -1, mFile->Name(), "record file full");

    std::vector<uint8_t> header(kDatabaseHeaderSize, 0);
    uint8_t* h = header.data();
    Put32(h + 0, 1); // until everything below is on the disk
    Put32(h + 4, kDatabaseMagic);
    Put32(h + 8, 1);
    Put32(h + 12, 1);
    Put32(h + 16, 1);
    Put32(h + 20, mDataStart);
    Put32(h + 24, mDataSize);
    Put32(h + 28, indexPosition);
    Put32(h + 32, indexSize);
    Put32(h + 36, freeListPosition);
    Put32(h + 40, freeListSize);
    Put32(h + 44, slackPosition);
    Put32(h + 48, slackSize);

    // The slack, the index and the free list are contiguous: one buffer, one write.
    std::vector<uint8_t> tail(size_t(end - slackPosition), 0);
    // The slack in front is written as zeros.
    uint8_t* p = tail.data() + slackSize;
    Put32(p, entries);
    p += kDatabaseListHeadSize;
    for (const auto& [key, entry] : mIndex) {
        Put32(p + 0, entry.type);
        Put32(p + 4, entry.id);
        Put32(p + 8, entry.offset);
        Put32(p + 12, entry.size);
        p += kDatabaseEntrySize;
    }
    Put32(p, holes);
    p += kDatabaseListHeadSize;
    for (const auto& [size, offset] : mHoles) {
        // The file holds the offset before the size, the reverse of the order in mHoles.
        Put32(p + 0, offset);
        Put32(p + 4, size);
        p += kDatabaseHoleSize;
    }

    // Setting the length and writing the tail can destroy the old lists, so the mark has to be on
    // the disk before either.
    if (!mDiskDirty)
        WriteDiskDirty(true);
    mFile->SetLength(uint64_t(end));
    mFile->Seek(uint64_t(slackPosition));
    mFile->Write(tail.data(), uint32_t(tail.size()));
    mFile->Seek(0);
    mFile->Write(header.data(), uint32_t(header.size()));
    // Brought up to date before the file is declared clean, since later writes are judged against
    // the new layout.
    mDiskDataEnd = DataEnd();
    mDiskIndexPosition = indexPosition;
    WriteDiskDirty(false);
    // Cleared last, so that after a failure above the next Flush tries again.
    mDirty = false;
}

// Returns copies, so the caller may add or delete records while walking the result.
std::vector<TDatabaseEntry> TDatabase::Entries() const {
    std::vector<TDatabaseEntry> entries;
    for (const auto& [key, entry] : mIndex)
        entries.push_back(entry);
    return entries;
}

std::vector<TDatabaseHole> TDatabase::Holes() const {
    std::vector<TDatabaseHole> holes;
    for (const auto& [size, offset] : mHoles)
        holes.push_back({offset, size});
    return holes;
}
