// One 'ANIM' resource stepped on a virtual clock: frame times, the re-basing at sound frames,
// events, cel states, the blanking of slots it does not use, and what Prepare preloads.

#include "engine/animation/Animation.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/PackCache.h"
#include "engine/animation/tests/support/AnimationFixtures.h"
#include "platform/base/Exceptions.h"

namespace {

using namespace animation_fixtures;

// Steps single animations and looks at what each step writes. Make stores the data as a resource
// and reads it back, and Step passes the clock's time to Advance, which updates the time of the
// next frame, the cel states, the two sound ids and the events. Time, states and events carry over
// from step to step, as they would for a caller, while the sounds are cleared each time. The later
// tests turn to Prepare and check the pins and caches it leaves behind.
class Animations : public AnimationWorld {
protected:
    std::unique_ptr<TAnimation> Make(int32_t id) {
        std::unique_ptr<TResourceHandle> handle(OpenResource(kAnimType, id));
        return std::make_unique<TAnimation>(*handle, AnimName(id));
    }
    std::unique_ptr<TAnimation> Make(const TAnimData& data) {
        // Every call writes the data under id 1 and so replaces what the previous call stored
        // there.
        PutAnim(1, data);
        return Make(1);
    }
    // One step at the clock's time, as a sprite makes it: fresh sounds, the given states.
    void Step(TAnimation& a) {
        // Advance writes a sound only for a frame that has one, so clearing both first makes a
        // value other than 0 proof of a sound in this very step.
        soundA = soundB = 0;
        a.Advance(next, int32_t(clock.Now()), 4, states, soundA, soundB, events);
    }

    int32_t next = 0;
    TCelState states[4];
    // Resource ids of the sounds to start, with 0 for none.
    int32_t soundA = 0, soundB = 0;
    std::vector<int32_t> events;
};

TEST_F(Animations, FramesWithoutSoundsKeepTheirRhythmFromTheFirstFrame) {
    auto a = Make(AnimOf(1, {{100, 0, 0, 0, {{1}}}, {50, 0, 0, 0, {{2}}}, {200, 0, 0, 0, {{3}}}}));
    next = 9000; // whatever it held, the first frame starts the clock at min(timeGetTime(), now)
    Step(*a);
    EXPECT_EQ(next, 10100);
    EXPECT_EQ(states[0].pictureId, 1);
    clock.Advance(99);
    Step(*a);
    EXPECT_EQ(a->FrameIndex(), 1) << "10099 is before the second frame's time";
    clock.Advance(31); // 10130: late by 30 ms
    Step(*a);
    EXPECT_EQ(states[0].pictureId, 2);
    EXPECT_EQ(next, 10150) << "previous time + duration, not now + duration";
    clock.Advance(400); // 10530: the last frame, and nothing after it
    Step(*a);
    EXPECT_EQ(states[0].pictureId, 3);
    // 10150 + 200. The time after the last frame is still worked out, though no further frame
    // waits for it.
    EXPECT_EQ(next, 10350);
    EXPECT_TRUE(a->IsFinished());
    clock.Advance(1000);
    // Emptied so that anything the finished animation wrote would be noticed.
    states[0] = {};
    Step(*a);
    EXPECT_EQ(states[0], TCelState{}) << "a finished animation shows nothing more";
}

// The clock passes 2^31 (where signed times turn negative) and 2^32 (where it wraps to 0) while
// frames are waiting: each frame still comes exactly one duration after the one before.
TEST_F(Animations, FramesKeepTheirTimesAcrossTheClocksWrap) {
    // Both starts lie 64 ms before the edge, so the first 100 ms step crosses it: 0xFFFFFFC0 + 100
    // wraps to 36. A plain comparison of the two numbers would then take the next frame for long
    // overdue.
    for (const uint32_t start : {0x7FFFFFC0u, 0xFFFFFFC0u}) {
        SCOPED_TRACE(start);
        clock.Clock().Set(start);
        auto a = Make(AnimOf(1, {{100, 0, 0, 0, {{1}}}, {100, 0, 0, 0, {{2}}}, {100, 0, 0, 0, {{3}}}}));
        Step(*a);
        EXPECT_EQ(uint32_t(next), start + 100);
        clock.Advance(99);
        Step(*a);
        EXPECT_EQ(a->FrameIndex(), 1) << "not yet";
        // Advance takes a frame as due when its time is reached exactly, not only once it has
        // passed.
        clock.Advance(1);
        Step(*a);
        EXPECT_EQ(states[0].pictureId, 2);
        clock.Advance(100);
        Step(*a);
        EXPECT_EQ(states[0].pictureId, 3);
        EXPECT_TRUE(a->IsFinished());
    }
}

TEST_F(Animations, AFrameWithASoundStartsItsTimeWhenTheSoundStarts) {
    auto a = Make(AnimOf(1, {{100, 0, 0, 0, {{1}}}, {100, 0, 7, 0, {{2}}}, {100, 0, 0, 8, {{3}}}, {100, 0, 0, 0, {{4}}}}));
    Step(*a); // 10000
    EXPECT_EQ(next, 10100);
    clock.Advance(130); // 10130
    Step(*a);
    EXPECT_EQ(soundA, 7);
    // By the rhythm it would be 10200. The sound starts only now, at 10130, and the picture has to
    // last 100 ms beside it.
    EXPECT_EQ(next, 10230) << "re-based at the sound frame: now + duration";
    clock.Advance(100); // 10230
    Step(*a);
    EXPECT_EQ(soundB, 8);
    EXPECT_EQ(soundA, 0);
    EXPECT_EQ(next, 10330);
    clock.Advance(150); // 10380
    Step(*a);
    EXPECT_EQ(next, 10430) << "without a sound the rhythm is kept again";
}

TEST_F(Animations, CatchingUpStopsAtTheFirstFrameWithASound) {
    auto a = Make(AnimOf(1, {{100, 1, 0, 0, {{1}}}, {100, 2, 5, 0, {{2}}}, {100, 3, 0, 0, {{3}}}}));
    Step(*a);           // 10000
    clock.Advance(500); // both later frames are overdue by the rhythm (10100, 10200)
    // The second frame is due and its sound sets the time to 10500 + 100. That lies ahead of the
    // clock, so the third frame waits although it was overdue by the old rhythm.
    Step(*a);
    EXPECT_EQ(a->FrameIndex(), 2) << "the sound frame re-based the time past now";
    EXPECT_EQ(next, 10600);
    EXPECT_EQ(states[0].pictureId, 2);
    EXPECT_EQ(events, (std::vector<int32_t>{1, 2}));
}

TEST_F(Animations, PlayingToTheEndRunsEveryFrameAndEventButStoresNoSound) {
    auto a = Make(AnimOf(2, {{100, 4, 1, 2, {{1}, {2}}}, {INT32_MAX, 0, 3, 0, {{5}, {6, 0, 0, false}}}, {100, 9, 0, 0, {{7}}}}));
    soundA = soundB = 0;
    // Called directly, since Step would pass the clock's time. With kTimeNever not even a frame of
    // INT32_MAX ms stops the run. An event of 0 is not recorded, so the middle frame adds nothing
    // to the list.
    a->Advance(next, kTimeNever, 4, states, soundA, soundB, events);
    EXPECT_TRUE(a->IsFinished());
    EXPECT_EQ(events, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(soundA, 0);
    EXPECT_EQ(soundB, 0);
    EXPECT_EQ(states[0].pictureId, 7);
    EXPECT_EQ(states[1].pictureId, 2) << "the second frame's invisible cel left the first frame's picture";
}

TEST_F(Animations, SlotsBeyondItsCelsAreBlankedAtTheFirstFrameOnly) {
    auto a = Make(AnimOf(2, {{100, 0, 0, 0, {{1, 3, 4}, {2, -5, 6}}}, {100, 0, 0, 0, {{8}}}}));
    // A leftover picture in a slot the animation has no cel for. The first frame must replace it
    // with picture 0.
    states[3] = {true, 44, 1, 1};
    Step(*a);
    EXPECT_EQ(states[0], (TCelState{true, 1, 3, 4}));
    EXPECT_EQ(states[1], (TCelState{true, 2, -5, 6}));
    EXPECT_EQ(states[2], (TCelState{true, 0, 0, 0}));
    EXPECT_EQ(states[3], (TCelState{true, 0, 0, 0}));
    // With all states cleared, visible tells which slots the next step writes. A blanked slot
    // counts as visible with picture 0, so it differs from one left alone.
    for (TCelState& s : states)
        s = {};
    clock.Advance(100);
    Step(*a);
    EXPECT_EQ(states[0].pictureId, 8);
    EXPECT_FALSE(states[1].visible) << "an invisible cel leaves its slot alone";
    EXPECT_FALSE(states[2].visible);
}

TEST_F(Animations, DamagedResourceIsRefusedWhenRead) {
    auto bytes = WriteAnim(AnimOf(1, {{100, 0, 0, 0, {{1}}}}));
    // The constructor inside Make throws, so no animation with damaged data comes into being.
    bytes[19] = 40; // 40 cels per frame
    library->Put(kAnimType, 3, bytes);
    EXPECT_THROW(Make(3), CResourceException);
}

TEST_F(Animations, PrepareBringsPacksPicturesAndSoundsIntoTheirCachesOnce) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(1)}, {11, Img(2)}}));
    library->Put(kWavePackType, 2, WritePack({{20, Wave(10)}}));
    library->Put(kImgType, 30, Img(3));
    library->Put(kWaveSoundType, 31, Wave(10));
    library->Put('TER ', 32, {0});
    // Loader takes the position in this list: 0 and 2 are packs and get a loader, while position 1
    // is a single picture and has none. The 'TER ' entry does not disturb the preparation.
    auto a = Make(AnimOf(1, {{100, 0, 0, 0, {{10}}}},
                         {{kPicturePackType, 1}, {kImgType, 30}, {kWavePackType, 2}, {'TER ', 32}, {kWaveSoundType, 31}}));
    EXPECT_FALSE(a->IsPrepared());
    a->Prepare();
    EXPECT_TRUE(a->IsPrepared());
    for (int32_t id : {10, 11, 30})
        EXPECT_TRUE(IsPictureCached(id)) << id;
    for (int32_t id : {20, 31})
        EXPECT_TRUE(IsSoundCached(id)) << id;
    ASSERT_NE(a->Loader(0), nullptr);
    EXPECT_EQ(a->Loader(1), nullptr);
    EXPECT_EQ(a->Loader(0)->PinnedCount(), 2) << "pack members stay pinned";
    EXPECT_FALSE(a->Loader(0)->Pack()->IsDataLoaded()) << "and the pack's bytes are let go";
    EXPECT_EQ(PictureCache().at(30)->HoldCount(), 1) << "single pictures are cached but purgeable";

    a->Prepare();
    // In this count 1 means cached without a pin, as for picture 30 above, and 0 means pinned
    // once.
    EXPECT_EQ(PictureCache().at(10)->HoldCount(), 0) << "a second Prepare pins nothing more";

    // Unloading gives up the pins but keeps the loaders, so LoadPacks can pin the same members
    // again.
    a->UnloadPacks();
    EXPECT_EQ(a->Loader(0)->PinnedCount(), 0);
    a->LoadPacks();
    EXPECT_EQ(a->Loader(2)->PinnedCount(), 1);
    a.reset();
    EXPECT_EQ(PictureCache().at(10)->HoldCount(), 1) << "the animation gave its pins back";
}

TEST_F(Animations, ALargeSoundPackEndsThePackPass) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(1)}}));
    // A pack with one member takes 16 bytes beside the member's data, so this one comes to one
    // byte over the limit.
    library->Put(kWavePackType, 2, WritePack({{20, std::vector<uint8_t>(kLargestPreloadedSoundPack + 1 - 16, 0)}}));
    // Small enough by itself, but listed after the large pack, and the pass over the packs ends
    // there. Single resources have a pass of their own, so picture 30 is still reached.
    library->Put(kWavePackType, 3, WritePack({{21, Wave(10)}}));
    library->Put(kImgType, 30, Img(3));
    auto a = Make(
        AnimOf(1, {{100, 0, 0, 0, {{10}}}}, {{kPicturePackType, 1}, {kWavePackType, 2}, {kWavePackType, 3}, {kImgType, 30}}));
    a->Prepare();
    EXPECT_NE(a->Loader(0), nullptr);
    EXPECT_EQ(a->Loader(1), nullptr);
    EXPECT_EQ(a->Loader(2), nullptr) << "packs after the large one are not preloaded";
    EXPECT_FALSE(IsSoundCached(21));
    EXPECT_TRUE(IsPictureCached(30)) << "single resources are still preloaded";
    EXPECT_TRUE(a->IsPrepared());

    // 512,000 bytes exactly is still preloaded.
    library->Put(kWavePackType, 4, WritePack({{22, Wave(uint32_t(kLargestPreloadedSoundPack - 16 - 44))}}));
    auto b = Make(AnimOf(1, {{100, 0, 0, 0, {}}}, {{kWavePackType, 4}}));
    ASSERT_EQ(ResourceSize(kWavePackType, 4), kLargestPreloadedSoundPack);
    b->Prepare();
    EXPECT_TRUE(IsSoundCached(22));
}

TEST_F(Animations, AMissingPackIsReportedOnceAndPreparingGoesOnAfterIt) {
    library->Put(kPicturePackType, 2, WritePack({{11, Img(2)}}));
    auto a = Make(AnimOf(1, {{100, 0, 0, 0, {{11}}}}, {{kPicturePackType, 1}, {kPicturePackType, 2}}));
    EXPECT_THROW(a->Prepare(), CResourceException);
    EXPECT_FALSE(a->IsPrepared());
    // The second call does not try the missing pack again but goes on with the one after it, so a
    // caller that catches the first exception can still finish preparing.
    EXPECT_NO_THROW(a->Prepare());
    EXPECT_TRUE(a->IsPrepared());
    EXPECT_TRUE(IsPictureCached(11));
}

} // namespace
