#pragma once
// CVOM: the event manager of one game screen. It queues the events the game posts, turns them one
// at a time into transactions in which every registered VIN contributes responses, lets those
// responses start, play and complete in order, runs at most one idle action while nothing else
// happens, and tells every VIN whether the screen is busy. It runs as a task (interval 0) in the
// game world's 50 ms task list; the game module makes it when the screen opens and deletes it
// after the VINs when the screen closes.
//
// Pre-emption by class: a queued Special event cuts the current non-Special transaction short; a
// queued Clock event completes a Special transaction, cancels a Clock one, and suspends a Game one
// until nothing else is current. Retired transactions are deleted one tick later, so a VIN callback
// running while its transaction is retired still finds it alive.
//
// Main thread only. VIN callbacks may re-enter the manager; it is consistent whenever it calls out.

#include "engine/foundation/LinkedList.h"
#include "engine/foundation/SortedTree.h"
#include "engine/stage/Task.h"
#include "entities/VIN.h"
#include "entities/VOMEvent.h"
#include "entities/VOMTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>

class CVOM : public TListedTask {
public:
    // Enters the task list (the game world's 50 ms list) with interval 0. Also forgets the
    // program-wide busy state a previous manager left, so this screen's first "busy" is broadcast.
    explicit CVOM(TTaskList* taskList);
    // Deletes the transactions (which cancel what runs), the idle responses without telling their
    // VINs, the registry (not the VINs) and the queued events; then leaves the task list.
    ~CVOM() override;

    int32_t Run() override { return Tick(); }
    // The 50 ms step. Always 1.
    virtual int32_t Tick();

    // Registry. Every broadcast runs over it in ascending VIN id order.
    void RegisterVIN(CVIN* vin, int32_t id);
    // 0 when not registered; else the VIN's responses leave the current and the suspended
    // transaction and the entry goes.
    int32_t UnregisterVIN(int32_t id);
    int32_t IsRegistered(int32_t id) const;
    CVIN* FindVIN(int32_t id) const;

    // Queues a clone under the queue's class policy, then updates the busy state. While the
    // manager's own task is suspended events of a class above Clock are dropped (traced); Special
    // and Clock events are still queued. The suspension of the lists it runs in does not count.
    void PostEvent(const CVOMEvent& event);
    // Brings everything to rest at once: idle responses cancelled, the suspended transaction
    // dropped, the current one completed, queued Special events played and completed at once,
    // other queued events deleted. Does not update the busy state.
    void Flush();
    // A VIN plays a response of its own now (a click): flush, re-broadcast the prerequisite event
    // (class raised by 100) when given, and make a transaction whose first response is a clone of
    // `response`, already accepted and playing. An unregistered VIN id is traced and ignored.
    void ActivateResponse(int32_t vinId, const CResponse& response, const CVOMEvent* prerequisite, int32_t mask,
                          int32_t sequence);
    // A VIN's response ended: stamped on the current transaction and broadcast.
    void ResponseCompleted(int32_t responseId);
    // An idle action wants to start: accepted (1) only while no idle action runs and no transaction
    // is current or suspended. The manager keeps a clone stamped with the VIN id and start time.
    int32_t StartRandomResponse(const CResponse& response, int32_t vinId);
    // The idle action's animation ended.
    void RemoveRandomResponse(int32_t responseId);
    // A playing animation reached a cue: the next unstarted response may start without waiting.
    void ReleaseCue();
    // The owning VIN starts to play a response: recorded on the current transaction and broadcast.
    void NotifyResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event);
    void BroadcastResume();
    void BroadcastResetClickResponse();
    // Broadcasts busy/idle and Special started/ended, each only when it changed.
    void UpdateBusyState();
    void BroadcastState(int32_t code);

    // Per-response calls: trace, stamp the response, then call the owning VIN's operation of the
    // same name. A missing VIN is traced and skipped (the stamp still counts).
    int32_t CancelResponse(CResponse& response);
    int32_t CancelActivation(CResponse& response);
    void CompleteInProgressResponse(CResponse& response);
    void CompleteActivatedResponse(CResponse& response);
    void CompleteResponse(CResponse& response);

    // Services for the transactions.
    // Appends a copy of every VIN's responses for the event, each stamped with its VIN id.
    void GatherResponses(CResponseList& list, const CVOMEvent& event);
    // The owning VIN accepts the response: then it is marked and ResponseStarted is broadcast.
    // 0 when the VIN is missing or refuses.
    int32_t ActivateVINResponse(CResponse& response, int32_t mask);
    // The owning VIN plays the response; 0 when it is missing or refuses.
    int32_t StartVINResponse(CResponse& response, const CVOMEvent& event);
    // Every VIN's TransactionStarted; the last VIN's answer (0 with no VIN).
    int32_t NotifyTransactionStarted();
    void CancelRandomVINResponse(CResponse& response);

    // The game's option flag that the responses' VOM-flag conditions test.
    int32_t VOMFlag() const { return mVOMFlag; }
    void SetVOMFlag(int32_t flag) { mVOMFlag = flag; }

    // State, for the screen's code and for tests.
    CVOMTransaction* CurrentTransaction() const { return mCurrent.get(); }
    CVOMTransaction* SuspendedTransaction() const { return mSuspended.get(); }
    const CVOMEventQueue& Queue() const { return mQueue; }
    const CRandomResponseList& RandomResponses() const { return mRandomResponses; }
    int32_t RetiredCount() const { return mRetired.Count(); }
    int32_t VINCount() const { return mVINs.Count(); }
    // The program-wide busy memory: the last busy value (1 busy) and the last Special value.
    static int32_t LastQueueTrans();
    static int32_t LastSpecial();
    // Forgets both, as a new manager does.
    static void ForgetLastStates();

private:
    std::unique_ptr<CVOMTransaction> NewTransaction(std::unique_ptr<CVOMEvent> event, int32_t mask, int32_t sequence,
                                                    std::unique_ptr<CResponse> first);
    void CancelRandomResponses();
    void StartNext();
    void ResumeSuspended();
    void SuspendCurrent();
    bool ClockPreempt();
    bool SpecialPreempt();
    // A Special event made into a transaction, announced and completed at once, then retired.
    void PlaySpecialAtOnce(std::unique_ptr<CVOMEvent> event);
    void Retire(std::unique_ptr<CVOMTransaction> transaction);
    void DeleteRetired();
    // Calls f on every registered VIN in ascending id order; a VIN that registers or leaves during
    // the walk is handled (the walk looks up the next id each time).
    void ForEachVIN(const std::function<void(CVIN&)>& f);
    // The same walk, with the id each VIN is registered under.
    void ForEachRegistered(const std::function<void(int32_t id, CVIN&)>& f);
    CVIN* OwnerOf(const CResponse& response, const char* operation);

    CVOMEventQueue mQueue;
    std::unique_ptr<CVOMTransaction> mCurrent;
    std::unique_ptr<CVOMTransaction> mSuspended;
    CRandomResponseList mRandomResponses;
    int32_t mVOMFlag = 0;
    TKeyMap<int32_t, CVIN*> mVINs;
    TLinkedList<CVOMTransaction*> mRetired; // owned
};
