// The game module asking to save when the child leaves: the prompt's answers mapped and acted on,
// the board suspended around it, the child's agreement remembered, the leave flow handed to the
// board, and the options command.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/stage/ModalPane.h"
#include "framework/DamagedSave.h"
#include "framework/GameModule.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "support/GameModuleFixture.h"
#include "support/ModuleTestBoard.h"

namespace {

using framework_testing::Bytes;
using framework_testing::GameModuleTest;
using framework_testing::kBoardFlagOffset;
using framework_testing::kTestSaveFileName;
using framework_testing::ModuleTestBoard;
using framework_testing::TestGameModule;

// --- Asking to save ---------------------------------------------------------------------------

int32_t gScriptedAnswer = 0;
// The count lives at file scope and carries over from test to test, so a test that checks it sets
// it to zero first.
int32_t gPromptRuns = 0;
// Takes the place of the prompt's modal run: it opens no pane, counts the call and gives back
// whatever the test last put in gScriptedAnswer, so the answer has to be set before the module is
// asked.
int32_t ScriptedPrompt(TGameModule&) {
    ++gPromptRuns;
    return gScriptedAnswer;
}

struct PromptCase {
    std::string name;
    bool modalOpen;
    bool inProgress;
    int32_t answer; // what the prompt's modal run gives
    // PromptToSave's return: 1 lets the leave go on, 0 keeps the child in the game.
    int32_t result;
    // What SaveAnswer() gives afterwards. It is 103 in every row with result 0, and also where no
    // game was in progress and so no answer was taken.
    int32_t saveAnswer;
    // 0 means the file holds the level record without the board's part, 1 that the board's part
    // follows.
    int32_t savedBoardFlag; // -1: nothing saved
};

class GameModulePrompt : public GameModuleTest, public testing::WithParamInterface<PromptCase> {};

TEST_P(GameModulePrompt, MapsTheAnswerAndSavesAsItSays) {
    const PromptCase& c = GetParam();
    gScriptedAnswer = c.answer;
    gPromptRuns = 0;
    ScopedSavePromptRunner runner(ScriptedPrompt);
    // The module's smart pointer owns the board; the raw pointer is kept only to set it up and
    // read its counters while the module still holds it.
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    board->inProgress = c.inProgress ? 1 : 0;
    board->history.moves = {5, 9};
    TContainerPane host(1, nullptr, TRect(0, 0, 100, 100), nullptr);
    TModalPane* modal = nullptr;
    if (c.modalOpen) {
        modal = new TModalPane(&host);
        modal->Open();
        // Without an open modal pane the ModalOpen row would test nothing, so the test stops here
        // if opening did not register one.
        ASSERT_NE(gModalPane, nullptr);
    }

    EXPECT_EQ(module->PromptToSave(), c.result);
    EXPECT_EQ(module->SaveAnswer(), c.saveAnswer);
    // The prompt runs only with a game in progress and no other modal pane. The ModalOpen and
    // NoGameInProgress rows script 102 as well, yet end with results 0 and 1, because that answer
    // is never fetched.
    EXPECT_EQ(gPromptRuns, !c.modalOpen && c.inProgress ? 1 : 0);
    // An open modal pane turns the request down before the board is touched; otherwise the board
    // is suspended once, even when there is no game to ask about.
    EXPECT_EQ(board->suspends, c.modalOpen ? 0 : 1);
    // Each suspend needs its resume whatever the answer, or a child who chose to stay would return
    // to a stopped board.
    EXPECT_EQ(board->resumes, board->suspends);
    if (c.savedBoardFlag < 0) {
        EXPECT_FALSE(Saved());
    } else {
        ASSERT_TRUE(Saved());
        const Bytes bytes = SavedBytes();
        // The flag takes two bytes, so both must be present; the check below reads the low one,
        // which comes first.
        ASSERT_GT(bytes.size(), kBoardFlagOffset + 1);
        EXPECT_EQ(bytes[kBoardFlagOffset], c.savedBoardFlag);
    }
    if (modal)
        modal->Close();
    // The pane must be gone before host, its parent, is destroyed at the end of the scope.
    DeleteClosedModalPanes();
}

// Answers 1 and 2 are turned into 102 and 103, while values outside the known set, such as 3 and
// 104, count as 103. For example, 1 gives result 1, save answer 102 and board flag 1. A row with
// result 0 writes no file.
INSTANTIATE_TEST_SUITE_P(Table, GameModulePrompt,
                         testing::Values(PromptCase{"ModalOpen", true, true, 102, 0, 103, -1},
                                         PromptCase{"NoGameInProgress", false, false, 102, 1, 103, 0},
                                         PromptCase{"EnterMeansSave", false, true, 1, 1, 102, 1},
                                         PromptCase{"EscMeansStay", false, true, 2, 0, 103, -1},
                                         PromptCase{"LoopCouldNotRunMeansStay", false, true, 3, 0, 103, -1},
                                         PromptCase{"LeaveSavesTheRecordOnly", false, true, 101, 1, 101, 0},
                                         PromptCase{"SaveSavesTheBoardToo", false, true, 102, 1, 102, 1},
                                         PromptCase{"Stay", false, true, 103, 0, 103, -1},
                                         PromptCase{"UnknownAnswerMeansStay", false, true, 104, 0, 103, -1}),
                         [](const testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST_F(GameModuleTest, TheSaveWithTheBoardRoundTripsTheBoardsPart) {
    gScriptedAnswer = kSaveAnswerSave;
    ScopedSavePromptRunner runner(ScriptedPrompt);
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    board->inProgress = 1;
    board->history.moves = {5, 9, 11};
    module->record = TLevelRecord{3, 1, 0, 0, 7};
    // PromptToSave writes the file itself once the answer is to save, so no separate SaveGame call
    // is needed.
    ASSERT_EQ(module->PromptToSave(), 1);

    TestGameModule other;
    auto* otherBoard = new ModuleTestBoard(&other);
    other.board.reset(otherBoard);
    other.LoadGame(kTestSaveFileName);
    EXPECT_EQ(other.record, (TLevelRecord{3, 1, 0, 0, 7}));
    EXPECT_EQ(other.loadedBoardFlag, 1);
    EXPECT_EQ(otherBoard->history.moves, (std::vector<int32_t>{5, 9, 11}));
}

// The board's part names the current player; anything but 1 or 2 makes the file damaged, so it
// is set aside and the error passed on.
TEST_F(GameModuleTest, ASavedCurrentPlayerOfThreeIsRefusedAndTheFileSetAside) {
    module->board = std::make_unique<ModuleTestBoard>(module.get());
    // Setting the answer directly skips the prompt; SaveGame goes by it when deciding whether to
    // write the board's part.
    module->SetSaveAnswer(kSaveAnswerSave);
    module->SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName);
    Bytes bytes = SavedBytes();
    // After the board flag: int32 player 1 is the computer, int16 in progress, int16 computer's
    // turn, then the current player.
    const size_t currentPlayer = kBoardFlagOffset + 2 + 4 + 2 + 2;
    ASSERT_GT(bytes.size(), currentPlayer + 1);
    // Confirms that the computed offset, kBoardFlagOffset + 10, really lands on the current player
    // before that byte is changed. If the board's layout changes, the test stops here instead of
    // damaging some other field.
    ASSERT_EQ(bytes[currentPlayer], 1);
    bytes[currentPlayer] = 3;
    platform::SafeSaveBytes(framework_testing::kSavePath, bytes);

    TestGameModule other;
    other.board = std::make_unique<ModuleTestBoard>(&other);
    EXPECT_THROW(other.LoadGame(kTestSaveFileName), TDamagedSaveException);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(platform::ReadWholeFile(framework_testing::kSetAsidePath), bytes);
    // The loading flag has to be cleared even when LoadGame ends in an exception.
    EXPECT_FALSE(other.IsLoading());
}

TEST_F(GameModuleTest, CanLeaveWithoutAUserNeedsNoPrompt) {
    gPromptRuns = 0;
    ScopedSavePromptRunner runner(ScriptedPrompt);
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    // With a game in progress the prompt would normally run, so the missing user is what keeps it
    // away.
    board->inProgress = 1;
    user.SetSignedIn(false);
    EXPECT_TRUE(module->CanLeave());
    EXPECT_EQ(gPromptRuns, 0);
    EXPECT_FALSE(Saved());
}

TEST_F(GameModuleTest, CanLeaveAsksOnceAndRemembersTheChildAgreed) {
    gPromptRuns = 0;
    ScopedSavePromptRunner runner(ScriptedPrompt);
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    board->inProgress = 1;

    gScriptedAnswer = kSaveAnswerStay;
    EXPECT_FALSE(module->CanLeave());
    EXPECT_TRUE(module->AsksBeforeLeaving());

    gScriptedAnswer = kSaveAnswerLeave;
    EXPECT_TRUE(module->CanLeave());
    EXPECT_FALSE(module->AsksBeforeLeaving());
    EXPECT_EQ(gPromptRuns, 2);
    // The scripted answer is still there to be taken, but the agreement is remembered: the call
    // succeeds and the count stays at 2.
    EXPECT_TRUE(module->CanLeave());
    EXPECT_EQ(gPromptRuns, 2);
}

TEST_F(GameModuleTest, CanLeaveRefusesWhileAModalPaneIsOpen) {
    gPromptRuns = 0;
    ScopedSavePromptRunner runner(ScriptedPrompt);
    module->board = std::make_unique<ModuleTestBoard>(module.get());
    TContainerPane host(1, nullptr, TRect(0, 0, 100, 100), nullptr);
    auto* modal = new TModalPane(&host);
    modal->Open();
    EXPECT_FALSE(module->CanLeave());
    EXPECT_EQ(gPromptRuns, 0);
    modal->Close();
    DeleteClosedModalPanes();
}

TEST_F(GameModuleTest, RequestLeaveSetsTheBoardsCommandOnlyWhenTheChildAgrees) {
    ScopedSavePromptRunner runner(ScriptedPrompt);
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    board->inProgress = 1;

    gScriptedAnswer = kSaveAnswerStay;
    module->RequestLeave(2);
    EXPECT_EQ(board->mDeferredCommand, 0);
    EXPECT_EQ(board->gameStateEvents, 0);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    EXPECT_TRUE(module->AsksBeforeLeaving());

    // An earlier refusal leaves nothing behind that blocks a second request.
    gScriptedAnswer = kSaveAnswerSave;
    module->RequestLeave(2);
    EXPECT_EQ(board->mDeferredCommand, 2);
    EXPECT_EQ(board->gameStateEvents, 1);
    // The leave must already be marked as pending when the board receives the game-state event, so
    // that its handler can see it.
    EXPECT_EQ(board->leavePendingAtEvent, 1);
    EXPECT_EQ(board->IsLeavePending(), 1);
    EXPECT_EQ(module->StartState(), kStartStatePending);
    EXPECT_FALSE(module->AsksBeforeLeaving());
}

TEST_F(GameModuleTest, TheOptionsCommandSuspendsTheBoardAndShowsThePanel) {
    auto* board = new ModuleTestBoard(module.get());
    module->board.reset(board);
    EXPECT_EQ(module->OnCommand(int32_t(kOptionsPanelCommand), 0), 1);
    EXPECT_EQ(board->suspends, 1);
    EXPECT_EQ(module->optionsShown, 1);
    // A command the module does not know returns 0, against 1 for the one it handled.
    EXPECT_EQ(module->OnCommand(12345, 0), 0);
}

} // namespace
