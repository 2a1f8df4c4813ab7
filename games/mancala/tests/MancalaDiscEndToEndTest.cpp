// The Mancala screen on the built stand-in disc: the options start a game at every level through the
// board's own tables (the new-game event, the deal), whole games against the computer played by
// clicks on pit centres, the computer's extra turn taken after a rules film ended by a click, and
// the screen of each level range after the deal as a golden picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/ClickProbe.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/media/SoundCache.h"
#include "engine/media/Video.h"
#include "entities/VOM.h"
#include "framework/SearchWorker.h"
#include "framework/tests/support/PanelFixtures.h"
#include "framework/tests/support/SearchLatches.h"
#include "games/mancala/MancalaScreenController.h"
#include "games/mancala/MancalaSearch.h"
#include "platform/base/DebugPrint.h"
#include "platform/mmsystem/AviFile.h"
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
    bool StartGame(int16_t level, int32_t stones, int32_t twoPlayer = 0) {
        game->ApplyOptions(TLevelRecord{level, 0, 0, int16_t(twoPlayer), stones});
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
    // Frames until nothing runs (at most `ms`).
    void Settle(uint32_t ms = 60000) {
        for (uint32_t t = 0; t < ms && !Quiet(); t += 25)
            Frames(25);
    }
    // The side to move clicks the centre of the pit its search chose.
    void ClickChosenPit(int32_t side) {
        const int32_t pit = ChildPit(side);
        ASSERT_NE(pit, kMancalaNoLocation);
        Screen().ClickAt(Screen().Scene()->GetPitPosition(pit));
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
// computer's character reaches, the board sows, captures, collects and counts, the advisor's tips
// light their pits; every behaviour completes, no response runs into the transaction's time
// limit, and the CVOM ends idle.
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
    EXPECT_GT(Traced("ResponseCompleted(kMancalaBoardHilite"), 0) << "the advisor's tips lit their pits";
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
    EXPECT_TRUE(shown.RightCounter().IsOpen() && shown.LeftCounter().IsOpen()) << "the final count opened both counters";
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

// The moments of the computer's extra turn (its sowing ended in its own store) at which the child
// may start the rules film.
enum class TExtraTurnMoment {
    CharactersAnswer, // the characters still answer the sowing
    Searching,        // the search runs on the worker
    MoveWaits,        // the move is chosen and waits for its time
};

class MancalaDiscFilmAtExtraTurn : public MancalaDisc, public testing::WithParamInterface<TExtraTurnMoment> {
protected:
    size_t Moves() { return Board().History()->UndoList().size(); }
    // Plays on (the child's pit chosen by its own search) until the computer's move ends in its
    // own store; false when none did within the bound.
    bool PlayToAnExtraTurn() {
        for (int32_t i = 0; i < 40000; ++i) {
            // Before the child's first move the players are not made yet; the computer plays 2.
            const int32_t computer = Board().mComputerSide == 1 ? 1 : 2;
            if (Position().State() == kMancalaGameOver && !StartGame(1, 3))
                return false;
            if (Position().SideToMove() == 3 - computer && Quiet())
                ClickChosenPit(3 - computer);
            TMancalaPlayerDriver* driver = Board().Driver();
            const bool ready = driver && driver->mMoveReady;
            Frames(25);
            if (ready && !driver->mMoveReady && Position().SideToMove() == computer)
                return true;
        }
        return false;
    }
    // Frames until `reached` (at most `ms`).
    bool FramesUntil(const std::function<bool()>& reached, uint32_t ms) {
        for (uint32_t t = 0; t < ms && !reached(); t += 25)
            Frames(25);
        return reached();
    }
};

// The rules film started and ended by clicks while the computer is about to take its extra move:
// whichever moment of that move the film comes at, the computer moves again soon after it ends.
TEST_P(MancalaDiscFilmAtExtraTurn, TheComputerMovesAgainAfterTheFilm) {
    RandomSeedWith(13);
    OpenScreen();
    SetVideoBasePath("D:\\Data\\WinRes\\");
    ASSERT_TRUE(StartGame(1, 3));
    ASSERT_TRUE(PlayToAnExtraTurn());
    TMancalaPlayerDriver& driver = *Board().Driver();
    const int16_t computer = int16_t(Board().mComputerSide);
    // The ticks look at the worker without waiting for it, as in the program; the deepest search is
    // held at its start, so that it is still under way when the film comes however fast the
    // machine would have run it.
    std::optional<ScopedSearchWorkerWaits> peek;
    std::optional<framework_testing::TSearchLatch> latch;
    switch (GetParam()) {
    case TExtraTurnMoment::CharactersAnswer: ASSERT_EQ(Board().GetVOMState(), kVOMStateBusy); break;
    case TExtraTurnMoment::Searching:
        peek.emplace(false);
        latch.emplace();
        driver.Search(computer)->SetLevel(10);
        ASSERT_TRUE(FramesUntil([&] { return driver.IsChoosing(); }, 30000));
        break;
    case TExtraTurnMoment::MoveWaits: ASSERT_TRUE(FramesUntil([&] { return driver.mMoveReady != 0; }, 30000)); break;
    }
    const size_t moves = Moves();

    // The rules button's click, three seconds of film, a click on the film.
    NoteClick();
    game->PlayRulesMovie();
    ASSERT_TRUE(game->IsMoviePlaying());
    Frames(3000);
    EXPECT_EQ(Moves(), moves) << "nothing is played under the film";
    NoteClick();
    game->MoviePane()->OnButtonDown(TMouseEvent{});
    NoteClick();
    RunDeferredCalls();
    ASSERT_FALSE(game->IsMoviePlaying());
    if (latch) {
        // The held search goes on only once the driver's next tick will wait for it, so the test's
        // clock stands still while it searches: the search meets the film's click and stops, as
        // the program's search does a tenth of a second after the click.
        ASSERT_TRUE(FramesUntil([&] { return driver.IsIdle() && !Board().BlocksRandomActions(); }, 20000));
        EXPECT_TRUE(driver.IsChoosing()) << "the search was still under way after the film";
        peek.reset();
        latch->Open();
        ASSERT_TRUE(FramesUntil([&] { return !driver.IsChoosing(); }, 1000));
        EXPECT_TRUE(driver.Search(computer)->WasAborted()) << "the film's click stopped the search";
        EXPECT_EQ(Moves(), moves);
    }
    // From here the ticks wait for the worker: the test's clock runs far ahead of a real thread, and
    // a search still under way when the frames run out would read as a computer that never moves.
    peek.reset();

    // The characters' answer and the advisor's tip, if any, a new search of at most 5 s and the 3 s
    // before its move.
    EXPECT_TRUE(FramesUntil([&] { return Moves() > moves; }, 20000)) << "the computer did not move again";
    EXPECT_EQ(TimeOuts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, MancalaDiscFilmAtExtraTurn,
                         testing::Values(TExtraTurnMoment::CharactersAnswer, TExtraTurnMoment::Searching,
                                         TExtraTurnMoment::MoveWaits),
                         [](const testing::TestParamInfo<TExtraTurnMoment>& info) {
                             switch (info.param) {
                             case TExtraTurnMoment::CharactersAnswer: return std::string("CharactersAnswer");
                             case TExtraTurnMoment::Searching: return std::string("Searching");
                             case TExtraTurnMoment::MoveWaits: return std::string("MoveWaits");
                             }
                             return std::string();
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

// Two children at one board: each clicks in turn on the side to move; the Hyena holds up the turn
// signs between the turns, and the game ends with the stones counted.
TEST_F(MancalaDisc, TwoPlayersPlayToTheEnd) {
    RandomSeedWith(5);
    OpenScreen();
    ASSERT_TRUE(StartGame(3, 4, 1));
    int32_t turns = 0;
    for (int32_t i = 0; i < 40000 && Position().State() != kMancalaGameOver; ++i) {
        if (Quiet()) {
            ClickChosenPit(Position().SideToMove());
            ++turns;
        }
        Frames(25);
    }
    ASSERT_EQ(Position().State(), kMancalaGameOver);
    Settle();
    EXPECT_TRUE(Quiet());
    EXPECT_GT(turns, 6);
    EXPECT_EQ(TimeOuts(), 0);
    EXPECT_GT(Traced("ResponseCompleted(kMancalaHyenaPlayer"), 0) << "the turn signs went up";
    EXPECT_GT(Traced("ResponseCompleted(kMancalaBoardStonesGetCounted"), 0);
    EXPECT_EQ(Screen().Scene()->SeedCount(), 12 * 4);
}

// A click on the computer's player before the first move lets it start: it says so and sows.
TEST_F(MancalaDisc, TheComputerMovesFirstWhenItsPlayerIsClicked) {
    RandomSeedWith(9);
    OpenScreen();
    ASSERT_TRUE(StartGame(2, 4));
    CVIN* player = game->GetVOM()->FindVIN(12);
    ASSERT_NE(player, nullptr);
    player->OnVINClick();
    // The computer now plays the side that moves first.
    // A sowing empties the pit it starts from.
    auto sowed = [&] {
        const int32_t first = Board().mComputerSide == 2 ? 7 : 0;
        for (int32_t pit = first; pit < first + 6; ++pit)
            if (Position().Count(pit) == 0)
                return true;
        return false;
    };
    for (int32_t i = 0; i < 800 && !sowed(); ++i) // the computer thinks, then sows
        Frames(25);
    Settle();
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_TRUE(sowed()) << "the computer sowed from its row";
    EXPECT_EQ(Position().SideToMove(), 2) << "then the child's turn";
    if (HasFailure())
        for (const std::string& line : eventTraces)
            std::printf("%s\n", line.c_str());
    EXPECT_GT(Traced("ResponseCompleted(kMancalaBoardOppMovesFirst"), 0);
    EXPECT_GT(Traced("ResponseCompleted(kMancalaChildIWillMoveFirst"), 0);
    EXPECT_EQ(TimeOuts(), 0);
    ExpectStonesFollowPosition();
}

// A game saved after a few moves opens again with every stone where the position has it.
TEST_F(MancalaDisc, ASavedGameOpensAgainWhereItStood) {
    RandomSeedWith(3);
    OpenScreen();
    ASSERT_TRUE(StartGame(7, 6));
    for (int32_t move = 0; move < 3; ++move) {
        const int32_t childSide = Board().mComputerSide == 1 ? 2 : 1;
        for (int32_t i = 0; i < 4000 && !(Quiet() && Position().SideToMove() == childSide); ++i)
            Frames(25);
        ClickChosenPit(childSide);
        Settle();
    }
    Settle();
    const auto before = mancala_test::CountsOf(Position());
    game->SetSaveAnswer(kSaveAnswerSave);
    game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
    ASSERT_TRUE(Saved());
    Close();

    OpenScreen();
    Settle();
    EXPECT_EQ(mancala_test::CountsOf(Position()), before);
    ASSERT_NE(Screen().Scene(), nullptr);
    EXPECT_EQ(Screen().Scene()->GetRangeIndex(), 2);
    EXPECT_EQ(Screen().Scene()->SeedCount(), 12 * 6);
    ExpectStonesFollowPosition();
}

// The right counter, opened by the child, counts the stones of the pit under the mouse.
TEST_F(MancalaDisc, TheOpenedRightCounterCountsThePitUnderTheMouse) {
    RandomSeedWith(4);
    OpenScreen();
    ASSERT_TRUE(StartGame(6, 5));
    TMancalaCounter& counter = Screen().Scene()->RightCounter();
    counter.Trigger(TMouseEvent{});
    Frames(1000);
    ASSERT_TRUE(counter.IsOpen()) << "the disc's opening animation ran to its end";
    const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(2, 3);
    TMouseEvent move;
    move.x = g.cx;
    move.y = g.cy;
    Screen().OnMouseMove(move);
    EXPECT_EQ(counter.Number(), Position().Count(3));
    EXPECT_EQ(counter.UnitsDigit().GetPictureId(), kMancalaDigitBase + Position().Count(3) % 10);
}

// The rules and second movies the buttons play, and the real-world clip, open from the disc's
// movie folder; the narrated rules take their time.
TEST_F(MancalaDisc, TheMoviesAndTheClipOpenFromTheDisc) {
    OpenScreen();
    SetVideoBasePath("D:\\Data\\WinRes\\");
    struct Case {
        int32_t id;
        int32_t maxWidth, maxHeight;
        uint32_t minMs;
    };
    for (const Case& c :
         {Case{game->RulesMovieId(), 640, 480, 20000}, Case{game->SecondMovieId(), 640, 480, 8000}, Case{7000, 220, 240, 1000}}) {
        SCOPED_TRACE(c.id);
        platform::AviFile movie = platform::AviFile::Load(GetVideoBasePath() + std::to_string(c.id) + ".avi");
        EXPECT_LE(movie.Width(), c.maxWidth);
        EXPECT_LE(movie.Height(), c.maxHeight);
        EXPECT_GE(movie.LengthMs(), c.minMs);
        EXPECT_TRUE(movie.HasSound());
    }
    // The prompt, its closing and the clip's preview.
    EXPECT_TRUE(HasResource(kAnimType, game->GetMoviePromptBase()));
    EXPECT_TRUE(HasResource(kAnimType, game->GetMoviePromptBase() + 1));
    EXPECT_TRUE(HasResource(kImgType, 7000 + 100));
    SetVideoBasePath("");
}

} // namespace mancala_disc_end_to_end_test
