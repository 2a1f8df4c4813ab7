// Animated sprites on a real stack of layers, driven by the frame tick on a virtual clock, with
// their sounds on a test device: what the screen shows at each tick, the owner's notices, the
// sound-gated hand-over, cels and their stacking, stopping, and owners that delete the sprite.

#include "engine/animation/AnimatedSprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/animation/PackCache.h"
#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/media/SoundCache.h"
#include "engine/stage/tests/support/StageFixtures.h"
#include "platform/base/Exceptions.h"

namespace {

using namespace animation_fixtures;

// Drives sprites through animations stored in an in-memory library and compares cels, notices,
// sound device and painted screen with what is due. A test stores animations with Put, builds the
// sprite with Make, queues with LoadAnimation, wakes it, then moves clock and stage on together
// with Run. The sprite under test notes each code before handing it to onNotify. That order
// matters: the callback may delete the sprite, so Notify must touch no member after the call.
class NotedSprite : public TAnimatedSprite {
public:
    using TAnimatedSprite::TAnimatedSprite;
    void Notify(int32_t code) override {
        notices.push_back(code);
        // Only one test sets a callback, and calling an empty std::function throws.
        if (onNotify)
            onNotify(code);
    }
    std::vector<int32_t> notices;
    std::function<void(int32_t)> onNotify;
};

class AnimatedSprites : public stage_fixtures::StageFixture {
protected:
    // The virtual clock starts at 10000 ms, so the first 25 ms tick of a test that has not yet run
    // falls at 10025.
    AnimatedSprites() : StageFixture(10000) {}
    void SetUp() override {
        StageFixture::SetUp();
        RegisterSoundLoaders();
        // The device and its channel count are set before the pool is created, because the pool's
        // players get their channels from them. TearDown undoes this in reverse: pool first, then
        // device.
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        // Nine pictures of 4 by 3 pixels. Column 0 holds 0, which is transparent, and column x
        // holds 10 * id + x, so picture 2 reads 0, 21, 22, 23 in each row. No two pictures share
        // an opaque value, so a wrong picture or a shifted one shows up in the screen comparison.
        for (int32_t id = 1; id <= 9; ++id)
            AddPicture(id, 4, 3, {}, [id](int32_t x, int32_t) { return uint8_t(x == 0 ? 0 : 10 * id + x); });
        BuildStage(64, 48, 0);
        TickAndPaint();
    }
    void TearDown() override {
        // The sprite goes while the stage still exists, since its cels have to leave the layer. In
        // the test where the layer owns the sprite this pointer is empty and the reset does
        // nothing.
        sprite.reset();
        StageFixture::TearDown();
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
    }
    void Put(int32_t id, const TAnimData& anim) { library.Library().Put(kAnimType, id, WriteAnim(anim)); }
    void Make(int32_t cels) { sprite = std::make_unique<NotedSprite>(anim, cels); }
    // Frame ticks of 25 ms until the clock has moved on by ms.
    void Run(uint32_t ms) {
        // A span that is no multiple of 25 is rounded up to whole ticks: Run(30) makes two and
        // moves the clock by 50 ms, while Run(0) makes none.
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            TickAndPaint();
        }
    }
    void ExpectScreenMatches(const std::string& what) { ExpectBitmapEquals(*screen, Reference(0), what); }
    // A slot belongs to a ticket when their keys are equal. With no such slot the result is -1, so
    // callers assert a channel of at least 0 before they ask the device about it.
    int ChannelOf(const TSoundPoolTicket& ticket) {
        for (const TSoundPoolSlot& slot : SoundPool())
            if (slot.key == ticket.key)
                return slot.player->Number();
        return -1;
    }

    test_devices::ChanneledTestDevice device;
    std::unique_ptr<NotedSprite> sprite;
};

TEST_F(AnimatedSprites, TheScreenShowsEachFrameAtItsTick) {
    Put(1,
        AnimOf(2, {{100, 0, 0, 0, {{1, 0, 0}, {2, 8, 4}}}, {50, 0, 0, 0, {{3, 2, 2}, {4, 8, 4}}}, {100, 0, 0, 0, {{5, 0, 6}}}}));
    Make(2);
    sprite->MoveTo(20, 10);
    sprite->LoadAnimation(kAnimType, 1, true);
    sprite->Wake();
    struct Step {
        uint32_t ms; // clock moved on by
        int32_t cel0, cel1;
    };
    // The first run (tick 10025) starts the clock: frames at 10025, 10125 and 10175, each shown at
    // the first tick after its time.
    const Step steps[] = {{25, 1, 2}, {75, 1, 2}, {25, 1, 2}, {25, 3, 4}, {25, 3, 4}, {25, 5, 4}, {100, 5, 4}};
    uint32_t elapsed = 0;
    for (const Step& s : steps) {
        Run(s.ms);
        elapsed += s.ms;
        SCOPED_TRACE(testing::Message() << "at +" << elapsed << " ms");
        EXPECT_EQ(sprite->Cel(0).GetPictureId(), s.cel0);
        EXPECT_EQ(sprite->Cel(1).GetPictureId(), s.cel1);
        ExpectScreenMatches("screen");
    }
    EXPECT_EQ(sprite->Cel(0).Position(), (TPoint{20, 16})) << "the sprite's position plus the cel's offset";
}

// The pictures and the sound exist only inside packs: the animation's preparation brings them into
// their caches, and the sprite shows and plays them after the packs have left the library list.
TEST_F(AnimatedSprites, PicturesAndSoundsComeFromTheAnimationsPacks) {
    std::vector<TPackWriteMember> images;
    for (int32_t id : {21, 22}) {
        stage_fixtures::FixturePicture spec{5, 4, {}, std::vector<uint8_t>(20, uint8_t(id))};
        // The expected picture is entered in the fixture's table, while its bytes go only into the
        // pack. All 20 pixels hold the id, so the picture has no transparent column.
        pictures[id] = spec;
        images.push_back({id, WriteImg(spec.pixels.data(), 5, 4)});
    }
    library.Library().Put(kPicturePackType, 1, WritePack(images));
    library.Library().Put(kWavePackType, 2, WritePack({{60, Wave(300)}}));
    Put(1, AnimOf(1, {{100, 0, 60, 0, {{21, 3, 3}}}, {100, 0, 0, 0, {{22, 9, 3}}}}, {{kPicturePackType, 1}, {kWavePackType, 2}}));
    Make(1);
    sprite->LoadAnimation(kAnimType, 1, true);
    EXPECT_EQ(LibraryCount(), 1) << "the packs were registered only while preloading";
    // Both caches are checked before Wake, so it must be the loading, not the first tick, that
    // fills them.
    EXPECT_TRUE(IsPictureCached(21));
    EXPECT_TRUE(IsSoundCached(60));
    sprite->Wake();
    Run(25);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 21);
    const int channel = ChannelOf(sprite->TicketA());
    ASSERT_GE(channel, 0);
    EXPECT_EQ(device.Queued(channel), 1u) << "the pack's sound plays";
    ExpectScreenMatches("first frame");
    // The first frame is shown at 10025 and the second is due at 10125, so 125 ms more, to 10150,
    // bring it up. The sound is still playing then: it holds back a following animation, not the
    // next frame of its own.
    Run(125);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 22);
    ExpectScreenMatches("second frame");
}

TEST_F(AnimatedSprites, OwnerHearsEventsTheEndOfEachAnimationAndTheEndOfTheQueue) {
    Put(1, AnimOf(1, {{100, 7, 0, 0, {{1}}}, {100, 8, 0, 0, {{2}}}}));
    Put(2, AnimOf(1, {{100, 9, 0, 0, {{3}}}}));
    Make(1);
    sprite->LoadAnimation(kAnimType, 1, false);
    sprite->LoadAnimation(kAnimType, 2, false);
    sprite->Wake();
    // The three frames last 300 ms together. The remaining time leaves room for the queue's end
    // and would reveal notices sent after it.
    Run(500);
    EXPECT_EQ(sprite->notices,
              (std::vector<int32_t>{kItemWokenNotice, 7, 8, kAnimationEndedNotice, 9, kAnimationEndedNotice, kQueueEndedNotice}));
    EXPECT_TRUE(sprite->IsIdle()) << "asleep after -1, without a -3";
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 3) << "the last frame stands";
}

TEST_F(AnimatedSprites, ASoundStillPlayingHoldsTheNextAnimation) {
    library.Library().Put(kWaveSoundType, 50, Wave(1000));
    Put(1, AnimOf(1, {{100, 0, 50, 0, {{1}}}}));
    Put(2, AnimOf(1, {{100, 0, 0, 0, {{2}}}}));
    Make(1);
    sprite->LoadAnimation(kAnimType, 1, true);
    sprite->LoadAnimation(kAnimType, 2, true);
    sprite->Wake();
    Run(25);
    const int channel = ChannelOf(sprite->TicketA());
    ASSERT_GE(channel, 0);
    // The animation's 100 ms are long over after this, so only the sound can be what keeps picture
    // 1 on screen and both animations in the queue. The test ends the sound itself with Finish.
    Run(500);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 1);
    EXPECT_EQ(sprite->QueuedCount(), 2u);
    EXPECT_EQ(sprite->notices, (std::vector<int32_t>{kItemWokenNotice}));
    device.Finish(channel);
    Run(25);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 2);
    ExpectScreenMatches("after the hand-over");
}

TEST_F(AnimatedSprites, InvisibleCelsKeepTheirPictureAndSpareCelsAreBlanked) {
    // Cels a frame does not list are invisible in it. Invisible means that the cel is left as it
    // was, whereas a cel beyond the animation's own count is set to picture 0.
    Put(1, AnimOf(3, {{100, 0, 0, 0, {{1}, {2, 10}, {3, 20}}}}));
    Put(2, AnimOf(1, {{100, 0, 0, 0, {{4}}}, {100, 0, 0, 0, {{5, 0, 0, false}}}}));
    Put(3, AnimOf(3, {{100, 0, 0, 0, {{6}, {7, 10}, {8, 20}}}, {100, 0, 0, 0, {{9}, {1, 10, 0, false}, {2, 20, 0, false}}}}));
    Make(1);
    sprite->LoadAnimation(kAnimType, 1, false);
    EXPECT_EQ(sprite->CelCount(), 3) << "cels added for the animation";
    sprite->Wake();
    Run(50);
    EXPECT_EQ(sprite->Cel(2).GetPictureId(), 3);
    sprite->LoadAnimation(kAnimType, 2, false);
    sprite->Wake();
    Run(50);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 4);
    EXPECT_EQ(sprite->Cel(1).GetPictureId(), 0) << "blanked: the animation has one cel";
    EXPECT_EQ(sprite->Cel(2).GetPictureId(), 0);
    // Counted from the wake, the first frame comes at 25 ms, the second is due at 125 ms and is
    // taken up at 150 ms, which is exactly where 50 + 100 ms of running end.
    Run(100);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 4) << "the invisible cel left the picture on screen";
    sprite->LoadAnimation(kAnimType, 3, false);
    sprite->Wake();
    Run(200);
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 9);
    EXPECT_EQ(sprite->Cel(1).GetPictureId(), 7);
    EXPECT_EQ(sprite->Cel(2).GetPictureId(), 8);
    ExpectScreenMatches("screen");
}

TEST_F(AnimatedSprites, CelCountIsClampedAndIgnoredWhileAnimationsAreQueued) {
    // Counts are limited to 1 through 32, so 40 becomes 32 and 0 becomes 1.
    Make(40);
    EXPECT_EQ(sprite->CelCount(), 32);
    sprite->SetCelCount(0);
    EXPECT_EQ(sprite->CelCount(), 1);
    sprite->SetCelCount(3);
    EXPECT_EQ(sprite->CelCount(), 3);
    Put(1, AnimOf(1, {{100, 0, 0, 0, {{1}}}}));
    sprite->LoadAnimation(kAnimType, 1, false);
    // The animation is queued although the sprite was never woken, and that is enough for the new
    // count to be ignored. The layer then holds four items: the sprite and its three cels.
    sprite->SetCelCount(1);
    EXPECT_EQ(sprite->CelCount(), 3);
    EXPECT_EQ(anim->Items().size(), 4u);
}

TEST_F(AnimatedSprites, CelsStackInFrontOfTheSpriteAndHitsGoThroughThem) {
    Make(3);
    TSprite other(anim);
    // Copies the layer's items from front to back. The cel with the highest index lies in front
    // and the sprite itself behind all its cels.
    auto order = [&] {
        std::vector<const TStageItem*> items(anim->Items().begin(), anim->Items().end());
        return items;
    };
    EXPECT_EQ(order(), (std::vector<const TStageItem*>{&other, &sprite->Cel(2), &sprite->Cel(1), &sprite->Cel(0), sprite.get()}));
    // The cels must travel with their sprite and keep their order among themselves, otherwise the
    // other item would end up between them.
    anim->MoveItemToFirst(sprite.get());
    EXPECT_EQ(order(), (std::vector<const TStageItem*>{&sprite->Cel(2), &sprite->Cel(1), &sprite->Cel(0), sprite.get(), &other}));
    EXPECT_FALSE(sprite->Cel(0).IsAttached()) << "the layer neither hits nor deletes the cels";
    EXPECT_TRUE(sprite->IsAttached());

    // Picture 2 covers columns 30 to 33, so x = 31 meets its opaque value 21 and x = 30 its
    // transparent 0. The hit is asked of the sprite, which answers for its cels.
    Put(1, AnimOf(3, {{100, 0, 0, 0, {{1}, {2, 30, 0}}}}));
    sprite->LoadAnimation(kAnimType, 1, false);
    sprite->Wake();
    Run(25);
    EXPECT_TRUE(sprite->HitTest(31, 1)) << "an opaque pixel of the second cel";
    EXPECT_FALSE(sprite->HitTest(30, 1)) << "its transparent first column";
    EXPECT_FALSE(sprite->HitTest(50, 40));
}

TEST_F(AnimatedSprites, MovingMovesEveryCelAndTheSamePlaceChangesNothing) {
    Put(1, AnimOf(2, {{100, 0, 0, 0, {{1}, {2, 5, 5}}}}));
    Make(2);
    sprite->LoadAnimation(kAnimType, 1, false);
    sprite->Wake();
    Run(25);
    // Painting once more clears what showing the frame had marked for redrawing, so anything found
    // in the region afterwards would come from MoveTo.
    TickAndPaint();
    sprite->MoveTo(0, 0);
    EXPECT_TRUE(anim->RedrawRegion().IsEmpty()) << "nothing to redraw";
    // Offsets are kept relative to the sprite: the second cel goes from (5, 5) to (12, 3).
    sprite->MoveBy(7, -2);
    EXPECT_EQ(sprite->Position(), (TPoint{7, -2}));
    EXPECT_EQ(sprite->Cel(0).Position(), (TPoint{7, -2}));
    EXPECT_EQ(sprite->Cel(1).Position(), (TPoint{12, 3}));
    TickAndPaint();
    ExpectScreenMatches("moved");
}

// Stop plays every queued animation to its end: the last frame stands, not the first.
TEST_F(AnimatedSprites, StopPlaysEverythingToTheEndWithoutSoundAndSleeps) {
    library.Library().Put(kWaveSoundType, 50, Wave(1000));
    Put(1, AnimOf(1, {{100, 4, 50, 0, {{1}}}, {100, 0, 50, 0, {{2}}}}));
    Put(2, AnimOf(1, {{100, 5, 0, 0, {{3}}}}));
    Make(1);
    sprite->Stop();
    EXPECT_EQ(sprite->notices, (std::vector<int32_t>{kItemAsleepNotice})) << "an idle sprite only sleeps";
    sprite->notices.clear();

    sprite->LoadAnimation(kAnimType, 1, false);
    sprite->LoadAnimation(kAnimType, 2, false);
    sprite->Wake();
    // No tick passes between Wake and Stop, so all three frames, their events and both ends are
    // worked through inside this one call.
    sprite->Stop();
    EXPECT_EQ(sprite->notices,
              (std::vector<int32_t>{kItemWokenNotice, 4, kAnimationEndedNotice, 5, kAnimationEndedNotice, kItemAsleepNotice}));
    EXPECT_EQ(sprite->Cel(0).GetPictureId(), 3);
    EXPECT_EQ(sprite->QueuedCount(), 0u);
    EXPECT_TRUE(device.played.empty()) << "no sound was started";
    Run(100);
    EXPECT_EQ(sprite->notices.back(), kItemAsleepNotice) << "asleep: no -1 follows";
}

TEST_F(AnimatedSprites, AnOwnerMayDeleteTheSpriteFromNotify) {
    Put(1, AnimOf(2, {{100, 6, 0, 0, {{1}, {2}}}, {100, 0, 0, 0, {{3}}}}));
    Make(2);
    sprite->LoadAnimation(kAnimType, 1, false);
    // Event 6 belongs to the first frame, so the sprite disappears in the middle of its own step,
    // called from the layer's tick.
    sprite->onNotify = [&](int32_t code) {
        if (code == 6)
            sprite.reset();
    };
    sprite->Wake();
    Run(25);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(anim->Items().size(), 0u) << "the cels left the layer with the sprite";
    // A further tick and paint would run into any item or cel still listed in the layer.
    Run(25);
    ExpectScreenMatches("after the sprite went");
}

TEST_F(AnimatedSprites, ResourcesThatCannotBeReadQueueNothing) {
    auto bytes = WriteAnim(AnimOf(1, {{100, 0, 0, 0, {{1}}}}));
    bytes[15] = 200; // 200 frames in a resource that holds one
    library.Library().Put(kAnimType, 3, bytes);
    Make(1);
    // One resource is damaged and the other does not exist. Both must throw before anything enters
    // the queue.
    EXPECT_THROW(sprite->LoadAnimation(kAnimType, 3, false), CResourceException);
    EXPECT_THROW(sprite->LoadAnimation(kAnimType, 4, false), CResourceException);
    EXPECT_EQ(sprite->QueuedCount(), 0u);
}

TEST_F(AnimatedSprites, DeletingTheStackDeletesTheSpriteAndItsCels) {
    Put(1, AnimOf(3, {{100, 0, 0, 0, {{1}, {2}, {3}}}}));
    // Not held by the fixture's pointer, which would delete it a second time. The cels are not
    // attached, so the layer leaves them to the sprite.
    auto* owned = new TAnimatedSprite(anim, 3); // the layer deletes attached items
    owned->LoadAnimation(kAnimType, 1, false);
    owned->Wake();
    Run(25);
    delete pane;
    // Cleared so that the teardown does not meet the deleted pane.
    pane = nullptr;
    SUCCEED() << "the sanitizers watch the deletion";
}

} // namespace
