#include "platform/testing/MemoryScratch.h"

#include "platform/base/HostFiles.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

void PutScratchFilesInMemory() {
    constexpr const char* kMemory = "/dev/shm";
    if (HostIsDirectory(kMemory) && ::access(kMemory, W_OK) == 0)
        ::setenv("TMPDIR", kMemory, 1);
}

} // namespace platform
