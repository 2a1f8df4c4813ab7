#pragma once
// The Gomoku screen on a headless machine: the virtual clock, a running scene controller, the
// world's four task lists in the scene's frame list, a signed-in user with a folder, the button
// bar's pictures, seeded computer players and the Gomoku module with the stand-in play screen.
// Step(ms) runs 25 ms frames (the frame tasks, then the deferred calls) as the message loop does.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "framework/WorldTaskLists.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "framework/tests/support/FakeUser.h"
#include "games/gomoku/GomokuBoard.h"
#include "games/gomoku/GomokuGame.h"
#include "games/gomoku/GomokuPlayerDriver.h"
#include "games/gomoku/tests/support/GomokuStandIn.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace gomoku_testing {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kUserFolder = "C:\\TSQ\\Kid00000";
inline constexpr const char* kGomokuSavePath = "C:\\TSQ\\Kid00000\\TSQGom.SAV";
inline constexpr uint32_t kPlayerSeed = 7;

// The screen's palette 24000: a distinct colour at every index, as the screen realises it.
inline void AddScreenPalette(framework_testing::TResourceList& resources) {
    std::vector<RGBQUAD> colours(256);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGBQUAD{uint8_t(255 - i), uint8_t(i), uint8_t(i / 2), 0}; // blue, green, red
    resources.push_back({{kPalType, kGomokuPalette}, WritePal(colours.data(), int32_t(colours.size()))});
}

class GomokuScene final : public TSceneController {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// The module over the stand-in play screen, whose scene logs what the board asked for.
class TStandInGomokuGame : public TGomokuGame {
public:
    using TGomokuGame::TGomokuGame;
    TGomokuInputController* MakePlayPane(TPane* rootPane) override { return new TGomokuStandInController(rootPane, this); }
};

class GomokuModuleTest : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        for (TTaskList* list : {&timers, &events, &entities, &players})
            scene.FrameTasks().Add(list);
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        SetGomokuPlayerSeed(kPlayerSeed);
        module = std::make_unique<TStandInGomokuGame>();
    }
    void TearDown() override {
        module.reset();
        DiscardDeferredCalls();
        for (TTaskList* list : {&timers, &events, &entities, &players})
            scene.FrameTasks().Remove(list);
        scene.End();
        PublishWorldTaskLists({});
    }
    // Activates the module with its screen, as the world does.
    void Open() {
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, module->GetButtonPictureBase());
        AddScreenPalette(resources);
        framework_testing::InstallPictures(resources);
        module->Activate();
    }
    // The options panel's confirmed choice, and the new game the board's clear-board behaviour
    // asks for once the screen is idle.
    void Choose(const TLevelRecord& record) {
        module->ApplyOptions(record);
        Board().mDeferredCommand = kBoardCommandNewGame;
        Step(500);
    }
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            scene.RunFrameTasks();
            RunDeferredCalls();
        }
    }
    // Steps until the side to move is `side` or the game is over (at most `ms`).
    void StepUntilSideToMove(int32_t side, uint32_t ms = 10000) {
        for (uint32_t t = 0; t < ms && Position().SideToMove() != side && Position().State() != kGomokuGameOver; t += 25)
            Step(25);
    }
    // The child clicks the slot through the play pane.
    void Click(int32_t x, int32_t y) { Controller().OnButtonDown(TGomokuStandInController::PointOf(x, y)); }
    // The empty slot nearest (x, y), ring by ring; the no-slot value on a full board.
    TGomokuSlot FreeSlotNear(int32_t x, int32_t y) {
        const int32_t n = Position().Size();
        for (int32_t r = 0; r < n; ++r)
            for (int32_t j = y - r; j <= y + r; ++j)
                for (int32_t i = x - r; i <= x + r; ++i)
                    if (Position().IsOnBoard(i, j) && Position().Cell(i, j) == 0)
                        return TGomokuSlot::At(i, j);
        return TGomokuSlot::None();
    }
    // The child clicks the empty slot nearest (x, y).
    void ClickFreeNear(int32_t x, int32_t y) {
        const TGomokuSlot slot = FreeSlotNear(x, y);
        Click(slot.X(), slot.Y());
    }

    TGomokuBoard& Board() { return *module->Board(); }
    TGomokuPosition& Position() { return *module->Position(); }
    TGomokuStandInController& Controller() { return static_cast<TGomokuStandInController&>(*module->Controller()); }
    TGomokuStandInScene& StandIn() { return *Controller().StandInScene(); }
    bool Saved() { return platform::FileExists(kGomokuSavePath); }
    Bytes SavedBytes() { return platform::ReadWholeFile(kGomokuSavePath); }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    GomokuScene scene;
    TTaskList timers{100, false, false, nullptr};
    TTaskList events{50, false, false, nullptr};
    TTaskList entities{100, false, false, nullptr};
    TTaskList players{0, false, false, nullptr};
    framework_testing::FakeUser user{kUserFolder};
    std::unique_ptr<TGomokuGame> module;
};

} // namespace gomoku_testing
