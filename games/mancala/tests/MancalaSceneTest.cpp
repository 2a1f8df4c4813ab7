// The Mancala scene: the boards' geometry and hit tests, stone placement, the counters, the deal,
// sowing and the final count, the restacking calls across a scene swap, and whole games played by
// clicks on the pit centres with the stones on screen following the position.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/PictureSource.h"
#include "engine/media/SoundCache.h"
#include "framework/tests/support/PanelFixtures.h"
#include "games/mancala/MancalaScreenController.h"
#include "platform/base/TestChannel.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_scene_test {

using mancala_test::MancalaScreen;

// Counts animations as the play pane does.
class TRecordingSink : public TMancalaAnimationSink {
public:
    void AddPending() override { ++pending; }
    // Counts each report in ends, but completes only on the step from one pending to none. With
    // two pending, two reports give ends 2 and completions 1; a third raises ends to 3 and leaves
    // pending at 0.
    void OnAnimationDone() override {
        ++ends;
        if (pending > 0 && --pending == 0)
            ++completions;
    }
    // Keeps just the latest id, so a test has to read it before another animation set is started.
    void SetPendingBehavior(int32_t id) override { behavior = id; }
    int32_t PendingCount() const override { return pending; }
    int32_t FirstOption() const override { return firstOption; }
    void RepaintNow() override {}

    int32_t pending = 0;
    int32_t ends = 0;
    int32_t completions = 0;
    int32_t behavior = 0;
    int32_t firstOption = 0;
};

// Offers two set-ups. Make builds a bare scene that reports to the recording sink, so such tests
// read sink; OpenScreen starts the whole module, whose controller keeps the count, so those tests
// read Screen().PendingCount() and sink stays untouched.
class MancalaScene : public MancalaScreen {
protected:
    // The resource list is complete before the base SetUp runs; the sound loaders are registered
    // after it.
    void SetUp() override {
        // The four animations share this one frame. Its picture 22180 is among those the second
        // picture loop supplies.
        std::vector<animation_fixtures::Frame> frames{{100, 0, 0, 0, {{22180, 0, 0}}}};
        for (int32_t id = 23002; id <= 23005; ++id)
            extraResources.push_back({{kAnimType, id}, WriteAnim(animation_fixtures::AnimOf(1, frames))});
        // The remainder keeps the value below 200, so the cast to a byte loses nothing: 22003
        // gives 3 here and 22189 gives 189 in the next loop.
        for (int32_t id = 22003; id <= 22039; ++id)
            extraResources.push_back({{kImgType, id}, animation_fixtures::Img(uint8_t(id % 200), 8, 6)});
        for (int32_t id = 22079; id <= 22189; ++id)
            extraResources.push_back({{kImgType, id}, animation_fixtures::Img(uint8_t(id % 200), 10, 10)});
        for (int32_t id : {22015, 22016, 22017, 22018, 22019, 22020, 22030})
            extraResources.push_back({{kWaveSoundType, id}, panel_fixtures::ShortSound()});
        MancalaScreen::SetUp();
        RegisterSoundLoaders();
    }
    // The bare scene goes first, while the base fixture it was built on is still up. The sound
    // cache is emptied last, after the base has taken its own objects down.
    void TearDown() override {
        sceneUnderTest.reset();
        MancalaScreen::TearDown();
        EmptySoundCache();
    }
    // Frames of 25 ms: the world's lists, the pane's layer updates (the stones), deferred calls.
    void Frames(uint32_t ms) {
        // Time is rounded up to whole steps: Frames(30) runs two steps and advances the clock by
        // 50 ms, Frames(0) runs none.
        for (uint32_t t = 0; t < ms; t += 25) {
            // The clock moves before anything runs, so the lists and layer updates work with the
            // new time. Deferred calls come last, which lets calls queued by this step's work run
            // within the same step.
            session.Clock().Advance(25);
            frame.Run();
            scene.FrameTasks().Run();
            RunDeferredCalls();
        }
    }
    // A scene of its own with the recording sink, stones in their stores.
    TMancalaScene& Make(int32_t level, int32_t stones) {
        // The new scene is built before the assignment destroys the previous one. References taken
        // from an earlier Make, to the scene or to its pits, dangle from then on.
        sceneUnderTest = std::make_unique<TMancalaScene>(level, stones, nullptr, nullptr, &sink, nullptr);
        return *sceneUnderTest;
    }
    // The module with the screen's own play pane.
    TMancalaGame& OpenScreen() {
        // Tests call Confirm with a level and a stone count after this and take the scene from the
        // controller then.
        game = std::make_unique<TMancalaGame>(nullptr);
        game->Activate();
        return *game;
    }
    // The cast is unchecked, so this may be called only while game exists and has its screen
    // controller, that is after OpenScreen.
    TMancalaScreenController& Screen() { return *static_cast<TMancalaScreenController*>(game->Controller()); }
    // Each location's stones on screen match the position.
    void ExpectStonesFollowPosition() {
        TMancalaScene* shown = Screen().Scene();
        // A failed assertion leaves this helper but not the test that called it; the return
        // protects the loop below from a null scene.
        ASSERT_NE(shown, nullptr);
        for (int32_t location = 0; location < 14; ++location)
            EXPECT_EQ(shown->PitOf(location).Count(), Position().Count(location)) << "location " << location;
        // Matching pit counts alone would not show a stone that is still under way.
        EXPECT_TRUE(shown->Travelling().empty());
    }

    TRecordingSink sink;
    std::unique_ptr<TMancalaScene> sceneUnderTest;
};

TEST_F(MancalaScene, EveryCentreHitsItsLocationAndTheGapsHitNothing) {
    for (int32_t level : {1, 6, 9}) {
        TMancalaScene& board = Make(level, 3);
        for (int32_t location = 0; location < 14; ++location) {
            // The geometry table is indexed by place on the screen, while PitAtPoint answers with
            // a location. The two numbers agree here because the board is not turned.
            const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(board.GetRangeIndex(), location);
            EXPECT_EQ(board.PitAtPoint({g.cx, g.cy}), location) << "level " << level << " location " << location;
        }
        const TMancalaPlaceGeometry& pit0 = MancalaPlaceGeometry(board.GetRangeIndex(), 0);
        const TMancalaPlaceGeometry& pit1 = MancalaPlaceGeometry(board.GetRangeIndex(), 1);
        // Halfway between the right edge of pit 0 and the left edge of pit 1, at the height of pit
        // 0's centre.
        EXPECT_EQ(board.PitAtPoint({(pit0.x2 + pit1.x1) / 2, pit0.cy}), kMancalaNoLocation) << "between two pits";
        EXPECT_EQ(board.PitAtPoint({320, 100}), kMancalaNoLocation) << "above the board";
    }
}

// On a turned board a location is drawn at place (location + 7) % 14: location 0 at place 7,
// location 7 at place 0, location 6 at place 13. The tables stay the same and only the lookup
// shifts, so turning back restores the first mapping.
TEST_F(MancalaScene, TurnedBoardDrawsEachLocationSevenPlacesOn) {
    TMancalaScene& board = Make(1, 3);
    board.SetFlipped(true);
    const TMancalaPlaceGeometry& place0 = MancalaPlaceGeometry(1, 0);
    const TMancalaPlaceGeometry& place7 = MancalaPlaceGeometry(1, 7);
    EXPECT_EQ(board.PitAtPoint({place7.cx, place7.cy}), 0);
    EXPECT_EQ(board.PitAtPoint({place0.cx, place0.cy}), 7);
    EXPECT_EQ(board.GetPitPosition(0).x, place7.cx);
    EXPECT_EQ(board.GetPitPosition(6).x, MancalaPlaceGeometry(1, 13).cx);
    board.SetFlipped(false);
    EXPECT_EQ(board.PitAtPoint({place0.cx, place0.cy}), 0);
}

TEST_F(MancalaScene, StoreTakesClicksWithin25PixelsOfItsAxis) {
    TMancalaScene& board = Make(9, 3); // the right store's axis is vertical at x 594
    const TMancalaPit& store = board.PitAtPlace(6);
    // The limit itself is outside: 24 pixels to either side hit, 25 miss.
    EXPECT_TRUE(store.HitTest({594 + 24, 330}));
    EXPECT_FALSE(store.HitTest({594 + 25, 330}));
    EXPECT_TRUE(store.HitTest({594 - 24, 330}));
    EXPECT_FALSE(store.HitTest({594 - 25, 330}));
    // A sloped axis: its middle hits, a point 40 pixels across it misses.
    TMancalaScene& low = Make(1, 3);
    // The second Make has destroyed the level 9 scene, so board and store must not be used below
    // this point.
    const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(1, 13);
    // A sloped axis, (48, 295)-(4, 370): its normal is about (0.86, 0.51).
    const TPoint middle{(g.x1 + g.x2) / 2, (g.y1 + g.y2) / 2};
    EXPECT_TRUE(low.PitAtPlace(13).HitTest(middle));
    // Along the normal the offset (17, 10) measures 17 * 0.86 + 10 * 0.51, about 19.7, which is
    // under 25. The doubled offset below comes to about 39.4 and misses.
    EXPECT_TRUE(low.PitAtPlace(13).HitTest({middle.x + 17, middle.y + 10}));  // 20 px across
    EXPECT_FALSE(low.PitAtPlace(13).HitTest({middle.x + 34, middle.y + 20})); // 40 px across
}

TEST_F(MancalaScene, EleventhStoneGoesOnHalfCells) {
    // A fixed seed makes the random choice of cells repeatable.
    RandomSeedWith(7);
    TMancalaScene& board = Make(1, 3); // cells of 15 x 10
    TMancalaPit& pit = board.PitAtPlace(0);
    const TPoint centre = pit.Centre();
    // The pit starts empty, because a scene from Make has its stones in the stores until they are
    // dealt.
    while (pit.Count() < 10)
        pit.AddSeed(board.CreateSeed(0));
    for (TMancalaSeed* seed : pit.Seeds()) {
        // Offsets are measured from the pit's centre. A multiple of the cell size leaves remainder
        // 0 on either side of it, so negative offsets need no special case.
        EXPECT_EQ((seed->Cell().x - centre.x) % 15, 0);
        EXPECT_EQ((seed->Cell().y - centre.y) % 10, 0);
    }
    pit.AddSeed(board.CreateSeed(0)); // eleven: the grid halves to 7 x 5
    bool offFullGrid = false;
    for (int32_t i = 0; i < 30; ++i) {
        // This stone is placed but never added, so the pit stays at eleven through all 30 draws
        // and the grid does not change between them.
        TMancalaSeed seed(&pit, 0, nullptr, 22004, nullptr);
        pit.PlaceSeed(seed);
        EXPECT_EQ((seed.Cell().x - centre.x) % 7, 0);
        EXPECT_EQ((seed.Cell().y - centre.y) % 5, 0);
        // A draw may land on a point both grids share, such as the centre itself, so a single draw
        // proves nothing. An offset of 7 fits the half grid alone, and one such hit in 30 is
        // enough.
        if ((seed.Cell().x - centre.x) % 15 != 0 || (seed.Cell().y - centre.y) % 10 != 0)
            offFullGrid = true;
    }
    EXPECT_TRUE(offFullGrid) << "crowded pits pack on the half grid";
}

TEST_F(MancalaScene, FullGridStillPlacesAStoneAtTheLastCellCentre) {
    const TMancalaPlaceGeometry geometry{0, 0, 100, 100, 50, 40};
    // Several seeds show that the result does not hang on one lucky draw.
    for (uint32_t seedValue = 1; seedValue <= 20; ++seedValue) {
        RandomSeedWith(seedValue);
        TMancalaPit pit(geometry, 0, nullptr, {0, 0}); // every draw falls on the one cell
        // The first stone is placed before it is added, so it meets an empty grid and then
        // occupies the only cell. The second is placed without being added and can therefore live
        // on the stack.
        auto* first = new TMancalaSeed(&pit, 0, nullptr, 22004, nullptr);
        pit.PlaceSeed(*first);
        pit.AddSeed(first);
        TMancalaSeed second(&pit, 0, nullptr, 22004, nullptr);
        const TPoint placed = pit.PlaceSeed(second);
        EXPECT_EQ(placed.x, 50);
        EXPECT_EQ(placed.y, 40);
    }
}

TEST_F(MancalaScene, CounterShowsTensOnlyFromTen) {
    TMancalaScene& board = Make(1, 3);
    TMancalaCounter& counter = board.RightCounter();
    counter.Open();
    // No frames run in this test, so the notice has to be sent by hand; the counter counts as open
    // only once it has arrived.
    counter.Notify(kScriptEndedNotice); // the open animation has ended
    ASSERT_TRUE(counter.IsOpen());
    counter.SetNumber(7);
    // A digit's picture is 22180 plus the digit, so 7 gives 22187, and 12 gives 22181 and 22182.
    EXPECT_EQ(counter.UnitsDigit().GetPictureId(), 22187);
    // Picture 0 means that nothing is shown; it is not the digit zero.
    EXPECT_EQ(counter.TensDigit().GetPictureId(), 0);
    counter.SetNumber(12);
    EXPECT_EQ(counter.TensDigit().GetPictureId(), 22181);
    EXPECT_EQ(counter.UnitsDigit().GetPictureId(), 22182);
    EXPECT_EQ(counter.UnitsDigit().Position().x - counter.TensDigit().Position().x, 31);
    EXPECT_EQ(counter.TensDigit().Position().x, 541);
    counter.Close();
    EXPECT_EQ(counter.UnitsDigit().GetPictureId(), 0);
}

// A lap has 13 stops, since the opponent's store is passed over. From pit 5, 14 stones go once
// round and reach store 6 a second time; 13 from pit 12 end in their own source; 27 from pit 7
// make two laps and one stone more.
TEST_F(MancalaScene, LongSowingsNeverReachTheOpponentsStore) {
    struct TCase {
        int32_t location, player, stones;
    };
    for (TCase c : {TCase{5, 1, 14}, TCase{0, 1, 20}, TCase{12, 2, 13}, TCase{7, 2, 27}}) {
        TMancalaScene& board = Make(1, 3);
        const int32_t skipped = c.player == 1 ? 13 : 6;
        // The stores are not empty here, as the undealt stones lie in them, so the check compares
        // with this count and not with zero.
        const int32_t before = board.PitAtPlace(skipped).Count();
        TMancalaPit& source = board.PitAtPlace(c.location);
        while (source.Count() < c.stones)
            source.AddSeed(board.CreateSeed(c.location));
        // Taken after the source is topped up, because the added stones raise the board's total.
        const int32_t total = board.SeedCount();
        board.SowFrom(c.location, c.player, true);
        // Each sown stone is an animation of its own.
        EXPECT_EQ(sink.pending, c.stones);
        board.FinishAnimations();
        EXPECT_EQ(sink.pending, 0);
        EXPECT_EQ(board.PitAtPlace(skipped).Count(), before) << "from " << c.location;
        EXPECT_EQ(board.SeedCount(), total);
        EXPECT_TRUE(board.Travelling().empty());
        // Drops this case's scene before the next Make, so two scenes never report to the shared
        // sink at once.
        sceneUnderTest.reset();
    }
}

TEST_F(MancalaScene, FinalCountOverEmptyPitsCompletesAtOnce) {
    TMancalaScene& board = Make(1, 3); // every stone still in the stores
    // The 20 and 16 stones add up to the 36 that twelve pits of three need.
    const int8_t counts[14] = {0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 16};
    board.SetCounts(counts);
    board.ShowFinalCounts(false);
    // The sink records a completion only when something pending ends, so a count with no stones to
    // move must still add an animation and report it done.
    EXPECT_EQ(sink.completions, 1);
    EXPECT_EQ(sink.pending, 0);
    EXPECT_EQ(board.RightCounter().Number(), 20);
    EXPECT_EQ(board.LeftCounter().Number(), 16);
}

TEST_F(MancalaScene, DealOfSevenPerPitFillsEveryPitAndResumesTheWorld) {
    OpenScreen();
    Confirm(1, 7);
    TMancalaScene* shown = Screen().Scene();
    ASSERT_NE(shown, nullptr);
    // Twelve pits of seven.
    EXPECT_EQ(shown->SeedCount(), 84);
    EXPECT_EQ(shown->PitAtPlace(6).Count(), 0);
    EXPECT_EQ(shown->PitAtPlace(13).Count(), 0);
    // The pits already hold their full counts while the stones are still in flight; only the
    // pending count and the suspended timers show that the deal is running.
    for (int32_t place : {0, 5, 7, 12})
        EXPECT_EQ(shown->PitAtPlace(place).Count(), 7);
    EXPECT_GT(Screen().PendingCount(), 0);
    EXPECT_TRUE(timers.IsSuspended());
    // At most 400 steps, ten seconds of clock time, so an animation that never ends fails the next
    // check and does not hang the test.
    for (int32_t i = 0; i < 400 && Screen().PendingCount() > 0; ++i)
        Frames(25);
    EXPECT_EQ(Screen().PendingCount(), 0);
    EXPECT_FALSE(timers.IsSuspended()) << "the world resumes after the last stone";
}

// A test reading the program's channel hears a sowing's stones start and come to rest.
TEST_F(MancalaScene, TheBoardSaysWhenItsStonesMoveAndRest) {
    OpenScreen();
    Confirm(1, 3);
    Screen().FinishAnimations();
    // Lets the deal's own messages pass before the channel is listened to.
    Frames(500);
    std::vector<std::string> said;
    platform::ScopedTestChannelSink channel([&](const std::string& line) {
        // The suffix records whether stones were pending at the moment of the message, so the
        // expected list also proves that the still message comes after the count has reached zero.
        if (line == "board animating" || line == "board still")
            said.push_back(line + (Screen().PendingCount() ? " (stones moving)" : ""));
    });
    Screen().SowFor(0, 2, 1, 1);
    ASSERT_GT(Screen().PendingCount(), 0);
    // Waits for the second message as well as the count, since the message may follow a step after
    // the last stone.
    for (int32_t i = 0; i < 400 && (Screen().PendingCount() > 0 || said.size() < 2); ++i)
        Frames(25);
    EXPECT_EQ(said, (std::vector<std::string>{"board animating (stones moving)", "board still"}));
}

TEST_F(MancalaScene, ClickFastForwardsTheDeal) {
    OpenScreen();
    Confirm(1, 5);
    ASSERT_GT(Screen().PendingCount(), 0);
    // The point lies above the board and hits no location, so the click can do nothing but end the
    // running deal.
    Screen().ClickAt({320, 100});
    EXPECT_EQ(Screen().PendingCount(), 0);
    EXPECT_FALSE(timers.IsSuspended());
    EXPECT_EQ(Screen().Scene()->SeedCount(), 60);
}

TEST_F(MancalaScene, ExtraAnimationReportNeverDrivesTheCountBelowZero) {
    OpenScreen();
    Confirm(1, 3);
    Screen().FinishAnimations();
    ASSERT_EQ(Screen().PendingCount(), 0);
    Screen().OnAnimationDone();
    EXPECT_EQ(Screen().PendingCount(), 0);
    // The surplus report must not be kept as a debt. Had the count dropped to -1, this pair would
    // end at -1 again and not at 0.
    Screen().AddPending();
    Screen().OnAnimationDone();
    EXPECT_EQ(Screen().PendingCount(), 0);
}

TEST_F(MancalaScene, RestackingQueuedAcrossASceneSwapIsCancelled) {
    OpenScreen();
    Confirm(1, 4);
    Screen().FinishAnimations(); // the landed stones queue their restacking
    // The queued calls were meant for stones that this swap destroys; running them next must reach
    // none of those stones.
    Screen().CreateScene(9, 4);  // the old scene and its stones go
    RunDeferredCalls();
    EXPECT_EQ(Screen().Scene()->GetRangeIndex(), 3);
    Screen().FinishAnimations();
    // The same check for closing: calls still queued when the screen goes must do nothing
    // afterwards.
    Close();
    RunDeferredCalls();
}

// The parameter is the level followed by the stones per pit.
class MancalaSceneClicks : public MancalaScene, public testing::WithParamInterface<std::tuple<int16_t, int32_t>> {};

// The child clicks the centre of a pit once the deal has landed: the board plays that pit. A click
// on a store, or between pits with nothing running, plays nothing.
TEST_P(MancalaSceneClicks, ClickOnAPitCentrePlaysThatPit) {
    const auto [level, stones] = GetParam();
    RandomSeedWith(uint32_t(level * 10 + stones));
    OpenScreen();
    Confirm(level, stones);
    ASSERT_NE(Screen().Scene(), nullptr);
    EXPECT_EQ(Screen().Scene()->GetRangeIndex(), MancalaRangeOfLevel(level));
    // The deal must run out first, because a click during an animation fast-forwards it and would
    // not be taken as a move.
    for (int32_t i = 0; i < 400 && Screen().PendingCount() > 0; ++i)
        Frames(25);
    ASSERT_EQ(Screen().PendingCount(), 0);
    // Pits 0 to 5 belong to player 1, so the click on pit 2 below is a legal move only on that
    // side's turn.
    ASSERT_EQ(Position().SideToMove(), 1);
    ExpectStonesFollowPosition();

    const auto before = mancala_test::CountsOf(Position());
    Screen().ClickAt(Screen().Scene()->GetPitPosition(6));
    EXPECT_EQ(mancala_test::CountsOf(Position()), before) << "a store is no move";
    const TMancalaPlaceGeometry& pit0 = MancalaPlaceGeometry(MancalaRangeOfLevel(level), 0);
    const TMancalaPlaceGeometry& pit1 = MancalaPlaceGeometry(MancalaRangeOfLevel(level), 1);
    Screen().ClickAt({(pit0.x2 + pit1.x1) / 2, pit0.cy});
    EXPECT_EQ(mancala_test::CountsOf(Position()), before) << "a gap is no move";

    Screen().ClickAt(Screen().Scene()->GetPitPosition(2));
    // The position changes with the click itself; no frames have to pass before these checks.
    EXPECT_EQ(Position().Count(2), 0) << "the pit under the click was played";
    EXPECT_EQ(Position().Count(3), stones + 1);
}

// One level for each of three board layouts, each with a different stone count.
INSTANTIATE_TEST_SUITE_P(Levels, MancalaSceneClicks,
                         testing::Values(std::make_tuple(int16_t(1), 3), std::make_tuple(int16_t(6), 5),
                                         std::make_tuple(int16_t(9), 7)));

// A sowing asked by the board moves the stones on screen; with 13 stones the last one laps the
// board back into the source and the opponent's store gets none.
TEST_F(MancalaScene, SowingMovesTheStonesOnScreen) {
    OpenScreen();
    Confirm(1, 3);
    Screen().FinishAnimations();
    TMancalaScene& shown = *Screen().Scene();
    Screen().SowFor(0, 2, 1, 1);
    EXPECT_EQ(Screen().PendingCount(), 3);
    for (int32_t i = 0; i < 400 && Screen().PendingCount() > 0; ++i)
        Frames(25);
    EXPECT_EQ(Screen().PendingCount(), 0);
    EXPECT_EQ(shown.PitAtPlace(2).Count(), 0);
    // The three stones of pit 2 land one each in 3, 4 and 5, turning 3 into 4.
    for (int32_t place : {3, 4, 5})
        EXPECT_EQ(shown.PitAtPlace(place).Count(), 4);

    TMancalaPit& source = shown.PitAtPlace(0);
    // Pit 0 still holds its three dealt stones, so ten are added, which explains the 36 + 10 at
    // the end.
    while (source.Count() < 13)
        source.AddSeed(shown.CreateSeed(0));
    const int32_t store13 = shown.PitAtPlace(13).Count();
    Screen().SowFor(0, 0, 1, 1);
    Screen().ClickAt({320, 100}); // fast-forwards every stone
    EXPECT_EQ(Screen().PendingCount(), 0);
    // From pit 0 the stones go to 1 to 5, store 6, then 7 to 12, which makes twelve; store 13 is
    // passed over and the last one falls into pit 0.
    EXPECT_EQ(shown.PitAtPlace(0).Count(), 1) << "the 13th stone laps into its source";
    EXPECT_EQ(shown.PitAtPlace(6).Count(), 1);
    EXPECT_EQ(shown.PitAtPlace(13).Count(), store13);
    EXPECT_EQ(shown.SeedCount(), 36 + 10);
}

// The screen's stone counts by place.
std::vector<int32_t> PlaceCounts(const TMancalaScene& board) {
    // The index is the place on the screen, which equals the location only while the board is not
    // turned.
    std::vector<int32_t> counts;
    for (int32_t place = 0; place < 14; ++place)
        counts.push_back(board.PitAtPlace(place).Count());
    return counts;
}

TEST_F(MancalaScene, UndoAndRedoPutTheStonesBack) {
    RandomSeedWith(3);
    TMancalaScene& board = Make(1, 3);
    board.DealSeeds(3);
    board.FinishAnimations();
    const std::vector<int32_t> dealt = PlaceCounts(board);
    // The deal takes all 36 stones out of the stores, so both end at 0.
    ASSERT_EQ(dealt, (std::vector<int32_t>{3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0}));

    board.SowFrom(3, 1, true); // 4, 5 and the store
    board.FinishAnimations();
    const std::vector<int32_t> sown = PlaceCounts(board);
    EXPECT_EQ(sown, (std::vector<int32_t>{3, 3, 3, 0, 4, 4, 1, 3, 3, 3, 3, 3, 3, 0}));
    board.UndoSow(3, 3, 0);
    board.FinishAnimations();
    EXPECT_EQ(PlaceCounts(board), dealt);
    board.RedoSow(3, 3, false);
    board.FinishAnimations();
    EXPECT_EQ(PlaceCounts(board), sown);
    EXPECT_EQ(sink.pending, 0);
    EXPECT_EQ(board.SeedCount(), 36);

    // A capture: one stone from 4 lands in the empty pit 5 and takes the three of pit 7 with it.
    board.MatchCount(4, 1);
    // MatchCount sets a location's stones directly and may change the board's total. The setup
    // leaves one stone in 4 and empties 5 and the store, so the capture's effect can be read off
    // exactly.
    board.MatchCount(5, 0);
    board.MatchCount(6, 0);
    const std::vector<int32_t> before = PlaceCounts(board);
    board.SowFrom(4, 1, true);
    board.FinishAnimations();
    // Runs only after the sowing has landed, because the capturing stone has to be in pit 5 first.
    // That stone and the three of the opposite pit 7 make the 4 expected in the store.
    board.CaptureTo(5, 6, true);
    board.FinishAnimations();
    const std::vector<int32_t> captured = PlaceCounts(board);
    EXPECT_EQ(captured[6], 4);
    EXPECT_EQ(captured[7], 0);
    // The last argument is 0 here too, although four stones went to the store, so it is not the
    // number captured.
    board.UndoSow(4, 1, 0);
    board.FinishAnimations();
    EXPECT_EQ(PlaceCounts(board), before);
    // With true, this one call repeats both the sowing and the capture that took two calls above.
    board.RedoSow(4, 1, true);
    board.FinishAnimations();
    EXPECT_EQ(PlaceCounts(board), captured);
    EXPECT_EQ(sink.pending, 0);
}

TEST_F(MancalaScene, UndoFromAnEmptyStoreSkipsTheMissingStones) {
    TMancalaScene& board = Make(1, 3);
    board.DealSeeds(3);
    board.FinishAnimations();
    board.MatchCount(5, 0);
    // A history that claims a capture the screen never showed: nothing to take, nothing breaks.
    board.UndoSow(4, 1, 5);
    board.FinishAnimations();
    // Stones that cannot be found must not leave an animation pending, or the count would never
    // return to zero.
    EXPECT_EQ(sink.pending, 0);
    // 36 dealt less the three removed from pit 5: the undo neither creates nor loses a stone.
    EXPECT_EQ(board.SeedCount(), 33);
}

TEST_F(MancalaScene, HighlighterCompletesEmptySetsAtOnceAndFlashesOnlyTheMoversStore) {
    TMancalaScene& board = Make(1, 3);
    TMancalaHighlighter& highlighter = board.Highlighter();
    highlighter.Start({}, 1205017, 0);
    // As with the empty final count, even an empty set has to pass through the sink once, or a
    // caller waiting for the completion would never go on.
    EXPECT_EQ(sink.completions, 1);
    EXPECT_EQ(sink.behavior, 1205017);

    highlighter.First() = {0, 1, 2};
    // For this behavior the listed pits 0, 1 and 2 are not lit; the player number alone picks the
    // target, store 13 for player 2.
    highlighter.Start(highlighter.First(), kMancalaStoreFlashBehavior, 2);
    ASSERT_EQ(highlighter.Active().size(), 1u);
    EXPECT_EQ(highlighter.Active()[0]->TargetLocation(), 13);
    EXPECT_EQ(highlighter.Active()[0]->GetPictureId(), 22089) << "the left store's glow of levels 1-5";
    EXPECT_EQ(sink.pending, 1);
    highlighter.FinishAll();
    EXPECT_EQ(sink.pending, 0);
    EXPECT_TRUE(highlighter.Active().empty());

    board.SetFlipped(true);
    highlighter.Start({6}, 1205020, 0);
    ASSERT_EQ(highlighter.Active().size(), 1u);
    // Location 6 is now drawn at place 13, so it gets the picture that location 13 had above: the
    // glow is chosen by the place on the screen, not by the location.
    EXPECT_EQ(highlighter.Active()[0]->GetPictureId(), 22089) << "location 6 drawn at the left";
    highlighter.FinishAll();
}

TEST_F(MancalaScene, PitBlinksForASecondAfterItsFiveFramesAndAClickEndsIt) {
    OpenScreen();
    Confirm(1, 3);
    Screen().FinishAnimations();
    TMancalaHighlighter& highlighter = Screen().Scene()->Highlighter();
    Screen().HilitePitsFor(0, {0, 1});
    EXPECT_EQ(Screen().PendingCount(), 2);
    EXPECT_EQ(highlighter.Active()[0]->GetPictureId(), kMancalaPitBlinkFirst);
    Frames(1700); // four 200 ms frames and most of the second
    EXPECT_EQ(Screen().PendingCount(), 2);
    // The four 200 ms steps and the full second end at 1800 ms. The check at 1700 falls just
    // before that, this one at 2000 after it.
    Frames(300);
    EXPECT_EQ(Screen().PendingCount(), 0);

    Screen().HilitePitsFor(0, {3});
    // Stops in the middle of the frames, so the click is what ends the blinking and not the
    // elapsed time.
    Frames(400);
    ASSERT_EQ(Screen().PendingCount(), 1);
    Screen().ClickAt({320, 100});
    EXPECT_EQ(Screen().PendingCount(), 0);
}

TEST_F(MancalaScene, HoverCountShowsOnlyOnAnOpenIdleRightCounter) {
    TMancalaScene& board = Make(1, 3);
    board.DealSeeds(3);
    board.FinishAnimations();
    // Twelve stones make the hover fill both digits, and the number differs from the three in the
    // other pits.
    board.MatchCount(1, 12);
    const TPoint pit1 = board.GetPitPosition(1);
    TMancalaCounter& counter = board.RightCounter();
    board.UpdateHoverCount(pit1);
    EXPECT_EQ(counter.Number(), -1) << "closed";
    counter.Open();
    counter.Notify(kScriptEndedNotice);
    board.UpdateHoverCount(pit1);
    EXPECT_EQ(counter.Number(), 12);
    EXPECT_EQ(counter.TensDigit().GetPictureId(), 22181);
    board.UpdateHoverCount({320, 100});
    EXPECT_EQ(counter.Number(), 12) << "no pit under the mouse: unchanged";
    counter.SetBusy(true);
    // Pit 0 holds three stones, so an update that got through would change the 12 to 3.
    board.UpdateHoverCount(board.GetPitPosition(0));
    EXPECT_EQ(counter.Number(), 12) << "the final count owns a busy counter";
}

} // namespace mancala_scene_test
