// Stage items and sprites: sleeping and waking across the clock's wrap, the front order of items
// joining a layer, and the dirty areas a sprite reports when it moves or changes picture.

#include "engine/stage/StageItem.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/stage/Layer.h"
#include "support/StageFixtures.h"

namespace {

using stage_fixtures::StageFixture;

// Keeps each notice code in order instead of passing it to the base class, so a test can check
// both which notices came and how many.
class NotedItem : public TStageItem {
public:
    using TStageItem::TStageItem;
    void Notify(int32_t code) override { notices.push_back(code); }
    std::vector<int32_t> notices;
};

class StageItemTest : public StageFixture {
protected:
    StageItemTest() : StageFixture(1000) {}
    void SetUp() override {
        StageFixture::SetUp();
        // Picture 10 is 20 by 10 with origin (3, 2). Its columns 0 to 4 hold value 0, which the
        // hit test treats as transparent; column 5 starts at 105. Picture 11 is a plain 8 by 8
        // square of value 7 whose bounds start right at the sprite's position.
        AddPicture(10, 20, 10, {3, 2}, [](int32_t x, int32_t) { return uint8_t(x < 5 ? 0 : 100 + x); });
        AddPicture(11, 8, 8, {}, [](int32_t, int32_t) { return uint8_t(7); });
        BuildStage(200, 100, 0);
        TickAndPaint(); // everything composed and shown once: both regions empty
    }
    bool Clean() const { return anim->RecomposeRegion().IsEmpty() && anim->RedrawRegion().IsEmpty(); }
};

TEST_F(StageItemTest, ANewItemIsAsleepAndWakingTellsItOnce) {
    NotedItem item;
    EXPECT_TRUE(item.IsAsleep());
    EXPECT_FALSE(item.IsDue());
    session.Clock().Advance(100000);
    EXPECT_FALSE(item.IsDue()) << "asleep whatever the time";
    item.Wake();
    EXPECT_EQ(item.notices, (std::vector<int32_t>{kItemWokenNotice}));
    EXPECT_FALSE(item.IsDue()) << "the wake-up time is now: not yet due";
    session.Clock().Advance(1);
    EXPECT_TRUE(item.IsDue());
    item.Wake();
    EXPECT_EQ(item.notices.size(), 1u) << "waking an awake item changes nothing";
    item.Sleep();
    EXPECT_EQ(item.notices.back(), kItemAsleepNotice);
    EXPECT_FALSE(item.IsDue());
}

TEST_F(StageItemTest, WakeTimesCompareAcrossTheClockWrap) {
    struct Case {
        uint32_t now;
        int32_t after;
    };
    // Near the wrap of the 32-bit millisecond counter, and where INT_MAX lies (24.8 days up).
    const Case cases[] = {{0xFFFFFF00u, 0x200}, {uint32_t(INT_MAX) - 50, 100}, {uint32_t(INT_MAX), 1}, {0u, 5}};
    for (const Case& c : cases) {
        // The unsigned subtraction wraps, so this one call brings the clock to c.now even where
        // that lies behind the present time. The item is created after the jump and so does not
        // live through it.
        session.Clock().Advance(c.now - session.Now());
        NotedItem item;
        item.WakeAfter(c.after);
        EXPECT_FALSE(item.IsAsleep());
        session.Clock().Advance(uint32_t(c.after));
        EXPECT_FALSE(item.IsDue()) << c.now << ": due exactly at the wake-up time";
        session.Clock().Advance(1);
        EXPECT_TRUE(item.IsDue()) << c.now << ": due one millisecond later";
        // Adds about 3.1 days. A wake time can be told from a future one only within half the
        // 32-bit range, and this stays well inside it.
        session.Clock().Advance(0x10000000u);
        EXPECT_TRUE(item.IsDue()) << c.now << ": still due long after";
    }
}

TEST_F(StageItemTest, ItemsJoiningInTurnStandInFrontAndAttachingTwiceChangesNothing) {
    NotedItem first(anim);
    NotedItem second(anim);
    // The newest item comes first in the list, so index 0 is the front.
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{&second, &first}));
    EXPECT_TRUE(first.IsAttached());
    NotedItem loose;
    EXPECT_FALSE(loose.IsAttached());
    // Passing false still joins the layer, in front of the two others, but leaves IsAttached
    // false. Joining and being attached are thus separate states.
    loose.AttachTo(anim, false);
    EXPECT_FALSE(loose.IsAttached());
    loose.AttachTo(anim, true); // the same layer: nothing
    EXPECT_FALSE(loose.IsAttached());
    EXPECT_EQ(anim->Items().front(), &loose);
    // A different layer makes the item leave the old one first, so it is never listed in two
    // layers; a null layer further down takes it out altogether.
    loose.AttachTo(staticLayer, true);
    EXPECT_EQ(anim->IndexOfItem(&loose), -1);
    EXPECT_EQ(staticLayer->IndexOfItem(&loose), 0);
    loose.AttachTo(nullptr, true);
    EXPECT_EQ(loose.Layer(), nullptr);
    EXPECT_EQ(staticLayer->Items().size(), 0u);
}

// Moving or changing picture marks two areas. The old bounds must be recomposed, because what lay
// behind the sprite shows again, and the union of old and new bounds must be redrawn.
// RunFrameTasks empties both regions, so each step below starts from a clean state.
TEST_F(StageItemTest, ASpriteReportsItsOldBoundsToRebuildAndItsNewOnesToRedraw) {
    TSprite sprite(anim);
    EXPECT_EQ(sprite.GetPictureId(), 0);
    EXPECT_TRUE(sprite.Bounds() == TRect(0, 0, 0, 0));
    sprite.MoveTo(50, 40); // picture 0: moves without invalidating
    EXPECT_TRUE(Clean());
    EXPECT_TRUE(sprite.Position() == TPoint(50, 40));

    sprite.SetPictureAt(10, 60, 30);
    EXPECT_TRUE(sprite.Bounds() == TRect(63, 32, 83, 42)) << "the picture's origin shifts it";
    // The sprite had no picture until now, so there is no old area to rebuild and just its new
    // bounds are reported.
    EXPECT_TRUE(anim->RecomposeRegion().IsEmpty());
    EXPECT_TRUE(anim->RedrawRegion().Bounds() == TRect(63, 32, 83, 42));
    scene.RunFrameTasks();
    EXPECT_TRUE(Clean());

    sprite.SetPictureAt(10, 60, 30); // the same picture and place: nothing
    EXPECT_TRUE(Clean());
    sprite.SetPictureAt(10, 61, 30); // the same picture elsewhere: a move
    EXPECT_TRUE(anim->RecomposeRegion().Bounds() == TRect(63, 32, 83, 42));
    // Old columns 63 to 83 joined with new columns 64 to 84 give 63 to 84; right and bottom edges
    // are exclusive.
    EXPECT_TRUE(anim->RedrawRegion().Bounds() == TRect(63, 32, 84, 42));
    scene.RunFrameTasks();

    sprite.SetPicture(11);
    EXPECT_TRUE(anim->RecomposeRegion().Bounds() == TRect(64, 32, 84, 42));
    // Picture 11 has no offset, so at (61, 30) it covers (61, 30) to (69, 38). Joined with the old
    // (64, 32) to (84, 42), that gives (61, 30) to (84, 42).
    EXPECT_TRUE(anim->RedrawRegion().Bounds() == TRect(61, 30, 84, 42));
    EXPECT_TRUE(sprite.GetPictureSize() == TExtent(8, 8));
    scene.RunFrameTasks();

    // Off the stage's edge the reported areas are cut to the layer.
    sprite.MoveTo(196, -4);
    // The new bounds (196, -4) to (204, 4) are cut to (196, 0) to (200, 4) on the 200 by 100
    // stage, then joined with the old (61, 30) to (69, 38).
    EXPECT_TRUE(anim->RedrawRegion().Bounds() == TRect(61, 0, 200, 38));
    scene.RunFrameTasks();
}

TEST_F(StageItemTest, AMissingPictureShowsNothingAndHitTestsNeedAnOpaquePixel) {
    TSprite sprite(anim);
    sprite.SetPictureAt(4242, 10, 10);
    // An id that was not added falls back to picture 0, the state of a sprite that has no picture,
    // so nothing is marked dirty.
    EXPECT_EQ(sprite.GetPictureId(), 0);
    EXPECT_TRUE(Clean());
    EXPECT_FALSE(sprite.HitTest(10, 10));
    sprite.SetPictureAt(10, 10, 10); // covers (13, 12) .. (33, 22); columns 13..17 transparent
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // The point is turned into a picture column first: x 17 is column 4, transparent, and x 18 is
    // column 5, opaque. x 33 and y 22 lie on the exclusive edges and miss.
    const Case cases[] = {{13, 12, false}, {17, 15, false}, {18, 12, true}, {32, 21, true}, {33, 21, false}, {20, 22, false}};
    for (const Case& c : cases)
        EXPECT_EQ(sprite.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(StageItemTest, ADeletedSpriteIsErasedAtTheNextUpdate) {
    // Allocated by hand so that it can be destroyed while its layer lives on.
    auto* sprite = new TSprite(anim);
    sprite->SetPictureAt(11, 20, 20);
    TickAndPaint();
    EXPECT_EQ(screen->Dib()->RowAddress(22)[22], 7);
    delete sprite;
    // The destructor takes the sprite out of the layer and leaves its last bounds marked for
    // rebuilding; the pixels themselves stay until the next paint.
    EXPECT_TRUE(anim->RecomposeRegion().Bounds() == TRect(20, 20, 28, 28));
    EXPECT_TRUE(anim->Items().empty());
    TickAndPaint();
    ExpectBitmapEquals(*screen, Reference(0), "the screen");
}

} // namespace
