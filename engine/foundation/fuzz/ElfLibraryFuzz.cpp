// libFuzzer target for the "ELF " library reader: each input is written as a library file on a
// temporary machine and opened; every directory entry is then looked up, sized, locked and read.
// Any crash, sanitizer report or exception other than the program's own is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/RefPtr.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/MemoryScratch.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;
// Kept open for the whole run: closing a written file flushes it to disk, which is slow.
CFile* gInput = nullptr;

void Exercise(TElfLibrary& library) {
    const auto& directory = library.Directory();
    const size_t count = directory.size() < 64 ? directory.size() : 64;
    for (size_t i = 0; i < count; ++i) {
        const TElfEntry entry = directory[i];
        try {
            if (!library.HasResource(entry.type, entry.id))
                continue;
            const uint32_t size = library.ResourceSize(entry.type, entry.id);
            std::unique_ptr<TResourceHandle> handle(library.OpenResource(entry.type, entry.id));
            {
                TLockGuard guard(handle.get());
                volatile uint8_t sink = 0;
                const auto* bytes = static_cast<const uint8_t*>(handle->ConstData());
                for (uint32_t b = 0; bytes && b < handle->Size(); b += 97)
                    sink = sink + bytes[b];
            }
            handle->Unload();
            if (size <= 1 << 20) {
                std::vector<uint8_t> buffer(size);
                library.ReadResource(entry.type, entry.id, buffer.data(), size);
            }
        } catch (const CException&) {
            // damaged entries are reported through the program's exceptions
        }
    }
    library.HasResource('IMG ', 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PutScratchFilesInMemory();        // each run rewrites the library: no waits for the disk
    gMachine = new platform::ScopedTestMachine; // lives for the whole run
    gInput = new CFile("C:\\FUZZ.ELF", CFile::modeCreate | CFile::modeReadWrite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gInput->SetLength(0);
    gInput->SeekToBegin();
    if (size)
        gInput->Write(data, UINT(size));
    try {
        const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\FUZZ.ELF"));
        Exercise(*library);
    } catch (const CException&) {
        // refused with the program's own exception
    }
    return 0;
}
