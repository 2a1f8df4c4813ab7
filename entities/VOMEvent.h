#pragma once
// Events: what a game screen's characters and board answer. An event names what happened (id),
// which concrete record it is (kind) and its class, which decides how it competes with others:
// Special events run before everything, a Clock event pushes queued Game events aside, Game
// events wait their turn. The manager keeps clones in a queue with that class policy.

#include "engine/foundation/LinkedList.h"
#include "entities/EnumIds.h"
#include "entities/GameMsg.h"

#include <cstdint>
#include <memory>

// Event classes. A prerequisite event re-broadcast by CVOM::ActivateResponse has its class raised
// by kRaisedClassOffset (101, 102, 103).
enum : int32_t {
    kEventClassSpecial = 1,
    kEventClassClock = 2,
    kEventClassGame = 3,
    kRaisedClassOffset = 100,
};

// Event kinds (the concrete record type).
enum : int32_t {
    kEventKindDefault = 0,
    kEventKindPlain = 1,
    kEventKindTimer = 2,
    kEventKind9mmAdvice = 4,
    kEventKindGomokuAdvice = 6,
    kEventKindMancalaAdvice = 8,
    kEventKindPayload = 9,
};

// The id of the placeholder event a transaction makes when it is given none. It has no name.
inline constexpr int32_t kPlaceholderEventId = 2147483646;

class CVOMEvent {
public:
    // Kind 0, id kNilEvent, class Game: a placeholder that cannot be cloned.
    CVOMEvent();
    CVOMEvent(int32_t kind, int32_t id, int32_t eventClass);
    virtual ~CVOMEvent() = default;

    // A heap copy of the same concrete type with every field; the base has none and returns null.
    virtual std::unique_ptr<CVOMEvent> Clone() const;
    // The payload of a payload event; null for every other kind and for a payload event without one.
    virtual const TGameMsg* GetPayload() const { return nullptr; }

    int32_t mKind;
    int32_t mId;
    int32_t mClass;

protected:
    CVOMEvent(const CVOMEvent&) = default; // through Clone only
    CVOMEvent& operator=(const CVOMEvent&) = default;
};

// Kind 1: clicks, teachers, boards and the transactions' placeholder.
class CVOMPlainEvent : public CVOMEvent {
public:
    CVOMPlainEvent(int32_t id, int32_t eventClass) : CVOMEvent(kEventKindPlain, id, eventClass) {}
    CVOMPlainEvent(const CVOMPlainEvent&) = default;
    std::unique_ptr<CVOMEvent> Clone() const override;
};

// Kind 2: the teachers' idle timers.
class CVOMTimerEvent : public CVOMEvent {
public:
    CVOMTimerEvent(int32_t id, int32_t eventClass) : CVOMEvent(kEventKindTimer, id, eventClass) {}
    CVOMTimerEvent(const CVOMTimerEvent&) = default;
    std::unique_ptr<CVOMEvent> Clone() const override;
};

// Kind 9: an event that owns a game's move message. The plain form cannot copy a message it does
// not know the type of, so its clones carry none; the per-game forms below copy theirs.
class CVOMPayloadEvent : public CVOMEvent {
public:
    // Takes ownership of the payload (which may be null).
    CVOMPayloadEvent(int32_t id, int32_t eventClass, std::unique_ptr<TGameMsg> payload);
    CVOMPayloadEvent(const CVOMPayloadEvent&) = delete; // owns its payload; copy through Clone
    CVOMPayloadEvent& operator=(const CVOMPayloadEvent&) = delete;

    std::unique_ptr<CVOMEvent> Clone() const override;
    const TGameMsg* GetPayload() const override { return mPayload.get(); }
    // A new copy of the payload; null when the form cannot copy it or there is none.
    virtual std::unique_ptr<TGameMsg> ClonePayload() const { return nullptr; }

private:
    std::unique_ptr<TGameMsg> mPayload;
};

// The per-game payload event: its clones are of the same form with their own copy of the message.
// TMsg is the game's message class (derived from TGameMsg); it is complete wherever the game
// instantiates this.
template <class TMsg>
class TVOMGameMsgEvent : public CVOMPayloadEvent {
public:
    // Carries a copy of the message.
    TVOMGameMsgEvent(int32_t id, int32_t eventClass, const TMsg& message)
            : CVOMPayloadEvent(id, eventClass, std::make_unique<TMsg>(message)) {}
    TVOMGameMsgEvent(int32_t id, int32_t eventClass, std::unique_ptr<TMsg> message)
            : CVOMPayloadEvent(id, eventClass, std::move(message)) {}

    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TVOMGameMsgEvent>(mId, mClass, CopyMessage()); }
    std::unique_ptr<TGameMsg> ClonePayload() const override { return CopyMessage(); }
    // The message, or null when the event carries none.
    const TMsg* Message() const { return static_cast<const TMsg*>(GetPayload()); }

private:
    std::unique_ptr<TMsg> CopyMessage() const {
        const TMsg* message = Message();
        return message ? std::make_unique<TMsg>(*message) : nullptr;
    }
};

// The three games' forms; each game defines its message class.
class T9mmGameMsg;
class TMancalaGameMsg;
class TGomokuGameMsg;
using CVOM9mmMsgEvent = TVOMGameMsgEvent<T9mmGameMsg>;
using CVOMMancalaMsgEvent = TVOMGameMsgEvent<TMancalaGameMsg>;
using CVOMGomokuMsgEvent = TVOMGameMsgEvent<TGomokuGameMsg>;

// The manager's queue of owned event clones, oldest first. The queue always holds its Special
// events first and every other event behind them.
class CVOMEventQueue {
public:
    CVOMEventQueue() = default;
    CVOMEventQueue(const CVOMEventQueue&) = delete; // owns its events
    CVOMEventQueue& operator=(const CVOMEventQueue&) = delete;
    virtual ~CVOMEventQueue();

    // Queues a clone of the event; the caller keeps its own. A Special or Clock event first
    // discards every queued event behind the last Special one. An event that clones to nothing
    // is refused (false) and discards nothing.
    bool Push(const CVOMEvent& event);
    // Unlinks the oldest event and hands it over; null when the queue is empty.
    std::unique_ptr<CVOMEvent> Pop();
    // The oldest event, still owned by the queue; null when the queue is empty.
    CVOMEvent* Front() const;
    bool IsEmpty() const { return mEvents.IsEmpty(); }
    int32_t Count() const { return mEvents.Count(); }
    bool ContainsClass(int32_t eventClass) const;
    // Deletes every event.
    void Clear();
    // The event at a position (0 = oldest), still owned by the queue; null outside the queue.
    const CVOMEvent* At(int32_t index) const;

private:
    TLinkedList<CVOMEvent*> mEvents;
};
