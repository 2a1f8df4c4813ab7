/*
 * Steps the front animation up to a given time, collects the cel states and sounds of the whole
 * step and applies them once at the end. A cel therefore shows just its last state, however many
 * frames were due. Client calls in the loop can re-enter or delete the player, so mAlive and
 * mSteps are checked after each one before any member is touched.
 */
#include "engine/animation/AnimationPlayer.h"

#include <algorithm>
#include <vector>

#include "platform/base/Clock.h"

TAnimationPlayer::TAnimationPlayer(Client& client) : mClient(client), mTicketA(NewPoolTicket()), mTicketB(NewPoolTicket()) {}

TAnimationPlayer::~TAnimationPlayer() {
    mQueue.clear();
    SilencePoolSound(mTicketA);
    SilencePoolSound(mTicketB);
}

TAnimation& TAnimationPlayer::Append(std::unique_ptr<TAnimation> animation) {
    mQueue.push_back(std::move(animation));
    return *mQueue.back();
}

std::optional<int32_t> TAnimationPlayer::Advance(int32_t now, int32_t wake) {
    const int32_t slots = std::min(mClient.CelSlots(), kAnimMaxCels);
    if (slots <= 0)
        return wake;
    const uint32_t step = ++mSteps;
    const std::weak_ptr<int> alive = mAlive;
    // True when a Notify deleted the player or ran a step of its own.
    const auto interrupted = [&] { return alive.expired() || mSteps != step; };
    // Animations that ended in this step; owned here, so they go even when the step is cut off.
    std::vector<std::unique_ptr<TAnimation>> ended;

    TCelState states[kAnimMaxCels];
    int32_t soundA = 0, soundB = 0;
    int32_t next = mQueue.empty() ? int32_t(timeGetTime()) : wake;
    std::vector<int32_t> events;
    TAnimation* r = Front();
    while (r && TimeReached(now, next)) {
        events.clear();
        r->Advance(next, now, slots, states, soundA, soundB, events);
        for (const int32_t code : events) {
            mClient.NotifyClient(code);
            if (interrupted())
                return std::nullopt;
        }
        if (!r->IsFinished())
            continue;
        // An animation counts as finished once its last frame is shown, before that frame's
        // duration has passed; next still carries the duration and delays the following animation.
        // While a sound holds it back it stays at the front, and its Advance finds no more frames
        // to play.
        if (soundA != 0 || soundB != 0 || IsPoolSoundPlaying(mTicketA) || IsPoolSoundPlaying(mTicketB)) {
            if (now != kTimeNever)
                break;
            SilencePoolSound(mTicketA);
            SilencePoolSound(mTicketB);
            soundA = soundB = 0;
        }
        ended.push_back(std::move(mQueue.front()));
        // Removed before the notice, so the client sees the queue without it and a nested step
        // cannot end it twice.
        mQueue.pop_front();
        mClient.NotifyClient(-10);
        if (interrupted())
            return std::nullopt;
        r = Front();
    }

    for (int32_t slot = 0; slot < slots; ++slot)
        if (states[slot].visible)
            mClient.ShowCel(slot, states[slot].pictureId, states[slot].x, states[slot].y);

    if (now != kTimeNever && (soundA != 0 || soundB != 0)) {
        const uint32_t started = timeGetTime();
        if (soundA != 0) {
            SilencePoolSound(mTicketA);
            PlayPoolSoundFor(mTicketA, soundA, false);
        }
        if (soundB != 0) {
            SilencePoolSound(mTicketB);
            PlayPoolSoundFor(mTicketB, soundB, false);
        }
        // Starting the sounds took time the frame should not lose.
        next = int32_t(uint32_t(next) + (timeGetTime() - started));
    }

    // Freed only after the cels are shown and the sounds started, because the loaders of an ended
    // animation may hold the pins on them.
    ended.clear();
    if (mQueue.empty())
        next = int32_t(timeGetTime());
    return next;
}
