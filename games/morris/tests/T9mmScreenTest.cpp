// The Morris screen with its real play pane, headless: the point tables, the scene's men and
// piles, the counting of animations that decides when the board hears of a behaviour's end or of
// the child's move, the highlighter's markers, and whole games played by clicking and dragging
// men at the tables' points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/Random.h"
#include "engine/media/SoundCache.h"
#include "engine/stage/Layer.h"
#include "engine/stage/Pane.h"
#include "entities/VOMEvent.h"
#include "framework/tests/support/PanelFixtures.h"
#include "games/morris/T9mmPiece.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/T9mmScene.h"
#include "games/morris/T9mmSearch.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"
#include "platform/base/TestChannel.h"

namespace screen_test {

using morris_test::MorrisModuleTest;

constexpr int32_t kManSize = 14;

// A solid square picture whose colour tells the id apart.
std::vector<uint8_t> Square(int32_t id, int32_t size) {
    std::vector<uint8_t> pixels(size_t(size * size), uint8_t(1 + id % 200));
    return framework_testing::Img(pixels, size, size);
}

class T9mmScreen : public MorrisModuleTest {
protected:
    void SetUp() override {
        MorrisModuleTest::SetUp();
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, k9mmPictureBase);
        std::vector<uint8_t> palette(kPalHeaderSize, 0);
        palette[5] = 1;
        palette[6] = 1;
        for (int32_t i = 0; i < 256; ++i)
            palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        resources.push_back({{kPalType, k9mmPalette}, palette});
        for (int32_t id = 15003; id <= 15083; ++id)
            resources.push_back({{kImgType, id}, Square(id, kManSize)});
        for (int32_t id = 15000; id <= 15036; ++id)
            resources.push_back({{kWaveSoundType, id}, panel_fixtures::ShortSound()});
        framework_testing::InstallPictures(resources);
        RegisterSoundLoaders();
    }
    void TearDown() override {
        MorrisModuleTest::TearDown();
        EmptySoundCache();
    }

    // The screen opened as the options panel's confirmation leaves it: the panel's request is
    // taken, so nothing suspends the world meanwhile.
    void OpenScreen() {
        Open();
        Board().mDeferredCommand = kBoardCommandNone;
    }
    T9mmPlayPane& Play() { return static_cast<T9mmPlayPane&>(*module->PlayPane()); }
    T9mmScene& Scene() { return *Play().Scene(); }

    TPoint PointAt(int32_t point) {
        const TPoint p = Scene().GetLocationPosition(point, nullptr);
        return p;
    }
    bool PaneIdle() { return Play().PendingAnimationCount() == 0 && !Play().HasDeferredChildMove(); }
    bool ChildToMove() {
        const int32_t side = Position().GetSideToMove();
        return side != 0 && side != Board().mComputerSide && !Board().mComputersTurn && Board().mPlayersCreated && PaneIdle();
    }
    void Click(TPoint at) { Play().OnButtonDown({at.x, at.y, 0}); }
    // A press at `from` that a man takes, released at `to`.
    void PressAndRelease(TPoint from, TPoint to) {
        Play().OnButtonDown({from.x, from.y, 0});
        ASSERT_NE(gMouseTracker, nullptr) << "no man at " << from.x << "," << from.y;
        TMouseTracker* tracker = gMouseTracker;
        tracker->Begin({from.x, from.y, 0});
        tracker->End({to.x, to.y, 0});
        delete tracker;
    }
    // The child's move as a search chooses it, made with the mouse.
    void ChildPlays(int32_t level) {
        T9mmSearch search;
        search.SetSide(Position().GetSideToMove());
        search.SetLevel(level);
        search.SetPosition(&Position());
        search.SetClickProbe([] { return false; });
        ASSERT_EQ(search.ChooseMove(Position().GetPlayerTwoMoves()), 1);
        const T9mmMove move = search.GetBestMove();
        const size_t before = Board().History()->UndoList().size();
        const int32_t state = Position().GetState();
        if (move.from == k9mmHand1 || move.from == k9mmHand2)
            Click(PointAt(move.to));
        else if (move.to == k9mmLost1 || move.to == k9mmLost2)
            PressAndRelease(PointAt(move.from), PointAt(move.from));
        else
            PressAndRelease(PointAt(move.from), PointAt(move.to));
        for (int32_t t = 0; t < 100 && Board().History()->UndoList().size() == before && Position().GetState() == state; ++t)
            Run(50);
        ASSERT_TRUE(Board().History()->UndoList().size() != before || Position().GetState() != state)
            << "the board never got " << move.from << "->" << move.to;
    }
    // Without the characters' response tables nothing asks the board to show the computer's moves
    // or the men the child takes; the screen is asked here as those responses would ask it.
    void ShowComputerMoves() {
        const auto& history = Board().History()->UndoList();
        for (; shown < history.size(); ++shown) {
            const T9mmHistoryEntry& e = history[shown];
            const bool capture = e.to == k9mmLost1 || e.to == k9mmLost2;
            if (e.player != Board().mComputerSide && !capture)
                continue;
            Play().MovePieceFor(e.from, e.to, kMoveNoReport, 0);
            Run(100);
        }
    }
    void PlayToTheEnd(int32_t childLevel) {
        for (int32_t guard = 0; guard < 40000; ++guard) {
            if (Position().IsGameOver())
                return;
            if (ChildToMove()) {
                ShowComputerMoves();
                ChildPlays(childLevel);
                if (HasFatalFailure())
                    return;
            } else {
                Run(50);
            }
        }
        FAIL() << "the game stood still";
    }
    // Every point's man (by its hand) agrees with the rules once all is at rest.
    void ExpectMenMatchRules() {
        for (int32_t p = 0; p < k9mmPointCount; ++p) {
            T9mmPiece* man = Scene().FindPieceAt(p);
            const int32_t owner = Position().GetLocation(p);
            if (owner == 0) {
                EXPECT_EQ(man, nullptr) << "point " << p;
                continue;
            }
            ASSERT_NE(man, nullptr) << "point " << p;
            const int32_t side = man->HomeHand() == k9mmHand1 ? 1 : 2;
            EXPECT_EQ(Board().IsComputerFirst() ? 3 - side : side, owner) << "point " << p;
            const TPoint at = PointAt(p);
            EXPECT_EQ(man->Position().x + man->Hotspot().x, at.x) << "point " << p;
            EXPECT_EQ(man->Position().y + man->Hotspot().y, at.y) << "point " << p;
        }
    }

    size_t shown = 0; // history entries of the computer's shown by ShowComputerMoves
    // The real pane, not the fixture's scene-less one.
    ScopedT9mmPlayPaneMaker realPane{nullptr};
};

// ---- tables ------------------------------------------------------------------------------------

struct NearestCase {
    int32_t range;
    int32_t point;
    int32_t dx;
    int32_t dy;
    int32_t expected; // -2: the point itself
};

TEST(T9mmPointTables, FindTheNearestPointWithinReach) {
    const NearestCase cases[] = {
        {0, 0, 0, 0, -2},   {1, 6, 0, 0, -2},   {2, 23, 0, 0, -2},    // centres
        {0, 9, 8, 0, -2},   {1, 12, 0, -8, -2}, {2, 4, -8, 0, -2},    // d = 64
        {0, 0, -28, 0, -2}, {2, 6, 0, 28, -2},                        // d = 784: still the nearest
        {0, 0, 0, -29, -1}, {2, 0, -29, 0, -1}, {1, 6, -20, -20, -1}, // d >= 800
    };
    for (const NearestCase& c : cases) {
        const T9mmBoardPoint p = T9mmPointTable(c.range)[c.point];
        EXPECT_EQ(T9mmNearestPoint(T9mmPointTable(c.range), {p.x + c.dx, p.y + c.dy}), c.expected == -2 ? c.point : c.expected)
            << "range " << c.range << " point " << c.point << " +" << c.dx << "," << c.dy;
    }
    // Every point of every table is found from its centre.
    for (int32_t range = 0; range < 3; ++range)
        for (int32_t i = 0; i < k9mmPointCount; ++i) {
            const T9mmBoardPoint p = T9mmPointTable(range)[i];
            EXPECT_EQ(T9mmNearestPoint(T9mmPointTable(range), {p.x, p.y}), i) << range << "/" << i;
        }
}

TEST(T9mmPointTables, TheFirstOfEqualPointsWins) {
    T9mmBoardPoint table[k9mmPointCount];
    for (int32_t i = 0; i < k9mmPointCount; ++i)
        table[i] = {1000 + 100 * i, 1000};
    table[3] = {0, 0};
    table[7] = {4, 0}; // both within 8 px of (2, 0)
    table[9] = {50, 0};
    table[12] = {70, 0}; // both 10 px from (60, 0)
    EXPECT_EQ(T9mmNearestPoint(table, {2, 0}), 3);
    EXPECT_EQ(T9mmNearestPoint(table, {6, 0}), 3) << "d 36 at point 3 comes first";
    EXPECT_EQ(T9mmNearestPoint(table, {60, 0}), 9);
}

TEST(T9mmPointTables, LevelsFallIntoTheirRanges) {
    const int32_t expected[] = {-1, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, -1};
    for (int32_t level = 0; level <= 11; ++level)
        EXPECT_EQ(T9mmRangeOfLevel(level), expected[level]) << level;
}

// ---- the scene ---------------------------------------------------------------------------------

TEST_F(T9mmScreen, EachRangeBuildsItsSceneAndMenAtHome) {
    OpenScreen();
    for (int16_t level : {1, 6, 9}) {
        StartGame(level);
        ASSERT_NE(Play().Scene(), nullptr);
        EXPECT_EQ(Scene().GetRangeIndex(), T9mmRangeOfLevel(level));
        ASSERT_EQ(Scene().NearMen().size(), 9u);
        ASSERT_EQ(Scene().FarMen().size(), 9u);
        for (auto& man : Scene().NearMen()) {
            EXPECT_EQ(man->Location(), k9mmHand1);
            EXPECT_EQ(man->Hotspot().x, kManSize / 2);
        }
        for (auto& man : Scene().FarMen())
            EXPECT_EQ(man->Location(), k9mmHand2);
        EXPECT_EQ(Play().NeedsNewScene(*module->GetLevelRecord()), 0);
    }
    // Levels 1-5: the near hand on the right, the far hand only as a pile.
    StartGame(2);
    EXPECT_EQ(Scene().NearMen()[0]->Home().x, 578);
    EXPECT_EQ(Scene().NearMen()[8]->Home().y, 233 + 26 * 8);
    EXPECT_EQ(Scene().FarMen()[0]->Home().x, kPieceOffScreen);
    EXPECT_TRUE(Scene().ShowsHandAsPile(k9mmHand2));
    EXPECT_FALSE(Scene().ShowsHandAsPile(k9mmHand1));
}

TEST_F(T9mmScreen, AScreenWithoutItsPicturesAndSoundsStillOpens) {
    EmptySoundCache();
    framework_testing::TResourceList pictures;
    framework_testing::AddBarPictures(pictures, k9mmPictureBase);
    std::vector<uint8_t> palette(kPalHeaderSize, 0);
    palette[5] = 1;
    palette[6] = 1;
    palette.resize(palette.size() + 768, 0);
    pictures.push_back({{kPalType, k9mmPalette}, palette});
    framework_testing::InstallPictures(pictures);
    OpenScreen();
    StartGame(1);
    ASSERT_NE(Play().Scene(), nullptr);
    Click(PointAt(0));
    for (int32_t t = 0; t < 100 && Position().GetLocation(0) == 0; ++t)
        Run(50);
    EXPECT_EQ(Position().GetLocation(0), 1);
}

TEST_F(T9mmScreen, TheHandCountShowsDigitsOnlyForOneToNine) {
    OpenScreen();
    StartGame(1);
    auto& scene = static_cast<T9mmScene1to5&>(Scene());
    for (int32_t n = -1; n <= 10; ++n) {
        scene.SetHandCount(n, true);
        EXPECT_EQ(scene.GetHandCount(), n);
        EXPECT_EQ(scene.CountSprite().GetPictureId(), n >= 1 && n <= 9 ? 15067 + n : 0) << n;
        EXPECT_EQ(scene.LowerPile().GetPictureId(), n > 0 ? 15077 : 0) << n;
        EXPECT_EQ(scene.UpperPile().GetPictureId(), n >= 2 ? 15081 : 0) << n;
    }
    // Without updating the piles only the number changes.
    scene.SetHandCount(1, false);
    EXPECT_EQ(scene.UpperPile().GetPictureId(), 15081);
}

// With the real pane the computer's driver does not answer yet (its turn comes, the screen
// rests, and no move follows); these wait for that to be found.
TEST_F(T9mmScreen, WithTheComputerFirstTheHandsAreExchanged) {
    RandomSeedWith(5);
    OpenScreen();
    StartGame(4);
    Board().NewEvent(CVOMPlainEvent(kEMNoGame, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorOppMovesFirst);
    ASSERT_EQ(Board().IsComputerFirst(), 1);
    EXPECT_EQ(Scene().ExchangeHand(k9mmHand1), k9mmHand2);
    EXPECT_EQ(Scene().ExchangeHand(k9mmLost1), k9mmLost1);
    for (int32_t t = 0; t < 400 && Position().GetHand(1) == 9; ++t)
        Run(50);
    ASSERT_EQ(Position().GetHand(1), 8) << "the computer placed first";
    ShowComputerMoves();
    // The computer's man came from the far hand.
    int32_t far = 0;
    for (auto& man : Scene().FarMen())
        far += man->Location() != k9mmHand2;
    EXPECT_EQ(far, 1);
    // The child is player 2 but places from the near hand.
    const T9mmMove move = Play().FindMoveAt(k9mmHand1, {0, 0, 0});
    EXPECT_EQ(move.from, k9mmHand2);
    ExpectMenMatchRules();
}

// ---- the play pane's counting ----------------------------------------------------------------

TEST_F(T9mmScreen, APlacementReachesTheBoardWhenTheManLands) {
    RandomSeedWith(3);
    OpenScreen();
    StartGame(1);
    Click(PointAt(5));
    EXPECT_EQ(Position().GetLocation(5), 0) << "the man is still flying";
    EXPECT_EQ(Play().HasDeferredChildMove(), 1);
    EXPECT_EQ(Play().PendingAnimationCount(), 1);
    T9mmPiece* flying = Scene().FindPieceAt(5);
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(flying->IsRunning());
    for (int32_t t = 0; t < 100 && Position().GetLocation(5) == 0; ++t)
        Run(50);
    EXPECT_EQ(Position().GetLocation(5), 1);
    EXPECT_EQ(Play().HasDeferredChildMove(), 0);
    EXPECT_FALSE(flying->IsRunning());
    EXPECT_EQ(flying->Position().x + flying->Hotspot().x, PointAt(5).x);
}

// The test channel's "board still" comes on the second tick that finds nothing animating: the
// last step of an animation may run after the board's tick in the same pass, and its frame is
// painted only before the next one.
TEST_F(T9mmScreen, TheBoardIsSaidStillATickAfterItsAnimationsEnd) {
    OpenScreen();
    StartGame(1);
    Run(2000);
    std::vector<std::string> said;
    platform::ScopedTestChannelSink sink([&](const std::string& line) {
        if (line.rfind("board ", 0) == 0 && line != "board idle" && line != "board busy")
            said.push_back(line);
    });
    ASSERT_EQ(Play().PendingAnimationCount(), 0);
    struct Step {
        int32_t pending; // added (+1) or ended (-1) before the tick; 0: none
        std::vector<std::string> then;
    } steps[] = {
        {+1, {"board animating"}},
        {-1, {}}, // ended, but its last frame may not be painted yet
        {+1, {}}, // another began before the board was said still: nothing new to say
        {-1, {}},
        {0, {"board still"}},
        {0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after " << said.size() << " lines");
        said.clear();
        if (step.pending > 0)
            Play().AddPending(1);
        else if (step.pending < 0)
            Play().OnAnimationDone();
        Board().Tick();
        EXPECT_EQ(said, step.then);
    }
}

TEST_F(T9mmScreen, ABehaviourStartedDuringTheFlightKeepsTheChildsMove) {
    RandomSeedWith(3);
    OpenScreen();
    StartGame(1);
    Click(PointAt(2));
    ASSERT_EQ(Play().HasDeferredChildMove(), 1);
    // A highlight of the board's starts while the man flies; it takes the pending slot.
    Play().StartHighlight({3, 4}, k9mmBehaviorHiliteChildMovable, 1000);
    EXPECT_EQ(Play().PendingAnimationCount(), 3);
    EXPECT_EQ(Play().PendingBehavior(), k9mmBehaviorHiliteChildMovable);
    EXPECT_EQ(Scene().Highlighter().ActiveMarkers().size(), 2u);
    for (int32_t t = 0; t < 200 && Play().PendingAnimationCount() > 0; ++t)
        Run(50);
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    EXPECT_EQ(Position().GetLocation(2), 1) << "the child's move was delivered with the behaviour's end";
    EXPECT_EQ(Play().HasDeferredChildMove(), 0);
}

TEST_F(T9mmScreen, StrayEndReportsNeverDriveTheCountBelowZero) {
    OpenScreen();
    StartGame(1);
    Play().OnAnimationDone();
    Play().OnAnimationDone();
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    // A later highlight still counts up and completes.
    Play().StartHighlight({7}, k9mmBehaviorHiliteChildMovable, 1000);
    EXPECT_EQ(Play().PendingAnimationCount(), 1);
    Run(2000);
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    EXPECT_EQ(Play().PendingBehavior(), T9mmPiece::kNoBehaviorId);
}

TEST_F(T9mmScreen, MovingARunningManCountsOneEnd) {
    OpenScreen();
    StartGame(1);
    // Animated from the hand to point 0, then on to point 1 while still on its way.
    EXPECT_EQ(Scene().MovePiece(k9mmHand1, 0, T9mmPiece::kNoBehaviorId, 1), 0);
    Play().AddPending(1);
    Play().MovePieceFor(0, 1, kMoveNoReport, 1);
    EXPECT_EQ(Play().PendingAnimationCount(), 1) << "one end for both movements";
    for (int32_t t = 0; t < 200 && Play().PendingAnimationCount() > 0; ++t)
        Run(50);
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    T9mmPiece* man = Scene().FindPieceAt(1);
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->Position().x + man->Hotspot().x, PointAt(1).x);
}

TEST_F(T9mmScreen, ReturningNoMenCompletesAtOnceAndAllMenGoHome) {
    OpenScreen();
    StartGame(6);
    Play().ReturnAllPieces(kMoveNoReport, 1);
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    Scene().MovePiece(k9mmHand1, 3, T9mmPiece::kNoBehaviorId, 0);
    Scene().MovePiece(k9mmHand2, 4, T9mmPiece::kNoBehaviorId, 0);
    Run(200);
    Play().ReturnAllPieces(kMoveNoReport, 1);
    EXPECT_EQ(Play().PendingAnimationCount(), 2);
    for (int32_t t = 0; t < 200 && Play().PendingAnimationCount() > 0; ++t)
        Run(50);
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    for (auto* men : {&Scene().NearMen(), &Scene().FarMen()})
        for (auto& man : *men) {
            EXPECT_EQ(man->Location(), man->HomeHand());
            EXPECT_EQ(man->Position().x + man->Hotspot().x, man->Home().x);
        }
}

TEST_F(T9mmScreen, AHighlightMarksEmptyPointsAndAClickEndsIt) {
    OpenScreen();
    StartGame(9);
    Play().StartHighlight({}, k9mmBehaviorHiliteChildMovable, 1000);
    EXPECT_EQ(Play().PendingAnimationCount(), 0) << "an empty list completes at once";
    Play().StartHighlight({5, 5, k9mmHand2}, k9mmBehaviorHiliteChildMovable, 1000);
    const auto& markers = Scene().Highlighter().ActiveMarkers();
    ASSERT_EQ(markers.size(), 2u) << "two markers on the same point";
    EXPECT_EQ(Play().PendingAnimationCount(), 11) << "two markers and the nine men of the far hand";
    EXPECT_EQ(markers[0]->GetPictureId(), kMarkerFirstPicture);
    // The marker's first step puts it on its point.
    markers[0]->RunNextStep();
    EXPECT_EQ(markers[0]->Position().x + kManSize / 2, PointAt(5).x);
    EXPECT_EQ(markers[0]->Position().y + kManSize / 2, PointAt(5).y);
    // A click on no point fast-forwards everything.
    Click({5, 5});
    EXPECT_EQ(Play().PendingAnimationCount(), 0);
    EXPECT_TRUE(Scene().Highlighter().ActiveMarkers().empty());
    EXPECT_EQ(Scene().Highlighter().FinishedMarkers().size(), 2u);
}

// With the real pane the computer's driver does not answer yet (its turn comes, the screen
// rests, and no move follows); these wait for that to be found.
TEST_F(T9mmScreen, ADragLostToCaptureSnapsTheManBackWithNoMove) {
    RandomSeedWith(3);
    OpenScreen();
    StartGame(1);
    Click(PointAt(5));
    for (int32_t t = 0; t < 400 && !ChildToMove(); ++t)
        Run(50);
    ASSERT_TRUE(ChildToMove()) << Play().PendingAnimationCount() << " " << Play().HasDeferredChildMove() << " "
                               << Position().GetSideToMove() << " " << Board().mComputersTurn << " " << Position().GetHand(2)
                               << " susp " << players.IsSuspended() << entities.IsSuspended() << events.IsSuspended()
                               << timers.IsSuspended() << frame.IsSuspended() << " drv " << (Board().Driver() != nullptr);
    // A man on the board is grabbed in the placing phase (the board may refuse the pick: then
    // there is no drag and nothing to lose).
    Play().OnButtonDown({PointAt(5).x, PointAt(5).y, 0});
    if (gMouseTracker) {
        TMouseTracker* tracker = gMouseTracker;
        tracker->Begin({PointAt(5).x, PointAt(5).y, 0});
        tracker->Move({300, 100, 0});
        CancelMouseTracker();
        Run(200);
        EXPECT_EQ(Play().PendingAnimationCount(), 0);
        T9mmPiece* man = Scene().FindPieceAt(5);
        ASSERT_NE(man, nullptr);
        EXPECT_EQ(man->Position().x + man->Hotspot().x, PointAt(5).x);
    }
    EXPECT_EQ(Position().GetLocation(5), 1);
    EXPECT_FALSE(Board().IsGameOver());
}

TEST_F(T9mmScreen, AQueuedEndOfMovementOutlivesItsScene) {
    OpenScreen();
    StartGame(1);
    Scene().MovePiece(k9mmHand1, 0, T9mmPiece::kNoBehaviorId, 0);
    // The man's end posts its call; the scene goes before the call runs.
    for (int32_t t = 0; t < 4; ++t) {
        session.Clock().Advance(50);
        frame.Run();
        scene.FrameTasks().Run();
    }
    StartGame(9);
    RunDeferredCalls();
    EXPECT_EQ(Scene().GetRangeIndex(), 2);
}

// ---- whole games by the mouse ------------------------------------------------------------------

class T9mmScreenGame : public T9mmScreen, public testing::WithParamInterface<int16_t> {};

// With the real pane the computer's driver does not answer yet (its turn comes, the screen
// rests, and no move follows); these wait for that to be found.
TEST_P(T9mmScreenGame, TheChildPlaysAWholeGameWithTheMouse) {
    RandomSeedWith(11);
    OpenScreen();
    StartGame(GetParam());
    Click(PointAt(4));
    for (int32_t t = 0; t < 100 && Position().GetLocation(4) == 0; ++t)
        Run(50);
    ASSERT_EQ(Position().GetLocation(4), 1);
    PlayToTheEnd(10);
    ASSERT_TRUE(Position().IsGameOver()) << Board().History()->UndoList().size() << " moves";
    for (int32_t t = 0; t < 100 && !PaneIdle(); ++t)
        Run(50);
    Run(1000);
    ShowComputerMoves();
    Run(1000);
    EXPECT_TRUE(PaneIdle());
    ExpectMenMatchRules();
}

INSTANTIATE_TEST_SUITE_P(Ranges, T9mmScreenGame, testing::Values(int16_t(1), int16_t(6), int16_t(9)));

} // namespace screen_test
