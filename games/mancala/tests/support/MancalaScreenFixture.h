#pragma once
// The Mancala screen on a headless machine: the virtual clock, a running scene controller, the
// world's four task lists, a signed-in child with a folder, a library with the button bar's
// pictures, and the 'MANC' module with its stand-in play pane. Step(ms) runs 25 ms frames: the
// four task lists, then the message loop's deferred calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/Random.h"
#include "engine/stage/DeferredCall.h"
#include "entities/VOM.h"
#include "framework/Teacher.h"
#include "framework/tests/support/GameModuleFixture.h"
#include "games/mancala/MancalaAdvisor.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaPlayerDriver.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/tests/support/MancalaStandInController.h"
#include "games/mancala/tests/support/MancalaTestSupport.h"

namespace mancala_test {

inline constexpr const char* kMancalaSavePath = "C:\\TSQ\\Kid00000\\TSQMan.SAV";

// The module over the stand-in play pane, whose log shows what the board asked for.
class TStandInMancalaGame : public TMancalaGame {
public:
    using TMancalaGame::TMancalaGame;
    TMancalaInputController* MakePlayPane(TPane* rootPane) override { return new TMancalaStandInController(rootPane, this); }
};

class MancalaScreen : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, 23000);
        std::vector<RGBQUAD> colours(256);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
        resources.push_back({{kPalType, TMancalaGame::kPaletteId}, WritePal(colours.data(), int32_t(colours.size()))});
        resources.insert(resources.end(), extraResources.begin(), extraResources.end());
        framework_testing::InstallPictures(resources);
    }
    void TearDown() override {
        game.reset();
        DiscardDeferredCalls();
        scene.End();
        PublishWorldTaskLists({});
    }

    // A new module, activated as the world does.
    TMancalaGame& Open() {
        game = std::make_unique<TStandInMancalaGame>(nullptr);
        game->Activate();
        return *game;
    }
    // Leaves and deletes the screen as the world does.
    void Close() {
        if (!game)
            return;
        game->Deactivate();
        game.reset();
        DiscardDeferredCalls();
    }
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            frame.Run();
            RunDeferredCalls();
        }
    }
    TMancalaBoard& Board() { return *game->Board(); }
    TMancalaPosition& Position() { return *game->Position(); }
    TMancalaStandInController& Pane() { return *static_cast<TMancalaStandInController*>(game->Controller()); }
    // The options panel's confirmation, then the restart the board runs when the CVOM is idle.
    void Confirm(int16_t level, int32_t stones, int32_t twoPlayer = 0, int32_t firstOption = 0) {
        game->ApplyOptions(TLevelRecord{level, 0, firstOption, twoPlayer, stones});
        game->StartNewGame();
    }
    // The first pit of the side to move that holds stones (28 when none).
    int32_t FirstLegalPit() {
        const int32_t side = Position().SideToMove();
        const int32_t first = side == 2 ? 7 : 0;
        for (int32_t pit = first; pit < first + 6; ++pit)
            if (Position().Count(pit) > 0)
                return pit;
        return kMancalaNoLocation;
    }
    bool Saved() { return platform::FileExists(kMancalaSavePath); }
    framework_testing::Bytes SavedBytes() { return platform::ReadWholeFile(kMancalaSavePath); }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    framework_testing::RecordingScene scene;
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    framework_testing::FakeUser user{framework_testing::kFolder};
    std::unique_ptr<TMancalaGame> game;
    // Further resources of the library (a derived fixture fills it before SetUp).
    framework_testing::TResourceList extraResources;
};

} // namespace mancala_test
