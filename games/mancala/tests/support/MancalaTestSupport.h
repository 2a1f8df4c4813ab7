#pragma once
// Small fixtures shared by the Mancala tests: a listener that records every message, position
// set-up in one line, a move played through all its steps, and a clock that moves on by itself.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "games/mancala/MancalaPosition.h"
#include "platform/base/Clock.h"

namespace mancala_test {

using Counts = std::array<int32_t, kMancalaBoardLocations>;

// Records each message; an optional hook runs inside the notification (re-entry tests).
class RecordingListener : public TMancalaMsgListener {
public:
    void Notify(TMancalaGameMsg message) override {
        messages.push_back(message);
        if (hook)
            hook(message);
    }
    std::vector<TMancalaGameMsg> messages;
    std::function<void(const TMancalaGameMsg&)> hook;
};

// Pits 0-5, store 6, pits 7-12, store 13.
inline Counts MakeCounts(std::initializer_list<int32_t> values) {
    Counts counts{};
    int32_t i = 0;
    for (int32_t v : values)
        counts[i++] = v;
    return counts;
}

// A position with these counts, with the given side to move.
inline TMancalaPosition At(const Counts& counts, int32_t state = 1) {
    TMancalaPosition position;
    position.SetUp(counts, state);
    return position;
}

inline Counts CountsOf(const TMancalaPosition& position) {
    Counts counts{};
    for (int32_t i = 0; i < kMancalaBoardLocations; ++i)
        counts[i] = position.Count(i);
    return counts;
}

inline int32_t Total(const TMancalaPosition& position) {
    int32_t total = 0;
    for (int32_t i = 0; i <= kMancalaHand; ++i)
        total += position.Count(i);
    return total;
}

// The board's way of playing a move: TryMove, then StepOnce until the sowing is over.
inline bool PlayMove(TMancalaPosition& position, int32_t pit, int32_t player) {
    if (!position.TryMove(TMancalaMove::Pit(pit), player))
        return false;
    for (int32_t guard = 0; position.State() == kMancalaDistributing && guard < 1000; ++guard)
        position.StepOnce();
    return true;
}

// Positions reached from the start by a few fixed openings with 3, 4 and 6 stones per pit: the
// search's signature test and its benchmark both use them, so their figures stay comparable.
inline std::vector<TMancalaPosition> OpeningPositions() {
    const std::vector<std::vector<int32_t>> openings = {
        {}, {2}, {2, 5, 10}, {0, 9, 1, 12, 4}, {3, 8, 2, 11, 5, 7, 0}, {1, 7, 4, 12, 0, 10, 2, 9, 5}};
    std::vector<TMancalaPosition> positions;
    for (int32_t stones : {3, 4, 6}) {
        for (const std::vector<int32_t>& opening : openings) {
            TMancalaPosition position;
            position.SetStonesPerPit(stones);
            position.NewGame();
            for (int32_t pit : opening) {
                const int32_t side = position.SideToMove();
                if (side == 0)
                    break;
                if (!PlayMove(position, pit, side)) {
                    // An opening pit that is not legal here: play the first legal one instead.
                    for (int32_t other = side == 1 ? 0 : 7; other < (side == 1 ? 6 : 13); ++other)
                        if (PlayMove(position, other, side))
                            break;
                }
            }
            if (position.SideToMove() != 0)
                positions.push_back(position);
        }
    }
    return positions;
}

// A clock that advances by `stepMs` on every reading, so a search's deadline arrives after a
// predictable amount of work. Installs itself for the scope.
class SteppingClock : public platform::ClockSource {
public:
    explicit SteppingClock(uint32_t startMs, uint32_t stepMs) : mNow(startMs), mStep(stepMs), mInstalled(this) {}
    SteppingClock(const SteppingClock&) = delete; // installed by address
    SteppingClock& operator=(const SteppingClock&) = delete;
    uint32_t NowMs() override {
        const uint32_t now = mNow;
        mNow += mStep;
        return now;
    }

private:
    uint32_t mNow;
    uint32_t mStep;
    platform::ScopedClockSource mInstalled;
};

} // namespace mancala_test
