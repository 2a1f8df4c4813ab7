// The Gomoku module's saved game TSQGom.SAV: the bytes of a saved game, damaged files (nothing of
// them is kept), another format (kept, the screen opens as on a first visit), sizes the scenes
// cannot draw, and the characters' places per level group and board size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/Characters.h"
#include "framework/DamagedSave.h"
#include "framework/GameModule.h"
#include "framework/tests/support/DamagedSaveReports.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuHistory.h"
#include "platform/base/Exceptions.h"
#include "support/GomokuModuleFixture.h"

namespace {

using gomoku_testing::Bytes;
using gomoku_testing::GomokuModuleTest;
using gomoku_testing::kGomokuSavePath;

int32_t SaveWithBoard(TGameModule&) { return kSaveAnswerSave; }

void Put16(Bytes& b, int32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(uint32_t(v) >> 8));
}
void Put32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

struct TRecordBytes {
    int32_t x, y, kind, player;
};

// A two-player save of level `level` on `size` lines: the board in progress with player 2 to move.
Bytes TwoPlayerSave(int32_t count, const std::vector<TRecordBytes>& records, int32_t level = 1, int32_t size = 9,
                    int32_t format = 1) {
    Bytes b{1, 0, 2, 0, 100, 0};
    Put16(b, format);
    b.insert(b.end(), {0x55, 0x4B, 0x4D, 0x47}); // 'GMKU'
    Put16(b, 0);                                 // first option
    Put16(b, 1);                                 // two players
    Put16(b, level);
    Put16(b, size);
    Put16(b, 0); // result bits
    Put16(b, 1); // has board
    Put32(b, 0); // player 1 is not the computer
    Put16(b, 1); // in progress
    Put16(b, 0); // not the computer's turn
    Put16(b, 2); // player 2 to move
    Put32(b, count);
    for (const TRecordBytes& r : records) {
        Put32(b, r.x);
        Put32(b, r.y);
        Put32(b, r.kind);
        Put32(b, r.player);
    }
    Put16(b, 0); // no advisor
    return b;
}

const std::vector<TRecordBytes> kThreeStones{{4, 4, 1, 1}, {5, 5, 1, 2}, {3, 3, 1, 1}};

TEST_F(GomokuModuleTest, TwoPlayerSaveBytes) {
    const ScopedSavePromptRunner answers(&SaveWithBoard);
    Open();
    Choose(TLevelRecord{1, 0, 0, 1, 9});
    Click(4, 4);
    Click(5, 5);
    Click(3, 3);
    ASSERT_TRUE(module->CanLeave());
    EXPECT_EQ(SavedBytes(), TwoPlayerSave(3, kThreeStones));
}

TEST_F(GomokuModuleTest, ATwoPlayerSaveLoadsItsStonesAndTurn) {
    platform::SafeSaveBytes(kGomokuSavePath, TwoPlayerSave(3, kThreeStones));
    Open();
    ASSERT_NE(module->Board(), nullptr);
    EXPECT_EQ(module->Advisor(), nullptr);
    EXPECT_EQ(*module->GetLevelRecord(), (TLevelRecord{1, 0, 0, 1, 9}));
    EXPECT_EQ(Position().Cell(4, 4), 1);
    EXPECT_EQ(Position().Cell(5, 5), 2);
    EXPECT_EQ(Position().Cell(3, 3), 1);
    EXPECT_EQ(Position().SideToMove(), 2);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
    EXPECT_EQ(StandIn().StoneAt(5, 5), kGomokuOpponentStone);
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    // Loaded stones complete no behaviour and leave nothing running.
    EXPECT_EQ(StandIn().RunningAnimations(), 0);
    EXPECT_EQ(StandIn().DeferredBehavior(), kGomokuNoBehavior);
}

// A format the module does not know: the file stays and the screen opens as on a first visit.
TEST_F(GomokuModuleTest, AnotherFormatIsKeptAndIgnored) {
    platform::SafeSaveBytes(kGomokuSavePath, TwoPlayerSave(3, kThreeStones, 1, 9, 2));
    Open();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(module->StartState(), kStartStateNoGame);
    EXPECT_EQ(*module->GetLevelRecord(), (TLevelRecord{1, 0, 0, 0, 12}));
    EXPECT_EQ(Board().History()->UndoList().size(), 0u);
}

struct DamagedCase {
    std::string name;
    Bytes bytes;
    std::string told; // the reading's error as the grown-up reads it
};

class GomokuDamagedSave : public GomokuModuleTest, public testing::WithParamInterface<DamagedCase> {};

// Read over an open screen: the file goes aside, the error says why in plain words, and nothing of
// it stays — no board or advisor made from it, the level record and the position as they were, no
// stone shown.
TEST_P(GomokuDamagedSave, KeepsNothingOfTheFile) {
    Open();
    const TGomokuBoard* before = module->Board();
    const TLevelRecord record = *module->GetLevelRecord();
    const int32_t size = Position().Size();
    platform::SafeSaveBytes(kGomokuSavePath, GetParam().bytes);
    try {
        module->LoadGame(kGomokuSaveFileName);
        ADD_FAILURE() << "a damaged file was read";
    } catch (const TDamagedSaveException& e) {
        EXPECT_EQ(e.Reason(), GetParam().told);
    }
    EXPECT_FALSE(Saved());
    EXPECT_EQ(platform::ReadWholeFile(framework_testing::DamagedSaveReports::SetAsidePath(kGomokuSavePath)), GetParam().bytes);
    EXPECT_TRUE(module->Board() == nullptr || module->Board() == before);
    EXPECT_EQ(module->Advisor(), nullptr);
    EXPECT_EQ(*module->GetLevelRecord(), record);
    EXPECT_EQ(Position().Size(), size);
    EXPECT_EQ(Position().StonesPlayed(1) + Position().StonesPlayed(2), 0);
    if (TGomokuStandInScene* scene = Controller().StandInScene()) {
        EXPECT_EQ(scene->StoneCount(), 0);
    }
}

std::vector<TRecordBytes> With(std::vector<TRecordBytes> records, size_t index, TRecordBytes record) {
    records[index] = record;
    return records;
}

Bytes CutTo(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

using framework_testing::kToldCutShort;
using framework_testing::kToldNotASavedGame;
using framework_testing::kToldRefusedValue;

INSTANTIATE_TEST_SUITE_P(
    Table, GomokuDamagedSave,
    testing::Values(DamagedCase{"RandomBytes", framework_testing::NoiseBytes(80, 30), kToldNotASavedGame},
                    DamagedCase{"CutInTheModuleData", CutTo(TwoPlayerSave(3, kThreeStones), 20), kToldCutShort},
                    DamagedCase{"CutInAMove", CutTo(TwoPlayerSave(3, kThreeStones), 70), kToldCutShort},
                    DamagedCase{"NegativeCount", TwoPlayerSave(-1, {}), kToldRefusedValue},
                    DamagedCase{"CountPastTheEnd", TwoPlayerSave(4, kThreeStones), kToldCutShort},
                    DamagedCase{"CountPastTheBoard", TwoPlayerSave(82, kThreeStones), kToldRefusedValue},
                    DamagedCase{"XOffTheBoard", TwoPlayerSave(3, With(kThreeStones, 2, {9, 3, 1, 1})), kToldRefusedValue},
                    DamagedCase{"NegativeY", TwoPlayerSave(3, With(kThreeStones, 2, {3, -1, 1, 1})), kToldRefusedValue},
                    DamagedCase{"KindTwo", TwoPlayerSave(3, With(kThreeStones, 2, {3, 3, 2, 1})), kToldRefusedValue},
                    DamagedCase{"PlayerZero", TwoPlayerSave(3, With(kThreeStones, 2, {3, 3, 1, 0})), kToldRefusedValue},
                    DamagedCase{"ADuplicate", TwoPlayerSave(3, With(kThreeStones, 2, {4, 4, 1, 1})), kToldRefusedValue},
                    DamagedCase{"TheWrongSide", TwoPlayerSave(3, With(kThreeStones, 2, {3, 3, 1, 2})), kToldRefusedValue},
                    DamagedCase{"LevelZero", TwoPlayerSave(3, kThreeStones, 0), kToldRefusedValue},
                    DamagedCase{"LevelEleven", TwoPlayerSave(3, kThreeStones, 11), kToldRefusedValue}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Opening the screen over a damaged file opens it as on a first visit, keeps the file aside as
// TSQGom.BAD and, once the screen stands, says why it could not be read and where it went; also when
// the module data was read whole. The second damaged file goes to TSQGom-2.BAD and the first stays.
TEST_F(GomokuModuleTest, ADamagedFileIsSetAsideAndTheScreenOpensAsOnAFirstVisit) {
    Bytes noAdvisorFlag = TwoPlayerSave(3, kThreeStones);
    noAdvisorFlag.resize(noAdvisorFlag.size() - 2);
    const struct {
        Bytes bytes;
        std::string told;
    } files[] = {{TwoPlayerSave(3, With(kThreeStones, 1, {4, 4, 1, 2})), framework_testing::kToldRefusedValue},
                 {noAdvisorFlag, framework_testing::kToldCutShort}};
    for (int n = 1; n <= 2; ++n) {
        const Bytes& bytes = files[n - 1].bytes;
        framework_testing::DamagedSaveReports reports;
        platform::SafeSaveBytes(kGomokuSavePath, bytes);
        if (module->IsActive())
            module->Deactivate();
        module = std::make_unique<gomoku_testing::TStandInGomokuGame>();
        Open();
        EXPECT_FALSE(Saved());
        const std::string aside = reports.SetAsidePath(kGomokuSavePath, n);
        EXPECT_EQ(platform::ReadWholeFile(aside), bytes);
        EXPECT_EQ(platform::ReadWholeFile(reports.SetAsidePath(kGomokuSavePath)), files[0].bytes) << "the first stays";
        EXPECT_EQ(module->StartState(), kStartStateNoGame);
        ASSERT_NE(module->Board(), nullptr);
        EXPECT_EQ(module->GetLevelRecord()->level, 1);
        EXPECT_EQ(Position().StonesPlayed(1) + Position().StonesPlayed(2), 0);
        if (TGomokuStandInScene* scene = Controller().StandInScene()) {
            EXPECT_EQ(scene->StoneCount(), 0);
        }
        EXPECT_EQ(reports.Take(), std::vector<std::string>{reports.Told(files[n - 1].told, aside)});
    }
}

// A size the scenes cannot draw becomes 16 in the record itself, whether loaded or chosen.
TEST_F(GomokuModuleTest, SizesOutsideNineToEighteenBecomeSixteen) {
    platform::SafeSaveBytes(kGomokuSavePath, TwoPlayerSave(3, kThreeStones, 1, 19));
    Open();
    EXPECT_EQ(module->GetLevelRecord()->gameOption, 16);
    EXPECT_EQ(Position().Size(), 16);
    EXPECT_EQ(StandIn().Size(), 16);
    EXPECT_EQ(Position().Cell(5, 5), 2);

    for (int32_t chosen : {5, 8, 19, 0}) {
        module->ApplyOptions(TLevelRecord{2, 0, 0, 0, chosen});
        EXPECT_EQ(module->GetLevelRecord()->gameOption, 16) << chosen;
        EXPECT_EQ(Position().Size(), 16) << chosen;
    }
    module->ApplyOptions(TLevelRecord{2, 0, 0, 0, 13});
    EXPECT_EQ(Position().Size(), 13);
}

TEST_F(GomokuModuleTest, ApplyingOptionsRestartsTheBoardAndMakesTheAdvisorForOnePlayer) {
    Open();
    module->ApplyOptions(TLevelRecord{4, 0x0F, 1, 0, 10});
    EXPECT_EQ(*module->GetLevelRecord(), (TLevelRecord{4, 7, 1, 0, 10}));
    EXPECT_EQ(module->StartState(), kStartStatePending);
    ASSERT_NE(module->Advisor(), nullptr);
    EXPECT_EQ(module->Advisor()->Level(), 4);
    EXPECT_EQ(Board().Record(), *module->GetLevelRecord());
    EXPECT_EQ(Board().mPlayerCount, 1);
    module->ApplyOptions(TLevelRecord{4, 0, 0, 1, 10});
    EXPECT_EQ(module->Advisor(), nullptr);
    EXPECT_EQ(Board().mPlayerCount, 2);
}

// ---- Characters -----------------------------------------------------------------------------

TEST_F(GomokuModuleTest, CharactersStandClearOfEveryBoardSize) {
    //                              N = 9   10  11  12  13  14  15  16  17  18
    const int32_t samuraiDx[] = {0, -1, 1, -3, 0, -1, -1, 0, 0, -1};
    const int32_t monkeyDyLow[] = {0, 0, -1, -2, 0, 0, -9, 0, -6, 0};
    const int32_t monkeyDyMid[] = {-6, -6, -8, -5, -5, -5, -6, -6, -6, -6};
    TLevelRecord& record = *module->GetLevelRecord();
    for (int32_t n = 9; n <= 18; ++n) {
        const size_t i = size_t(n - 9);
        record.gameOption = n;
        TCharacterPlacements wanted;

        record.level = 3;
        module->ListCharacters(wanted);
        ASSERT_EQ(wanted.size(), 2u);
        EXPECT_EQ(wanted[kGomokuSamurai].animId, 24014);
        EXPECT_EQ(wanted[kGomokuSamurai].x, samuraiDx[i]) << n;
        EXPECT_EQ(wanted[kGomokuSamurai].y, 0);
        EXPECT_EQ(wanted[kGomokuMonkey].animId, 25023);
        EXPECT_EQ(wanted[kGomokuMonkey].pose, 2);
        EXPECT_EQ(wanted[kGomokuMonkey].y, monkeyDyLow[i]) << n;

        record.level = 7;
        module->ListCharacters(wanted);
        ASSERT_EQ(wanted.size(), 2u);
        EXPECT_EQ(wanted[kGomokuGeisha].animId, 26014);
        EXPECT_EQ(wanted[kGomokuGeisha].x, 0);
        EXPECT_EQ(wanted[kGomokuMonkey].y, monkeyDyMid[i]) << n;

        record.level = 10;
        module->ListCharacters(wanted);
        ASSERT_EQ(wanted.size(), 2u);
        EXPECT_EQ(wanted[kGomokuDragon].animId, 27007);
        EXPECT_EQ(wanted[kGomokuDragon].allowedPoseMask, 1u);
        EXPECT_EQ(wanted[kGomokuTurtleAndFrog].animId, 28010);
        EXPECT_EQ(wanted[kGomokuTurtleAndFrog].x, 0);
        EXPECT_EQ(wanted[kGomokuTurtleAndFrog].y, 0);
    }
    EXPECT_EQ(GomokuMonkeyDy(7, 8), 0);
    EXPECT_EQ(GomokuMonkeyDy(7, 19), 0);
}

TEST_F(GomokuModuleTest, CharactersAreOpponentsAndBystanders) {
    Open();
    for (int32_t type : {kGomokuSamurai, kGomokuGeisha, kGomokuDragon})
        EXPECT_NE(dynamic_cast<COpponentVIN*>(module->CreateCharacter(type).get()), nullptr) << type;
    for (int32_t type : {kGomokuMonkey, kGomokuTurtleAndFrog})
        EXPECT_NE(dynamic_cast<CBystanderVIN*>(module->CreateCharacter(type).get()), nullptr) << type;
    EXPECT_NE(module->FindCharacter(kGomokuSamurai), nullptr);
    EXPECT_NE(module->FindCharacter(kGomokuMonkey), nullptr);
}

} // namespace
