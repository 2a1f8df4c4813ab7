/*
 * Turns a busy or idle code into one time-stamped line on the Events trace channel; a null pointer
 * is dropped before the code is read, and repeated codes are traced again.
 */
#include "entities/VOMBusyTraceObserver.h"

#include "entities/VIN.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

void CVOMBusyTraceObserver::Notify(const int32_t* state) {
    if (state == nullptr) {
        return;
    }
    if (*state == kVOMStateBusy) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "Computer Players NO PLAY (VOM active) : %06i",
                               static_cast<int>(timeGetTime()));
    } else if (*state == kVOMStateIdle) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "Computer Players PLAY (VOM inactive) : %06i",
                               static_cast<int>(timeGetTime()));
    }
}
