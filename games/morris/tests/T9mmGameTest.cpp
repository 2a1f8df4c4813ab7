// The Morris game module: its saved game byte for byte, damaged saves that leave nothing behind, a
// save of another format kept, a save without the board, the characters of each level range and
// the options panel's choices.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entities/EnumIds.h"
#include "framework/Teacher.h"
#include "framework/tests/support/DamagedSaveReports.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::kMorrisSavePath;
using morris_test::MorrisModuleTest;
using Bytes = std::vector<uint8_t>;

// Low byte first, and any bits above the sixteenth are dropped: 100 becomes 64 00.
void Put16(Bytes& b, int32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The value goes through uint32_t before the shift, so a negative count keeps its bit pattern: -1
// is written as FF FF FF FF.
void Put32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// One move of the history as the save stores it: four 32-bit values in this order, 16 bytes a
// move.
struct Entry {
    int32_t from, to, phase, player;
};

// A whole TSQ9mm.SAV: header, version, the module data with a board and the given history, and
// no advisor part.
Bytes SaveFile(int16_t level, int32_t count, const std::vector<Entry>& entries, int16_t twoPlayer = 1, uint16_t format = 1) {
    // The offsets matter to the tests that cut the file. Everything up to and including the count
    // takes 38 bytes, each move 16 and the closing flag 2, so a save with two moves is 72 bytes
    // long.
    Bytes b{0x01, 0x00, 0x02, 0x00};
    Put16(b, 100);
    Put16(b, format);
    b.insert(b.end(), {0x20, 0x6D, 0x6D, 0x39}); // '9mm '
    Put16(b, 1);                                 // first option
    Put16(b, 0);                                 // flying
    Put16(b, twoPlayer);
    Put16(b, level);
    Put16(b, 0); // result bits
    Put16(b, 1); // has board
    Put32(b, 0); // player 1 is not the computer
    Put16(b, 1); // in progress
    Put16(b, 0); // computer's turn
    Put16(b, 1); // current player
    // The count is a parameter of its own and not entries.size(), so that a test can claim -1 or 3
    // moves while the file carries none or two.
    Put32(b, count);
    for (const Entry& e : entries) {
        Put32(b, e.from);
        Put32(b, e.to);
        Put32(b, e.phase);
        Put32(b, e.player);
    }
    Put16(b, 0); // no advisor counts
    return b;
}

// A legal opening: player 1 places a man from the hand on point 0, then player 2 on point 8. No
// mill arises, so player 1 is to place again.
const std::vector<Entry> kTwoMoves = {{k9mmHand1, 0, 0, 1}, {k9mmHand2, 8, 0, 2}};

// Fixture for tests that put a file on disk and then look at what the module makes of it. The file
// has to be written before Open(), because the expectations straight after Open() already depend
// on what was read.
class T9mmGameTest : public MorrisModuleTest {
protected:
    // The outer folder comes first because CreateDirectory does not create missing parents. Its
    // result is ignored, since on later calls the folders already exist.
    void WriteSave(const Bytes& bytes) {
        CreateDirectory("C:\\TSQ", nullptr);
        CreateDirectory(morris_test::kMorrisFolder, nullptr);
        platform::SafeSaveBytes(kMorrisSavePath, bytes);
    }
    // The screen as on a first visit: level 1, an empty board, no men, the options asked for.
    void ExpectFirstVisit() {
        EXPECT_EQ(module->HasBoard(), 0);
        EXPECT_EQ(module->GetLevelRecord()->level, 1);
        EXPECT_EQ(module->GetLevelRecord()->twoPlayer, 0);
        EXPECT_EQ(Position().GetHand(1), 9);
        EXPECT_EQ(Position().GetHand(2), 9);
        EXPECT_TRUE(Board().History()->UndoList().empty());
        EXPECT_EQ(Board().mPlayersCreated, 0);
        for (int32_t p = 0; p < k9mmPointCount; ++p)
            EXPECT_EQ(Pane().SceneOwner(p), 0);
        EXPECT_EQ(module->StartState(), kStartStateNoGame);
        EXPECT_EQ(Board().mDeferredCommand, kBoardCommandOptions);
    }
};

// The arguments of StartGame are the level, two players, flying and the first option, so this game
// has the same settings as SaveFile(3, ...) with its defaults. One move by each side then gives
// the history of kTwoMoves.
TEST_F(T9mmGameTest, TheSavedGameHoldsTheOptionsTheBoardAndTheMovesByteForByte) {
    Open();
    StartGame(3, 1, 0, 1);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand2, 8, 0)), 1);
    // The answer has to be set before SaveGame, which uses it to decide whether the board goes
    // into the file. With kSaveAnswerLeave the board is left out and the options are still stored.
    module->SetSaveAnswer(kSaveAnswerSave);
    module->SaveGame(kSavedGameCreator, kSavedGameType, k9mmSaveFileName);
    // Comparing the whole vector also catches a wrong field width or an extra byte at the end,
    // which reading the file back with the same code could miss.
    EXPECT_EQ(platform::ReadWholeFile(kMorrisSavePath), SaveFile(3, 2, kTwoMoves));
}

// The counterpart of the test above: the bytes come from SaveFile and not from SaveGame, so
// reading is checked independently of writing. The two moves must show up in the position, in the
// scene and in the teacher's state alike.
TEST_F(T9mmGameTest, ASaveReadsBackIntoTheSameGame) {
    WriteSave(SaveFile(3, 2, kTwoMoves));
    Open();
    EXPECT_EQ(module->HasBoard(), 1);
    EXPECT_EQ(module->GetLevelRecord()->level, 3);
    EXPECT_EQ(module->GetLevelRecord()->twoPlayer, 1);
    EXPECT_EQ(module->GetLevelRecord()->firstOption, 1);
    EXPECT_EQ(Position().GetLocation(0), 1);
    EXPECT_EQ(Position().GetLocation(8), 2);
    EXPECT_EQ(Position().GetState(), k9mmPlayer1Place);
    EXPECT_EQ(Pane().SceneOwner(0), 1);
    EXPECT_EQ(Pane().SceneOwner(8), 2);
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherPlayer1Places);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    // The state is right as soon as Open() returns, but the turn event is looked for after the
    // game has run on for a while.
    Run(300);
    EXPECT_TRUE(recorder->Saw(kEM2PPlayer1Turn));
}

// One damaged file, with its name for the trace and the error text expected in the report.
struct DamagedRow {
    const char* name;
    Bytes bytes;
    std::string told; // the reading's error as the grown-up reads it
};

// Once the screen stands the grown-up is told that the saved game could not be read, the reading's
// own error and where the file went: the first damaged file to TSQ9mm.BAD, every later one to the
// next free number, and none of the earlier ones replaced.
TEST_F(T9mmGameTest, ADamagedSaveLeavesNothingBehindAndIsSetAside) {
    using framework_testing::kToldCutShort;
    using framework_testing::kToldNotASavedGame;
    using framework_testing::kToldRefusedValue;
    // 72 bytes become 70. Both moves are intact and just the closing flag is missing, so the
    // failure comes when the board data has already been read and has to be dropped again.
    Bytes noAdvisorFlag = SaveFile(3, 2, kTwoMoves);
    noAdvisorFlag.resize(noAdvisorFlag.size() - 2); // the whole module data was read
    Bytes cutTo40 = SaveFile(3, 2, kTwoMoves);
    cutTo40.resize(40); // inside the first move
    // The cut file must stay first, since rows[0] is what the first set-aside file is compared
    // with on each pass. "n past the end" claims three moves, but after two only 2 bytes remain
    // where a move needs 16. In "illegal order" each entry is within range by itself; it is
    // refused because player 2 cannot open the game. Levels 0 and 11 lie just outside 1 to 10.
    const DamagedRow rows[] = {
        {"cut to 40 bytes", cutTo40, kToldCutShort},
        {"80 random bytes", framework_testing::NoiseBytes(80, 9), kToldNotASavedGame},
        {"no advisor flag", noAdvisorFlag, kToldCutShort},
        {"n is -1", SaveFile(3, -1, {}), kToldRefusedValue},
        {"n past the end", SaveFile(3, 3, kTwoMoves), kToldCutShort},
        {"from 29", SaveFile(3, 2, {{29, 0, 0, 1}, {k9mmHand2, 8, 0, 2}}), kToldRefusedValue},
        {"to 29", SaveFile(3, 2, {{k9mmHand1, 29, 0, 1}, {k9mmHand2, 8, 0, 2}}), kToldRefusedValue},
        {"phase 1", SaveFile(3, 2, {{k9mmHand1, 0, 1, 1}, {k9mmHand2, 8, 0, 2}}), kToldRefusedValue},
        {"player 3", SaveFile(3, 2, {{k9mmHand1, 0, 0, 3}, {k9mmHand2, 8, 0, 2}}), kToldRefusedValue},
        {"illegal order", SaveFile(3, 2, {{k9mmHand2, 8, 0, 2}, {k9mmHand1, 0, 0, 1}}), kToldRefusedValue},
        {"level 11", SaveFile(11, 2, kTwoMoves), kToldRefusedValue},
        {"level 0", SaveFile(0, 2, kTwoMoves), kToldRefusedValue},
    };
    int number = 0;
    for (const DamagedRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Raised before use, so the first row asks for set-aside number 1. The files set aside by
        // earlier rows stay on disk, which is what makes the number grow.
        ++number;
        // Made anew for each row and before Open(), so that Take() below yields the one report of
        // this row.
        framework_testing::DamagedSaveReports reports;
        WriteSave(row.bytes);
        Open();
        ExpectFirstVisit();
        EXPECT_FALSE(platform::FileExists(kMorrisSavePath));
        const std::string aside = reports.SetAsidePath(kMorrisSavePath, number);
        EXPECT_EQ(platform::ReadWholeFile(aside), row.bytes);
        EXPECT_EQ(platform::ReadWholeFile(reports.SetAsidePath(kMorrisSavePath)), rows[0].bytes) << "the first stays";
        EXPECT_EQ(reports.Take(), std::vector<std::string>{reports.Told(row.told, aside)});
        Close();
    }
}

// The last argument makes the format 2 instead of 1. Such a file is not treated as damaged: it
// stays at its path, while the screen takes nothing from it.
TEST_F(T9mmGameTest, ASaveOfAnotherFormatIsKeptAndTheScreenOpensAsOnAFirstVisit) {
    WriteSave(SaveFile(3, 2, kTwoMoves, 1, 2));
    Open();
    ExpectFirstVisit();
    EXPECT_TRUE(platform::FileExists(kMorrisSavePath));
}

TEST_F(T9mmGameTest, ASaveWithoutTheBoardRestoresTheOptionsAndStartsEmpty) {
    Open();
    StartGame(7, 0, 1, 1);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    module->SetSaveAnswer(kSaveAnswerLeave);
    module->SaveGame(kSavedGameCreator, kSavedGameType, k9mmSaveFileName);
    // Closing and opening again makes the values below come from the file and not from the module
    // that was just played.
    Close();
    Open();
    EXPECT_EQ(module->HasBoard(), 0);
    EXPECT_EQ(module->GetLevelRecord()->level, 7);
    EXPECT_EQ(module->GetLevelRecord()->gameOption, 1);
    EXPECT_EQ(module->GetLevelRecord()->firstOption, 1);
    EXPECT_EQ(Position().GetHand(1), 9);
    EXPECT_EQ(module->StartState(), kStartStateNoGame);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandOptions);
    EXPECT_EQ(module->GetVOM()->VOMFlag(), 1);
}

struct CharacterRow {
    int16_t level;
    std::vector<int32_t> types;
};

// The rows sit on the edges of the ranges 1 to 5, 6 to 8 and 9 to 10. The vectors are compared in
// the order in which Characters() yields its entries, so that order counts too.
TEST_F(T9mmGameTest, EachLevelRangeHasItsCharacters) {
    Open();
    const CharacterRow rows[] = {
        {1, {k9mmMaiden, k9mmAlbatross}}, {5, {k9mmMaiden, k9mmAlbatross}}, {6, {k9mmAlbatross, k9mmViking}},
        {8, {k9mmAlbatross, k9mmViking}}, {9, {k9mmFace, k9mmWooden}},      {10, {k9mmFace, k9mmWooden}},
    };
    for (const CharacterRow& row : rows) {
        SCOPED_TRACE(row.level);
        StartGame(row.level);
        std::vector<int32_t> types;
        for (const auto& [type, vin] : module->Characters())
            types.push_back(type);
        EXPECT_EQ(types, row.types);
    }
    TCharacterPlacements wanted;
    // The loop ended at level 10, so a game at level 2 brings the maiden and the albatross back
    // before their placements are asked for.
    StartGame(2);
    module->ListCharacters(wanted);
    EXPECT_EQ(wanted[k9mmAlbatross].x, -5);
    EXPECT_EQ(wanted[k9mmAlbatross].y, 105);
    EXPECT_EQ(wanted[k9mmMaiden].x, 20000);
}

TEST_F(T9mmGameTest, ChangingOnlyTheFlyingOptionKeepsTheLevelAndTheCharacters) {
    Open();
    StartGame(3);
    // Addresses are kept, not types: equal pointers after the second start show that the same
    // objects are still in use, not new ones of the same kind.
    const CVIN* albatross = module->FindCharacter(k9mmAlbatross);
    const CVIN* maiden = module->FindCharacter(k9mmMaiden);
    const int32_t scenes = Pane().scenesCreated;
    StartGame(3, 0, 1);
    EXPECT_EQ(module->FindCharacter(k9mmAlbatross), albatross);
    EXPECT_EQ(module->FindCharacter(k9mmMaiden), maiden);
    EXPECT_EQ(Pane().scenesCreated, scenes) << "the same scene serves";
    EXPECT_EQ(Pane().lostPilesCleared, 2);
    EXPECT_EQ(Position().GetFlyingAllowed(), 1);
    EXPECT_EQ(module->GetLevelRecord()->level, 3);
    // Another level range needs another scene.
    StartGame(6);
    EXPECT_EQ(Pane().scenesCreated, scenes + 1);
}

TEST_F(T9mmGameTest, TheOptionsRestartTheGameWithNineMenAndTheResultHistoryOnly) {
    Open();
    StartGame(2);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    TLevelRecord record;
    record.level = 4;
    // Four bits are set, but only the lowest three may survive: 15 has to become 7.
    record.resultBits = 0x0F;
    record.gameOption = 1;
    module->ApplyOptions(record);
    EXPECT_EQ(module->GetLevelRecord()->resultBits, 7);
    EXPECT_EQ(module->GetLevelRecord()->level, 4);
    EXPECT_EQ(module->StartState(), kStartStatePending);
    EXPECT_EQ(Position().GetMenPerSide(), 9);
    EXPECT_EQ(Position().GetFlyingAllowed(), 1);
    EXPECT_EQ(Position().GetHand(1), 9);
    // At this point the old game is gone and the new one has not begun: there are no players and
    // no driver, and the start is pending until the steps below.
    EXPECT_EQ(Board().mPlayersCreated, 0);
    EXPECT_EQ(Board().Driver(), nullptr);
    EXPECT_EQ(Board().LevelRecord().level, 4);
    // The clear-board behaviour then leads to the new game once the characters are idle.
    Board().NewEvent(CVOMPlainEvent(kEMNoGame, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorClearBoard);
    Board().OnVOMBusyChanged(kVOMStateIdle);
    Run(200);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
}

} // namespace
