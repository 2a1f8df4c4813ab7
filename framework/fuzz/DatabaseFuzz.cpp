// libFuzzer target for the record file Prefs.dat: each input is the file, held in memory, and is
// opened; every record is read, a read past each record must be refused, then a
// record is added, one deleted and the file flushed — and the flushed file must open again with
// exactly the records the database held. Any crash, sanitizer report, exception other than the
// program's own, or a flushed file that does not reopen is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/Database.h"
#include "platform/base/Exceptions.h"

namespace {

// The file as bytes in memory, shared by the database that changes it and the one that reopens it.
class MemoryFile : public TDatabaseFile {
public:
    explicit MemoryFile(std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    uint64_t GetLength() const override { return mBytes.size(); }
    void SetLength(uint64_t length) override {
        if (length > (1u << 24))
            throw CFileException(CFileException::diskFull, -1, Name());
        mBytes.resize(size_t(length));
    }
    void Seek(uint64_t position) override { mPosition = position; }
    void Read(void* buffer, uint32_t count) override {
        if (mPosition > mBytes.size() || count > mBytes.size() - mPosition)
            throw CFileException(CFileException::endOfFile, -1, Name());
        if (count)
            std::memcpy(buffer, mBytes.data() + mPosition, count);
        mPosition += count;
    }
    void Write(const void* bytes, uint32_t count) override {
        if (mPosition + count > (1u << 24))
            throw CFileException(CFileException::diskFull, -1, Name());
        if (mPosition + count > mBytes.size())
            mBytes.resize(size_t(mPosition + count));
        if (count)
            std::memcpy(mBytes.data() + mPosition, bytes, count);
        mPosition += count;
    }
    void Sync() override {}
    void Close() override {}
    std::string Name() const override { return "PREFS.DAT"; }

private:
    std::vector<uint8_t>& mBytes;
    uint64_t mPosition = 0;
};

void Exercise(TDatabase& db) {
    const std::vector<TDatabaseEntry> entries = db.Entries();
    for (size_t i = 0; i < entries.size() && i < 64; ++i) {
        const TDatabaseEntry& e = entries[i];
        if (e.size <= (1 << 16)) {
            std::vector<uint8_t> bytes(size_t(e.size) + 1);
            db.Read(e.type, e.id, 0, bytes.data(), uint32_t(e.size));
            try {
                db.Read(e.type, e.id, 0, bytes.data(), uint32_t(e.size) + 1);
                std::abort(); // read past the record
            } catch (const TDatabaseException& x) {
                if (x.m_code != TDatabaseException::kOutsideRecord)
                    std::abort();
            }
        }
    }
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    db.AddRecordWithData('FUZZ', 1, bytes, sizeof bytes);
    if (!entries.empty())
        db.DeleteRecord(entries.front().type, entries.front().id);
    db.Flush();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    std::vector<TDatabaseEntry> held;
    try {
        TDatabase db(std::make_unique<MemoryFile>(file));
        Exercise(db);
        held = db.Entries();
    } catch (const CException&) {
        return 0; // refused with the program's own exception
    }
    try {
        TDatabase again(std::make_unique<MemoryFile>(file));
        if (again.Entries() != held)
            std::abort();
    } catch (const CException&) {
        std::abort(); // a file this program flushed must open again
    }
    return 0;
}
