// The Gomoku screen headless with the stand-in play screen: it opens with no game, the child and
// the seeded computer play through the board, the child leaves saving the board, the screen opens
// again from TSQGom.SAV with the same stones and the same side to move, and the game goes on.

#include <gtest/gtest.h>

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/Picture.h"
#include "framework/GameModule.h"
#include "framework/Teacher.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuHistory.h"
#include "platform/base/Exceptions.h"
#include "support/GomokuModuleFixture.h"

namespace {

using gomoku_testing::GomokuModuleTest;

int32_t gSaveAnswer = kSaveAnswerSave;
int32_t ScriptedSaveAnswer(TGameModule&) { return gSaveAnswer; }

class GomokuGameEndToEnd : public GomokuModuleTest {
protected:
    // One child stone through the pane, then the computer's reply.
    void PlayRound() {
        ClickFreeNear(Position().Size() / 2, Position().Size() / 2);
        StepUntilSideToMove(1);
    }
};

// The screen's pictures are indices into palette 24000: opening the screen gives the application
// palette its colours, whatever screen came before.
TEST_F(GomokuGameEndToEnd, OpeningGivesTheApplicationPaletteTheScreensColours) {
    std::vector<RGBQUAD> before(256, RGBQUAD{7, 7, 7, 0});
    CPalette app;
    ASSERT_TRUE(MakePaletteFromColors(before.data(), 256, &app, nullptr));
    const ScopedDrawPalette seam(&app);
    Open();
    ASSERT_NE(module->Palette(), nullptr);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(app.GetPaletteEntries(0, 256, entries), 256u);
    for (int i : {10, 11, 100, 200, 245}) {
        const PALETTEENTRY& e = entries[i];
        EXPECT_EQ((std::vector<int>{e.peRed, e.peGreen, e.peBlue}), (std::vector<int>{i / 2, i, 255 - i})) << "entry " << i;
    }
}

TEST_F(GomokuGameEndToEnd, WithoutItsPaletteTheScreenFailsToOpen) {
    framework_testing::TResourceList resources;
    framework_testing::AddBarPictures(resources, module->GetButtonPictureBase());
    framework_testing::InstallPictures(resources);
    EXPECT_THROW(module->Activate(), CResourceException);
    EXPECT_EQ(module->RootPane(), nullptr);
}

TEST_F(GomokuGameEndToEnd, OpensPlaysSavesLoadsAndLeaves) {
    const ScopedSavePromptRunner answers(&ScriptedSaveAnswer);
    Open();
    ASSERT_NE(module->Board(), nullptr);
    EXPECT_EQ(module->StartState(), kStartStateNoGame);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandOptions);

    Choose(TLevelRecord{1, 0, 0, 0, 9});
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    EXPECT_EQ(Position().Size(), 9);
    ASSERT_NE(Controller().StandInScene(), nullptr);
    EXPECT_EQ(StandIn().Size(), 9);
    ASSERT_NE(module->Advisor(), nullptr);

    // The child's first stone makes the child side 1; the computer answers after 3 s.
    Click(4, 4);
    EXPECT_EQ(Position().Cell(4, 4), 1);
    EXPECT_EQ(Board().mComputerSide, 2);
    EXPECT_EQ(StandIn().StoneAt(4, 4), kGomokuChildStone);
    Step(2900);
    EXPECT_EQ(Position().StonesPlayed(2), 0);
    StepUntilSideToMove(1, 2000);
    EXPECT_EQ(Position().StonesPlayed(2), 1);
    EXPECT_EQ(Position().SideToMove(), 1);

    for (int i = 0; i < 3 && Position().State() != kGomokuGameOver; ++i)
        PlayRound();
    ASSERT_NE(Position().State(), kGomokuGameOver);
    const int32_t played = Position().StonesPlayed(1) + Position().StonesPlayed(2);
    EXPECT_EQ(played, 8);
    const TGomokuPosition before = Position();

    // Leaving with the board saved.
    gSaveAnswer = kSaveAnswerSave;
    ASSERT_TRUE(module->CanLeave());
    module->Deactivate();
    ASSERT_TRUE(Saved());
    module.reset();

    // Opening again restores the record, the stones and the turn; the game goes on.
    module = std::make_unique<gomoku_testing::TStandInGomokuGame>();
    Open();
    ASSERT_NE(module->Board(), nullptr);
    EXPECT_EQ(module->GetLevelRecord()->gameOption, 9);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    EXPECT_EQ(Position().Size(), 9);
    for (int32_t x = 0; x < 9; ++x)
        for (int32_t y = 0; y < 9; ++y) {
            EXPECT_EQ(Position().Cell(x, y), before.Cell(x, y)) << x << "," << y;
            EXPECT_EQ(StandIn().StoneAt(x, y), before.Cell(x, y)) << x << "," << y;
        }
    EXPECT_EQ(Position().SideToMove(), 1);
    EXPECT_EQ(Board().mComputerSide, 2);
    EXPECT_EQ(Board().History()->UndoList().size(), size_t(played));
    ASSERT_NE(module->Advisor(), nullptr);

    PlayRound();
    EXPECT_EQ(Position().StonesPlayed(1) + Position().StonesPlayed(2), played + 2);

    // Leaving without keeping the board: the next visit starts with an empty board and the panel.
    gSaveAnswer = kSaveAnswerLeave;
    ASSERT_TRUE(module->CanLeave());
    module->Deactivate();
    module.reset();
    module = std::make_unique<gomoku_testing::TStandInGomokuGame>();
    Open();
    EXPECT_EQ(module->GetLevelRecord()->gameOption, 9);
    EXPECT_EQ(module->StartState(), kStartStateNoGame);
    EXPECT_EQ(Board().History()->UndoList().size(), 0u);
}

} // namespace
