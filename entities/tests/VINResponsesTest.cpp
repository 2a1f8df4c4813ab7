// A VIN's side of a transaction: accepting responses (animations chosen and the pose taken at
// once), playing them, reporting their ends, forced behaviours of the board, reactions chosen by
// weight, follow-ups and replays becoming the click response, pruning at new events, and
// cancellation.

#include "support/VINFixture.h"

#include "engine/foundation/Random.h"

namespace vin_responses_test {

namespace {

// Checks what a VIN does during a transaction, on two routes. Some tests call its handlers
// directly; NewEvent then has to come before ResponseStarted, which gets no event and finds its
// reactions by the last one. Others post an event to the manager and step the clock while the
// response starts, plays and ends. Between the calls the VIN keeps prepared entries for accepted
// responses, a current response, and a list of pending entries from which the click response is
// taken.
constexpr int32_t kEvent = 12;
constexpr int32_t kOtherEvent = 13;

// Adds views of the pending list as plain vectors, so that a test can compare content and order in
// one step, and a wait on the manager's transaction.
class VINResponses : public VINFixture {
protected:
    // The reaction entries of the VIN's pending responses, as response ids.
    static std::vector<int32_t> ReactionIds(const CVIN& vin) {
        std::vector<int32_t> ids;
        for (const CVINPendingResponse* entry : vin.PendingResponses()) {
            // Entries of other origins, such as the click table's, can stand in the same list and
            // are passed over.
            if (entry->origin == kPendingReaction) {
                ids.push_back(entry->response->mResponseId);
            }
        }
        return ids;
    }
    // Keeps the order of the list, which the pruning test compares along with the origins.
    static std::vector<int32_t> Origins(const CVIN& vin) {
        std::vector<int32_t> origins;
        for (const CVINPendingResponse* entry : vin.PendingResponses()) {
            origins.push_back(entry->origin);
        }
        return origins;
    }
    // Steps until the current transaction's response `index` has started (at most 2 s).
    void StepUntilStarted(int32_t index) {
        // 80 steps of 25 ms make the 2 s. The state is tested before each step, so no time passes
        // between the start seen here and the return, and the tests can count their own steps from
        // there.
        for (int i = 0; i < 80; ++i) {
            // Fetched anew in each round, because there may be no transaction yet, or fewer
            // responses in it than the index asks for.
            CVOMTransaction* t = vom->CurrentTransaction();
            if (t && t->Count() > index && t->At(index)->HasStarted()) {
                return;
            }
            Step(25);
        }
        // FAIL leaves only this helper; the test that called it goes on with its next line.
        FAIL() << "response " << index << " never started";
    }
};

TEST_F(VINResponses, OneReactionIsTakenByWeightAndGroupMask) {
    struct Case {
        int32_t mask;
        int32_t sum; // of the gathered weights
        int32_t draw;
        int32_t taken;
    };
    // The weights lie end to end in table order. With mask 0 they make 30 + 70 + 50 = 150: draws 0
    // to 29 take 2010, 30 to 99 take 2011 and 100 to 149 take 2012. Mask 0x4 meets the group of
    // 2012 and leaves it out, so the sum is 100.
    const Case cases[] = {
        {0x4, 100, 0, 2010},  {0x4, 100, 29, 2010}, {0x4, 100, 30, 2011},
        {0x4, 100, 99, 2011}, {0x0, 150, 99, 2011}, {0x0, 150, 100, 2012},
    };
    // 2013 waits for another trigger and 2014 for another event. Neither weight may enter the sum,
    // or the seeded range would not match the draw.
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 30), MakeReaction(kEvent, 1001, 2011, 70),
                     MakeReaction(kEvent, 1001, 2012, 50, 0x4), MakeReaction(kEvent, 1002, 2013, 50),
                     MakeReaction(kOtherEvent, 1001, 2014, 50)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " draw " << c.draw);
        vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
        // Clears what the earlier round left, so that the head of the list is the reaction just
        // taken. The VIN still knows the event afterwards, since reactions are found by it.
        vin.ClearPendingResponses();
        RandomSeedWith(SeedGiving({{c.sum, c.draw}}));
        vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), c.mask);
        ASSERT_EQ(ReactionIds(vin), std::vector<int32_t>{c.taken});
        const CVINPendingResponse* entry = vin.PendingResponses().Head()->value;
        EXPECT_EQ(entry->triggerResponseId, 1001);
        // A reaction counts as ready as soon as it is taken, while a replay is queued with this at
        // 0.
        EXPECT_EQ(entry->animationsReady, 1);
        EXPECT_EQ(entry->response->GetKind(), kResponseKindReaction);
    }
}

TEST_F(VINResponses, ReactionsOfWeightZeroAreNeverTaken) {
    // Both entries match event and trigger, so the weight alone keeps them out: the sum is 0, and
    // the first entry may not be taken for want of a better one.
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 0), MakeReaction(kEvent, 1001, 2011, 0)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    // Several seeds, since a single one could miss the entries by luck.
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomSeedWith(seed);
        vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), 0);
    }
    EXPECT_TRUE(ReactionIds(vin).empty());
}

TEST_F(VINResponses, AcceptingChoosesTheAnimationsAndTakesThePoseCancellingGivesItBack) {
    PutAnim(501, {1});
    // The current pose 1 is not allowed, so the choice has to go to pose 2, and the alternative
    // from 1 to 2 fits without a transition.
    PutPoses(3, {MakePoseAnimation(2005, 1, 2, {{501, 999}})}); // 999 has no resource
    TTestVIN& vin = MakeAttached(3, 1, 0x2);                    // only pose 2 is allowed
    EXPECT_EQ(vin.StartResponse(MakeEventResponse({.responseId = 2005, .eventId = kEvent})), 1);
    ASSERT_EQ(vin.PreparedResponses().Count(), 1);
    const CVINPreparedResponse* entry = vin.PreparedResponses().Head()->value;
    EXPECT_EQ(entry->response->mResponseId, 2005);
    // The old pose is kept in the entry because acceptance already changes the VIN's own; the
    // cancel below restores it from 2 to 1.
    EXPECT_EQ(entry->poseBefore, 1);
    EXPECT_EQ(entry->animations.Count(), 1); // the missing animation is skipped
    EXPECT_EQ(vin.Pose(), 2);                // taken at acceptance

    EXPECT_EQ(vin.CancelActivation(2005), 1);
    EXPECT_EQ(vin.PreparedResponses().Count(), 0);
    EXPECT_EQ(vin.Pose(), 1);
    // The entry is gone, so a second cancel finds nothing and returns 0.
    EXPECT_EQ(vin.CancelActivation(2005), 0);
}

TEST_F(VINResponses, PlayingAResponseThatWasNotAcceptedChangesNothing) {
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    // No StartResponse came before, so there is no prepared entry to play. The call returns 0 and
    // leaves no completion due that could end a response which never began.
    EXPECT_EQ(vin.StartorCompleteResponse(2005, CVOMPlainEvent(kEvent, kEventClassGame)), 0);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.IsCompletionDue(), 0);
}

// The whole road on the manager's transaction: accepted, played in the pane, its end reported.
TEST_F(VINResponses, AnAcceptedResponsePlaysInThePaneAndItsEndCompletesIt) {
    // Two pictures let a check in the middle tell playing from finished: after 50 ms picture 1 is
    // shown and no end is logged, after 300 ms more picture 2 is shown and the end is there.
    PutAnim(501, {1, 2});
    PutEvents(3, {MakeEventResponse({.responseId = 2005, .eventId = kEvent})});
    PutPoses(3, {MakePoseAnimation(2005, 1, 1, {{501}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    Scripted(4); // logs the broadcasts
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntilStarted(0);
    EXPECT_EQ(vin.IsResponseInProgress(), 1);
    ASSERT_NE(vin.CurrentResponse(), nullptr);
    EXPECT_EQ(vin.CurrentResponse()->mResponseId, 2005);
    EXPECT_FALSE(vin.Pane()->IsIdle());
    Step(50);
    EXPECT_EQ(Shown(vin), 1);
    EXPECT_TRUE(log.Of("ResponseCompleted").empty());
    Step(300); // the queue ran out: its end reaches the manager
    EXPECT_EQ(Shown(vin), 2);
    // VIN 4 hears of the end of a response of VIN 3. Comparing the whole list also shows that the
    // end is told once.
    EXPECT_EQ(log.Of("ResponseCompleted"), (std::vector<std::string>{"4:ResponseCompleted 2005 of 3 mask 0 seq 1"}));
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
}

TEST_F(VINResponses, AVINWithoutPosesCompletesItsResponseAtTheNextTick) {
    PutEvents(3, {MakeEventResponse({.responseId = 2005, .eventId = kEvent})});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntilStarted(0);
    // With no poses there is nothing to play, so the start only marks the completion as due. The
    // response ends in a later tick and not inside the start.
    EXPECT_EQ(vin.IsCompletionDue(), 1);
    const CResponse* r = vom->CurrentTransaction()->At(0);
    EXPECT_FALSE(r->IsCompleted());
    Step(100);
    ASSERT_TRUE(r->IsCompleted());
    EXPECT_LE(r->mCompletion - r->mPlayStart, 100u);
}

TEST_F(VINResponses, TheBoardPlaysItsForcedBehavioursItself) {
    // 1005004 goes to the board's own list of exhibited behaviours, and the flags for playing and
    // for a due completion both stay 0.
    PutEvents(kBoardVINId, {MakeEventResponse({.responseId = 1005004, .eventId = kEvent})});
    TTestVIN& board = MakeAttached(kBoardVINId, 0, 0);
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntilStarted(0);
    EXPECT_EQ(board.exhibited, std::vector<int32_t>{1005004});
    EXPECT_EQ(board.IsResponseInProgress(), 0);
    EXPECT_EQ(board.IsCompletionDue(), 0);
    const CResponse* r = vom->CurrentTransaction()->At(0);
    // This VIN has no poses either, yet the clock does not end the response, as it did in the test
    // before.
    Step(1000);
    EXPECT_FALSE(r->IsCompleted()); // until the board reports the end
    // The report completes the response within the call, without another step.
    board.OnAnimationComplete(1005004);
    EXPECT_TRUE(r->IsCompleted());
}

TEST_F(VINResponses, AReactionBecomesTheClickResponseWhenAnotherVINsTriggerCompletes) {
    // A single entry of weight 1 leaves the draw one possible result, so no seed is needed.
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 1)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    const CVOMPlainEvent event(kEvent, kEventClassGame);
    vin.NewEvent(event);
    vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), 0);
    ASSERT_EQ(ReactionIds(vin), std::vector<int32_t>{2010});

    // After the response id come the VIN that played it, the event, the mask and the sequence; the
    // 5 and 7 turn up below as click mask and click sequence.
    vin.ResponseCompleted(1001, 3, event, 5, 7); // its own response: no follow-up
    EXPECT_EQ(vin.ClickResponse()->mResponseId, kNoResponseId);
    // The trigger-less entries never follow a response of that id.
    vin.ResponseCompleted(kNoResponseId, 1, CVOMPlainEvent(kOtherEvent, kEventClassGame), 5, 7);
    // The call above passed kOtherEvent, so an activation event still at kEvent and a mask still
    // at 0 show that nothing was taken over from it.
    EXPECT_EQ(vin.ActivationEvent()->mId, kEvent);
    EXPECT_EQ(vin.ClickMask(), 0);

    // The trigger ended at VIN 1, so the reaction becomes the click response. Event, mask and
    // sequence come from this call and not from the start of the trigger.
    vin.ResponseCompleted(1001, 1, CVOMPlainEvent(kOtherEvent, kEventClassGame), 5, 7);
    EXPECT_EQ(vin.ClickResponse()->mResponseId, 2010);
    EXPECT_EQ(vin.ClickResponse()->GetKind(), kResponseKindReaction);
    EXPECT_EQ(vin.ActivationEvent()->mId, kOtherEvent);
    EXPECT_EQ(vin.ClickMask(), 5);
    EXPECT_EQ(vin.ClickSequence(), 7);
    EXPECT_EQ(vin.LastMask(), 5);
    EXPECT_EQ(ReactionIds(vin), std::vector<int32_t>{2010}); // the entry stays to be played
}

TEST_F(VINResponses, CancellingTheTriggerDropsItsReaction) {
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 1)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), 0);
    ASSERT_EQ(ReactionIds(vin).size(), 1u);
    // VIN 3 did not accept 1001 itself; the 1 comes from the pending reaction that goes with its
    // trigger.
    EXPECT_EQ(vin.CancelActivation(1001), 1);
    EXPECT_TRUE(ReactionIds(vin).empty());
}

TEST_F(VINResponses, APlayedResponseIsReplayedOnAClickUnlessTheTableForbidsIt) {
    struct Case {
        int32_t responseId;
        bool replayed;
    };
    for (const Case c : {Case{2005, true}, Case{2001, false}}) {
        SCOPED_TRACE(c.responseId);
        TTestVIN& vin = MakeAttached(3, 0, 0);
        const CVOMPlainEvent event(kEvent, kEventClassGame);
        vin.NewEvent(event);
        // The response is put in place by hand, so ResponsePlaying can be called without a
        // transaction, as if the VIN had just begun to play it.
        vin.mCurrentResponse = MakeEventResponse({.responseId = c.responseId}).Clone();
        vin.ResponsePlaying(c.responseId, 3, event, 0x30, 4);
        // The mask is remembered in both cases, whether or not a replay is kept.
        EXPECT_EQ(vin.LastMask(), 0x30);
        EXPECT_EQ(vin.ClickResponse()->mResponseId, c.replayed ? c.responseId : kNoResponseId);
        if (c.replayed) {
            // The list is a ring: the node before the head is the last one, where the replay was
            // appended.
            const CVINPendingResponse* last = vin.PendingResponses().Head()->prev->value;
            EXPECT_EQ(last->origin, kPendingReplay);
            EXPECT_EQ(last->animationsReady, 0);
            EXPECT_EQ(vin.ClickMask(), 0x30);
            EXPECT_EQ(vin.ClickSequence(), 4);
            EXPECT_EQ(vin.ActivationEvent()->mId, kEvent);
        }
        // Drops the VIN of this round before the next round attaches another one with the same id.
        vins.clear();
    }
}

TEST_F(VINResponses, ANewEventPrunesThePendingEntriesASpecialOneRedrawsTheClick) {
    PutClicks(3, {MakeClick(2020, 50)});
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 1)});
    // A draw of 70 out of 100 misses the entry with its 50, while the 10 further down hits it. The
    // seed comes before MakeAttached because attaching already draws.
    RandomSeedWith(SeedGiving({{100, 70}})); // set-up keeps the default click response
    TTestVIN& vin = MakeAttached(3, 0, 0);
    vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), 0);
    vin.mCurrentResponse = MakeEventResponse({.responseId = 2005}).Clone();
    vin.ResponsePlaying(2005, 3, CVOMPlainEvent(kEvent, kEventClassGame), 0, 0); // a replay
    // The default click response sits in the list too, under the click table's origin; the
    // reaction and the replay follow in the order of their arrival.
    ASSERT_EQ(Origins(vin), (std::vector<int32_t>{kPendingClickTable, kPendingReaction, kPendingReplay}));

    // A Game event keeps the click response (the replay) and the reactions.
    vin.NewEvent(CVOMPlainEvent(kOtherEvent, kEventClassGame));
    // The click table's entry falls away because the replay has taken its place as click response.
    EXPECT_EQ(Origins(vin), (std::vector<int32_t>{kPendingReaction, kPendingReplay}));
    EXPECT_EQ(vin.ClickResponse()->mResponseId, 2005);

    // A Special event without a click entry draws from the click table again.
    RandomSeedWith(SeedGiving({{100, 10}}));
    // Reaction and replay are both dropped, and the draw of 10 lies below 50, so 2020 becomes the
    // click response.
    vin.NewEvent(CVOMPlainEvent(kOtherEvent, kEventClassSpecial));
    EXPECT_EQ(vin.ClickResponse()->mResponseId, 2020);
    EXPECT_EQ(Origins(vin), (std::vector<int32_t>{kPendingClickTable}));
    EXPECT_EQ(vin.ActivationEvent(), nullptr);
}

TEST_F(VINResponses, CancellingAPlayingResponseStopsItUnreported) {
    PutAnim(501, {1, 2, 3});
    PutEvents(3, {MakeEventResponse({.responseId = 2005, .eventId = kEvent})});
    PutPoses(3, {MakePoseAnimation(2005, 1, 1, {{501}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    Scripted(4);
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntilStarted(0);
    ASSERT_EQ(vin.IsResponseInProgress(), 1);
    // The cancel brings the end about within the call: the last of the three pictures is shown,
    // the pane is idle, and the cancelling flag, set only until that end arrives, is 0 again.
    EXPECT_EQ(vin.CancelResponse(2005), 1);
    EXPECT_EQ(Shown(vin), 3); // played out at once
    EXPECT_TRUE(vin.Pane()->IsIdle());
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_EQ(vin.IsCancellingInProgressResponse(), 0);
    // The clock runs on to show that no report comes late either.
    Step(500);
    EXPECT_TRUE(log.Of("ResponseCompleted").empty());
}

TEST_F(VINResponses, WithoutPosesACancelKeepsTheFlagSoTheLaterEndIsNotReported) {
    TTestVIN& vin = MakeAttached(3, 0, 0);
    // Nothing plays in a pane here, so the cancel cannot bring the end about at once, and the flag
    // has to wait for it.
    vin.mCurrentResponse = MakeEventResponse({.responseId = 2005}).Clone();
    vin.CompleteInProgressResponse(2005);
    EXPECT_EQ(vin.IsCancellingInProgressResponse(), 1);
    // Lets the end fall due after the cancel. The tick clears the flag together with the response;
    // left set, it would silence the end of the next one.
    vin.mCompletionDue = 1;
    vin.Tick(); // the end comes now, unreported
    EXPECT_EQ(vin.IsCancellingInProgressResponse(), 0);
    EXPECT_EQ(vin.CurrentResponse(), nullptr);
}

TEST_F(VINResponses, CompletingCallsTheBoardsFinishHook) {
    TTestVIN& vin = MakeAttached(kBoardVINId, 1, 0x1);
    // Only 1005001 is accepted. 1005002 reaches the finish hook all the same, so the hook does not
    // depend on a prepared entry.
    vin.StartResponse(MakeEventResponse({.responseId = 1005001}));
    vin.CompleteResponse(1005002);
    vin.CompleteActivatedResponse(1005001);
    EXPECT_EQ(vin.finished, (std::vector<int32_t>{1005002, 1005001}));
    EXPECT_EQ(vin.PreparedResponses().Count(), 0);
}

} // namespace

} // namespace vin_responses_test
