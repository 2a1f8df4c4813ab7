// Step scripts playing their sounds on the channel pool: tickets from the pool's key counter, a
// sound step's sound on the ticket's channel, silence on fast-forward, and sound lengths from the
// sound cache.

#include "engine/media/PoolScriptSounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Clock.h"

using namespace test_devices;

namespace {

// A sprite that only keeps its wake time.
class QuietSprite : public TScriptTarget {
public:
    bool IsAsleep() const override { return asleep; }
    uint32_t WakeTime() const override { return wake; }
    // ms is added modulo 2^32, so a negative value gives a wake time before now. At clock 1001,
    // 5000 ms give 6001.
    void WakeAfter(int32_t ms) override {
        wake = timeGetTime() + uint32_t(ms);
        asleep = false;
    }
    // A sprite that is already awake keeps its wake time, so Wake cannot cut short a delay it is
    // sitting out.
    void Wake() override {
        if (asleep)
            WakeAfter(0);
    }
    void FallAsleep() override { asleep = true; }
    void Notify(int32_t) override {}
    void MoveTo(int32_t, int32_t) override {}
    void SetPicture(int32_t) override {}
    void SetPictureAt(int32_t, int32_t, int32_t) override {}
    bool asleep = true;
    uint32_t wake = 0;
};

class PoolScriptSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        auto* library = new testing_resources::MemoryLibrary;
        // One second of 16-bit mono at 22,050 Hz, and a short one.
        library->Put(kWaveSoundType, 1, wave_fixtures::PcmWave(1, 22050, 16, std::vector<uint8_t>(44100, 0)));
        library->Put(kWaveSoundType, 2, wave_fixtures::PcmWave(1, 22050, 16, std::vector<uint8_t>(64, 0)));
        AddLibrary(library);
        // The device comes first, because setting the channel count without one throws. The pool
        // comes last, because it takes its players from the channels.
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
    }
    // The pool goes while its device is still set, and the cache is emptied last, since a sound
    // with a live handle would make the count differ from 0.
    void TearDown() override {
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EXPECT_EQ(EmptySoundCache(), 0) << "a sound is still held";
    }
    platform::ScopedVirtualClock clock{1000};
    ChanneledTestDevice device;
    // Installed when the fixture is constructed, so the service is in place before SetUp makes the
    // pool.
    ScopedScriptSoundService installed{&PoolScriptSounds()};
};

TEST_F(PoolScriptSoundsTest, AScriptsSoundsPlayOnItsTicketsChannelAndFastForwardSilencesThem) {
    // Read before the script exists, because constructing the script takes the ticket and moves
    // the counter on.
    const int32_t next = gNextPoolKey;
    QuietSprite sprite;
    TStepScript script(sprite);
    EXPECT_EQ(script.Ticket(), next);
    EXPECT_EQ(gNextPoolKey, next + 1);

    script.AddStep(new TPlaySoundStep(1));
    script.AddStep(new TDelayStep(5000));
    // Just 1 ms passes, so the 5,000 ms delay has not run out when the script is fast-forwarded.
    clock.Advance(1);
    script.Run();
    const TSoundPoolTicket ticket{script.Ticket()};
    EXPECT_EQ(IsPoolSoundPlaying(ticket), 1);
    // The channel is looked up before the fast-forward, so that its queue can be checked by number
    // afterwards whether or not the ticket still finds it.
    const TSoundPlayer* channel = FindPoolChannel(ticket.key, false);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(device.Queued(channel->Number()), 1u);

    script.FastForward();
    EXPECT_EQ(IsPoolSoundPlaying(ticket), 0);
    EXPECT_EQ(device.Queued(channel->Number()), 0u);
}

TEST_F(PoolScriptSoundsTest, SoundLengthsComeFromTheCacheAndAnUnknownSoundHasNone) {
    // 44,100 bytes at 2 bytes a sample are 22,050 samples, which last 1,000 ms at 22,050 Hz.
    EXPECT_EQ(PoolScriptSounds().SoundLength(1), 1000u);
    EXPECT_EQ(PoolScriptSounds().SoundLength(99), 0u);
    // The step is handed no service. It reports the 1,000 ms of sound 1 with the fixture's service
    // installed.
    const TFrameCycleStep cycle(10, 12, 1, 100, 1);
    EXPECT_EQ(cycle.SoundLength(), 1000u);
}

} // namespace
