/*
 * Holds commands back until the message loop drains them. Posting puts a heap-allocated call at
 * the head of one global list, and draining takes calls from the tail, so they run in posting
 * order. The list owns a call until it is taken out to be run, discarded or unlinked.
 */
#include "engine/stage/DeferredCall.h"

#include "engine/stage/Pane.h"
#include "platform/base/DebugPrint.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

TLinkedList<TDeferredCall*> gDeferredCalls;

namespace {

void TraceException(CException& exception) { platform::DebugPrint("deferred call failed: %s", exception.what()); }

TExceptionReportHook gReportHook = nullptr;

// Calls still queued at program exit are deleted without running.
struct TQueueCleanup {
    // The list is defined earlier in this file, so it is destroyed after this object and still
    // exists when the destructor empties it.
    ~TQueueCleanup() { DiscardDeferredCalls(); }
} gQueueCleanup;

void Report(CException& exception) { (gReportHook ? gReportHook : &TraceException)(exception); }

} // namespace

TExceptionReportHook SetDeferredCallReportHook(TExceptionReportHook hook) { return std::exchange(gReportHook, hook); }

// The handler must still exist when the call runs, since only null is checked; cancel the call
// before destroying its handler.
void TDeferredCommand::Run() {
    if (!mHandler)
        return;
    mHandler->RouteCommand(int32_t(mCommandId), 0);
}

void PostDeferredCommand(TCommandHandler* handler, uint32_t commandId) { (new TDeferredCommand(handler, commandId))->Post(); }

// The call must come from new and be posted once, because the drain deletes it.
void TDeferredCall::Post() { gDeferredCalls.Prepend(this); }

void RunDeferredCalls() {
    while (!gDeferredCalls.IsEmpty()) {
        // The oldest call stands last, since Post puts new calls at the head.
        std::unique_ptr<TDeferredCall> call(gDeferredCalls.Last()->value);
        // Unlinked before it runs, so a nested drain started by the call cannot run it a second
        // time.
        gDeferredCalls.RemoveLast();
        try {
            call->Run();
        } catch (CException& exception) {
            Report(exception);
        } catch (const std::exception& exception) {
            // The report hook accepts only a CException, so other exceptions are wrapped with
            // their text.
            CException wrapped(std::string("unexpected exception: ") + exception.what());
            Report(wrapped);
        } catch (...) {
            CException wrapped("unexpected exception of unknown type");
            Report(wrapped);
        }
    }
}

void DiscardDeferredCalls() {
    while (!gDeferredCalls.IsEmpty()) {
        TDeferredCall* call = gDeferredCalls.Last()->value;
        gDeferredCalls.RemoveLast();
        delete call;
    }
}

// Compares addresses without reading through call, so a pointer to a call that has already been
// deleted can be passed.
bool UnlinkDeferredCall(TDeferredCall* call) {
    auto* node = gDeferredCalls.Head();
    for (int32_t i = 0; node && i < gDeferredCalls.Count(); ++i, node = node->next) {
        if (node->value == call) {
            gDeferredCalls.RemoveAt(node);
            return true;
        }
    }
    return false;
}

void CancelDeferredCall(TDeferredCall* call) {
    if (UnlinkDeferredCall(call))
        delete call;
}
