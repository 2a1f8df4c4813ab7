/*
 * Moves a group of cel sprites as one stage item and lets a TAnimationPlayer choose their
 * pictures. Run passes each tick to Advance, which hands the player the stored wake time and
 * stores the one it returns; the player answers through ShowCel and Notify. mRestart, set by Wake
 * or Play, makes the next Run count from the current time. Play may add cels, while SetCelCount
 * does nothing unless the queue is empty, so queued animations keep their slots.
 */
#include "engine/animation/AnimatedSprite.h"

#include <algorithm>

#include "engine/foundation/ResourceLibrary.h"
#include "engine/stage/Layer.h"
#include "platform/base/Clock.h"

TAnimatedSprite::TAnimatedSprite(TBitmapLayer* layer, int32_t celCount)
        : TStageItem(layer), mPlayer(std::make_unique<TAnimationPlayer>(static_cast<Client&>(*this))) {
    SetCelCount(celCount);
}

TAnimatedSprite::~TAnimatedSprite() {
    mCels.clear();
    mPlayer.reset();
}

void TAnimatedSprite::AddCels(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto cel = std::make_unique<TSprite>(nullptr);
        // A new cel starts at the sprite's position, since MoveBy later shifts cels by distance
        // only.
        cel->MoveTo(mPosition.x, mPosition.y);
        cel->AttachTo(Layer(), false);
        mCels.push_back(std::move(cel));
    }
    OnRestacked(nullptr);
}

void TAnimatedSprite::SetCelCount(int32_t n) {
    if (!mPlayer->IsEmpty())
        return;
    n = std::clamp(n, 1, kAnimMaxCels);
    if (n > CelCount())
        AddCels(n - CelCount());
    while (CelCount() > n)
        mCels.pop_back();
}

void TAnimatedSprite::OnRestacked(TStageItem* neighbour) {
    TBitmapLayer* layer = Layer();
    if (!layer || mCels.empty() || neighbour == mCels.front().get())
        return;
    // Builds a chain: with three cels, cel 2 goes after the sprite, cel 1 after cel 2, cel 0 after
    // cel 1 and the sprite last, giving the order 2, 1, 0, sprite.
    TStageItem* previous = this;
    for (auto it = mCels.rbegin(); it != mCels.rend(); ++it) {
        layer->MoveItemAfter(it->get(), previous);
        previous = it->get();
    }
    // Tells this sprite again, with the first cel as neighbour, which ends the restacking.
    layer->MoveItemAfter(this, mCels.front().get());
}

bool TAnimatedSprite::HitTest(int32_t x, int32_t y) {
    for (const auto& cel : mCels)
        if (cel->HitTest(x, y))
            return true;
    return false;
}

void TAnimatedSprite::Wake() {
    // Asked before the base call ends the sleep; waking a sprite that is already awake leaves its
    // timing alone.
    if (IsAsleep())
        mRestart = true;
    TStageItem::Wake();
}

void TAnimatedSprite::Run() {
    if (mPlayer->IsEmpty()) {
        FallAsleep();
        Notify(kQueueEndedNotice);
        return;
    }
    if (mRestart) {
        // Time spent asleep is dropped. Otherwise a sprite that slept 5000 ms amid 100 ms frames
        // would rush through about 50 of them in one step.
        SetWakeTime(timeGetTime());
        mRestart = false;
    }
    Advance(int32_t(timeGetTime()));
}

void TAnimatedSprite::Stop() {
    if (!IsAsleep())
        Advance(kTimeNever);
    Sleep();
}

bool TAnimatedSprite::IsIdle() const { return IsAsleep(); }

void TAnimatedSprite::MoveBy(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0)
        return;
    for (const auto& cel : mCels)
        cel->MoveBy(dx, dy);
    mPosition = {mPosition.x + dx, mPosition.y + dy};
}

void TAnimatedSprite::MoveTo(int32_t x, int32_t y) {
    if (x == mPosition.x && y == mPosition.y)
        return;
    MoveBy(x - mPosition.x, y - mPosition.y);
}

void TAnimatedSprite::Play(std::unique_ptr<TAnimation> animation, bool prepare) {
    TAnimation& added = mPlayer->Append(std::move(animation));
    // The cels grow before Prepare, which may throw and leave the animation queued.
    if (added.CelCount() > CelCount())
        AddCels(added.CelCount() - CelCount());
    if (prepare)
        added.Prepare();
    if (mPlayer->Count() == 1 && !IsAsleep())
        mRestart = true;
}

void TAnimatedSprite::LoadAnimation(uint32_t type, int32_t id, bool prepare) {
    std::unique_ptr<TAnimation> animation;
    {
        std::unique_ptr<TResourceHandle> handle(OpenResource(type, id));
        char name[24];
        animation = std::make_unique<TAnimation>(*handle, DescribeIdentity(type, id, name));
        animation->SetResourceId(id);
    }
    Play(std::move(animation), prepare);
}

void TAnimatedSprite::Advance(int32_t now) {
    // The player reports nothing when a Notify cut the step off: the sprite may be gone then.
    if (const auto next = mPlayer->Advance(now, int32_t(WakeTime())))
        SetWakeTime(uint32_t(*next));
}

void TAnimatedSprite::ShowCel(int32_t slot, int32_t pictureId, int32_t x, int32_t y) {
    mCels[size_t(slot)]->SetPictureAt(pictureId, mPosition.x + x, mPosition.y + y);
}
