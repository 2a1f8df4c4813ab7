/*
 * Drives a priority-ordered notifier through broadcasts during which listeners are removed, added
 * or destroyed, or throw. The listeners of a test share one log, and each writes its entry before
 * running an optional callback, so the log gives the exact order of service even when the callback
 * deletes the listener or the notifier. Expected values are name times 1000 plus the broadcast
 * argument. Links run both ways between notifier and listener, so tests check both ends after a
 * removal or a destruction.
 */
#include "engine/foundation/Notifier.h"

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A listener that records what it was told in a shared log, and may act during its notification.
class Recorder : public TListenerOf<int> {
public:
    // The log is held by reference and must outlive the recorder, so each test declares it first.
    Recorder(std::vector<int>& log, int name, int32_t priority = 0) : mLog(log), mName(name) { SetPriority(priority); }
    void Notify(int argument) override {
        // Name 3 told 5 logs 3005. The two parts stay readable as long as arguments are below
        // 1000.
        mLog.push_back(mName * 1000 + argument);
        // The callback comes last and no member is touched after it returns, because some tests
        // delete this listener from inside it.
        if (onNotify)
            onNotify();
    }
    std::function<void()> onNotify;

private:
    std::vector<int>& mLog;
    int mName;
};

} // namespace

TEST(Notifier, ServesHighestPriorityFirst) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder five(log, 5, 5), zero(log, 0, 0), ten(log, 10, 10);
    notifier.Add(&five);
    notifier.Add(&zero);
    notifier.Add(&ten);
    notifier.Broadcast(1);
    // Service order follows priority and not the order of adding: 10, 5, 0. Name 0 with argument 1
    // logs plain 1.
    EXPECT_EQ(log, (std::vector<int>{10001, 5001, 1}));
}

TEST(Notifier, EqualPrioritiesAreServedOnceEachInAFixedOrder) {
    std::vector<int> log;
    // Placing listeners of equal priority can draw random bits, so a fixed seed makes the run
    // repeatable.
    RandomSeedWith(31337);
    TNotifierOf<int> notifier;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    notifier.Add(&a);
    notifier.Add(&b);
    notifier.Add(&c);
    notifier.Broadcast(0);
    // Which order comes out is left open. The test requires just that a second broadcast repeats
    // it.
    std::vector<int> first = log;
    log.clear();
    notifier.Broadcast(0);
    EXPECT_EQ(log, first);
    // Sorting a copy takes the order out of the comparison, which leaves the check that each
    // listener was served exactly once.
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1000, 2000, 3000}));
}

TEST(Notifier, DisabledListenerIsSkippedAndDisabledNotifierServesNobody) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder a(log, 1), b(log, 2, 1);
    notifier.Add(&a);
    notifier.Add(&b);
    // b has the higher priority and would be served first, so a log of just 1007 shows it was
    // passed over without stopping the walk.
    b.SetEnabled(false);
    notifier.Broadcast(7);
    EXPECT_EQ(log, (std::vector<int>{1007}));
    notifier.SetEnabled(false);
    notifier.Broadcast(8);
    // The log still holds the entry from the first broadcast; 1008 would appear here if the
    // disabled notifier had served a.
    EXPECT_EQ(log, (std::vector<int>{1007}));
}

TEST(Notifier, DestroyingAListenerRemovesItFromEveryNotifier) {
    std::vector<int> log;
    TNotifierOf<int> n1, n2;
    // Held on the heap so that it can be destroyed while both notifiers are still alive.
    auto listener = std::make_unique<Recorder>(log, 1);
    n1.Add(listener.get());
    n2.Add(listener.get());
    EXPECT_EQ(listener->NotifierCount(), 2);
    listener.reset();
    EXPECT_EQ(n1.ListenerCount(), 0);
    EXPECT_EQ(n2.ListenerCount(), 0);
    // A link left behind in either notifier would make these broadcasts call a destroyed object.
    n1.Broadcast(1);
    n2.Broadcast(1);
    EXPECT_TRUE(log.empty());
}

TEST(Notifier, DestroyingANotifierLeavesItsListenersWithEmptySets) {
    std::vector<int> log;
    // The recorders are declared outside the block, so they outlive the notifier and can be asked
    // about their links afterwards.
    Recorder a(log, 1), b(log, 2);
    {
        TNotifierOf<int> notifier;
        notifier.Add(&a);
        notifier.Add(&b);
        EXPECT_EQ(a.NotifierCount(), 1);
    }
    EXPECT_EQ(a.NotifierCount(), 0);
    EXPECT_EQ(b.NotifierCount(), 0);
}

TEST(Notifier, RemovingAnAbsentListenerDoesNothing) {
    std::vector<int> log;
    TNotifierOf<int> notifier, other;
    Recorder a(log, 1), stranger(log, 2);
    notifier.Add(&a);
    other.Add(&stranger);
    // The stranger is linked, but to the other notifier. Removal has to look at membership in this
    // one, or it would cut a link it does not own.
    notifier.Remove(&stranger);
    EXPECT_EQ(stranger.NotifierCount(), 1); // still linked to the notifier it joined
    EXPECT_EQ(notifier.ListenerCount(), 1);
    notifier.Remove(&a);
    // The second removal finds a already gone and must leave both counts at zero.
    notifier.Remove(&a);
    EXPECT_EQ(notifier.ListenerCount(), 0);
    EXPECT_EQ(a.NotifierCount(), 0);
}

TEST(Notifier, AddingTwiceServesOnce) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder a(log, 1);
    notifier.Add(&a);
    notifier.Add(&a);
    notifier.Broadcast(0);
    // One log entry after two calls to Add means the second call made no second link.
    EXPECT_EQ(log.size(), 1u);
}

TEST(Notifier, SelfRemovalDuringABroadcastDoesNotDisturbTheRest) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), middle(log, 2, 20), low(log, 1, 10);
    notifier.Add(&high);
    notifier.Add(&middle);
    notifier.Add(&low);
    // The listener being served takes itself out, so the walk must find its way to low without
    // relying on the entry that just vanished.
    middle.onNotify = [&] { notifier.Remove(&middle); };
    notifier.Broadcast(0);
    EXPECT_EQ(log, (std::vector<int>{3000, 2000, 1000}));
    log.clear();
    // The second broadcast shows that the removal lasts: middle is missing and the others keep
    // their order.
    notifier.Broadcast(1);
    EXPECT_EQ(log, (std::vector<int>{3001, 1001}));
}

TEST(Notifier, SelfDestructionDuringABroadcastDoesNotDisturbTheRest) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), low(log, 1, 10);
    // A raw pointer, because the listener deletes itself in its own callback and no owner may
    // delete it again.
    auto* doomed = new Recorder(log, 2, 20);
    notifier.Add(&high);
    notifier.Add(doomed);
    notifier.Add(&low);
    doomed->onNotify = [&] { delete doomed; };
    notifier.Broadcast(0);
    EXPECT_EQ(log, (std::vector<int>{3000, 2000, 1000}));
    // The destructor unlinked the listener in the middle of the walk, which leaves high and low.
    EXPECT_EQ(notifier.ListenerCount(), 2);
}

TEST(Notifier, RemovingTheNextListenerDuringABroadcastSkipsItSafely) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), middle(log, 2, 20), low(log, 1, 10);
    notifier.Add(&high);
    notifier.Add(&middle);
    notifier.Add(&low);
    // Here the removed listener is the one due next, so a walk that had fetched its successor
    // before calling high would still serve middle.
    high.onNotify = [&] { notifier.Remove(&middle); };
    notifier.Broadcast(0);
    EXPECT_EQ(log, (std::vector<int>{3000, 1000}));
    EXPECT_EQ(middle.NotifierCount(), 0);
    EXPECT_EQ(notifier.ListenerCount(), 2);
}

TEST(Notifier, DestroyingTheNextListenerDuringABroadcastSkipsItSafely) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), low(log, 1, 10);
    auto* next = new Recorder(log, 2, 20);
    notifier.Add(&high);
    notifier.Add(next);
    notifier.Add(&low);
    high.onNotify = [&] {
        // Stronger than removal: a successor remembered from before the call would now point to
        // freed memory.
        delete next;
        next = nullptr;
    };
    notifier.Broadcast(0);
    EXPECT_EQ(log, (std::vector<int>{3000, 1000}));
    // With the callback gone, the second broadcast is a plain walk over the two listeners that
    // remain.
    high.onNotify = nullptr;
    log.clear();
    notifier.Broadcast(1);
    EXPECT_EQ(log, (std::vector<int>{3001, 1001}));
}

TEST(Notifier, ListenerAddedDuringABroadcastIsServedOnlyWhenItLandsAhead) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), low(log, 1, 10);
    Recorder lower(log, 0, 5), higher(log, 9, 50);
    notifier.Add(&high);
    notifier.Add(&low);
    high.onNotify = [&] {
        notifier.Add(&lower);  // below the one being served: reached in this broadcast
        notifier.Add(&higher); // above it: waits for the next
    };
    notifier.Broadcast(0);
    // The final 0 is lower, name 0 with argument 0. The listener named 9 would have logged 9000,
    // and its absence shows that the walk does not go back up.
    EXPECT_EQ(log, (std::vector<int>{3000, 1000, 0}));
}

TEST(Notifier, NestedBroadcastWithRemovalKeepsBothWalksSafe) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), middle(log, 2, 20), low(log, 1, 10);
    notifier.Add(&high);
    notifier.Add(&middle);
    notifier.Add(&low);
    // Stops the recursion: the nested broadcast reaches middle again, and that second call must
    // return at once.
    bool nested = false;
    middle.onNotify = [&] {
        if (nested)
            return;
        nested = true;
        notifier.Remove(&low);
        notifier.Broadcast(5);
    };
    notifier.Broadcast(0);
    // The outer walk logs 3000 and 2000, then middle removes low and the nested walk logs 3005 and
    // 2005. When the outer walk resumes, nothing is left below middle.
    EXPECT_EQ(log, (std::vector<int>{3000, 2000, 3005, 2005}));
    EXPECT_EQ(notifier.ListenerCount(), 2);
}

TEST(Notifier, RemovalDuringABroadcastErasesAtOnceSoLaterJoinsDrawNoExtraBits) {
    // A listener that hands its place to another of the same priority: the new entry must find the
    // tree as if the old one were gone, so no RandomBit is drawn for it.
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder leaving(log, 1), successor(log, 2);
    notifier.Add(&leaving);
    leaving.onNotify = [&] {
        notifier.Remove(&leaving);
        notifier.Add(&successor);
    };
    // Seeding and reading the state come after the first Add, so the comparison covers just what
    // happens inside the broadcast.
    RandomSeedWith(2024);
    const uint32_t before = RandomBitState();
    notifier.Broadcast(0);
    EXPECT_EQ(RandomBitState(), before);
    // The successor joined during this broadcast but is first served by the next one, as 2001.
    EXPECT_EQ(log, (std::vector<int>{1000}));
    EXPECT_EQ(notifier.ListenerCount(), 1);
    EXPECT_TRUE(notifier.HasListener(&successor));
    log.clear();
    notifier.Broadcast(1);
    EXPECT_EQ(log, (std::vector<int>{2001}));
}

TEST(Notifier, DestroyingTheNotifierDuringItsBroadcastEndsTheBroadcast) {
    std::vector<int> log;
    Recorder high(log, 3, 30), low(log, 1, 10);
    auto* notifier = new TNotifierOf<int>;
    notifier->Add(&high);
    notifier->Add(&low);
    // The notifier is deleted while its own Broadcast is still on the stack, so on return the walk
    // must notice this and touch none of its members.
    high.onNotify = [&] { delete notifier; };
    notifier->Broadcast(0);
    EXPECT_EQ(log, (std::vector<int>{3000}));
    // The listeners survive the notifier and must hold no link to it, or their own destructors
    // would reach into freed memory.
    EXPECT_EQ(high.NotifierCount(), 0);
    EXPECT_EQ(low.NotifierCount(), 0);
}

TEST(Notifier, DestroyingTheNotifierInANestedBroadcastEndsBothBroadcasts) {
    std::vector<int> log;
    Recorder high(log, 3, 30), middle(log, 2, 20), low(log, 1, 10);
    auto* notifier = new TNotifierOf<int>;
    notifier->Add(&high);
    notifier->Add(&middle);
    notifier->Add(&low);
    high.onNotify = [&] {
        // The size is 1 just in the outer call. In the nested call high has already logged a
        // second entry, so it does not recurse again.
        if (log.size() == 1)
            notifier->Broadcast(5); // nested: high again, then middle ends it all
    };
    middle.onNotify = [&] { delete notifier; };
    notifier->Broadcast(0);
    // Outer high logs 3000, nested high 3005 and nested middle 2005. Middle then deletes the
    // notifier, so neither walk goes on to middle or low.
    EXPECT_EQ(log, (std::vector<int>{3000, 3005, 2005}));
    EXPECT_EQ(low.NotifierCount(), 0);
}

TEST(Notifier, AListenerThatThrowsEndsTheBroadcastAndTheNextOneServesEveryone) {
    std::vector<int> log;
    TNotifierOf<int> notifier;
    Recorder high(log, 3, 30), low(log, 1, 10);
    notifier.Add(&high);
    notifier.Add(&low);
    high.onNotify = [&] {
        // Thrown on the first notification alone, since the log has grown by the time of the
        // second broadcast.
        if (log.size() == 1)
            throw std::runtime_error("listener failed");
    };
    EXPECT_THROW(notifier.Broadcast(0), std::runtime_error);
    notifier.Broadcast(1);
    // The exception cut off low in the first round, so 1000 is missing. The full second round
    // shows that the unwound broadcast left no state behind that blocks or shortens the next.
    EXPECT_EQ(log, (std::vector<int>{3000, 3001, 1001}));
}
