/*
 * Plays a list of steps on a target, such as moves, pictures, sounds, delays and loops. Run
 * executes steps while the target is due and each returns nonzero; a zero ends the pass, and the
 * next Run goes on from the stored index. FastForward runs the rest regardless of time. The script
 * owns its steps and keeps finished ones until the list is cleared, because a loop may go back to
 * them.
 */
#include "engine/stage/StepScript.h"

#include <utility>

#include "platform/base/Clock.h"

namespace {

TScriptSoundService* gScriptSounds = nullptr;

} // namespace

// Hands back the previous service, so a caller can restore it later.
TScriptSoundService* SetScriptSoundService(TScriptSoundService* service) { return std::exchange(gScriptSounds, service); }

TScriptSoundService* ScriptSoundService() { return gScriptSounds; }

// --- TStepScript ------------------------------------------------------------------------------

TStepScript::TStepScript(TScriptTarget& target)
        : mTarget(target), mTicket(gScriptSounds ? gScriptSounds->NewTicket() : -1),
          mSteps(new TScriptStep*[kInitialCapacity]()) {}

TStepScript::~TStepScript() {
    for (int32_t i = 0; i < mCount; ++i)
        delete mSteps[size_t(i)];
}

void TStepScript::PlaySound(int32_t soundId) {
    if (gScriptSounds) {
        gScriptSounds->Silence(mTicket);
        gScriptSounds->Play(mTicket, soundId);
    }
}

void TStepScript::SilenceSound() {
    if (gScriptSounds)
        gScriptSounds->Silence(mTicket);
}

void TStepScript::SilenceIfAwake() {
    if (IsRunning())
        SilenceSound();
}

void TStepScript::Run() {
    // A script that runs out of steps is only emptied by that Run; the sleep and the end notice
    // come from the next Run, which lands here. A delay as the last step can therefore still pass
    // before the end is announced.
    if (mCount == 0) {
        mTarget.FallAsleep();
        mTarget.Notify(kScriptEndedNotice);
        return;
    }
    // Read once, so all steps of this pass are judged against the same time.
    const uint32_t now = timeGetTime();
    // Due as the layer sees it: awake and the wake-up time strictly past. A delay moves it on.
    const auto due = [&] { return !mTarget.IsAsleep() && int32_t(now - mTarget.WakeTime()) > 0; };
    int32_t finished = 1;
    while (mIndex < mCount && due() && finished)
        finished = RunNextStep();
    if (mIndex >= mCount)
        ClearSteps();
}

void TStepScript::FastForward() {
    if (!IsRunning())
        return;
    SilenceSound();
    mFastForward = 1;
    // Results are ignored here, so a step that returns 0 does not stop the run.
    while (mIndex < mCount)
        RunNextStep();
    mFastForward = 0;
    ClearSteps();
    // Skipped delay steps have still set wake-up times on the target; falling asleep overrides
    // them.
    mTarget.FallAsleep();
    mTarget.Notify(kItemAsleepNotice);
}

void TStepScript::AddStep(TScriptStep* step) {
    if (mCount == mCapacity) {
        std::unique_ptr<TScriptStep*[]> grown(new TScriptStep*[size_t(mCapacity + kGrowth)]());
        for (int32_t i = 0; i < mCount; ++i)
            grown[size_t(i)] = mSteps[size_t(i)];
        // Only the pointer array is replaced. RunNextStep holds its step in a local pointer, so a
        // step may add to its own script while it runs.
        mSteps = std::move(grown);
        mCapacity += kGrowth;
    }
    mSteps[size_t(mCount++)] = step;
    // The target was put to sleep when the script ran out, so it has to be woken for the new step
    // to run.
    mTarget.Wake();
}

int32_t TStepScript::RunNextStep() {
    if (mIndex >= mCount)
        return 0;
    // Index -1 stands before the first step and is passed without running anything, so the script
    // then continues with step 0.
    if (mIndex < 0) {
        ++mIndex;
        return 1;
    }
    // Passed before it runs: a loop step may set the index back to its mark.
    TScriptStep* step = mSteps[size_t(mIndex++)];
    // Counts nested calls, as a step may run its own script further. Steps retired meanwhile are
    // deleted only when the outermost Execute has returned or thrown.
    ++mExecuting;
    int32_t result;
    try {
        result = step->Execute(*this);
    } catch (...) {
        if (--mExecuting == 0)
            DeleteRetired();
        throw;
    }
    if (--mExecuting == 0)
        DeleteRetired();
    return result;
}

void TStepScript::SetStepIndex(int32_t index) {
    // An index equal to the count is allowed and means the end; anything outside the range is
    // ignored.
    if (index >= -1 && index <= mCount)
        mIndex = index;
}

void TStepScript::JumpToEnd() {
    if (mCount > 0)
        SetStepIndex(mCount);
}

int32_t TStepScript::FindStep(const TScriptStep* step) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mSteps[size_t(i)] == step)
            return i;
    return -1;
}

void TStepScript::ClearSteps() {
    for (int32_t i = 0; i < mCount; ++i) {
        TScriptStep*& entry = mSteps[size_t(i)];
        // A step that clears its own script must not be deleted under its own Execute.
        if (mExecuting)
            mRetired.emplace_back(entry);
        else
            delete entry;
        entry = nullptr;
    }
    mCount = 0;
    // With count and index both 0, the loop in Run stops after a step that clears its script, and
    // steps added later start from the beginning.
    mIndex = 0;
    if (mCapacity > kInitialCapacity) {
        mSteps.reset(new TScriptStep*[kInitialCapacity]());
        mCapacity = kInitialCapacity;
    }
}

void TStepScript::DeleteRetired() { mRetired.clear(); }

// --- Simple steps -----------------------------------------------------------------------------

int32_t TDelayStep::Execute(TStepScript& script) {
    script.Target().WakeAfter(mDelay);
    return 0;
}

int32_t TSetPictureStep::Execute(TStepScript& script) {
    script.Target().SetPicture(mPictureId);
    return 1;
}

int32_t TMoveToStep::Execute(TStepScript& script) {
    script.Target().MoveTo(mX, mY);
    return 1;
}

int32_t TSetPictureAtStep::Execute(TStepScript& script) {
    script.Target().SetPictureAt(mPictureId, mX, mY);
    return 1;
}

int32_t TPlaySoundStep::Execute(TStepScript& script) {
    if (!script.IsFastForwarding())
        script.PlaySound(mSoundId);
    // Ends the pass, so the following step waits for the next Run.
    return 0;
}

int32_t THideStep::Execute(TStepScript& script) {
    // Hidden by position alone: the picture stays set, and a later move brings the sprite back.
    script.Target().MoveTo(20000, 20000);
    return 1;
}

TFrameCycleStep::TFrameCycleStep(int32_t first, int32_t last, int32_t soundId, int32_t periodMs, int32_t loopSound)
        : mFirst(first), mLast(last), mPeriod(periodMs), mSoundId(soundId), mLoopSound(loopSound) {
    // One step before first in the counting direction, so that the first frame shown is first.
    mCurrent = CountsUp() ? int32_t(uint32_t(first) - 1) : int32_t(uint32_t(first) + 1);
    if (soundId && gScriptSounds)
        mSoundLength = gScriptSounds->SoundLength(soundId);
}

int32_t TFrameCycleStep::Execute(TStepScript& script) {
    const uint32_t now = timeGetTime();
    const bool sounds = mSoundId != 0 && !script.IsFastForwarding();
    // After a late tick only one frame is advanced, since the time of change becomes now; missed
    // periods are not caught up.
    if (now >= mLastChange + uint32_t(mPeriod)) {
        if (CountsUp()) {
            mCurrent = int32_t(uint32_t(mCurrent) + 1);
            // Counting up from 10 to 12, the start value is 9, the frames are 10, 11 and 12, and
            // 13 goes back to 10.
            if (uint32_t(mCurrent) > uint32_t(mLast))
                mCurrent = mFirst;
        } else {
            mCurrent = int32_t(uint32_t(mCurrent) - 1);
            if (uint32_t(mCurrent) < uint32_t(mLast))
                mCurrent = mFirst;
        }
        if (sounds && !mLoopSound)
            script.PlaySound(mSoundId);
        script.Target().SetPicture(mCurrent);
        mLastChange = now;
    }
    // A looping sound is restarted by its length, not by frame changes: 500 ms long and started at
    // 2000, it is due again at 2500.
    if (mLoopSound && now >= mLastSoundStart + mSoundLength) {
        if (sounds)
            script.PlaySound(mSoundId);
        mLastSoundStart = now;
    }
    // Lets the next step run in the same pass, whether or not the frame changed.
    return 1;
}

int32_t TLoopMarkStep::Execute(TStepScript&) { return 1; }

bool TLoopMarkStep::Expired(uint32_t now) {
    // The time starts at the first check, not when the step is built. With a duration of 1000
    // first checked at 5000, the expiry is 6000 and the loop ends from 6001 on.
    if (mExpiry == 0)
        mExpiry = now + uint32_t(mDuration);
    return mExpiry < now;
}

int32_t TLoopStep::Execute(TStepScript& script) {
    // Fast-forward runs no ticks: a loop waiting for its time would never end.
    if (script.IsFastForwarding() || mMark->Expired(timeGetTime())) {
        mMark->Reset();
        return 0;
    }
    script.SetStepIndex(script.FindStep(mMark));
    // Ending the pass limits the loop to one round per Run; otherwise a body of steps that return
    // 1 would spin inside a single Run until the time was up.
    return 0;
}
