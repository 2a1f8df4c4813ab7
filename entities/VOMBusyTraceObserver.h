#pragma once
// The busy notifier a board keeps passes on each busy-state code of the event manager (a pointer
// to the code); the computer-player drivers listen to it and move only while the manager is idle.
// This observer of the same notifier only traces the changes.

#include "engine/foundation/Notifier.h"

#include <cstdint>

// The notifier type of a board's busy state.
using TVOMStateNotifier = TNotifierOf<const int32_t*>;

class CVOMBusyTraceObserver : public TListenerOf<const int32_t*> {
public:
    // Traces "Computer Players NO PLAY (VOM active)" on 1 and "... PLAY (VOM inactive)" on 0, each
    // with the time; other codes are ignored.
    void Notify(const int32_t* state) override;
};
