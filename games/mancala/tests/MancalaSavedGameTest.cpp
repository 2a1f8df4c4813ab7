// TSQMan.SAV: the bytes the screen writes, and what it makes of files it reads back: another
// version, a file without the board, a stones option out of range, and damaged content of every
// kind the history and the module data can hold, none of which may leave a board, an advisor or a
// level change behind.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/tests/support/DamagedSaveReports.h"
#include "platform/machine/DiskFile.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_saved_game_test {

using framework_testing::Bytes;
using mancala_test::kMancalaSavePath;
using mancala_test::MancalaScreen;

void Put16(Bytes& b, int32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(uint32_t(v) >> 8));
}
void Put32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

struct Entry {
    int32_t pit, kind, player, stones, storeBefore, captured;
};

// Header, version 100, the module data, the board's part with the entries, advisor flag 0.
constexpr int32_t kTrueCount = INT32_MIN;

Bytes SaveFile(uint16_t version, int32_t stones, int32_t level, int32_t hasBoard, const std::vector<Entry>& entries,
               int32_t count = kTrueCount, int32_t twoPlayer = 0) {
    Bytes b{1, 0, 2, 0, 100, 0};
    Put16(b, version);
    b.insert(b.end(), {0x43, 0x4E, 0x41, 0x4D});
    Put16(b, 0); // first option
    Put16(b, stones);
    Put16(b, twoPlayer);
    Put16(b, level);
    Put16(b, 5); // result bits
    Put16(b, hasBoard);
    if (hasBoard) {
        Put32(b, 0); // player 1 is the child
        Put16(b, 1); // in progress
        Put16(b, 0); // computer's turn
        Put16(b, entries.size() % 2 ? 2 : 1);
        Put32(b, count != kTrueCount ? count : int32_t(entries.size()));
        for (const Entry& e : entries) {
            for (int32_t v : {e.pit, e.kind, e.player, e.stones, e.storeBefore})
                Put32(b, v);
            Put16(b, e.captured);
        }
    }
    Put16(b, 0); // no advisor counts
    return b;
}

class MancalaSavedGame : public MancalaScreen {
protected:
    void Write(const Bytes& bytes) {
        CreateDirectory(framework_testing::kFolder, nullptr);
        platform::SafeSaveBytes(kMancalaSavePath, bytes);
    }
    // The screen as a first visit opens it.
    void ExpectFirstVisit() {
        ASSERT_NE(game->Board(), nullptr);
        EXPECT_FALSE(Board().IsGameInProgress());
        EXPECT_EQ(Board().mPlayersCreated, 0);
        EXPECT_EQ(game->Advisor(), nullptr);
        EXPECT_EQ(game->StartState(), kStartStateNoGame);
        EXPECT_EQ(*game->GetLevelRecord(), (TLevelRecord{1, 0, 0, 0, 3}));
        EXPECT_EQ(CurrentBoard(), game->Board());
        EXPECT_EQ(Position().Count(0), 3);
    }
};

TEST_F(MancalaSavedGame, GoldenBytesAfterTheChildsFirstMove) {
    Open();
    Confirm(2, 4);
    Pane().JudgeClick(0); // 4 stones into pits 1-4; the computer is to move
    game->SetSaveAnswer(kSaveAnswerSave);
    game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
    const Bytes bytes = SavedBytes();
    const Bytes expected{
        0x01, 0x00, 0x02, 0x00, 0x64, 0x00,             // header, version 100
        0x01, 0x00, 0x43, 0x4E, 0x41, 0x4D,             // module data version 1, 'MANC'
        0x00, 0x00, 0x04, 0x00, 0x00, 0x00,             // first option, stones, two players
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00,             // level, result bits, has board
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, // the computer plays player 2, in progress, its turn
        0x02, 0x00,                                     // current player
        0x01, 0x00, 0x00, 0x00,                         // one move:
        0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // pit 0, kind 7,
        0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, // player 1, 4 stones,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // store before 0, no capture
        0x01, 0x00,                                     // the advisor's counts follow
    };
    ASSERT_GE(bytes.size(), expected.size() + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(expected.size())), expected);
    // Every Mancala event and 42: 54 counts of 6 bytes.
    EXPECT_EQ(bytes.size(), expected.size() + 4 + 54 * 6);

    // Leaving without the board keeps the options only.
    game->SetSaveAnswer(kSaveAnswerLeave);
    game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
    const Bytes options = SavedBytes();
    Bytes head(expected.begin(), expected.begin() + 22);
    head.insert(head.end(), {0x00, 0x00, 0x01, 0x00}); // has board 0, then the advisor flag at once
    ASSERT_GE(options.size(), head.size());
    EXPECT_EQ(Bytes(options.begin(), options.begin() + long(head.size())), head);
}

TEST_F(MancalaSavedGame, AnotherVersionIsKeptAndOpensAsAFirstVisit) {
    const Bytes file = SaveFile(2, 4, 3, 1, {});
    Write(file);
    Open();
    ExpectFirstVisit();
    EXPECT_EQ(SavedBytes(), file);
}

TEST_F(MancalaSavedGame, WithoutTheBoardTheOptionsStayAndNoGameRuns) {
    Write(SaveFile(1, 6, 7, 0, {}, kTrueCount, 1));
    Open();
    EXPECT_FALSE(Board().IsGameInProgress());
    EXPECT_EQ(game->StartState(), kStartStateNoGame);
    EXPECT_EQ(*game->GetLevelRecord(), (TLevelRecord{7, 5, 0, 1, 6}));
    EXPECT_EQ(game->Advisor(), nullptr);
}

TEST_F(MancalaSavedGame, StonesOutOfRangeBecomeThree) {
    Write(SaveFile(1, 9, 4, 1, {{2, 7, 1, 3, 0, 0}}));
    Open();
    EXPECT_EQ(Position().StonesPerPit(), 3);
    EXPECT_EQ(game->GetLevelRecord()->gameOption, 3);
    EXPECT_EQ(Position().Count(2), 0);
    EXPECT_EQ(Position().Count(5), 4);
    EXPECT_NE(game->Advisor(), nullptr);
    EXPECT_EQ(Position().SideToMove(), 2);
}

// Once the screen stands the grown-up is told that the saved game could not be read, the reading's
// own error and where the file went: the first damaged file to TSQMan.BAD, every later one to the
// next free number, and none of the earlier ones replaced.
TEST_F(MancalaSavedGame, DamagedFilesAreSetAsideAndLeaveNothingBehind) {
    using framework_testing::kToldCutShort;
    using framework_testing::kToldNotASavedGame;
    using framework_testing::kToldRefusedValue;
    struct Case {
        const char* name;
        Bytes file;
        std::string told;
    };
    const Entry good{2, 7, 1, 3, 0, 0};
    const Entry reply{9, 7, 2, 3, 0, 0}; // player 2's pit 9 still holds its 3 stones
    Bytes cut = SaveFile(1, 3, 4, 1, {good, reply});
    cut.resize(cut.size() - 10);
    Bytes noAdvisorFlag = SaveFile(1, 3, 4, 1, {good, reply});
    noAdvisorFlag.resize(noAdvisorFlag.size() - 2); // the whole module data was read
    Bytes cutInTheModuleData = SaveFile(1, 3, 4, 1, {good});
    cutInTheModuleData.resize(15);
    const Case cases[] = {
        {"80 random bytes", framework_testing::NoiseBytes(80, 80), kToldNotASavedGame},
        {"level 0", SaveFile(1, 3, 0, 0, {}), kToldRefusedValue},
        {"level 11", SaveFile(1, 3, 11, 1, {good}), kToldRefusedValue},
        {"negative count", SaveFile(1, 3, 4, 1, {}, -2), kToldRefusedValue},
        {"count beyond the bytes", SaveFile(1, 3, 4, 1, {good}, 2), kToldCutShort},
        {"pit of the other row", SaveFile(1, 3, 4, 1, {{9, 7, 1, 3, 0, 0}}), kToldRefusedValue},
        {"a store", SaveFile(1, 3, 4, 1, {{6, 7, 1, 0, 0, 0}}), kToldRefusedValue},
        {"kind 8", SaveFile(1, 3, 4, 1, {{2, 8, 1, 3, 0, 0}}), kToldRefusedValue},
        {"player 3", SaveFile(1, 3, 4, 1, {{2, 7, 3, 3, 0, 0}}), kToldRefusedValue},
        {"captured 2", SaveFile(1, 3, 4, 1, {{2, 7, 1, 3, 0, 2}}), kToldRefusedValue},
        {"stones do not match", SaveFile(1, 3, 4, 1, {{2, 7, 1, 5, 0, 0}}), kToldRefusedValue},
        {"store does not match", SaveFile(1, 3, 4, 1, {{2, 7, 1, 3, 1, 0}}), kToldRefusedValue},
        {"the wrong player's turn", SaveFile(1, 3, 4, 1, {good, {3, 7, 1, 3, 0, 0}}), kToldRefusedValue},
        {"cut short", cut, kToldCutShort},
        {"cut in the module data", cutInTheModuleData, kToldCutShort},
        {"no advisor flag", noAdvisorFlag, kToldCutShort},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        framework_testing::DamagedSaveReports reports;
        Write(c.file);
        Open();
        ExpectFirstVisit();
        EXPECT_FALSE(Saved());
        const std::string aside = reports.SetAsidePath(kMancalaSavePath, number);
        EXPECT_EQ(platform::ReadWholeFile(aside), c.file);
        EXPECT_EQ(platform::ReadWholeFile(reports.SetAsidePath(kMancalaSavePath)), cases[0].file) << "the first stays";
        EXPECT_EQ(reports.Take(), std::vector<std::string>{reports.Told(c.told, aside)});
        Close();
    }
}

} // namespace mancala_saved_game_test
