// Clicks on a VIN: the click response drawn from the click table, the event's own click entry,
// deafness until the first event, a click on a playing VIN flushing the manager, the responses a
// click may not replay, and the activation of the click response in the pane.

#include "support/VINFixture.h"

#include "engine/foundation/Random.h"

namespace vin_clicks_test {

namespace {

// Puts tables and animations into the fixture's library, attaches a VIN that loads them, brings it
// to a click through events or direct calls, and then compares its click response, pending entries
// and pane with the manager's current transaction. Tables have to be in place before MakeAttached,
// because attaching is what reads them. The random generator is shared, so a test that depends on
// a draw seeds it just before the call that draws.
constexpr int32_t kEvent = 12;

class VINClicks : public VINFixture {};

TEST_F(VINClicks, TheClickTableIsDrawnByPercentage) {
    struct Case {
        int32_t draw;
        int32_t chosen;
    };
    // Chances add up in table order over a draw from 0 to 99: the 20 gives 2020 the draws 0 to 19,
    // the 30 gives 2021 the draws 20 to 49, and 50 to 99 fall past both and keep the default.
    const Case cases[] = {{0, 2020}, {19, 2020}, {20, 2021}, {49, 2021}, {50, kNoResponseId}, {99, kNoResponseId}};
    PutClicks(3, {MakeClick(2020, 20), MakeClick(2021, 30)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        RandomSeedWith(SeedGiving({{100, 99}})); // set-up keeps the default
        TTestVIN& vin = MakeAttached(3, 0, 0);
        ASSERT_EQ(vin.AreClicksIgnored(), 1);
        // Planted so that the check below can tell a cleared prerequisite from one that was never
        // set; a draw past the table leaves it in place.
        vin.mActivationEvent = CVOMPlainEvent(kEvent, kEventClassGame).Clone();
        RandomSeedWith(SeedGiving({{100, c.draw}}));
        vin.SetRandomClickResponse();
        EXPECT_EQ(vin.ClickResponse()->mResponseId, c.chosen);
        const bool drawn = c.chosen != kNoResponseId;
        EXPECT_EQ(vin.AreClicksIgnored(), drawn ? 0 : 1);
        EXPECT_EQ(vin.ActivationEvent() == nullptr, drawn); // a drawn entry has no prerequisite
        // Set-up already left a click table entry, so a count of one shows that drawing again
        // replaces it instead of adding a second.
        ASSERT_EQ(vin.PendingResponses().Count(), 1);
        const CVINPendingResponse* entry = vin.PendingResponses().Head()->value;
        EXPECT_EQ(entry->origin, kPendingClickTable);
        EXPECT_EQ(entry->animationsReady, 0);
        EXPECT_EQ(entry->response->mResponseId, c.chosen);
        vins.clear();
    }
}

TEST_F(VINClicks, AVINIsDeafUntilItsFirstEventThenPlaysTheDefaultClickResponse) {
    TTestVIN& vin = MakeAttached(3, 0, 0);
    Scripted(4);
    vin.OnVINClick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);

    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame)); // nobody answers it
    // An unanswered event still ends the deafness, and it leaves no transaction behind that the
    // click could run into.
    Step(200);
    ASSERT_EQ(vin.AreClicksIgnored(), 0);
    ASSERT_EQ(vom->CurrentTransaction(), nullptr);
    vin.OnVINClick();
    CVOMTransaction* t = vom->CurrentTransaction();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count(), 1);
    EXPECT_EQ(t->At(0)->mResponseId, kNoResponseId);
    EXPECT_EQ(t->At(0)->mVINId, 3);
    EXPECT_EQ(vin.IsCompletionDue(), 1); // nothing to play: complete at the next tick
    Step(100);
    EXPECT_TRUE(t == vom->CurrentTransaction() ? t->At(0)->IsCompleted() : true);
    EXPECT_EQ(log.Of("ResponseCompleted"), (std::vector<std::string>{"4:ResponseCompleted 2147483647 of 3 mask 0 seq 0"}));
}

TEST_F(VINClicks, AClickOnAPlayingVINOnlyFlushesTheManager) {
    PutAnim(501, {1, 2, 3, 4});
    PutClicks(3, {MakeClick(2020, 100)});
    PutPoses(3, {MakePoseAnimation(2020, 1, 1, {{501}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    ASSERT_EQ(vin.ClickResponse()->mResponseId, 2020);
    vin.OnVINClick();
    CVOMTransaction* first = vom->CurrentTransaction();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vin.IsResponseInProgress(), 1);
    EXPECT_FALSE(vin.Pane()->IsIdle());
    Step(50);

    vin.OnVINClick(); // cuts the running response short, starts nothing
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vin.IsResponseInProgress(), 0);
    EXPECT_TRUE(vin.Pane()->IsIdle());
    // Cutting the response short plays its animation out, so the last of the frames 1 to 4 stands
    // although the clock moved by just 50.
    EXPECT_EQ(Shown(vin), 4);

    vin.OnVINClick(); // the VIN is at rest now: the click response plays again
    ASSERT_NE(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction()->At(0)->mResponseId, 2020);
    EXPECT_EQ(vin.IsResponseInProgress(), 1);
    Step(50);
    EXPECT_EQ(Shown(vin), 1);
}

TEST_F(VINClicks, TheEventsClickEntryIsPreparedAndCompletesWhilePlaying) {
    PutAnim(501, {1, 2, 3});
    // With kNoResponseId as the response reacted to, the entry belongs to the event itself and
    // applies as soon as NewEvent is called; no response has to complete first.
    PutReactions(3, {MakeReaction(kEvent, kNoResponseId, kNoResponseId, 1)});
    PutPoses(3, {MakePoseAnimation(kNoResponseId, 1, 1, {{501}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    ASSERT_EQ(vin.PendingResponses().Count(), 1);
    const CVINPendingResponse* entry = vin.PendingResponses().Head()->value;
    EXPECT_EQ(entry->origin, kPendingEventClick);
    EXPECT_EQ(entry->animationsReady, 1);
    EXPECT_EQ(entry->animations.Count(), 1);
    // The id equals that of the default click response, so the kind is what tells the two apart.
    EXPECT_EQ(vin.ClickResponse()->GetKind(), kResponseKindReaction);
    EXPECT_EQ(vin.ActivationEvent()->mId, kEvent);

    const CResponse* played = vin.ActivateResponse();
    ASSERT_EQ(played, vin.ClickResponse());
    EXPECT_EQ(vin.IsResponseInProgress(), 1);
    EXPECT_EQ(vin.IsCompletionDue(), 1); // reported at the next tick while the animation plays on
    // Activation moves the prepared animation from the pending entry to the pane: 1 becomes 0 here
    // and 1 is queued there. The entry itself outlives the call, so the pointer can still be read.
    EXPECT_EQ(entry->animations.Count(), 0);
    EXPECT_EQ(vin.Pane()->QueuedCount(), 1u);
}

// DoClickResponse may name a 'TCR ' entry no pending entry was made for.
TEST_F(VINClicks, ActivatingAClickResponseWithoutAPendingEntryPlaysNothing) {
    PutAnim(501, {1});
    PutReactions(3, {MakeReaction(kEvent, 1001, 2030, 1)});
    PutPoses(3, {MakePoseAnimation(2030, 1, 1, {{501}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    Scripted(4);
    vin.NewEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    vin.DoClickResponse(2030);
    ASSERT_NE(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(vom->CurrentTransaction()->At(0)->mResponseId, 2030);
    EXPECT_EQ(vin.IsCompletionDue(), 1);
    // The pose table does hold an animation for 2030 from pose 1, but without a pending entry to
    // supply it nothing is queued. The completion flag is what lets the transaction finish.
    EXPECT_EQ(vin.Pane()->QueuedCount(), 0u);
    Step(100);
    EXPECT_EQ(log.Of("ResponseCompleted"), (std::vector<std::string>{"4:ResponseCompleted 2030 of 3 mask 0 seq 0"}));
}

// A replay chooses its animations when it is clicked, for the pose the VIN then stands in.
TEST_F(VINClicks, AReplayChoosesItsAnimationsForThePoseAtTheClick) {
    PutAnim(501, {1});
    PutAnim(502, {2});
    // From pose 1 response 2005 plays 501 with frame 1, from pose 2 it plays 502 with frame 2, so
    // the frame shown at the end reveals which pose the choice was made for.
    PutPoses(3, {MakePoseAnimation(2005, 1, 1, {{501}}), MakePoseAnimation(2005, 2, 2, {{502}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    const CVOMPlainEvent event(kEvent, kEventClassGame);
    vin.NewEvent(event);
    // Imitates the VIN playing 2005 itself: the current response is present while ResponsePlaying
    // is reported and gone afterwards, which leaves 2005 as the click response.
    vin.mCurrentResponse = MakeEventResponse({.responseId = 2005}).Clone();
    vin.ResponsePlaying(2005, 3, event, 0, 0);
    vin.mCurrentResponse.reset();
    ASSERT_EQ(vin.ClickResponse()->mResponseId, 2005);

    vin.SetPose(2);
    RandomSeedWith(SeedGiving({{100, 60}})); // the VIN keeps its pose
    vin.OnVINClick();
    EXPECT_EQ(vin.Pose(), 2);
    EXPECT_EQ(vin.IsCompletionDue(), 0);
    Step(50);
    EXPECT_EQ(Shown(vin), 2);
}

TEST_F(VINClicks, SomeResponsesAreNeverReplayedOnAClick) {
    struct Case {
        int32_t vinId;
        int32_t responseId;
        int32_t repeatable;
    };
    // The answer depends on the VIN and the response together: 1001 is refused for VIN 1 but
    // repeatable for VINs 0, 3, 6 and 17. Neighbouring ids can differ too, as 1010 and 1011 do.
    const Case cases[] = {
        {1, 1000, 1},    {1, 1001, 0},    {1, 1004, 0},    {1, 1005, 1},    {1, 1010, 0},    {1, 1011, 1},    {1, 1012, 0},
        {1, 1013, 1},    {1, 1037, 1},    {1, 1038, 0},    {1, 1051, 0},    {1, 1052, 1},    {2, 85, 0},      {2, 82, 1},
        {2, 83, 0},      {2, 87, 1},      {2, 72, 1},      {2, 73, 0},      {3, 2009, 1},    {3, 2010, 0},    {3, 2011, 1},
        {4, 3023, 0},    {4, 3026, 1},    {5, 4040, 0},    {5, 4041, 1},    {7, 100010, 1},  {7, 100035, 0},  {9, 102035, 1},
        {10, 103061, 0}, {10, 103064, 1}, {11, 104019, 0}, {11, 104021, 1}, {12, 300018, 0}, {13, 301004, 1}, {13, 301005, 0},
        {13, 301082, 0}, {14, 302023, 0}, {15, 303017, 1}, {16, 304006, 1}, {16, 304007, 0}, {16, 304031, 0}, {16, 304030, 1},
        {6, 1001, 1},    {6, 1005004, 1}, {0, 1001, 1},    {17, 1001, 1},   {3, 1001, 1},    {8, 101035, 0},
    };
    for (const Case& c : cases) {
        TTestVIN vin(c.vinId, nullptr, 0, 0);
        EXPECT_EQ(vin.IsRepeatableOnClick(c.responseId), c.repeatable) << "VIN " << c.vinId << " response " << c.responseId;
    }
}

TEST_F(VINClicks, ResettingTheClickResponseDropsFollowUps) {
    PutReactions(3, {MakeReaction(kEvent, 1001, 2010, 1)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    const CVOMPlainEvent event(kEvent, kEventClassGame);
    vin.NewEvent(event);
    vin.ResponseStarted(MakeEventResponse({.responseId = 1001}), 0);
    vin.ResponseCompleted(1001, 1, event, 0, 0);
    ASSERT_EQ(vin.ClickResponse()->mResponseId, 2010);
    vin.ResetClickResponse();
    EXPECT_EQ(vin.ClickResponse()->mResponseId, kNoResponseId);
    // The follow-up's pending entry is gone as well. No click table was put for VIN 3, so the
    // remaining entry carries the default.
    ASSERT_EQ(vin.PendingResponses().Count(), 1);
    EXPECT_EQ(vin.PendingResponses().Head()->value->origin, kPendingClickTable);
}

} // namespace

namespace {

// A re-announced event: a click's prerequisite (class raised by 100) changes only the current
// event; a resumed transaction's event sets the click response up again.
TEST_F(VINClicks, AnActivatedEventSetsTheClickResponseUpUnlessItIsAClicksPrerequisite) {
    PutClicks(3, {MakeClick(2020, 100)});
    PutReactions(3, {MakeReaction(kEvent, kNoResponseId, kNoResponseId, 1)});
    TTestVIN& vin = MakeAttached(3, 0, 0);
    ASSERT_EQ(vin.ClickResponse()->mResponseId, 2020);

    // The raised class marks a prerequisite: the event becomes the current one, but click response
    // 2020 stays and the mask 3 is not taken over for clicks.
    vin.ResponseActivated(CVOMPlainEvent(kEvent, kEventClassGame + kRaisedClassOffset), 3, 4);
    EXPECT_EQ(vin.CurrentEvent()->mClass, kEventClassGame + kRaisedClassOffset);
    EXPECT_EQ(vin.ClickResponse()->mResponseId, 2020);
    EXPECT_EQ(vin.ClickMask(), 0);

    // The same id without the raise counts as the event itself: its click entry replaces 2020, and
    // mask 3 and sequence 4 are kept for the click.
    vin.ResponseActivated(CVOMPlainEvent(kEvent, kEventClassGame), 3, 4); // has a click entry
    EXPECT_EQ(vin.ClickResponse()->mResponseId, kNoResponseId);
    EXPECT_EQ(vin.ClickResponse()->GetKind(), kResponseKindReaction);
    EXPECT_EQ(vin.ActivationEvent()->mId, kEvent);
    EXPECT_EQ(vin.ClickMask(), 3);
    EXPECT_EQ(vin.ClickSequence(), 4);
    EXPECT_EQ(vin.LastMask(), 3);
    EXPECT_EQ(vin.LastSequence(), 4);

    // No reaction exists for this event, so the click response comes from the table again and the
    // click mask goes back to 0 instead of taking the 5 passed in.
    vin.ResponseActivated(CVOMPlainEvent(kEvent + 1, kEventClassGame), 5, 6); // none: the click table
    EXPECT_EQ(vin.ClickResponse()->mResponseId, 2020);
    EXPECT_EQ(vin.ActivationEvent(), nullptr);
    EXPECT_EQ(vin.ClickMask(), 0);
}

} // namespace

} // namespace vin_clicks_test
