#pragma once
// Small fixtures shared by the Mancala tests: a listener that records every message, position
// set-up in one line, a move played through all its steps, and a clock that moves on by itself.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "games/mancala/MancalaPosition.h"
#include "platform/Clock.h"

namespace mancala_test {

using Counts = std::array<int32_t, kMancalaBoardLocations>;

// Records each message; an optional hook runs inside the notification (re-entry tests).
class RecordingListener : public TMancalaMsgListener {
public:
    void Notify(TMancalaGameMsg message) override {
        messages.push_back(message);
        if (hook) hook(message);
    }
    std::vector<TMancalaGameMsg> messages;
    std::function<void(const TMancalaGameMsg&)> hook;
};

// Pits 0-5, store 6, pits 7-12, store 13.
inline Counts MakeCounts(std::initializer_list<int32_t> values) {
    Counts counts{};
    int32_t i = 0;
    for (int32_t v : values) counts[i++] = v;
    return counts;
}

inline Counts CountsOf(const TMancalaPosition& position) {
    Counts counts{};
    for (int32_t i = 0; i < kMancalaBoardLocations; ++i) counts[i] = position.Count(i);
    return counts;
}

inline int32_t Total(const TMancalaPosition& position) {
    int32_t total = 0;
    for (int32_t i = 0; i <= kMancalaHand; ++i) total += position.Count(i);
    return total;
}

// The board's way of playing a move: TryMove, then StepOnce until the sowing is over.
inline bool PlayMove(TMancalaPosition& position, int32_t pit, int32_t player) {
    if (!position.TryMove(TMancalaMove::Pit(pit), player)) return false;
    for (int32_t guard = 0; position.State() == kMancalaDistributing && guard < 1000; ++guard)
        position.StepOnce();
    return true;
}

// A clock that advances by `stepMs` on every reading, so a search's deadline arrives after a
// predictable amount of work. Installs itself for the scope.
class SteppingClock : public platform::ClockSource {
public:
    explicit SteppingClock(uint32_t startMs, uint32_t stepMs)
        : mNow(startMs), mStep(stepMs), mPrevious(platform::GetClockSource()) {
        platform::SetClockSource(this);
    }
    ~SteppingClock() override { platform::SetClockSource(mPrevious); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;
    uint32_t NowMs() override {
        const uint32_t now = mNow;
        mNow += mStep;
        return now;
    }

private:
    uint32_t mNow;
    uint32_t mStep;
    platform::ClockSource* mPrevious;
};

} // namespace mancala_test
