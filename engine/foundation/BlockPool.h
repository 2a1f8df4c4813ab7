#pragma once
// Size-class block pools for the engine's many small nodes (tree and list nodes). Requests of 0 to
// 30 bytes come from a pool of exactly that size; larger ones from the general heap. Pools are made
// on first use and live until the program ends. Main thread only.
//
// Every block is aligned for any object (alignof(std::max_align_t)) and has room for at least one
// pointer, so a 4-byte request still holds a pointer-sized free-list link on a 64-bit build.

#include <cstddef>
#include <cstdint>

constexpr size_t kPoolMaxBlockSize = 30; // largest request served from a pool
constexpr int kPoolBlocksPerChunk = 100;
constexpr int kPoolEmptyChunksKept = 2;

struct TBlockChunk;

// One size class. Blocks are taken from the oldest chunk that has room; chunks beyond the two
// kept empty ones are released when they empty, unless they are the current chunk.
class TBlockPool {
public:
    explicit TBlockPool(size_t blockSize);
    TBlockPool(const TBlockPool&) = delete; // chunks point back at their pool's policy
    TBlockPool& operator=(const TBlockPool&) = delete;
    ~TBlockPool();

    void* Take();
    void Give(void* block);

    // Introspection for tests and traces.
    size_t SlotSize() const { return mSlotSize; }
    int ChunkCount() const;
    int EmptyChunkCount() const { return mEmptyChunks; }
    int32_t CurrentChunkSequence() const;
    int32_t ChunkSequenceOf(const void* block) const;

private:
    void NewChunk();
    void ReleaseChunk(TBlockChunk* chunk);

    size_t mSlotSize; // header plus block, a multiple of the alignment
    int16_t mBlocksPerChunk = kPoolBlocksPerChunk;
    int16_t mEmptyKept = kPoolEmptyChunksKept;
    TBlockChunk* mFirst = nullptr;
    int32_t mNextSequence = 0;
    TBlockChunk* mCurrent = nullptr;
    int16_t mEmptyChunks = 0;
};

// A block of at least `size` bytes; sizes 0..30 from the pools, larger from the heap.
void* PoolAlloc(size_t size);
// Returns a block; `size` must be the size given to PoolAlloc. Null is ignored.
void PoolFree(void* block, size_t size);
// The pool serving `size`, or null when none was made yet (or size is above 30).
TBlockPool* PoolForSize(size_t size);

// The names under which the tree and list code allocate their nodes.
inline void* AllocNode(size_t size) { return PoolAlloc(size); }
inline void FreeNode(void* node, size_t size) { PoolFree(node, size); }

// Thin wrappers around the general heap (operator new, whose failure path is the new-handler).
void* AllocBytes(size_t size);
void FreeBytes(void* p);
