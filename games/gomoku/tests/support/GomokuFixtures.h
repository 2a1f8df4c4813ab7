#pragma once
// Positions for the Gomoku tests, drawn as rows of text: 'X' a stone of side 1, 'O' of side 2,
// '.' empty; row y is the y-th string, column x its x-th character. The board is as wide as there
// are rows.

#include <cstdint>
#include <string>
#include <vector>

#include "games/gomoku/GomokuPosition.h"

class TFixturePosition : public TGomokuPosition {
public:
    // The side to move defaults to the one the stone counts call for (side 1 when they are equal).
    explicit TFixturePosition(const std::vector<std::string>& rows, int32_t sideToMove = 0);
    // An empty board of that size, side 1 to move.
    static TFixturePosition Empty(int32_t size);

    // Puts a stone (0 to clear) without rules, keeping the stone counts in step.
    void Put(int32_t x, int32_t y, int32_t colour);
    void ForceState(int32_t state) { mState = state; }
};

// The position drawn back as rows, for failure messages.
std::string DrawPosition(const TGomokuPosition& position);

// Records every message a position announces.
class TMessageLog : public TListenerOf<TGomokuGameMsg> {
public:
    explicit TMessageLog(TGomokuPosition& position) { position.Notifier().Add(this); }
    void Notify(TGomokuGameMsg message) override { messages.push_back(message); }
    std::vector<TGomokuGameMsg> messages;
};
