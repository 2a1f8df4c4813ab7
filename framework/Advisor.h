#pragma once
// The advisor of a game against the computer: it watches the moves and picks the teaching events
// the teacher posts. Which events may be raised, and how often, is data: the game's 'teb ' rule
// tables (TeachingRules.h) for the level. The advisor keeps how often each event was raised for
// the signed-in user (saved with the game) and in this program run, decides whether a rule may
// fire, and can turn a firing rule into the offer of a real-world video (event 42, kCCPlayMovie). Each game
// derives its own advisor, which analyses the position and walks the tables.
//
// Contract
// - One advisor at a time: it registers itself as the entities' current advisor (AdvisorLink.h)
//   for its life, so the transactions count the events it advised.
// - Counts are signed 16-bit in memory and unsigned 16-bit in the saved game; both a loaded count
//   and an increment stop at 32,767.
// - The run's counts are filled by the first advisor with every known event (INT_MAX, 100001-100089,
//   200001-200025, 300001-300053 and 42) at 0; they are never saved, and only a fresh program
//   (ResetAdvisorGlobals) empties them. A user's counts start as {42: 0} plus the events the game's
//   advisor adds; only events present in a map are counted in it.
// - Video offers go through the current game module's catalogue; while the module has none yet
//   (the saved game is still loading) no video is offered and none is marked seen.
// - Random draws (RandomBelow): IsRuleSatisfied draws one RandomBelow(100) first, always;
//   ChooseVideo draws one when it considers a new offer, and the catalogue draws its own.
// Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "entities/AdvisorLink.h"
#include "entities/EnumIds.h"
#include "entities/RuleBucketTable.h"
#include "framework/SavedGame.h"
#include "framework/TeachingRules.h"

class TGameStreamReader;
class TGameStreamWriter;
class TVideoCatalogue;

inline constexpr int32_t kFirstRealWorldVideo = 7000;
inline constexpr int32_t kLastRealWorldVideo = 7100;
inline constexpr int16_t kMaxEventCount = 32767;

// Event id → how often it was raised.
using TEventCounts = std::map<int32_t, int16_t>;

// The run's counts (empty until the first advisor is made).
const TEventCounts& GlobalEventCounts();
// Empties the run's counts, as at program start.
void ResetAdvisorGlobals();

class TAdvisor : public TAdvisorLink {
public:
    // Loads both rule tables of baseId + level and registers itself as the current advisor.
    TAdvisor(int16_t level, int32_t tebBaseId);
    // Clears the current advisor when it is still this one.
    ~TAdvisor() override;
    TAdvisor(const TAdvisor&) = delete; // registered by address
    TAdvisor& operator=(const TAdvisor&) = delete;

    // DetermineSides when the sides are not known yet, then AnalysePosition.
    virtual void Analyse();
    // int32 n, then n x {int32 event id, uint16 count}: each count replaces the user's count of an
    // event the user's map holds (others are ignored) and raises the run's count to it when lower.
    // A damaged list is the reader's CFileException; nothing is changed then.
    virtual void LoadCounts(TGameStreamReader& reader);
    // The user's map: int32 n, then every entry in id order as {int32 id, uint16 count}.
    virtual void SaveCounts(TGameStreamWriter& writer);
    // One more of the event for the user and the run, where each map has it. Event 42 (a video was
    // shown): the pending video is marked seen in the catalogue, and this advisor offers no more.
    void RecordEvent(int32_t eventId) override;
    // 1 when the rule may fire now, tested in order: a draw below 100 under its chance; its
    // required event counted for the user; its excluded event not; the user's count of its event
    // under the user maximum; the run's count under the run maximum; for event 42, CanOfferVideo.
    virtual int IsRuleSatisfied(const TRule& rule);
    // Perhaps turns the caller's copy of a firing rule into a video offer (event 42): the pending
    // video once more when it was not re-offered yet and the rule's video chance is not 0, else a
    // new offer with the rule's video chance. Answers the offered video (kept as the pending one),
    // 7000 in place of an id outside 7000..7100, or 0 when the rule is not event 42.
    virtual int32_t ChooseVideo(TRule& rule);
    // 1 when this advisor has not had a video shown and the module's catalogue has an unseen video
    // for this game and level.
    virtual int CanOfferVideo();
    // From the current board's first player: when player 1 is the computer the child plays side 2
    // and the opponent side 1, otherwise the other way round; the sides are known then. Without a
    // board or its players the child counts as side 1 and the sides stay unknown (asked again).
    virtual void DetermineSides();
    // The game's analysis of the position; it sets mAnnounced when it announced an event.
    virtual void AnalysePosition() = 0;
    // Analyse, then 1 when its analysis announced an event, else 0.
    int32_t AnalyseNow();
    // Whether the last analysis announced an event.
    bool LastAnalysisAnnounced() const { return mAnnounced != 0; }

    // The child's side, the sides determined first when they are not known.
    int16_t GetChildSide();

    int16_t Level() const { return mLevel; }
    int32_t TebBaseId() const { return mTebBaseId; }
    int32_t PendingVideo() const { return mPendingVideo; }
    bool VideoShown() const { return mVideoShown != 0; }
    bool VideoReoffered() const { return mVideoReoffered != 0; }
    bool SidesKnown() const { return mSidesKnown != 0; }
    int16_t OpponentSide() const { return mOpponentSide; }
    const TRuleBucketTable& TableA() const { return mTableA; }
    const TRuleBucketTable& TableB() const { return mTableB; }
    const TEventCounts& UserCounts() const { return mUserCounts; }
    // The user's count of an event, 0 when the map does not hold it.
    int16_t UserCount(int32_t eventId) const;

    // The user's map as the saved game holds it, and its loading (as LoadCounts, from a list).
    std::vector<TAdvisorCount> CountsToSave() const;
    void ApplyLoadedCounts(const std::vector<TAdvisorCount>& counts);

protected:
    // Both tables cleared and filled again from the resource.
    void LoadRules();
    // The game's events: each enters the user's map at 0 unless it is there already.
    void AddUserEvents(int32_t firstId, int32_t lastId);
    // The current game module's catalogue, or null when there is none (yet).
    static TVideoCatalogue* Catalogue();

    // Set by the games' advisors while an analysis is owed.
    int32_t mPending = 0;
    // 1 once the latest analysis announced an event; the games' AnalysePosition clears it first.
    int32_t mAnnounced = 0;

private:
    int16_t mLevel;
    int32_t mTebBaseId;
    int32_t mVideoShown = 0;
    int32_t mVideoReoffered = 0;
    int32_t mPendingVideo = 0;
    int16_t mChildSide = 0;
    int16_t mOpponentSide = 0;
    int32_t mSidesKnown = 0;
    TRuleBucketTable mTableA;
    TRuleBucketTable mTableB;
    TEventCounts mUserCounts;
};

// The current advisor when it is the framework's (it always is in the program), else null.
TAdvisor* CurrentGameAdvisor();
