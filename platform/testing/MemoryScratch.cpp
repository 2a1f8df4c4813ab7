#include "platform/testing/MemoryScratch.h"

#include "platform/base/HostFiles.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

char gScratch[64] = {}; // for the exit handler, which must not touch objects being destroyed

void RemoveScratchAtExit() {
    if (gScratch[0])
        RemoveHostTree(gScratch);
}

} // namespace

void PutScratchFilesInMemory() {
    constexpr const char* kMemory = "/dev/shm";
    if (gScratch[0] || !HostIsDirectory(kMemory) || ::access(kMemory, W_OK) != 0)
        return;
    // A folder of this process's own, removed with everything in it when the process ends.
    std::string folder = std::string(kMemory) + "/tsq-scratch-XXXXXX";
    if (!::mkdtemp(folder.data()) || folder.size() >= sizeof gScratch)
        return;
    folder.copy(gScratch, folder.size());
    std::atexit(RemoveScratchAtExit);
    ::setenv("TMPDIR", gScratch, 1);
}

} // namespace platform
