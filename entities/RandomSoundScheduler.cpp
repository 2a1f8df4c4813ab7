/*
 * Keeps the items in a tree sorted by due time, so a poll need only look at the first node. Poll
 * hands a due item to Fire, which gives it a new time and then tries to play it. The due time is
 * the sort key, so it may change only while the item is out of the tree; Fire and Restart both
 * follow this. During that gap no one else owns the item, and their catch blocks delete it.
 */
#include "entities/RandomSoundScheduler.h"

#include "engine/foundation/Random.h"
#include "platform/base/Clock.h"

#include <vector>

void TRandomSoundItem::Reschedule() {
    // The sum is unsigned so that it wraps with the clock. With minimum 5000 and maximum 8000 the
    // draw is 0 to 2999, so the item falls due 5000 to 7999 ms from now.
    mDueTime = int32_t(timeGetTime() + uint32_t(mMinimum) + uint32_t(RandomBelow(mMaximum - mMinimum)));
}

TRandomSoundScheduler::TRandomSoundScheduler() : mPlayer(std::make_unique<TSoundPlayer>()) {}

TRandomSoundScheduler::~TRandomSoundScheduler() {
    mPlayer.reset();
    DeleteItems();
}

void TRandomSoundScheduler::DeleteItems() {
    for (TRandomSoundItem* item : mItems) {
        if (item->mPreloaded) {
            item->mPreloaded->Unlock();
        }
        delete item;
    }
    mItems.Clear();
}

int TRandomSoundScheduler::CompareItems(const TRandomSoundItem* a, const TRandomSoundItem* b) {
    // A due time of 0xFFFFFFF0 against one of 0x10 gives -32, so the one before the wrap sorts
    // first. This holds while due times lie less than 2^31 ms apart.
    const auto difference = int32_t(uint32_t(a->mDueTime) - uint32_t(b->mDueTime));
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

const TRandomSoundItem* TRandomSoundScheduler::Earliest() const {
    const auto* node = mItems.FirstNode();
    return node ? node->value : nullptr;
}

std::vector<const TRandomSoundItem*> TRandomSoundScheduler::Items() const {
    std::vector<const TRandomSoundItem*> items;
    for (TRandomSoundItem* item : mItems) {
        items.push_back(item);
    }
    return items;
}

void TRandomSoundScheduler::AddSound(int32_t soundId, int32_t minimumMs, int32_t maximumMs, bool preload) {
    auto item = std::make_unique<TRandomSoundItem>();
    item->mSoundId = soundId;
    item->mMinimum = minimumMs;
    item->mMaximum = maximumMs;
    item->Reschedule();
    if (preload) {
        item->mPreloaded = std::make_unique<TSoundHandle>(soundId);
        item->mPreloaded->Lock();
    }
    // The item needs its due time before this call, which sorts by it. Ownership passes to the
    // tree only once the insertion has succeeded.
    mItems.InsertValue(item.get());
    item.release();
}

void TRandomSoundScheduler::Poll() {
    const TRandomSoundItem* earliest = Earliest();
    if (earliest && platform::TimeReached(timeGetTime(), uint32_t(earliest->mDueTime))) {
        Fire();
    }
}

void TRandomSoundScheduler::Fire() {
    // Needs a non-empty tree; Poll has checked that.
    auto* node = mItems.FirstNode();
    TRandomSoundItem* item = node->value;
    mItems.Erase(node);
    try {
        item->Reschedule();
        mItems.InsertValue(item);
    } catch (...) {
        delete item;
        throw;
    }
    if (mPlayer->IsPlaying()) {
        return;
    }
    if (item->mPreloaded) {
        // The item keeps its handle; the sample carries no handle of its own to release.
        item->mPreloaded->Entry().Play(*mPlayer, 0, true, false);
    } else {
        mPlayer->PlaySoundId(item->mSoundId, false);
    }
}

void TRandomSoundScheduler::Restart() {
    // Due times change the order: take every item out, reschedule in the old order, put back.
    std::vector<TRandomSoundItem*> items;
    items.reserve(size_t(mItems.Count()));
    for (TRandomSoundItem* item : mItems) {
        items.push_back(item);
    }
    // The tree drops only its nodes here; the vector still holds the items.
    mItems.Clear();
    size_t inserted = 0;
    try {
        for (TRandomSoundItem* item : items) {
            item->Reschedule();
            mItems.InsertValue(item);
            ++inserted;
        }
    } catch (...) {
        // Items before `inserted` belong to the tree again, the rest to no one. If the third of
        // five throws, items 2 to 4 are deleted.
        for (size_t i = inserted; i < items.size(); ++i) {
            delete items[i];
        }
        throw;
    }
}
