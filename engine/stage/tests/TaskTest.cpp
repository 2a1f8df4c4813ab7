/*
 * Drives task lists and timer lists by a virtual clock that starts at 1000 and moves when a test
 * says so. Each probe writes its name to a shared log when it runs and "~name" when it dies, so
 * comparing the log checks the runs, the deletions and their order at once. The usual path is to
 * make a list, hang probes on it, advance the clock, call Run and compare. The timer tests at the
 * end count runs instead and check the stamps that Stop and Restart leave behind.
 */
#include "engine/stage/Task.h"

#include "engine/stage/Scene.h"

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A listed task that logs its runs and does what the test asks during them.
class Probe : public TListedTask {
public:
    Probe(std::vector<std::string>& log, std::string name, int32_t interval, TTaskList* list, bool owned = false)
            : TListedTask(interval, false, owned, list), mLog(log), mName(std::move(name)) {}
    ~Probe() override { mLog.push_back("~" + mName); }
    int32_t Run() override {
        mLog.push_back(mName);
        // The hook's result goes straight to the list: zero drops the task, nonzero keeps it.
        // Nothing of the probe is read after the call, because a hook may have deleted it.
        if (onRun)
            return onRun();
        return 1;
    }
    std::function<int32_t()> onRun;

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// The log is a fixture member, so it outlives the probes a test makes and their destructors can
// still write to it.
class TaskListTest : public testing::Test {
protected:
    platform::ScopedVirtualClock clock{1000};
    std::vector<std::string> log;
};

} // namespace

// Both probes are stamped 1000. At 1099 the slow one has waited 99 of its 100 and stays silent; at
// 1100 it is due and its stamp becomes 1100.
TEST_F(TaskListTest, IntervalZeroRunsEveryTimeAndANewTaskWaitsOneInterval) {
    TTaskList list;
    Probe every(log, "every", 0, &list);
    Probe slow(log, "slow", 100, &list);
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"every"}));
    clock.Advance(99);
    list.Run();
    EXPECT_EQ(log.size(), 2u);
    clock.Advance(1);
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"every", "every", "every", "slow"}));
    EXPECT_EQ(slow.LastRun(), clock.Now());
}

TEST_F(TaskListTest, RunsOnTimeAcrossTheClockWrap) {
    // Set before the probe is made, so that its first stamp is 0xFFFFFFF0. The unsigned difference
    // survives the wrap: 0x18 minus the stamp is 40, not yet due, and 0x22 minus the stamp is 50,
    // due.
    clock.Clock().Set(0xFFFFFFF0u);
    TTaskList list;
    Probe task(log, "t", 50, &list);
    clock.Advance(40); // 0x00000018 after the wrap
    list.Run();
    EXPECT_TRUE(log.empty());
    clock.Advance(10);
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t"}));
    EXPECT_EQ(task.LastRun(), 0x22u);
}

TEST_F(TaskListTest, ReturningZeroDropsTheTaskDeletingOnlyOwnedOnes) {
    TTaskList list;
    // An owned task must come from the heap because the list deletes it; the probe on the stack is
    // passed as not owned. "~owned" comes before "kept", so the deletion happens during the walk,
    // not after it.
    auto* owned = new Probe(log, "owned", 0, &list, true);
    Probe kept(log, "kept", 0, &list, false);
    owned->onRun = [] { return 0; };
    kept.onRun = [] { return 0; };
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"owned", "~owned", "kept"}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(kept.List(), nullptr);
}

TEST_F(TaskListTest, SuspendedTaskKeepsItsStampAndRunsOnceResumedWhenDue) {
    TTaskList list;
    Probe task(log, "t", 100, &list);
    task.SetSuspended(true);
    clock.Advance(500);
    list.Run();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(task.LastRun(), 1000u);
    task.SetSuspended(false);
    // The stamp stayed at 1000 while the clock went to 1500, so the task is overdue at once. It
    // runs a single time, not once for each of the five intervals missed.
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t"}));
}

TEST_F(TaskListTest, TaskMayDeleteItselfDuringItsRun) {
    TTaskList list;
    auto* self = new Probe(log, "self", 0, &list, true);
    Probe after(log, "after", 0, &list);
    // The closure is stored in the probe it deletes, so after the delete it returns a constant and
    // reads no capture.
    self->onRun = [&] {
        delete self;
        return 1;
    };
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "~self", "after"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TaskListTest, RemovingOrDeletingAnotherMemberDuringTheWalkIsSafeAndKeepsOrder) {
    TTaskList list;
    Probe first(log, "first", 0, &list);
    auto* victim = new Probe(log, "victim", 0, &list, true);
    Probe removed(log, "removed", 0, &list);
    // Interval 50 keeps this one from running in the first walk, where its age is 0; an unchanged
    // stamp then shows that the removals did not disturb it.
    Probe last(log, "last", 50, &list);
    first.onRun = [&] {
        delete victim; // the member the walk has remembered
        list.Remove(&removed);
        return 1;
    };
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "~victim"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(removed.List(), nullptr);
    EXPECT_EQ(last.LastRun(), 1000u); // due rule untouched
    // The hook has to go before the next walk, or it would delete the victim a second time.
    first.onRun = nullptr;
    clock.Advance(50);
    log.clear();
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
}

TEST_F(TaskListTest, AddedDuringAnEarlierMemberIsReachedButAfterTheLastWaits) {
    TTaskList list;
    Probe a(log, "a", 0, &list);
    Probe b(log, "b", 0, &list);
    Probe early(log, "early", 0, nullptr);
    Probe late(log, "late", 0, nullptr);
    early.SetLastRun(0);
    // Joins while "a" runs, which puts it behind "b" at the end of the list, still ahead of the
    // walk.
    a.onRun = [&] {
        early.SetList(&list);
        return 1;
    };
    early.onRun = [&] { // the last member while it runs
        late.SetList(&list);
        return 1;
    };
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "early"}));
    // Without the hooks the second walk changes no membership and simply shows the final order.
    a.onRun = early.onRun = nullptr;
    log.clear();
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "early", "late"}));
}

TEST_F(TaskListTest, NestedListAppliesItsOwnIntervalFirst) {
    TTaskList outer;
    // The inner list is itself a task of the outer one. At 1000 its interval of 100 holds back the
    // child, although the child's own interval is 0; at 1100 it is due and runs the child before
    // the sibling.
    auto* inner = new TTaskList(100, false, true, &outer);
    Probe child(log, "child", 0, inner);
    Probe sibling(log, "sibling", 0, &outer);
    outer.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"sibling"}));
    clock.Advance(100);
    outer.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"sibling", "child", "sibling"}));
    // Deleting the outer list deletes the owned inner one, which lets its members go.
    outer.Clear();
    EXPECT_EQ(child.List(), nullptr);
    EXPECT_EQ(sibling.List(), nullptr);
}

TEST_F(TaskListTest, SetListMovesBetweenListsAndDestructionLeaves) {
    TTaskList a, b;
    {
        Probe task(log, "t", 0, &a);
        // Setting the list it is already in must not enter it twice, hence the count of 1.
        task.SetList(&a);
        EXPECT_EQ(a.Count(), 1);
        task.SetList(&b);
        EXPECT_EQ(a.Count(), 0);
        EXPECT_EQ(b.Count(), 1);
        EXPECT_EQ(task.List(), &b);
        a.Remove(&task); // not a member: nothing
        EXPECT_EQ(task.List(), &b);
    }
    EXPECT_EQ(b.Count(), 0);
}

TEST_F(TaskListTest, SceneTaskEntersTheCurrentFrameList) {
    // With no scene started there is no frame list to enter, so the constructor throws.
    EXPECT_THROW(
        {
            struct Orphan : TSceneTask {
                int32_t Run() override { return 1; }
            } orphan;
        },
        CException);
    TSceneController scene;
    scene.Start();
    TTaskList& frame = scene.FrameTasks();
    struct Frame : TSceneTask {
        int32_t Run() override { return 0; }
    };
    // No pointer is kept: the constructor enters the task in the scene's frame list, which owns it
    // from then on.
    new Frame;
    EXPECT_EQ(frame.Count(), 1);
    frame.Run(); // returns 0: owned, so deleted
    EXPECT_EQ(frame.Count(), 0);
}

namespace {

// Timers may share one counter, so a test can read the total of their runs.
class ProbeTimer : public TListedTimer {
public:
    ProbeTimer(int& runs, int32_t interval, TTimerList* list) : TListedTimer(interval, false, false, list), mRuns(runs) {}
    int32_t Run() override {
        ++mRuns;
        return 1;
    }

private:
    int& mRuns;
};

} // namespace

TEST_F(TaskListTest, StoppedTimerIsDueOnTheNextRunWhateverTheClock) {
    // Past 2^31 a stamp of 0 would look like the future; the explicit state keeps it due.
    clock.Clock().Set(0x80000100u);
    TTimerList timers;
    int runs = 0;
    ProbeTimer timer(runs, 1000, &timers);
    timers.Run();
    EXPECT_EQ(runs, 0);
    timers.Stop();
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_EQ(timer.LastRun(), 0u);
    EXPECT_EQ(timers.LastRun(), 0u);
    timers.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.IsStopped());
    // The run before stamped the timer with the current time and ended its stopped state, so at
    // the same clock value it is not due again.
    timers.Run();
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskListTest, TimerListRestartStampsItselfAndEveryMember) {
    TTimerList timers;
    EXPECT_EQ(timers.LastRun(), 0u);
    int runs = 0;
    ProbeTimer a(runs, 100, &timers), b(runs, 100, &timers);
    timers.Stop();
    clock.Advance(30);
    EXPECT_EQ(timers.Restart(), 1030u);
    EXPECT_EQ(timers.LastRun(), 1030u);
    EXPECT_EQ(a.LastRun(), 1030u);
    EXPECT_EQ(b.LastRun(), 1030u);
    EXPECT_FALSE(a.IsStopped());
    clock.Advance(99);
    // Restart stamped both timers 1030. At 1129 they have waited 99 and stay quiet; at 1130 both
    // run, which makes the shared count 2.
    timers.Run();
    EXPECT_EQ(runs, 0);
    clock.Advance(1);
    timers.Run();
    EXPECT_EQ(runs, 2);
}
