// The frame tick of a game screen: 20 sprites of 64 x 64 move on a 640 x 480 stage of three
// layers (background, static, animation). One iteration moves every sprite and runs the tick,
// which recomposes and redraws the changed rectangles and invalidates them; the second benchmark
// also paints the invalidated rectangles into a screen bitmap, as WM_PAINT does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/tests/support/PictureFixtures.h"
#include "engine/stage/Layer.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/StageItem.h"
#include "platform/testing/HeadlessSession.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kSprites = 20, kSize = 64;

// Gathers the invalidated rectangles in a region instead of passing them on to a window. The
// region grows until it is emptied, so each iteration has to empty it.
class CollectingPane : public TPixMapPane {
public:
    using TPixMapPane::TPixMapPane;
    void InvalidateRegion(const TRegion& region) override { invalid.UnionRegion(region); }
    TRectListRegion invalid;
};

struct Stage {
    Stage() {
        std::vector<uint8_t> background(size_t(kWidth * kHeight));
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                background[size_t(y * kWidth + x)] = uint8_t(1 + (x * 3 + y * 5) % 200);
        library.Library().Put(kImgType, 1, WriteImg(background.data(), kWidth, kHeight));
        for (int32_t i = 0; i < kSprites; ++i) {
            std::vector<uint8_t> disc(size_t(kSize * kSize));
            for (int32_t y = 0; y < kSize; ++y)
                for (int32_t x = 0; x < kSize; ++x) {
                    const int32_t dx = x - 32, dy = y - 32;
                    // A disc around (32, 32) with 0 outside it. The comparison is strict: at (32,
                    // 1) the distance squared is 961, which is not below 961, so the pixel is 0;
                    // at (32, 2) it is 900 and the pixel is set.
                    disc[size_t(y * kSize + x)] = dx * dx + dy * dy < 31 * 31 ? uint8_t(201 + i) : 0;
                }
            library.Library().Put(kImgType, 100 + i, WriteImg(disc.data(), kSize, kSize));
        }
        scene.Start();
        pane = std::make_unique<CollectingPane>(nullptr, TRect{0, 0, kWidth, kHeight});
        // Each layer is given the one made before it, background, then static, then animation, and
        // the pane is attached to the last of the chain.
        auto* bg = new TBackgroundLayer(nullptr, nullptr);
        bg->SetPictureById(1);
        auto* stat = new TStaticLayer(pane.get(), false, bg, nullptr);
        anim = new TAnimLayer(pane.get(), true, stat, nullptr);
        pane->AttachLayers(anim);
        for (int32_t i = 0; i < kSprites; ++i) {
            auto* sprite = new TSprite(anim);
            // The remainders keep the whole sprite on the stage: sprite 7 starts at 679 % 576 =
            // 103 across and 427 % 416 = 11 down.
            sprite->SetPictureAt(100 + i, (i * 97) % (kWidth - kSize), (i * 61) % (kHeight - kSize));
            sprites.push_back(sprite);
            velocity.push_back({1 + i % 5, 1 + (i * 3) % 4});
        }
        screen = std::make_unique<TLayerBitmap>(TExtent{kWidth, kHeight}, true);
        scene.RunFrameTasks(); // the first tick composes everything
        // Drops what the first tick invalidated, so the first measured iteration starts with an
        // empty region.
        pane->invalid.SetEmpty();
    }
    ~Stage() {
        // The pane goes before the scene ends; left to the member destructors, it would go after.
        pane.reset();
        scene.End();
    }
    void MoveAll() {
        for (size_t i = 0; i < sprites.size(); ++i) {
            TSprite* s = sprites[i];
            // A reference, so that a reversed direction lasts into the next iteration.
            TPoint& v = velocity[i];
            const TPoint p = s->Position();
            // The step is tested before it is made, so a sprite turns without leaving the stage:
            // at x = 574 with speed 5 the next x would be 579, above 576, so the speed becomes -5
            // and the sprite moves to 569.
            if (p.x + v.x < 0 || p.x + v.x > kWidth - kSize)
                v.x = -v.x;
            if (p.y + v.y < 0 || p.y + v.y > kHeight - kSize)
                v.y = -v.y;
            s->MoveBy(v.x, v.y);
        }
    }

    // Declared first, so the session exists before the other members are built and outlasts them
    // all.
    platform::HeadlessSession session;
    picture_fixtures::ScopedPictureLibrary library;
    TSceneController scene;
    std::unique_ptr<CollectingPane> pane;
    TAnimLayer* anim = nullptr;
    std::vector<TSprite*> sprites;
    std::vector<TPoint> velocity;
    std::unique_ptr<TLayerBitmap> screen;
};

void BM_TickMovingTwentySprites(benchmark::State& state) {
    // Built outside the loop, so making the pictures and layers is not timed.
    Stage stage;
    for (auto _ : state) {
        stage.MoveAll();
        stage.scene.RunFrameTasks();
        stage.pane->invalid.SetEmpty();
        // Makes the compiler treat memory as read here, so it cannot drop the tick's writes as
        // unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickMovingTwentySprites)->Unit(benchmark::kMicrosecond);

void BM_TickAndPaintTwentySprites(benchmark::State& state) {
    Stage stage;
    TBitmapPort port(stage.screen.get());
    for (auto _ : state) {
        stage.MoveAll();
        stage.scene.RunFrameTasks();
        // One rectangle around all invalid ones, so the paint also covers the unchanged area
        // between sprites. It must be read before the region is emptied.
        const TRect box = stage.pane->invalid.Bounds();
        stage.pane->Draw(port, &box);
        stage.pane->invalid.SetEmpty();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickAndPaintTwentySprites)->Unit(benchmark::kMicrosecond);

} // namespace
