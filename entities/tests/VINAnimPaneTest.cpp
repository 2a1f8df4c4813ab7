// The VIN animation pane on a real stack of layers, driven by the frame tick on the virtual clock:
// every report of the sprite reaches the owner except one end swallowed after WakeSkippingEnd;
// clicks on the sprite or on its extra hit area reach the owner through the layers' hit test.

#include "entities/VINAnimPane.h"

#include "entities/CharacterAnimations.h"
#include "entities/VIN.h"

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/stage/tests/support/StageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace animation_fixtures;

// A VIN that only records what its pane reports.
class RecordingOwner : public CVIN {
public:
    RecordingOwner() : CVIN(kVINViking, nullptr, 1, 0) {}
    void HandleAnimEvent(int32_t code) override { codes.push_back(code); }
    void OnVINClick() override { ++clicks; }
    std::vector<int32_t> codes;
    int clicks = 0;
};

// A plain sprite beside the pane, to compare what each reports.
class NotedSprite : public TAnimatedSprite {
public:
    using TAnimatedSprite::TAnimatedSprite;
    void Notify(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

constexpr int32_t kCelPicture = 1;   // 4 × 3, column 0 transparent
constexpr int32_t kHitPicture = 500; // an extra hit area of another id
constexpr int32_t kMissingPicture = 501;

class VINAnimPanes : public stage_fixtures::StageFixture {
protected:
    VINAnimPanes() : StageFixture(10000) {}
    void SetUp() override {
        StageFixture::SetUp();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        AddPicture(kCelPicture, 4, 3, {}, [](int32_t x, int32_t) { return uint8_t(x == 0 ? 0 : 20 + x); });
        // Hit pictures 3 × 2 with their left column transparent.
        for (int32_t id : {kLeftHitPicture, kRightHitPicture, kHitPicture})
            AddPicture(id, 3, 2, {}, [](int32_t x, int32_t) { return uint8_t(x == 0 ? 0 : 30); });
        BuildStage(320, 80, 0);
        TickAndPaint();
        // Three frames, the second carrying event 7; the cel stands at (10, 10).
        library.Library().Put(kAnimType, 100,
                              WriteAnim(AnimOf(1, {{50, 0, 0, 0, {{kCelPicture, 10, 10}}},
                                                   {50, 7, 0, 0, {{kCelPicture, 10, 10}}},
                                                   {50, 0, 0, 0, {{kCelPicture, 10, 10}}}})));
        vinPane = std::make_unique<CVINAnimPane>(&owner, anim, 1);
    }
    void TearDown() override {
        vinPane.reset();
        StageFixture::TearDown();
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
    }
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            TickAndPaint();
        }
    }
    int32_t Click(int32_t x, int32_t y) { return pane->HitTestLayers(TMouseEvent{x, y, 0}); }

    test_devices::ChanneledTestDevice device;
    RecordingOwner owner;
    std::unique_ptr<CVINAnimPane> vinPane;
};

TEST_F(VINAnimPanes, EveryReportOfTheSpriteReachesTheOwner) {
    NotedSprite plain(anim, 1);
    for (TAnimatedSprite* sprite : {static_cast<TAnimatedSprite*>(vinPane.get()), static_cast<TAnimatedSprite*>(&plain)}) {
        sprite->LoadAnimation(kAnimType, 100, true);
        sprite->Wake();
    }
    Run(400);
    EXPECT_EQ(owner.codes, plain.codes);
    // Woken, the frame event, the animation's end, the queue's end.
    EXPECT_EQ(owner.codes, (std::vector<int32_t>{kItemWokenNotice, 7, kAnimationEndedNotice, kQueueEndedNotice}));
    EXPECT_FALSE(vinPane->SkipsNextEnd());
}

TEST_F(VINAnimPanes, WakeSkippingEndSwallowsOnlyTheNextEnd) {
    struct Case {
        const char* what;
        bool stopAtOnce; // run to the end at once (the end is a sleep, -3) or by the clock (-1)
    };
    for (const Case& c : {Case{"stopped", true}, Case{"played out", false}}) {
        SCOPED_TRACE(c.what);
        owner.codes.clear();
        vinPane->LoadAnimation(kAnimType, 100, true);
        vinPane->WakeSkippingEnd();
        EXPECT_TRUE(vinPane->SkipsNextEnd());
        if (c.stopAtOnce)
            vinPane->Stop();
        else
            Run(400);
        // The frame event and the animation's end still arrive; the end report does not.
        EXPECT_EQ(owner.codes, (std::vector<int32_t>{kItemWokenNotice, 7, kAnimationEndedNotice}));
        EXPECT_FALSE(vinPane->SkipsNextEnd());
        EXPECT_EQ(vinPane->QueuedCount(), 0u);

        // The next end is reported again.
        owner.codes.clear();
        vinPane->LoadAnimation(kAnimType, 100, true);
        vinPane->Wake();
        vinPane->Stop();
        EXPECT_EQ(owner.codes, (std::vector<int32_t>{kItemWokenNotice, 7, kAnimationEndedNotice, kItemAsleepNotice}));
    }
}

TEST_F(VINAnimPanes, ASkippedEndLeavesTheLastFrameShown) {
    vinPane->LoadAnimation(kAnimType, 100, true);
    vinPane->WakeSkippingEnd();
    vinPane->Stop();
    TickAndPaint();
    ASSERT_EQ(vinPane->CelCount(), 1);
    EXPECT_EQ(vinPane->Cel(0).GetPictureId(), kCelPicture);
    EXPECT_EQ(vinPane->Cel(0).Position(), TPoint(10, 10));
    ExpectBitmapEquals(*screen, Reference(0), "the last frame");
}

TEST_F(VINAnimPanes, ClicksOnTheSpriteReachTheOwnerThroughTheLayers) {
    vinPane->LoadAnimation(kAnimType, 100, true);
    vinPane->Wake();
    vinPane->Stop();
    TickAndPaint();
    EXPECT_EQ(Click(11, 11), 1);
    EXPECT_EQ(owner.clicks, 1);
    EXPECT_EQ(Click(10, 11), 0) << "a transparent pixel took the click";
    EXPECT_EQ(Click(200, 60), 0);
    EXPECT_EQ(owner.clicks, 1);
    EXPECT_EQ(vinPane->Trigger(TMouseEvent{}), 1);
    EXPECT_EQ(owner.clicks, 2);
}

TEST_F(VINAnimPanes, TheExtraHitAreaStandsAtItsPictureOwnPlace) {
    struct Case {
        int32_t picture;
        TPoint at; // where its opaque columns 1-2 start less one
    };
    for (const Case& c : {Case{kLeftHitPicture, {46, 51}}, Case{kRightHitPicture, {265, 51}}}) {
        SCOPED_TRACE(c.picture);
        owner.clicks = 0;
        vinPane->SetHitPicture(c.picture);
        ASSERT_NE(vinPane->ExtraHitArea(), nullptr);
        EXPECT_EQ(vinPane->ExtraHitAreaPosition(), c.at);
        EXPECT_TRUE(vinPane->HitTest(c.at.x + 1, c.at.y));
        EXPECT_TRUE(vinPane->HitTest(c.at.x + 2, c.at.y + 1));
        EXPECT_FALSE(vinPane->HitTest(c.at.x, c.at.y)) << "transparent column";
        EXPECT_FALSE(vinPane->HitTest(c.at.x + 3, c.at.y));
        EXPECT_FALSE(vinPane->HitTest(c.at.x + 1, c.at.y + 2));
        EXPECT_EQ(Click(c.at.x + 1, c.at.y + 1), 1);
        EXPECT_EQ(owner.clicks, 1);
    }
    // Another id keeps the place of the previous one.
    vinPane->SetHitPicture(kHitPicture);
    EXPECT_EQ(vinPane->ExtraHitAreaPosition(), TPoint(265, 51));
    EXPECT_TRUE(vinPane->HitTest(266, 51));
}

TEST_F(VINAnimPanes, IdZeroOrAMissingPictureLeavesNoExtraHitArea) {
    vinPane->SetHitPicture(kLeftHitPicture);
    EXPECT_EQ(Click(47, 51), 1);
    EXPECT_EQ(owner.clicks, 1);

    vinPane->SetHitPicture(0);
    EXPECT_EQ(vinPane->ExtraHitArea(), nullptr);
    EXPECT_EQ(Click(47, 51), 0);
    EXPECT_FALSE(vinPane->HitTest(47, 51));

    vinPane->SetHitPicture(kLeftHitPicture);
    vinPane->SetHitPicture(kMissingPicture);
    EXPECT_EQ(vinPane->ExtraHitArea(), nullptr);
    EXPECT_FALSE(vinPane->HitTest(47, 51));
    EXPECT_EQ(owner.clicks, 1);

    // An area of another id on a new pane stands at the pane's origin.
    CVINAnimPane other(&owner, anim, 1);
    other.SetHitPicture(kHitPicture);
    EXPECT_EQ(other.ExtraHitAreaPosition(), TPoint(0, 0));
    EXPECT_TRUE(other.HitTest(1, 0));
}

TEST_F(VINAnimPanes, AttachGivesTheOverlayPictureToThePaneAsItsExtraHitArea) {
    RecordingOwner vin;
    vin.SetOverlayPicture(kLeftHitPicture);
    vin.Attach(nullptr, anim, 0, 0, 0, 0, 0);
    ASSERT_NE(vin.Pane(), nullptr);
    ASSERT_NE(vin.Pane()->ExtraHitArea(), nullptr);
    EXPECT_EQ(vin.Pane()->ExtraHitAreaPosition(), TPoint(46, 51));
    EXPECT_EQ(Click(47, 52), 1);
    EXPECT_EQ(vin.clicks, 1);

    RecordingOwner plain;
    plain.Attach(nullptr, anim, 0, 0, 0, 0, 0);
    EXPECT_EQ(plain.Pane()->ExtraHitArea(), nullptr);
}

} // namespace
