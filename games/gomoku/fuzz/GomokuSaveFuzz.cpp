// libFuzzer target for the Gomoku saved game TSQGom.SAV as the screen reads it: the input is the
// save's bytes, read by an open Gomoku screen from memory (the stream header, the module data, the
// board's part with its move history, the advisor's counts) — what the screen does once the file
// is open; the file layer has its own target. Damaged content is the program's own exceptions;
// any crash, sanitizer report or other exception is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "framework/GameStream.h"
#include "framework/WorldTaskLists.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "framework/tests/support/FakeUser.h"
#include "games/gomoku/GomokuGame.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/MemoryScratch.h"

namespace {

class TFuzzScene final : public TSceneController {
public:
    void ShowMessage(const std::string&) override {}
};

// One open Gomoku screen for the whole run.
struct TWorld {
    TWorld() {
        scene.Start();
        for (TTaskList* list : {&timers, &events, &entities, &players})
            scene.FrameTasks().Add(list);
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, 30000);
        const std::vector<RGBQUAD> colours(256, RGBQUAD{128, 128, 128, 0});
        resources.push_back({{kPalType, kGomokuPalette}, WritePal(colours.data(), int32_t(colours.size()))});
        framework_testing::InstallPictures(resources);
        module = std::make_unique<TGomokuGame>();
        module->Activate();
    }
    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    TFuzzScene scene;
    TTaskList timers{100, false, false, nullptr};
    TTaskList events{50, false, false, nullptr};
    TTaskList entities{100, false, false, nullptr};
    TTaskList players{0, false, false, nullptr};
    framework_testing::FakeUser user{"C:\\TSQ\\Kid00000"};
    std::unique_ptr<TGomokuGame> module;
};

TWorld* gWorld = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PutScratchFilesInMemory();
    gWorld = new TWorld; // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        TGameBytesReader reader(std::span<const uint8_t>(data, size), kGomokuSaveFileName);
        gWorld->module->ReadGame(reader);
    } catch (const CException&) {
        // The program's own answer to a damaged file.
    }
    DiscardDeferredCalls();
    return 0;
}
