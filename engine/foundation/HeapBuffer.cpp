/*
 * Allocates and frees the engine's byte blocks, giving an installed hook the chance to make room
 * before a resource block is allocated.
 */
#include "engine/foundation/HeapBuffer.h"

#include "engine/foundation/BlockPool.h"

#include <utility>

namespace {
TEnsureFreeMemoryHook gEnsureFreeMemory = nullptr;
}

TEnsureFreeMemoryHook SetEnsureFreeMemoryHook(TEnsureFreeMemoryHook hook) { return std::exchange(gEnsureFreeMemory, hook); }

// Size 0 still allocates one byte, so Data() is not null.
TSharedBuffer::TSharedBuffer(int32_t size) : mData(new uint8_t[size > 0 ? size : 1]), mSize(size) {}

TSharedBuffer::~TSharedBuffer() { delete[] mData; }

TMemoryBlock::TMemoryBlock(uint32_t bytes) {
    if (bytes > 0) {
        if (gEnsureFreeMemory)
            gEnsureFreeMemory(bytes);
        data = AllocBytes(bytes);
    }
    size = bytes;
}

TMemoryBlock::~TMemoryBlock() {
    if (ownsBytes)
        FreeBytes(data);
}
