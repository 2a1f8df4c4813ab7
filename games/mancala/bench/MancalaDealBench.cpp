// The deal's busiest frame: a level 1 board of 7 stones a pit on the built stand-in disc, dealt
// until all 84 stones are on their way and none has landed, then one frame tick (the world's lists
// and the stage's), which moves every stone and recomposes the changed parts of the stage.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundCache.h"
#include "engine/stage/Layer.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Scene.h"
#include "framework/WorldTaskLists.h"
#include "games/mancala/MancalaScene.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace {

class TCountingSink : public TMancalaAnimationSink {
public:
    void AddPending() override { ++pending; }
    void OnAnimationDone() override { pending = pending > 0 ? pending - 1 : 0; }
    void SetPendingBehavior(int32_t) override {}
    int32_t PendingCount() const override { return pending; }
    int32_t FirstOption() const override { return 0; }
    void RepaintNow() override {}
    int32_t pending = 0;
};

class TQuietPane : public TPixMapPane {
public:
    using TPixMapPane::TPixMapPane;
    void InvalidateRegion(const TRegion&) override {}
};

struct TDealStage {
    TDealStage() {
        platform::DriveInfo cd;
        cd.letter = 'D';
        cd.type = DRIVE_CDROM;
        cd.hostFolder = TSQ_DISC_DIR;
        machine->MountDrive(cd);
        RemoveAllLibraries();
        AddLibrary(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
        RegisterPictureLoaders();
        RegisterSoundLoaders();
        scene.Start();
        PublishWorldTaskLists({&timers, &events, &entities, &players});
    }
    ~TDealStage() {
        board.reset();
        pane.reset();
        scene.End();
        PublishWorldTaskLists({});
        EmptySoundCache();
        RemoveAllLibraries();
    }
    // A fresh board dealing 84 stones; the stones still on their way.
    void Deal() {
        board.reset();
        pane = std::make_unique<TQuietPane>(nullptr, TRect{0, 0, 640, 480});
        auto* background = new TBackgroundLayer(nullptr, nullptr);
        auto* layer = new TAnimLayer(pane.get(), true, background, nullptr);
        pane->AttachLayers(layer);
        sink.pending = 0;
        board = std::make_unique<TMancalaScene>(1, 7, background, layer, &sink, nullptr);
        board->DealSeeds(7);
    }
    void Tick() {
        session.Clock().Advance(25);
        frame.Run();
        scene.RunFrameTasks();
    }
    // The ticks after which every stone is on its way and none has landed yet: the tick after them
    // is the busiest (its stones move, and the first of them land).
    int32_t TicksBeforeTheFirstLanding() {
        Deal();
        const int32_t dealt = sink.pending;
        int32_t ticks = 0;
        while (ticks < 400 && sink.pending == dealt) {
            Tick();
            ++ticks;
        }
        return ticks - 1;
    }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    TSceneController scene;
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    TCountingSink sink;
    std::unique_ptr<TQuietPane> pane;
    std::unique_ptr<TMancalaScene> board;
};

void BM_MancalaDealBusiestFrame(benchmark::State& state) {
    TDealStage stage;
    const int32_t before = stage.TicksBeforeTheFirstLanding();
    int32_t moving = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.Deal();
        for (int32_t i = 0; i < before; ++i)
            stage.Tick();
        moving = stage.sink.pending;
        state.ResumeTiming();
        stage.Tick();
        benchmark::ClobberMemory();
    }
    state.counters["stones_moving"] = double(moving);
}
BENCHMARK(BM_MancalaDealBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
