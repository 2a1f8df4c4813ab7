/*
 * Counts the teaching events raised, tests rules against those counts and can turn a rule into a
 * video offer. The constructor loads the rule tables and registers the advisor; a derived class's
 * AnalysePosition does the analysis, with IsRuleSatisfied to test a rule and ChooseVideo to adapt
 * a copy of it. RecordEvent closes the loop by raising the counts that the next test reads, and by
 * settling the pending video once one was shown. The user's counts belong to the advisor, while
 * the run's counts sit in a file-level map that outlives it.
 */
#include "framework/Advisor.h"

#include <algorithm>
#include <climits>

#include "engine/foundation/Random.h"
#include "framework/Board.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "framework/VideoCatalogue.h"
#include "platform/base/DebugPrint.h"

namespace {

TEventCounts gGlobalCounts;

// Every event a game can raise, and the video offer.
void FillGlobalCounts() {
    // Once filled the map is not empty, so later advisors leave the counts gathered so far alone.
    if (!gGlobalCounts.empty())
        return;
    gGlobalCounts[INT_MAX] = 0;
    for (const auto& [first, last] : {std::pair{100001, 100089}, std::pair{200001, 200025}, std::pair{300001, 300053}})
        for (int32_t id = first; id <= last; ++id)
            gGlobalCounts[id] = 0;
    gGlobalCounts[kCCPlayMovie] = 0;
}

int16_t CountIn(const TEventCounts& counts, int32_t eventId) {
    // Uses find rather than the index operator, which would add the id and so make Increment start
    // counting it.
    const auto it = counts.find(eventId);
    return it == counts.end() ? int16_t(0) : it->second;
}

void Increment(TEventCounts& counts, int32_t eventId) {
    const auto it = counts.find(eventId);
    // Stopping at the maximum keeps a count from turning negative, which would put it back under
    // every rule's limit.
    if (it != counts.end() && it->second < kMaxEventCount)
        ++it->second;
}

} // namespace

const TEventCounts& GlobalEventCounts() { return gGlobalCounts; }

void ResetAdvisorGlobals() { gGlobalCounts.clear(); }

TAdvisor* CurrentGameAdvisor() { return dynamic_cast<TAdvisor*>(CurrentAdvisor()); }

TAdvisor::TAdvisor(int16_t level, int32_t tebBaseId) : mLevel(level), mTebBaseId(tebBaseId) {
    mUserCounts[kCCPlayMovie] = 0;
    FillGlobalCounts();
    LoadRules();
    // Comes last, so that an exception while the rules load leaves no address registered; the
    // destructor would not run to remove it.
    SetCurrentAdvisor(this);
}

TAdvisor::~TAdvisor() {
    // Another advisor may have registered since, and its registration must stay.
    if (CurrentAdvisor() == this)
        SetCurrentAdvisor(nullptr);
}

void TAdvisor::LoadRules() {
    mTableA.Clear();
    mTableB.Clear();
    LoadTeachingRules(kRuleTableASelector, mLevel, mTebBaseId, mTableA);
    LoadTeachingRules(kRuleTableBSelector, mLevel, mTebBaseId, mTableB);
}

void TAdvisor::AddUserEvents(int32_t firstId, int32_t lastId) {
    // Counted in 64 bits, so that a range ending at INT_MAX ends.
    for (int64_t id = firstId; id <= lastId; ++id)
        mUserCounts.emplace(int32_t(id), int16_t(0));
}

int16_t TAdvisor::UserCount(int32_t eventId) const { return CountIn(mUserCounts, eventId); }

void TAdvisor::Analyse() {
    if (!mSidesKnown)
        DetermineSides();
    AnalysePosition();
}

int32_t TAdvisor::AnalyseNow() {
    // Cleared first, so that an earlier announcement is not answered again when this analysis
    // announces nothing.
    mAnnounced = 0;
    Analyse();
    return mAnnounced;
}

int16_t TAdvisor::GetChildSide() {
    if (!mSidesKnown)
        DetermineSides();
    return mChildSide;
}

std::vector<TAdvisorCount> TAdvisor::CountsToSave() const {
    std::vector<TAdvisorCount> counts;
    counts.reserve(mUserCounts.size());
    // In memory a count never goes below 0 (it starts at 0, rises and is loaded from a uint16).
    for (const auto& [id, count] : mUserCounts)
        counts.push_back({id, uint16_t(count)});
    return counts;
}

void TAdvisor::ApplyLoadedCounts(const std::vector<TAdvisorCount>& counts) {
    for (const TAdvisorCount& entry : counts) {
        const auto user = mUserCounts.find(entry.eventId);
        if (user == mUserCounts.end())
            continue;
        // The limit is applied while the value is still unsigned: 40000 becomes 32767, where a
        // plain cast would give -25536.
        user->second = int16_t(std::min<uint16_t>(entry.count, uint16_t(kMaxEventCount)));
        const auto global = gGlobalCounts.find(entry.eventId);
        // The run's count only rises here: a loaded 5 lifts a 3 to 5 but leaves a 9 as it is.
        if (global != gGlobalCounts.end() && global->second < user->second)
            global->second = user->second;
    }
}

void TAdvisor::LoadCounts(TGameStreamReader& reader) { ApplyLoadedCounts(ReadAdvisorCounts(reader)); }

void TAdvisor::SaveCounts(TGameStreamWriter& writer) { WriteAdvisorCounts(writer, CountsToSave()); }

void TAdvisor::RecordEvent(int32_t eventId) {
    if (eventId == kCCPlayMovie) {
        mVideoShown = 1;
        if (mPendingVideo != 0) {
            if (TVideoCatalogue* catalogue = Catalogue())
                catalogue->MarkSeen(mPendingVideo);
        }
        // Cleared only after MarkSeen has used it. The event then goes on to the ordinary counting
        // below, as id 42 is in both maps.
        mPendingVideo = 0;
        mVideoReoffered = 0;
    }
    Increment(mUserCounts, eventId);
    Increment(gGlobalCounts, eventId);
}

int TAdvisor::IsRuleSatisfied(const TRule& rule) {
    // The draw is 0 to 99, so a chance of 30 passes for 0 to 29, 100 always passes and 0 never
    // does. Drawing before the other tests keeps the random sequence independent of the counts.
    if (RandomBelow(100) >= rule.mChance)
        return 0;
    if (rule.mRequiredEvent != kEmptyRuleId && UserCount(rule.mRequiredEvent) == 0)
        return 0;
    if (rule.mExcludedEvent != kEmptyRuleId && UserCount(rule.mExcludedEvent) != 0)
        return 0;
    // A maximum of 2 lets the rule pass at counts 0 and 1; a maximum of 0 blocks it. An event
    // missing from the map counts as 0.
    if (UserCount(rule.mEventId) >= rule.mUserMaximum)
        return 0;
    if (CountIn(gGlobalCounts, rule.mEventId) >= rule.mRunMaximum)
        return 0;
    if (rule.mEventId == kCCPlayMovie && !CanOfferVideo())
        return 0;
    return 1;
}

int32_t TAdvisor::ChooseVideo(TRule& rule) {
    // For example, 7012 is offered and stays pending; the next call with a video chance above 0
    // offers 7012 again without a draw; the call after that drops it and may draw for a new one.
    if (mPendingVideo != 0 && !mVideoReoffered && rule.mVideoChance != 0) {
        rule.mEventId = kCCPlayMovie;
        rule.mVideoId = mPendingVideo;
        mVideoReoffered = 1;
    } else {
        mPendingVideo = 0;
        mVideoReoffered = 0;
        // CanOfferVideo is asked first, so no random number is used up when no offer is possible.
        // Without mChooseFromCatalogue the rule's own video id is kept.
        if (CanOfferVideo() && RandomBelow(100) < rule.mVideoChance) {
            rule.mEventId = kCCPlayMovie;
            if (rule.mChooseFromCatalogue != 0) {
                // CanOfferVideo answered 1, so there is a catalogue.
                rule.mVideoId = Catalogue()->ChooseVideo();
            }
            mPendingVideo = rule.mVideoId;
        }
    }
    // Also reached by a rule that was event 42 from the start, so its video id is checked and
    // becomes the pending one too.
    if (rule.mEventId == kCCPlayMovie) {
        if (rule.mVideoId < kFirstRealWorldVideo || rule.mVideoId > kLastRealWorldVideo) {
            platform::DebugPrintOn(platform::TraceChannel::Ai, "video %d is no real-world video: offering %d instead",
                                   int(rule.mVideoId), int(kFirstRealWorldVideo));
            rule.mVideoId = kFirstRealWorldVideo;
        }
        mPendingVideo = rule.mVideoId;
    }
    // For any other event this is 0, because the branch above has cleared the pending video.
    return mPendingVideo;
}

int TAdvisor::CanOfferVideo() {
    if (mVideoShown)
        return 0;
    const TVideoCatalogue* catalogue = Catalogue();
    return catalogue && !catalogue->GameVideos().empty() ? 1 : 0;
}

TVideoCatalogue* TAdvisor::Catalogue() {
    // A one-player saved game makes its advisor while it loads, before the screen has its catalogue.
    TGameModule* module = CurrentGameModule();
    return module ? module->GetVideoCatalogue() : nullptr;
}

void TAdvisor::DetermineSides() {
    CBoard* board = CurrentBoard();
    const TBoardPlayer* first = board ? board->GetPlayer(1) : nullptr;
    if (!first) {
        // Nothing to tell yet: the child counts as player 1 until the board has its players.
        mChildSide = 1;
        mOpponentSide = 2;
        return;
    }
    // Only player 1 is looked at, so with two human players the child is side 1.
    const bool computerFirst = first->IsComputer() != 0;
    mChildSide = computerFirst ? 2 : 1;
    mOpponentSide = computerFirst ? 1 : 2;
    mSidesKnown = 1;
}
