/*
 * Copies events by concrete type and keeps the copies in an owning queue. Push clones the caller's
 * event through the virtual Clone, applies the class policy and appends; Pop gives the front clone
 * away, while Front and At only lend one. The list stores raw pointers, so a removal must either
 * delete the event or hand it over.
 */
#include "entities/VOMEvent.h"

#include "platform/base/DebugPrint.h"

CVOMEvent::CVOMEvent() : mKind(kEventKindDefault), mId(kNilEvent), mClass(kEventClassGame) {}

CVOMEvent::CVOMEvent(int32_t kind, int32_t id, int32_t eventClass) : mKind(kind), mId(id), mClass(eventClass) {}

std::unique_ptr<CVOMEvent> CVOMEvent::Clone() const { return nullptr; }

std::unique_ptr<CVOMEvent> CVOMPlainEvent::Clone() const { return std::make_unique<CVOMPlainEvent>(*this); }

std::unique_ptr<CVOMEvent> CVOMTimerEvent::Clone() const { return std::make_unique<CVOMTimerEvent>(*this); }

CVOMPayloadEvent::CVOMPayloadEvent(int32_t id, int32_t eventClass, std::unique_ptr<TGameMsg> payload)
        : CVOMEvent(kEventKindPayload, id, eventClass), mPayload(std::move(payload)) {}

std::unique_ptr<CVOMEvent> CVOMPayloadEvent::Clone() const {
    return std::make_unique<CVOMPayloadEvent>(mId, mClass, ClonePayload());
}

CVOMEventQueue::~CVOMEventQueue() { Clear(); }

bool CVOMEventQueue::Push(const CVOMEvent& event) {
    std::unique_ptr<CVOMEvent> clone = event.Clone();
    if (!clone) {
        platform::DebugPrintOn(platform::TraceChannel::Events,
                               "CVOMEventQueue::Push: event %d of kind %d has no copy; not queued", event.mId, event.mKind);
        return false;
    }
    // Trims from the tail and stops at the last Special event: pushing a Clock event on Special,
    // Clock, Game leaves Special, Clock. Other classes are simply appended.
    if (clone->mClass == kEventClassSpecial || clone->mClass == kEventClassClock) {
        while (!mEvents.IsEmpty() && mEvents.Last()->value->mClass != kEventClassSpecial) {
            delete mEvents.Last()->value;
            mEvents.RemoveLast();
        }
    }
    // Appended before the release, so the clone still has an owner if the append throws.
    mEvents.Append(clone.get());
    clone.release(); // the queue owns it now
    return true;
}

std::unique_ptr<CVOMEvent> CVOMEventQueue::Pop() {
    if (mEvents.IsEmpty()) {
        return nullptr;
    }
    // Ownership is taken before the node goes, since removing the node leaves the event itself
    // alive.
    std::unique_ptr<CVOMEvent> event(mEvents.Head()->value);
    mEvents.RemoveFirst();
    return event;
}

CVOMEvent* CVOMEventQueue::Front() const { return mEvents.IsEmpty() ? nullptr : mEvents.Head()->value; }

bool CVOMEventQueue::ContainsClass(int32_t eventClass) const {
    for (CVOMEvent* event : mEvents) {
        if (event->mClass == eventClass) {
            return true;
        }
    }
    return false;
}

void CVOMEventQueue::Clear() {
    while (!mEvents.IsEmpty()) {
        delete mEvents.Head()->value;
        mEvents.RemoveFirst();
    }
}

const CVOMEvent* CVOMEventQueue::At(int32_t index) const {
    auto* node = mEvents.NodeAt(index);
    return node ? node->value : nullptr;
}
