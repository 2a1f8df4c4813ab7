// The 'MANC' module: its constant answers, the characters of each level group, the opening event
// by what the saved game held, and new games that build a scene only for another level group.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/VIN.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_game_test {

using mancala_test::MancalaScreen;

// Drives the whole module through the screen fixture and checks what shows on the outside:
// constants, characters, queued events and the pane's log. Open brings the module up, and its
// opening event depends on whether a saved game was found; Confirm(level, stones) then starts a
// game, with a third argument of 1 for two players. The helpers copy ids out of the live queue and
// character map without changing them, so a test that wants only later events has to flush the
// queue itself.
class MancalaGameTest : public MancalaScreen {
protected:
    std::vector<int32_t> QueuedIds() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < game->GetVOM()->Queue().Count(); ++i)
            ids.push_back(game->GetVOM()->Queue().At(i)->mId);
        return ids;
    }
    std::vector<int32_t> CharacterTypes() {
        std::vector<int32_t> types;
        for (const auto& [type, vin] : game->Characters())
            types.push_back(type);
        return types;
    }
};

TEST_F(MancalaGameTest, ConstantAnswers) {
    TMancalaGame& m = Open();
    EXPECT_EQ(m.GetName(), "Mancala");
    EXPECT_EQ(m.Code(), uint32_t('MANC'));
    EXPECT_EQ(m.RulesMovieId(), 23600);
    EXPECT_EQ(m.SecondMovieId(), 23500);
    EXPECT_EQ(m.GetMaxLevel(), 10);
    EXPECT_EQ(m.GetGameIndex(), 1);
    EXPECT_EQ(m.GetButtonPictureBase(), 23000);
    EXPECT_EQ(m.GetMoviePromptBase(), 23000);
    EXPECT_EQ(m.GetTeachingTableBase(), 23200);
    EXPECT_EQ(m.GetSaveFileName(), "TSQMan.SAV");
    ASSERT_NE(m.Palette(), nullptr); // palette 17000 of the library
    EXPECT_EQ(*m.GetLevelRecord(), (TLevelRecord{1, 0, 0, 0, 3}));
}

TEST_F(MancalaGameTest, CharactersByLevelGroup) {
    Open();
    EXPECT_EQ(CharacterTypes(), (std::vector<int32_t>{12, 13}));
    TCharacterPlacements wanted;
    game->ListCharacters(wanted);
    EXPECT_EQ(wanted[13].y, -32);
    Confirm(7, 3);
    EXPECT_EQ(CharacterTypes(), (std::vector<int32_t>{13, 14}));
    // The same map is passed again, so the -32 the first call left for character 13 has to be
    // replaced by 0 at level 7.
    game->ListCharacters(wanted);
    EXPECT_EQ(wanted[13].y, 0);
    Confirm(9, 3);
    EXPECT_EQ(CharacterTypes(), (std::vector<int32_t>{15, 16}));
    EXPECT_EQ(game->FindCharacter(15)->OverlayPicture(), 22191);
    EXPECT_EQ(game->FindCharacter(16)->OverlayPicture(), 22192);
    EXPECT_EQ(game->FindCharacter(15)->GetVINId(), 15);
}

TEST_F(MancalaGameTest, ANewGameBuildsASceneOnlyForAnotherLevelGroup) {
    Open();
    EXPECT_EQ(Pane().SceneGroup(), 1);
    // The log is compared whole, so lines written while opening have to go first. Level 4 stays in
    // scene group 1 and logs only its stones; level 6 belongs to group 2 and logs the scene as
    // well.
    Pane().ClearLog();
    Confirm(4, 5);
    EXPECT_EQ(Pane().Log(), std::vector<std::string>{"stones 5"});
    Pane().ClearLog();
    Confirm(6, 7);
    EXPECT_EQ(Pane().Log(), std::vector<std::string>{"scene 2 stones 7"});
    EXPECT_EQ(Board().Level(), 6);
    EXPECT_EQ(Board().OptionsLevel(), 6);
    EXPECT_EQ(game->StartState(), kStartStatePlaying);
}

TEST_F(MancalaGameTest, OpeningAndNewGameEvents) {
    Open();
    EXPECT_EQ(QueuedIds(), std::vector<int32_t>{kEMNoGame});
    game->GetVOM()->Flush();
    Confirm(1, 3);
    const std::vector<int32_t> greeted = QueuedIds();
    // The greeting has to be queued exactly once; other events may stand beside it.
    EXPECT_EQ(std::count(greeted.begin(), greeted.end(), kSGGreeting), 1);
    game->GetVOM()->Flush();
    Confirm(1, 3, 1);
    EXPECT_EQ(game->Advisor(), nullptr);
    const std::vector<int32_t> ids = QueuedIds();
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), kCM2PTurnCompletePlayer2) != ids.end());
}

TEST_F(MancalaGameTest, ASavedOnePlayerGameReopensOnTheTurnItWasLeftAt) {
    Open();
    Confirm(1, 3);
    // The three stones of pit 2 land in pits 3, 4 and 5, short of the store, so the turn passes.
    Pane().JudgeClick(2); // the computer is to move
    game->SetSaveAnswer(kSaveAnswerSave);
    game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
    Close();
    Open();
    EXPECT_EQ(QueuedIds(), std::vector<int32_t>{kEMOppTurn});
    ASSERT_NE(game->Advisor(), nullptr);
    // A fresh deal of 3 stones would show 3 in this pit; 0 is the pit emptied before the save.
    EXPECT_EQ(game->Advisor()->After().Count(2), 0); // attached to the loaded position
    EXPECT_EQ(game->StartState(), kStartStatePlaying);
}

} // namespace mancala_game_test
