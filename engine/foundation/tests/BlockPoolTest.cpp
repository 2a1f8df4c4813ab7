#include "engine/foundation/BlockPool.h"
#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/RefCounted.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

TEST(BlockPool, FirstRequestOfASizeMakesItsPoolAndLargeOnesGoToTheHeap) {
    // The pools live as long as the program, so the first request is shown on a size nobody in
    // this program has asked for yet (an earlier test, or an earlier repetition of this one, may
    // have made some). Only a program that has asked for every size checks the reuse alone.
    size_t size = kPoolMaxBlockSize + 1;
    for (size_t candidate = 0; candidate <= kPoolMaxBlockSize && size > kPoolMaxBlockSize; ++candidate)
        if (PoolForSize(candidate) == nullptr)
            size = candidate;
    if (size <= kPoolMaxBlockSize) {
        void* block = PoolAlloc(size);
        TBlockPool* made = PoolForSize(size);
        ASSERT_NE(made, nullptr) << size;
        EXPECT_EQ(made->ChunkCount(), 1) << size;
        EXPECT_EQ(made->ChunkSequenceOf(block), 0) << size;
        PoolFree(block, size);
    } else {
        size = 13;
    }
    // Later requests of that size are served by the same pool.
    TBlockPool* pool = PoolForSize(size);
    void* again = PoolAlloc(size);
    EXPECT_EQ(PoolForSize(size), pool);
    PoolFree(again, size);

    void* large = PoolAlloc(31);
    EXPECT_EQ(PoolForSize(31), nullptr);
    PoolFree(large, 31);
    PoolFree(nullptr, 13); // ignored
    PoolFree(nullptr, 500);
}

TEST(BlockPool, BlocksHoldAPointerAndAreAlignedForAnyObject) {
    for (size_t size : {0, 1, 4, 7, 8, 16, 24, 30}) {
        std::vector<void*> blocks;
        for (int i = 0; i < 3; ++i) {
            void* block = PoolAlloc(size);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
            *static_cast<void**>(block) = block; // room for a pointer even for tiny sizes
            blocks.push_back(block);
        }
        for (void* block : blocks)
            PoolFree(block, size);
    }
}

TEST(BlockPool, ChunksFillInOrderAndTheOldestWithRoomServesNext) {
    TBlockPool pool(8);
    std::vector<void*> blocks;
    for (int i = 0; i < kPoolBlocksPerChunk; ++i)
        blocks.push_back(pool.Take());
    // The first chunk is full; the pool has already made the second as its current one.
    EXPECT_EQ(pool.ChunkCount(), 2);
    EXPECT_EQ(pool.CurrentChunkSequence(), 1);
    void* fromSecond = pool.Take();
    EXPECT_EQ(pool.ChunkSequenceOf(fromSecond), 1);

    // Returning a block to the full older chunk makes it current again.
    void* returned = blocks[37];
    pool.Give(returned);
    EXPECT_EQ(pool.CurrentChunkSequence(), 0);
    void* again = pool.Take();
    EXPECT_EQ(again, returned);
    EXPECT_EQ(pool.ChunkSequenceOf(again), 0);
    blocks[37] = again;

    pool.Give(fromSecond);
    for (void* block : blocks)
        pool.Give(block);
}

TEST(BlockPool, EmptyChunksBeyondTwoAreReleasedUnlessCurrent) {
    TBlockPool pool(4);
    EXPECT_EQ(pool.EmptyChunkCount(), 1);
    std::vector<std::vector<void*>> chunks(4);
    for (auto& chunk : chunks)
        for (int i = 0; i < kPoolBlocksPerChunk; ++i)
            chunk.push_back(pool.Take());
    // Four full chunks and an empty fifth one, current.
    EXPECT_EQ(pool.ChunkCount(), 5);
    EXPECT_EQ(pool.EmptyChunkCount(), 1);
    EXPECT_EQ(pool.CurrentChunkSequence(), 4);

    auto emptyChunk = [&](int n) {
        for (void* block : chunks[n])
            pool.Give(block);
        chunks[n].clear();
    };
    emptyChunk(3); // second empty chunk (chunk 3 becomes current: older than 4)
    EXPECT_EQ(pool.EmptyChunkCount(), 2);
    EXPECT_EQ(pool.CurrentChunkSequence(), 3);
    emptyChunk(2); // a third empty one: chunk 2 is current now, so it stays
    EXPECT_EQ(pool.CurrentChunkSequence(), 2);
    EXPECT_EQ(pool.ChunkCount(), 5);
    EXPECT_EQ(pool.EmptyChunkCount(), 3);
    // The pool's destructor returns the chunks still in use.
}

TEST(BlockPool, EmptiedNonCurrentChunkIsReleasedWhenTwoEmptyAreKept) {
    TBlockPool pool(4);
    std::vector<std::vector<void*>> chunks(3);
    for (auto& chunk : chunks)
        for (int i = 0; i < kPoolBlocksPerChunk; ++i)
            chunk.push_back(pool.Take());
    // Chunks 0-2 full, chunk 3 empty and current. Chunk 0 gets room and so becomes current, and
    // stays current while chunks 1 and 2 empty.
    pool.Give(chunks[0][0]); // chunk 0 has room and is current
    EXPECT_EQ(pool.CurrentChunkSequence(), 0);
    for (void* block : chunks[1])
        pool.Give(block);
    EXPECT_EQ(pool.EmptyChunkCount(), 2); // chunks 1 and 3
    EXPECT_EQ(pool.ChunkCount(), 4);
    for (void* block : chunks[2])
        pool.Give(block);
    EXPECT_EQ(pool.ChunkCount(), 3); // chunk 2 released: a third empty chunk, not current
    EXPECT_EQ(pool.EmptyChunkCount(), 2);
    for (size_t i = 1; i < chunks[0].size(); ++i)
        pool.Give(chunks[0][i]);
}

TEST(HeapBuffer, SharedBufferLivesUntilTheLastRelease) {
    TSharedBufferRef ref;
    ref.Create(64);
    ASSERT_NE(ref.Data(), nullptr);
    EXPECT_EQ(ref.Size(), 64);
    TSharedBuffer* buffer = ref.Get();
    buffer->AddRef();
    EXPECT_EQ(buffer->RefCount(), 2);
    TSharedBufferRef second = ref;
    ref.Release();
    EXPECT_EQ(buffer->RefCount(), 1);
    second.Release(); // destroys it (ASan would report a leak or a double free otherwise)
    EXPECT_EQ(second.Get(), nullptr);
}

namespace {
std::vector<uint32_t> gRequests;
void RecordRequest(uint32_t bytes) { gRequests.push_back(bytes); }
} // namespace

TEST(HeapBuffer, MemoryBlockAsksForRoomOnlyWhenItHasBytes) {
    gRequests.clear();
    ScopedEnsureFreeMemoryHook hook(&RecordRequest);
    {
        TMemoryHandle empty(new TMemoryBlock(0));
        EXPECT_EQ(empty.Data(), nullptr);
        EXPECT_TRUE(gRequests.empty());
        TMemoryHandle large(new TMemoryBlock(70000));
        ASSERT_EQ(gRequests.size(), 1u);
        EXPECT_EQ(gRequests[0], 70000u);
        ASSERT_NE(large.Data(), nullptr);
        EXPECT_EQ(large.Size(), 70000u);
        static_cast<uint8_t*>(large.Data())[69999] = 1;
    }
}
