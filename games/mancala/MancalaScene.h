#pragma once
// The drawn Mancala board of one level range: the 14 pit and store objects on the painted board,
// every stone, the two counters and the pit highlighter. It moves stones between pits in step with
// the rules: the opening deal, a sowing, a capture, the stones taken back or played again, the
// collection at the end and the final count.
//
// Locations are the rules' numbers (0-5 player 1's row, 6 its store, 7-12 player 2's row, 13 its
// store). On a plain board location L is drawn at screen place L; on a turned one (the child plays
// player 2) at (L + 7) mod 14, so the child's row is always the lower one.
//
// Every stone movement an operation starts counts as one pending animation of the play pane and is
// reported once at its end; an operation that starts none reports at once. A stone still moving
// from an earlier operation is not counted again. The deal stops the world's task lists; the play
// pane resumes the board when its last stone has landed.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/media/SoundChannel.h"
#include "entities/RandomSoundScheduler.h"
#include "games/mancala/MancalaGeometry.h"
#include "games/mancala/MancalaHighlighter.h"
#include "games/mancala/MancalaPits.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaSeed.h"

class TBackgroundLayer;
class TBitmapLayer;
class TMancalaPitResort;
struct TMouseEvent;

// The counting of animations the scene reports to (the play pane).
class TMancalaAnimationSink {
public:
    virtual ~TMancalaAnimationSink() = default;
    // One more animation runs.
    virtual void AddPending() = 0;
    // One counted animation has ended.
    virtual void OnAnimationDone() = 0;
    // The behaviour reported when the count returns to 0 (kMancalaNoBehavior: none).
    virtual void SetPendingBehavior(int32_t behaviorId) = 0;
    // Animations still running.
    virtual int32_t PendingCount() const = 0;
    // The first option flag of the level (1: no animations).
    virtual int32_t FirstOption() const = 0;
    // Brings the picture up to date at once.
    virtual void RepaintNow() = 0;
};

inline constexpr int32_t kMancalaNoBehavior = 0x7fffffff;

// The right counter's animations and digits, then the left one's.
inline constexpr int32_t kMancalaRightCounterOpen = 23004;
inline constexpr int32_t kMancalaRightCounterClosed = 23005;
inline constexpr int32_t kMancalaLeftCounterOpen = 23002;
inline constexpr int32_t kMancalaLeftCounterClosed = 23003;
inline constexpr TPoint kMancalaRightDigits{541, 428};
inline constexpr TPoint kMancalaLeftDigits{35, 428};
// Sowing sounds (at most two stones, more), on the channel pool.
inline constexpr int32_t kMancalaFewSownSound = 22015;
inline constexpr int32_t kMancalaManySownSound = 22016;

class TMancalaScene {
public:
    // The scene of the level's range with `stones` (3-7) in every pit; every stone starts in its
    // side's store (the deal moves them out). `counts` are the position's 14 counts (read only).
    TMancalaScene(int32_t level, int32_t stones, TBackgroundLayer* background, TBitmapLayer* layer, TMancalaAnimationSink* pane,
                  const int8_t* counts);
    TMancalaScene(const TMancalaScene&) = delete;
    TMancalaScene& operator=(const TMancalaScene&) = delete;
    // Cancels its queued restacking calls, then deletes pits, stones, counters and markers.
    virtual ~TMancalaScene();

    int32_t GetRangeIndex() const { return mRange; }
    // The location of the first pit (screen order) whose hit test takes the point, else 28.
    int32_t PitAtPoint(TPoint point) const;
    void SowFrom(int32_t location, int32_t player, bool animate);
    void CaptureTo(int32_t pit, int32_t store, bool animate);
    // The centre of a location's pit or store.
    TPoint GetPitPosition(int32_t location) const;
    // A new stone for the pit at a screen place, with a random picture, at the pit's next place.
    TMancalaSeed* CreateSeed(int32_t place);

    void SetFlipped(bool flipped);
    bool IsFlipped() const { return mFlipped; }
    void NewGame(int32_t stones);
    void SetSeedBase(int32_t stones);
    void DealSeeds(int32_t stones);
    void CollectAll(bool animate);
    void ShowFinalCounts(bool animate);
    void CollectToStores(bool animate);
    void CountUpStores(bool animate);
    void ReturnFromStores();
    void UndoSow(int32_t pit, int32_t stones, int32_t storeBefore);
    void RedoSow(int32_t pit, int32_t stones, bool capture);
    // The right counter, open and not busy, shows the stone count of the pit under the point.
    void UpdateHoverCount(TPoint point);
    void OnSeedReachedStore(int32_t side);
    void BringCounterToFront();
    // Every running stone and marker jumps to its end; true when anything ran.
    bool FinishAnimations();
    int32_t RandomSeedPicture();
    void FixSeedPicture(TMancalaSeed& seed);

    // The stones of the location (turned as the board is) match the count: new stones are made or
    // stones removed without animation.
    void MatchCount(int32_t location, int32_t count);
    // The position's counts the scene reads (null: none).
    void SetCounts(const int8_t* counts) { mCounts = counts; }

    // The deal stopped the world: the pane resumes the board after the last stone.
    bool ResumeAfter() const { return mResumeAfter; }
    void ClearResumeAfter() { mResumeAfter = false; }

    TMancalaPit& PitAtPlace(int32_t place) const { return *mPits[size_t(place)]; }
    // The pit or store drawn for a location.
    TMancalaPit& PitOf(int32_t location) const { return PitAtPlace(MancalaTurned(location, mFlipped)); }
    int32_t SeedBase() const { return mSeedBase; }
    TMancalaCounter& RightCounter() { return *mRightCounter; }
    TMancalaCounter& LeftCounter() { return *mLeftCounter; }
    TMancalaHighlighter& Highlighter() { return mHighlighter; }
    // Null on a machine without sound channels.
    TRandomSoundScheduler* IdleSounds() { return mIdleSounds.get(); }
    TMancalaAnimationSink& Pane() const { return *mPane; }
    TBitmapLayer* Layer() const { return mLayer; }
    TSoundPoolTicket& Ticket() { return mTicket; }
    const std::vector<TMancalaSeed*>& Travelling() const { return mTravelling; }
    // Every stone on the board, in pits, stores and on its way.
    int32_t SeedCount() const;

    // Restacking calls queued for this scene (a stone or the scene cancels its own).
    void QueueResort(TMancalaSeed* seed);
    void ForgetResort(TMancalaPitResort* call);
    void CancelResortsOf(const TMancalaSeed* seed);
    // A travelling stone has arrived.
    void Arrived(TMancalaSeed* seed);

private:
    // The screen place of the store a player skips when sowing.
    int32_t SkippedPlace(int32_t player) const;
    int32_t NextPlace(int32_t place, int32_t skipped) const;
    // Counts the stone as pending unless it is moving already.
    void CountIfIdle(TMancalaSeed& seed);

    int32_t mRange;
    TBackgroundLayer* mBackground; // not owned
    TBitmapLayer* mLayer;          // not owned
    TMancalaAnimationSink* mPane;  // not owned
    const int8_t* mCounts;         // the position's, not owned
    std::vector<std::unique_ptr<TMancalaPit>> mPits;
    int32_t mSeedBase = 0;
    TMancalaCell mCell{0, 0};
    bool mFlipped = false;
    bool mResumeAfter = false;
    TSoundPoolTicket mTicket;
    std::unique_ptr<TRandomSoundScheduler> mIdleSounds;
    std::unique_ptr<TMancalaCounter> mRightCounter;
    std::unique_ptr<TMancalaCounter> mLeftCounter;
    std::vector<TMancalaSeed*> mTravelling;   // owned while travelling
    std::vector<TMancalaPitResort*> mResorts; // queued, owned by the deferred-call queue
    TMancalaHighlighter mHighlighter;
};
