#pragma once
// CVIN: an actor of a game screen (a character or the board). This header holds the operations
// the event manager CVOM and its transactions call on a VIN; the VIN base built on it supplies the
// bodies (tables, animation pane, poses, clicks and idle actions).
//
// Who calls what:
// - every registered VIN, in ascending VIN id order (broadcasts): NewEvent, ResponseActivated,
//   ResponseStarted, ResponsePlaying, ResponseCompleted, TransactionStarted, SetVOMState,
//   ResumeRandomActions, ResetClickResponse, and GetEventResponses while a transaction gathers;
// - the owning VIN of one response only: StartResponse (accept), StartorCompleteResponse (play),
//   ActivateResponse (play the click response at once), and the cancel and complete operations.
// Calls come from the main thread. A VIN may call back into its manager from inside any of them
// (for example StartorCompleteResponse announces the start through CVOM::NotifyResponsePlaying,
// and the end of an animation reaches CVOM::ResponseCompleted); the manager is consistent
// whenever it calls out. Responses and events passed in stay the manager's: a VIN keeps clones.

#include "entities/Response.h"

#include <cstdint>

class CVOMEvent;

// Busy-state codes the manager passes to SetVOMState.
enum : int32_t {
    kVOMStateIdle = 0,
    kVOMStateBusy = 1,
    kVOMStateSpecialStarted = 2,
    kVOMStateSpecialEnded = 3,
};

class CVIN {
public:
    CVIN(const CVIN&) = delete; // the manager's registry holds the address
    CVIN& operator=(const CVIN&) = delete;
    virtual ~CVIN() = default;

    virtual int32_t GetVINId() const = 0;

    // The manager's busy state changed (one of the kVOMState codes).
    virtual void SetVOMState(int32_t code) = 0;
    virtual int32_t GetVOMState() const = 0;

    // A transaction starts for this event (also for each Special event played at once).
    virtual void NewEvent(const CVOMEvent& event) = 0;
    // The VIN's responses for the event, in table order, or null; the list stays the VIN's.
    virtual const CEventResponseList* GetEventResponses(const CVOMEvent& event) = 0;
    // Owning VIN: accept a response of the transaction; nonzero accepted.
    virtual int32_t StartResponse(const CResponse& response) = 0;
    // A response was accepted; mask is the transaction's group mask.
    virtual void ResponseStarted(const CResponse& response, int32_t mask) = 0;
    // Owning VIN: play an accepted response now. Nonzero when it had accepted it; it then
    // announces the start through CVOM::NotifyResponsePlaying and later reports the end through
    // CVOM::ResponseCompleted (unless the manager cancels or completes it first).
    virtual int32_t StartorCompleteResponse(int32_t responseId, const CVOMEvent& event) = 0;
    // A response of VIN `vinId` began to play; mask and sequence are the transaction's played ones.
    virtual void ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) = 0;
    // A response of VIN `vinId` (0 when the manager found none) completed.
    virtual void ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) = 0;
    // At least one response of a transaction was accepted; the manager passes on the answer of the
    // last VIN asked.
    virtual int32_t TransactionStarted() = 0;
    // A click activation carried this prerequisite event (its class raised by 100), or the
    // suspended transaction became current again.
    virtual void ResponseActivated(const CVOMEvent& event, int32_t mask, int32_t sequence) = 0;
    // Owning VIN: play the click response now; returns it (still the VIN's) or null.
    virtual const CResponse* ActivateResponse() = 0;

    // Owning VIN: the manager cancels or completes one of its responses.
    virtual int32_t CancelActivation(int32_t responseId) = 0;        // accepted, not yet playing
    virtual int32_t CancelResponse(int32_t responseId) = 0;          // playing: cut short, unreported
    virtual void CancelRandomResponse(int32_t responseId) = 0;       // an idle action
    virtual void CompleteResponse(int32_t responseId) = 0;           // never accepted: final state now
    virtual void CompleteInProgressResponse(int32_t responseId) = 0; // playing: end now, unreported
    virtual void CompleteActivatedResponse(int32_t responseId) = 0;  // accepted: drop it, final state

    // The board resumed after a pause: new due times for the idle actions.
    virtual void ResumeRandomActions() = 0;
    // The board position changed: choose the click response again.
    virtual void ResetClickResponse() = 0;

protected:
    CVIN() = default;
};
