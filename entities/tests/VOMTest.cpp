// The event manager: the road of one event, pre-emption by class, suspension and resumption,
// flushing, clicks, idle responses, busy-state broadcasts, the time-out, retirement, and the
// guards around missing VINs and missing transactions.

#include "support/VOMFixture.h"

#include "entities/AdvisorLink.h"
#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOMBusyTraceObserver.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// The id alone does not decide the class, which is given when the event is posted. The separate
// numbers let the log lines show which event was announced, as in "NewEvent 20" for a Special one.
constexpr int32_t kGame = 12; // a Game event id
constexpr int32_t kGame2 = 13;
constexpr int32_t kSpecial = 20; // posted as Special
constexpr int32_t kSpecial2 = 21;
constexpr int32_t kClock = 30; // posted as Clock
constexpr int32_t kClock2 = 31;

// VIN(id) creates and registers a scripted VIN on first use, which is why some tests call it as a
// bare statement. A response stays in progress until the test calls Finish, so the tests decide
// when a transaction may move on.
class VOMManager : public VOMFixture {};

// An event needs three ticks from posting to playing: one to gather the responses, one to have the
// first accepted, one to play it. Other tests rely on this when they call Tick(3) and then assert
// IsPlaying.
TEST_F(VOMManager, TheRoadOfOneEvent) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1, .groupMask = 2});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2});

    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    EXPECT_EQ(log.Lines(), (Lines{"1:SetVOMState 1", "2:SetVOMState 1"})); // busy at once
    log.Clear();

    Tick(); // the transaction is made and announced
    EXPECT_EQ(CurrentIds(), (std::vector<int32_t>{1001, 1}));
    EXPECT_EQ(log.Lines(), (Lines{"1:NewEvent 12", "2:NewEvent 12"}));
    log.Clear();

    // The "mask 2" in these reports is the groupMask of response 1001. Both VINs hear the reports,
    // although VIN 1 alone is asked to start.
    Tick(); // the first response is accepted; the second waits for it to finish
    EXPECT_EQ(log.Lines(), (Lines{"1:StartResponse 1001", "1:ResponseStarted 1001 mask 2", "2:ResponseStarted 1001 mask 2",
                                  "1:TransactionStarted", "2:TransactionStarted"}));
    log.Clear();

    Tick(); // and played
    EXPECT_EQ(log.Lines(), (Lines{"1:StartorCompleteResponse 1001", "1:ResponsePlaying 1001 of 1 mask 2 seq 1",
                                  "2:ResponsePlaying 1001 of 1 mask 2 seq 1"}));
    log.Clear();

    Tick(3); // nothing moves while it plays
    EXPECT_TRUE(log.Lines().empty());
    // Finish reports the completion to the manager during the call, so both VINs hear of it before
    // another tick runs.
    VIN(1).Finish(1001);
    EXPECT_EQ(log.Lines(), (Lines{"1:ResponseCompleted 1001 of 1 mask 2 seq 1", "2:ResponseCompleted 1001 of 1 mask 2 seq 1"}));
    log.Clear();

    // The second response takes the same two steps, acceptance and then play, so two ticks are
    // needed after the first one finishes.
    Tick(2);
    EXPECT_EQ(log.Of("StartResponse"), Lines{"2:StartResponse 1"});
    EXPECT_EQ(log.Of("StartorCompleteResponse"), Lines{"2:StartorCompleteResponse 1"});
    VIN(2).Finish(1);
    log.Clear();

    Tick(); // finished: retired, and the manager falls idle
    // The transaction has already left the current slot but is still counted as retired, so its
    // object outlives the tick in which it ended.
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vom->RetiredCount(), 1);
    EXPECT_EQ(log.Lines(), (Lines{"1:SetVOMState 0", "2:SetVOMState 0"}));
    Tick(); // deleted one tick later
    EXPECT_EQ(vom->RetiredCount(), 0);
}

TEST_F(VOMManager, QueuedSpecialEventCancelsTheGameTransactionAndStartsOnTheSameTick) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kSpecial});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    log.Clear();

    // The manager is busy already, so no second "SetVOMState 1" is expected. The order matters:
    // the Game response is cancelled before event 20 is announced, and state 2, Special started,
    // comes last.
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    Tick();
    EXPECT_EQ(log.Lines(), (Lines{"1:CancelResponse 1001", "1:NewEvent 20", "1:SetVOMState 2"}));
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1002});
    EXPECT_EQ(vom->CurrentTransaction()->Event().mClass, kEventClassSpecial);
}

TEST_F(VOMManager, QueuedSpecialEventWaitsForARunningSpecialTransaction) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kSpecial});
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    vom->PostEvent(CVOMPlainEvent(kSpecial2, kEventClassSpecial));
    // Three ticks would be enough for a fresh event to be playing, so the absence of "NewEvent 21"
    // shows that the second Special is held back in the queue.
    Tick(3);
    EXPECT_EQ(log.Count("1:CancelResponse 1001"), 0);
    EXPECT_EQ(log.Count("1:NewEvent 21"), 0);
    VIN(1).Finish(1001);
    Tick(2); // retired, then the next Special starts
    EXPECT_EQ(log.Count("1:NewEvent 21"), 1);
}

// The sequence masks set the order: 1001 with mask 1 plays first and 1002 with mask 2 after it.
// The Clock event interrupts 1001, so the resumed transaction has to go on with 1002, reported as
// "seq 2".
TEST_F(VOMManager, ClockEventSuspendsTheGameTransactionWhichResumesWithoutReplayingWhatWasCancelled) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = 2});
    VIN(2).AddResponse({.responseId = 1, .eventId = kClock});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    log.Clear();

    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick();
    // Both VINs hear of event 30, but there is no SetVOMState line: the manager goes from one
    // transaction straight into another and stays busy.
    EXPECT_EQ(log.Lines(), (Lines{"1:CancelResponse 1001", "1:NewEvent 30", "2:NewEvent 30"}));
    ASSERT_NE(vom->SuspendedTransaction(), nullptr);
    EXPECT_EQ(vom->SuspendedTransaction()->Event().mId, kGame);
    // No idle action while a transaction waits.
    EXPECT_EQ(vom->StartRandomResponse(MakeReturnToPoseResponse(), 1), 0);

    Tick(2);
    ASSERT_TRUE(VIN(2).IsPlaying(1));
    VIN(2).Finish(1);
    log.Clear();
    // One tick does three things in order: it retires the Clock transaction, makes the suspended
    // one current with a ResponseActivated broadcast, and offers 1002.
    Tick(); // the Clock transaction is retired and the Game transaction current again
    EXPECT_EQ(vom->SuspendedTransaction(), nullptr);
    ASSERT_NE(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction()->Event().mId, kGame);
    EXPECT_EQ(log.Of("ResponseActivated"),
              (Lines{"1:ResponseActivated 12 class 3 mask 0 seq 2", "2:ResponseActivated 12 class 3 mask 0 seq 2"}));
    EXPECT_EQ(log.Of("StartResponse"), Lines{"1:StartResponse 1002"}); // resumed in the same tick
    Tick();
    EXPECT_EQ(log.Count("1:StartorCompleteResponse 1002"), 1);
    EXPECT_EQ(log.Count("1:StartorCompleteResponse 1001"), 0); // the cancelled one is not replayed
}

// Unlike a Game transaction, a Special one is not set aside for a Clock event. Its playing
// response is completed instead of cancelled, and nothing is left to resume.
TEST_F(VOMManager, ClockEventDuringASpecialTransactionCompletesIt) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kSpecial});
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    log.Clear();
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick();
    EXPECT_EQ(log.Of("CompleteInProgressResponse"), Lines{"1:CompleteInProgressResponse 1001"});
    EXPECT_EQ(vom->SuspendedTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction()->Event().mId, kClock);
}

TEST_F(VOMManager, FlushCompletesQueuedSpecialEventsAndDeletesTheRest) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kSpecial});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame});
    VIN(1).AddResponse({.responseId = 1003, .eventId = kGame2});
    vom->PostEvent(CVOMPlainEvent(kGame2, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1003));
    // The Game event must be posted last. Pushing a Special event deletes the Game events already
    // queued, so in another order the test would pass without Flush having dropped anything.
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    vom->PostEvent(CVOMPlainEvent(kSpecial2, kEventClassSpecial));
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    // The request is refused because 1003 is playing, so the flush has no idle action to cancel
    // and the log below holds no CancelRandomResponse line.
    ASSERT_EQ(vom->StartRandomResponse(MakeReturnToPoseResponse(), 1), 0);
    log.Clear();

    vom->Flush();
    // Event 20 is announced and its response 1001 completed without being started. Event 21 has no
    // response, so it is just announced. The missing "NewEvent 12" shows that the queued Game
    // event was deleted unheard.
    EXPECT_EQ(log.Lines(),
              (Lines{"1:CompleteInProgressResponse 1003", "1:NewEvent 20", "1:CompleteResponse 1001", "1:NewEvent 21"}));
    EXPECT_TRUE(vom->Queue().IsEmpty());
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateBusy); // flushing leaves the busy state to the next tick
    Tick();
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

// A suspended manager takes no Game events (they would all play at once when it runs again);
// Special and Clock events still queue. A suspended list around it does not count: what a panel
// posts while the board has the world's lists suspended plays when they run again.
TEST_F(VOMManager, GameEventsPostedWhileTheManagerIsSuspendedAreDroppedOthersQueue) {
    vom->SetSuspended(true);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    EXPECT_TRUE(vom->Queue().IsEmpty());
    // Special goes first because a later Clock event leaves it in the queue, which gives the count
    // of 2.
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    EXPECT_EQ(vom->Queue().Count(), 2);
    // Flushing here empties the queue, so the count of 1 at the end can come from the last post
    // alone.
    vom->Flush();
    vom->SetSuspended(false);

    world.SetSuspended(true);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    world.SetSuspended(false);
    ASSERT_EQ(vom->Queue().Count(), 1);
    EXPECT_EQ(vom->Queue().At(0)->mId, kGame);
}

// 1002 has not started when the Game transaction is suspended, so a resumption would offer it at
// once. Its absence over four ticks shows that the flush dropped the transaction and did not just
// delay it.
TEST_F(VOMManager, FlushDropsTheSuspendedTransactionSoItNeverResumes) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = 2});
    VIN(2).AddResponse({.responseId = 1, .eventId = kClock});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick();
    ASSERT_NE(vom->SuspendedTransaction(), nullptr);
    log.Clear();

    vom->Flush();
    EXPECT_EQ(vom->SuspendedTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    Tick(4);
    EXPECT_TRUE(log.Of("ResponseActivated").empty());
    EXPECT_EQ(log.Count("1:StartResponse 1002"), 0);
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

TEST_F(VOMManager, ClickActivationFlushesAndPlaysTheClickResponseAtOnce) {
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(2).IsPlaying(1));
    // VIN 1 joins after event 12 is already playing, so it has no part in that transaction and the
    // click is its first response.
    VIN(1);
    log.Clear();

    const CVOMPlainEvent prerequisite(kGame, kEventClassGame);
    // The whole click runs inside this call, with no tick: flush what plays, broadcast the
    // prerequisite, start the click response. The prerequisite goes out as class 103, Game's 3
    // plus 100, while the 5 and 2 come back as mask and sequence.
    vom->ActivateResponse(1, VIN(1).mClickResponse, &prerequisite, 5, 2);
    EXPECT_EQ(log.Lines(), (Lines{"2:CompleteInProgressResponse 1", "1:ResponseActivated 12 class 103 mask 5 seq 2",
                                  "2:ResponseActivated 12 class 103 mask 5 seq 2", "1:ActivateResponse"}));
    CVOMTransaction* click = vom->CurrentTransaction();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Event().mClass, 103);
    EXPECT_EQ(click->Mask(), 5);
    const CResponse* first = click->At(0);
    // A default click response carries kNoResponseId, so the VIN id stamped on the transaction's
    // copy is what leads back to the clicked character.
    EXPECT_EQ(first->mResponseId, kNoResponseId);
    EXPECT_EQ(first->mVINId, 1);
    EXPECT_EQ(first->mActivated, 1);
    EXPECT_TRUE(first->HasStarted());

    VIN(1).Finish(kNoResponseId);
    Tick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

// A transaction has to hold an event even when a click brings none, so the placeholder fills the
// slot. It keeps the plain Game class instead of 103, and no VIN hears a ResponseActivated.
TEST_F(VOMManager, ClickWithoutPrerequisiteUsesThePlaceholderEvent) {
    VIN(1);
    vom->ActivateResponse(1, VIN(1).mClickResponse, nullptr, 0, 0);
    ASSERT_NE(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction()->Event().mId, kPlaceholderEventId);
    EXPECT_EQ(vom->CurrentTransaction()->Event().mClass, kEventClassGame);
    EXPECT_EQ(log.Of("ResponseActivated").size(), 0u);
}

TEST_F(VOMManager, IdleResponsesRunOnlyWhileNothingElseDoes) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    const CRandomResponse action(1050, 10, 0, 0, 5000, 0, 0);
    EXPECT_EQ(vom->StartRandomResponse(action, 1), 1);
    ASSERT_EQ(vom->RandomResponses().Count(), 1);
    // The action passed in is const, so the VIN id and the start time are stamped on the manager's
    // own copy, and the same object can be started again further down.
    EXPECT_EQ(vom->RandomResponses().At(0)->mVINId, 1);
    EXPECT_EQ(vom->RandomResponses().At(0)->mPlayStart, clock.Now());
    EXPECT_EQ(vom->StartRandomResponse(action, 2), 0); // one at a time
    Tick();
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateBusy); // a running idle action keeps the screen busy
    // The running idle action was the sole reason for the busy state, so removing it lets the next
    // tick report idle.
    vom->RemoveRandomResponse(1050);
    Tick();
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);

    EXPECT_EQ(vom->StartRandomResponse(action, 1), 1);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    // Clearing after PostEvent removes the busy broadcast, so the cancellation can be checked as
    // the very first thing the tick does.
    log.Clear();
    Tick(); // a new transaction cancels the idle action first
    EXPECT_EQ(log.Lines().front(), "1:CancelRandomResponse 1050");
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
    EXPECT_EQ(vom->StartRandomResponse(action, 1), 0); // a transaction is current
}

// A VIN that tries to start an idle action whenever it hears of a Special event, and notes what
// the manager held at that moment.
class TIdleTryingVIN : public TScriptedVIN {
public:
    TIdleTryingVIN(CVOM& manager, int32_t id, TCallLog& log) : TScriptedVIN(manager, id, log), mManager(manager) {}
    // The base call comes first so that the event is still logged; the test counts "3:NewEvent 20"
    // to be sure that this code ran.
    void NewEvent(const CVOMEvent& event) override {
        TScriptedVIN::NewEvent(event);
        if (event.mClass != kEventClassSpecial)
            return;
        // The manager's state is noted before the attempt, so the two flags describe what the
        // manager held when it decided.
        mHeldCurrent = mManager.CurrentTransaction() != nullptr;
        mHeldSuspended = mManager.SuspendedTransaction() != nullptr;
        mAnswer = mManager.StartRandomResponse(CRandomResponse(1050, 10, 0, 0, 5000, 0, 0), GetVINId());
    }
    bool mHeldCurrent = false;
    bool mHeldSuspended = false;
    // Starting at -1 keeps "never asked" apart from the manager's refusal, which is 0.
    int32_t mAnswer = -1;

private:
    CVOM& mManager;
};

// A Special event queued ahead of a Clock event is played at once while the Game transaction
// waits suspended and nothing is current: no idle action may start then either.
TEST_F(VOMManager, NoIdleResponseWhileOnlyASuspendedTransactionWaits) {
    TIdleTryingVIN idler(*vom, 3, log);
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    // The order of these two posts builds the scene: a Clock event pushed after a Special one
    // leaves it queued, so both are waiting when the tick begins.
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick();
    ASSERT_EQ(log.Count("3:NewEvent 20"), 1);
    // These two checks confirm that the rare state really occurred, nothing current but one
    // transaction suspended. Without them a refusal for another reason would pass unnoticed.
    ASSERT_FALSE(idler.mHeldCurrent);
    ASSERT_TRUE(idler.mHeldSuspended);
    EXPECT_EQ(idler.mAnswer, 0);
    // A cancellation here would mean that the action had been started and then cut off, which an
    // empty list alone could not show.
    EXPECT_EQ(log.Count("3:CancelRandomResponse 1050"), 0);
    EXPECT_TRUE(vom->RandomResponses().IsEmpty());
}

TEST_F(VOMManager, RandomResponseListCancelsNewestFirstAndRemovesByIdSilently) {
    VIN(1);
    VIN(2);
    CRandomResponseList list(*vom);
    // The list holds 1001, 1002, 1001 for VINs 1, 2, 1. Removing the first 1001 leaves 1002, 1001,
    // and cancelling from the newest gives VIN 1 before VIN 2. Had the last 1001 been removed, VIN
    // 2 would come first.
    for (int32_t vin : {1, 2, 1}) {
        auto response = std::make_unique<CRandomResponse>(1000 + vin, 0, 0, 0, 0, 0, 0);
        response->mVINId = vin;
        list.Add(std::move(response));
    }
    list.RemoveById(1001); // the first with that id goes; its VIN is not told
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(list.Count(), 2);
    list.CancelAll();
    EXPECT_EQ(log.Lines(), (Lines{"1:CancelRandomResponse 1001", "2:CancelRandomResponse 1002"}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(VOMManager, BusyStateIsBroadcastOnTransitionsOnly) {
    VIN(1);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    vom->PostEvent(CVOMPlainEvent(kGame2, kEventClassGame));
    Tick(5);
    // Two events pass through the queue, yet the VIN hears one busy and one idle: the handover
    // from the first event to the second is not a transition.
    EXPECT_EQ(VIN(1).mStates, (std::vector<int32_t>{1, 0}));

    VIN(1).mStates.clear();
    vom->PostEvent(CVOMPlainEvent(kSpecial, kEventClassSpecial));
    Tick(5);
    // Into a Special transaction: busy before "Special started"; out of it: "ended" before idle.
    EXPECT_EQ(VIN(1).mStates, (std::vector<int32_t>{1, 2, 3, 0}));
    // These values belong to the class and not to one manager, so both must be back at 0 once the
    // queue has run dry.
    EXPECT_EQ(CVOM::LastQueueTrans(), 0);
    EXPECT_EQ(CVOM::LastSpecial(), 0);
}

TEST_F(VOMManager, NewManagerResetsTheProgramWideBusyMemory) {
    VIN(1);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    ASSERT_EQ(CVOM::LastQueueTrans(), 1);
    // The VINs go before the manager because a VIN unregisters itself when it is destroyed and
    // needs a living manager for that.
    vins.clear();
    vom.reset(); // the screen closes while busy
    EXPECT_EQ(CVOM::LastQueueTrans(), 1);

    // Without the reset in the constructor, the remembered 1 would make the new manager believe
    // that busy had already been announced, and the VINs of the next screen would never hear it.
    vom = std::make_unique<CVOM>(&world); // the next screen
    EXPECT_EQ(CVOM::LastQueueTrans(), 0);
    VIN(1);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    EXPECT_EQ(VIN(1).mStates, std::vector<int32_t>{1});
}

TEST_F(VOMManager, StuckResponseIsCutOffAfterTwentySeconds) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    const uint32_t started = vom->CurrentTransaction()->At(0)->mPlayStart;
    TickAfter(kTransactionTimeOutMs); // exactly 20 s: not yet
    // This pins the edge case: elapsed time equals the limit exactly. The cut-off needs more than
    // the limit, so nothing may have been completed yet.
    ASSERT_EQ(clock.Now(), started + kTransactionTimeOutMs);
    EXPECT_EQ(log.Count("1:CompleteInProgressResponse 1001"), 0);
    Tick(); // past 20 s: the whole transaction is completed
    EXPECT_EQ(log.Count("1:CompleteInProgressResponse 1001"), 1);
    // The time-out finishes the transaction but leaves it current; it takes the following tick to
    // retire it and report idle.
    EXPECT_TRUE(vom->CurrentTransaction()->IsFinished());
    Tick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

TEST_F(VOMManager, UnregisteringAVINCancelsItsResponses) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    VIN(2);
    // An id that was never registered is answered with 0, and the registry stays as it was.
    EXPECT_EQ(vom->UnregisterVIN(9), 0);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    log.Clear();
    // Erasing the fixture's entry destroys the VIN. The cancellation still appears in its log, so
    // its responses are taken back while it can be called, before the manager forgets the id.
    vins.erase(1);
    EXPECT_EQ(log.Lines(), Lines{"1:CancelResponse 1001"});
    EXPECT_EQ(vom->IsRegistered(1), 0);
    EXPECT_EQ(vom->FindVIN(1), nullptr);
    EXPECT_EQ(vom->VINCount(), 1);
    // The transaction itself survives without responses; unregistering a VIN does not delete the
    // object that the manager is working through.
    EXPECT_TRUE(vom->CurrentTransaction()->IsEmpty());
}

TEST_F(VOMManager, UnregisteringAVINTakesItsResponsesOutOfTheSuspendedTransaction) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = 2});
    VIN(2).AddResponse({.responseId = 1, .eventId = kClock});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick();
    CVOMTransaction* suspended = vom->SuspendedTransaction();
    ASSERT_NE(suspended, nullptr);

    vins.erase(1);
    // The same pointer means that the waiting transaction was edited in place. Dropping it
    // altogether would also satisfy the later checks, but would lose the responses of other VINs.
    ASSERT_EQ(vom->SuspendedTransaction(), suspended);
    for (int32_t i = 0; i < suspended->Count(); ++i) {
        const CResponse* response = suspended->At(i);
        // Either outcome is accepted: the response is gone from the list or is marked finished.
        // Both keep it from being offered again, including 1002, which had not started.
        EXPECT_TRUE(response->mVINId != 1 || response->IsFinished()) << "response " << response->mResponseId;
    }

    // Resumed after the Clock transaction, it offers nothing to the VIN that left.
    TTraceCapture trace;
    Tick(2);
    ASSERT_TRUE(VIN(2).IsPlaying(1));
    VIN(2).Finish(1);
    Tick(3);
    // This is the wording the manager traces when a response names an unregistered VIN, so its
    // absence shows that nothing of VIN 1 was offered after the resumption.
    EXPECT_FALSE(trace.Contains("VIN 1 of response"));
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(2).GetVOMState(), kVOMStateIdle);
}

TEST_F(VOMManager, BroadcastsReachEveryVINInIdOrder) {
    // They are registered as 5, 2, 9 but called as 2, 5, 9, so the order follows the ids and not
    // their creation. The first broadcast also reaches all three before the second begins.
    VIN(5);
    VIN(2);
    VIN(9);
    vom->BroadcastResume();
    vom->BroadcastResetClickResponse();
    EXPECT_EQ(log.Lines(), (Lines{"2:ResumeRandomActions", "5:ResumeRandomActions", "9:ResumeRandomActions",
                                  "2:ResetClickResponse", "5:ResetClickResponse", "9:ResetClickResponse"}));
    EXPECT_EQ(vom->NotifyTransactionStarted(), 9); // the last VIN's answer
}

// A VIN whose own idea of its id differs from the id it was registered under.
class TMisnumberedVIN : public TScriptedVIN {
public:
    using TScriptedVIN::TScriptedVIN;
    // The registry knows this VIN as 3, the id given to the constructor. If the manager stamped
    // this answer on the gathered responses, it would later look for VIN 99 and find nobody to
    // play them.
    int32_t GetVINId() const override { return 99; }
};

TEST_F(VOMManager, GatheredResponsesCarryTheRegistryKeyAsTheirVINId) {
    TMisnumberedVIN vin(*vom, 3, log);
    vin.AddResponse({.responseId = 2001, .eventId = kGame});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick();
    ASSERT_EQ(CurrentIds(), std::vector<int32_t>{2001});
    EXPECT_EQ(vom->CurrentTransaction()->At(0)->mVINId, 3);
    Tick(2); // offered to and played by the VIN the registry names
    EXPECT_EQ(log.Count("3:StartResponse 2001"), 1);
    EXPECT_TRUE(vin.IsPlaying(2001));
    vin.Finish(2001);
    Tick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
}

class TCountingAdvisor : public TAdvisorLink {
public:
    void RecordEvent(int32_t eventId) override { mEvents.push_back(eventId); }
    std::vector<int32_t> mEvents;
};

TEST_F(VOMManager, CompletionOfAnAdvisorResponseCountsTheEvent) {
    // Two responses of the same event complete but one carries the advisor flag, so the event must
    // be counted once. A count made for each completed response would record 12 twice.
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1, .advisorFlag = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = 2});
    TCountingAdvisor advisor;
    {
        // The advisor is current just within these braces. The third completion, after them, must
        // leave its list at one entry.
        ScopedAdvisor current(&advisor);
        vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
        Tick(3);
        VIN(1).Finish(1001);
        Tick(2);
        VIN(1).Finish(1002);
    }
    EXPECT_EQ(advisor.mEvents, std::vector<int32_t>{kGame});

    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame)); // no advisor: nothing to count, no harm
    // The earlier transaction is still current, since no tick followed its last Finish. One tick
    // retires it and three more bring the new 1001 into play.
    Tick(4);
    VIN(1).Finish(1001);
    EXPECT_EQ(advisor.mEvents.size(), 1u);
}

TEST_F(VOMManager, MissingCurrentTransactionInCompletionAndPlayingReportsIsGuardedAndTraced) {
    VIN(1);
    TTraceCapture trace;
    vom->ResponseCompleted(1001);
    // The report brings its own event, yet without a current transaction it is still dropped
    // instead of being passed on to the VINs.
    vom->NotifyResponsePlaying(1001, 1, CVOMPlainEvent(kGame, kEventClassGame));
    EXPECT_TRUE(log.Lines().empty()); // nothing broadcast
    EXPECT_TRUE(trace.Contains("CVOM::ResponseCompleted: no current transaction for response 1001"));
    EXPECT_TRUE(trace.Contains("CVOM::NotifyResponsePlaying: no current transaction for response 1001"));
}

TEST_F(VOMManager, PerResponseCallsForAMissingVINAreGuardedTracedAndStillStamp) {
    // The flags give the state expected on the response after the call. A false `started` is not
    // checked, so that row makes no claim about the start stamp.
    struct Case {
        const char* name;
        void (*call)(CVOM&, CResponse&);
        bool cancelled, activated, started, completed;
    };
    // The lambdas capture nothing and so convert to plain function pointers. The rows differ in
    // what they stamp: CancelResponse marks the response cancelled and leaves it activated, while
    // CancelActivation clears the activation and marks nothing else.
    const Case cases[] = {
        {"CancelResponse", [](CVOM& v, CResponse& r) { EXPECT_EQ(v.CancelResponse(r), 0); }, true, true, false, false},
        {"CancelActivation", [](CVOM& v, CResponse& r) { EXPECT_EQ(v.CancelActivation(r), 0); }, false, false, false, false},
        {"CompleteInProgressResponse", [](CVOM& v, CResponse& r) { v.CompleteInProgressResponse(r); }, false, true, false, true},
        {"CompleteActivatedResponse", [](CVOM& v, CResponse& r) { v.CompleteActivatedResponse(r); }, false, true, true, true},
        {"CompleteResponse", [](CVOM& v, CResponse& r) { v.CompleteResponse(r); }, false, true, true, true},
    };
    // The trace prints a response by its name from these tables, so they must be filled before the
    // loop looks for "k9mmMaidenGreeting1".
    BuildEnumNameTables(kEnumGame9mm);
    for (const Case& c : cases) {
        TTraceCapture trace;
        CResponse response(k9mmMaidenGreeting1, 0, 0, 0);
        response.mVINId = 9; // never registered
        // Setting the flag beforehand makes its clearing visible; starting at 0, CancelActivation
        // would look the same as a call that did nothing.
        response.mActivated = 1;
        c.call(*vom, response);
        EXPECT_TRUE(trace.Contains(std::string("CVOM::") + c.name + "(k9mmMaidenGreeting1)")) << c.name;
        EXPECT_TRUE(trace.Contains(std::string("CVOM::") + c.name + ": VIN 9 of response")) << c.name;
        EXPECT_EQ(response.mCancelled != 0, c.cancelled) << c.name;
        EXPECT_EQ(response.mActivated != 0, c.activated) << c.name;
        EXPECT_EQ(response.IsCompleted(), c.completed) << c.name;
        if (c.started) {
            EXPECT_TRUE(response.HasStarted()) << c.name;
        }
    }
    // With the tables emptied, the lookup for 424242 finds no name and the trace falls back to
    // "Enum Not Found".
    ClearEnumNameTables();
    TTraceCapture trace;
    CResponse unnamed(424242, 0, 0, 0);
    vom->CancelResponse(unnamed);
    EXPECT_TRUE(trace.Contains("CVOM::CancelResponse(Enum Not Found)"));
}

TEST_F(VOMManager, ClickForAMissingVINIsGuardedAndTraced) {
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    TTraceCapture trace;
    log.Clear();
    // The VIN is looked up before anything is flushed. Checking later would cut off response 1 of
    // VIN 2 for a click that nobody can play.
    vom->ActivateResponse(7, MakeDefaultClickResponse(), nullptr, 0, 0);
    EXPECT_TRUE(trace.Contains("CVOM::ActivateResponse: VIN 7 is not registered"));
    EXPECT_TRUE(log.Lines().empty()); // nothing flushed, nothing played
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
}

TEST_F(VOMManager, AVINMissingWhenItsResponseIsOfferedCountsAsARefusal) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick();
    // The transaction's copy now names a VIN the manager does not know.
    vom->CurrentTransaction()->At(1)->mVINId = 8;
    Tick(2);
    TTraceCapture trace;
    VIN(1).Finish(1001);
    // A single tick covers the refusal and the recovery: the copy for VIN 8 is turned down and
    // removed, then VIN 2's own response is chosen and accepted.
    Tick(); // offered to nobody: refused, dropped and chosen afresh (VIN 2's own copy)
    EXPECT_TRUE(trace.Contains("CVOM::ActivateVINResponse: VIN 8 of response 1 is not registered"));
    EXPECT_EQ(log.Count("2:StartResponse 1"), 1);
    Tick();
    ASSERT_TRUE(VIN(2).IsPlaying(1));
    VIN(2).Finish(1);
    Tick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

TEST_F(VOMManager, ClockEventQueuedWhileATransactionIsSuspendedStartsInsteadOfLivelocking) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame});
    VIN(2).AddResponse({.responseId = 1, .eventId = kClock});
    VIN(2).AddResponse({.responseId = 2, .eventId = kClock2});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    vom->PostEvent(CVOMTimerEvent(kClock, kEventClassClock));
    Tick(3);
    ASSERT_TRUE(VIN(2).IsPlaying(1));
    // Three events now exist at once: Game 12 suspended, Clock 30 playing and Clock 31 queued.
    // Finishing 30 forces the choice between waking 12 and starting 31.
    vom->PostEvent(CVOMTimerEvent(kClock2, kEventClassClock)); // the next idle-timer event
    VIN(2).Finish(1);
    Tick(2);
    EXPECT_EQ(log.Count("2:NewEvent 31"), 1);
    // Waking the Game transaction first would leave a line here, and the queued Clock event would
    // then suspend it again. It therefore waits until no Clock event is left.
    EXPECT_EQ(log.Of("ResponseActivated").size(), 0u); // the Game transaction was not woken in between
    Tick(2);
    ASSERT_TRUE(VIN(2).IsPlaying(2));
    VIN(2).Finish(2);
    Tick(2);
    EXPECT_EQ(log.Count("1:ResponseActivated 12 class 3 mask 0 seq 1"), 1); // now it resumes
}

TEST(VOMBusyTraceObserver, TracesBusyAndIdleOnly) {
    // The observer puts the time into its lines, so a fixed clock makes them predictable: 4321 is
    // padded to six digits as "004321".
    platform::ScopedVirtualClock clock(4321);
    TTraceCapture trace;
    TVOMStateNotifier busy;
    CVOMBusyTraceObserver observer;
    busy.Add(&observer);
    // Four codes go out but two lines are expected. Busy gives "NO PLAY" and idle gives "PLAY",
    // while the start and end of a Special transaction add nothing.
    for (int32_t code : {kVOMStateBusy, kVOMStateSpecialStarted, kVOMStateIdle, kVOMStateSpecialEnded}) {
        busy.Broadcast(&code);
    }
    EXPECT_EQ(trace.Lines(),
              (Lines{"Computer Players NO PLAY (VOM active) : 004321", "Computer Players PLAY (VOM inactive) : 004321"}));
}

} // namespace
