// Clearing a full 18 × 18 board with its removal animations, for each level range, on the
// virtual clock in 25 ms frames: each frame runs the frame tasks and the queued calls and paints
// what changed. Each iteration is one whole clear; the counters give the busiest frame of the
// median clear and of the slowest one, and the number of frames a clear takes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/tests/support/PictureFixtures.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Layer.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Scene.h"
#include "games/gomoku/GomokuDrawnScene.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "platform/testing/HeadlessSession.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kLines = 18, kFrameMs = 25;

class CollectingPane : public TPixMapPane {
public:
    using TPixMapPane::TPixMapPane;
    void InvalidateRegion(const TRegion& region) override { invalid.UnionRegion(region); }
    TRectListRegion invalid;
};

// A round stone of the colour.
std::vector<uint8_t> Stone(uint8_t colour, int32_t size) {
    std::vector<uint8_t> pixels(size_t(size * size), 0);
    const int32_t r = size / 2;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            if ((x - r) * (x - r) + (y - r) * (y - r) < r * r)
                pixels[size_t(y * size + x)] = colour;
    return WriteImg(pixels.data(), size, size);
}

struct Stage {
    Stage() {
        std::vector<uint8_t> board(size_t(380 * 380), 90);
        for (int32_t id = 29000; id <= 29029; ++id)
            library.Library().Put(kImgType, id, WriteImg(board.data(), 380, 380));
        for (int32_t id = 29030; id <= 29232; ++id)
            library.Library().Put(kImgType, id, Stone(uint8_t(1 + id % 200), 18));
        // The burst of levels 1-5: eight frames of a few cels drawn around (390, 220).
        std::vector<animation_fixtures::Frame> burst;
        for (int32_t f = 0; f < 8; ++f)
            burst.push_back({100, 0, 0, 0, {{29199 + f % 4, 390, 220}, {29203 + f % 4, 380, 210}, {29207 + f % 4, 400, 230}}});
        for (int32_t id : kGomokuRemovalAnims)
            library.Library().Put(kAnimType, id, WriteAnim(animation_fixtures::AnimOf(3, burst)));
        scene.Start();
        pane = std::make_unique<CollectingPane>(nullptr, TRect{0, 0, kWidth, kHeight});
        auto* background = new TBackgroundLayer(nullptr, nullptr);
        boardLayer = new TStaticLayer(pane.get(), false, background, nullptr);
        stoneLayer = new TAnimLayer(pane.get(), true, boardLayer, nullptr);
        pane->AttachLayers(stoneLayer);
        screen = std::make_unique<TLayerBitmap>(TExtent{kWidth, kHeight}, true);
    }
    ~Stage() {
        drawn.reset();
        DiscardDeferredCalls();
        pane.reset();
        scene.End();
    }
    // One frame as the message loop runs it; its length in ms.
    double Frame(TBitmapPort& port) {
        const auto start = std::chrono::steady_clock::now();
        scene.RunFrameTasks();
        RunDeferredCalls();
        const TRect box = pane->invalid.Bounds();
        pane->Draw(port, &box);
        pane->invalid.SetEmpty();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    platform::HeadlessSession session{1000};
    picture_fixtures::ScopedPictureLibrary library;
    TSceneController scene;
    std::unique_ptr<CollectingPane> pane;
    TStaticLayer* boardLayer = nullptr;
    TAnimLayer* stoneLayer = nullptr;
    std::unique_ptr<TLayerBitmap> screen;
    std::unique_ptr<TGomokuDrawnScene> drawn;
};

void BM_ClearFullBoard(benchmark::State& state) {
    const int32_t group = static_cast<int32_t>(state.range(0));
    Stage stage;
    TBitmapPort port(stage.screen.get());
    std::vector<double> worsts;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.drawn = MakeGomokuDrawnScene(group, kLines, stage.boardLayer, stage.stoneLayer, nullptr);
        for (int32_t x = 0; x < kLines; ++x)
            for (int32_t y = 0; y < kLines; ++y)
                stage.drawn->PlaceStone(1 + (x + y) % 2, TGomokuSlot::At(x, y), kGomokuLoadBehavior, 0);
        stage.Frame(port);
        state.ResumeTiming();

        // The clear starts inside the first frame, as a behaviour starts it from the world's tick.
        const auto start = std::chrono::steady_clock::now();
        stage.drawn->ClearStones(1105005, 1);
        double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        first += stage.Frame(port);
        double worst = first;
        int32_t count = 1;
        while (stage.drawn->RunningAnimations() > 0 && count < 2000) {
            stage.session.Clock().Advance(kFrameMs);
            worst = std::max(worst, stage.Frame(port));
            ++count;
        }
        worsts.push_back(worst);
        frames = count;

        state.PauseTiming();
        stage.drawn.reset();
        DiscardDeferredCalls();
        stage.Frame(port);
        state.ResumeTiming();
    }
    // The busiest frame of the typical clear, and of the slowest one (which a busy machine inflates).
    std::sort(worsts.begin(), worsts.end());
    state.counters["busiest_frame_ms"] = worsts.empty() ? 0 : worsts[worsts.size() / 2];
    state.counters["slowest_clear_busiest_ms"] = worsts.empty() ? 0 : worsts.back();
    state.counters["frames"] = frames;
}
// 1: levels 1-5, 6: levels 6-8, 9: levels 9-10.
BENCHMARK(BM_ClearFullBoard)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
