#include "engine/stage/DeferredCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;
std::vector<std::string> gReports;

class LoggedCall : public TDeferredCall {
public:
    LoggedCall(std::string name, std::function<void()> action = {}) : mName(std::move(name)), mAction(std::move(action)) {}
    ~LoggedCall() override { gLog.push_back("~" + mName); }
    void Run() override {
        gLog.push_back(mName);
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
    ScopedDeferredCallReportHook mReports{&RecordReport};
};

} // namespace

TEST_F(DeferredCallTest, CallsRunOldestFirstAndAreDeleted) {
    (new LoggedCall("A"))->Post();
    (new LoggedCall("B"))->Post();
    RunDeferredCalls();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A", "~A", "B", "~B"}));
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(DeferredCallTest, CallsPostedDuringTheDrainRunInTheSameDrainAfterTheQueuedOnes) {
    (new LoggedCall("A", [] { (new LoggedCall("C"))->Post(); }))->Post();
    (new LoggedCall("B"))->Post();
    RunDeferredCalls();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A", "~A", "B", "~B", "C", "~C"}));
}

TEST_F(DeferredCallTest, EveryExceptionIsReportedAndTheCallStillDeleted) {
    (new LoggedCall("program", [] { throw CResourceException("missing picture"); }))->Post();
    (new LoggedCall("standard", [] { throw std::runtime_error("bad state"); }))->Post();
    (new LoggedCall("other", [] { throw 42; }))->Post();
    (new LoggedCall("fine"))->Post();
    RunDeferredCalls();
    ASSERT_EQ(gReports.size(), 3u);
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
std::vector<std::pair<TCommandHandler*, uint32_t>> gRouted;
void RecordRoute(TCommandHandler* handler, uint32_t id) { gRouted.emplace_back(handler, id); }
} // namespace

TEST_F(DeferredCallTest, DeferredCommandRoutesToItsHandlerAndANullHandlerDoesNothing) {
    gRouted.clear();
    ScopedDeferredCommandRouter router(&RecordRoute);
    auto* handler = reinterpret_cast<TCommandHandler*>(0x1000); // only passed through
    PostDeferredCommand(handler, 57);
    PostDeferredCommand(nullptr, 58);
    RunDeferredCalls();
    ASSERT_EQ(gRouted.size(), 1u);
    EXPECT_EQ(gRouted[0].first, handler);
    EXPECT_EQ(gRouted[0].second, 57u);
    EXPECT_TRUE(gReports.empty());
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(DeferredCallTest, DeferredCommandWithoutARouterIsReportedAsAFailure) {
    PostDeferredCommand(reinterpret_cast<TCommandHandler*>(0x1000), 57);
    RunDeferredCalls();
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0].find("no command router"), std::string::npos) << gReports[0];
}
