#pragma once
// The low-memory purger. Cache entries (decoded pictures, loaded sounds) are TPurgeables; while
// loaded and unlocked they wait in the purge list. When an allocation fails (the new-handler) or
// before a large allocation (EnsureFreeMemory), the purger unloads the least recently used
// candidates until the request plus a standing reserve has been freed.
//
// Times are timeGetTime milliseconds and are compared by signed difference, so a clock wrap
// between two uses does not reorder them. Main thread only; the purging flag guards against
// re-entry from an allocation made while purging, not against threads.

#include <cstddef>
#include <cstdint>
#include <list>

#include "engine/foundation/RefCounted.h"
#include "platform/base/Seam.h"

class TPurgeable : public TLockable {
public:
    // Lock count 0, priority 0, hold count 1, not in the purge list, last use = now.
    explicit TPurgeable(bool unloaded);
    // Leaves the purge list.
    ~TPurgeable() override;

    // The lock hooks: the first guard uses the entry, the last one ends the use.
    void Lock() override { Use(); }
    void Unlock() override { Unuse(); }

    // Derived entries load their data here and touch the entry; the base only touches.
    virtual void Use() { Touch(); }
    virtual void Unuse() {}
    // While the hold count is 0 or less the entry is never purged.
    virtual void PurgeHold() { --mHoldCount; }
    virtual void PurgeRelease();
    // 0 takes the entry out of the list for good; another value enters a loaded entry.
    virtual void SetPriority(int16_t priority);
    virtual bool CanPurge(uint32_t requestBytes) const;
    // Bytes an unload would free; 0 in the base.
    virtual int32_t PurgeSize() const { return 0; }
    // Leaves the list and marks the entry unloaded; derived entries free their data, then call this.
    virtual void Purge();
    // Enters the list when not in it, marks the entry loaded and stamps the time.
    virtual void Touch();

    uint32_t LastUse() const { return mLastUse; }
    int16_t Priority() const { return mPriority; }
    int16_t HoldCount() const { return mHoldCount; }
    bool IsUnloaded() const { return mUnloaded; }
    bool IsInPurgeList() const { return mInList; }

private:
    friend class TPurgeList;
    uint32_t mLastUse;
    int16_t mPriority = 0;
    int16_t mHoldCount = 1;
    bool mUnloaded;
    bool mInList = false;
    std::list<TPurgeable*>::iterator mNode; // valid while mInList
};

// The single list of purge candidates, most recently entered first.
class TPurgeList {
public:
    static void Add(TPurgeable* entry);
    static void Remove(TPurgeable* entry);
    static size_t Count();
    // Takes every entry out (their in-list flags are cleared).
    static void Clear();
    static const std::list<TPurgeable*>& Entries();
};

// What the purger asks of the machine. The default answers from the platform's facts; tests
// install one of their own.
class TPurgerMemoryProbe {
public:
    virtual ~TPurgerMemoryProbe() = default;
    // Available physical memory plus available page file, in bytes.
    virtual uint64_t AvailableMemory() = 0;
    // Whether `bytes` can be allocated now (used where the system cannot tell: Win32s).
    virtual bool CanAllocate(uint64_t bytes) = 0;
    // Win32s on Windows 3.x: memory is tried for real instead of asked for.
    virtual bool IsWin32s() = 0;
};

// Installs a probe (not owned; null: the default) and returns the previous one.
TPurgerMemoryProbe* SetPurgerMemoryProbe(TPurgerMemoryProbe* probe);
using ScopedPurgerMemoryProbe = platform::ScopedSeam<&SetPurgerMemoryProbe>;

constexpr uint32_t kPurgerReserve = 0x40000; // the application's standing reserve, 256 KB

// Stores the reserve, installs the purging new-handler (keeping the previous one) and connects
// TMemoryBlock's allocations to EnsureFreeMemory.
void InstallPurger(uint32_t reserveBytes);
// Puts the previous new-handler back and empties the purge list.
void RemovePurger();
bool IsPurgerInstalled();

// Makes room before a large allocation: -1 when nothing had to be done, otherwise the memory
// available before plus the bytes purged. Requests below 64 KB are left to the new-handler.
// Never throws.
int64_t EnsureFreeMemory(uint64_t bytes);
// Unloads candidates until bytes + reserve have been freed or none is left; bytes freed. A call
// made while a purge runs returns 0.
uint64_t PurgeUntil(uint64_t bytes);
// Unloads the best candidate; bytes freed (at least 1), or 0 when there is none.
uint64_t PurgeOne(uint32_t requestBytes);
// The new-handler's work for a failed request: nonzero when something was freed (the allocation
// is retried); otherwise what the previous handler does (without one: CMemoryException).
int PurgeNewHandler(uint64_t bytes);
