/*
 * Hands out heap blocks and refuses one that would take the running total past the machine's
 * physical memory plus page file. One table maps each live block to its size: GlobalAlloc adds to
 * it, GlobalFree removes from it, and the lock, unlock and size calls look a handle up there, so a
 * foreign pointer is answered without being touched.
 */
#include "platform/machine/GlobalMemory.h"

#include "platform/machine/SystemInfo.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct Blocks {
    std::unordered_map<void*, size_t> sizes;
    size_t inUse = 0;
};

Blocks& AllBlocks() {
    static Blocks blocks;
    return blocks;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (bytes == 0)
        return nullptr;
    const platform::SystemFacts& facts = platform::Facts();
    Blocks& blocks = AllBlocks();
    uint64_t available = facts.availPhys + facts.availPageFile;
    // Comparing with the remainder avoids a sum that could overflow: with 100 available and 60 in
    // use, 40 bytes fit and 41 do not.
    if (blocks.inUse >= available || bytes > available - blocks.inUse)
        return nullptr;
    void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block)
        return nullptr;
    blocks.sizes[block] = bytes;
    blocks.inUse += bytes;
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Blocks& blocks = AllBlocks();
    auto it = blocks.sizes.find(block);
    if (it == blocks.sizes.end())
        return block;
    blocks.inUse -= it->second;
    blocks.sizes.erase(it);
    std::free(block);
    return nullptr;
}

void* GlobalLock(HGLOBAL block) { return AllBlocks().sizes.count(block) ? block : nullptr; }
BOOL GlobalUnlock(HGLOBAL block) { return AllBlocks().sizes.count(block) ? TRUE : FALSE; }

size_t GlobalSize(HGLOBAL block) {
    auto& sizes = AllBlocks().sizes;
    auto it = sizes.find(block);
    return it == sizes.end() ? 0 : it->second;
}

namespace platform {
size_t GlobalBytesInUse() { return AllBlocks().inUse; }
} // namespace platform
