#pragma once
// The event the coach and the board's mill announcement post: kind 4, class Game, an advice value
// and two lists of board points (at most 20 each) that the board's highlights show.

#include "entities/VOMEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

class T9mmAdviceEvent : public CVOMEvent {
public:
    static constexpr size_t kMaxPoints = 20;

    T9mmAdviceEvent(int32_t id, int32_t value) : CVOMEvent(kEventKind9mmAdvice, id, kEventClassGame), mValue(value) {}
    T9mmAdviceEvent(const T9mmAdviceEvent&) = default;

    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<T9mmAdviceEvent>(*this); }

    // Appends a point to the first or second list; a full list keeps what it holds.
    void AddPoint(int32_t point) { Add(mPoints, point); }
    void AddSecondPoint(int32_t point) { Add(mSecondPoints, point); }

    int32_t mValue;
    std::vector<int32_t> mPoints;
    std::vector<int32_t> mSecondPoints;

private:
    static void Add(std::vector<int32_t>& list, int32_t point) {
        if (list.size() < kMaxPoints)
            list.push_back(point);
    }
};
