// libFuzzer target for the saved-game reader: the first byte chooses the source (memory, or a file
// on a temporary machine), the rest is read as a saved game with module data shaped like a game's
// (a level record, a has-board flag and a counted run of board words) and the advisor's counts.
// Any crash, sanitizer report or exception other than the program's own is a finding.

#include <cstddef>
#include <cstdint>

#include "framework/GameStream.h"
#include "framework/SavedGame.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;
CFile* gInput = nullptr;

void ReadModule(TGameStreamReader& r) {
    r.ReadShort(); // level
    r.ReadShort(); // result bits
    r.ReadLong();  // option flags
    r.ReadLong();
    r.ReadLong();
    if (r.ReadShort() == 0)
        return;
    const int32_t n = r.ReadLong();
    if (n < 0 || uint64_t(n) > r.BytesLeft() / 2)
        throw CFileException(CFileException::endOfFile, -1, r.SourceName(), "board words");
    for (int32_t i = 0; i < n; ++i)
        r.ReadWord();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMachine = new platform::ScopedTestMachine; // lives for the whole run
    gInput = new CFile("C:\\TSQGOM.SAV", CFile::modeCreate | CFile::modeReadWrite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool fromFile = data[0] & 1;
    try {
        if (fromFile) {
            gInput->SetLength(0);
            gInput->SeekToBegin();
            if (size > 1)
                gInput->Write(data + 1, UINT(size - 1));
            gInput->SeekToBegin();
            TGameFileReader reader(*gInput);
            ReadSavedGame(reader, ReadModule, true);
        } else {
            TGameBytesReader reader(std::span<const uint8_t>(data + 1, size - 1), "fuzz");
            ReadSavedGame(reader, ReadModule, true);
        }
    } catch (const CException&) {
        // refused with the program's own exception
    }
    return 0;
}
