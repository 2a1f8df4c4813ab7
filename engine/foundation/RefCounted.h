#pragma once
// The engine's ownership bases for shared and loadable data.
// - TRefCounted: shared by several holders; the holder that drops the count from 1 deletes it.
// - TLockable: data is brought in by the first lock and may be let go by the last unlock; data is
//   touched only while a TLockGuard holds the object.
// Main thread only; counts are plain integers.

#include <cstdint>

class TMemoryBlock;

class TRefCounted {
public:
    TRefCounted() = default;
    TRefCounted(const TRefCounted&) = delete; // the count belongs to this object
    TRefCounted& operator=(const TRefCounted&) = delete;
    virtual ~TRefCounted() = default;

    int32_t RefCount() const { return mRefCount; }
    void AddRef() { ++mRefCount; }
    // Drops one reference; the one that was last destroys the object. Releasing more often than
    // held is a caller error.
    void Release() {
        if (--mRefCount == 0)
            delete this;
    }

private:
    int32_t mRefCount = 1;
};

class TLockable {
public:
    TLockable() = default;
    TLockable(const TLockable&) = delete;
    TLockable& operator=(const TLockable&) = delete;
    virtual ~TLockable() = default;

    // Runs on the first guard only; a throw keeps the guard from coming into being.
    virtual void Lock() = 0;
    // Runs when the last guard ends.
    virtual void Unlock() = 0;

    int32_t LockCount() const { return mLockCount; }

private:
    friend class TLockGuard;
    friend class TLockCountGuard;
    int32_t mLockCount = 0;
};

// Holds an object locked for a scope: Lock on the first holder, Unlock when the last one ends.
class TLockGuard {
public:
    explicit TLockGuard(TLockable* object) : mObject(object) {
        if (mObject->mLockCount == 0)
            mObject->Lock();
        ++mObject->mLockCount;
    }
    explicit TLockGuard(TLockable& object) : TLockGuard(&object) {}
    TLockGuard(const TLockGuard&) = delete; // one guard, one count
    TLockGuard& operator=(const TLockGuard&) = delete;
    ~TLockGuard() {
        if (mObject->mLockCount == 1)
            mObject->Unlock();
        --mObject->mLockCount;
    }

private:
    TLockable* mObject;
};

// The in-memory form of a loaded resource: owns one TMemoryBlock. Locking does nothing.
class TMemoryHandle : public TLockable {
public:
    // Takes ownership of one use of the block.
    explicit TMemoryHandle(TMemoryBlock* block) : mBlock(block) {}
    // Drops the block's use count; the last use frees the bytes (when owned) and the block.
    ~TMemoryHandle() override;

    void Lock() override {}
    void Unlock() override {}
    virtual bool IsUnlocked() const { return LockCount() <= 0; }
    // The block's bytes (null for a block of size 0).
    virtual void* Data() const;
    uint32_t Size() const;
    TMemoryBlock* Block() const { return mBlock; }

private:
    TMemoryBlock* mBlock;
};

// Moves a memory handle's lock count without calling its lock operations.
class TLockCountGuard {
public:
    explicit TLockCountGuard(TMemoryHandle* handle) : mHandle(handle) { ++mHandle->mLockCount; }
    TLockCountGuard(const TLockCountGuard&) = delete;
    TLockCountGuard& operator=(const TLockCountGuard&) = delete;
    ~TLockCountGuard() { --mHandle->mLockCount; }

private:
    TMemoryHandle* mHandle;
};
