#pragma once
// Deferred calls: small objects queued from anywhere and run from the message loop at the start of
// the next message, so that a command is carried out after the code that issued it has returned.
// Main thread only.

#include "engine/foundation/LinkedList.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Seam.h"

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

class TCommandHandler;

// Routes a command to a handler once the current message has been handled.
class TDeferredCommand : public TDeferredCall {
public:
    // handler may be null: the call then does nothing.
    TDeferredCommand(TCommandHandler* handler, uint32_t commandId) : mHandler(handler), mCommandId(commandId) {}
    // The handler's RouteCommand(command id, 0): up its chain of handlers and, when nobody takes
    // it, to its host's view window.
    void Run() override;
    TCommandHandler* Handler() const { return mHandler; }
    uint32_t CommandId() const { return mCommandId; }

private:
    TCommandHandler* mHandler; // not owned
    uint32_t mCommandId;
};

// Makes a TDeferredCommand and posts it.
void PostDeferredCommand(TCommandHandler* handler, uint32_t commandId);

// The one queue; the newest call stands at the head.
extern TLinkedList<TDeferredCall*> gDeferredCalls;

// Runs and deletes every queued call, oldest first; calls posted meanwhile run in the same drain.
// Every exception a call raises is handed to the report hook; the call is deleted either way.
void RunDeferredCalls();
// Deletes the queued calls without running them (program exit).
void DiscardDeferredCalls();
// Takes a queued call out of the queue without running or deleting it; false when it is not queued
// (it runs now, or has run).
bool UnlinkDeferredCall(TDeferredCall* call);
// Takes a queued call out of the queue and deletes it; a call not queued is left alone.
void CancelDeferredCall(TDeferredCall* call);

// Where exceptions escaping a deferred call are reported; the engine application installs its own
// (EngineHost.h). Null: the exception is traced. Returns the previous hook.
using TExceptionReportHook = void (*)(CException& exception);
TExceptionReportHook SetDeferredCallReportHook(TExceptionReportHook hook);
using ScopedDeferredCallReportHook = platform::ScopedSeam<&SetDeferredCallReportHook>;
