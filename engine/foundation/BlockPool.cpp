/*
 * Serves small allocations from one pool per exact byte size and passes larger ones to operator
 * new. Each pool keeps its chunks in a ring ordered by rising sequence number, and each chunk
 * chains its free slots. Take draws from the current chunk, and Give finds a block's chunk through
 * the header in front of it. Between calls the current chunk has a free slot and every chunk with
 * a lower sequence is full.
 */
#include "engine/foundation/BlockPool.h"

#include <cstddef>
#include <new>

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

// Rounds up to a multiple of kAlign: where that is 16, 1 gives 16, 16 stays 16 and 17 gives 32.
constexpr size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// Every slot starts with a header word naming its chunk; the header is padded so that the block
// after it keeps the strictest alignment.
constexpr size_t kSlotHeader = RoundUp(sizeof(void*));

// Indexed by the requested size itself, hence the extra element for the largest size. No lock
// guards the table or its pools, so calls must not overlap.
TBlockPool* gPools[kPoolMaxBlockSize + 1] = {};

} // namespace

struct alignas(std::max_align_t) TBlockChunk {
    int32_t sequence;
    TBlockChunk* next;
    TBlockChunk* prev;
    void* freeHead; // block area of the first free slot; its first word links to the next
    int32_t inUse;

    unsigned char* Slots() { return reinterpret_cast<unsigned char*>(this) + RoundUp(sizeof(TBlockChunk)); }
};

namespace {

TBlockChunk*& HeaderOf(void* block) { return *reinterpret_cast<TBlockChunk**>(static_cast<unsigned char*>(block) - kSlotHeader); }
// The link lies in the block's own first word, so it is valid only while the block is free; the
// user's data overwrites it.
void*& LinkOf(void* block) { return *static_cast<void**>(block); }

} // namespace

// A block must be able to hold the free link, so sizes below a pointer are raised. With 8-byte
// pointers and 16-byte alignment, a 1-byte block takes 16 + 16 = 32 bytes.
TBlockPool::TBlockPool(size_t blockSize)
        : mSlotSize(kSlotHeader + RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize)) {
    NewChunk();
    mCurrent = mFirst;
}

TBlockPool::~TBlockPool() {
    if (!mFirst)
        return;
    TBlockChunk* chunk = mFirst;
    do {
        // The next pointer must be read before the chunk holding it is freed.
        TBlockChunk* next = chunk->next;
        ::operator delete(chunk);
        chunk = next;
    } while (chunk != mFirst);
}

void TBlockPool::NewChunk() {
    void* memory = ::operator new(RoundUp(sizeof(TBlockChunk)) + mSlotSize * size_t(mBlocksPerChunk));
    auto* chunk = new (memory) TBlockChunk{};
    chunk->sequence = mNextSequence++;
    if (!mFirst) {
        chunk->next = chunk->prev = chunk;
        mFirst = chunk;
    } else {
        // The new chunk goes in just before mFirst, at the tail of the ring, which keeps the
        // sequence numbers rising from mFirst onwards.
        TBlockChunk* last = mFirst->prev;
        chunk->prev = last;
        chunk->next = mFirst;
        last->next = chunk;
        mFirst->prev = chunk;
    }
    unsigned char* slot = chunk->Slots();
    void* previous = nullptr;
    for (int i = 0; i < mBlocksPerChunk; ++i, slot += mSlotSize) {
        *reinterpret_cast<TBlockChunk**>(slot) = chunk;
        void* block = slot + kSlotHeader;
        LinkOf(block) = nullptr;
        if (previous)
            LinkOf(previous) = block;
        else
            chunk->freeHead = block;
        previous = block;
    }
    chunk->inUse = 0;
    ++mEmptyChunks;
    mCurrent = chunk;
}

// Relies on the current chunk having a free slot and so doesn't test for null. It restores that
// rule before returning if this block was the last one.
void* TBlockPool::Take() {
    TBlockChunk* chunk = mCurrent;
    void* block = chunk->freeHead;
    chunk->freeHead = LinkOf(block);
    if (chunk->inUse++ == 0)
        --mEmptyChunks;
    if (chunk->inUse == mBlocksPerChunk) {
        // Only later chunks are searched, since the earlier ones are full. Coming round to mFirst
        // means that no chunk has room, and NewChunk then makes its chunk the current one.
        TBlockChunk* next = chunk->next;
        while (next != mFirst && next->inUse == mBlocksPerChunk)
            next = next->next;
        if (next == mFirst)
            NewChunk();
        else
            mCurrent = next;
    }
    return block;
}

void TBlockPool::Give(void* block) {
    TBlockChunk* chunk = HeaderOf(block);
    LinkOf(block) = chunk->freeHead;
    chunk->freeHead = block;
    // Must be noted before the count drops. A full chunk that gets a slot back and lies before the
    // current one becomes current, so that blocks are taken from the oldest chunks first.
    bool wasFull = chunk->inUse == mBlocksPerChunk;
    --chunk->inUse;
    if (wasFull && chunk->sequence < mCurrent->sequence)
        mCurrent = chunk;
    if (chunk->inUse == 0) {
        ++mEmptyChunks;
        // Some empty chunks are kept to avoid freeing and allocating over and over. The current
        // chunk is never released, so the ring always keeps at least one chunk.
        if (mEmptyChunks > mEmptyKept && chunk != mCurrent)
            ReleaseChunk(chunk);
    }
}

void TBlockPool::ReleaseChunk(TBlockChunk* chunk) {
    if (chunk == mFirst)
        mFirst = chunk->next;
    chunk->prev->next = chunk->next;
    chunk->next->prev = chunk->prev;
    ::operator delete(chunk);
    --mEmptyChunks;
}

int TBlockPool::ChunkCount() const {
    int n = 0;
    TBlockChunk* chunk = mFirst;
    do {
        ++n;
        chunk = chunk->next;
    } while (chunk != mFirst);
    return n;
}

int32_t TBlockPool::CurrentChunkSequence() const { return mCurrent->sequence; }

int32_t TBlockPool::ChunkSequenceOf(const void* block) const { return HeaderOf(const_cast<void*>(block))->sequence; }

void* PoolAlloc(size_t size) {
    if (size > kPoolMaxBlockSize)
        return ::operator new(size);
    TBlockPool*& pool = gPools[size];
    if (!pool)
        pool = new TBlockPool(size); // lives until the program ends
    return pool->Take();
}

// The size must be the one given to PoolAlloc, as it decides between heap and pool and selects the
// pool whose counts are updated.
void PoolFree(void* block, size_t size) {
    if (!block)
        return;
    if (size > kPoolMaxBlockSize) {
        ::operator delete(block);
        return;
    }
    // The slot header names the chunk; the pool is only needed for its policy.
    gPools[size]->Give(block);
}

// Gives null for a size above the limit and also for one that has not been allocated yet.
TBlockPool* PoolForSize(size_t size) { return size <= kPoolMaxBlockSize ? gPools[size] : nullptr; }

void* AllocBytes(size_t size) { return ::operator new(size); }

void FreeBytes(void* p) { ::operator delete(p); }
