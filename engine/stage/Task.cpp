/*
 * Keeps tasks and timers in lists that run their due members, and lets members leave, or be
 * deleted, while a list is being walked. One list template serves both kinds, with thin TTaskList
 * and TTimerList methods over it. A member records its list and the list holds a node for it;
 * joining and leaving go through Add and Remove, which keep the two in step. During a walk a
 * removal only empties the node, and Sweep unlinks the emptied nodes later.
 */
#include "engine/stage/Task.h"

#include "engine/stage/Scene.h"

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------------------------

template <class Member, class Owner>
TMemberList<Member, Owner>::~TMemberList() {
    // The owner has cleared its members already; only the nodes are left.
    mMembers.FreeNodes();
}

// Null is refused at the start because emptied nodes hold null and would match it.
template <class Member, class Owner>
typename TLinkedList<Member*>::Node* TMemberList<Member, Owner>::FindNode(const Member* member) const {
    if (!member)
        return nullptr;
    for (auto* cursor = mMembers.Head(); cursor;) {
        auto* node = cursor;
        mMembers.NextValue(cursor);
        if (node->value == member)
            return node;
    }
    return nullptr;
}

template <class Member, class Owner>
bool TMemberList<Member, Owner>::Contains(const Member* member) const {
    return FindNode(member) != nullptr;
}

// Skips emptied nodes, so a member removed during a walk stops counting at once.
template <class Member, class Owner>
int32_t TMemberList<Member, Owner>::Count() const {
    int32_t n = 0;
    for (Member* member : mMembers)
        if (member)
            ++n;
    return n;
}

// Leaves the old list before joining, so a member is in one list at most. Adding it again to its
// own list changes nothing, not even its place.
template <class Member, class Owner>
void TMemberList<Member, Owner>::Add(Owner* owner, Member* member) {
    if (!member || member->mList == owner)
        return;
    if (member->mList)
        member->mList->Remove(member);
    mMembers.Append(member);
    member->mList = owner;
}

template <class Member, class Owner>
void TMemberList<Member, Owner>::Remove(Member* member) {
    auto* node = FindNode(member);
    if (!node)
        return;
    if (mWalkDepth > 0) {
        // A walk may stand on this node or have remembered it: unlink it after the walk.
        node->value = nullptr;
        mHasMarks = true;
    } else {
        mMembers.RemoveAt(node);
    }
    // Cleared in both cases, so the member can join another list or be deleted even while its old
    // node still waits for the sweep.
    member->mList = nullptr;
}

// Deletes an owned member but only unlinks one that is not owned. A member that has already left
// is ignored, so it is not deleted through this list.
template <class Member, class Owner>
void TMemberList<Member, Owner>::Drop(Member* member) {
    if (!Contains(member))
        return;
    if (member->IsOwned())
        delete member; // its destructor leaves the list
    else
        Remove(member);
}

// Searches from the front again after every drop, because a member's destructor may take others
// out with it and a remembered node could be gone.
template <class Member, class Owner>
void TMemberList<Member, Owner>::Clear() {
    for (;;) {
        Member* first = nullptr;
        for (Member* member : mMembers)
            if (member) {
                first = member;
                break;
            }
        if (!first)
            break;
        Drop(first);
    }
}

// Goes by the count taken at the start, as the list is circular and its head may itself be
// removed. The next node is read before the current one is freed; in an empty list no node is
// touched.
template <class Member, class Owner>
void TMemberList<Member, Owner>::Sweep() {
    mHasMarks = false;
    auto* node = mMembers.Head();
    int32_t n = mMembers.Count();
    for (int32_t i = 0; i < n; ++i) {
        auto* next = node->next;
        if (!node->value)
            mMembers.RemoveAt(node);
        node = next;
    }
}

template <class Member, class Owner>
template <class F>
void TMemberList<Member, Owner>::ForEach(F&& f) {
    // While this scope lives, removals only empty nodes, so the remembered next node stays valid.
    TWalkScope walk(this);
    for (auto* node = mMembers.Head(); node;) {
        auto* next = node->next == mMembers.Head() ? nullptr : node->next;
        if (Member* member = node->value)
            f(member);
        node = next;
    }
}

// Runs each due member once, and a member whose Run returns 0 is dropped. One added by an earlier
// member is reached in the same walk; one added by the last member waits for the next, as the end
// was already noted.
template <class Member, class Owner>
int32_t TMemberList<Member, Owner>::Run() {
    TWalkScope walk(this);

    for (auto* node = mMembers.Head(); node;) {
        // Remembered before the member runs; a member removed meanwhile is only marked.
        auto* next = node->next == mMembers.Head() ? nullptr : node->next;
        Member* member = node->value;
        if (member && !member->IsSuspended()) {
            const uint32_t now = timeGetTime(); // read afresh for every member
            if (member->IsDue(now)) {
                // Recorded before Run, so that a timer that stops or restarts itself while running
                // is not overwritten afterwards.
                if constexpr (std::is_base_of_v<TTimer, Member>)
                    member->MarkRun(now);
                else
                    member->SetLastRun(now);
                // A member that left (or deleted itself) during its run has a marked node.
                if (member->Run() == 0 && node->value == member)
                    Drop(member);
            }
        }
        node = next;
    }
    return 1;
}

// The template bodies are in this file, so these two instantiations supply them to the rest of the
// program. ForEach is a template of its own and is not covered by them.
template class TMemberList<TListedTask, TTaskList>;
template class TMemberList<TListedTimer, TTimerList>;

// ---------------------------------------------------------------------------------------------

namespace {
// Leaves the current list (if any) and joins the new one; the lists keep the member's link.
template <class Member, class List>
void MoveToList(Member* member, List* current, List* list) {
    if (list == current)
        return;
    if (current)
        current->Remove(member);
    if (list)
        list->Add(member);
}
} // namespace

TTask::TTask(int32_t interval, bool suspended) : TTaskBase(interval, suspended, timeGetTime()) {}

TListedTask::TListedTask(int32_t interval, bool suspended, bool owned, TTaskList* list)
        : TTask(interval, suspended), mOwned(owned ? 1 : 0) {
    SetList(list);
}

// Drop relies on this to take a deleted task out of its list.
TListedTask::~TListedTask() { SetList(nullptr); }

void TListedTask::SetList(TTaskList* list) { MoveToList(this, mList, list); }

// Members must go while the list still exists, since each one leaves through its pointer back to
// it.
TTaskList::~TTaskList() { mMembers.Clear(); }

void TTaskList::Add(TListedTask* task) { mMembers.Add(this, task); }
void TTaskList::Remove(TListedTask* task) { mMembers.Remove(task); }
void TTaskList::Drop(TListedTask* task) { mMembers.Drop(task); }
void TTaskList::Clear() { mMembers.Clear(); }

namespace {
// Throws while the base constructor's arguments are being worked out, so no task has joined a list
// by then.
TTaskList* RequireFrameTaskList() {
    if (!gCurrentScene)
        throw CException("a scene task needs a running scene controller");
    return &gCurrentScene->FrameTasks();
}
} // namespace

// Owned by the scene's frame list, which deletes it once its Run returns 0; it must therefore be
// created with new.
TSceneTask::TSceneTask() : TListedTask(0, false, true, RequireFrameTaskList()) {}

// ---------------------------------------------------------------------------------------------

TTimer::TTimer(int32_t interval, bool suspended) : TTaskBase(interval, suspended, timeGetTime()) {}

uint32_t TTimer::Restart() {
    const uint32_t now = timeGetTime();
    MarkRun(now);
    return now;
}

void TTimer::Stop() {
    SetLastRun(0);
    mStopped = true;
}

TListedTimer::TListedTimer(int32_t interval, bool suspended, bool owned, TTimerList* list)
        : TTimer(interval, suspended), mOwned(owned ? 1 : 0) {
    SetList(list);
}

TListedTimer::~TListedTimer() { SetList(nullptr); }

void TListedTimer::SetList(TTimerList* list) { MoveToList(this, mList, list); }

TTimerList::TTimerList(int32_t interval, bool suspended, bool owned, TTimerList* list)
        : TListedTimer(interval, suspended, owned, list) {
    // Named with its class to stop only the list's own timer; there are no members yet.
    TTimer::Stop(); // starts with last run 0
}

// Members go first; the base destructor then takes this list out of its parent list.
TTimerList::~TTimerList() { mMembers.Clear(); }

void TTimerList::Add(TListedTimer* timer) { mMembers.Add(this, timer); }
void TTimerList::Remove(TListedTimer* timer) { mMembers.Remove(timer); }
void TTimerList::Drop(TListedTimer* timer) { mMembers.Drop(timer); }
void TTimerList::Clear() { mMembers.Clear(); }

// Each member reads the clock for itself, so its time may be slightly later than the one returned,
// which is the list's own.
uint32_t TTimerList::Restart() {
    const uint32_t now = TTimer::Restart();
    mMembers.ForEach([](TListedTimer* timer) { timer->Restart(); });
    return now;
}

void TTimerList::Stop() {
    mMembers.ForEach([](TListedTimer* timer) { timer->Stop(); });
    TTimer::Stop();
}
