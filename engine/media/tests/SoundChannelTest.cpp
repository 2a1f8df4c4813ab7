// Channels, players and the channel pool over a device whose sounds play until the test ends them.

#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

using namespace test_devices;

namespace {

// Eight channels over a test device, with sounds 1 to 5 in the library. No pool is made here, so a
// test that needs one creates it with the size it wants. Sounds end when a test finishes or stops
// them, not by the clock.
class Channels : public testing::Test {
protected:
    void SetUp() override {
        auto* library = new testing_resources::MemoryLibrary;
        for (int32_t id : {1, 2, 3, 4, 5})
            library->Put(kWaveSoundType, id, wave_fixtures::PcmWave(1, 22050, 16, std::vector<uint8_t>(64, 0)));
        AddLibrary(library);
        // The channel count can be set only with a device in place, so this order must stay.
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
    }
    // Pool, device, cache: the players must let go of their sounds before the cache is checked for
    // handles.
    void TearDown() override {
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EXPECT_EQ(EmptySoundCache(), 0) << "a sound is still held";
    }
    platform::ScopedVirtualClock clock{1000};
    ChanneledTestDevice device;
};

TEST_F(Channels, TakeNumbersFromTheTopUntilNoneIsFree) {
    // The channel table stores the address of each channel, so the channels live on the heap,
    // where the growing vector does not move them.
    std::vector<std::unique_ptr<TSoundChannel>> made;
    for (int expected = 7; expected >= 0; --expected) {
        made.push_back(std::make_unique<TSoundChannel>());
        EXPECT_EQ(made.back()->Number(), expected);
    }
    EXPECT_THROW(TSoundChannel(), CUserException);
    made.erase(made.begin() + 2); // frees 5
    // 5 is the one free number. The temporary takes it and gives it back at the end of the
    // statement.
    EXPECT_EQ(TSoundChannel().Number(), 5);
}

TEST_F(Channels, CountCannotChangeWhileChannelsExist) {
    {
        TSoundChannel channel;
        // The refused change must leave the table as it was, with eight places and this channel
        // still in the last.
        EXPECT_THROW(SetSoundChannelCount(4), CUserException);
        EXPECT_EQ(SoundChannels().size(), 8u);
        EXPECT_EQ(SoundChannels()[7], &channel);
    }
    SetSoundChannelCount(4);
    EXPECT_EQ(SoundChannels().size(), 4u);
    EXPECT_THROW(SetSoundChannelCount(-1), CUserException);
    // Without a device neither the count can be set nor a channel made, although no channel is in
    // the way now.
    SetChanneledSoundDevice(nullptr);
    EXPECT_THROW(SetSoundChannelCount(4), CUserException);
    EXPECT_THROW(TSoundChannel(), CUserException);
}

// Keeps the codes it is sent, in order, in place of the base class's own handling.
class RecordingChannel final : public TSoundChannel {
public:
    void OnNotify(TSoundSample*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(Channels, ReportsReachOnlyTheChannelsTheyNameAndOutOfRangeIsIgnored) {
    // Numbers are handed out from the top in order of declaration, so seven gets 7 and six gets 6.
    RecordingChannel seven, six;
    ChannelNotifyProc(nullptr, 7, kSoundStarted);
    // kAllChannels reaches both channels, while another negative number such as -5 reaches none. 8
    // is the first number past the table.
    ChannelNotifyProc(nullptr, kAllChannels, kSoundFinished);
    ChannelNotifyProc(nullptr, 8, kSoundStarted);
    ChannelNotifyProc(nullptr, 1000, kSoundStarted);
    ChannelNotifyProc(nullptr, -5, kSoundStarted);
    EXPECT_EQ(seven.codes, (std::vector<int>{kSoundStarted, kSoundFinished}));
    EXPECT_EQ(six.codes, (std::vector<int>{kSoundFinished}));
}

TEST_F(Channels, PlayerKeepsTheSoundHeldUntilTheDeviceReleasesIt) {
    TSoundPlayer player;
    ASSERT_EQ(player.PlaySoundId(2, false), 1);
    EXPECT_EQ(player.IsPlaying(), 1);
    // The handle belongs to the sound being played, and it is what keeps the flush below from
    // freeing data still in use.
    EXPECT_EQ(SoundCache().at(2)->HandleCount(), 1);
    FlushSoundCache();
    ASSERT_TRUE(IsSoundCached(2)) << "the device still reads its data";
    // The finish makes the device release the sample, which gives the handle back. The entry stays
    // cached until the next flush.
    device.Finish(player.Number());
    EXPECT_EQ(player.IsPlaying(), 0);
    EXPECT_EQ(SoundCache().at(2)->HandleCount(), 0);
    FlushSoundCache();
    EXPECT_FALSE(IsSoundCached(2));
    EXPECT_EQ(player.PlaySoundId(77, false), 0) << "no library holds it";
}

TEST_F(Channels, PlayerQueuesBehindItsCurrentSound) {
    TSoundPlayer player;
    ASSERT_EQ(player.PlaySoundId(1, false), 1);
    ASSERT_EQ(player.PlaySoundId(2, false), 1);
    EXPECT_EQ(device.Queued(player.Number()), 2u);
    // Each queued sound has a handle of its own, so one can be released while the other still
    // waits.
    EXPECT_EQ(SoundCache().at(1)->HandleCount(), 1);
    EXPECT_EQ(SoundCache().at(2)->HandleCount(), 1);
}

TEST_F(Channels, FailedPlayReleasesTheHandleExactlyOnce) {
    TSoundPlayer player;
    device.failPlays = true;
    EXPECT_EQ(player.PlaySoundId(3, false), 0);
    // The count must be back at exactly 0: a missed release would leave 1 and block the emptying
    // of the cache, and a second one would take it below.
    EXPECT_EQ(SoundCache().at(3)->HandleCount(), 0);
}

TEST_F(Channels, ChannelWithoutDeviceStillTakesTheSample) {
    TSoundPlayer player;
    SetChanneledSoundDevice(nullptr);
    EXPECT_EQ(player.PlaySoundId(3, false), 0);
    // The sound was loaded before the play failed, so its entry is cached, but its handle must not
    // be left behind.
    EXPECT_EQ(SoundCache().at(3)->HandleCount(), 0);
    // Put back before the player goes out of scope at the end of the test.
    SetChanneledSoundDevice(&device);
}

TEST_F(Channels, SilentDevicePlaysAndReleasesAtOnce) {
    CNoSound silent;
    SetChanneledSoundDevice(&silent);
    SetSoundChannelCount(8);
    // Declared after the silent device and thus destroyed before it, so the player does not
    // outlive the device it plays on.
    TSoundPlayer player;
    // Play counts as a success here although nothing sounds, so callers cannot take 1 to mean that
    // the sound is still playing.
    EXPECT_EQ(player.PlaySoundId(4, false), 1);
    EXPECT_EQ(SoundCache().at(4)->HandleCount(), 0);
    EXPECT_EQ(player.IsPlaying(), 0);
}

TEST_F(Channels, PoolTakesTheTopChannelsOnceAndZeroDestroysIt) {
    ASSERT_EQ(CreateSoundPool(4), 4);
    std::vector<int> numbers;
    for (const TSoundPoolSlot& slot : SoundPool())
        numbers.push_back(slot.player->Number());
    EXPECT_EQ(numbers, (std::vector<int>{7, 6, 5, 4}));
    const TSoundPlayer* first = SoundPool()[0].player;
    // A second call with the same size returns the size and keeps the players, so tickets already
    // given out stay good.
    EXPECT_EQ(CreateSoundPool(4), 4);
    EXPECT_EQ(SoundPool()[0].player, first) << "made only once";
    // A negative size is refused before the old pool is touched.
    EXPECT_THROW(CreateSoundPool(-1), CUserException);
    EXPECT_EQ(SoundPool().size(), 4u);
    EXPECT_EQ(CreateSoundPool(0), 0);
    EXPECT_TRUE(SoundPool().empty());
    // Destroying the pool gives its channels back, so their numbers are free again.
    EXPECT_EQ(SoundChannels()[7], nullptr);
}

TEST_F(Channels, PoolStopsGrowingWhenChannelsRunOut) {
    TSoundChannel a, b, c, d, e, f; // 7 .. 2
    // Six channels are taken, which leaves 1 and 0. The pool returns the number it really got, not
    // the four asked for.
    EXPECT_EQ(CreateSoundPool(4), 2);
}

TEST_F(Channels, FifthTicketStealsTheLeastRecentlyUsed) {
    CreateSoundPool(4);
    TSoundPoolTicket tickets[5];
    for (int i = 0; i < 5; ++i)
        tickets[i] = NewPoolTicket();
    // Each ticket starts a sound at its own time; then the first two tickets' channels are
    // touched again (asking about a ticket restamps its channel), leaving the third's the least
    // recently used.
    for (int i = 0; i < 4; ++i) {
        // The clock starts at 1000, so the four channels are stamped 1010, 1020, 1030 and 1040.
        // The first two are restamped at 1050, which leaves the third's 1030 as the oldest.
        clock.Advance(10);
        ASSERT_EQ(PlayPoolSoundFor(tickets[i], 1, false), 1);
    }
    clock.Advance(10);
    ASSERT_EQ(IsPoolSoundPlaying(tickets[0]), 1); // restamps the first ticket's channel
    const TSoundPlayer* secondChannel = FindPoolChannel(tickets[1].key, false);
    clock.Advance(10);
    const TSoundPlayer* thirdChannel = nullptr;
    // The slots are searched by hand, because asking the pool for this ticket's channel would
    // restamp it and change which one is stolen.
    for (const TSoundPoolSlot& slot : SoundPool())
        if (slot.key == tickets[2].key)
            thirdChannel = slot.player;
    ASSERT_NE(thirdChannel, nullptr);
    ASSERT_EQ(PlayPoolSoundFor(tickets[4], 2, false), 1);
    EXPECT_EQ(FindPoolChannel(tickets[4].key, false), thirdChannel);
    EXPECT_EQ(IsPoolSoundPlaying(tickets[2]), 0) << "the stolen ticket lost its channel";
    EXPECT_EQ(IsPoolSoundPlaying(tickets[1]), 1);
    EXPECT_EQ(FindPoolChannel(tickets[1].key, false), secondChannel);
    // Stealing stopped the old sound: only the new one is on that channel.
    EXPECT_EQ(device.Queued(thirdChannel->Number()), 1u);
    // Silencing the stolen ticket stops nothing.
    SilencePoolSound(tickets[2]);
    // The stolen ticket's key is no longer on any slot, so silencing it must not reach the sound
    // of the new owner.
    EXPECT_EQ(device.Queued(thirdChannel->Number()), 1u);
}

TEST_F(Channels, IdleChannelsWithEqualTimesGoInIndexOrder) {
    CreateSoundPool(4); // all slots stamped at the same time
    TSoundPoolTicket ticket = NewPoolTicket();
    EXPECT_EQ(AcquirePoolChannel(ticket), SoundPool()[0].player);
    TSoundPoolTicket other = NewPoolTicket();
    // Played straight on the device, past the pool. The slot must still count as busy, so the next
    // ticket goes to slot 1.
    device.Play(new CountedSample, SoundPool()[0].player->Number(), 0); // keep slot 0 busy
    EXPECT_EQ(AcquirePoolChannel(other), SoundPool()[1].player);
}

TEST_F(Channels, SameTicketQueuesOnItsChannelWhilePlaying) {
    CreateSoundPool(4);
    TSoundPoolTicket ticket = NewPoolTicket();
    ASSERT_EQ(PlayPoolSoundFor(ticket, 1, false), 1);
    const TSoundPlayer* channel = FindPoolChannel(ticket.key, false);
    // Copied because the ticket is handed to the pool again below, and its key must come back
    // unchanged.
    const int32_t key = ticket.key;
    ASSERT_EQ(PlayPoolSoundFor(ticket, 2, false), 1);
    EXPECT_EQ(ticket.key, key);
    EXPECT_EQ(FindPoolChannel(ticket.key, false), channel);
    EXPECT_EQ(device.Queued(channel->Number()), 2u);
}

TEST_F(Channels, IdleChannelIsRekeyedByTheNextAcquisition) {
    CreateSoundPool(2);
    TSoundPoolTicket owner = NewPoolTicket();
    ASSERT_EQ(PlayPoolSoundFor(owner, 1, false), 1);
    const TSoundPlayer* channel = FindPoolChannel(owner.key, false);
    device.Finish(channel->Number());
    // The clock has not moved, so both slots have equal times, and both are idle. Index order then
    // picks slot 0, the one the owner had.
    TSoundPoolTicket other = NewPoolTicket();
    AcquirePoolChannel(other);
    EXPECT_EQ(FindPoolChannel(owner.key, false), nullptr) << "no ticket owns an idle channel";
    EXPECT_EQ(IsPoolSoundPlaying(owner), 0);
}

TEST_F(Channels, SilenceStopsTheTicketsSoundAndTakesItsChannel) {
    CreateSoundPool(4);
    TSoundPoolTicket ticket = NewPoolTicket();
    ASSERT_EQ(PlayPoolSoundFor(ticket, 1, true), 1);
    // Taken before the silencing, since afterwards the ticket's key finds no channel and the queue
    // could not be checked.
    const TSoundPlayer* channel = FindPoolChannel(ticket.key, false);
    SilencePoolSound(ticket);
    EXPECT_EQ(device.Queued(channel->Number()), 0u);
    EXPECT_EQ(FindPoolChannel(ticket.key, false), nullptr);
    // Plays without a ticket of the caller's, so the sound can no longer be silenced by one;
    // StopAllPoolSounds still reaches it.
    EXPECT_EQ(PlayPoolSound(5), 1);
    StopAllPoolSounds();
    for (const TSoundPoolSlot& slot : SoundPool())
        EXPECT_EQ(slot.player->IsPlaying(), 0);
}

TEST_F(Channels, EmptyPoolPlaysNothing) {
    TSoundPoolTicket ticket = NewPoolTicket();
    // No pool has been created, so there is no channel to give. The play then reports 0 instead of
    // using the null player.
    EXPECT_EQ(AcquirePoolChannel(ticket), nullptr);
    EXPECT_EQ(PlayPoolSoundFor(ticket, 1, false), 0);
}

} // namespace
