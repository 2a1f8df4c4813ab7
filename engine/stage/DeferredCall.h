#pragma once
// Deferred calls: small objects queued from anywhere and run from the message loop at the start of
// the next message, so that a command is carried out after the code that issued it has returned.
// Main thread only.

#include "engine/foundation/LinkedList.h"
#include "platform/Exceptions.h"

#include <cstdint>

class TDeferredCall {
public:
    TDeferredCall() = default;
    TDeferredCall(const TDeferredCall&) = delete;
    TDeferredCall& operator=(const TDeferredCall&) = delete;
    virtual void Run() = 0;
    // Queues the call; the queue owns it until it has run.
    virtual void Post();
    virtual ~TDeferredCall() = default;
};

// The one queue; the newest call stands at the head.
extern TLinkedList<TDeferredCall*> gDeferredCalls;

// Runs and deletes every queued call, oldest first; calls posted meanwhile run in the same drain.
// Every exception a call raises is handed to the report hook; the call is deleted either way.
void RunDeferredCalls();
// Deletes the queued calls without running them (program exit).
void DiscardDeferredCalls();

// Where exceptions escaping a deferred call are reported; the application installs its own.
// The default traces the exception. Returns the previous hook.
using TExceptionReportHook = void (*)(CException& exception);
TExceptionReportHook SetDeferredCallReportHook(TExceptionReportHook hook);
