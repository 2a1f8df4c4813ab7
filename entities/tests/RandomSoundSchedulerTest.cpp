// The random sound scheduler over a channeled test device whose sounds play until the test ends
// them, on the virtual clock: due times drawn between minimum and maximum, one sound per poll,
// busy players skipping a turn, restarts after a pause and preloaded sounds held for the items'
// lives.

#include "entities/RandomSoundScheduler.h"

#include "engine/foundation/Random.h"
#include "engine/foundation/RangeException.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kStart = 5000;

class RandomSounds : public testing::Test {
protected:
    void SetUp() override {
        auto* library = new testing_resources::MemoryLibrary;
        for (int32_t id : {15008, 15009, 15010, 22008}) {
            // A distinct data block per sound, so that a played sample names its sound.
            library->Put(kWaveSoundType, id, wave_fixtures::PcmWave(1, 22050, 8, std::vector<uint8_t>(16, uint8_t(id & 0xff))));
        }
        AddLibrary(library);
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        RandomSeedWith(1234);
    }
    void TearDown() override {
        SetChanneledSoundDevice(nullptr);
        EXPECT_EQ(EmptySoundCache(), 0) << "a sound is still held";
    }

    // The ids of the sounds queued on the scheduler's channel, first the one playing.
    std::vector<int32_t> Queued(TRandomSoundScheduler& scheduler) {
        std::vector<int32_t> ids;
        for (TSoundSample* sample : device.queues[scheduler.Player().Number()]) {
            int32_t found = -1;
            for (const auto& [id, entry] : SoundCache()) {
                if (static_cast<TSoundResource*>(entry)->Data() == sample->Data())
                    found = id;
            }
            ids.push_back(found);
        }
        return ids;
    }
    void FinishPlaying(TRandomSoundScheduler& scheduler) { device.Finish(scheduler.Player().Number()); }

    platform::ScopedVirtualClock clock{kStart};
    test_devices::ChanneledTestDevice device;
};

TEST_F(RandomSounds, FirstDueTimeIsMinimumPlusOneDrawBelowTheSpan) {
    struct Case {
        int32_t minimum, maximum;
        uint32_t seed;
    };
    const Case cases[] = {{60000, 120000, 1}, {60000, 120000, 77}, {35000, 70000, 5}, {40000, 160000, 9}, {10, 11, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << "-" << c.maximum << " seed " << c.seed);
        RandomSeedWith(c.seed);
        const int32_t expected = int32_t(kStart) + c.minimum + RandomBelow(c.maximum - c.minimum);
        RandomSeedWith(c.seed);
        TRandomSoundScheduler scheduler;
        scheduler.AddSound(15008, c.minimum, c.maximum, false);
        ASSERT_NE(scheduler.Earliest(), nullptr);
        EXPECT_EQ(scheduler.Earliest()->mDueTime, expected);
        EXPECT_GE(scheduler.Earliest()->mDueTime, int32_t(kStart) + c.minimum);
        EXPECT_LE(scheduler.Earliest()->mDueTime, int32_t(kStart) + c.maximum - 1);
    }
}

TEST_F(RandomSounds, AnEmptySpanIsRefusedAndNothingIsAdded) {
    TRandomSoundScheduler scheduler;
    EXPECT_THROW(scheduler.AddSound(15008, 5000, 5000, false), XRangeException);
    EXPECT_THROW(scheduler.AddSound(15008, 5000, 4000, false), XRangeException);
    EXPECT_EQ(scheduler.ItemCount(), 0);
    scheduler.Poll(); // an empty scheduler polls without effect
    EXPECT_TRUE(device.played.empty());
}

TEST_F(RandomSounds, ASoundPlaysOnlyOnceItsDueTimeHasComeAndIsThenRescheduled) {
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15009, 1000, 2000, false);
    const int32_t due = scheduler.Earliest()->mDueTime;

    clock.Clock().Set(uint32_t(due - 1));
    scheduler.Poll();
    EXPECT_TRUE(Queued(scheduler).empty());

    clock.Clock().Set(uint32_t(due));
    scheduler.Poll();
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15009}));
    EXPECT_GE(scheduler.Earliest()->mDueTime, due + 1000);
    EXPECT_LE(scheduler.Earliest()->mDueTime, due + 1999);
}

TEST_F(RandomSounds, OfTwoDueSoundsOnlyTheEarlierFiresAtOnePoll) {
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15008, 1000, 2000, false);
    scheduler.AddSound(15010, 3000, 4000, false);
    clock.Advance(5000); // both are due now

    scheduler.Poll();
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15008}));
    FinishPlaying(scheduler);

    scheduler.Poll();
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15010}));
    FinishPlaying(scheduler);

    // Each has been moved on past now; the next poll plays nothing.
    scheduler.Poll();
    EXPECT_TRUE(Queued(scheduler).empty());
    EXPECT_EQ(device.played.size(), 2u);
}

TEST_F(RandomSounds, ADueSoundIsSkippedWhileThePlayerStillPlays) {
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15008, 1000, 1001, false); // due at 6000
    scheduler.AddSound(15009, 1500, 1501, false); // due at 6500
    clock.Advance(2000);                          // 7000
    scheduler.Poll();
    ASSERT_EQ(Queued(scheduler), (std::vector<int32_t>{15008}));
    ASSERT_EQ(scheduler.Earliest()->mSoundId, 15009);

    scheduler.Poll(); // 15009 is due while 15008 still plays
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15008})) << "the busy player queued a sound";
    // It was moved on by its own interval from now, not kept waiting for the player.
    EXPECT_EQ(scheduler.Earliest()->mSoundId, 15008);
    EXPECT_EQ(scheduler.Earliest()->mDueTime, 8000);

    clock.Advance(1000); // 8000: 15008 again, the player free
    FinishPlaying(scheduler);
    scheduler.Poll();
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15008}));
    EXPECT_EQ(scheduler.Earliest()->mSoundId, 15009);
    EXPECT_EQ(scheduler.Earliest()->mDueTime, 8500);
    EXPECT_EQ(device.played.size(), 2u);
}

TEST_F(RandomSounds, AfterARestartNothingIsDueBeforeItsMinimum) {
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15008, 60000, 120000, false);
    scheduler.AddSound(15009, 70000, 140000, false);
    scheduler.AddSound(15010, 80000, 160000, false);
    clock.Advance(600000); // a long pause: every item is long overdue

    scheduler.Restart();
    const auto now = int32_t(clock.Now());
    EXPECT_EQ(scheduler.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        scheduler.Poll();
        EXPECT_TRUE(Queued(scheduler).empty()) << "a sound fired right after the restart";
    }
    clock.Advance(59999);
    scheduler.Poll();
    EXPECT_TRUE(Queued(scheduler).empty());
    EXPECT_GE(scheduler.Earliest()->mDueTime, now + 60000);
}

TEST_F(RandomSounds, RestartDrawsOncePerItemInDueOrder) {
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15008, 100, 200, false);
    scheduler.AddSound(15009, 1000, 5000, false);
    clock.Advance(10000);
    RandomSeedWith(42);
    const int32_t first = RandomBelow(100);
    const int32_t second = RandomBelow(4000);
    RandomSeedWith(42);
    scheduler.Restart();
    const int32_t now = int32_t(clock.Now());
    const auto items = scheduler.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->mSoundId, 15008);
    EXPECT_EQ(items[0]->mDueTime, now + 100 + first);
    EXPECT_EQ(items[1]->mSoundId, 15009);
    EXPECT_EQ(items[1]->mDueTime, now + 1000 + second);
}

TEST_F(RandomSounds, APreloadedSoundStaysLoadedAndPlaysThroughItsHandle) {
    {
        TRandomSoundScheduler scheduler;
        scheduler.AddSound(22008, 100, 200, true);
        ASSERT_TRUE(IsSoundCached(22008));
        EXPECT_EQ(SoundCache().at(22008)->HandleCount(), 1);
        EXPECT_EQ(SoundCache().at(22008)->UseCount(), 1);
        FlushSoundCache(); // a module's flush leaves a held sound alone
        EXPECT_TRUE(IsSoundCached(22008));

        clock.Advance(200);
        scheduler.Poll();
        EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{22008}));
        FinishPlaying(scheduler); // the player's release must not touch the item's handle
        EXPECT_EQ(SoundCache().at(22008)->HandleCount(), 1);
        EXPECT_EQ(SoundCache().at(22008)->UseCount(), 1);

        clock.Advance(200);
        scheduler.Poll(); // still playing when the scheduler goes
        EXPECT_EQ(Queued(scheduler).size(), 1u);
    }
    // The player was stopped and the handle let go and unlocked.
    EXPECT_TRUE(device.queues[7].empty());
    ASSERT_TRUE(IsSoundCached(22008));
    EXPECT_EQ(SoundCache().at(22008)->HandleCount(), 0);
    EXPECT_EQ(SoundCache().at(22008)->UseCount(), 0);
}

TEST_F(RandomSounds, MissingSounds) {
    TRandomSoundScheduler scheduler;
    // Preloading a sound no library holds fails at once and adds nothing.
    EXPECT_THROW(scheduler.AddSound(99, 100, 200, true), CResourceException);
    EXPECT_EQ(scheduler.ItemCount(), 0);
    // Without preloading it is only found missing when it falls due: nothing plays, it stays.
    scheduler.AddSound(99, 100, 200, false);
    clock.Advance(200);
    scheduler.Poll();
    EXPECT_TRUE(device.played.empty());
    EXPECT_EQ(scheduler.ItemCount(), 1);
    EXPECT_GT(scheduler.Earliest()->mDueTime, int32_t(clock.Now()));
}

TEST_F(RandomSounds, DueTimesCompareAcrossTheClockWrap) {
    struct Case {
        uint32_t a, b;
        int expected;
    };
    const Case cases[] = {
        {100, 200, -1},           {200, 100, 1},           {100, 100, 0}, {0x7ffffff0u, 0x80000010u, -1},
        {0xfffffff0u, 0x10u, -1}, {0x10u, 0xfffffff0u, 1},
    };
    for (const Case& c : cases) {
        TRandomSoundItem a, b;
        a.mDueTime = int32_t(c.a);
        b.mDueTime = int32_t(c.b);
        EXPECT_EQ(TRandomSoundScheduler::CompareItems(&a, &b), c.expected) << std::hex << c.a << " vs " << c.b;
        EXPECT_EQ(TRandomSoundScheduler::ItemLess(&a, &b), c.expected < 0);
        EXPECT_EQ(TRandomSoundScheduler::ItemsEqual(&a, &b), c.expected == 0);
    }
}

TEST_F(RandomSounds, SoundsKeepFiringWhenTheClockWrapsWhileTheyWait) {
    clock.Clock().Set(0xffffff00u);
    TRandomSoundScheduler scheduler;
    scheduler.AddSound(15008, 1000, 1001, false); // due at 0x2e8 after the wrap
    clock.Advance(0x80);
    scheduler.Poll();
    EXPECT_TRUE(Queued(scheduler).empty());
    clock.Advance(1000 - 0x80);
    scheduler.Poll();
    EXPECT_EQ(Queued(scheduler), (std::vector<int32_t>{15008}));
}

TEST_F(RandomSounds, SchedulingNeedsAFreeChannel) {
    SetChanneledSoundDevice(nullptr);
    EXPECT_THROW(TRandomSoundScheduler(), CUserException);
}

} // namespace
