#pragma once
// The current board as the VINs see it: while it answers that idle actions are blocked, no VIN
// starts one. The board-game framework's board derives from this and registers itself for its
// lifetime. With no board registered, idle actions count as blocked.

#include "platform/base/Seam.h"

#include <cstdint>

class TBoardLink {
public:
    virtual ~TBoardLink() = default;
    // Nonzero while no idle action may start.
    virtual int32_t RandomActionsBlocked() = 0;
};

// The current board, or null.
TBoardLink* CurrentBoardLink();
// Registers (or, with null, clears) the current board, not owned. Returns the previous one.
TBoardLink* SetCurrentBoardLink(TBoardLink* board);
using ScopedBoardLink = platform::ScopedSeam<&SetCurrentBoardLink>;
