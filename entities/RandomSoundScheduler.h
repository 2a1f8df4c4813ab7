#pragma once
// Background sounds at random intervals: a set of sounds, each due again between its minimum and
// its maximum interval after it last fell due, played one at a time on the scheduler's own sound
// player. The board scenes own one and poll it from their idle tick.
//
// Contract
// - Times are timeGetTime() milliseconds; due times compare by their signed difference, so the
//   order holds across the clock's wrap.
// - Every reschedule draws exactly one RandomBelow(maximum - minimum); AddSound throws
//   XRangeException (nothing added) unless maximum - minimum >= 1.
// - Poll fires at most one sound: the earliest due item, which is rescheduled whether or not it is
//   heard. While the player still plays, the sound is skipped, not delayed.
// - Items with equal due times lie in the tree's random order for equal keys (a RandomBit for
//   every equal item met on the way down, as in every keyed tree of the engine).
// - The scheduler needs the channel layer's device with a free channel: constructing it without
//   one throws CUserException, as its sound player does.
// Main thread only.

#include "engine/foundation/SortedTree.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TRandomSoundItem {
    int32_t mSoundId = 0;
    int32_t mMinimum = 0; // ms
    int32_t mMaximum = 0; // ms; at least mMinimum + 1
    int32_t mDueTime = 0; // timeGetTime() ms
    // With the preload flag: a handle kept locked for the item's whole life, so the sound stays
    // loaded.
    std::unique_ptr<TSoundHandle> mPreloaded;

    // Due next between minimum and maximum - 1 ms from now.
    void Reschedule();
};

class TRandomSoundScheduler {
public:
    TRandomSoundScheduler();
    TRandomSoundScheduler(const TRandomSoundScheduler&) = delete; // the player is a registered channel
    TRandomSoundScheduler& operator=(const TRandomSoundScheduler&) = delete;
    // Stops the player before the items' preloaded sounds are let go, so that no sound plays from
    // data the cache may then drop.
    ~TRandomSoundScheduler();

    // A sound that falls due between minimum and maximum - 1 ms after now and after each time it
    // falls due. With `preload` the sound is loaded now and kept (CResourceException, nothing
    // added, when no library holds it); without, it loads when it first plays.
    void AddSound(int32_t soundId, int32_t minimumMs, int32_t maximumMs, bool preload);
    // Fires the earliest item when it is due (now at or after its due time).
    void Poll();
    // Reschedules every item from now, so that nothing is due before its minimum has passed.
    void Restart();

    // -1 when a is due earlier than b, 0 when at the same time, 1 when later.
    static int CompareItems(const TRandomSoundItem* a, const TRandomSoundItem* b);
    static bool ItemLess(const TRandomSoundItem* a, const TRandomSoundItem* b) { return CompareItems(a, b) < 0; }
    static bool ItemsEqual(const TRandomSoundItem* a, const TRandomSoundItem* b) { return CompareItems(a, b) == 0; }

    int32_t ItemCount() const { return mItems.Count(); }
    // The earliest item, or null.
    const TRandomSoundItem* Earliest() const;
    // Every item, earliest first.
    std::vector<const TRandomSoundItem*> Items() const;
    TSoundPlayer& Player() { return *mPlayer; }

private:
    class TItemTree : public TKeyedTree<TRandomSoundItem*> {
    public:
        int CompareKeys(TRandomSoundItem* const& a, TRandomSoundItem* const& b) const override { return CompareItems(a, b); }
    };

    // Takes the earliest item out, reschedules it, puts it back and plays it unless the player is
    // busy.
    void Fire();
    void DeleteItems();

    TItemTree mItems; // owns the items
    std::unique_ptr<TSoundPlayer> mPlayer;
};
