// The characters on a real screen with an event manager, the virtual clock and tables made with
// the writers: what a click means by the teacher's state, the Face's and the Mancala movers' own
// animations for a move, the Maiden's poses, and the bystanders' signs in two-player games.

#include "entities/Characters.h"

#include "engine/foundation/Random.h"
#include "entities/BoardLink.h"
#include "entities/CharacterAnimations.h"
#include "entities/CharacterGameState.h"
#include "entities/VINAnimPane.h"
#include "entities/tests/support/CharacterFakes.h"
#include "entities/tests/support/VINFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The characters with the current event open to the test.
template <class Base>
class Open : public Base {
public:
    using Base::Base;
    using CVIN::mbRespInProgress;
    using CVIN::mPoseForced;
};

// Holds the fake board and module registered for the length of a test, and owns the characters
// made in it. Tests change the fakes' fields directly, and the characters see the new values at
// their next question.
class Characters : public VINFixture {
protected:
    // The characters were attached to the fixture's event manager and animation layer, so they go
    // first, while both are still there.
    void TearDown() override {
        characters.clear();
        VINFixture::TearDown();
    }
    // Makes, stores and attaches a character. The reference stays good while the vector grows,
    // because the object itself does not move, but characters.clear() ends it. Bit pose - 1 of the
    // mask allows a pose: 0x7 allows 1 to 3, 0x82 allows 2 and 8.
    template <class C>
    C& MakeCharacter(int32_t vinId, int32_t pose, uint32_t mask, int16_t level = kLevel) {
        auto made = std::make_unique<C>(vinId, &vinList, level, kGame);
        C& vin = *made;
        characters.push_back(std::move(made));
        vin.Attach(vom.get(), anim, 0, pose, mask, 0, 0);
        return vin;
    }
    // The VIN's current event becomes one carrying the game's message.
    template <class Msg>
    static void SetMove(CVIN& vin, const Msg& message) {
        // Goes past the manager, so a test can ask for animations at once, with no transaction
        // running.
        vin.NewEvent(TVOMGameMsgEvent<Msg>(30, kEventClassGame, message));
    }
    // The two-player option is on in either case; inProgress false means a two-player game that
    // has finished, not a one-player game.
    void TwoPlayerGame(bool inProgress, bool leaving = false) {
        module.twoPlayer = 1;
        gameBoard.inProgress = inProgress ? 1 : 0;
        gameBoard.leaving = leaving ? 1 : 0;
        gameBoard.teacher = inProgress ? kTeacherStatePlayer1Turn : kTeacherStateFinished;
    }

    TFakeGameBoard gameBoard;
    TFakeModuleLink module;
    // The links come after the fakes they point to. Members are destroyed in reverse order, so the
    // links are taken down before the fakes.
    ScopedBoardLink gameBoardLink{&gameBoard};
    ScopedCharacterModule moduleLink{&module};
    std::vector<std::unique_ptr<CVIN>> characters;
};

// ---- clicks ----

TEST_F(Characters, AClickMeansWhatTheTeachersStateSays) {
    struct Case {
        int32_t teacher;
        int32_t opponentPosts; // 0: the VIN's own click response plays
        int32_t bystanderPosts;
    };
    // With no game each kind of character posts its own event. While a game is starting only the
    // opponent does, and the bystander plays its click response. During a turn and after the end
    // both play their own.
    const Case cases[] = {
        {kTeacherStateNoGame, kBAClickOpp, kBAClickBys},
        {kTeacherStateStarting, kSGOppMovesFirst, 0},
        {kTeacherStateChildTurn, 0, 0},
        {kTeacherStateFinished, 0, 0},
    };
    PutClicks(kVINViking, {MakeClick(2005, 100)});
    PutClicks(kVINAlbatross, {MakeClick(5, 100)});
    CVIN& opponent = MakeCharacter<COpponentVIN>(kVINViking, 0, 0);
    CVIN& bystander = MakeCharacter<CBystanderVIN>(kVINAlbatross, 0, 0);
    for (const Case& c : cases) {
        gameBoard.teacher = c.teacher;
        for (const auto& [vin, posts] :
             {std::pair<CVIN*, int32_t>{&opponent, c.opponentPosts}, std::pair<CVIN*, int32_t>{&bystander, c.bystanderPosts}}) {
            SCOPED_TRACE(testing::Message() << "teacher " << c.teacher << " VIN " << vin->GetVINId());
            // Clears what the previous round left queued or playing, so the counts below concern
            // this click alone.
            vom->Flush();
            Step(200);                                                  // the last click's response ends
            vom->PostEvent(CVOMPlainEvent(kBAWait20, kEventClassGame)); // something the click flushes
            EXPECT_EQ(vin->Pane()->Trigger(TMouseEvent{}), 1);
            if (posts != 0) {
                // A count of exactly 1 shows two things: the waiting event was flushed, and the
                // click posted once. No tick has run since, so the event is still in the queue and
                // no transaction has been made from it.
                ASSERT_EQ(vom->Queue().Count(), 1);
                EXPECT_EQ(vom->Queue().Front()->mId, posts);
                EXPECT_EQ(vom->Queue().Front()->mClass, kEventClassGame);
                EXPECT_EQ(vom->CurrentTransaction(), nullptr);
            } else {
                // The click response was activated as a transaction of its own.
                EXPECT_TRUE(vom->Queue().IsEmpty());
                // An empty queue here also means that the waiting event was flushed, although the
                // click posted nothing in its place.
                ASSERT_NE(vom->CurrentTransaction(), nullptr);
            }
        }
    }
}

TEST_F(Characters, WithoutABoardAClickPlaysTheClickResponse) {
    // Puts null in place of the fixture's board. Without a board the teacher state differs from
    // that of a board with no game, where the same click would post kBAClickOpp.
    ScopedBoardLink noBoard(nullptr);
    PutClicks(kVINViking, {MakeClick(2005, 100)});
    CVIN& opponent = MakeCharacter<COpponentVIN>(kVINViking, 0, 0);
    opponent.OnVINClick();
    EXPECT_TRUE(vom->Queue().IsEmpty());
    EXPECT_NE(vom->CurrentTransaction(), nullptr);
}

// ---- the Face ----

TEST_F(Characters, TheFaceReachesForTheBoardPointOfTheMove) {
    CVIN& face = MakeCharacter<CFaceVIN>(kVINFace, 1, 1);
    struct Case {
        int32_t point, phase;
        std::set<int32_t> allowed;
    };
    // Point 3 appears twice to show the phase at work: with phase 0 it is a near point and gives
    // 13000 or 13001, with phase 1 the point is ignored and all four numbers may come.
    const Case cases[] = {
        {7, 0, {13034, 13035}},
        {23, 0, {13034, 13035}},
        {3, 0, {13000, 13001}},
        {20, 0, {13000, 13001}},
        {5, 0, {13000, 13001, 13034, 13035}},
        {3, 1, {13000, 13001, 13034, 13035}}, // not the move itself: no point of its own
    };
    for (const Case& c : cases) {
        SetMove(face, TMorrisMoveMsg(c.point, c.phase));
        std::set<int32_t> seen;
        // 40 rounds with two responses make 80 draws a case. The comparison below wants each
        // allowed number seen, and with at most four of them a miss is very unlikely.
        for (int i = 0; i < 40; ++i) {
            for (int32_t response : {int32_t(k9mmFacePlacesPiece), int32_t(k9mmFaceMovesPieceLeaping)}) {
                TLinkedList<int32_t> list;
                ASSERT_EQ(face.ChooseResponseAnimations(list, response, 1), 1);
                ASSERT_EQ(list.Count(), 1);
                seen.insert(IdsOf(list)[0]);
            }
        }
        EXPECT_EQ(seen, c.allowed) << "point " << c.point << " phase " << c.phase;
    }
}

TEST_F(Characters, TheFaceLeavesOtherResponsesAndMissingMovesToTheTables) {
    CVIN& face = MakeCharacter<CFaceVIN>(kVINFace, 1, 1);
    // One list serves all the refusals, so the final count of 0 shows that none of them left an
    // animation behind.
    TLinkedList<int32_t> list;
    EXPECT_EQ(face.ChooseResponseAnimations(list, k9mmFacePlacesPiece, 1), 0) << "no event yet";
    face.NewEvent(CVOMPlainEvent(kBAWait20, kEventClassGame));
    EXPECT_EQ(face.ChooseResponseAnimations(list, k9mmFacePlacesPiece, 1), 0) << "an event without a move";
    SetMove(face, TMancalaMoveMsg(3, 1));
    EXPECT_EQ(face.ChooseResponseAnimations(list, k9mmFacePlacesPiece, 1), 0) << "another game's move";
    SetMove(face, TMorrisMoveMsg(7, 0));
    // The move is a valid one by now, so only the response id can be the reason for the refusal.
    EXPECT_EQ(face.ChooseResponseAnimations(list, k9mmFacePlacesPiece + 2, 1), 0);
    EXPECT_EQ(list.Count(), 0);
}

// ---- the Mancala movers ----

TEST_F(Characters, TheMancalaMoversTakeSeedsFromThePitOfTheMove) {
    PutTransitions(kVINChild, {MakeTransition(5, 1, {501, 502}), MakeTransition(2, 3, {523}), MakeTransition(1, 2, {512})});
    // An empty table: a wanted pose that cannot be reached then adds nothing, and the move is
    // still played.
    PutTransitions(kVINVillager, {});
    struct Case {
        int32_t vin, response, pose, pit, kind, wanted;
        std::vector<int32_t> expected;
    };
    // The list is built in up to three parts: the walk to pose 1 if the pose has no pit
    // animations, the pit animation, then the transition to the wanted pose. In the row marked
    // "both", 5 to 1 gives 501, 502, pit 6 gives 17005 - 6 = 16999, and the last part starts from
    // pose 1, not 5, which gives 512.
    const Case cases[] = {
        {kVINChild, kMancalaChildMoves, 2, 9, 1, 2, {17052}},                // pit 9 counts as 2
        {kVINChild, kMancalaChildMoves, 1, 3, 1, 1, {17002}},                //
        {kVINChild, kMancalaChildMoves, 3, 0, 1, 3, {17072}},                //
        {kVINChild, kMancalaChildMoves, 1, 4, 0, 1, {17005 - 21}},           // kind 0: pit 28
        {kVINChild, kMancalaChildMoves, 1, 4, 2, 1, {17005 - 21}},           // kind 2: pit 28
        {kVINChild, kMancalaChildMoves, 5, 4, 1, 5, {501, 502, 17001}},      // walks to pose 1 first
        {kVINChild, kMancalaChildMoves, 2, 1, 1, 3, {17053, 523}},           // then on to the wanted pose
        {kVINChild, kMancalaChildMoves, 5, 6, 1, 2, {501, 502, 16999, 512}}, // both
        {kVINVillager, kMancalaVillagerMoves, 2, 7, 1, 2, {19047}},          //
        {kVINVillager, kMancalaVillagerMoves, 3, 2, 1, 3, {19059}},          //
        {kVINVillager, kMancalaVillagerMoves, 1, 6, 1, 4, {18999}},          // no such transition
    };
    for (const Case& c : cases) {
        // Each case needs a fresh mover in its own starting pose; this ends the reference of the
        // round before.
        characters.clear();
        CVIN& mover = MakeCharacter<CMancalaMoverVIN>(c.vin, c.pose, 0xff);
        SetMove(mover, TMancalaMoveMsg(c.pit, c.kind));
        TLinkedList<int32_t> list;
        EXPECT_EQ(mover.ChooseResponseAnimations(list, c.response, c.wanted), 1);
        EXPECT_EQ(IdsOf(list), c.expected) << c.vin << " pose " << c.pose << " pit " << c.pit << " kind " << c.kind;
    }
    // This villager is given no event. The first question fails on the response id, the second has
    // the right id but no move to read a pit from.
    CVIN& villager = MakeCharacter<CMancalaMoverVIN>(kVINVillager, 1, 1);
    TLinkedList<int32_t> list;
    EXPECT_EQ(villager.ChooseResponseAnimations(list, kMancalaChildMoves + 1, 1), 0);
    EXPECT_EQ(villager.ChooseResponseAnimations(list, kMancalaVillagerMoves, 1), 0) << "no move to take seeds from";
    EXPECT_EQ(list.Count(), 0);
}

// ---- the Maiden ----

TEST_F(Characters, TheMaidenStandsBehindEverythingOnHerLayer) {
    // The maiden is made between the other two, so her last place cannot come from the order of
    // creation: the Face is added after her and must still end up ahead of her in the list.
    CVIN& viking = MakeCharacter<COpponentVIN>(kVINViking, 0, 0);
    CVIN& maiden = MakeCharacter<CMaidenVIN>(kVINMaiden, 1, 0x7);
    CVIN& face = MakeCharacter<CFaceVIN>(kVINFace, 0, 0);
    const auto& items = anim->Items();
    // Stops here on an empty list, because back() on an empty container is undefined.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), static_cast<TStageItem*>(maiden.Pane()));
    EXPECT_LT(anim->IndexOfItem(face.Pane()), anim->IndexOfItem(maiden.Pane()));
    EXPECT_LT(anim->IndexOfItem(viking.Pane()), anim->IndexOfItem(maiden.Pane()));
}

TEST_F(Characters, BetweenTurnsTheMaidenTakesAnIdlePoseAQuarterOfTheTime) {
    auto& maiden = MakeCharacter<Open<CMaidenVIN>>(kVINMaiden, 1, 0x7); // poses 1-3 allowed
    for (int32_t teacher : {kTeacherStateNoGame, kTeacherStateStarting, kTeacherStateFinished}) {
        gameBoard.teacher = teacher;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            // Repeats the maiden's own draws in her order: first a number below 100, then one of
            // the two idle poses. A draw of 24 moves her to 2 or 3, a draw of 25 leaves her in 1.
            // Changing the number or order of draws in ChoosePose breaks this prediction.
            RandomSeedWith(seed);
            const int32_t draw = RandomBelow(100);
            const int32_t idle = 2 + RandomBelow(2);
            for (int forced : {0, 1}) {
                maiden.mPoseForced = forced;
                // Seeded again for each call, since the prediction and the call before it have
                // used up draws.
                RandomSeedWith(seed);
                // A forced pose change overrides the draw but does not skip it: the idle pose is
                // still taken from the second number.
                const int32_t expected = draw < 25 || forced ? idle : 1;
                EXPECT_EQ(maiden.ChoosePose(), expected) << "teacher " << teacher << " seed " << seed;
            }
        }
        // A pose she may not stay in always moves her to an idle pose.
        maiden.mPoseForced = 0;
        // Pose 5 has no bit in 0x7, so the quarter chance does not apply and staying is not an
        // option.
        maiden.SetPose(5);
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            RandomSeedWith(seed);
            const int32_t pose = maiden.ChoosePose();
            EXPECT_TRUE(pose == 2 || pose == 3) << pose;
        }
        // Back to an allowed pose, from which the next teacher state's predictions start.
        maiden.SetPose(1);
    }
}

TEST_F(Characters, DuringATurnTheMaidenChoosesHerPoseAsEveryVIN) {
    auto& maiden = MakeCharacter<Open<CMaidenVIN>>(kVINMaiden, 1, 0x5); // poses 1 and 3
    // A plain VIN with the same pose and mask serves as the model. From the same seed both must
    // reach the same pose, so the maiden may not take an extra draw of her own during a turn.
    auto& plain = Make(kVINViking);
    plain.Attach(vom.get(), anim, 0, 1, 0x5, 0, 0);
    gameBoard.teacher = kTeacherStateChildTurn;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        RandomSeedWith(seed);
        const int32_t expected = plain.ChoosePose();
        RandomSeedWith(seed);
        EXPECT_EQ(maiden.ChoosePose(), expected) << "seed " << seed;
    }
}

// ---- the bystanders ----

TEST_F(Characters, BystandersHoldUpTheirSignOnlyInTwoPlayerPlay) {
    struct Case {
        int32_t option, inProgress, leaving, pose;
        int32_t expected; // -1: the base choice
    };
    // Pose 8 is the albatross's sign pose and pose 2 its rest pose. The mask leaves 8 out, so only
    // the two-player rule can lead there. The last row shows that with the option on and no game
    // even the allowed pose 3 is left for the rest pose.
    const Case cases[] = {
        {0, 1, 0, 8, 2}, {0, 1, 0, 2, -1}, {0, 0, 0, 8, 2}, // not two-player: the sign comes down
        {1, 1, 0, 2, 8}, {1, 1, 0, 8, 8},                   // two-player play: the sign
        {1, 1, 1, 8, 2}, {1, 0, 0, 8, 2},  {1, 0, 0, 3, 2}, // leaving or no game: at rest
    };
    auto& albatross = MakeCharacter<CBystanderVIN>(kVINAlbatross, 2, 0x6); // poses 2, 3 allowed
    auto& plain = Make(kVINViking);
    plain.Attach(vom.get(), anim, 0, 2, 0x6, 0, 0);
    for (const Case& c : cases) {
        module.twoPlayer = c.option;
        gameBoard.inProgress = c.inProgress;
        gameBoard.leaving = c.leaving;
        albatross.SetPose(c.pose);
        // The plain VIN follows each pose change, so its choice from the same seed is what the
        // base would have chosen for the albatross.
        plain.SetPose(c.pose);
        RandomSeedWith(5);
        const int32_t base = plain.ChoosePose();
        RandomSeedWith(5);
        EXPECT_EQ(albatross.ChoosePose(), c.expected < 0 ? base : c.expected)
            << c.option << c.inProgress << c.leaving << " pose " << c.pose;
    }
    // A bystander without a sign always takes the base choice.
    TwoPlayerGame(true);
    // The maiden's id has no sign pose, so a bystander with that id must not react to two-player
    // play although the game is on.
    auto& other = MakeCharacter<CBystanderVIN>(kVINMaiden, 2, 0x6);
    plain.SetPose(2);
    RandomSeedWith(5);
    const int32_t base = plain.ChoosePose();
    RandomSeedWith(5);
    EXPECT_EQ(other.ChoosePose(), base);
}

TEST_F(Characters, TheSignForThePlayerToMoveFollowsTheTransitionToTheSignPose) {
    // The table does hold a transition to the sign pose. Its 77 must not show up: the sign for
    // level and player takes its place, while the way to pose 3 keeps its 78.
    PutTransitions(kVINAlbatross, {MakeTransition(2, 8, {77}), MakeTransition(2, 3, {78})});
    struct Case {
        int16_t level;
        int16_t player;
        int32_t sign;
    };
    for (const Case& c : {Case{1, 1, 12116}, Case{5, 2, 12117}, Case{6, 1, 12123}, Case{9, 2, 12124}}) {
        // The level is fixed when a character is made, so each case needs a new one; the player is
        // read from the board when the transition is asked for.
        characters.clear();
        auto& albatross = MakeCharacter<CBystanderVIN>(kVINAlbatross, 2, 0x6, c.level);
        gameBoard.player = c.player;
        TLinkedList<int32_t> list;
        albatross.AddTransitionAfter(list, 2, 8);
        EXPECT_EQ(IdsOf(list), (std::vector<int32_t>{c.sign})) << "level " << c.level << " player " << c.player;
        TLinkedList<int32_t> other;
        albatross.AddTransitionAfter(other, 2, 3);
        EXPECT_EQ(IdsOf(other), (std::vector<int32_t>{78})) << "another pose keeps the table's transition";
    }
}

TEST_F(Characters, InTwoPlayerPlayAHeldSignPlaysItsSignResponseAnimation) {
    // The tables give each response numbers of their own, so the result shows whether they were
    // used, replaced or framed by the sign animations.
    PutPoses(kVINMonkey, {MakePoseAnimation(kGomMon2PlayerPlayer1TurnSign, 8, 8, {{900}}),
                          MakePoseAnimation(kGomMon2PlayerBlinkPlayer1Won, 8, 8, {{901, 902}}),
                          MakePoseAnimation(kGomTrt2PlayerBlinkPlayer1Won, 8, 8, {{903}})});
    auto& monkey = MakeCharacter<CBystanderVIN>(kVINMonkey, 8, 0x82);
    struct Case {
        int32_t option, inProgress, pose, response;
        std::vector<int32_t> expected;
        int32_t wanted;
    };
    // A turn sign replaces the table's animations, but only in the sign pose. A player-won
    // response keeps them and puts the sign before and the closing animation after: 25102, 901,
    // 902, 25107. It needs the two-player option but no game in progress, since the game is over
    // by then. The fourth row shows that the response, not the VIN, selects the pair.
    const Case cases[] = {
        {1, 1, 8, kGomMon2PlayerPlayer1TurnSign, {25103}, 2},                  // the sign already up
        {1, 1, 2, kGomMon2PlayerPlayer1TurnSign, {900}, 2},                    // not in the sign pose: the tables
        {1, 0, 8, kGomMon2PlayerBlinkPlayer1Won, {25102, 901, 902, 25107}, 8}, // the winner's sign
        {1, 0, 8, kGomTrt2PlayerBlinkPlayer1Won, {903, 28043}, 8},             // a table without a first
        {0, 0, 8, kGomMon2PlayerBlinkPlayer1Won, {901, 902}, 2},               // one player: the tables
    };
    for (const Case& c : cases) {
        module.twoPlayer = c.option;
        gameBoard.inProgress = c.inProgress;
        monkey.SetPose(c.pose);
        TLinkedList<int32_t> list;
        // Goes in as the wanted pose and may come back changed. Starting from 2 in each case shows
        // that an 8 was set by the call: a player-won response ends in the sign pose.
        int32_t wanted = 2;
        monkey.ChooseDefaultAnimations(list, c.response, c.pose, wanted);
        EXPECT_EQ(IdsOf(list), c.expected) << c.response << " option " << c.option << " in progress " << c.inProgress;
        EXPECT_EQ(wanted, c.wanted) << c.response;
    }
}

TEST_F(Characters, InTwoPlayerPlayBystandersKeepStillButTheirActionsMoveOn) {
    PutPoses(kVINMonkey, {MakePoseAnimation(400, 2, 2, {{1}})});
    PutAnim(1, {1, 1, 1, 1});
    PutActions(kVINMonkey, {MakeAction(400, 1000, 0)});
    auto& monkey = MakeCharacter<CBystanderVIN>(kVINMonkey, 2, 0x82);
    TwoPlayerGame(true);
    for (int i = 0; i < 3; ++i) {
        // The table has a single action, so the first node is always that one.
        const int32_t due = monkey.Tables().mRandomActions.FirstNode()->value.mDueTime;
        // Puts the clock on the due time; the step then gives the action its chance to run, so its
        // absence is the rule's doing and not a matter of timing.
        session.Clock().Set(uint32_t(due));
        Step(100);
        EXPECT_EQ(monkey.IsResponseInProgress(), 0) << "the monkey acted";
        EXPECT_TRUE(vom->RandomResponses().IsEmpty());
        // The action is put off even though it did not play. If its due time stayed in the past,
        // it would be overdue at the moment the game ends.
        EXPECT_GT(monkey.Tables().mRandomActions.FirstNode()->value.mDueTime, int32_t(Now()) + 800);
    }
    // Once the game is over it acts again.
    TwoPlayerGame(false);
    // The same steps with the game over do start the action, which shows that nothing else was
    // holding it back. The two-player option is still on, so it is the game in progress that
    // counts.
    session.Clock().Set(uint32_t(monkey.Tables().mRandomActions.FirstNode()->value.mDueTime));
    Step(100);
    EXPECT_EQ(monkey.IsResponseInProgress(), 1);
}

TEST_F(Characters, InTwoPlayerPlayTheSignStaysUp) {
    PutTransitions(kVINWooden, {MakeTransition(4, 1, {55})});
    PutAnim(55, {2});
    // Pose 4 is the wooden's sign pose and is not in the mask, so outside two-player play the call
    // would have to move it.
    auto& wooden = MakeCharacter<CBystanderVIN>(kVINWooden, 4, 0x1); // only pose 1 is allowed
    TwoPlayerGame(true);
    wooden.ReturnToAllowedPose();
    EXPECT_EQ(wooden.Pose(), 4);
    EXPECT_EQ(wooden.IsResponseInProgress(), 0);
    TwoPlayerGame(true, true); // leaving: back to an allowed pose
    wooden.ReturnToAllowedPose();
    EXPECT_EQ(wooden.Pose(), 1);
}

TEST_F(Characters, CompletingAnUnstartedSignResponseShowsTheSignWithoutAnEndReport) {
    PutAnim(14042, {3, 4}); // the Wooden's player-1 sign held up
    auto& wooden = MakeCharacter<CBystanderVIN>(kVINWooden, 4, 0x9);
    TwoPlayerGame(true);
    // Nothing was started before this call. The completion must jump to the end of the sign
    // animation without playing it through.
    wooden.CompleteResponse(k9mmWoodenHoldUpPlayer1TurnSign);
    TickAndPaint();
    EXPECT_EQ(Shown(wooden), 4) << "the sign's last frame";
    EXPECT_EQ(wooden.Pane()->QueuedCount(), 0u);
    // A skip left set would swallow the end of some later animation, and the response waiting for
    // that end would not be completed.
    EXPECT_EQ(wooden.Pane()->SkipsNextEnd(), 0);
    // Neither kind of end may have reached the character, as it would take it for the end of a
    // response that it never began.
    EXPECT_NE(wooden.LastAnimEvent(), kAnimEventStopped);
    EXPECT_NE(wooden.LastAnimEvent(), kAnimEventEnded);
}

TEST_F(Characters, EachVINIdMakesItsCharacter) {
    struct Case {
        int32_t vin;
        const char* kind;
    };
    const Case cases[] = {
        {kVINMaiden, "maiden"},
        {kVINAlbatross, "bystander"},
        {kVINViking, "opponent"},
        {kVINFace, "face"},
        {kVINWooden, "bystander"},
        {kVINSamurai, "opponent"},
        {kVINGeisha, "opponent"},
        {kVINDragon, "opponent"},
        {kVINMonkey, "bystander"},
        {kVINTurtleAndFrog, "bystander"},
        {kVINChild, "mover"},
        {kVINHyena, "bystander"},
        {kVINVillager, "mover"},
        {kVINAnimal, "opponent"},
        {kVINExpertHelper, "bystander"},
    };
    for (const Case& c : cases) {
        // No VIN list and no Attach: only the choice of class and the stored id are looked at
        // here.
        const auto vin = MakeCharacterVIN(c.vin, nullptr, 1, 0);
        ASSERT_NE(vin, nullptr) << c.vin;
        EXPECT_EQ(vin->GetVINId(), c.vin);
        // The first match names the kind, so a class that derives from another in this chain has
        // to be asked for before its base.
        const std::string kind = dynamic_cast<CMaidenVIN*>(vin.get())         ? "maiden"
                                 : dynamic_cast<CFaceVIN*>(vin.get())         ? "face"
                                 : dynamic_cast<CMancalaMoverVIN*>(vin.get()) ? "mover"
                                 : dynamic_cast<COpponentVIN*>(vin.get())     ? "opponent"
                                 : dynamic_cast<CBystanderVIN*>(vin.get())    ? "bystander"
                                                                              : "base";
        EXPECT_EQ(kind, c.kind) << c.vin;
    }
    for (int32_t id : std::initializer_list<int32_t>{0, kVINBoard, 17, -1})
        EXPECT_EQ(MakeCharacterVIN(id, nullptr, 1, 0), nullptr) << id;
}

TEST_F(Characters, AMancalaMoveThroughTheManagerPlaysTheMoversPitAnimation) {
    constexpr int32_t kMoveEvent = 300;
    // Ties the event to the mover's response, so the whole way is used: posted event, transaction,
    // start of the response, choice by pit, animation, completion.
    PutEvents(kVINChild, {MakeEventResponse({.responseId = kMancalaChildMoves, .eventId = kMoveEvent})});
    PutAnim(17052, {5, 6});
    CVIN& child = MakeCharacter<CMancalaMoverVIN>(kVINChild, 2, 0x2);
    // Pit 9 counts as 2 and the child stands in pose 2, so the animation is 17054 - 2 = 17052, the
    // one put in the library above.
    vom->PostEvent(TVOMGameMsgEvent<TMancalaMoveMsg>(kMoveEvent, kEventClassGame, TMancalaMoveMsg(9, 1)));
    // Waits at most 20 steps of 25 ms and stops at the first one that finds the response running,
    // so the frame times below count from its start.
    for (int i = 0; i < 20 && !child.IsResponseInProgress(); ++i)
        Step(25);
    ASSERT_EQ(child.IsResponseInProgress(), 1) << "the response never started";
    ASSERT_NE(vom->CurrentTransaction(), nullptr);
    Step(25);
    EXPECT_EQ(Shown(child), 5);
    Step(150);
    EXPECT_EQ(Shown(child), 6);
    // Long enough to run past the last frame; the end of the animation, not a call from the test,
    // has to finish the response.
    Step(400);
    EXPECT_EQ(child.IsResponseInProgress(), 0);
    EXPECT_EQ(vom->CurrentTransaction(), nullptr) << "the end of the animation completed the transaction";
    EXPECT_EQ(child.Pose(), 2);
}

TEST_F(Characters, CompletingAnAcceptedSignResponseShowsTheSignUnreported) {
    constexpr int32_t kTurnEvent = 5;
    // Kept in a variable because the table and the direct StartResponse call below must name the
    // same response.
    const CEventResponse sign = MakeEventResponse({.responseId = k9mmWoodenHoldUpPlayer1TurnSign, .eventId = kTurnEvent});
    PutEvents(kVINWooden, {sign});
    PutAnim(14042, {3, 4});
    auto& wooden = MakeCharacter<Open<CBystanderVIN>>(kVINWooden, 4, 0x9);
    TwoPlayerGame(true);
    // The event has to be set before the response is accepted: without a current event the
    // completion falls back to the base and shows no sign.
    wooden.NewEvent(CVOMPlainEvent(kTurnEvent, kEventClassGame));
    ASSERT_EQ(wooden.StartResponse(sign), 1);
    // Completes a response that was accepted but has not played. The sign is shown at its last
    // frame, and the stop this involves must not be counted as the end of the response.
    wooden.CompleteActivatedResponse(k9mmWoodenHoldUpPlayer1TurnSign);
    TickAndPaint();
    EXPECT_EQ(Shown(wooden), 4) << "the sign's last frame";
    EXPECT_EQ(wooden.Pane()->QueuedCount(), 0u);
    EXPECT_EQ(wooden.IsCancellingInProgressResponse(), 0) << "the stop's end was taken as the cancelled one";
    EXPECT_EQ(wooden.Pose(), 4);
}

TEST_F(Characters, ASignResponseWithoutItsAnimationCompletesAsAnyResponse) {
    // No 'ANIM' 14042 in the library: nothing to show, the base completion applies.
    PutPoses(kVINWooden, {MakePoseAnimation(k9mmWoodenHoldUpPlayer1TurnSign, 4, 4, {{7}})});
    auto& wooden = MakeCharacter<CBystanderVIN>(kVINWooden, 4, 0x9);
    TwoPlayerGame(true);
    // The absent animation must neither throw nor leave half of the sign handling done, which is
    // what the checks on the skip and the queue look for.
    EXPECT_NO_THROW(wooden.CompleteResponse(k9mmWoodenHoldUpPlayer1TurnSign));
    EXPECT_EQ(wooden.Pane()->SkipsNextEnd(), 0) << "a skip was left for an end that never comes";
    EXPECT_EQ(wooden.Pane()->QueuedCount(), 0u);
    // The table's entry leads from pose 4 to pose 4, so the base completion leaves the sign pose
    // as it was.
    EXPECT_EQ(wooden.Pose(), 4);
    // Completing an accepted one without a current event also falls back to the base.
    EXPECT_NO_THROW(wooden.CompleteActivatedResponse(k9mmWoodenHoldUpPlayer1TurnSign));
    EXPECT_EQ(wooden.IsResponseInProgress(), 0);
}

} // namespace
