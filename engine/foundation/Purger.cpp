/*
 * Frees cached data when memory runs short, choosing from one list of entry pointers it does not
 * own. A failed allocation arrives through PurgingNewHandler, a large request through the hook and
 * EnsureFreeMemory, which first asks the probe what is available; both end in PurgeUntil, which
 * repeats PurgeOne until its target is met or no candidate remains. Touch enters entries in the
 * list; Purge, a priority of 0 and destruction take them out.
 */
#include "engine/foundation/Purger.h"

#include <new>
#include <utility>

#include "engine/foundation/HeapBuffer.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/SystemInfo.h"

namespace {

std::list<TPurgeable*>& List() {
    static std::list<TPurgeable*> list;
    return list;
}

uint32_t gReserve = 0;
std::new_handler gPreviousHandler = nullptr;
TEnsureFreeMemoryHook gPreviousHook = nullptr;
bool gInstalled = false;
bool gPurging = false;

// Answers from the platform's memory and version facts.
class TPlatformMemoryProbe final : public TPurgerMemoryProbe {
public:
    uint64_t AvailableMemory() override {
        MEMORYSTATUSEX status;
        GlobalMemoryStatusEx(&status);
        return status.ullAvailPhys + status.ullAvailPageFile;
    }
    bool CanAllocate(uint64_t bytes) override { return bytes < AvailableMemory(); }
    bool IsWin32s() override { return platform::CurrentWindowsClass() == platform::WindowsClass::Win32s; }
};

TPlatformMemoryProbe gPlatformProbe;
TPurgerMemoryProbe* gInstalledProbe = nullptr;

TPurgerMemoryProbe& Probe() { return gInstalledProbe ? *gInstalledProbe : gPlatformProbe; }

void PurgingNewHandler() {
    // The allocator does not tell the size; the standing reserve is what a retry needs at least.
    PurgeNewHandler(0);
}

void EnsureFreeMemoryHook(uint32_t bytes) { EnsureFreeMemory(bytes); }

// a was used before b, across a wrap of the clock.
bool UsedBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

} // namespace

// --- TPurgeable ----------------------------------------------------------------------------------

TPurgeable::TPurgeable(bool unloaded) : mLastUse(timeGetTime()), mUnloaded(unloaded) {}

// The list holds bare pointers, so a destroyed entry left in it would dangle.
TPurgeable::~TPurgeable() {
    if (mInList)
        TPurgeList::Remove(this);
}

void TPurgeable::PurgeRelease() {
    ++mHoldCount;
    mLastUse = timeGetTime();
}

void TPurgeable::SetPriority(int16_t priority) {
    mPriority = priority;
    if (mInList) {
        if (priority == 0)
            TPurgeList::Remove(this);
    } else if (priority != 0 && !mUnloaded) {
        // An unloaded entry has nothing to free; Touch enters it once loaded.
        TPurgeList::Add(this);
    }
}

bool TPurgeable::CanPurge(uint32_t) const { return LockCount() <= 0; }

void TPurgeable::Purge() {
    if (mInList)
        TPurgeList::Remove(this);
    mUnloaded = true;
}

// A repeated touch renews the stamp but not the list position, so PurgeOne has to compare stamps.
void TPurgeable::Touch() {
    if (!mInList)
        TPurgeList::Add(this);
    mUnloaded = false;
    mLastUse = timeGetTime();
}

// --- TPurgeList ----------------------------------------------------------------------------------

void TPurgeList::Add(TPurgeable* entry) {
    if (entry->mInList)
        return;
    List().push_front(entry);
    entry->mNode = List().begin();
    entry->mInList = true;
}

void TPurgeList::Remove(TPurgeable* entry) {
    if (!entry->mInList)
        return;
    List().erase(entry->mNode);
    entry->mInList = false;
}

size_t TPurgeList::Count() { return List().size(); }

// The flags must drop with the nodes, or a later Remove would erase through a dead iterator.
void TPurgeList::Clear() {
    for (TPurgeable* entry : List())
        entry->mInList = false;
    List().clear();
}

const std::list<TPurgeable*>& TPurgeList::Entries() { return List(); }

// --- the purger ----------------------------------------------------------------------------------

TPurgerMemoryProbe* SetPurgerMemoryProbe(TPurgerMemoryProbe* probe) { return std::exchange(gInstalledProbe, probe); }

void InstallPurger(uint32_t reserveBytes) {
    gPurging = false;
    gReserve = reserveBytes;
    // Saving the handlers twice would store PurgingNewHandler as its own predecessor, and
    // PurgeNewHandler would then call itself without end.
    if (!gInstalled) {
        gPreviousHandler = std::set_new_handler(PurgingNewHandler);
        gPreviousHook = SetEnsureFreeMemoryHook(EnsureFreeMemoryHook);
    }
    gInstalled = true;
}

void RemovePurger() {
    if (gInstalled) {
        std::set_new_handler(gPreviousHandler);
        SetEnsureFreeMemoryHook(gPreviousHook);
        gPreviousHandler = nullptr;
        gPreviousHook = nullptr;
    }
    TPurgeList::Clear();
    gInstalled = false;
}

bool IsPurgerInstalled() { return gInstalled; }

uint64_t PurgeOne(uint32_t requestBytes) {
    TPurgeable* best = nullptr;
    for (TPurgeable* entry : List()) {
        if (entry->Priority() <= 0 || entry->HoldCount() <= 0 || entry->LockCount() > 0 || !entry->CanPurge(requestBytes))
            continue;
        // Higher priority goes first whatever its age; age decides between equals. Stamps
        // 0xFFFFFFF0 and 0x10 differ by -32 when signed, so the first counts as older across the
        // wrap.
        if (!best || entry->Priority() > best->Priority() ||
            (entry->Priority() == best->Priority() && UsedBefore(entry->LastUse(), best->LastUse())))
            best = entry;
    }
    if (!best)
        return 0;
    // Asked before Purge, which may free what is measured. A size of 0 is reported as 1, because
    // PurgeUntil reads 0 as no candidate left.
    const int32_t size = best->PurgeSize();
    best->Purge();
    return size > 0 ? uint64_t(size) : 1;
}

uint64_t PurgeUntil(uint64_t bytes) {
    if (gPurging)
        return 0;
    gPurging = true;
    const uint64_t target = bytes + gReserve;
    uint64_t freed = 0;
    try {
        for (;;) {
            const uint64_t f = PurgeOne(0);
            freed += f;
            if (f == 0 || freed >= target)
                break;
        }
    } catch (...) {
        // Left set, the flag would make each later PurgeUntil return 0.
        gPurging = false;
        throw;
    }
    gPurging = false;
    return freed;
}

// Returning lets operator new try again. During a running purge PurgeUntil gives 0, so a nested
// failure goes straight to the previous handler or the exception.
int PurgeNewHandler(uint64_t bytes) {
    if (PurgeUntil(bytes) > 0)
        return 1;
    if (gPreviousHandler) {
        gPreviousHandler();
        return 1;
    }
    throw CMemoryException();
}

int64_t EnsureFreeMemory(uint64_t bytes) {
    if (bytes < 65536)
        return -1;
    const uint64_t wanted = bytes + 262144;
    uint64_t available;
    try {
        if (Probe().IsWin32s())
            available = Probe().CanAllocate(wanted) ? wanted : 0;
        else
            available = Probe().AvailableMemory();
        if (available >= wanted)
            return -1;
        // With 1000000 bytes both requested and available, wanted is 1262144 and the shortfall
        // 262144; PurgeUntil adds the reserve on top, so a reserve of 262144 makes its target
        // 524288.
        return int64_t(available + PurgeUntil(wanted - available));
    } catch (...) {
        return -1; // making room is best effort; the allocation itself reports failure
    }
}
