// Two characters on one screen through the whole road of an event: the manager's transaction,
// each VIN accepting and playing its response in its pane, the ends reported in order, a
// reaction of the second VIN to the first one's response becoming its click response, and the
// click that plays it before the event's own responses come again.

#include "support/VINFixture.h"

namespace vin_transaction_test {

namespace {

constexpr int32_t kEvent = 12;

class VINTransactionEndToEnd : public VINFixture {
protected:
    void SetUp() override {
        VINFixture::SetUp();
        PutAnim(500, {1});    // standing pictures
        PutAnim(501, {2, 3}); // VIN 1's response
        PutAnim(502, {4, 5}); // VIN 2's response
        PutAnim(503, {6, 7}); // VIN 2's reaction
        PutEvents(1, {MakeEventResponse({.responseId = 1005, .eventId = kEvent, .sequenceMask = 1})});
        PutPoses(1, {MakePoseAnimation(1005, 1, 1, {{501}})});
        // Response 4 is one VIN 2 never replays on a click, so its reaction stays the click response.
        PutEvents(2, {MakeEventResponse({.responseId = 4, .eventId = kEvent, .sequenceMask = 2})});
        PutReactions(2, {MakeReaction(kEvent, 1005, 6, 1)});
        PutPoses(2, {MakePoseAnimation(4, 1, 1, {{502}}), MakePoseAnimation(6, 1, 1, {{503}})});
        first = &Make(1);
        second = &Make(2);
        first->Attach(vom.get(), anim, 500, 1, 0x1, 0, 0);
        second->Attach(vom.get(), anim, 500, 1, 0x1, 30, 20);
    }
    // Steps until the predicate holds (at most 3 s).
    template <class Pred>
    void StepUntil(Pred pred, const char* what) {
        for (int i = 0; i < 120 && !pred(); ++i) {
            Step(25);
        }
        ASSERT_TRUE(pred()) << what;
    }

    TTestVIN* first = nullptr;
    TTestVIN* second = nullptr;
};

TEST_F(VINTransactionEndToEnd, AnEventPlaysBothResponsesInOrderAndTheReactionFollowsOnAClick) {
    ASSERT_EQ(Shown(*first), 1);
    ASSERT_EQ(Shown(*second), 1);
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntil([&] { return first->IsResponseInProgress() != 0; }, "the first response plays");
    CVOMTransaction* t = vom->CurrentTransaction();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->At(0)->mResponseId, 1005);
    EXPECT_EQ(t->At(1)->mResponseId, 4);
    // The second VIN drew its reaction when the first response was accepted.
    ASSERT_EQ(second->PendingResponses().Count(), 2);
    EXPECT_EQ(second->PendingResponses().Head()->prev->value->origin, kPendingReaction);
    EXPECT_EQ(second->IsResponseInProgress(), 0); // waits for its sequence

    StepUntil([&] { return Shown(*first) == 3; }, "the first response's last frame");
    EXPECT_FALSE(t->At(1)->HasStarted());
    StepUntil([&] { return t->At(0)->IsCompleted(); }, "the first response completes");
    // Its completion made the reaction the second VIN's click response.
    EXPECT_EQ(second->ClickResponse()->mResponseId, 6);

    StepUntil([&] { return second->IsResponseInProgress() != 0; }, "the second response plays");
    StepUntil([&] { return vom->CurrentTransaction() == nullptr; }, "the transaction ends");
    EXPECT_EQ(second->ClickResponse()->mResponseId, 6);
    EXPECT_EQ(Shown(*first), 3);
    EXPECT_EQ(Shown(*second), 5);
    EXPECT_EQ(first->IsResponseInProgress(), 0);
    EXPECT_EQ(second->IsResponseInProgress(), 0);
    TickAndPaint();
    ExpectScreenMatches("after the event");

    second->OnVINClick();
    CVOMTransaction* click = vom->CurrentTransaction();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->At(0)->mResponseId, 6);
    // The reaction plays first; the click's prerequisite event then brings the event's own
    // responses again.
    EXPECT_EQ(second->IsResponseInProgress(), 1);
    StepUntil([&] { return Shown(*second) == 7; }, "the reaction's last frame");
    StepUntil([&] { return click->At(0)->IsCompleted(); }, "the reaction completes");
    EXPECT_EQ(second->Pose(), 1);
    StepUntil([&] { return vom->CurrentTransaction() == nullptr; }, "the click's transaction ends");
    EXPECT_EQ(Shown(*second), 5);
}

// Flushing the manager while both characters play leaves them at rest with nothing reported late.
TEST_F(VINTransactionEndToEnd, AClickDuringTheEventCutsEverythingShort) {
    vom->PostEvent(CVOMPlainEvent(kEvent, kEventClassGame));
    StepUntil([&] { return first->IsResponseInProgress() != 0; }, "the first response plays");
    Step(25);
    first->OnVINClick(); // playing: only flushes
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(first->IsResponseInProgress(), 0);
    EXPECT_TRUE(first->Pane()->IsIdle());
    EXPECT_EQ(Shown(*first), 3);
    EXPECT_EQ(second->PreparedResponses().Count(), 0);
    Step(1000);
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_TRUE(vom->Queue().Front() == nullptr);
}

} // namespace

} // namespace vin_transaction_test
