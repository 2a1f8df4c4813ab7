// The queue an animated sprite plays, stepped on a virtual clock over an in-memory library and a
// test sound device: the frame shown at each step, events and the -10 between animations, the
// sound-gated hand-over, playing to the end at once, and owners that queue, stop or delete from
// inside Notify.

#include "engine/animation/AnimationPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "engine/animation/tests/support/AnimationFixtures.h"

namespace {

using namespace animation_fixtures;

// Steps the player without a sprite or a layer. Make turns animation data into a TAnimation for
// the queue, and Tick stands in for the layer: it moves the clock, calls Advance when the wake
// time has passed and stores the time returned. The player answers through the recording client,
// which keeps the last picture and place of each slot and the codes in order. Advance returns no
// time when the player was deleted or another step took over, and its caller must then leave the
// stored time alone.
struct Shown {
    int32_t picture;
    int32_t x;
    int32_t y;
    bool operator==(const Shown&) const = default;
};

// Keeps the last ShowCel of each slot, so a slot the player leaves alone still reads as its older
// picture. The code is recorded before onNotify runs, which lets a callback count the codes
// including the present one.
class RecordingClient : public TAnimationPlayer::Client {
public:
    int32_t CelSlots() const override { return slots; }
    void ShowCel(int32_t slot, int32_t pictureId, int32_t x, int32_t y) override {
        cels[slot] = {pictureId, x, y};
        ++shows;
    }
    void NotifyClient(int32_t code) override {
        codes.push_back(code);
        if (onNotify)
            onNotify(code);
    }
    // -1 marks a slot that was never shown, as distinct from picture 0, a blanked one.
    int32_t Picture(int32_t slot) { return cels.count(slot) ? cels[slot].picture : -1; }

    int32_t slots = 2;
    std::map<int32_t, Shown> cels;
    // Counts calls, not slots: showing two cels adds two.
    int shows = 0;
    std::vector<int32_t> codes;
    std::function<void(int32_t)> onNotify;
};

class Player : public AnimationWorld {
protected:
    std::unique_ptr<TAnimation> Make(const TAnimData& data) {
        // Every animation gets an id of its own, so one queued later does not overwrite the
        // resource of an earlier one.
        PutAnim(++lastId, data);
        // The handle is needed only while the constructor reads from it and is released on return.
        std::unique_ptr<TResourceHandle> handle(OpenResource(kAnimType, lastId));
        return std::make_unique<TAnimation>(*handle);
    }
    // One tick of the layer: the player runs when the clock is past its wake time.
    void Tick(uint32_t ms) {
        clock.Advance(ms);
        const int32_t now = int32_t(clock.Now());
        // The comparison is strict: with a wake time of 10101 a tick at 10101 does nothing and one
        // at 10102 runs the player.
        if (now > wake)
            if (const auto next = player->Advance(now, wake))
                wake = *next;
    }
    int PlayingChannel(const TSoundPoolTicket& ticket) { return ChannelOf(ticket); }

    int32_t lastId = 0;
    RecordingClient client;
    std::unique_ptr<TAnimationPlayer> player = std::make_unique<TAnimationPlayer>(client);
    int32_t wake = 9999; // due at the first tick
};

TEST_F(Player, ShowsEachFrameAtItsTickAndReportsItsEvents) {
    player->Append(
        Make(AnimOf(2, {{100, 5, 0, 0, {{1, 3, 4}, {2}}}, {50, 0, 0, 0, {{3}, {0, 0, 0, false}}}, {200, 6, 0, 0, {{4}}}})));
    std::vector<int32_t> seen;
    Tick(1); // 10001: the first frame, its time starting now
    EXPECT_EQ(client.cels[0], (Shown{1, 3, 4}));
    EXPECT_EQ(client.Picture(1), 2);
    EXPECT_EQ(wake, 10101);
    for (int i = 0; i < 4; ++i) { // 10026 ... 10101: not yet past the second frame's time
        Tick(25);
        seen.push_back(client.Picture(0));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 1, 1}));
    Tick(25); // 10126
    EXPECT_EQ(client.Picture(0), 3);
    EXPECT_EQ(client.Picture(1), 2) << "an invisible cel keeps its slot's previous picture";
    // Counted from the due time, 10101 + 50, and not from the late tick at 10126.
    EXPECT_EQ(wake, 10151);
    Tick(25); // 10151: not after 10151
    EXPECT_EQ(client.Picture(0), 3);
    Tick(1); // 10152: the last frame; without sounds the animation ends at once
    EXPECT_EQ(client.Picture(0), 4);
    EXPECT_EQ(client.codes, (std::vector<int32_t>{5, 6, -10}));
    EXPECT_TRUE(player->IsEmpty());
    EXPECT_EQ(wake, 10152) << "an empty queue is due again at once";
}

// The next animation waits until the sounds of the first have played out; the owner sees -10
// only when the hand-over happens.
TEST_F(Player, ASoundStillPlayingHoldsTheNextAnimation) {
    library->Put(kWaveSoundType, 1, Wave(500));
    player->Append(Make(AnimOf(1, {{100, 0, 1, 0, {{1}}}, {100, 0, 0, 0, {{2}}}})));
    player->Append(Make(AnimOf(1, {{100, 7, 0, 0, {{3}}}})));
    Tick(1); // 10001
    const int channel = ChannelOf(player->TicketA());
    ASSERT_GE(channel, 0) << "the frame's sound started on ticket A";
    EXPECT_EQ(device.Queued(channel), 1u);
    // The second frame was due at 10101. The sound of the first frame does not delay it, for
    // sounds hold back only the change to the next animation.
    Tick(101); // 10102: the last frame of the first animation
    EXPECT_EQ(client.Picture(0), 2);
    for (int i = 0; i < 8; ++i)
        Tick(25); // up to 10302: the sound still plays
    EXPECT_EQ(client.Picture(0), 2);
    EXPECT_TRUE(client.codes.empty()) << "no -10 while the sound holds the animation";
    EXPECT_EQ(player->Count(), 2u);

    device.Finish(channel);
    Tick(25);
    EXPECT_EQ(client.Picture(0), 3) << "the hand-over happens at the first tick after the sound";
    // The second animation has one frame and no sound, so it starts, reports 7 and ends with its
    // own -10 in the same step.
    EXPECT_EQ(client.codes, (std::vector<int32_t>{-10, 7, -10}));
}

TEST_F(Player, ASoundOnTheLastFrameHoldsTheHandOverToo) {
    library->Put(kWaveSoundType, 1, Wave(500));
    library->Put(kWaveSoundType, 2, Wave(500));
    // The single frame is also the last one, and it starts sound 1 on ticket A and sound 2 on
    // ticket B. Its 100 ms are over at the second tick, so from then on only the two sounds hold
    // the hand-over, and both have to finish.
    player->Append(Make(AnimOf(1, {{100, 0, 1, 2, {{1}}}})));
    player->Append(Make(AnimOf(1, {{100, 0, 0, 0, {{3}}}})));
    Tick(1);
    const int a = ChannelOf(player->TicketA());
    const int b = ChannelOf(player->TicketB());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b) << "each ticket has a channel of its own";
    Tick(200);
    EXPECT_EQ(client.Picture(0), 1);
    device.Finish(a);
    Tick(25);
    EXPECT_EQ(client.Picture(0), 1) << "sound B still plays";
    device.Finish(b);
    Tick(25);
    EXPECT_EQ(client.Picture(0), 3);
}

// A device that takes 7 ms to start a sound.
class SlowDevice : public test_devices::ChanneledTestDevice {
public:
    explicit SlowDevice(platform::ScopedVirtualClock& clock) : mClock(clock) {}
    int PlayMemory(TSoundSample* sample, int channel, int flags) override {
        // The clock moves inside the call, so the time has already passed when the player gets
        // control back.
        mClock.Advance(7);
        return ChanneledTestDevice::PlayMemory(sample, channel, flags);
    }

private:
    platform::ScopedVirtualClock& mClock;
};

TEST_F(Player, TheTimeSpentStartingASoundIsNotTakenFromItsFrame) {
    SlowDevice slow(clock);
    // The pool was built on the fixture's device, so it has to be rebuilt after the device is
    // exchanged.
    DestroySoundPool();
    SetChanneledSoundDevice(&slow);
    SetSoundChannelCount(8);
    CreateSoundPool(4);
    library->Put(kWaveSoundType, 1, Wave(500));
    player->Append(Make(AnimOf(1, {{100, 0, 1, 0, {{1}}}, {100, 0, 0, 0, {{2}}}})));
    Tick(1);
    EXPECT_EQ(clock.Now(), 10008u) << "the sound took 7 ms to start";
    // The step began at 10001, which alone would give 10101. The 7 ms spent in PlayMemory are
    // added, so the picture stands for its full time.
    EXPECT_EQ(wake, 10108) << "the frame lasts 100 ms from the sound's start";
    // The slow device is local to this test, so the pool on it must go and the fixture's device
    // return before it is destroyed.
    DestroySoundPool();
    SetChanneledSoundDevice(&device);
}

TEST_F(Player, PlayingToTheEndShowsTheLastFramesAndStartsOrWaitsForNoSound) {
    library->Put(kWaveSoundType, 1, Wave(500));
    player->Append(Make(AnimOf(2, {{100, 3, 1, 0, {{1}, {2}}}, {100, 0, 0, 0, {{5}, {0, 0, 0, false}}}})));
    Tick(1);
    const int channel = ChannelOf(player->TicketA());
    ASSERT_GE(channel, 0);
    player->Append(Make(AnimOf(2, {{100, 4, 1, 0, {{6}, {7}}}, {100, 0, 0, 0, {{8}, {0, 0, 0, false}}}})));
    // With kTimeNever as the time every frame counts as due. The first animation is already past
    // its first frame, so event 3 is not repeated. Slot 1 ends with picture 7, because the last
    // frame's second cel is invisible.
    ASSERT_TRUE(player->Advance(kTimeNever, wake).has_value());
    EXPECT_TRUE(player->IsEmpty());
    EXPECT_EQ(client.codes, (std::vector<int32_t>{3, -10, 4, -10}));
    EXPECT_EQ(client.Picture(0), 8);
    EXPECT_EQ(client.Picture(1), 7);
    EXPECT_EQ(device.Queued(channel), 0u) << "the playing sound was silenced";
    EXPECT_EQ(device.played.size(), 1u) << "and the second animation's sound never started";
}

TEST_F(Player, AnimationsQueuedFromNotifyPlayOnInTheSameStepWhenDue) {
    player->Append(Make(AnimOf(1, {{100, 0, 0, 0, {{1}}}, {100, 0, 0, 0, {{2}}}})));
    client.onNotify = [&](int32_t code) {
        // The size check lets only the first -10 queue something. Without it the end of the added
        // animation would queue another one, and so on.
        if (code == -10 && client.codes.size() == 1)
            player->Append(Make(AnimOf(1, {{100, 9, 0, 0, {{3}}}, {100, 0, 0, 0, {{4}}}})));
    };
    Tick(1);   // 10001
    Tick(250); // 10251: the last frame (due 10101, over at 10201) and, queued meanwhile, the next
    EXPECT_EQ(client.Picture(0), 3);
    EXPECT_EQ(client.codes, (std::vector<int32_t>{-10, 9}));
    // The old animation was over at 10201, but the new one counts from the step that starts it:
    // 10251 + 100.
    EXPECT_EQ(wake, 10351) << "the new animation's clock started at this step";
    Tick(101);
    EXPECT_EQ(client.Picture(0), 4);
}

TEST_F(Player, AnOwnerMayDeleteThePlayerFromNotify) {
    player->Append(Make(AnimOf(1, {{100, 5, 0, 0, {{1}}}, {100, 0, 0, 0, {{2}}}})));
    player->Append(Make(AnimOf(1, {{100, 0, 0, 0, {{3}}}})));
    client.onNotify = [&](int32_t code) {
        if (code == 5)
            player.reset();
    };
    // The callback empties the unique_ptr while Advance is still running, so the call goes through
    // a plain pointer that is not used again afterwards.
    TAnimationPlayer* raw = player.get();
    EXPECT_FALSE(raw->Advance(10001, wake).has_value());
    EXPECT_EQ(player, nullptr);
    // The event is reported before the cels of its frame are shown, so a deletion in the callback
    // comes before any ShowCel.
    EXPECT_EQ(client.shows, 0) << "the cut-off step showed nothing";
}

TEST_F(Player, AStopFromNotifyTakesOverTheStep) {
    player->Append(Make(AnimOf(1, {{100, 5, 0, 0, {{1}}}, {100, 0, 0, 0, {{2}}}})));
    client.onNotify = [&](int32_t code) {
        if (code == 5) {
            // The inner call plays the queue to its end and returns a time. The outer one then
            // finds its step taken over and returns none, so its caller cannot overwrite the newer
            // state with an outdated time.
            EXPECT_TRUE(player->Advance(kTimeNever, wake).has_value());
        }
    };
    EXPECT_FALSE(player->Advance(10001, wake).has_value());
    EXPECT_TRUE(player->IsEmpty());
    EXPECT_EQ(client.codes, (std::vector<int32_t>{5, -10}));
    EXPECT_EQ(client.Picture(0), 2) << "the inner step showed the end";
}

TEST_F(Player, WithoutCelSlotsNothingHappens) {
    client.slots = 0;
    player->Append(Make(AnimOf(1, {{100, 5, 0, 0, {{1}}}})));
    // The wake time passed in comes back unchanged, and no event is reported.
    EXPECT_EQ(player->Advance(10001, 1234), 1234);
    EXPECT_TRUE(client.codes.empty());
}

} // namespace
