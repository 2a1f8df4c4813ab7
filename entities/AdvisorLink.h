#pragma once
// The one advisor of a game against the computer, as the transactions see it: when a response
// flagged for the advisor completes, the transaction's event is counted. The board-game framework's
// advisor derives from this and registers itself for its lifetime; two-player games have none.

#include "platform/base/Seam.h"

#include <cstdint>

class TAdvisorLink {
public:
    virtual ~TAdvisorLink() = default;
    // Counts one occurrence of the event for the user and overall.
    virtual void RecordEvent(int32_t eventId) = 0;
};

// The current advisor, or null when there is none.
TAdvisorLink* CurrentAdvisor();
// Registers (or, with null, clears) the current advisor, not owned; at most one exists at a time.
// Returns the previous one.
TAdvisorLink* SetCurrentAdvisor(TAdvisorLink* advisor);
using ScopedAdvisor = platform::ScopedSeam<&SetCurrentAdvisor>;
