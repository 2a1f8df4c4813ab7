/*
 * Exercises lock counting, shared memory blocks and reference counting with two small recording
 * subclasses. CountingLockable tallies the Lock and Unlock calls that reach it from the base, so a
 * test can set them against LockCount and tell a nested guard from a real lock. Tracked reports
 * its own destruction through a flag that belongs to the test.
 */
#include "engine/foundation/RefCounted.h"
#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/ParserException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CountingLockable : public TLockable {
public:
    void Lock() override {
        // The flag clears itself before the throw, so one request fails just one lock, and that
        // attempt is not counted in locks.
        if (failNext) {
            failNext = false;
            throw CResourceException("read failed");
        }
        ++locks;
    }
    void Unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
    bool failNext = false;
};

class Tracked : public TRefCounted {
public:
    explicit Tracked(bool& destroyed) : mDestroyed(destroyed) {}
    ~Tracked() override { mDestroyed = true; }

private:
    // Refers to the test's own variable, which can still be read after the object is gone; it must
    // outlive the object.
    bool& mDestroyed;
};

} // namespace

TEST(Lockable, NestedGuardsLockOnceAndUnlockWhenTheOuterEnds) {
    CountingLockable object;
    {
        TLockGuard outer(object);
        EXPECT_EQ(object.locks, 1);
        {
            TLockGuard inner(object);
            EXPECT_EQ(object.LockCount(), 2);
        }
        EXPECT_EQ(object.unlocks, 0);
    }
    EXPECT_EQ(object.locks, 1);
    EXPECT_EQ(object.unlocks, 1);
    EXPECT_EQ(object.LockCount(), 0);
}

TEST(Lockable, ExceptionInsideTheScopeStillUnlocks) {
    CountingLockable object;
    EXPECT_THROW(
        {
            TLockGuard guard(object);
            throw std::runtime_error("inside");
        },
        std::runtime_error);
    EXPECT_EQ(object.unlocks, 1);
    EXPECT_EQ(object.LockCount(), 0);
}

TEST(Lockable, FailingLockLeavesNothingLocked) {
    CountingLockable object;
    object.failNext = true;
    // The guard's constructor throws, so its destructor never runs; the count must already be back
    // at 0 when the exception leaves.
    EXPECT_THROW(TLockGuard guard(object), CResourceException);
    EXPECT_EQ(object.LockCount(), 0);
    EXPECT_EQ(object.unlocks, 0);
}

TEST(MemoryHandle, CountGuardOnlyMovesTheCount) {
    TMemoryHandle handle(new TMemoryBlock(16));
    EXPECT_TRUE(handle.IsUnlocked());
    {
        TLockCountGuard guard(&handle);
        EXPECT_FALSE(handle.IsUnlocked());
        TLockGuard second(handle);
        EXPECT_EQ(handle.LockCount(), 2);
    }
    EXPECT_TRUE(handle.IsUnlocked());
}

TEST(MemoryHandle, SharedBlockIsFreedByTheLastHandle) {
    auto* block = new TMemoryBlock(32);
    // Set by hand because each handle takes one use away when it ends: 2 to 1 with the inner
    // handle, then 1 to 0 with the outer.
    block->useCount = 2; // two handles share it
    {
        TMemoryHandle first(block);
        { TMemoryHandle second(block); }
        EXPECT_EQ(block->useCount, 1);
        EXPECT_NE(first.Data(), nullptr);
    }
    // ASan reports the block or its bytes if the last handle did not free them.
}

TEST(RefCounted, LastReleaseDestroys) {
    bool destroyed = false;
    auto* object = new Tracked(destroyed);
    EXPECT_EQ(object->RefCount(), 1);
    object->AddRef();
    object->Release();
    EXPECT_FALSE(destroyed);
    object->Release();
    EXPECT_TRUE(destroyed);
}

TEST(ParserException, IsAProgramException) { EXPECT_THROW(throw TParserException("bad token"), CException); }
