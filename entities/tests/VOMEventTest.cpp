// Events and the event queue: the class policy on push, cloning of every kind (payloads deeply),
// and the refusals and empty-queue answers that keep callers from dereferencing nothing.

#include "entities/VOMEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A game's move message as the games derive them.
class TTestGameMsg : public TGameMsg {
public:
    // The fixed 6 ends up in mClassCode, where the deep-clone test reads it back. The slot exists
    // in this derived class alone, so a copy made as a plain TGameMsg would lose it.
    TTestGameMsg(int32_t state, int32_t slot) : TGameMsg(state, 6, 1, 0), mSlot(slot) {}
    int32_t mSlot;
};
using TTestMsgEvent = TVOMGameMsgEvent<TTestGameMsg>;

// Queue contents as "S1 C2 G3": class initial and id.
std::string Describe(const CVOMEventQueue& queue) {
    // An event that is neither Special nor Clock prints as G, so the unknown class 7 with id 2
    // appears as "G2". An empty queue gives an empty string.
    std::string text;
    for (int32_t i = 0; i < queue.Count(); ++i) {
        const CVOMEvent* e = queue.At(i);
        if (!text.empty()) {
            text += ' ';
        }
        text += e->mClass == kEventClassSpecial ? 'S' : e->mClass == kEventClassClock ? 'C' : 'G';
        text += std::to_string(e->mId);
    }
    return text;
}

// The events in `before` go through Push as well, so the policy applies while the queue is being
// filled. A row must list them in an order that survives: Special, Clock, Game stays whole, while
// a Game event placed before a Clock event would be gone before the tested push.
struct PushCase {
    const char* name;
    std::vector<CVOMPlainEvent> before;
    CVOMPlainEvent pushed;
    const char* after;
};

TEST(VOMEventQueue, ClassPolicyOnPush) {
    // In the first row, pushing C4 onto S1 C2 G3 drops the older Clock event and the Game event
    // behind it but spares the Special, which leaves "S1 C4". A pushed Game event, by contrast,
    // just joins the end.
    const PushCase cases[] = {
        {"clock onto special, clock, game keeps the special",
         {{1, kEventClassSpecial}, {2, kEventClassClock}, {3, kEventClassGame}},
         {4, kEventClassClock},
         "S1 C4"},
        {"special onto special, game", {{1, kEventClassSpecial}, {2, kEventClassGame}}, {3, kEventClassSpecial}, "S1 S3"},
        {"special onto game events empties the queue",
         {{1, kEventClassGame}, {2, kEventClassGame}},
         {3, kEventClassSpecial},
         "S3"},
        {"clock onto game events empties the queue", {{1, kEventClassGame}}, {2, kEventClassClock}, "C2"},
        {"clock onto clock replaces it", {{1, kEventClassClock}}, {2, kEventClassClock}, "C2"},
        {"onto an empty queue", {}, {1, kEventClassClock}, "C1"},
        {"game behind anything deletes nothing",
         {{1, kEventClassSpecial}, {2, kEventClassClock}, {3, kEventClassGame}},
         {4, kEventClassGame},
         "S1 C2 G3 G4"},
        {"an unknown class is treated as a game event", {{1, kEventClassGame}}, {2, 7}, "G1 G2"},
    };
    for (const PushCase& c : cases) {
        CVOMEventQueue queue;
        for (const CVOMPlainEvent& e : c.before) {
            ASSERT_TRUE(queue.Push(e));
        }
        ASSERT_TRUE(queue.Push(c.pushed));
        EXPECT_EQ(Describe(queue), c.after) << c.name;
        // The expected text doubles as the expected answer here: a C in it means that a Clock
        // event must be found. This works because unknown classes print as G.
        EXPECT_EQ(queue.ContainsClass(kEventClassClock), std::string(c.after).find('C') != std::string::npos) << c.name;
    }
}

TEST(VOMEventQueue, PushStoresACloneAndPopHandsItOver) {
    CVOMEventQueue queue;
    CVOMPlainEvent mine(12, kEventClassGame);
    queue.Push(mine);
    mine.mId = 99; // the caller's event is its own
    ASSERT_NE(queue.Front(), nullptr);
    // A different address together with the unchanged id 12 shows that the queue holds its own
    // object, so a caller may push a temporary or a local event.
    EXPECT_NE(queue.Front(), &mine);
    EXPECT_EQ(queue.Front()->mId, 12);
    // Pop returns a unique_ptr: the caller owns the event from here on and the queue no longer
    // refers to it.
    std::unique_ptr<CVOMEvent> popped = queue.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->mId, 12);
    EXPECT_EQ(popped->mKind, kEventKindPlain);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(VOMEventQueue, PopAndFrontOnAnEmptyQueueReturnNull) {
    CVOMEventQueue queue;
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.Front(), nullptr);
    queue.Push(CVOMPlainEvent(1, kEventClassGame));
    // A queue emptied by Clear must answer just like one that was never filled.
    queue.Clear();
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_FALSE(queue.ContainsClass(kEventClassGame));
}

TEST(VOMEventQueue, PushRefusesAnEventThatClonesToNothing) {
    CVOMEventQueue queue;
    queue.Push(CVOMPlainEvent(1, kEventClassGame));
    CVOMEvent placeholder; // the base clones to null
    // Special is chosen on purpose: pushing a Special event deletes queued Game events, so G1
    // would vanish if the policy ran before the clone was checked.
    placeholder.mClass = kEventClassSpecial;
    EXPECT_FALSE(queue.Push(placeholder));
    // Refused before the policy ran: the Game event is still there, and no null was queued.
    EXPECT_EQ(Describe(queue), "G1");
}

TEST(VOMEvent, DefaultsAndClonesOfEachKind) {
    CVOMEvent base;
    EXPECT_EQ(base.mKind, kEventKindDefault);
    EXPECT_EQ(base.mId, kNilEvent);
    EXPECT_EQ(base.mClass, kEventClassGame);
    EXPECT_EQ(base.Clone(), nullptr);
    EXPECT_EQ(base.GetPayload(), nullptr);

    CVOMTimerEvent timer(kBAWait20, kEventClassClock);
    std::unique_ptr<CVOMEvent> timerClone = timer.Clone();
    // The cast fails if Clone returns a sliced base event, which comparing id and class alone
    // would not reveal.
    ASSERT_NE(dynamic_cast<CVOMTimerEvent*>(timerClone.get()), nullptr);
    EXPECT_EQ(timerClone->mKind, kEventKindTimer);
    EXPECT_EQ(timerClone->mId, kBAWait20);
    EXPECT_EQ(timerClone->mClass, kEventClassClock);

    // A prerequisite re-broadcast raises the class of a clone, never of the original.
    CVOMPlainEvent game(kEMUserTurn, kEventClassGame);
    std::unique_ptr<CVOMEvent> raised = game.Clone();
    // Game is class 3, so adding the offset of 100 gives 103. The sum matches none of the plain
    // classes, which lets a receiver tell a re-broadcast from a fresh event.
    raised->mClass += kRaisedClassOffset;
    EXPECT_EQ(raised->mClass, 103);
    EXPECT_EQ(raised->mId, kEMUserTurn);
    EXPECT_EQ(game.mClass, kEventClassGame);
}

TEST(VOMEvent, GameMessageEventClonesItsPayloadDeeply) {
    auto original = std::make_unique<TTestMsgEvent>(kCCWin, kEventClassGame, TTestGameMsg(2, 17));
    std::unique_ptr<CVOMEvent> clone = original->Clone();
    // The cast proves that the template's own Clone ran. CVOMPayloadEvent's form would give a
    // clone of the same kind but without a payload.
    auto* typed = dynamic_cast<TTestMsgEvent*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->mKind, kEventKindPayload);
    ASSERT_NE(typed->Message(), nullptr);
    EXPECT_NE(typed->GetPayload(), original->GetPayload());
    EXPECT_EQ(typed->Message()->mSlot, 17);
    EXPECT_EQ(typed->Message()->mState, 2);
    EXPECT_EQ(typed->Message()->mClassCode, 6);
    // With a shared payload, this reset would leave the clone pointing at freed memory, and the
    // read below would touch it.
    original.reset(); // deleting either leaves the other's payload intact
    EXPECT_EQ(typed->Message()->mSlot, 17);
}

TEST(VOMEvent, PayloadReadersTolerateAMissingPayload) {
    // The typed null pointer selects the constructor that takes over an existing payload. Cloning
    // must then yield a valid event with a null payload, not a null event.
    TTestMsgEvent empty(kCCWin, kEventClassGame, std::unique_ptr<TTestGameMsg>());
    EXPECT_EQ(empty.Message(), nullptr);
    EXPECT_EQ(empty.ClonePayload(), nullptr);
    std::unique_ptr<CVOMEvent> clone = empty.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetPayload(), nullptr);

    // The plain payload form cannot copy a message it does not know: its clones carry none.
    CVOMPayloadEvent plain(kCCWin, kEventClassGame, std::make_unique<TGameMsg>(1, 2, 3, 4));
    // The original does hold its message, so the null payload checked below is lost in cloning and
    // not in construction.
    ASSERT_NE(plain.GetPayload(), nullptr);
    std::unique_ptr<CVOMEvent> plainClone = plain.Clone();
    EXPECT_EQ(plainClone->mKind, kEventKindPayload);
    EXPECT_EQ(plainClone->GetPayload(), nullptr);
}

} // namespace
