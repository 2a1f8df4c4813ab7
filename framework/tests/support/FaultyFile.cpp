/*
 * Passes changes on to the real disk file until the chosen one, then refuses that and every later
 * one by throwing.
 */
#include "framework/tests/support/FaultyFile.h"

#include "platform/base/Exceptions.h"

namespace framework_testing {

FaultyFile::FaultyFile(const std::string& path, long failAt, bool torn)
        : mFile(OpenDatabaseDiskFile(path)), mFailAt(failAt), mTorn(torn) {}

bool FaultyFile::Allow() {
    const long change = mChanges++;
    // With failAt 2, changes 0 and 1 pass and 2 fails; mFailed makes the refusal permanent.
    if (mFailed || (mFailAt != kNever && change >= mFailAt)) {
        mFailed = true;
        return false;
    }
    return true;
}

void FaultyFile::SetLength(uint64_t length) {
    if (!Allow())
        throw CFileException(CFileException::hardIO, -1, Name(), "stopped");
    mFile->SetLength(length);
}

void FaultyFile::Write(const void* bytes, uint32_t count) {
    // Read before Allow sets mFailed, so only the first refused change can be torn: of 5 bytes, 2
    // are written.
    const bool firstFailure = !mFailed;
    if (!Allow()) {
        if (mTorn && firstFailure && count > 1)
            mFile->Write(bytes, count / 2);
        throw CFileException(CFileException::hardIO, -1, Name(), "stopped");
    }
    mFile->Write(bytes, count);
}

} // namespace framework_testing
