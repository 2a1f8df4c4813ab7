// Idle actions: their due times, the conditions under which one plays (nothing else running, the
// board allowing it, the manager accepting it, an animation from the current pose), what a missing
// animation leaves behind, and the walk back into an allowed pose.

#include "support/VINFixture.h"

#include "engine/foundation/Random.h"

namespace vin_idle_test {

namespace {

// Moves the clock up to an idle action's due time and compares the random responses the manager
// holds with the VIN's pose, pane and next due time. Tables are put first and read when the VIN
// attaches, which also schedules the actions from that moment. Coming due and playing are separate
// matters: a due action is rescheduled even when something keeps it from playing. The manager is
// shared between VINs and refuses a second idle action while one runs.
constexpr int32_t kEvent = 12;

class VINIdle : public VINFixture {
protected:
    // The table must hold an action, since the first node is used without a check.
    static int32_t FirstDue(const CVIN& vin) { return vin.Tables().mRandomActions.FirstNode()->value.mDueTime; }
};

TEST_F(VINIdle, AnActionComesDueAfterItsBaseDelayAndARandomPartBelowItsRange) {
    struct Case {
        int32_t range;
        int32_t draw; // -1: none drawn
        int32_t delay;
    };
    // The due time is now plus the base delay plus a draw below the range: 5000 with range 3000
    // and draw 2999 gives 7999. Ranges 0 and 1 leave 0 as the sole result, so nothing is drawn.
    const Case cases[] = {{0, -1, 5000}, {1, -1, 5000}, {3000, 0, 5000}, {3000, 2999, 7999}, {2, 1, 5001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " draw " << c.draw);
        PutActions(3, {MakeAction(2040, 5000, c.range)});
        board.blocked = 1;
        TTestVIN& vin = MakeAttached(3, 1, 0x1);
        if (c.draw >= 0) {
            RandomSeedWith(SeedGiving({{c.range, c.draw}}));
        }
        vin.DoRandomAction();
        EXPECT_EQ(FirstDue(vin), int32_t(Now() + uint32_t(c.delay)));
        if (c.draw < 0) {
            // No draw was made: the next draw is still the seed's first.
            RandomSeedWith(77);
            // The first number after seed 77. A draw inside DoRandomAction would use it up, and
            // the comparison below would then get the second number.
            const int32_t expected = RandomBelow(1000);
            RandomSeedWith(77);
            vin.DoRandomAction();
            EXPECT_EQ(RandomBelow(1000), expected);
        }
        vins.clear();
    }
}

TEST_F(VINIdle, TheTableDueTimesHoldUntilSetUpReschedulesFromThatMoment) {
    PutActions(3, {MakeAction(2040, 1000, 1, 0), MakeAction(2041, 2000, 1, 0)});
    TTestVIN& loaded = Make(3);
    loaded.LoadRandomActions();
    for (const CRandomResponse& action : loaded.Tables().mRandomActions) {
        EXPECT_LE(action.mDueTime, int32_t(Now())); // both due at once
    }
    vins.clear();

    // Taken before attaching. Range 1 adds no random part, so the due times are exactly this
    // moment plus 1000 and plus 2000, and the 0 from the table is overwritten.
    const uint32_t setUp = Now();
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    std::vector<int32_t> due;
    for (const CRandomResponse& action : vin.Tables().mRandomActions) {
        due.push_back(action.mDueTime);
    }
    EXPECT_EQ(due, (std::vector<int32_t>{int32_t(setUp + 1000), int32_t(setUp + 2000)}));
}

class VINIdlePlay : public VINIdle {
protected:
    void SetUp() override {
        VINIdle::SetUp();
        PutAnim(510, {5, 6});
        PutActions(3, {MakeAction(2040, 1000, 1)});
        // From pose 1 the action ends in pose 2. A test that needs other alternatives puts its own
        // table for VIN 3 before attaching.
        PutPoses(3, {MakePoseAnimation(2040, 1, 2, {{510}})});
    }
};

TEST_F(VINIdlePlay, ADueActionPlaysFromTheCurrentPoseAndLeavesTheManagerAtItsEnd) {
    const uint32_t setUp = Now();
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    Step(1000);
    ASSERT_EQ(vom->RandomResponses().Count(), 1);
    EXPECT_EQ(vom->RandomResponses().At(0)->mResponseId, 2040);
    EXPECT_EQ(vom->RandomResponses().At(0)->mVINId, 3);
    EXPECT_EQ(vin.IsResponseInProgress(), 1);
    // The end pose is taken on when the action starts, not when its animation ends.
    EXPECT_EQ(vin.Pose(), 2);
    EXPECT_EQ(vin.CurrentResponse()->GetKind(), kResponseKindRandom);
    Step(50);
    EXPECT_EQ(Shown(vin), 5);
    Step(300);
    EXPECT_EQ(Shown(vin), 6);
    EXPECT_EQ(vom->RandomResponses().Count(), 0);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(FirstDue(vin), int32_t(setUp + 2000)); // rescheduled when it fired, at its due time
}

// What keeps a due action from playing; it is rescheduled all the same.
enum class Hindrance { ResponsePlays, BoardBlocks, NoBoard, Transaction, DisallowedPoseLeft, NoAlternative };

class VINIdleHindered : public VINIdlePlay, public testing::WithParamInterface<Hindrance> {
protected:
    void Arrange(TTestVIN& vin) {
        switch (GetParam()) {
        case Hindrance::ResponsePlays: vin.mbRespInProgress = 1; break;
        case Hindrance::BoardBlocks: board.blocked = 1; break;
        case Hindrance::NoBoard: SetCurrentBoardLink(nullptr); break;
        case Hindrance::Transaction:
            Scripted(4).AddResponse({.responseId = 1, .eventId = kEvent});
            vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
            Step(50);
            ASSERT_NE(vom->CurrentTransaction(), nullptr);
            break;
        case Hindrance::DisallowedPoseLeft: vin.SetPose(3); break; // 3 -> 2 would leave it
        case Hindrance::NoAlternative: vin.SetPose(2); break;      // nothing starts in pose 2
        }
    }
};

TEST_P(VINIdleHindered, NothingPlaysButTheActionMovesOn) {
    PutPoses(3, {MakePoseAnimation(2040, 1, 2, {{510}}), MakePoseAnimation(2040, 3, 2, {{510}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    Arrange(vin);
    const int32_t poseBefore = vin.Pose();
    // Read before stepping, because rescheduling overwrites it.
    const int32_t due = FirstDue(vin);
    // Stops at the first step that reaches the due time, so Now is still the moment of
    // rescheduling when the next due time is compared with Now plus 1000.
    while (int32_t(Now()) < due) {
        Step(25);
    }
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
    EXPECT_TRUE(vin.Pane()->IsIdle());
    EXPECT_EQ(vin.Pose(), poseBefore);
    EXPECT_EQ(FirstDue(vin), int32_t(Now()) + 1000); // moved on when it came due
}

INSTANTIATE_TEST_SUITE_P(Hindrances, VINIdleHindered,
                         testing::Values(Hindrance::ResponsePlays, Hindrance::BoardBlocks, Hindrance::NoBoard,
                                         Hindrance::Transaction, Hindrance::DisallowedPoseLeft, Hindrance::NoAlternative));

TEST_F(VINIdlePlay, AnActionWhoseAnimationIsMissingIsNotLeftWithTheManager) {
    // Animation 999 was not put in the library, so the action fails as it starts: the manager must
    // hold nothing afterwards, and the pose stays 1 instead of becoming 2.
    PutPoses(3, {MakePoseAnimation(2040, 1, 2, {{999}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    Step(1000);
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.Pose(), 1);
    // The manager stays free for another VIN's idle action.
    EXPECT_EQ(vom->StartRandomResponse(MakeAction(1, 0, 0), 4), 1);
}

TEST_F(VINIdlePlay, InADisallowedPoseOnlyActionsThatStayThereArePlayed) {
    // Mask 0x3 allows poses 1 and 2. An alternative from 3 to 3 is still played there, while the
    // hindered case with 3 to 2 is not.
    PutPoses(3, {MakePoseAnimation(2040, 3, 3, {{510}})});
    TTestVIN& vin = MakeAttached(3, 3, 0x3);
    Step(1000);
    EXPECT_EQ(vom->RandomResponses().Count(), 1);
    EXPECT_EQ(vin.Pose(), 3);
}

TEST_F(VINIdlePlay, TheManagerCancelsARunningActionUnreported) {
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    Step(1000);
    ASSERT_EQ(vom->RandomResponses().Count(), 1);
    vom->Flush(); // cancels the idle action through the VIN
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
    EXPECT_TRUE(vin.Pane()->IsIdle());
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.IsCancellingInProgressResponse(), 0);
    EXPECT_EQ(Shown(vin), 6);
}

TEST_F(VINIdle, ReturningToAnAllowedPosePlaysTheTransitionToTheChosenPose) {
    PutAnim(503, {3});
    PutAnim(504, {4});
    PutTransitions(3, {MakeTransition(3, 1, {503}), MakeTransition(3, 2, {504})});
    struct Case {
        int32_t index; // of the allowed pose drawn
        int32_t pose;
        int32_t shown;
    };
    for (const Case c : {Case{0, 1, 3}, Case{1, 2, 4}}) {
        SCOPED_TRACE(c.pose);
        TTestVIN& vin = MakeAttached(3, 3, 0x3);
        // The draw below 2 is an index into the allowed poses 1 and 2: index 1 picks pose 2,
        // reached through animation 504, whose frame is 4.
        RandomSeedWith(SeedGiving({{100, -1}, {2, c.index}}));
        vin.ReturnToAllowedPose();
        EXPECT_EQ(vin.Pose(), c.pose);
        ASSERT_EQ(vom->RandomResponses().Count(), 1);
        // The walk back has no response id of its own, yet it occupies the manager like an idle
        // action until its end is reported.
        EXPECT_EQ(vom->RandomResponses().At(0)->mResponseId, kNoResponseId);
        Step(50);
        EXPECT_EQ(Shown(vin), c.shown);
        Step(200);
        EXPECT_TRUE(vom->RandomResponses().IsEmpty()); // its end was reported
        vins.clear();
    }
}

TEST_F(VINIdle, AVINInAnAllowedPoseStaysWhereItIs) {
    PutAnim(503, {3});
    // A transition away from pose 1 exists, so it is the allowed pose and not a lack of animation
    // that keeps the VIN still.
    PutTransitions(3, {MakeTransition(1, 2, {503})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    vin.ReturnToAllowedPose();
    EXPECT_EQ(vin.Pose(), 1);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
}

TEST_F(VINIdle, ARefusedReturnStillEndsInTheTargetPoseUnreported) {
    PutAnim(503, {3, 4});
    PutTransitions(3, {MakeTransition(3, 1, {503})});
    TTestVIN& vin = MakeAttached(3, 3, 0x1);
    // Occupies the manager, which then turns the walk back down. The VIN must leave pose 3 all the
    // same, so the transition is played out at once to its last frame, 4, and this other action
    // stays the one the manager holds.
    ASSERT_EQ(vom->StartRandomResponse(MakeAction(1, 0, 0), 4), 1); // another idle action runs
    vin.ReturnToAllowedPose();
    EXPECT_EQ(vin.Pose(), 1);
    EXPECT_EQ(Shown(vin), 4); // played out at once
    EXPECT_TRUE(vin.Pane()->IsIdle());
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
    EXPECT_EQ(vin.IsCancellingInProgressResponse(), 0);
    EXPECT_EQ(vom->RandomResponses().Count(), 1);
}

} // namespace

} // namespace vin_idle_test
