#pragma once
// A record file on the test machine that stops accepting changes on cue, as a program that stops
// (a crash, a pulled plug) would: the change numbered `failAt` (writes and length changes, counted
// from 0) and every later one throw CFileException hardIO without touching the disk. A torn file
// lets the failing write put down the first half of its bytes first.

#include <memory>
#include <string>

#include "framework/Database.h"

namespace framework_testing {

class FaultyFile : public TDatabaseFile {
public:
    static constexpr long kNever = -1;
    FaultyFile(const std::string& path, long failAt, bool torn = false);

    uint64_t GetLength() const override { return mFile->GetLength(); }
    void SetLength(uint64_t length) override;
    void Seek(uint64_t position) override { mFile->Seek(position); }
    void Read(void* buffer, uint32_t count) override { mFile->Read(buffer, count); }
    void Write(const void* bytes, uint32_t count) override;
    void Sync() override { mFile->Sync(); }
    void Close() override { mFile->Close(); }
    std::string Name() const override { return mFile->Name(); }

    // Changes made (or attempted) so far.
    long Changes() const { return mChanges; }
    bool Failed() const { return mFailed; }

private:
    // Counts a change; throws when it is one the disk no longer takes.
    bool Allow();

    std::unique_ptr<TDatabaseFile> mFile;
    long mFailAt;
    bool mTorn;
    long mChanges = 0;
    bool mFailed = false;
};

} // namespace framework_testing
