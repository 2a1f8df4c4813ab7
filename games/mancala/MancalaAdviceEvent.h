#pragma once
// The teaching event the Mancala advisor raises: kind 8, class Game, with the pits the characters
// and the highlighter point at (the first and the second set) and a value (the video id of the
// rule that raised it; for event 42 the real-world video to offer).

#include <cstdint>
#include <memory>
#include <set>

#include "engine/foundation/Notifier.h"
#include "entities/VOMEvent.h"

using TMancalaPitSet = std::set<int16_t>;

class TMancalaAdviceEvent : public CVOMEvent {
public:
    // The empty advice: no event (kNilEvent), no pits, value 0.
    TMancalaAdviceEvent() : CVOMEvent(kEventKindMancalaAdvice, kNilEvent, kEventClassGame) {}
    TMancalaAdviceEvent(int32_t id, int32_t value, const TMancalaPitSet& first, const TMancalaPitSet& second)
            : CVOMEvent(kEventKindMancalaAdvice, id, kEventClassGame), mFirst(first), mSecond(second), mValue(value) {}
    TMancalaAdviceEvent(const TMancalaAdviceEvent&) = default;
    TMancalaAdviceEvent& operator=(const TMancalaAdviceEvent&) = default;

    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TMancalaAdviceEvent>(*this); }

    TMancalaPitSet mFirst;
    TMancalaPitSet mSecond;
    int32_t mValue = 0;
};

using TMancalaAdviceNotifier = TNotifierOf<const TMancalaAdviceEvent*>;
using TMancalaAdviceListener = TListenerOf<const TMancalaAdviceEvent*>;
