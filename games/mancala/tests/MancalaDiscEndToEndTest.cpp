// The Mancala screen on the built stand-in disc: the options start a game at every level through the
// board's own tables (the new-game event, the deal), whole games against the computer played by
// clicks on pit centres, and the screen of each level range after the deal as a golden picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/media/SoundCache.h"
#include "framework/tests/support/PanelFixtures.h"
#include "games/mancala/MancalaScreenController.h"
#include "games/mancala/MancalaSearch.h"
#include "platform/base/DebugPrint.h"
#include "platform/testing/ImageCompare.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_disc_end_to_end_test {

class MancalaDisc : public mancala_test::MancalaScreen {
protected:
    void SetUp() override {
        MancalaScreen::SetUp();
        platform::DriveInfo cd;
        cd.letter = 'D';
        cd.type = DRIVE_CDROM;
        cd.hostFolder = TSQ_DISC_DIR;
        machine->MountDrive(cd);
        RemoveAllLibraries();
        AddLibrary(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
        RegisterPictureLoaders();
        RegisterSoundLoaders();
        platform::SetTraceEnabled(true);
    }
    void TearDown() override {
        MancalaScreen::TearDown();
        EmptySoundCache();
        platform::SetTraceEnabled(false);
    }

    // The module with the screen's own play pane, opened as the world opens it.
    TMancalaGame& OpenScreen() {
        game = std::make_unique<TMancalaGame>(nullptr);
        game->Activate();
        return *game;
    }
    TMancalaScreenController& Screen() { return *static_cast<TMancalaScreenController*>(game->Controller()); }

    // Frames of 25 ms: the world's lists, the pane's layer updates (the stones), deferred calls.
    void Frames(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            frame.Run();
            scene.FrameTasks().Run();
            RunDeferredCalls();
        }
    }
    bool Quiet() {
        return Board().GetVOMState() == kVOMStateIdle && !Board().BlocksRandomActions() && Screen().PendingCount() == 0;
    }
    // The options panel's answer: the board's tables turn the new-game event into the set-up, and
    // the deal runs. True once the new game stands dealt and quiet.
    bool StartGame(int16_t level, int32_t stones, int32_t firstOption = 0) {
        game->ApplyOptions(TLevelRecord{level, 0, int16_t(firstOption), 0, stones});
        for (int32_t i = 0; i < 1200; ++i) {
            Frames(25);
            if (game->StartState() == kStartStatePlaying && Screen().Scene() && Quiet() &&
                Screen().Scene()->PitOf(0).Count() == stones && Position().Count(0) == stones)
                return true;
        }
        return false;
    }
    // The child's move from a shallow search of its own side.
    int32_t ChildPit(int32_t side) {
        TMancalaPosition copy(Position());
        TMancalaSearch search([] { return false; });
        search.SetLevel(1);
        search.SetSide(side);
        search.SetPosition(&copy);
        search.StartClock();
        if (search.Search() && copy.Count(search.Chosen().from) > 0)
            return search.Chosen().from;
        const int32_t first = side == 2 ? 7 : 0;
        for (int32_t pit = first; pit < first + 6; ++pit)
            if (Position().Count(pit) > 0)
                return pit;
        return kMancalaNoLocation;
    }
    void ExpectStonesFollowPosition() {
        TMancalaScene* shown = Screen().Scene();
        ASSERT_NE(shown, nullptr);
        for (int32_t location = 0; location < 14; ++location)
            EXPECT_EQ(shown->PitOf(location).Count(), Position().Count(location)) << "location " << location;
        EXPECT_TRUE(shown->Travelling().empty());
    }
    // Every trace line the events channel wrote.
    std::vector<std::string> eventTraces;
    platform::ScopedTraceSink traceSink{[this](platform::TraceChannel channel, const std::string& line) {
        if (channel == platform::TraceChannel::Events)
            eventTraces.push_back(line);
    }};
    int32_t Traced(const char* text) const {
        return int32_t(std::count_if(eventTraces.begin(), eventTraces.end(),
                                     [text](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    int32_t TimeOuts() const { return Traced("timed out"); }
};

// The new-game event reaches the set-up from every level's table: each game starts from the one
// before it, whose level's table the board still holds.
TEST_F(MancalaDisc, AGameStartsAtEveryLevel) {
    RandomSeedWith(7);
    OpenScreen();
    for (int16_t level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}) {
        SCOPED_TRACE(level);
        const int32_t stones = 3 + level % 5;
        ASSERT_TRUE(StartGame(level, stones)) << "the game did not start";
        EXPECT_EQ(Screen().Scene()->GetRangeIndex(), MancalaRangeOfLevel(level));
        EXPECT_EQ(Screen().Scene()->SeedCount(), 12 * stones);
        ExpectStonesFollowPosition();
    }
    EXPECT_EQ(TimeOuts(), 0);
}

struct TWholeGame {
    int16_t level;
    int32_t stones;
};

class MancalaDiscWholeGame : public MancalaDisc, public testing::WithParamInterface<TWholeGame> {};

// A whole game against the computer: the child clicks the centre of the pit its search chose; the
// computer's character reaches, the board sows, captures, collects and counts; every behaviour
// completes, no response runs into the transaction's time limit, and the CVOM ends idle.
TEST_P(MancalaDiscWholeGame, PlaysToTheEndByClicks) {
    const TWholeGame c = GetParam();
    RandomSeedWith(uint32_t(c.level * 10 + c.stones));
    OpenScreen();
    ASSERT_TRUE(StartGame(c.level, c.stones));
    int32_t childMoves = 0;
    for (int32_t i = 0; i < 40000 && Position().State() != kMancalaGameOver; ++i) {
        const int32_t childSide = Board().mComputerSide == 1 ? 2 : 1;
        if (Position().SideToMove() == childSide && Quiet()) {
            const int32_t pit = ChildPit(childSide);
            ASSERT_NE(pit, kMancalaNoLocation);
            Screen().ClickAt(Screen().Scene()->GetPitPosition(pit));
            ++childMoves;
        }
        Frames(25);
    }
    ASSERT_EQ(Position().State(), kMancalaGameOver);
    for (int32_t i = 0; i < 2000 && !Quiet(); ++i)
        Frames(25);
    EXPECT_TRUE(Quiet()) << "the final behaviours completed";
    EXPECT_GT(childMoves, 3);
    EXPECT_EQ(TimeOuts(), 0);
    // The characters spoke along the way: the watcher and the computer's player both answered.
    const char* watcher = c.level <= 8 ? "ResponseCompleted(kMancalaHyena" : "ResponseCompleted(kMancalaExpertHelper";
    const char* player = c.level <= 5   ? "ResponseCompleted(kMancalaChild"
                         : c.level <= 8 ? "ResponseCompleted(kMancalaVillager"
                                        : "ResponseCompleted(kMancalaAnimal";
    EXPECT_GT(Traced(watcher), 0);
    EXPECT_GT(Traced(player), 0);
    EXPECT_EQ(Board().GetVOMState(), kVOMStateIdle);
    EXPECT_EQ(Board().mTeacher->State(), kTeacherNoGame);
    TMancalaScene& shown = *Screen().Scene();
    EXPECT_EQ(shown.SeedCount(), 12 * c.stones);
    EXPECT_TRUE(shown.Travelling().empty());
    // The last stones went to their side's store on screen; each side keeps its total, and the
    // counters show the stores.
    for (int32_t side : {1, 2}) {
        const int32_t first = side == 1 ? 0 : 7;
        int32_t held = 0;
        for (int32_t location = first; location <= first + 6; ++location)
            held += Position().Count(location);
        EXPECT_EQ(shown.PitOf(first + 6).Count(), held) << "side " << side;
    }
    EXPECT_EQ(shown.RightCounter().Number(), shown.PitAtPlace(kMancalaRightStore).Count());
    EXPECT_EQ(shown.LeftCounter().Number(), shown.PitAtPlace(kMancalaLeftStore).Count());
    if (HasFailure())
        for (const std::string& line : eventTraces)
            std::printf("%s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ranges, MancalaDiscWholeGame, testing::Values(TWholeGame{1, 3}, TWholeGame{6, 5}, TWholeGame{9, 7}),
                         [](const testing::TestParamInfo<TWholeGame>& info) {
                             return "Level" + std::to_string(info.param.level) + "With" + std::to_string(info.param.stones);
                         });

// The screen of each level range once the stones are dealt, in the disc's own colours.
TEST_F(MancalaDisc, EachRangesScreenAfterTheDeal) {
    struct Case {
        int16_t level;
        int32_t stones;
        const char* golden;
    };
    for (const Case& c :
         {Case{1, 4, "mancala-disc-levels-1-5"}, Case{6, 5, "mancala-disc-levels-6-8"}, Case{9, 7, "mancala-disc-levels-9-10"}}) {
        SCOPED_TRACE(c.golden);
        RandomSeedWith(11);
        OpenScreen();
        ASSERT_TRUE(StartGame(c.level, c.stones));
        TPaletteRecord colours{};
        TPaletteSource(kPalType, TMancalaGame::kPaletteId).Read(colours);
        platform::Palette256& palette = platform::HardwarePalette();
        for (size_t i = 0; i < 256; ++i)
            palette[i] = {colours.entries[i].rgbRed, colours.entries[i].rgbGreen, colours.entries[i].rgbBlue};
        EXPECT_EQ(platform::CompareWithGolden(__FILE__, c.golden, panel_fixtures::Snapshot(*game->Controller())), "");
        Close();
    }
}

} // namespace mancala_disc_end_to_end_test
