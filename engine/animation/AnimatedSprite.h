#pragma once
// An animated sprite: a stage item that owns up to 32 cel sprites on its layer and plays a queue
// of 'ANIM' animations through them (AnimationPlayer.h), telling its owner through Notify about
// frame events (their positive codes), the end of each queued animation (-10), the end of the
// whole queue (-1, at the tick after the last animation ended; the sprite then sleeps without a
// -3), waking (-2) and being put to sleep (-3).
//
// The cels are sprites on the same layer with the attach flag clear: the layer neither hit-tests
// nor deletes them; clicks reach them through this item's HitTest. They stack in front of the
// sprite: cel K-1 in front, then ... cel 1, cel 0, then the sprite. Each shows its frame's
// picture at the sprite's position plus the cel's offset. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/stage/StageItem.h"

inline constexpr int32_t kQueueEndedNotice = -1;
inline constexpr int32_t kAnimationEndedNotice = -10;

class TAnimatedSprite : public TStageItem, private TAnimationPlayer::Client {
public:
    // A stage item on the layer (attach flag set) at (0, 0), asleep, with two fresh pool tickets
    // and `celCount` cels (clamped to 1..32).
    TAnimatedSprite(TBitmapLayer* layer, int32_t celCount);
    // Deletes the cels and every queued animation, silences both tickets, leaves the layer.
    ~TAnimatedSprite() override;

    // Plays the frames due now; with an empty queue it falls asleep and reports -1.
    void Run() override;
    // When asleep: the next run starts the clock from its own time; then wakes (-2).
    void Wake() override;
    // True when any cel is hit.
    bool HitTest(int32_t x, int32_t y) override;
    // Keeps the cels stacked in front of the sprite.
    void OnRestacked(TStageItem* neighbour) override;

    // When awake: every queued animation to its end at once, without sounds (its events and -10s
    // are still reported); then sleeps (-3).
    virtual void Stop();
    virtual bool IsIdle() const;
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void MoveTo(int32_t x, int32_t y);
    // Appends to the queue (taking ownership), adds cels when the animation has more, prepares it
    // now when asked (its exception passes on; the animation stays queued). Start with Wake.
    virtual void Play(std::unique_ptr<TAnimation> animation, bool prepare);
    // Ignored while animations are queued; clamped to 1..32; cels are added, or deleted from the
    // last.
    virtual void SetCelCount(int32_t n);
    // Steps the queue to `now` (kTimeNever: everything to its end, without sounds) and sets the
    // wake-up time for the next frame.
    virtual void Advance(int32_t now);

    // Opens (type, id) through the libraries, reads it and plays it. The resource's exceptions
    // reach the caller; nothing is queued then.
    void LoadAnimation(uint32_t type, int32_t id, bool prepare);

    TPoint Position() const { return mPosition; }
    int32_t CelCount() const { return int32_t(mCels.size()); }
    TSprite& Cel(int32_t i) const { return *mCels.at(size_t(i)); }
    size_t QueuedCount() const { return mPlayer->Count(); }
    // The animation playing now, or null.
    const TAnimation* Playing() const { return mPlayer->Front(); }
    const TSoundPoolTicket& TicketA() const { return mPlayer->TicketA(); }
    const TSoundPoolTicket& TicketB() const { return mPlayer->TicketB(); }

private:
    int32_t CelSlots() const override { return CelCount(); }
    void ShowCel(int32_t slot, int32_t pictureId, int32_t x, int32_t y) override;
    void NotifyClient(int32_t code) override { Notify(code); }
    void AddCels(int32_t count);

    TPoint mPosition;
    std::vector<std::unique_ptr<TSprite>> mCels;
    std::unique_ptr<TAnimationPlayer> mPlayer; // the queue and the two tickets
    bool mRestart = true;
};
