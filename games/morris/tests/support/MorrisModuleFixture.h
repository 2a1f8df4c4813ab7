#pragma once
// The Morris screen on a headless machine: the world's four task lists on the virtual clock, a
// signed-in user with a folder, the bar's pictures, and the game module with its scene-less
// play pane. Run(ms) moves the clock in 50 ms steps, running the lists, the board's tasks and
// the posted messages each step. An event recorder (a VIN of its own) keeps every event the
// screen's event manager hands out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/PictureSource.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/WorldTaskLists.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "framework/tests/support/FakeUser.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmHistory.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/tests/support/T9mmStandInController.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace morris_test {

inline constexpr const char* kMorrisFolder = "C:\\TSQ\\Kid00000";
inline constexpr const char* kMorrisSavePath = "C:\\TSQ\\Kid00000\\TSQ9mm.SAV";
inline constexpr int32_t kRecorderVINId = 15;

struct SeenEvent {
    int32_t kind;
    int32_t id;
    int32_t eventClass;
    friend bool operator==(const SeenEvent&, const SeenEvent&) = default;
};

// Takes part in every event of the screen and keeps what it saw.
class EventRecorder final : public CVIN {
public:
    explicit EventRecorder(CVOM& manager) : CVIN(kRecorderVINId, nullptr, 0, 0), mManager(manager) {
        mManager.RegisterVIN(this, kRecorderVINId);
    }
    ~EventRecorder() override { mManager.UnregisterVIN(kRecorderVINId); }
    void NewEvent(const CVOMEvent& event) override { seen.push_back({event.mKind, event.mId, event.mClass}); }
    bool Saw(int32_t id) const {
        for (const SeenEvent& e : seen)
            if (e.id == id)
                return true;
        return false;
    }
    std::vector<SeenEvent> seen;

private:
    CVOM& mManager;
};

// Keeps the trace lines written while it lives.
class TraceLines {
public:
    TraceLines()
            : mWasEnabled(platform::IsTraceEnabled()),
              mSink([this](platform::TraceChannel, const std::string& line) { lines.push_back(line); }) {
        platform::SetTraceEnabled(true);
    }
    ~TraceLines() { platform::SetTraceEnabled(mWasEnabled); }
    int32_t Count(const std::string& text) const {
        int32_t n = 0;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<std::string> lines;

private:
    bool mWasEnabled;
    platform::ScopedTraceSink mSink; // after `lines`, which it fills
};

class RecordingSceneController : public TSceneController {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool GoToActivity(uint32_t code) override {
        requested.push_back(code);
        return true;
    }
    std::vector<std::string> messages;
    std::vector<uint32_t> requested; // the activities asked for, in order
};

class MorrisModuleTest : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, k9mmPictureBase);
        // The screen's palette: 256 grey entries.
        std::vector<uint8_t> palette(kPalHeaderSize, 0);
        palette[4] = 0; // count 256, read either way round as 256 or 1
        palette[5] = 1;
        palette[6] = 1; // kind 1: RGB triples
        for (int32_t i = 0; i < 256; ++i)
            palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        resources.push_back({{kPalType, k9mmPalette}, palette});
        AddResources(resources);
        framework_testing::InstallPictures(resources);
    }
    // A fixture's own resources join the screen's before they are installed.
    virtual void AddResources(framework_testing::TResourceList&) {}
    void TearDown() override {
        recorder.reset();
        module.reset();
        scene.End();
        DiscardDeferredCalls();
        PublishWorldTaskLists({});
    }

    // A new module activated as the world does; the recorder joins its event manager.
    T9mmGame& Open() {
        recorder.reset();
        module.reset();
        module = std::make_unique<T9mmGame>(nullptr);
        module->Activate();
        recorder = std::make_unique<EventRecorder>(*module->GetVOM());
        return *module;
    }
    // Closes the screen as the world does when it switches away (the module goes).
    void Close() {
        recorder.reset();
        module->Deactivate();
        module.reset();
    }
    T9mmStandInController& Pane() { return static_cast<T9mmStandInController&>(*module->PlayPane()); }
    T9mmBoard& Board() { return *module->Board(); }
    T9mmPosition& Position() { return *module->Position(); }

    void Run(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 50) {
            session.Clock().Advance(50);
            frame.Run();
            scene.FrameTasks().Run();
            RunDeferredCalls();
        }
    }
    // The options panel's confirmation and the new game it leads to.
    void StartGame(int16_t level, int32_t twoPlayer = 0, int32_t flying = 0, int32_t firstOption = 0) {
        TLevelRecord record;
        record.level = level;
        record.twoPlayer = twoPlayer;
        record.gameOption = flying;
        record.firstOption = firstOption;
        module->ApplyOptions(record);
        module->StartNewGame();
    }

    platform::HeadlessSession session{1000};
    // These tests play through the scene-less pane.
    ScopedT9mmPlayPaneMaker standIn{
        [](TPane* parent, TGameModule* owner) -> T9mmInputController* { return new T9mmStandInController(parent, owner); }};
    platform::ScopedTestMachine machine;
    RecordingSceneController scene;
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    framework_testing::FakeUser user{kMorrisFolder};
    std::unique_ptr<T9mmGame> module;
    std::unique_ptr<EventRecorder> recorder;
};

} // namespace morris_test
