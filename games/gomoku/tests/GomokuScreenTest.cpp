// The Gomoku screen with its drawn scene, headless on the virtual clock: the geometry of the
// intersections, the counting of stone animations that tells the board when a behaviour is over,
// the stones' pictures and their removal, the child carrying a stone to a slot, the slot
// highlighter's markers, and whole games played by dragging stones onto intersections.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Random.h"
#include "engine/media/SoundCache.h"
#include "engine/stage/Layer.h"
#include "engine/stage/Pane.h"
#include "entities/VIN.h"
#include "entities/VINAnimPane.h"
#include "framework/tests/support/PanelFixtures.h"
#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/GomokuHistory.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "games/gomoku/GomokuScreenController.h"
#include "games/gomoku/tests/support/GomokuModuleFixture.h"
#include "platform/gdi/Screen.h"
#include "platform/testing/ImageCompare.h"

namespace gomoku_screen_test {

using gomoku_testing::GomokuModuleTest;

// Edge length in pixels of the plain square pictures that SetUp registers. Half of it, 5, turns a
// marker's left edge into its centre where a test compares a position with a crossing.
constexpr int32_t kStoneSize = 10;
constexpr int32_t kSomeBehavior = 1105006; // an advice highlight: its completion asks nothing more
constexpr int32_t kNone = kGomokuNoBehavior;

// ---- geometry, on scenes without a screen ------------------------------------------------------

TEST(GomokuGeometry, NineLinesAtLevelsOneToFiveCentreTheCornersAsDrawn) {
    // The null arguments stand in for a screen: SlotToPoint and HitTest work from the board size
    // and the group's origin alone. With a pitch of 39 the last crossing of nine lies 8 * 39 = 312
    // px right of and below the first: 70 + 312 = 382 and 137 + 312 = 449.
    TGomokuScene1to5 scene(9, nullptr, nullptr, nullptr);
    EXPECT_EQ(scene.SlotToPoint(0, 0), (TPoint{70, 137}));
    EXPECT_EQ(scene.SlotToPoint(8, 8), (TPoint{382, 449}));
    struct Case {
        TPoint point;
        int32_t x, y;
    };
    // Neighbouring lines both reach the points halfway between them, so the lower line has to win.
    // At x = 89 the point is 19 px from column 0 and 20 px from column 1, both within the
    // tolerance of 20, and column 0 is the answer. A miss on one axis makes both coordinates
    // kGomokuNoSlot.
    const Case cases[] = {
        {{70 + 19, 137}, 0, 0},                         // towards column 1, still column 0
        {{70 - 20, 137 - 20}, 0, 0},                    // 20 px left and up still hits
        {{70 - 21, 137}, kGomokuNoSlot, kGomokuNoSlot}, // 21 px misses the column
        {{70, 137 - 21}, kGomokuNoSlot, kGomokuNoSlot}, // and the row
        {{382 + 21, 449}, kGomokuNoSlot, kGomokuNoSlot},
        {{382, 449 + 20}, 8, 8},
        {{70 + 39, 137 + 39 * 2}, 1, 2},
    };
    for (const Case& c : cases) {
        const TGomokuSlot slot = scene.HitTest(c.point);
        EXPECT_EQ(slot.X(), c.x) << c.point.x << "," << c.point.y;
        EXPECT_EQ(slot.Y(), c.y) << c.point.x << "," << c.point.y;
    }
}

TEST(GomokuGeometry, TheToleranceIsHalfThePitchRoundedUpForEverySize) {
    // One entry for each size from 9 to 18. Nine lines have a pitch of 39, and half of it rounded
    // up is 20; eighteen lines have a pitch of 20, which gives 10. Rounding down would leave a
    // dead pixel between lines whenever the pitch is odd.
    const int32_t expected[] = {20, 18, 16, 15, 14, 13, 12, 11, 11, 10};
    for (int32_t n = 9; n <= 18; ++n) {
        TGomokuScene6to8 scene(n, nullptr, nullptr, nullptr);
        EXPECT_EQ(scene.Tolerance(), expected[n - 9]) << n;
        EXPECT_EQ(scene.Pitch(), kGomokuBoardGeometry[n - 9].cell + 2) << n;
        // Board pictures run in steps of one by size from the group's first id, so in this group 9
        // lines use 29010 and 18 lines use 29019.
        EXPECT_EQ(scene.BoardPicture(), 29010 + n - 9) << n;
    }
}

TEST(GomokuGeometry, WithoutAGeishaTheStoneFliesFromHerFirstPlacingHand) {
    TGomokuScene6to8 scene(12, nullptr, nullptr, nullptr);
    // The fallback is the same point that animation 26000 gives when the geisha is on the screen,
    // as the test of her hand shows further down.
    EXPECT_EQ(scene.GeishaHand(), (TPoint{424, 261}));
}

TEST(GomokuGeometry, EachGroupCountsFromItsOwnOriginAndASizeOutsideTheTableHitsNothing) {
    // The first crossing is the board's corner plus half a cell. Eighteen lines have a pitch of 20
    // and so a cell of 18, which puts the crossing 9 px inside the corner at 39, 118. The last
    // crossing is 17 pitches further on.
    TGomokuScene9to10 big(18, nullptr, nullptr, nullptr);
    EXPECT_EQ(big.SlotToPoint(0, 0), (TPoint{39 + 9, 118 + 9}));
    EXPECT_EQ(big.SlotToPoint(17, 17), (TPoint{39 + 9 + 17 * 20, 118 + 9 + 17 * 20}));
    EXPECT_EQ(big.BoardPicture(), 29029);
    // Seven lines have no row in the geometry table. The scene can still be made, but it has no
    // board picture (0), and even the point that is a corner crossing on nine lines hits no slot.
    TGomokuScene1to5 odd(7, nullptr, nullptr, nullptr);
    EXPECT_EQ(odd.HitTest({70, 137}).X(), kGomokuNoSlot);
    EXPECT_EQ(odd.BoardPicture(), 0);
}

// ---- the screen ----------------------------------------------------------------------------------

class GomokuScreen : public GomokuModuleTest {
protected:
    void SetUp() override {
        GomokuModuleTest::SetUp();
        module = std::make_unique<TGomokuGame>();
        resources.clear();
        framework_testing::AddBarPictures(resources, 30000);
        gomoku_testing::AddScreenPalette(resources);
        // The colour 1 + id % 200 stays between 1 and 200, so no picture is filled with 0, the
        // value the round stones further down use for the pixels outside their circle.
        for (int32_t id = 29000; id <= 29232; ++id)
            resources.push_back({{kImgType, id}, animation_fixtures::Img(uint8_t(1 + id % 200), kStoneSize, kStoneSize)});
        // The burst's pictures sit at 390, 220 inside the animation. The removal test relies on
        // this point: the animation is shifted by the same amount so that the burst lands on the
        // stone.
        const std::vector<animation_fixtures::Frame> burst{{1000, 0, 0, 0, {{29199, 390, 220}}},
                                                           {1000, 0, 0, 0, {{29200, 390, 220}}}};
        for (int32_t id : kGomokuRemovalAnims)
            resources.push_back({{kAnimType, id}, WriteAnim(animation_fixtures::AnimOf(1, burst))});
        const std::vector<animation_fixtures::Frame> reach{{2000, 0, 0, 0, {{29001, 0, 0}}}};
        // Animations for the geisha's pane. The first three each have their own hand position;
        // 26999 is one for which the scene gives 0, 0.
        for (int32_t id : {26000, 26036, 26045, 26999})
            resources.push_back({{kAnimType, id}, WriteAnim(animation_fixtures::AnimOf(1, reach))});
        for (int32_t id = 29001; id <= 29030; ++id)
            resources.push_back({{kWaveSoundType, id}, panel_fixtures::ShortSound()});
        RegisterSoundLoaders();
    }
    // Activates the module over the screen's pictures and sounds.
    void OpenScreen() {
        // The resource list has to be installed before the module is activated, because the screen
        // takes its pictures from it. A test that swaps a picture must therefore do so before it
        // opens the screen.
        framework_testing::InstallPictures(resources);
        module->Activate();
    }
    void TearDown() override {
        // The listener is a member of the fixture and the position belongs to the module, so it is
        // taken off while the position still exists; the base TearDown comes after. The check also
        // covers a test that has already let its module go, and the first pass of a looping test,
        // where no screen has been opened yet.
        if (module && module->Position())
            Position().Notifier().Remove(&refusals);
        GomokuModuleTest::TearDown();
        EmptySoundCache();
    }

    // The screen as the options panel's confirmation leaves it for the record.
    void OpenAt(int32_t level, int32_t size, int32_t twoPlayer = 0, int32_t firstOption = 0) {
        // The record is filled in before activation, so the first scene is already made for the
        // wanted level group and size.
        module->GetLevelRecord()->level = int16_t(level);
        module->GetLevelRecord()->gameOption = size;
        module->GetLevelRecord()->twoPlayer = twoPlayer;
        module->GetLevelRecord()->firstOption = firstOption;
        OpenScreen();
        // Drops whatever command the activation left pending, so that the game chosen next starts
        // without one waiting on the board.
        Board().mDeferredCommand = kBoardCommandNone;
        // Choose gets a copy, so its argument is not the module's own record, which it goes on to
        // change.
        TLevelRecord record = *module->GetLevelRecord();
        Choose(record);
        ListenForRefusals();
    }
    framework_testing::TResourceList resources;
    // The cast holds because SetUp installs a TGomokuGame. Drawn() follows the scene pointer
    // unchecked, so both helpers are for use after the screen has been opened.
    TGomokuScreenController& Screen() { return static_cast<TGomokuScreenController&>(*module->Controller()); }
    TGomokuDrawnScene& Drawn() { return *Screen().DrawnScene(); }
    TPoint At(int32_t x, int32_t y) { return Drawn().SlotToPoint(x, y); }
    // A press on the point and a release at `to`, as the pane's mouse handling runs them.
    void Drag(TPoint from, TPoint to) {
        Screen().HandleButtonDown({from.x, from.y, 0});
        // A press that picks nothing up sets no mouse tracker, and then no release is sent. A
        // press that does start a drag has its tracker cleared again by the release.
        if (gMouseTracker)
            Screen().HandleButtonUp({to.x, to.y, 0});
    }
    // Counts the refused attempts the position announces.
    struct TRefusals : TListenerOf<TGomokuGameMsg> {
        // Counts refusals for either player and ignores the position's other messages. Tests
        // compare the count before and after a step rather than with a fixed number.
        void Notify(TGomokuGameMsg message) override { count += message.mClassCode == kGomokuMsgRefused ? 1 : 0; }
        int32_t count = 0;
    };
    TRefusals refusals;
    void ListenForRefusals() { Position().Notifier().Add(&refusals); }
    // Both halves are needed: the count says that no stone or marker is still moving, and the
    // deferred behaviour says that the board is no longer waiting for one to be reported as over.
    bool Completed() { return Drawn().RunningAnimations() == 0 && Drawn().DeferredBehavior() == kNone; }
    // Stones placed straight into the scene (no game behind them).
    void PutStones(std::initializer_list<TPoint> slots, int32_t player = 1) {
        // The load behaviour puts a stone at rest at once and adds nothing to the running count,
        // so a test can count its own animations from 0. The rules' position is not told, so it
        // still holds these slots as empty.
        for (TPoint p : slots)
            Drawn().PlaceStone(player, TGomokuSlot::At(p.x, p.y), kGomokuLoadBehavior, 0);
    }
};

TEST_F(GomokuScreen, TheModuleMakesTheDrawnSceneOfTheLevelGroupAndSize) {
    OpenAt(3, 9);
    ASSERT_NE(Screen().DrawnScene(), nullptr);
    EXPECT_EQ(Drawn().Group(), 0);
    EXPECT_EQ(Drawn().Size(), 9);
    // Nine lines use the first board picture of the first group, 29000.
    EXPECT_EQ(Drawn().BoardPicture(), 29000);
    // Stones of both kinds, start and final, of the group; the opponent's frames; the locked list.
    const std::vector<int32_t>& registered = Drawn().RegisteredPictures();
    // The screen has nine lines, yet stones for the other sizes are registered too: 29039 is the
    // final picture for 18 lines, since 29030 + (18 - 9) = 29039. A later change of size within
    // the group then finds them ready.
    for (int32_t id : {29030, 29039, 29090, 29099, 29040, 29100, 29109, 29171, 29187, 29000, 29001, 29010, 29020, 29026})
        EXPECT_NE(std::find(registered.begin(), registered.end(), id), registered.end()) << id;
}

TEST_F(GomokuScreen, OpponentFramesArePreloadedOnlyWhenTheyWillBeSeen) {
    struct Case {
        int32_t twoPlayer, firstOption;
        bool frames;
    };
    // The opponent's frames are wanted with one player and the first option off. A second child or
    // the first option set to 1 leaves them out. Picture 29215, the first drop frame on 14 lines,
    // serves as the sign.
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        // The test framework has already run SetUp once, so each case first tears that module down
        // and then starts from a fresh one.
        TearDown();
        SetUp();
        OpenAt(9, 12, c.twoPlayer, c.firstOption);
        const std::vector<int32_t>& registered = Drawn().RegisteredPictures();
        EXPECT_EQ(std::find(registered.begin(), registered.end(), 29215) != registered.end(), c.frames)
            << c.twoPlayer << c.firstOption;
        EXPECT_EQ(Drawn().IdleSounds(), nullptr); // levels 9-10 have no idle sounds
    }
}

TEST_F(GomokuScreen, LevelThreeToFourKeepsTheSceneAndASizeOrGroupChangeReplacesIt) {
    OpenAt(3, 12);
    // Equal addresses prove that the scene was kept. Different scenes are recognised by their size
    // and group instead, because a new one may be allocated where the old one stood.
    const TGomokuScene* first = Screen().Scene();
    TLevelRecord record = *module->GetLevelRecord();
    record.level = 4;
    Choose(record);
    EXPECT_EQ(Screen().Scene(), first);
    // NeedsNewScene only answers and replaces nothing. It is asked here with 12 lines in the first
    // group on screen: 13 lines differ in size, and level 6 differs in group.
    EXPECT_EQ(Screen().NeedsNewScene(4, 13), 1);
    EXPECT_EQ(Screen().NeedsNewScene(6, 12), 1);
    record.gameOption = 13;
    Choose(record);
    ASSERT_NE(Screen().DrawnScene(), nullptr);
    EXPECT_EQ(Drawn().Size(), 13);
    record.level = 7;
    Choose(record);
    EXPECT_EQ(Drawn().Group(), 1);
}

TEST_F(GomokuScreen, StonePicturesFollowTheGroupKindAndSize) {
    struct Case {
        int32_t level, size, kind;
        int32_t start, final, firstDrop, lastDrop, landing;
    };
    // Start and final pictures are a base for group and kind plus the size minus 9. Level 2 on 13
    // lines with kind 2 gives 29100 + 4 = 29104 and 29040 + 4 = 29044. The first group's drop
    // frames come in bands of sizes instead, so 10 lines use 29171 to 29175 and 13 lines use 29176
    // to 29179. A 0 means that the stone has no such picture.
    const Case cases[] = {
        {1, 9, 1, 29090, 29030, 0, 0, 0},
        {1, 10, 2, 29101, 29041, 29171, 29175, 29101},
        {2, 13, 2, 29104, 29044, 29176, 29179, 29104},
        {3, 16, 2, 29107, 29047, 29180, 29183, 29107},
        {4, 18, 2, 29109, 29049, 29184, 29187, 29109},
        {6, 12, 1, 29123, 29053, 0, 0, 0},
        {7, 12, 2, 29113, 29063, 0, 0, 0},
        {9, 14, 1, 29145, 29075, 0, 0, 29145},
        {10, 14, 2, 29135, 29085, 29215, 29220, 29135},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        OpenAt(c.level, c.size);
        // The stone belongs to the test and not to the board. It is deleted at the end of the
        // loop's body, before the next case tears the screen down.
        std::unique_ptr<TGomokuGamePiece> stone = Drawn().MakeStone(c.kind, {100, 100}, false);
        EXPECT_EQ(stone->StartPicture(), c.start) << c.level << "/" << c.size << "/" << c.kind;
        EXPECT_EQ(stone->FinalPicture(), c.final) << c.level << "/" << c.size << "/" << c.kind;
        EXPECT_EQ(stone->FirstDropFrame(), c.firstDrop) << c.level << "/" << c.size << "/" << c.kind;
        EXPECT_EQ(stone->LastDropFrame(), c.lastDrop) << c.level << "/" << c.size << "/" << c.kind;
        EXPECT_EQ(stone->LandingPicture(), c.landing) << c.level << "/" << c.size << "/" << c.kind;
        EXPECT_EQ(stone->GetPictureId(), c.start);
        EXPECT_EQ(stone->Centre(), (TPoint{100, 100}));
    }
}

TEST_F(GomokuScreen, AnOpponentsDropShowsItsFramesThenLandsAndCompletesOnce) {
    OpenAt(1, 9);
    // The placement goes to the scene alone, so the computer is not asked for anything and the
    // drop is the one animation counted.
    Drawn().PlaceStone(2, TGomokuSlot::At(4, 4), kSomeBehavior, 1);
    EXPECT_EQ(Drawn().RunningAnimations(), 1);
    TGomokuGamePiece* stone = Drawn().StoneOn(4, 4);
    ASSERT_NE(stone, nullptr);
    std::vector<int32_t> shown;
    // Pictures are sampled every 25 ms and noted when they change, so each stage of the drop must
    // last at least one step to appear in the list. The sample follows the step, so the picture on
    // which the drop completes is noted as well. The limit of 2000 ms keeps a drop that never ends
    // from hanging the test.
    for (int32_t t = 0; t < 2000 && !Completed(); t += 25) {
        Step(25);
        if (shown.empty() || shown.back() != stone->GetPictureId())
            shown.push_back(stone->GetPictureId());
    }
    EXPECT_TRUE(Completed());
    // Five drop frames, then the landing picture 29100, then the stone at rest, 29040.
    EXPECT_EQ(shown, (std::vector<int32_t>{29171, 29172, 29173, 29174, 29175, 29100, 29040}));
    EXPECT_EQ(stone->Centre(), At(4, 4));
}

TEST_F(GomokuScreen, RedoAndLoadShowNoDropFramesAndCompleteNothing) {
    OpenAt(1, 9);
    Drawn().PlaceStone(2, TGomokuSlot::At(0, 0), kSomeBehavior, 1); // a behaviour still running
    // A quiet placement runs an animation that is counted, but it must leave the behaviour already
    // waiting in place. If it took that over, the first behaviour would never be reported as over.
    Drawn().PlaceStoneQuietly(2, TGomokuSlot::At(1, 1), kGomokuRedoBehavior);
    TGomokuGamePiece* redone = Drawn().StoneOn(1, 1);
    ASSERT_NE(redone, nullptr);
    Step(25);
    EXPECT_EQ(redone->GetPictureId(), 29100); // its start picture, not a drop frame
    EXPECT_EQ(Drawn().DeferredBehavior(), kSomeBehavior);

    Drawn().PlaceStoneQuietly(1, TGomokuSlot::At(2, 2), kGomokuLoadBehavior);
    EXPECT_EQ(Drawn().StoneOn(2, 2)->GetPictureId(), 29030); // final at once
    EXPECT_EQ(Drawn().StoneOn(2, 2)->Centre(), At(2, 2));
    // The two are the first drop and the redone stone. The loaded stone was at rest from the start
    // and adds nothing.
    EXPECT_EQ(Drawn().RunningAnimations(), 2);
    Step(2000);
    EXPECT_TRUE(Completed());
    EXPECT_EQ(redone->GetPictureId(), 29040);
}

TEST_F(GomokuScreen, APlacementOnATakenSlotIsRefusedButItsBehaviourCompletes) {
    OpenAt(1, 9);
    PutStones({{3, 3}});
    TGomokuGamePiece* first = Drawn().StoneOn(3, 3);
    // The board waits for this behaviour whether or not a stone appears, so a refused placement
    // must still report its end; otherwise the game would stand still. The stone already there
    // keeps its slot and its kind.
    Drawn().PlaceStone(2, TGomokuSlot::At(3, 3), kSomeBehavior, 1);
    EXPECT_EQ(Drawn().StoneOn(3, 3), first);
    EXPECT_EQ(Drawn().StoneAt(3, 3), 1);
    EXPECT_TRUE(Completed());
    // An absent slot is handled in the same way: nothing is drawn and the behaviour completes.
    Drawn().PlaceStone(2, TGomokuSlot::None(), kSomeBehavior, 1);
    EXPECT_TRUE(Completed());
}

TEST_F(GomokuScreen, ClearingAnEmptyBoardCompletesAtOnce) {
    OpenAt(6, 12);
    // With no stones there is no last removal to announce the end, so the scene has to complete
    // the behaviour itself.
    Drawn().ClearStones(kSomeBehavior, 1);
    EXPECT_TRUE(Completed());
}

TEST_F(GomokuScreen, ClearingRemovesEveryStoneInEachGroupAndCompletesWhenTheLastRemovalEnds) {
    for (int32_t level : {1, 6, 9}) {
        TearDown();
        SetUp();
        OpenAt(level, 9);
        PutStones({{0, 0}, {1, 1}, {2, 2}}, 1);
        PutStones({{3, 3}}, 2);
        Drawn().ClearStones(kSomeBehavior, 1);
        // One removal runs for each of the four stones. The slots read as empty immediately,
        // although the stones are still on their way out; the scene holds them apart as leaving
        // stones until Reset deletes them.
        EXPECT_EQ(Drawn().RunningAnimations(), 4) << level;
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Drawn().StoneAt(x, x), 0) << level;
        for (int32_t t = 0; t < 5000 && !Completed(); t += 25)
            Step(25);
        EXPECT_TRUE(Completed()) << level;
        // Then a new game: every leaving stone is deleted once.
        Drawn().Reset();
        EXPECT_EQ(Drawn().LeavingCount(), 0u);
    }
}

TEST_F(GomokuScreen, ARemovalCutShortReportsOnce) {
    for (int32_t level : {1, 6, 9}) {
        TearDown();
        SetUp();
        OpenAt(level, 9);
        PutStones({{0, 0}, {5, 5}});
        // The pointer stays usable after the clearing, because a stone that is leaving is not
        // deleted until the scene is reset.
        const TGomokuGamePiece* stone = Drawn().StoneOn(5, 5);
        Drawn().ClearStones(kSomeBehavior, 1);
        // Cut short before its first frame: it still ends hidden, and reports once.
        EXPECT_TRUE(Drawn().FinishAllStoneAnimations()) << level;
        EXPECT_TRUE(Completed()) << level;
        // A removed stone is hidden by moving it past the edge of the screen.
        EXPECT_GE(stone->Position().x, kGomokuMarkerOffScreen) << level;
        EXPECT_FALSE(Drawn().FinishAllStoneAnimations()) << level;
        // Time that was due to the removals passes after they were cut short. It must neither
        // start them again nor bring the count below 0.
        Step(2000);
        EXPECT_TRUE(Completed()) << level;
        EXPECT_EQ(Drawn().RunningAnimations(), 0) << level;
    }
}

TEST_F(GomokuScreen, ALevelOneToFiveRemovalPlaysItsAnimAroundTheStone) {
    OpenAt(2, 9);
    PutStones({{4, 4}});
    TGomokuGamePiece* stone = Drawn().StoneOn(4, 4);
    Drawn().ClearStones(kSomeBehavior, 1);
    ASSERT_NE(stone->RemovalAnim(), nullptr);
    const TPoint centre = At(4, 4);
    // The animation is shifted so that its point 390, 220 falls on the stone's centre. Slot 4, 4
    // on nine lines lies at 226, 293, so the animation starts at -164, 73.
    EXPECT_EQ(stone->RemovalAnim()->Position(), (TPoint{centre.x - 390, centre.y - 220}));
    // Any of three animations may be picked for a stone, so the test accepts the range and later
    // checks that the one playing is the one announced.
    const int32_t id = stone->RemovalAnim()->AnimId();
    EXPECT_TRUE(id >= 29000 && id <= 29002) << id;
    // Read when it falls due, within 400 ms.
    Step(425);
    ASSERT_NE(stone->RemovalAnim(), nullptr);
    ASSERT_NE(stone->RemovalAnim()->Playing(), nullptr);
    EXPECT_EQ(stone->RemovalAnim()->Playing()->ResourceId(), id);
}

TEST_F(GomokuScreen, AMessageArrivingAfterItsStoneWasDeletedDoesNothing) {
    OpenAt(1, 9);
    PutStones({{4, 4}});
    TGomokuGamePiece* stone = Drawn().StoneOn(4, 4);
    // A posted message is delivered later, as a deferred call, so both are still queued when the
    // stone is removed in the next step.
    stone->PostMessage(kGomokuToBackMessage);
    stone->PostMessage(kGomokuToFrontMessage);
    EXPECT_EQ(stone->QueuedMessages(), 2u);
    // Deletes the stone with its messages outstanding. The local pointer dangles from here on and
    // must not be used again; the slot is checked through the scene.
    Drawn().RemoveStone(TGomokuSlot::At(4, 4));
    RunDeferredCalls(); // under ASan a call reaching the stone would fail here
    EXPECT_EQ(Drawn().StoneAt(4, 4), 0);
}

TEST_F(GomokuScreen, TheEndOfAStoneScriptPutsItBackToTheTailOfItsLayer) {
    OpenAt(1, 9);
    Drawn().PlaceStone(2, TGomokuSlot::At(4, 4), kSomeBehavior, 0);
    TGomokuGamePiece* stone = Drawn().StoneOn(4, 4);
    // Moves the stone to the opposite end of the layer first, so that finding it last afterwards
    // proves that the end of its script put it there.
    module->AnimLayer()->MoveItemToFirst(stone);
    Step(1000);
    const auto& items = module->AnimLayer()->Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), stone);
    // The move to the back goes through the stone's message queue, and an empty queue shows that
    // it was delivered and not merely posted.
    EXPECT_EQ(stone->QueuedMessages(), 0u);
}

TEST_F(GomokuScreen, TheGeishasStoneStartsInTheHandOfTheAnimationSheIsPlaying) {
    OpenAt(7, 12);
    // Level 7 belongs to the second group, which makes this cast to its scene class hold.
    auto& scene = static_cast<TGomokuScene6to8&>(Drawn());
    CVIN* geisha = module->FindCharacter(kGomokuGeishaVin);
    ASSERT_NE(geisha, nullptr);
    ASSERT_NE(geisha->Pane(), nullptr);
    struct Case {
        int32_t anim;
        TPoint hand;
    };
    for (const Case c : {Case{26000, {424, 261}}, Case{26036, {386, 362}}, Case{26045, {376, 272}}, Case{26999, {0, 0}}}) {
        // The pane is stopped before another animation is loaded and then woken, so that the scene
        // finds the new animation playing when it is asked for the hand.
        geisha->Pane()->Stop();
        geisha->Pane()->LoadAnimation(kAnimType, c.anim, true);
        geisha->Pane()->Wake();
        EXPECT_EQ(scene.GeishaHand(), c.hand) << c.anim;
    }
    // The stone she places flies from there and shows nothing before it leaves.
    geisha->Pane()->Stop();
    // The loop ended on 26999, which has no hand position, so an animation with a known hand is
    // put back before the stone is placed.
    geisha->Pane()->LoadAnimation(kAnimType, 26036, true);
    geisha->Pane()->Wake();
    Drawn().PlaceStone(2, TGomokuSlot::At(5, 5), kSomeBehavior, 1);
    auto* stone = static_cast<TGomokuStone6to8*>(Drawn().StoneOn(5, 5));
    ASSERT_TRUE(stone->FliesFromHand());
    EXPECT_EQ(stone->Hand(), (TPoint{386, 362}));
    // Picture 0 means that nothing is drawn. The stone must not appear in her hand before the
    // flight's first frame.
    EXPECT_EQ(stone->GetPictureId(), 0);
    Step(50); // the flight's sound, then its first frame near her hand
    EXPECT_EQ(stone->GetPictureId(), kGomokuFlightFrames.first);
    const TPoint target = At(5, 5);
    // The first frame is one seventh of the way from her hand to the slot, in whole pixels, with
    // each axis divided on its own.
    EXPECT_EQ(stone->Centre(), (TPoint{386 + (target.x - 386) / 7, 362 + (target.y - 362) / 7}));
    for (int32_t t = 0; t < 3000 && !Completed(); t += 25)
        Step(25);
    EXPECT_TRUE(Completed());
    EXPECT_EQ(stone->Centre(), At(5, 5));
    // A quiet placement and the child's stones do not fly.
    Drawn().PlaceStoneQuietly(2, TGomokuSlot::At(6, 6), kGomokuRedoBehavior);
    EXPECT_FALSE(static_cast<TGomokuStone6to8*>(Drawn().StoneOn(6, 6))->FliesFromHand());
}

// ---- the child's stone -----------------------------------------------------------------------

TEST_F(GomokuScreen, AStoneDroppedOnAFreeSlotPlaysTheMoveThere) {
    // Two players keep the computer out of the game, so the board changes only through the drag.
    OpenAt(1, 9, 1);
    // The press at 4, 4 merely picks a stone up; the release decides the slot. Slot 2, 3 lies at
    // 148, 254, and the release at 153, 249 is 5 px off on both axes, well within the tolerance of
    // 20. The stone then rests exactly on the crossing.
    Drag(At(4, 4), {At(2, 3).x + 5, At(2, 3).y - 5});
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(Position().Cell(2, 3), 1);
    ASSERT_NE(Drawn().StoneOn(2, 3), nullptr);
    EXPECT_EQ(Drawn().StoneOn(2, 3)->Centre(), At(2, 3));
    EXPECT_EQ(Drawn().StoneOn(2, 3)->GetPictureId(), 29030);
    EXPECT_EQ(Drawn().DraggedStone(), nullptr);
    EXPECT_EQ(Drawn().StoneOn(4, 4), nullptr);
}

TEST_F(GomokuScreen, AStoneDroppedOffTheBoardOrOnATakenSlotGoesAndIsReported) {
    OpenAt(1, 9, 1);
    // Pressing and releasing on the same slot plays there, which gives the second case its taken
    // slot.
    Drag(At(4, 4), At(4, 4));
    ASSERT_EQ(Position().Cell(4, 4), 1);
    struct Case {
        TPoint to;
        const char* what;
    };
    // The first release is 30 px left of and above the corner crossing, beyond the tolerance of
    // 20. In both cases the stone is picked up at 6, 6, which must stay empty.
    for (const Case c : {Case{{At(0, 0).x - 30, At(0, 0).y - 30}, "off the board"}, Case{At(4, 4), "on a taken slot"}}) {
        const int32_t before = refusals.count;
        Drag(At(6, 6), c.to);
        EXPECT_EQ(Drawn().DraggedStone(), nullptr) << c.what;
        EXPECT_EQ(Position().Cell(6, 6), 0) << c.what;
        EXPECT_EQ(refusals.count, before + 1) << c.what;
    }
    EXPECT_EQ(Drawn().StoneAt(4, 4), 1);
}

TEST_F(GomokuScreen, ADragLostToCaptureResumesTheWorldAndMakesNoMove) {
    OpenAt(1, 9, 1);
    Screen().HandleButtonDown({At(4, 4).x, At(4, 4).y, 0});
    ASSERT_NE(gMouseTracker, nullptr);
    ASSERT_NE(Drawn().DraggedStone(), nullptr);
    // The entities stand still while a stone is carried. Losing the mouse has to undo this as a
    // release would, or the screen would remain frozen.
    EXPECT_TRUE(entities.IsSuspended());
    // Ends the drag without a release, so there is no slot to play and the carried stone is
    // dropped from the scene.
    CancelMouseTracker();
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_FALSE(entities.IsSuspended());
    EXPECT_EQ(Drawn().DraggedStone(), nullptr);
    EXPECT_EQ(Position().Cell(4, 4), 0);
}

TEST_F(GomokuScreen, AClickBetweenLinesIsAReportedRefusalUnlessSomethingWasBusy) {
    OpenAt(1, 9, 1);
    // The tolerances meet between lines, so the only point off every line lies beyond the edge.
    const TPoint between{At(0, 0).x - 21, At(0, 0).y};
    ASSERT_EQ(Drawn().HitTest(between).X(), kGomokuNoSlot);
    int32_t before = refusals.count;
    Screen().OnButtonDown({between.x, between.y, 0});
    EXPECT_EQ(refusals.count, before + 1);
    // While a stone drops, the click only finishes it.
    Drawn().PlaceStone(2, TGomokuSlot::At(8, 8), kSomeBehavior, 1);
    before = refusals.count;
    Screen().OnButtonDown({between.x, between.y, 0});
    EXPECT_EQ(refusals.count, before);
    EXPECT_TRUE(Completed());
}

TEST_F(GomokuScreen, AClickOnTheComputersDroppingStoneIsNotARefusal) {
    OpenAt(1, 9);
    // The mark tells the screen which stone the computer has just played. A child who clicks that
    // slot during the drop wants to hurry it along and is not trying to play there. The mark is
    // cleared by the click, so it excuses one click and not later ones.
    Screen().MarkLastComputerStone(TGomokuSlot::At(4, 4));
    Drawn().PlaceStone(2, TGomokuSlot::At(4, 4), kSomeBehavior, 1);
    const int32_t before = refusals.count;
    Screen().OnButtonDown({At(4, 4).x, At(4, 4).y, 0});
    EXPECT_EQ(refusals.count, before);
    EXPECT_TRUE(Completed());
    EXPECT_FALSE(Screen().HasLastComputerStone());
}

TEST_F(GomokuScreen, HighlightingAStoneStillDroppingEndsTheDropFirst) {
    OpenAt(9, 9);
    Drawn().PlaceStone(2, TGomokuSlot::At(4, 4), kSomeBehavior, 1);
    // The highlight changes the stone's picture, as the drop does, so the drop is ended and
    // reported first. If both ran together, the count would be 2.
    Drawn().HighlightStone(kSomeBehavior, TGomokuSlot::At(4, 4), 300);
    EXPECT_EQ(Drawn().RunningAnimations(), 1) << "the drop has ended, the highlight runs";
    for (int32_t t = 0; t < 2000 && !Completed(); t += 25)
        Step(25);
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Drawn().StoneOn(4, 4)->GetPictureId(), Drawn().StoneOn(4, 4)->FinalPicture());
}

// ---- the highlighter -------------------------------------------------------------------------

TEST_F(GomokuScreen, MarkersStepThroughTheirPicturesAndStonesHighlightThemselves) {
    OpenAt(1, 13);
    PutStones({{2, 2}});
    TGomokuSlotList list;
    // One slot holds a stone and the other is empty. The stone shows the highlight itself and the
    // empty slot gets a marker, so two animations run with a single marker.
    list.AddUnique(2, 2);
    list.AddUnique(5, 6);
    Drawn().HighlightSlots(&list, kSomeBehavior, 500);
    EXPECT_EQ(Drawn().RunningAnimations(), 2);
    const auto markers = Drawn().Highlighter().ActiveMarkers();
    ASSERT_EQ(markers.size(), 1u);
    const TGomokuSlotMarker* marker = markers[0];
    EXPECT_EQ(marker->SlotX(), 5);
    EXPECT_EQ(Drawn().StoneOn(2, 2)->GetPictureId(), Drawn().StoneOn(2, 2)->FinalPicture());
    std::vector<int32_t> shown;
    for (int32_t t = 0; t < 2000 && !Completed(); t += 25) {
        Step(25);
        // Samples are taken only while the marker is active, since its picture means nothing once
        // it has ended. The marker object itself stays readable after that.
        if (marker->IsActive() && (shown.empty() || shown.back() != marker->GetPictureId()))
            shown.push_back(marker->GetPictureId());
    }
    EXPECT_TRUE(Completed());
    EXPECT_EQ(shown, (std::vector<int32_t>{29196, 29198}));
    EXPECT_EQ(Drawn().StoneOn(2, 2)->GetPictureId(), Drawn().StoneOn(2, 2)->FinalPicture());
}

TEST_F(GomokuScreen, TheSmallMarkerIsUsedAboveThirteenLines) {
    // The limit lies between these two sizes: 13 lines still use the large picture 29198 and 14
    // lines use 29197.
    for (const auto& [size, picture] : {std::pair{13, 29198}, std::pair{14, 29197}}) {
        TearDown();
        SetUp();
        OpenAt(1, size);
        TGomokuSlotList list;
        list.AddUnique(1, 1);
        Drawn().HighlightSlots(&list, kSomeBehavior, 500);
        // Far enough for the marker to have passed its opening picture, yet before its 500 ms are
        // over, so that it is still active when it is looked at.
        Step(300);
        const auto markers = Drawn().Highlighter().ActiveMarkers();
        ASSERT_EQ(markers.size(), 1u) << size;
        EXPECT_EQ(markers[0]->GetPictureId(), picture) << size;
        // Adding half the picture's width to the left edge gives the centre, which must lie on the
        // column of the crossing.
        EXPECT_EQ(markers[0]->Position().x + kStoneSize / 2, At(1, 1).x) << size;
    }
}

TEST_F(GomokuScreen, ANewRequestOverRunningMarkersFinishesThemFirst) {
    OpenAt(1, 9);
    TGomokuSlotList first;
    first.AddUnique(1, 1);
    first.AddUnique(2, 2);
    // A long duration, so that the first two markers cannot have ended by themselves when the
    // second request arrives.
    Drawn().HighlightSlots(&first, kSomeBehavior, 5000);
    EXPECT_EQ(Drawn().RunningAnimations(), 2);
    TGomokuSlotList second;
    second.AddUnique(3, 3);
    // The different behaviour number shows which request the scene is waiting for. Without
    // finishing the old markers first, three animations would be counted and their late ends would
    // be credited to the new behaviour.
    Drawn().HighlightSlots(&second, kSomeBehavior + 1, 500);
    // The old markers reported once each and are gone; only the new one counts.
    EXPECT_EQ(Drawn().RunningAnimations(), 1);
    EXPECT_EQ(Drawn().DeferredBehavior(), kSomeBehavior + 1);
    EXPECT_EQ(Drawn().Highlighter().MarkerCount(), 1u);
    Step(1500);
    EXPECT_TRUE(Completed());
}

TEST_F(GomokuScreen, AnEmptyOrMissingListCompletesAtOnce) {
    OpenAt(1, 9);
    TGomokuSlotList empty;
    // A highlight without slots starts no animation that could report its end, so the behaviour is
    // completed in the call. A null list is taken as an empty one.
    Drawn().HighlightSlots(&empty, kSomeBehavior, 500);
    EXPECT_TRUE(Completed());
    Drawn().HighlightSlots(nullptr, kSomeBehavior, 500);
    EXPECT_TRUE(Completed());
}

TEST_F(GomokuScreen, AnAnimationEndWithNothingCountedIsIgnored) {
    OpenAt(1, 9);
    Drawn().PlaceStone(2, TGomokuSlot::At(1, 1), kSomeBehavior, 1);
    // Reports the end by hand while the drop is really still running. The count falls from 1 to 0
    // and the behaviour completes early.
    Drawn().StoneAnimationDone();
    EXPECT_TRUE(Completed());
    Drawn().StoneAnimationDone(); // nothing runs: stays at 0
    EXPECT_EQ(Drawn().RunningAnimations(), 0);
    // The drop now reaches its own end and reports it with nothing counted. The count has to stay
    // at 0, since a negative one would make the next animation look finished before it began.
    Step(2000);
    EXPECT_EQ(Drawn().RunningAnimations(), 0);
}

// ---- the picture -------------------------------------------------------------------------------

// A 9-line board drawn with its lines where the formula puts the centres, two kinds of round
// stones and a marker: the screen shows the stones centred on the crossings.
TEST_F(GomokuScreen, StonesAndMarkersSitOnTheBoardsCrossings) {
    // Nine cells of 37 px with gaps of 2 px make a side of 8 * 39 + 37 = 349 px. The lines run
    // through the middles of the cells, the first at pixel 18 and the last at 18 + 312 = 330.
    constexpr int32_t cell = 37, pitch = 39, side = 8 * pitch + cell;
    std::vector<uint8_t> board(size_t(side * side), 20);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t t = 0; t < side; ++t) {
            board[size_t(t * side + cell / 2 + i * pitch)] = 30;
            board[size_t((cell / 2 + i * pitch) * side + t)] = 30;
        }
    // An odd size gives the disc a true middle pixel: for 29 the radius is 14 and the centre is
    // 14, 14. Pixels outside the circle keep the value 0.
    auto disc = [](uint8_t colour, int32_t size) {
        std::vector<uint8_t> pixels(size_t(size * size), 0);
        const int32_t r = size / 2;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                if ((x - r) * (x - r) + (y - r) * (y - r) <= r * r)
                    pixels[size_t(y * size + x)] = colour;
        return framework_testing::Img(pixels, size, size);
    };
    auto replace = [&](int32_t id, std::vector<uint8_t> bytes) {
        // The old entry is taken out first, so that the list holds one picture for the id and the
        // new one is certain to be found.
        std::erase_if(resources, [&](const auto& entry) { return entry.first == std::pair<uint32_t, int32_t>{kImgType, id}; });
        resources.push_back({{kImgType, id}, std::move(bytes)});
    };
    replace(29000, framework_testing::Img(board, side, side));
    replace(29030, disc(40, 29));
    replace(29040, disc(50, 29));
    replace(29198, disc(60, 9));
    OpenAt(1, 9, 1);
    PutStones({{0, 0}, {4, 4}, {8, 2}}, 1);
    PutStones({{1, 0}, {5, 5}, {8, 8}}, 2);
    // The marker lies on an empty slot. With a duration of 5000 it is still showing its second
    // picture, 29198, when the screen is drawn after 300 ms.
    TGomokuSlotList list;
    list.AddUnique(2, 6);
    Drawn().HighlightSlots(&list, kSomeBehavior, 5000);
    Step(300);
    // The play pane as it shows: the board, what lies on it, and the button bar.
    auto picture = std::make_unique<TLayerBitmap>(TExtent{kModuleScreenWidth, kModuleScreenHeight}, false);
    {
        // Brings the pane up to date before it is copied. The inner block ends the port's life
        // before the pixels are read below.
        Screen().RepaintNow();
        TBitmapPort port(picture.get());
        Screen().Draw(port, nullptr);
    }
    const TPoint corner = At(0, 0);
    // These checks compare colour numbers and not colours, so they do not depend on the palette:
    // 40 for the first kind of stone, 50 for the second and 60 for the marker.
    EXPECT_EQ(int(picture->Dib()->RowAddress(corner.y)[corner.x]), 40);
    EXPECT_EQ(int(picture->Dib()->RowAddress(At(5, 5).y)[At(5, 5).x]), 50);
    EXPECT_EQ(int(picture->Dib()->RowAddress(At(2, 6).y)[At(2, 6).x]), 60);
    EXPECT_EQ(int(picture->Dib()->RowAddress(At(3, 3).y)[At(3, 3).x]), 30) << "an empty crossing shows the lines";
    // Wood, its lines, light and dark stones, a red marker.
    platform::HardwarePalette()[20] = {222, 184, 135};
    platform::HardwarePalette()[30] = {101, 67, 33};
    platform::HardwarePalette()[40] = {250, 250, 245};
    platform::HardwarePalette()[50] = {30, 30, 40};
    platform::HardwarePalette()[60] = {220, 30, 30};
    platform::Surface8 surface(picture->Width(), picture->Height());
    // Copied row by row through each picture's own row address, so the two need not have the same
    // distance between rows.
    for (int32_t y = 0; y < picture->Height(); ++y)
        std::memcpy(surface.Row(y), picture->Dib()->RowAddress(y), size_t(picture->Width()));
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "gomoku-screen-9-lines", surface), "");
}

// ---- games on the drawn screen -------------------------------------------------------------------

TEST_F(GomokuScreen, AGameStartsAtEveryLevelAndEverySize) {
    for (int32_t level = 1; level <= 10; ++level)
        for (int32_t size = 9; size <= 18; ++size) {
            TearDown();
            SetUp();
            OpenAt(level, size);
            ASSERT_NE(Screen().DrawnScene(), nullptr) << level << "/" << size;
            EXPECT_EQ(Drawn().Group(), level <= 5 ? 0 : level <= 8 ? 1 : 2) << level << "/" << size;
            EXPECT_EQ(Drawn().Size(), size);
            // The far corner depends on the board's origin, its pitch and its size together, so an
            // error in any of them shows most clearly there.
            const TPoint last = At(size - 1, size - 1);
            Drag(last, last);
            EXPECT_EQ(Position().Cell(size - 1, size - 1), 1) << level << "/" << size;
            EXPECT_EQ(Drawn().StoneAt(size - 1, size - 1), kGomokuChildStone) << level << "/" << size;
        }
}

TEST_F(GomokuScreen, TwoChildrenTakeTurnsWithTheirOwnStones) {
    OpenAt(4, 11, 1);
    Drag(At(5, 5), At(5, 5));
    Drag(At(6, 5), At(6, 5));
    Drag(At(6, 6), At(6, 6));
    EXPECT_EQ(Position().Cell(5, 5), 1);
    EXPECT_EQ(Position().Cell(6, 5), 2);
    EXPECT_EQ(Drawn().StoneAt(5, 5), kGomokuChildStone);
    EXPECT_EQ(Drawn().StoneAt(6, 5), kGomokuOpponentStone);
    EXPECT_EQ(Drawn().StoneAt(6, 6), kGomokuChildStone);
    // Eleven lines are the third size, so the second kind's final picture is 29040 + (11 - 9) =
    // 29042, which equals 29031 + 11.
    EXPECT_EQ(Drawn().StoneOn(6, 5)->GetPictureId(), 29031 + 11) << "player 2's stones look like the opponent's";
}

TEST_F(GomokuScreen, WhenTheComputerMovesFirstTheChildStillPlacesTheChildsStones) {
    OpenAt(2, 13);
    // Makes the computer side 1, so that it opens the game and the child plays side 2.
    Board().InitializePlayers(1);
    StepUntilSideToMove(2, 6000);
    ASSERT_EQ(Position().SideToMove(), 2);
    ASSERT_EQ(Position().StonesPlayed(1), 1);
    const TGomokuSlot free = FreeSlotNear(0, 0);
    Drag(At(free.X(), free.Y()), At(free.X(), free.Y()));
    EXPECT_EQ(Position().Cell(free.X(), free.Y()), 2);
    // The scene's kind of stone follows who plays it and not the side number: the position holds 2
    // in this slot while the screen shows the child's stone.
    EXPECT_EQ(Drawn().StoneAt(free.X(), free.Y()), kGomokuChildStone);
}

// Answers the save question with yes, so no dialog waits for a click. The runner in the test below
// keeps this answer in force until the test ends.
int32_t ScriptedSave(TGameModule&) { return kSaveAnswerSave; }

TEST_F(GomokuScreen, ASavedGameReopensWithItsStonesAtRestOnTheBoard) {
    const ScopedSavePromptRunner answers(&ScriptedSave);
    OpenAt(7, 10);
    for (int32_t i = 0; i < 3; ++i) {
        const TGomokuSlot free = FreeSlotNear(2 + 2 * i, 3);
        Drag(At(free.X(), free.Y()), At(free.X(), free.Y()));
        StepUntilSideToMove(1, 6000);
    }
    // A copy, because the position goes away with the module while its stones are still needed for
    // the comparison.
    const TGomokuPosition before = Position();
    ASSERT_EQ(before.StonesPlayed(1) + before.StonesPlayed(2), 6);
    ASSERT_TRUE(module->CanLeave());
    module->Deactivate();
    ASSERT_TRUE(Saved());
    // The first module is gone before the second is made, so whatever appears on the new screen
    // can only come from the saved file.
    module.reset();

    module = std::make_unique<TGomokuGame>();
    // OpenScreen and not OpenAt: the latter chooses a level record, and that would begin a new
    // game in place of the saved one.
    OpenScreen();
    // The new module has its own position, so the listener has to be added to it again.
    ListenForRefusals();
    ASSERT_NE(Screen().DrawnScene(), nullptr);
    EXPECT_EQ(Drawn().Group(), 1);
    EXPECT_EQ(Drawn().RunningAnimations(), 0);
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 10; ++y) {
            // Stones and cells can be compared directly here because the child is side 1. If the
            // computer had moved first, the two numberings would differ.
            ASSERT_EQ(Drawn().StoneAt(x, y), before.Cell(x, y)) << x << "," << y;
            if (const TGomokuGamePiece* stone = Drawn().StoneOn(x, y)) {
                EXPECT_EQ(stone->GetPictureId(), stone->FinalPicture());
                EXPECT_EQ(stone->Centre(), At(x, y));
            }
        }
    // The game goes on.
    const TGomokuSlot free = FreeSlotNear(8, 8);
    Drag(At(free.X(), free.Y()), At(free.X(), free.Y()));
    EXPECT_EQ(Position().Cell(free.X(), free.Y()), 1);
}

// ---- whole games by dragging stones ------------------------------------------------------------

struct GameCase {
    int16_t level;
    int32_t size;
};

class GomokuScreenGames : public GomokuScreen, public testing::WithParamInterface<GameCase> {};

// The child's stones come from a seeded level-10 player dragging them through the screen; the
// computer's are drawn as its placing behaviour draws them. At the end the screen shows exactly
// the position's stones, and the clear board that starts the next game removes them all.
TEST_P(GomokuScreenGames, PlayedToTheEndByDraggingStones) {
    const GameCase& c = GetParam();
    OpenAt(c.level, c.size);
    ASSERT_EQ(Drawn().Size(), c.size);
    TGomokuComputerPlayer child;
    // The helper reads the live position, so it sees the computer's stones as they are played. It
    // is a second player used by the test alone, beside the board's own computer player.
    child.SetPosition(&Position());
    child.SetSide(1);
    child.SetLevel(10);
    // Each case has its own seed, for example 6 * 100 + 13 = 613, so the child's choices can be
    // repeated when a case fails.
    child.SeedRandom(uint32_t(c.level * 100 + c.size));
    // Counts the history's moves already dealt with, and keeps its value between calls. Each of
    // the computer's stones is therefore drawn once, and the child's are passed over because the
    // drag has drawn them.
    int32_t shown = 0;
    auto showComputerStones = [&] {
        const auto& history = Board().History()->UndoList();
        for (; shown < int32_t(history.size()); ++shown)
            if (history[size_t(shown)].player == 2)
                Drawn().PlaceStone(2, history[size_t(shown)].Slot(), kSomeBehavior, 1);
    };
    // A turn fills two slots when the computer answers, so the number of slots is more than enough
    // turns. The limit keeps a game that never ends from looping for ever.
    for (int32_t turn = 0; turn < c.size * c.size && Position().State() != kGomokuGameOver; ++turn) {
        ASSERT_EQ(Position().SideToMove(), 1) << "turn " << turn;
        // A move left ready from the turn before must be cleared, or the player would not choose
        // afresh for the changed board.
        child.ClearMoveReady();
        ASSERT_TRUE(child.GetMove());
        const TGomokuSlot slot = child.ChosenSlot();
        // A press on a free slot picks a stone up; it is let go near the chosen slot.
        const TGomokuSlot pick = FreeSlotNear(c.size - 1 - slot.X(), slot.Y());
        Drag(At(pick.X(), pick.Y()), {At(slot.X(), slot.Y()).x + 3, At(slot.X(), slot.Y()).y - 3});
        ASSERT_EQ(Position().Cell(slot.X(), slot.Y()), 1) << "turn " << turn;
        ASSERT_EQ(Drawn().StoneAt(slot.X(), slot.Y()), kGomokuChildStone) << "turn " << turn;
        // After the child's last move the game may be over, and then side 1 never comes to move.
        // The time limit ends the wait and the loop's condition stops the game.
        StepUntilSideToMove(1, 4000);
        showComputerStones();
        Step(100);
    }
    ASSERT_EQ(Position().State(), kGomokuGameOver);
    // Draws whatever the history gained after the last call in the loop; when nothing is
    // outstanding it does nothing.
    showComputerStones();
    for (int32_t x = 0; x < c.size; ++x)
        for (int32_t y = 0; y < c.size; ++y)
            ASSERT_EQ(Drawn().StoneAt(x, y), Position().Cell(x, y)) << x << "," << y;
    Drawn().ClearStones(kSomeBehavior, 1);
    for (int32_t t = 0; t < 10000 && !Completed(); t += 25)
        Step(25);
    EXPECT_TRUE(Completed());
    Drawn().Reset(); // the new game: each stone was deleted once (ASan would tell)
    EXPECT_EQ(Drawn().LeavingCount(), 0u);
}

// Levels 1, 6 and 9 stand for the three scene groups, each with the smallest, a middle and the
// largest board.
INSTANTIATE_TEST_SUITE_P(Table, GomokuScreenGames,
                         testing::Values(GameCase{1, 9}, GameCase{1, 13}, GameCase{1, 18}, GameCase{6, 9}, GameCase{6, 13},
                                         GameCase{6, 18}, GameCase{9, 9}, GameCase{9, 13}, GameCase{9, 18}),
                         [](const testing::TestParamInfo<GameCase>& info) {
                             // Gives names such as Level6Lines13. They are made of letters and
                             // digits alone, because the test framework does not accept spaces or
                             // slashes in a parameter's name.
                             return "Level" + std::to_string(info.param.level) + "Lines" + std::to_string(info.param.size);
                         });

} // namespace gomoku_screen_test
