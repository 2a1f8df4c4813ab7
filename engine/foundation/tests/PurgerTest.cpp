#include "engine/foundation/Purger.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "engine/foundation/HeapBuffer.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

namespace {

// A cache entry of a given size; purging it runs a hook (to give memory back, or to misbehave).
class Entry : public TPurgeable {
public:
    explicit Entry(int32_t size, std::vector<Entry*>* purged = nullptr) : TPurgeable(true), mSize(size), mPurged(purged) {}
    int32_t PurgeSize() const override { return mSize; }
    void Purge() override {
        if (mPurged)
            mPurged->push_back(this);
        if (onPurge)
            onPurge();
        TPurgeable::Purge();
    }
    // Loads the entry the way a cache does: one lock and unlock, then the cache's priority.
    void LoadAndRelease() {
        { TLockGuard guard(this); }
        SetPriority(1);
    }
    std::function<void()> onPurge;

private:
    int32_t mSize;
    std::vector<Entry*>* mPurged;
};

// Memory figures and Win32s trials under the test's control.
class FakeProbe : public TPurgerMemoryProbe {
public:
    uint64_t AvailableMemory() override {
        ++availableCalls;
        return available;
    }
    bool CanAllocate(uint64_t bytes) override {
        asked.push_back(bytes);
        return bytes <= available;
    }
    bool IsWin32s() override { return win32s; }
    uint64_t available = 0;
    bool win32s = false;
    int availableCalls = 0;
    std::vector<uint64_t> asked;
};

class PurgerTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPurger(kPurgerReserve); }
    void TearDown() override { RemovePurger(); }
    platform::ScopedVirtualClock clock{1000};
    FakeProbe probe;
    ScopedPurgerMemoryProbe installedProbe{&probe};
    std::vector<Entry*> purged;
};

TEST_F(PurgerTest, LeastRecentlyUsedGoesFirstAndProtectedEntriesNever) {
    Entry older(100, &purged), newer(100, &purged), locked(100, &purged), held(100, &purged), pinned(100, &purged);
    older.LoadAndRelease();
    clock.Advance(10);
    locked.LoadAndRelease();
    held.LoadAndRelease();
    pinned.LoadAndRelease();
    clock.Advance(10);
    newer.LoadAndRelease();
    held.PurgeHold();
    pinned.SetPriority(0); // never purged: also leaves the list
    EXPECT_FALSE(pinned.IsInPurgeList());

    TLockGuard keep(locked);
    EXPECT_EQ(PurgeOne(0), 100u);
    EXPECT_EQ(PurgeOne(0), 100u);
    EXPECT_EQ(PurgeOne(0), 0u) << "only locked, held and priority-0 entries are left";
    ASSERT_EQ(purged.size(), 2u);
    EXPECT_EQ(purged[0], &older);
    EXPECT_EQ(purged[1], &newer);
    EXPECT_TRUE(older.IsUnloaded());
    EXPECT_FALSE(older.IsInPurgeList());

    held.PurgeRelease(); // a candidate again, and now the most recently used
    EXPECT_EQ(PurgeUntil(1'000'000), 100u);
    EXPECT_EQ(purged.back(), &held);
}

TEST_F(PurgerTest, AgeSurvivesTheClockCrossingTheSignBit) {
    // Signed comparison of the raw times would call the later entry older here.
    clock.Clock().Set(0x7FFFFF00u);
    Entry before(1, &purged), after(1, &purged);
    before.LoadAndRelease();
    clock.Advance(0x200); // now 0x80000100
    after.LoadAndRelease();
    PurgeOne(0);
    ASSERT_EQ(purged.size(), 1u);
    EXPECT_EQ(purged[0], &before);

    // And across the 32-bit wrap itself.
    clock.Clock().Set(0xFFFFFFF0u);
    Entry oldest(1, &purged);
    oldest.LoadAndRelease();
    clock.Advance(0x20);
    after.LoadAndRelease();
    PurgeOne(0);
    EXPECT_EQ(purged.back(), &oldest);
}

TEST_F(PurgerTest, EqualTimesPreferTheMostRecentlyEntered) {
    Entry first(1, &purged), second(1, &purged);
    first.LoadAndRelease();
    second.LoadAndRelease(); // same millisecond, nearer the head
    PurgeOne(0);
    EXPECT_EQ(purged[0], &second);
}

TEST_F(PurgerTest, PurgeUntilAimsAtRequestPlusReserveAndCountsEmptyEntriesAsOneByte) {
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < 5; ++i) {
        entries.push_back(std::make_unique<Entry>(i < 3 ? 0x20000 : 0, &purged));
        entries.back()->LoadAndRelease();
        clock.Advance(1);
    }
    // Target 0x10000 + 0x40000: three entries of 128 KB reach it; the rest stay.
    EXPECT_EQ(PurgeUntil(0x10000), 3u * 0x20000);
    EXPECT_EQ(purged.size(), 3u);
    EXPECT_EQ(PurgeUntil(UINT64_MAX / 2), 2u) << "size-0 entries count as one byte each and the loop ends";
}

TEST_F(PurgerTest, EnsureFreeMemoryLeavesSmallRequestsAndAsksWithTheMargin) {
    EXPECT_EQ(EnsureFreeMemory(65535), -1);
    EXPECT_EQ(probe.availableCalls, 0) << "small requests never look at memory";

    probe.available = 65536 + 262144;
    EXPECT_EQ(EnsureFreeMemory(65536), -1);
    EXPECT_EQ(probe.availableCalls, 1);

    // Above 4 GB nothing saturates: 6 GB free satisfies a 5 GB request.
    probe.available = 6ull << 30;
    EXPECT_EQ(EnsureFreeMemory(5ull << 30), -1);

    Entry big(0x100000, &purged);
    big.LoadAndRelease();
    probe.available = 100000;
    EXPECT_EQ(EnsureFreeMemory(200000), int64_t(100000 + 0x100000));
    EXPECT_EQ(purged.size(), 1u);

    probe.win32s = true;
    probe.available = 1 << 30;
    EXPECT_EQ(EnsureFreeMemory(70000), -1);
    ASSERT_EQ(probe.asked.size(), 1u);
    EXPECT_EQ(probe.asked[0], 70000u + 262144u) << "Win32s tries the request plus the margin";
}

TEST_F(PurgerTest, MemoryBlocksAskForRoomOnlyWhileThePurgerIsInstalled) {
    Entry cached(0x80000, &purged);
    cached.LoadAndRelease();
    probe.available = 0;
    { TMemoryBlock block(70000); }
    EXPECT_EQ(purged.size(), 1u) << "a large block made room first";
    RemovePurger();
    const int calls = probe.availableCalls;
    { TMemoryBlock block(70000); }
    EXPECT_EQ(probe.availableCalls, calls);
    InstallPurger(kPurgerReserve);
}

// An allocator over a fixed budget that fails like the run time's operator new: it calls the
// installed new-handler until the request fits or the handler throws.
class BudgetAllocator {
public:
    explicit BudgetAllocator(uint64_t budget) : mFree(budget) {}
    void Allocate(uint64_t bytes) {
        while (bytes > mFree) {
            std::new_handler handler = std::get_new_handler();
            if (!handler)
                throw std::bad_alloc();
            handler();
        }
        mFree -= bytes;
    }
    void Free(uint64_t bytes) { mFree += bytes; }

private:
    uint64_t mFree;
};

TEST_F(PurgerTest, FailedAllocationUnloadsEntriesBeforeGivingUp) {
    BudgetAllocator heap(0);
    Entry a(0x50000, &purged), b(0x50000, &purged);
    a.onPurge = [&] { heap.Free(0x50000); };
    b.onPurge = [&] { heap.Free(0x50000); };
    a.LoadAndRelease();
    clock.Advance(5);
    b.LoadAndRelease();

    heap.Allocate(0x30000); // the handler purges a (the reserve alone is reached by one entry)
    ASSERT_EQ(purged.size(), 1u);
    EXPECT_EQ(purged[0], &a);

    heap.Allocate(0x50000); // needs b as well
    EXPECT_EQ(purged.size(), 2u);

    // 0x20000 bytes are left and nothing is purgeable: the memory exception.
    EXPECT_THROW(heap.Allocate(0x30000), CMemoryException);
}

TEST_F(PurgerTest, AllocationFailingInsidePurgeDoesNotRecurse) {
    BudgetAllocator heap(0);
    Entry greedy(0x50000, &purged), other(0x50000, &purged);
    bool nestedThrew = false;
    greedy.onPurge = [&] {
        try {
            heap.Allocate(16); // the nested handler call must not purge again
        } catch (const CMemoryException&) {
            nestedThrew = true;
        }
        heap.Free(0x50000);
    };
    greedy.LoadAndRelease();
    clock.Advance(1);
    other.LoadAndRelease();
    EXPECT_NO_THROW(heap.Allocate(0x10000));
    EXPECT_TRUE(nestedThrew) << "the nested failure went to the previous handler";
    EXPECT_EQ(purged.size(), 1u) << "the outer purge reached its target with the first entry";
    EXPECT_FALSE(other.IsUnloaded());
}

TEST_F(PurgerTest, PriorityAndListMembership) {
    Entry entry(1);
    EXPECT_TRUE(entry.IsUnloaded());
    entry.SetPriority(1);
    EXPECT_FALSE(entry.IsInPurgeList()) << "an unloaded entry does not enter";
    entry.LoadAndRelease();
    EXPECT_TRUE(entry.IsInPurgeList());
    EXPECT_EQ(TPurgeList::Count(), 1u);
    {
        Entry temporary(1);
        temporary.LoadAndRelease();
        EXPECT_EQ(TPurgeList::Count(), 2u);
    }
    EXPECT_EQ(TPurgeList::Count(), 1u) << "a destroyed entry leaves the list";
    entry.SetPriority(0);
    EXPECT_EQ(TPurgeList::Count(), 0u);
}

TEST(PurgerInstall, RemoveRestoresThePreviousNewHandler) {
    static int calls;
    calls = 0; // the handler has no captures; the count starts afresh in every run of the test
    std::new_handler mine = [] { ++calls; };
    std::new_handler before = std::set_new_handler(mine);
    InstallPurger(kPurgerReserve);
    EXPECT_TRUE(IsPurgerInstalled());
    EXPECT_NE(std::get_new_handler(), mine);
    // Nothing to purge: the previous handler decides.
    EXPECT_EQ(PurgeNewHandler(10), 1);
    EXPECT_EQ(calls, 1);
    RemovePurger();
    EXPECT_EQ(std::get_new_handler(), mine);
    std::set_new_handler(before);
}

} // namespace
