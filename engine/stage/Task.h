#pragma once
// Periodic tasks and timers. A task has an interval in milliseconds, a suspended flag and the time
// of its last run (timeGetTime); the list that holds it calls Run once the interval has passed
// (the modular difference of the 32-bit clock against the interval as signed values, so the rule
// holds across the counter's wrap). Run returning 0 takes the task out of its list, and an owned
// task is deleted. Lists are tasks, so lists nest.
//
// During a list's walk any member may remove or delete itself or any other member, and tasks may be
// added: a removed member is only marked and is never run again; the marks are swept, keeping the
// order of the rest, when the outermost walk ends. Main thread only.

#include "engine/foundation/LinkedList.h"
#include "platform/base/Seam.h"

#include <cstdint>

class TTaskList;
class TTimerList;

class TTaskBase {
public:
    TTaskBase(int32_t interval, bool suspended, uint32_t lastRun)
            : mSuspended(suspended ? 1 : 0), mInterval(interval), mLastRun(lastRun) {}
    TTaskBase(const TTaskBase&) = delete; // lists hold task addresses
    TTaskBase& operator=(const TTaskBase&) = delete;
    virtual ~TTaskBase() = default;

    // Nonzero keeps the task; 0 asks its list to drop it.
    virtual int32_t Run() = 0;

    bool IsSuspended() const { return mSuspended != 0; }
    void SetSuspended(bool suspended) { mSuspended = suspended ? 1 : 0; }
    int32_t Interval() const { return mInterval; }
    void SetInterval(int32_t interval) { mInterval = interval; }
    uint32_t LastRun() const { return mLastRun; }
    void SetLastRun(uint32_t time) { mLastRun = time; }
    // True when the interval has passed at `now`.
    virtual bool IsDue(uint32_t now) const { return int32_t(now - mLastRun) >= mInterval; }

private:
    int32_t mSuspended;
    int32_t mInterval; // 0: every time the list runs
    uint32_t mLastRun;
};

// A task that first runs one interval after it was made.
class TTask : public TTaskBase {
public:
    explicit TTask(int32_t interval, bool suspended = false);
};

// A task that knows its list; leaves it when destroyed.
class TListedTask : public TTask {
public:
    // Enters `list` when not null. An owned task is deleted by its list when Run returns 0.
    TListedTask(int32_t interval, bool suspended, bool owned, TTaskList* list);
    ~TListedTask() override;

    // Leaves the current list, then enters `list` (null: none). The same list does nothing.
    void SetList(TTaskList* list);
    TTaskList* List() const { return mList; }
    bool IsOwned() const { return mOwned != 0; }
    void SetOwned(bool owned) { mOwned = owned ? 1 : 0; }

private:
    template <class, class>
    friend class TMemberList;
    int32_t mOwned;
    TTaskList* mList = nullptr;
};

// The member bookkeeping shared by task and timer lists.
template <class Member, class Owner>
class TMemberList {
public:
    ~TMemberList();
    void Add(Owner* owner, Member* member);
    void Remove(Member* member);
    void Drop(Member* member);
    void Clear();
    bool Contains(const Member* member) const;
    int32_t Count() const;
    // Runs the due members in order (see the header comment). Returns 1.
    int32_t Run();
    // Calls f on every live member in order.
    template <class F>
    void ForEach(F&& f);

private:
    typename TLinkedList<Member*>::Node* FindNode(const Member* member) const;
    void Sweep();

    // Counts one walk in progress; the outermost walk sweeps the marked nodes as it ends, also
    // when a member throws.
    struct TWalkScope {
        explicit TWalkScope(TMemberList* list) : mList(list) { ++mList->mWalkDepth; }
        ~TWalkScope() {
            if (--mList->mWalkDepth == 0 && mList->mHasMarks)
                mList->Sweep();
        }
        TWalkScope(const TWalkScope&) = delete;
        TWalkScope& operator=(const TWalkScope&) = delete;
        TMemberList* mList;
    };

    TLinkedList<Member*> mMembers; // removed members stay as null until swept
    int32_t mWalkDepth = 0;
    bool mHasMarks = false;
};

class TTaskList : public TListedTask {
public:
    TTaskList(int32_t interval = 0, bool suspended = false, bool owned = false, TTaskList* list = nullptr)
            : TListedTask(interval, suspended, owned, list) {}
    // Drops every member (deleting the owned ones), then leaves its own list.
    ~TTaskList() override;

    // Appends the task and sets its list pointer (leaving any other list first).
    void Add(TListedTask* task);
    // Unlinks a member and clears its list pointer; a non-member is ignored.
    void Remove(TListedTask* task);
    // Deletes a member when owned, else removes it; a non-member is ignored.
    void Drop(TListedTask* task);
    // Drops the first member until none is left.
    void Clear();
    bool Contains(const TListedTask* task) const { return mMembers.Contains(task); }
    int32_t Count() const { return mMembers.Count(); }
    // Runs the due members; a list never drops itself.
    int32_t Run() override { return mMembers.Run(); }

private:
    TMemberList<TListedTask, TTaskList> mMembers;
};

// A task that enters the running scene controller's frame task list: interval 0, not suspended,
// owned. Throws CException when no scene controller is running.
class TSceneTask : public TListedTask {
public:
    TSceneTask();
};

// A task that can be restarted and stopped. A stopped timer is due on the next run of its list,
// whatever the clock reads; Restart or a run ends the stopped state.
class TTimer : public TTaskBase {
public:
    explicit TTimer(int32_t interval, bool suspended = false);

    // Stamps the current time as the last run and returns it.
    virtual uint32_t Restart();
    // Last run 0 and stopped.
    virtual void Stop();
    bool IsStopped() const { return mStopped; }
    bool IsDue(uint32_t now) const override { return mStopped || TTaskBase::IsDue(now); }
    // Called by the list just before Run: stamps the run and ends the stopped state.
    void MarkRun(uint32_t now) {
        SetLastRun(now);
        mStopped = false;
    }

private:
    bool mStopped = false;
};

class TListedTimer : public TTimer {
public:
    TListedTimer(int32_t interval, bool suspended, bool owned, TTimerList* list);
    ~TListedTimer() override;

    void SetList(TTimerList* list);
    TTimerList* List() const { return mList; }
    bool IsOwned() const { return mOwned != 0; }

private:
    template <class, class>
    friend class TMemberList;
    int32_t mOwned;
    TTimerList* mList = nullptr;
};

class TTimerList : public TListedTimer {
public:
    // The no-input list's defaults: interval 0, not suspended, last run 0, owned, in no list.
    TTimerList(int32_t interval = 0, bool suspended = false, bool owned = true, TTimerList* list = nullptr);
    ~TTimerList() override;

    void Add(TListedTimer* timer);
    void Remove(TListedTimer* timer);
    void Drop(TListedTimer* timer);
    void Clear();
    bool Contains(const TListedTimer* timer) const { return mMembers.Contains(timer); }
    int32_t Count() const { return mMembers.Count(); }
    int32_t Run() override { return mMembers.Run(); }
    // Stamps itself, then restarts every member in order.
    uint32_t Restart() override;
    // Stops every member in order, then itself.
    void Stop() override;

private:
    TMemberList<TListedTimer, TTimerList> mMembers;
};
