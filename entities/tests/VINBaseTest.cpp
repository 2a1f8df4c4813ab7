// The VIN base: construction, set-up on a screen (registration, the set-up animation, allowed
// poses, tables, click response), level changes, the pane's reports, the tick and destruction.

#include "support/VINFixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;
constexpr int32_t kEvent = 12;

class VINBase : public VINFixture {};

std::vector<int32_t> Allowed(const CVIN& vin) {
    return std::vector<int32_t>(vin.AllowedPoses().begin(), vin.AllowedPoses().end());
}

TEST_F(VINBase, ConstructionLeavesTheVINDeafAndUnposedInItsTaskList) {
    TTestVIN& vin = Make(3, 2);
    EXPECT_TRUE(vinList.Contains(&vin));
    EXPECT_EQ(vin.Interval(), 0);
    EXPECT_FALSE(vin.IsSuspended());
    EXPECT_EQ(vin.GetVINId(), 3);
    EXPECT_EQ(vin.Level(), 2);
    EXPECT_EQ(vin.Pose(), 0);
    EXPECT_EQ(vin.AreClicksIgnored(), 1);
    EXPECT_EQ(vin.SkipsNextEnd(), 1);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.Pane(), nullptr);
    EXPECT_EQ(vin.ClickResponse(), nullptr);
    EXPECT_EQ(vin.AllowedPoses().Count(), 0);
    EXPECT_EQ(vin.Run(), 1);
    Step(300);
    EXPECT_TRUE(vinList.Contains(&vin)); // the tick keeps it
}

TEST_F(VINBase, AttachRegistersShowsTheAnimationAndLoadsTheTables) {
    PutAnim(500, {1, 2, 3});
    PutEvents(3, {MakeEventResponse({.responseId = 2005, .eventId = kEvent})});
    PutReactions(3, {MakeReaction(kEvent, 2005, 2006, 1)});
    PutActions(3, {MakeAction(2007, 5000, 1)});
    PutClicks(3, {MakeClick(2008, 0)});
    PutPoses(3, {MakePoseAnimation(2005, 2, 2, {{500}})});
    PutTransitions(3, {MakeTransition(2, 3, {500})});
    TTestVIN& vin = Make(3);

    EXPECT_EQ(vin.Attach(vom.get(), anim, 500, 2, 0x6, 20, 10), 1);

    EXPECT_EQ(vom->FindVIN(3), &vin);
    EXPECT_EQ(vin.Manager(), vom.get());
    EXPECT_EQ(vin.Layer(), anim);
    EXPECT_EQ(vin.Pose(), 2);
    EXPECT_EQ(Allowed(vin), (std::vector<int32_t>{2, 3}));
    EXPECT_NE(vin.FindEventResponses(kEvent), nullptr);
    EXPECT_NE(vin.FindReactions(kEvent), nullptr);
    EXPECT_EQ(vin.Tables().mRandomActions.Count(), 1);
    EXPECT_EQ(vin.Tables().mClickResponses.Count(), 1);
    EXPECT_EQ(vin.Tables().mPoseAnimations.KeyCount(), 1);
    EXPECT_NE(vin.Tables().mTransitions.FindTransition(2, 3), nullptr);
    // The idle action was scheduled from the moment of set-up.
    EXPECT_EQ(vin.Tables().mRandomActions.FirstNode()->value.mDueTime, int32_t(Now() + 5000));
    // A click table whose chances add to 0 keeps the default click response and the VIN deaf.
    ASSERT_NE(vin.ClickResponse(), nullptr);
    EXPECT_EQ(vin.ClickResponse()->mResponseId, kNoResponseId);
    EXPECT_EQ(vin.AreClicksIgnored(), 1);
    ASSERT_EQ(vin.PendingResponses().Count(), 1);
    EXPECT_EQ(vin.PendingResponses().Head()->value->origin, kPendingClickTable);

    // Stopping the set-up animation played it out: its last frame stands where the VIN was put,
    // nothing stays queued, and the stop's report was the end the VIN skips.
    ASSERT_NE(vin.Pane(), nullptr);
    EXPECT_EQ(Shown(vin), 3);
    EXPECT_EQ(vin.Pane()->Position(), (TPoint{20, 10}));
    EXPECT_EQ(vin.Pane()->QueuedCount(), 0u);
    EXPECT_TRUE(vin.Pane()->IsIdle());
    EXPECT_EQ(vin.SkipsNextEnd(), 0);
    EXPECT_EQ(vin.LastAnimEvent(), kAnimEventStopped);
    TickAndPaint();
    ExpectScreenMatches("set-up frame");
}

// A one-frame set-up animation (the characters' standing pictures) shows that frame.
TEST_F(VINBase, AOneFrameSetUpAnimationStandsOnTheScreen) {
    PutAnim(501, {4});
    TTestVIN& vin = Make(3);
    vin.Attach(vom.get(), anim, 501, 1, 0x1, 5, 7);
    Step(500);
    EXPECT_EQ(Shown(vin), 4);
    EXPECT_EQ(vin.Pane()->Cel(0).Position(), (TPoint{5, 7}));
    ExpectScreenMatches("set-up frame");
}

TEST_F(VINBase, TheFirstEndAfterSetUpIsSkippedOnlyOnce) {
    PutAnim(500, {1, 2});
    struct Case {
        const char* what;
        bool attach;
        int32_t animId;
        std::vector<bool> completes; // for each end reported in turn
    };
    const Case cases[] = {
        {"not set up: the first end is skipped", false, 0, {false, true}},
        {"set up with an animation: its stop was the skipped end", true, 500, {true, true}},
        {"set up without an animation: nothing is skipped", true, 0, {true, true}},
        {"set up with a missing animation: nothing is skipped", true, 999, {true, true}},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestVIN& vin = Make(id++);
        if (c.attach) {
            vin.Attach(vom.get(), anim, c.animId, 1, 0x1, 8, 9);
            EXPECT_EQ(vin.Pane()->Position(), (TPoint{8, 9})); // shown or not, the pane stands there
        }
        for (bool completes : c.completes) {
            vin.mCurrentResponse = MakeEventResponse({.responseId = 1001}).Clone();
            vin.HandleAnimEvent(kAnimEventEnded);
            EXPECT_EQ(vin.CurrentResponse() == nullptr, completes);
        }
    }
}

TEST_F(VINBase, PaneReportsOtherThanEndsAndCuesOnlyRecordTheCode) {
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    for (int32_t code : {0, -2, -10, -4}) {
        vin.mCurrentResponse = MakeEventResponse({.responseId = 1001}).Clone();
        vin.mbRespInProgress = 1;
        vin.HandleAnimEvent(code);
        EXPECT_EQ(vin.LastAnimEvent(), code);
        EXPECT_NE(vin.CurrentResponse(), nullptr) << code;
        EXPECT_EQ(vin.IsResponseInProgress(), 1) << code;
    }
    vin.HandleAnimEvent(kAnimEventStopped);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
}

// A cue lets the next response of the transaction start at once, unless the VIN is cutting its
// own response short.
class VINCue : public VINFixture {
protected:
    // The wait-for-cue flag of the transaction's second response after the VIN reports a cue.
    int32_t WaitForCueAfterCue(int32_t cancelling) {
        TScriptedVIN& a = Scripted(1);
        TScriptedVIN& b = Scripted(2);
        a.AddResponse({.responseId = 1001, .eventId = kEvent, .sequenceMask = 1});
        b.AddResponse({.responseId = 1, .eventId = kEvent, .sequenceMask = 2, .startMode = 1, .startDelay = 5000, .share = 90});
        TTestVIN& vin = MakeAttached(3, 1, 0x1);
        vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
        Step(150);
        EXPECT_TRUE(a.IsPlaying(1001));
        EXPECT_EQ(vom->CurrentTransaction()->At(1)->mWaitForCue, 1);
        vin.mCancellingInProgressResponse = cancelling;
        vin.HandleAnimEvent(5);
        EXPECT_EQ(vin.LastAnimEvent(), 5);
        return vom->CurrentTransaction()->At(1)->mWaitForCue;
    }
};

TEST_F(VINCue, ReleasesTheNextResponse) { EXPECT_EQ(WaitForCueAfterCue(0), 0); }
TEST_F(VINCue, IsIgnoredWhileCancelling) { EXPECT_EQ(WaitForCueAfterCue(1), 1); }

TEST_F(VINBase, ChangeLevelReloadsTheLevelTablesAndMovesAPosedPane) {
    struct Case {
        const char* what;
        int32_t pose;
        int16_t level;
        bool reloaded;
        TPoint position;
    };
    const Case cases[] = {
        {"another level, posed", 1, 2, true, {30, 40}},
        {"the same level, posed: only moves", 1, kLevel, false, {30, 40}},
        {"another level, pose 0: never moves", 0, 2, true, {0, 0}},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t vinId = id++;
        PutEvents(vinId, {MakeEventResponse({.responseId = 1, .eventId = kEvent})});
        PutPoses(vinId, {MakePoseAnimation(1, 1, 1, {{500}})});
        TTestVIN& vin = MakeAttached(vinId, c.pose, 0x1);
        // The tables as they are now in the library: the level's own and a new 'TLP '.
        PutEvents(vinId, {MakeEventResponse({.responseId = 2, .eventId = kEvent + 1})}, c.level);
        PutPoses(vinId, {});
        vin.ChangeLevel(c.level, 30, 40);
        EXPECT_EQ(vin.Level(), c.level);
        EXPECT_EQ(vin.FindEventResponses(kEvent + 1) != nullptr, c.reloaded);
        EXPECT_EQ(vin.FindEventResponses(kEvent) != nullptr, !c.reloaded);
        EXPECT_EQ(vin.Tables().mPoseAnimations.KeyCount(), 1); // never reloaded
        EXPECT_EQ(vin.Pane()->Position(), c.position);
    }
}

TEST_F(VINBase, TheTickCompletesAResponseThatHadNothingToPlay) {
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    vin.mCompletionDue = 1;
    Step(100); // no current response: the flag is only cleared
    EXPECT_EQ(vin.IsCompletionDue(), 0);

    vin.mCompletionDue = 1;
    vin.mbRespInProgress = 1;
    vin.mPoseForced = 1;
    vin.mCurrentResponse = MakeEventResponse({.responseId = 1001}).Clone();
    EXPECT_EQ(vin.Tick(), 1);
    EXPECT_EQ(vin.IsCompletionDue(), 0);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.IsPoseForced(), 0);
}

TEST_F(VINBase, DestructionLeavesTheManagerAndTheTaskList) {
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    ASSERT_EQ(vom->IsRegistered(3), 1);
    ASSERT_EQ(vinList.Count(), 1);
    vins.clear();
    EXPECT_EQ(vom->IsRegistered(3), 0);
    EXPECT_EQ(vinList.Count(), 0);
    (void)vin;
}

TEST_F(VINBase, MakeAnimationBuildsAPreparedAnimationAndPassesFailuresOn) {
    PutAnim(500, {1, 2});
    std::unique_ptr<TAnimation> animation = CVIN::MakeAnimation(500);
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsPrepared());
    EXPECT_EQ(animation->FrameCount(), 2);
    EXPECT_THROW(CVIN::MakeAnimation(999), CResourceException);
    library.Library().Put(kAnimType, 998, {1, 2, 3}); // too short to be an animation
    EXPECT_ANY_THROW(CVIN::MakeAnimation(998));
}

} // namespace

namespace {

// A board that stops a forced behaviour of its own when the manager cancels it.
class TCancellingBoard : public TTestVIN {
public:
    TCancellingBoard(TTaskList* list, std::vector<int32_t>& cancelled, bool unregisterFirst)
            : TTestVIN(kBoardVINId, list, 1, 0), mCancelled(cancelled), mUnregisterFirst(unregisterFirst) {}
    ~TCancellingBoard() override {
        if (mUnregisterFirst) {
            UnregisterFromManager();
        }
    }
    int32_t CancelResponse(int32_t responseId) override {
        mCancelled.push_back(responseId);
        return CVIN::CancelResponse(responseId);
    }

private:
    std::vector<int32_t>& mCancelled;
    bool mUnregisterFirst;
};

TEST_F(VINBase, ABoardThatLeavesTheManagerInItsOwnDestructorStopsItsBehaviour) {
    PutEvents(kBoardVINId, {MakeEventResponse({.responseId = 1005004, .eventId = kEvent})});
    for (bool unregisterFirst : {true, false}) {
        SCOPED_TRACE(unregisterFirst);
        std::vector<int32_t> cancelled;
        auto board = std::make_unique<TCancellingBoard>(&vinList, cancelled, unregisterFirst);
        board->Attach(vom.get(), anim, 0, 0, 0, 0, 0);
        vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
        for (int i = 0; i < 40 && board->exhibited.empty(); ++i) {
            Step(25);
        }
        ASSERT_EQ(board->exhibited, std::vector<int32_t>{1005004});
        board.reset();
        // Only while the board's own part exists does the manager's cancel reach it.
        EXPECT_EQ(cancelled, unregisterFirst ? std::vector<int32_t>{1005004} : std::vector<int32_t>{});
        EXPECT_EQ(vom->IsRegistered(kBoardVINId), 0);
        vom->Flush();
        Step(100);
    }
}

} // namespace
