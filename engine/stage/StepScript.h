#pragma once
// Step scripts: an ordered list of steps that a sprite plays from the animation layer's tick. A
// step either finishes at once and lets the next one run in the same tick, or yields, and the
// script goes on at a later tick on which the sprite is due. Waits, picture changes, moves,
// sounds, frame cycles and timed loops are steps; the games derive their own.
//
// The script acts on its sprite through TScriptTarget, the few stage-item and sprite operations it
// needs (TScriptedSprite gives them), and plays sounds through the script sound service (a seam
// the sound layer fills). Times are timeGetTime milliseconds, wake times compared across the
// counter's wrap as the stage items do. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/StageItem.h"
#include "platform/base/Seam.h"

// Told by a scripted sprite at the first due tick after its script's last step.
inline constexpr int32_t kScriptEndedNotice = -1;

// Where the sprite's sounds play: the sound layer's channel pool, by owner key.
class TScriptSoundService {
public:
    virtual ~TScriptSoundService() = default;
    // A new owner key from the pool's key counter.
    virtual int32_t NewTicket() = 0;
    // Stops what the key's channel plays, if it still owns one.
    virtual void Silence(int32_t ticket) = 0;
    // Plays the sound once on the key's channel. Taking a channel gives the owner a new key, which
    // is stored back into ticket.
    virtual void Play(int32_t& ticket, int32_t soundId) = 0;
    // The sound's length in ms; 0 when it cannot be read.
    virtual uint32_t SoundLength(int32_t soundId) = 0;
};

// Installs the service (not owned; null: scripts are silent, tickets are -1, lengths 0) and
// returns the previous one. The engine host installs the sound layer's (EngineHost.h).
TScriptSoundService* SetScriptSoundService(TScriptSoundService* service);
TScriptSoundService* ScriptSoundService();
using ScopedScriptSoundService = platform::ScopedSeam<&SetScriptSoundService>;

// The stage-item and sprite operations that a script and its steps use.
class TScriptTarget {
public:
    virtual ~TScriptTarget() = default;
    virtual bool IsAsleep() const = 0;
    // The last wake-up time set; meaningless while asleep.
    virtual uint32_t WakeTime() const = 0;
    // Awake, due ms milliseconds from now.
    virtual void WakeAfter(int32_t ms) = 0;
    // Only when asleep: due from now on, then Notify(kItemWokenNotice).
    virtual void Wake() = 0;
    // Asleep, without a notice.
    virtual void FallAsleep() = 0;
    virtual void Notify(int32_t code) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void SetPicture(int32_t id) = 0;
    virtual void SetPictureAt(int32_t id, int32_t x, int32_t y) = 0;
};

class TStepScript;

class TScriptStep {
public:
    TScriptStep() = default;
    TScriptStep(const TScriptStep&) = delete;
    TScriptStep& operator=(const TScriptStep&) = delete;
    virtual ~TScriptStep() = default;
    // Nonzero: done, run the next step now. 0: yield; the step has already been passed, so the
    // next one runs at the next tick on which the sprite is due.
    virtual int32_t Execute(TStepScript& script) = 0;
};

// The steps of one sprite, with the index of the next one to run. Owns its steps.
class TStepScript {
public:
    static constexpr int32_t kInitialCapacity = 32;
    static constexpr int32_t kGrowth = 16;

    // Takes a sound ticket from the service; playing may renew it.
    explicit TStepScript(TScriptTarget& target);
    TStepScript(const TStepScript&) = delete; // steps hold pointers into it
    TStepScript& operator=(const TStepScript&) = delete;
    // Deletes the steps it still holds.
    ~TStepScript();

    // Run when the sprite is due. Without steps: asleep and Notify(kScriptEndedNotice). Else runs steps
    // while they finish at once and the sprite stays due (a delay moves the wake time on); after
    // the last step the steps are cleared and the sprite stays awake, so that its next due tick
    // reports the end.
    void Run();
    // Nothing when asleep. Else silences the sprite's sound and runs every remaining step at once,
    // without sounds, loops falling through and moves jumping to their ends; then clears the steps
    // and puts the sprite to sleep (Notify(kItemAsleepNotice)). The sprite ends in the last step's
    // state.
    void FastForward();
    // Silences the sprite's sound when awake; the caller then puts the item to sleep.
    void SilenceIfAwake();

    bool IsRunning() const { return !mTarget.IsAsleep(); }
    // Appends the step (taken over; the array grows by 16 entries when full) and wakes the sprite.
    void AddStep(TScriptStep* step);
    // 0 when no step is left. Else passes the step at the index and executes it, returning its
    // result; index -1 executes nothing and returns 1.
    int32_t RunNextStep();
    // Ignored outside -1 .. count.
    void SetStepIndex(int32_t index);
    void JumpToEnd();
    // The index of the step, or -1.
    int32_t FindStep(const TScriptStep* step) const;
    // Deletes every step; index and count 0; an array grown beyond 32 entries goes back to 32.
    // Steps cleared while one of them executes are deleted when it has returned.
    void ClearSteps();

    TScriptTarget& Target() const { return mTarget; }
    bool IsFastForwarding() const { return mFastForward != 0; }
    int32_t Ticket() const { return mTicket; }
    int32_t StepIndex() const { return mIndex; }
    int32_t StepCount() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    TScriptStep* StepAt(int32_t index) const { return mSteps[size_t(index)]; }

    // The sprite's sound, through the service: Silence then Play on the ticket.
    void PlaySound(int32_t soundId);
    void SilenceSound();

private:
    void DeleteRetired();

    TScriptTarget& mTarget;
    int32_t mIndex = 0;
    int32_t mCount = 0;
    int32_t mCapacity = kInitialCapacity;
    int32_t mTicket;
    std::unique_ptr<TScriptStep*[]> mSteps;
    int32_t mFastForward = 0;
    int32_t mExecuting = 0;                             // nesting of Execute calls
    std::vector<std::unique_ptr<TScriptStep>> mRetired; // cleared while executing
};

// --- Simple steps -----------------------------------------------------------------------------

// Wakes the sprite again after the delay; yields.
class TDelayStep : public TScriptStep {
public:
    explicit TDelayStep(int32_t delayMs) : mDelay(delayMs) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mDelay;
};

class TSetPictureStep : public TScriptStep {
public:
    explicit TSetPictureStep(int32_t pictureId) : mPictureId(pictureId) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mPictureId;
};

class TMoveToStep : public TScriptStep {
public:
    TMoveToStep(int32_t x, int32_t y) : mX(x), mY(y) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mX, mY;
};

class TSetPictureAtStep : public TScriptStep {
public:
    TSetPictureAtStep(int32_t pictureId, int32_t x, int32_t y) : mPictureId(pictureId), mX(x), mY(y) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mPictureId;
    int32_t mX, mY;
};

// Plays the sound on the sprite's ticket (nothing while fast-forwarding); always yields.
class TPlaySoundStep : public TScriptStep {
public:
    explicit TPlaySoundStep(int32_t soundId) : mSoundId(soundId) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mSoundId;
};

// Moves the sprite off the screen, to (20000, 20000).
class THideStep : public TScriptStep {
public:
    int32_t Execute(TStepScript& script) override;
};

// Shows the pictures first .. last in turn, one per period, starting again at first after last
// (counting down when first > last, as unsigned ids). The sound (0: none) plays with every frame,
// or, with loop sound set, again whenever it has played out. Finishes at once.
class TFrameCycleStep : public TScriptStep {
public:
    // The sound's length is read through the script sound service (0 when that fails).
    TFrameCycleStep(int32_t first, int32_t last, int32_t soundId, int32_t periodMs, int32_t loopSound);
    int32_t Execute(TStepScript& script) override;
    int32_t CurrentId() const { return mCurrent; }
    uint32_t SoundLength() const { return mSoundLength; }

private:
    bool CountsUp() const { return uint32_t(mFirst) <= uint32_t(mLast); }

    int32_t mFirst;
    int32_t mLast;
    int32_t mPeriod;
    int32_t mSoundId;
    int32_t mCurrent; // one step before first, in the counting direction
    uint32_t mLastChange = 0;
    int32_t mLoopSound;
    uint32_t mSoundLength = 0;
    uint32_t mLastSoundStart = 0;
};

// The start of a timed loop; does nothing when run.
class TLoopMarkStep : public TScriptStep {
public:
    explicit TLoopMarkStep(int32_t durationMs) : mDuration(durationMs) {}
    int32_t Execute(TStepScript& script) override;
    // The first test starts the mark (expiry = now + duration); expired means expiry < now.
    bool Expired(uint32_t now);
    // Expiry 0: the loop may run again later.
    void Reset() { mExpiry = 0; }
    uint32_t Expiry() const { return mExpiry; }

private:
    uint32_t mExpiry = 0;
    int32_t mDuration;
};

// Sends the script back to its mark until the mark has expired, then lets it go on; yields both
// ways, so the steps between run once per tick. While fast-forwarding it falls through at once.
class TLoopStep : public TScriptStep {
public:
    // The mark belongs to the same script; not owned.
    explicit TLoopStep(TLoopMarkStep* mark) : mMark(mark) {}
    int32_t Execute(TStepScript& script) override;

private:
    TLoopMarkStep* mMark;
};
