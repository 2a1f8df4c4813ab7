#pragma once
// The engine's two heap blocks:
// - TSharedBuffer, the reference-counted byte buffer behind every growable array, held through
//   TSharedBufferRef;
// - TMemoryBlock, the bytes of one loaded resource, which asks the low-memory purger to make room
//   before it allocates.
// Main thread only.

#include "engine/foundation/RefCounted.h"
#include "platform/base/Seam.h"

#include <cstdint>

class TSharedBuffer : public TRefCounted {
public:
    // `size` bytes, not cleared; reference count 1.
    explicit TSharedBuffer(int32_t size);
    ~TSharedBuffer() override;

    uint8_t* Data() const { return mData; }
    int32_t Size() const { return mSize; }

private:
    uint8_t* mData;
    int32_t mSize;
};

// One pointer to a shared buffer; copying does not add a reference (holders say when they do).
class TSharedBufferRef {
public:
    // Points at a new buffer of `size` bytes (count 1). The old one is not released.
    void Create(int32_t size) { mBuffer = new TSharedBuffer(size); }
    uint8_t* Data() const { return mBuffer ? mBuffer->Data() : nullptr; }
    int32_t Size() const { return mBuffer ? mBuffer->Size() : 0; }
    TSharedBuffer* Get() const { return mBuffer; }
    // Drops one reference (the last destroys the buffer) and lets go of it.
    void Release() {
        if (mBuffer)
            mBuffer->Release();
        mBuffer = nullptr;
    }

private:
    TSharedBuffer* mBuffer = nullptr;
};

class TMemoryBlock {
public:
    // For size > 0, first asks for free memory (EnsureFreeMemory), then allocates `size` bytes.
    // Size 0 makes a block without bytes. Use count 1; owns its bytes.
    explicit TMemoryBlock(uint32_t size);
    TMemoryBlock(const TMemoryBlock&) = delete; // the bytes belong to one block
    TMemoryBlock& operator=(const TMemoryBlock&) = delete;
    ~TMemoryBlock();

    void* data = nullptr;
    uint32_t size = 0;
    int32_t useCount = 1;
    int32_t ownsBytes = 1;
};

// The purger's "make room for n bytes" entry, installed when the purger is; until then nothing is
// asked. Returns the previous hook.
using TEnsureFreeMemoryHook = void (*)(uint32_t bytes);
TEnsureFreeMemoryHook SetEnsureFreeMemoryHook(TEnsureFreeMemoryHook hook);
using ScopedEnsureFreeMemoryHook = platform::ScopedSeam<&SetEnsureFreeMemoryHook>;
