// Layers: the stack's links and ownership, the composition checked pixel by pixel against a
// straightforward reference after sequences of moves, overlaps, restacking, picture and
// background changes and child panes, the exact rectangles a tick invalidates, the background's
// clipped decode, hit tests through the stack, and the frame tick's walk over changing items.

#include "engine/stage/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/stage/PixMapPane.h"
#include "engine/stage/StageItem.h"
#include "platform/base/Exceptions.h"
#include "support/StageFixtures.h"

namespace {

using stage_fixtures::PicturePane;
using stage_fixtures::StageFixture;

// True when every pixel of r lies in at least one of the rectangles, so several of them may cover
// it together. An empty r counts as covered. It tests pixel by pixel, which suits the small
// rectangles used here.
bool Covers(const std::vector<TRect>& rects, const TRect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (std::none_of(rects.begin(), rects.end(), [&](const TRect& c) { return c.Contains({x, y}); }))
                return false;
    return true;
}

class LayerTest : public StageFixture {
protected:
    static constexpr int32_t kW = 160, kH = 120;
    static constexpr int32_t kBackground = 1, kSmallBackground = 2;
    static constexpr int32_t kBall = 10, kBox = 11, kRing = 12, kPanel = 13;

    void SetUp() override {
        StageFixture::SetUp();
        // Values run from 1 to 200 and those of the smaller background from 201 to 250. The ranges
        // do not overlap, so a pixel left over from one cannot pass for the other, and neither
        // contains 0, the value expected where there is no background.
        AddPicture(kBackground, kW, kH, {}, [](int32_t x, int32_t y) { return uint8_t(1 + (x * 3 + y * 7) % 200); });
        AddPicture(kSmallBackground, 90, 70, {}, [](int32_t x, int32_t y) { return uint8_t(201 + (x + y) % 50); });
        // A disc with a transparent surround, origin (-8, -8): the position is its centre.
        AddPicture(kBall, 16, 16, {-8, -8}, [](int32_t x, int32_t y) {
            // Opaque strictly within 7 pixels of (8, 8): (2, 8) gives 36 and is drawn, while (1,
            // 8) gives 49 and stays transparent.
            const int32_t dx = x - 8, dy = y - 8;
            return uint8_t(dx * dx + dy * dy < 49 ? 230 + (x % 3) : 0);
        });
        AddPicture(kBox, 20, 12, {}, [](int32_t x, int32_t y) { return uint8_t(240 + (x + y) % 10); });
        // A frame: opaque border, transparent inside.
        AddPicture(kRing, 14, 14, {2, 1},
                   [](int32_t x, int32_t y) { return uint8_t(x < 3 || y < 3 || x > 10 || y > 10 ? 220 + y % 5 : 0); });
        // Squares of 4 pixels alternate between 250 and 0: (0, 0) gives 250 and (4, 0) gives 0.
        AddPicture(kPanel, 40, 30, {}, [](int32_t x, int32_t y) { return uint8_t((x / 4 + y / 4) % 2 ? 0 : 250); });
    }

    // Constructing the sprite on the layer puts it in front of the earlier ones and leaves its
    // deletion to the layer, so the tests may drop the pointer. Deleting it earlier by hand is
    // allowed too and takes it off the layer.
    TSprite* NewSprite(int32_t id, int32_t x, int32_t y) {
        auto* sprite = new TSprite(anim);
        sprite->SetPictureAt(id, x, y);
        return sprite;
    }

    // Compares both the screen and the layer's bitmap with a picture computed from scratch. If the
    // bitmap is right and the screen is wrong, the composition worked but the invalidated area
    // missed something.
    void ExpectScreenMatches(int32_t backgroundId, const std::string& step) {
        const auto want = Reference(backgroundId);
        ExpectBitmapEquals(*screen, want, "screen after " + step);
        ExpectBitmapEquals(*anim->GetBitmap(), want, "animation bitmap after " + step);
    }
};

TEST_F(LayerTest, TheFirstTickComposesTheWholeStageAndPaintsIt) {
    BuildStage(kW, kH, kBackground);
    NewSprite(kBall, 20, 20);
    NewSprite(kBox, 100, 80);
    TickAndPaint();
    ExpectScreenMatches(kBackground, "the first tick");
    // The static layer caches the background alone.
    std::vector<uint8_t> backgroundOnly(size_t(kW * kH));
    // The sprites must not show up here: they are drawn into the animation bitmap, and the static
    // one is what their old places are rebuilt from.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            backgroundOnly[size_t(y * kW + x)] = pictures[kBackground].At(x, y);
    ExpectBitmapEquals(*staticLayer->GetBitmap(), backgroundOnly, "static bitmap");
    EXPECT_FALSE(pane->PaneLayer().IsDirty());
}

TEST_F(LayerTest, AMoveRebuildsTheOldPlaceAndRedrawsTheNewOneAndInvalidatesExactlyThose) {
    BuildStage(kW, kH, kBackground);
    TSprite* ball = NewSprite(kBall, 20, 20);
    TickAndPaint();
    // The ball's origin is (-8, -8), so at (20, 20) it covers 12 to 28 both ways; after the move
    // it covers 112 to 128 across and 82 to 98 down. The two places do not touch and stay separate
    // rectangles.
    const TRect a = ball->Bounds();
    ball->MoveTo(120, 90);
    const TRect b = ball->Bounds();
    // Only the old place needs its background restored. Both places have to be redrawn, and the
    // lines below accept them in either order.
    EXPECT_TRUE(anim->RecomposeRegion().Bounds() == a);
    EXPECT_TRUE(Covers({anim->RedrawRegion().At(0), anim->RedrawRegion().At(1)}, a));
    EXPECT_TRUE(Covers({anim->RedrawRegion().At(0), anim->RedrawRegion().At(1)}, b));
    scene.RunFrameTasks();
    const std::vector<TRect> rects = pane->invalidated;
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE((rects[0] == a && rects[1] == b) || (rects[0] == b && rects[1] == a));
    Paint();
    ExpectScreenMatches(kBackground, "the move");
    // The old place shows the background again.
    EXPECT_EQ(anim->GetBitmap()->Dib()->RowAddress(20)[20], pictures[kBackground].At(20, 20));
    // A tick with nothing changed invalidates nothing.
    scene.RunFrameTasks();
    EXPECT_TRUE(pane->invalidated.empty());
}

TEST_F(LayerTest, SeventeenSeparateChangesCollapseIntoTheirBoundingRectangle) {
    // Background id 0 means no picture, which the reference treats as black.
    BuildStage(700, 700, 0);
    std::vector<TSprite*> sprites;
    for (int32_t i = 0; i < 17; ++i)
        sprites.push_back(NewSprite(kBox, 10 + i * 38, 10 + i * 38));
    TickAndPaint();
    // The boxes are 20 wide and start 38 apart, so even after the move they leave gaps and cannot
    // merge as neighbours.
    for (TSprite* s : sprites)
        s->MoveBy(1, 0);
    scene.RunFrameTasks();
    ASSERT_EQ(pane->invalidated.size(), 1u);
    // A box moved by 1 dirties 21 by 12 pixels. The last one starts at 10 + 16 * 38 = 618, so the
    // rectangle ends at 639 across and 630 down.
    EXPECT_TRUE(pane->invalidated[0] == TRect(10, 10, 10 + 16 * 38 + 21, 10 + 16 * 38 + 12));
    Paint();
    ExpectScreenMatches(0, "the collapsed update");
}

TEST_F(LayerTest, RandomSequencesOfChangesKeepScreenAndBitmapsExact) {
    BuildStage(kW, kH, kBackground);
    // The fixed seed gives the same numbers on each run. The remainder is used because the
    // standard fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(19);
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    // The first three ids are real pictures; the other two check that a sprite without a picture
    // draws nothing and still clears its old place.
    const int32_t ids[] = {kBall, kBox, kRing, 0, 777 /* no such picture */};
    const int32_t backgrounds[] = {kBackground, kSmallBackground, 0, 555 /* missing */};
    int32_t backgroundId = kBackground;
    std::vector<TSprite*> sprites;
    for (int32_t i = 0; i < 4; ++i)
        sprites.push_back(NewSprite(ids[i % 3], 30 * i, 25 * i));
    auto* child = new PicturePane(pane, {50, 40, 90, 70}, kPanel);
    TickAndPaint();
    ExpectScreenMatches(backgroundId, "the start");
    for (int32_t step = 0; step < 300; ++step) {
        const int32_t changes = 1 + pick(4);
        // Collects the names of the changes, so a mismatch reports what led to it.
        std::string what;
        for (int32_t c = 0; c < changes; ++c) {
            // Ten equally likely values: a move takes three of them, and 9 falls through to the
            // last branch, which moves the child pane.
            const int32_t op = pick(10);
            TSprite* s = sprites.empty() ? nullptr : sprites[size_t(pick(int32_t(sprites.size())))];
            if (op <= 2 && s) {
                // Positions run from -20 to 179 across and from -20 to 139 down, so sprites also
                // hang over the edges or leave the stage.
                s->MoveTo(pick(kW + 40) - 20, pick(kH + 40) - 20);
                what += " move";
            } else if (op == 3 && s) {
                // From -3 to 3 each way, so old and new place usually overlap; 0 and 0 is a move
                // that changes nothing.
                s->MoveBy(pick(7) - 3, pick(7) - 3);
                what += " nudge";
            } else if (op == 4 && s) {
                s->SetPicture(ids[pick(5)]);
                what += " picture";
            } else if (op == 5 && s) {
                anim->MoveItemToFirst(s);
                what += " to front";
            } else if (op == 6 && s) {
                // Null, one time in three, sends the sprite to the back. The other sprite may also
                // be the same one, which must leave the order alone.
                TSprite* other = pick(3) == 0 ? nullptr : sprites[size_t(pick(int32_t(sprites.size())))];
                anim->MoveItemAfter(s, other);
                what += " restack";
            } else if (op == 7) {
                // Adds below eight sprites and deletes at eight, so the count stays between four
                // and eight.
                if (sprites.size() < 8 || !s) {
                    sprites.push_back(NewSprite(ids[pick(3)], pick(kW), pick(kH)));
                    what += " add";
                } else {
                    // Taken out of the list before the delete, so later steps cannot pick a
                    // dangling pointer.
                    sprites.erase(std::find(sprites.begin(), sprites.end(), s));
                    delete s;
                    what += " delete";
                }
            } else if (op == 8) {
                if (pick(4) == 0) {
                    backgroundId = backgrounds[pick(4)];
                    background->SetPictureById(backgroundId);
                    what += " background";
                } else {
                    child->Show(!child->IsVisibleFlag(), true);
                    what += " child shown/hidden";
                }
            } else {
                // The child is 40 by 30 with its corner from -20 to 139 and from -10 to 109, so it
                // can stick out on all four sides.
                const int32_t x = pick(kW) - 20, y = pick(kH) - 10;
                child->SetRect({x, y, x + 40, y + 30}, true);
                what += " child moved";
            }
        }
        // Ticks alternate with paints the way the frame timer and WM_PAINT interleave.
        if (pick(3) == 0)
            scene.RunFrameTasks();
        // After an extra tick this is the second one before a paint, so what the first one
        // invalidated must still be painted.
        TickAndPaint();
        // The missing background 555 must look like no background, which the reference knows as 0.
        ExpectScreenMatches(backgroundId == 555 ? 0 : backgroundId, "step " + std::to_string(step) + ":" + what);
        // Stops at the first fatal mismatch, as the later steps would build on a wrong picture.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(LayerTest, ANewBackgroundMarksItsPictureAreaOnceAndASmallerOneLeavesNoStalePixels) {
    BuildStage(kW, kH, kBackground);
    TickAndPaint();
    background->SetPictureById(kSmallBackground);
    EXPECT_TRUE(pane->PaneLayer().IsDirty());
    scene.RunFrameTasks();
    ASSERT_EQ(pane->invalidated.size(), 1u);
    // The old picture covers 160 by 120 and the new one 90 by 70 from the same corner, so their
    // union is the old area.
    EXPECT_TRUE(pane->invalidated[0] == TRect(0, 0, kW, kH)); // the old picture's area too
    Paint();
    ExpectScreenMatches(kSmallBackground, "the smaller background");
    scene.RunFrameTasks();
    EXPECT_TRUE(pane->invalidated.empty()) << "marked once";
    background->SetPictureById(999); // no such picture: black
    TickAndPaint();
    ExpectScreenMatches(0, "a missing background");
    EXPECT_EQ(background->Picture(), nullptr);
}

TEST_F(LayerTest, TheBackgroundDecodeIsClippedToTheBitmapAndToThePicture) {
    // A picture larger than the bitmap on one side and smaller on the other.
    AddPicture(3, 30, 10, {}, [](int32_t x, int32_t y) { return uint8_t(1 + x + y * 30); });
    // Needs neither a pane nor an upper layer: it draws straight into the port it is given.
    TBackgroundLayer layer(nullptr, nullptr);
    layer.SetPictureById(3);
    // 20 by 16 against a picture of 30 by 10: the picture is cut off at the right and leaves the
    // rows from 10 down uncovered.
    TLayerBitmap bitmap({20, 16}, false);
    for (int32_t y = 0; y < 16; ++y)
        std::memset(bitmap.Dib()->RowAddress(y), 0xEE, 20);
    TBitmapPort port(&bitmap);
    // An offset that would shift every pixel by 5 if the decode applied it, which the comparison
    // below would catch.
    port.SetOrigin({5, 5}); // not applied to the decode
    struct Case {
        TRect rect;
    };
    // The first rectangle reaches past the bitmap on all sides; the second leaves x 15 to 19 and y
    // 5 to 11, across the picture's lower edge; the third leaves x 0 to 3 and y 8 to 15.
    const Case cases[] = {{{-10, -10, 40, 40}}, {{15, 5, 100, 12}}, {{-3, 8, 4, 200}}};
    for (const Case& c : cases) {
        // Filled anew for each case, so pixels drawn by the previous one cannot count as drawn by
        // this one.
        for (int32_t y = 0; y < 16; ++y)
            std::memset(bitmap.Dib()->RowAddress(y), 0xEE, 20);
        layer.Draw(port, TRectRegion(c.rect));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // 0xEE marks an untouched pixel. The picture has that value only at (27, 7),
                // beyond the bitmap's 20 columns, so a drawn pixel cannot be mistaken for it.
                uint8_t want = 0xEE;
                if (c.rect.Contains({x, y}))
                    want = y < 10 ? uint8_t(1 + x + y * 30) : 0; // below the picture: black
                ASSERT_EQ(bitmap.Dib()->RowAddress(y)[x], want) << x << "," << y;
            }
    }
    // Without a picture everything asked for is black, and the area dirtied is the whole stage.
    TBackgroundLayer none(nullptr, nullptr);
    TRectListRegion region;
    // Collecting hands the dirty area over and clears the mark, which is why the layer is clean
    // two lines below.
    none.CollectDirty(region);
    EXPECT_TRUE(region.Bounds() == kWholeStageArea);
    EXPECT_FALSE(none.IsDirty());
}

TEST_F(LayerTest, AnEmptyStackIsNeverDirtyAndPaintsNothing) {
    pane = new stage_fixtures::RecordingPixMapPane(nullptr, {0, 0, 30, 20});
    EXPECT_FALSE(pane->PaneLayer().IsDirty());
    scene.RunFrameTasks();
    EXPECT_TRUE(pane->invalidated.empty());
    TLayerBitmap target({30, 20}, false);
    for (int32_t y = 0; y < 20; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 30);
    TBitmapPort port(&target);
    // With no layers there is nothing to copy, so the fill must survive; painting black instead
    // would show up in the loop below.
    pane->Draw(port, nullptr);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(target.Dib()->RowAddress(y)[x], 0xEE);
    pane->Invalidate({0, 0, 10, 10}, 1); // ignored without a stack
    EXPECT_TRUE(pane->invalidated.empty());
}

TEST_F(LayerTest, LinksOwnershipAndAttachingANewStack) {
    BuildStage(kW, kH, kBackground);
    EXPECT_EQ(anim->Lower(), staticLayer);
    EXPECT_EQ(staticLayer->Upper(), anim);
    EXPECT_EQ(background->Upper(), staticLayer);
    // The pane's own layer sits above the top of the stack and has no bitmap of its own; it shows
    // the animation layer's.
    EXPECT_EQ(&pane->PaneLayer(), anim->Upper());
    EXPECT_EQ(background->GetPane(), pane);
    EXPECT_EQ(pane->PaneLayer().GetBitmap(), anim->GetBitmap());
    // The background keeps no pixels either: it is decoded into the static layer's bitmap when
    // that is rebuilt.
    EXPECT_EQ(background->GetBitmap(), nullptr);
    EXPECT_EQ(anim->Kind(), kAnimLayerKind);
    EXPECT_EQ(staticLayer->Kind(), kStaticLayerKind);
    EXPECT_EQ(background->Kind(), kBackgroundLayerKind);
    TickAndPaint();

    // A new stack: the old one is unlinked and stays alive for the caller.
    TAnimLayer* oldTop = anim;
    auto* bg2 = new TBackgroundLayer(nullptr, nullptr);
    bg2->SetPictureById(kSmallBackground);
    // Built from the bottom up, since each layer takes the one below it in its constructor.
    auto* top2 = new TAnimLayer(pane, false, new TStaticLayer(pane, false, bg2, nullptr), nullptr);
    pane->AttachLayers(top2);
    EXPECT_EQ(oldTop->Upper(), nullptr);
    EXPECT_EQ(oldTop->GetPane(), nullptr);
    EXPECT_EQ(pane->LayerStack(), top2);
    // The comparison helper reads the bitmap through this member, so it has to follow the new
    // stack.
    anim = top2;
    scene.RunFrameTasks();
    ASSERT_EQ(pane->invalidated.size(), 1u);
    // The whole stage, although the new background covers only 90 by 70: the old stack's pixels
    // have to go everywhere.
    EXPECT_TRUE(pane->invalidated[0] == TRect(0, 0, kW, kH))
        << pane->invalidated[0].left << "," << pane->invalidated[0].top << "," << pane->invalidated[0].right << ","
        << pane->invalidated[0].bottom;
    Paint();
    ExpectScreenMatches(kSmallBackground, "the new stack");
    delete oldTop; // deletes its static and background layers
}

TEST_F(LayerTest, ChildPanesArePaintedIntoTheTopBitmapAndTheirOldPlaceIsRebuilt) {
    BuildStage(kW, kH, kBackground);
    TSprite* ball = NewSprite(kBall, 60, 50);
    auto* child = new PicturePane(pane, {40, 30, 80, 60}, kPanel);
    TickAndPaint();
    ExpectScreenMatches(kBackground, "a child over a sprite");
    // The ball now covers 62 to 78 across and 47 to 63 down. The child ends at 60, so the lowest 3
    // rows of the ball's rectangle lie outside it and both cases are compared at once.
    ball->MoveBy(10, 5); // under the child
    TickAndPaint();
    ExpectScreenMatches(kBackground, "the sprite moved under the child");
    child->SetRect({100, 70, 140, 100}, true);
    EXPECT_FALSE(pane->invalidated.empty()) << "the pane invalidates at once";
    // No tick is needed first: moving a child invalidates the pane directly, and deleting it below
    // relies on the same.
    Paint();
    ExpectScreenMatches(kBackground, "the child moved");
    delete child;
    Paint();
    ExpectScreenMatches(kBackground, "the child deleted");
}

// --- Hit tests --------------------------------------------------------------------------------

class TriggerSprite : public TSprite {
public:
    // Logs its clicks and returns the given value: 1 takes the click, 0 lets it go on to the
    // sprite behind.
    TriggerSprite(TBitmapLayer* layer, std::vector<std::string>& log, std::string name, int32_t takes)
            : TSprite(layer), mLog(log), mName(std::move(name)), mTakes(takes) {}
    int32_t Trigger(const TMouseEvent& event) override {
        mLog.push_back(mName + " " + std::to_string(event.x) + "," + std::to_string(event.y));
        return mTakes;
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
    int32_t mTakes;
};

TEST_F(LayerTest, AClickGoesToTheFrontSpriteAndOnBehindWhenItDeclines) {
    BuildStage(kW, kH, kBackground);
    std::vector<std::string> log;
    auto* back = new TriggerSprite(anim, log, "back", 1);
    // The back box covers 10 to 30 by 10 to 22 and the front one 15 to 35 by 12 to 24, so (20, 15)
    // lies in both.
    back->SetPictureAt(kBox, 10, 10);
    auto* front = new TriggerSprite(anim, log, "front", 1);
    front->SetPictureAt(kBox, 15, 12);
    auto loose = std::make_unique<TriggerSprite>(nullptr, log, "loose", 1);
    loose->SetPictureAt(kBox, 0, 0);
    // False makes the sprite ignore clicks and also leaves it with its owner, here the unique_ptr,
    // so the layer does not delete it.
    loose->AttachTo(anim, false); // on the layer, but not clickable
    TickAndPaint();

    EXPECT_EQ(pane->HandleButtonDown({20, 15, 0}), 1);
    // The position arrives in the pane's coordinates, not relative to the sprite.
    EXPECT_EQ(log, (std::vector<std::string>{"front 20,15"}));
    log.clear();
    delete front;
    front = new TriggerSprite(anim, log, "front", 0);
    front->SetPictureAt(kBox, 15, 12);
    EXPECT_EQ(pane->HandleButtonDown({20, 15, 0}), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"front 20,15", "back 20,15"}));
    log.clear();
    EXPECT_EQ(pane->HandleButtonDown({2, 2, 0}), 0) << "only the unflagged sprite is there";
    EXPECT_EQ(pane->HandleButtonDown({150, 110, 0}), 0);
    EXPECT_TRUE(log.empty());
    // The static layer never answers.
    EXPECT_EQ(staticLayer->HitTest({20, 15, 0}), 0);
}

TEST_F(LayerTest, AClickFirstBringsThePicturesUpToDate) {
    BuildStage(kW, kH, kBackground);
    std::vector<std::string> log;
    auto* sprite = new TriggerSprite(anim, log, "s", 1);
    sprite->SetPictureAt(kBox, 10, 10);
    TickAndPaint();
    sprite->MoveTo(100, 80);
    EXPECT_TRUE(pane->PaneLayer().IsDirty());
    // No tick has run since the move, so the click itself must update the layer before the hit
    // test. (105, 85) lies in the new place, 100 to 120 by 80 to 92.
    EXPECT_EQ(pane->HandleButtonDown({105, 85, 0}), 1);
    EXPECT_FALSE(pane->PaneLayer().IsDirty());
    // The update done for the click still has to reach the screen, so its rectangles are
    // invalidated like those of a tick.
    EXPECT_FALSE(pane->invalidated.empty());
}

TEST_F(LayerTest, RestackingKeepsTheFrontOrderAndTellsTheItemOnlyWhenItMoved) {
    BuildStage(kW, kH, kBackground);
    struct Restacked : TSprite {
        using TSprite::TSprite;
        // The neighbour is the item this one was put behind. It is null both for a move to the
        // front and for a move to the back without a named item.
        void OnRestacked(TStageItem* neighbour) override { told.push_back(neighbour); }
        std::vector<TStageItem*> told;
    };
    auto* a = new Restacked(anim);
    auto* b = new Restacked(anim);
    auto* c = new Restacked(anim); // order: c b a
    // Items are listed front to back, and a new one goes in front.
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{c, b, a}));
    anim->MoveItemToFirst(c);
    EXPECT_TRUE(c->told.empty()) << "already first";
    anim->MoveItemToFirst(a);
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{a, c, b}));
    EXPECT_EQ(a->told, (std::vector<TStageItem*>{nullptr}));
    anim->MoveItemAfter(a, b); // to the back, behind b
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{c, b, a}));
    EXPECT_EQ(a->told.back(), b);
    anim->MoveItemAfter(a, b); // already there
    anim->MoveItemAfter(a, a);
    anim->MoveItemAfter(nullptr, b);
    // None of the three calls above changes the order, so the count stays at the two real moves.
    EXPECT_EQ(a->told.size(), 2u);
    anim->MoveItemAfter(c, nullptr);
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{b, a, c}));
    EXPECT_EQ(c->told, (std::vector<TStageItem*>{nullptr}));
    anim->MoveItemAfter(c, nullptr);
    EXPECT_EQ(c->told.size(), 1u) << "already at the back";
}

TEST_F(LayerTest, DestroyingTheStackDeletesAttachedItemsAndDetachesTheOthers) {
    BuildStage(kW, kH, kBackground);
    int deleted = 0;
    struct Counted : TStageItem {
        Counted(TBitmapLayer* layer, int& deleted) : TStageItem(layer), mDeleted(deleted) {}
        ~Counted() override { ++mDeleted; }
        int& mDeleted;
    };
    new Counted(anim, deleted);
    new Counted(anim, deleted);
    // A local object, which the stack must not delete. It is declared after the counter, so the
    // counter still exists when its destructor adds to it.
    Counted kept(nullptr, deleted);
    kept.AttachTo(anim, false);
    delete pane;
    pane = nullptr;
    // Deleting the pane takes down the stack and the two items made on it; the kept one survives
    // and is merely detached.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(kept.Layer(), nullptr);
}

TEST_F(LayerTest, APixMapPaneWithoutARunningSceneControllerIsAClearError) {
    // A pane registers its update task with the running scene controller, so without one the
    // constructor has to throw.
    scene.End();
    try {
        TPixMapPane orphan(nullptr, {0, 0, 10, 10});
        FAIL() << "made without a scene controller";
    } catch (CException& e) {
        EXPECT_NE(std::string(e.what()).find("scene controller"), std::string::npos) << e.what();
    }
    // Starts the controller again, so the fixture finds it running when it cleans up.
    scene.Start();
}

TEST_F(LayerTest, TheUpdateTaskLeavesTheFrameListWithItsPane) {
    BuildStage(kW, kH, kBackground);
    EXPECT_TRUE(scene.FrameTasks().Contains(&pane->PaneLayer().UpdateTask()));
    // Taken while the pane exists; the count must drop by exactly one, so the other tasks stay in
    // the list.
    const int32_t before = scene.FrameTasks().Count();
    delete pane;
    pane = nullptr;
    EXPECT_EQ(scene.FrameTasks().Count(), before - 1);
}

// --- The frame tick's walk --------------------------------------------------------------------

class ScriptedItem : public TStageItem {
public:
    // The wake time of 0 makes the item due on each tick once the clock has moved on, as nothing
    // here sets a later one.
    ScriptedItem(TBitmapLayer* layer, std::vector<std::string>& log, std::string name)
            : TStageItem(layer), mLog(log), mName(std::move(name)) {
        SetWakeTime(0);
    }
    void Run() override {
        mLog.push_back(mName);
        // Returns right after the delete, because reading the action below would touch a destroyed
        // object.
        if (deleteSelf) {
            delete this;
            return;
        }
        if (action)
            action();
    }
    std::function<void()> action;
    bool deleteSelf = false;

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

TEST_F(LayerTest, DueItemsRunInTheirOrderWhileItemsDeleteMoveAndAddItems) {
    BuildStage(kW, kH, kBackground);
    std::vector<std::string> log;
    auto* d = new ScriptedItem(anim, log, "d");
    auto* c = new ScriptedItem(anim, log, "c");
    auto* b = new ScriptedItem(anim, log, "b");
    auto* a = new ScriptedItem(anim, log, "a"); // front to back: a b c d
    ScriptedItem* e = nullptr;
    // Removes an item that the walk has not reached yet; c must then be skipped, not called
    // through a stale pointer.
    a->action = [&] {
        delete c;
        c = nullptr;
    };
    b->action = [&] {
        // Moves an item still waiting for its turn to a place the walk has already passed; it must
        // nevertheless run once in this tick.
        anim->MoveItemToFirst(d);
        // An item added during the walk goes to the front and waits for the next tick.
        e = new ScriptedItem(anim, log, "e");
        b->action = nullptr;
    };
    d->deleteSelf = true; // an item deleting itself
    session.Clock().Advance(10);
    scene.RunFrameTasks();
    // c is missing because it was deleted, e because it is new; d ran despite its move and then
    // deleted itself.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(anim->Items(), (std::vector<TStageItem*>{e, a, b}));
    log.clear();
    a->action = nullptr;
    session.Clock().Advance(10);
    scene.RunFrameTasks();
    // The second tick runs e first, as it stands in front, and then the two remaining items in
    // their order.
    EXPECT_EQ(log, (std::vector<std::string>{"e", "a", "b"}));
}

} // namespace
