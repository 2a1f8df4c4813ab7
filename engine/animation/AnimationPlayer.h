#pragma once
// The queue of animations an animated sprite plays, with the two pool tickets their sounds start
// on. The player steps the queue to a time, shows the cels through its client and tells the
// client about frame events (their positive codes) and the end of each queued animation (-10);
// the sprite around it does the rest (waking, sleeping, -1 when the queue has run empty).
//
// Sound gating: when an animation has shown its last frame while one of its sounds is still
// pending or playing on the player's tickets, the next animation waits (the sprite stays due and
// checks again on every tick) until the sounds have played out. Played to the end at once
// (now = INT_MAX), nothing waits: the tickets are silenced and pending sounds dropped.
//
// Re-entry: the client's Notify runs in the middle of a step. It may queue more animations (they
// play on in the same step when due), run a step of its own (a stop: the interrupted step ends at
// once and leaves the wake time to the inner one) or delete the player with its sprite (the
// interrupted step ends without touching either). Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "engine/animation/Animation.h"
#include "engine/media/SoundChannel.h"

class TAnimationPlayer {
public:
    // What the player drives.
    class Client {
    public:
        virtual ~Client() = default;
        // How many cel slots there are (the player uses at most 32).
        virtual int32_t CelSlots() const = 0;
        // Slot `slot` shows the picture at the offset (relative to the sprite's position).
        virtual void ShowCel(int32_t slot, int32_t pictureId, int32_t x, int32_t y) = 0;
        virtual void NotifyClient(int32_t code) = 0;
    };

    // Two fresh pool tickets; an empty queue.
    explicit TAnimationPlayer(Client& client);
    TAnimationPlayer(const TAnimationPlayer&) = delete; // its tickets and animations are its own
    TAnimationPlayer& operator=(const TAnimationPlayer&) = delete;
    // Deletes every queued animation and silences both tickets.
    ~TAnimationPlayer();

    // Takes the animation to the end of the queue; the queued animation it now is.
    TAnimation& Append(std::unique_ptr<TAnimation> animation);
    bool IsEmpty() const { return mQueue.empty(); }
    size_t Count() const { return mQueue.size(); }
    // The animation playing now, or null.
    TAnimation* Front() const { return mQueue.empty() ? nullptr : mQueue.front().get(); }

    // Steps the queue from `wake` (the sprite's wake time) to `now` and starts the sounds of the
    // frames shown; the wake time to set next (timeGetTime() once the queue is empty), or nothing
    // when a Notify interrupted the step.
    std::optional<int32_t> Advance(int32_t now, int32_t wake);

    const TSoundPoolTicket& TicketA() const { return mTicketA; }
    const TSoundPoolTicket& TicketB() const { return mTicketB; }

private:
    Client& mClient;
    std::list<std::unique_ptr<TAnimation>> mQueue;
    TSoundPoolTicket mTicketA;
    TSoundPoolTicket mTicketB;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0); // watched across Notify
    uint32_t mSteps = 0;                                    // counts steps, nested ones too
};
