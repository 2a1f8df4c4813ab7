#pragma once
// A sprite that plays a step script (StepScript.h) from the animation layer's tick. Owners start a
// script with ClearSteps and a series of AddStep (the first wakes the sprite), stop it with
// FastForward or Sleep, and follow it through Notify: kScriptEndedNotice at the first due tick
// after the last step, kItemWokenNotice and kItemAsleepNotice as the item wakes and sleeps. The
// moving pieces, seeds and stones of the games are scripted sprites. Main thread only.

#include <cstdint>

#include "engine/stage/StageItem.h"
#include "engine/stage/StepScript.h"

class TScriptedSprite : public TSprite, public TScriptTarget {
public:
    // On the layer (may be null) at (x, y) showing the picture; asleep until a step is added. The
    // script takes a sound ticket.
    TScriptedSprite(TBitmapLayer* layer, int32_t x, int32_t y, int32_t pictureId);
    // Deletes the steps it still holds.
    ~TScriptedSprite() override;

    // The script's Run.
    void Run() override;
    // When awake, silences the sprite's sound first; then the item's sleep.
    void Sleep() override;

    bool IsRunning() const { return mScript.IsRunning(); }
    void FastForward() { mScript.FastForward(); }
    void AddStep(TScriptStep* step) { mScript.AddStep(step); }
    int32_t RunNextStep() { return mScript.RunNextStep(); }
    void SetStepIndex(int32_t index) { mScript.SetStepIndex(index); }
    void JumpToEnd() { mScript.JumpToEnd(); }
    int32_t FindStep(const TScriptStep* step) const { return mScript.FindStep(step); }
    void ClearSteps() { mScript.ClearSteps(); }
    TStepScript& Script() { return mScript; }

    // What the script does to the sprite: the stage item's and the sprite's own operations.
    bool IsAsleep() const override { return TStageItem::IsAsleep(); }
    uint32_t WakeTime() const override { return TStageItem::WakeTime(); }
    void WakeAfter(int32_t ms) override { TSprite::WakeAfter(ms); }
    void Wake() override { TSprite::Wake(); }
    void FallAsleep() override { TStageItem::FallAsleep(); }
    void Notify(int32_t code) override { TSprite::Notify(code); }
    void MoveTo(int32_t x, int32_t y) override { TSprite::MoveTo(x, y); }
    void SetPicture(int32_t id) override { TSprite::SetPicture(id); }
    void SetPictureAt(int32_t id, int32_t x, int32_t y) override { TSprite::SetPictureAt(id, x, y); }

private:
    TStepScript mScript;
};
