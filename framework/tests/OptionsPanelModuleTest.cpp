// The options panels and save prompts on a game screen: confirming hands the module the record,
// cancelling sets its start state to 0, every close resumes the board and brings the button bar
// back as it was, a panel that cannot be shown leaves the screen playable, and the module runs
// its game's save prompt.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/stage/DeferredCall.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsPanels.h"
#include "framework/InputController.h"
#include "framework/SaveGamePrompt.h"
#include "framework/tests/support/GameModuleFixture.h"
#include "framework/tests/support/ModalSteps.h"
#include "framework/tests/support/ModuleTestBoard.h"
#include "framework/tests/support/PanelFixtures.h"
#include "platform/base/Exceptions.h"

namespace {

using framework_testing::ModuleTestBoard;
using framework_testing::TestGameModule;
using namespace panel_fixtures::sizes;

// Drives the options panels and save prompts on an opened game screen, with a test board that
// counts suspends and resumes. A test writes the module's level record, shows a panel over the
// input controller, and clicks or types as a player would. It then reads back the record, the
// start state, the modal globals and the looks of the bar's buttons. Panel layouts are in panel
// coordinates, so clicks add this offset, which centres the backdrop on a 640 x 480 screen.
constexpr TPoint kPanelAt{(640 - kBackdropW) / 2, (480 - kBackdropH) / 2};

// Holds the opened screen and plain pointers into it. The board, controller and bar belong to the
// module's screen, so they are valid only while that screen is open.
class GameScreenPanels : public framework_testing::GameModuleTest {
protected:
    void SetUp() override {
        GameModuleTest::SetUp();
        gModalSteps.clear();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        // Must be set before OpenScreen, which expects a ModuleTestBoard in the module as soon as
        // Open returns.
        module->afterOpen = [](TestGameModule& m) { m.board = std::make_unique<ModuleTestBoard>(&m); };
        OpenScreen(panel_fixtures::OptionsPanelResources(false));
    }
    // Closed panels are deleted while the screen they lay over still exists. The sound pool goes
    // before the device is detached, and the device is detached before this fixture, which owns
    // it, ends.
    void TearDown() override {
        gModalSteps.clear();
        DeleteClosedModalPanes();
        GameModuleTest::TearDown();
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
    }
    void OpenScreen(const panel_fixtures::ResourceMap& extra) {
        framework_testing::TResourceList list(extra.begin(), extra.end());
        Open(*module, list);
        // The static cast holds because the afterOpen hook set in SetUp makes exactly this type.
        board = static_cast<ModuleTestBoard*>(module->board.get());
        controller = module->GetInputController();
        bar = module->FindButtonBar();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(bar, nullptr);
    }
    // The game's panel over the input controller with a copy of the module's record, shown.
    TGameOptionsPanel* MakePanel(int32_t gameIndex) {
        const TLevelRecord& record = *module->GetLevelRecord();
        switch (gameIndex) {
        case 0: return new T9mmOptionsPanel(module.get(), controller, record);
        case 1: return new TMancalaOptionsPanel(module.get(), controller, record);
        default: return new TGomokuOptionsPanel(module.get(), controller, record);
        }
    }
    // Presents the panel without running a modal loop, so the test goes on at once and can click.
    // The pointer must not be used once the closed panel has been deleted.
    TGameOptionsPanel* ShowPanel(int32_t gameIndex) {
        TGameOptionsPanel* panel = MakePanel(gameIndex);
        panel->Present();
        EXPECT_EQ(gModalPane, panel);
        return panel;
    }
    // Takes a point in the controller's coordinates and sends the press and the release there, so
    // the hit goes through the pane tree as real input does.
    void Click(TPoint at) {
        controller->HandleButtonDown({at.x, at.y, 1});
        controller->HandleButtonUp({at.x, at.y, 0});
    }
    // Five pixels in from the button's top-left corner, to land inside it.
    void ClickButtonOf(const TOptionsPushLayout& spec) { Click({kPanelAt.x + spec.at.x + 5, kPanelAt.y + spec.at.y + 5}); }
    // Gives one entry per button in the bar's own order, so two results can be compared as a
    // whole.
    std::vector<bool> BarDisabledLooks() const {
        std::vector<bool> looks;
        for (const TButtonBarButton* button : bar->Buttons())
            looks.push_back(button->IsDisabled());
        return looks;
    }

    test_devices::ChanneledTestDevice device;
    ModuleTestBoard* board = nullptr;
    TInputController* controller = nullptr;
    TButtonBar* bar = nullptr;
};

TEST_F(GameScreenPanels, ConfirmingHandsTheModuleTheRecordAndTheTwoPlayerCommandSetsItsFlag) {
    const TOptionsPanelLayout* layouts[] = {&k9mmOptionsLayout, &kMancalaOptionsLayout, &kGomokuOptionsLayout};
    // One valid game option per game, so that it must come back unchanged.
    const int32_t options[] = {1, 6, 14};
    for (int32_t game = 0; game < 3; ++game) {
        for (const bool two : {false, true}) {
            SCOPED_TRACE(testing::Message() << "game " << game << (two ? " two players" : " one player"));
            const TOptionsPanelLayout& layout = *layouts[game];
            // Just advanced to level 4 after two wins.
            *module->GetLevelRecord() = {4, 8 | 5, 1, two ? 0 : 1, options[game]};
            const int32_t resumes = board->resumes;
            ShowPanel(game);
            ClickButtonOf(two ? layout.twoPlayers : layout.onePlayer);
            // The bits start as 8 | 5 = 13 (binary 1101); dropping the flag 8 leaves the history
            // 101 = 5. The two-player value starts as the opposite of the button clicked, so a
            // record left alone would fail.
            const TLevelRecord want{4, 5, 1, two ? 1 : 0, options[game]};
            EXPECT_EQ(*module->GetLevelRecord(), want) << "the same level keeps the history, not the advance flag";
            EXPECT_EQ(board->resumes, resumes + 1);
            EXPECT_EQ(gModalPane, nullptr);
            // The one-player command is 1 in all three games, while the two-player command is
            // taken from the game's own layout.
            EXPECT_EQ(gModalResult, two ? layout.twoPlayers.command : 1);
        }
    }
}

TEST_F(GameScreenPanels, ChoosingAnotherLevelClearsTheHistory) {
    *module->GetLevelRecord() = {4, 3, 0, 0, 5};
    ShowPanel(1);
    const TRect region = kMancalaOptionsLayout.levelRegions[1];
    // Region 1 holds levels 6 to 8. From level 4, outside it, the first click goes to 6, so the
    // level differs from the record's and the bits 3 are dropped.
    Click({kPanelAt.x + region.left + 10, kPanelAt.y + region.top + 30});
    ClickButtonOf(kMancalaOptionsLayout.onePlayer);
    EXPECT_EQ(*module->GetLevelRecord(), (TLevelRecord{6, 0, 0, 0, 5}));
}

TEST_F(GameScreenPanels, CancellingSetsTheStartStateToZeroAndKeepsTheRecord) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "click");
        *module->GetLevelRecord() = {3, 9, 0, 1, 12};
        // Starts from pending, so that the change to playing is seen to come from the cancel.
        module->SetStartState(kStartStatePending);
        const int32_t resumes = board->resumes;
        ShowPanel(2);
        // A level chosen and then cancelled changes nothing.
        const TRect region = kGomokuOptionsLayout.levelRegions[0];
        Click({kPanelAt.x + region.left + 10, kPanelAt.y + region.top + 30});
        if (byKey)
            gFocusPane->OnKeyDown({27, 0});
        else
            ClickButtonOf(kGomokuOptionsLayout.cancel);
        EXPECT_EQ(module->StartState(), kStartStatePlaying);
        // The bits 9 are the flag 8 plus one win. A confirmation would strip the flag; a cancel
        // must leave it.
        EXPECT_EQ(*module->GetLevelRecord(), (TLevelRecord{3, 9, 0, 1, 12}));
        EXPECT_EQ(board->resumes, resumes + 1) << "every close resumes";
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(gModalResult, kOptionsCancel);
    }
}

TEST_F(GameScreenPanels, TheBarIsDeadWhileThePanelIsOpenAndComesBackWithItsButtonsOwnStates) {
    // One button is greyed beforehand, because a bar that simply enabled all its buttons on
    // closing would otherwise pass.
    bar->FindButton(13004)->SetDisabled(true, false); // nothing to undo
    const std::vector<bool> before = BarDisabledLooks();
    ASSERT_EQ(before, (std::vector<bool>{false, false, false, true, false, false}));
    // Enter (13) confirms and Esc (27) cancels; the bar must come back the same from both.
    for (const uint32_t key : {13u, 27u}) {
        TGameOptionsPanel* panel = MakePanel(0);
        // The bar goes dead in the panel's constructor, before Present is called.
        EXPECT_EQ(BarDisabledLooks(), std::vector<bool>(6, true)) << "from the panel's making";
        panel->Present();
        // A press on the bar while the panel is open reaches nothing.
        const int32_t suspends = board->suspends;
        // The button's place is asked for in the controller's coordinates, because Click sends its
        // points there.
        const TPoint options = bar->FindButton(13002)->GetOffsetIn(controller);
        Click({options.x + 15, options.y + 15});
        EXPECT_EQ(board->suspends, suspends);
        EXPECT_EQ(module->optionsShown, 0);
        gFocusPane->OnKeyDown({key, 0});
        RunDeferredCalls(); // the message loop deletes the closed panel
        EXPECT_EQ(BarDisabledLooks(), before) << key;
    }
}

TEST_F(GameScreenPanels, APanelThatCannotBeShownResumesTheBoardBringsTheBarBackAndThrows) {
    auto resources = panel_fixtures::OptionsPanelResources(false);
    for (const int32_t missing :
         {kMancalaOptionsLayout.backdropPicture, kMancalaOptionsLayout.gameChoicePicture, kMancalaOptionsLayout.cancel.picture}) {
        SCOPED_TRACE(missing);
        // A fresh copy for each pass, so that just one picture is absent at a time.
        auto list = resources;
        list.erase({kImgType, missing});
        framework_testing::TResourceList pictures(list.begin(), list.end());
        // The bar's pictures go into the same list, so the erased picture is the only gap.
        framework_testing::AddBarPictures(pictures, module->GetButtonPictureBase());
        framework_testing::InstallPictures(pictures);
        const int32_t resumes = board->resumes;
        // Counted before the panel is made. The equal count at the end shows that the failed panel
        // took itself out of the controller, so the test must not touch the pointer after the
        // throw.
        const int32_t children = controller->ChildCount();
        TGameOptionsPanel* panel = MakePanel(1);
        EXPECT_THROW(panel->Present(), CResourceException);
        // The failure path has to give back what making the panel took, both the board's pause and
        // the bar.
        EXPECT_EQ(board->resumes, resumes + 1);
        EXPECT_EQ(BarDisabledLooks(), std::vector<bool>(6, false));
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(controller->ChildCount(), children) << "nothing left over the screen";
    }
}

TEST_F(GameScreenPanels, TheModuleRunsItsGamesSavePromptOverTheController) {
    // RunSaveGamePrompt returns only when the prompt is answered, so the input has to come from
    // inside its message loop. The pump runs the steps queued in gModalSteps there.
    ScopedModalMessagePump pump{&RunModalStep};
    const TSavePromptLayout* layouts[] = {&k9mmSavePromptLayout, &kMancalaSavePromptLayout, &kGomokuSavePromptLayout};
    auto list = panel_fixtures::OptionsPanelResources(false);
    for (const TSavePromptLayout* l : layouts)
        for (const int32_t id : {l->backdropPicture, l->stay.picture, l->leave.picture, l->save.picture})
            list[{kImgType, id}] = panel_fixtures::CellPicture(1, 60, 30, uint8_t(id % 200 + 1));
    framework_testing::TResourceList pictures(list.begin(), list.end());
    framework_testing::AddBarPictures(pictures, module->GetButtonPictureBase());
    framework_testing::InstallPictures(pictures);
    const struct {
        int32_t gameIndex;
        const std::type_info& variant;
        uint32_t key;
        int32_t answer;
    } cases[] = {{0, typeid(T9mmSaveGamePrompt), 'S', 102},
                 {1, typeid(TMancalaSaveGamePrompt), 'D', 101},
                 {2, typeid(TGomokuSaveGamePrompt), 27, 103}};
    for (const auto& c : cases) {
        module->gameIndex = c.gameIndex;
        const std::type_info* shown = nullptr;
        TPane* parent = nullptr;
        // Queued before the call and run within it, so the references it captures are still alive.
        // It notes the prompt's type and parent before the key closes it.
        gModalSteps.push_back([&] {
            shown = &typeid(*gModalPane);
            parent = gModalPane->Parent();
            gFocusPane->OnKeyDown({c.key, 0});
        });
        EXPECT_EQ(RunSaveGamePrompt(*module, controller), c.answer);
        // Stops before the dereference below if the prompt never came up and the step did not run.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(*shown, c.variant);
        EXPECT_EQ(parent, controller);
    }
    // No step is queued for this index, so the call must return by itself with the quit result.
    module->gameIndex = 5;
    EXPECT_EQ(RunSaveGamePrompt(*module, controller), kModalQuitResult) << "no variant";
}

} // namespace
