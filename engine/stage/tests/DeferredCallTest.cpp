/*
 * Exercises the deferred call queue by making its effects visible in two global lists: a test call
 * logs its name when it runs and the name with a leading tilde when it is destroyed, so one
 * comparison checks both order and deletion. Failures take another path, from the queue through
 * the report hook into the second list. The fixture empties both lists before a test starts, and
 * the tests post, cancel or unlink calls, run or discard the queue and then compare.
 */
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Pane.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;
std::vector<std::string> gReports;

// Made with new in these tests, because the queue deletes a call once it has run, been discarded
// or been cancelled.
class LoggedCall : public TDeferredCall {
public:
    LoggedCall(std::string name, std::function<void()> action = {}) : mName(std::move(name)), mAction(std::move(action)) {}
    ~LoggedCall() override { gLog.push_back("~" + mName); }
    void Run() override {
        // Logged before the action, so a call whose action throws still leaves its name.
        gLog.push_back(mName);
        // A call without an action must be skipped here: invoking an empty std::function throws,
        // and that would turn up as a report.
        if (mAction)
            mAction();
    }

private:
    std::string mName;
    std::function<void()> mAction;
};

void RecordReport(CException& exception) { gReports.push_back(exception.what()); }

class DeferredCallTest : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gReports.clear();
    }
    // As a fixture member the hook is in place before SetUp and stays until the test's object is
    // destroyed.
    ScopedDeferredCallReportHook mReports{&RecordReport};
};

} // namespace

TEST_F(DeferredCallTest, CallsRunOldestFirstAndAreDeleted) {
    (new LoggedCall("A"))->Post();
    (new LoggedCall("B"))->Post();
    RunDeferredCalls();
    // A is deleted before B runs, not in a sweep at the end.
    EXPECT_EQ(gLog, (std::vector<std::string>{"A", "~A", "B", "~B"}));
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(DeferredCallTest, CallsPostedDuringTheDrainRunInTheSameDrainAfterTheQueuedOnes) {
    (new LoggedCall("A", [] { (new LoggedCall("C"))->Post(); }))->Post();
    (new LoggedCall("B"))->Post();
    RunDeferredCalls();
    // C is posted while B still waits, so it lands behind B, and the drain goes on until the queue
    // is empty.
    EXPECT_EQ(gLog, (std::vector<std::string>{"A", "~A", "B", "~B", "C", "~C"}));
}

TEST_F(DeferredCallTest, EveryExceptionIsReportedAndTheCallStillDeleted) {
    (new LoggedCall("program", [] { throw CResourceException("missing picture"); }))->Post();
    (new LoggedCall("standard", [] { throw std::runtime_error("bad state"); }))->Post();
    (new LoggedCall("other", [] { throw 42; }))->Post();
    (new LoggedCall("fine"))->Post();
    RunDeferredCalls();
    ASSERT_EQ(gReports.size(), 3u);
    // The program's own exception must keep its exact text; the other two reports need only
    // contain the expected words.
    EXPECT_EQ(gReports[0], "missing picture");
    EXPECT_NE(gReports[1].find("bad state"), std::string::npos);
    EXPECT_NE(gReports[2].find("unknown"), std::string::npos);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"program", "~program", "standard", "~standard", "other", "~other", "fine", "~fine"}));
}

TEST_F(DeferredCallTest, DiscardDeletesWithoutRunning) {
    (new LoggedCall("A"))->Post();
    DiscardDeferredCalls();
    EXPECT_EQ(gLog, (std::vector<std::string>{"~A"}));
}

namespace {
// Takes the commands it is given; 99 fails.
class TakingHandler : public TCommandHandler {
public:
    explicit TakingHandler(uint32_t takes, TCommandHandler* next = nullptr) : TCommandHandler(0, nullptr, next), mTakes(takes) {}
    int32_t OnCommand(int32_t id, int32_t argument) override {
        // Recorded before the throw below, so a failing command counts as seen.
        seen.emplace_back(id, argument);
        if (id == 99)
            throw CResourceException("the command's picture is missing");
        // A result of 0 passes the command on to the next handler, and 1 ends the climb.
        return uint32_t(id) == mTakes ? 1 : 0;
    }
    std::vector<std::pair<int32_t, int32_t>> seen;

private:
    uint32_t mTakes;
};
} // namespace

TEST_F(DeferredCallTest, DeferredCommandClimbsItsHandlerChainOnceTheQueueRuns) {
    TakingHandler root(58);
    TakingHandler leaf(57, &root);
    // The leaf takes 57, so 58 gets 0 from it and reaches the root, which takes it.
    PostDeferredCommand(&leaf, 58);
    PostDeferredCommand(nullptr, 59); // no handler: nothing
    EXPECT_TRUE(leaf.seen.empty()) << "nothing runs before the queue does";
    RunDeferredCalls();
    EXPECT_EQ(leaf.seen, (std::vector<std::pair<int32_t, int32_t>>{{58, 0}}));
    EXPECT_EQ(root.seen, (std::vector<std::pair<int32_t, int32_t>>{{58, 0}})) << "the leaf passed it on";
    EXPECT_TRUE(gReports.empty());
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(DeferredCallTest, DeferredCommandThatThrowsIsReported) {
    TakingHandler handler(57);
    PostDeferredCommand(&handler, 99);
    PostDeferredCommand(&handler, 57);
    RunDeferredCalls();
    EXPECT_EQ(gReports, std::vector<std::string>{"the command's picture is missing"});
    EXPECT_EQ(handler.seen.size(), 2u) << "the queue goes on after a failure";
}

TEST_F(DeferredCallTest, ACancelledCallNeverRunsAndTheOthersStillDo) {
    auto* a = new LoggedCall("A");
    auto* b = new LoggedCall("B");
    auto* c = new LoggedCall("C");
    a->Post();
    b->Post();
    c->Post();
    CancelDeferredCall(b);
    // Cancelling deletes the call at once, before the queue runs.
    EXPECT_EQ(gLog, std::vector<std::string>{"~B"});
    RunDeferredCalls();
    EXPECT_EQ(gLog, (std::vector<std::string>{"~B", "A", "~A", "C", "~C"}));
}

TEST_F(DeferredCallTest, UnlinkingLeavesTheCallToItsOwnerAndACallNotQueuedIsLeftAlone) {
    auto* queued = new LoggedCall("queued");
    queued->Post();
    // True means the call was queued and now belongs to the test, which must delete it; the second
    // attempt below finds nothing and returns false.
    EXPECT_TRUE(UnlinkDeferredCall(queued));
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
    EXPECT_TRUE(gLog.empty()) << "unlinking neither runs nor deletes";
    EXPECT_FALSE(UnlinkDeferredCall(queued));
    CancelDeferredCall(queued); // not queued: not deleted
    EXPECT_TRUE(gLog.empty());
    delete queued;
    EXPECT_EQ(gLog, std::vector<std::string>{"~queued"});
}
