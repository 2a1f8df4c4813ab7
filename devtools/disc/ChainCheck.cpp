/*
 * Searches the response tables for chains that miss a behaviour the board needs. CheckChains
 * gathers the candidates for each game, level and required event and hands them to
 * FindChainWithout, once per VOM flag state. That runs TSearch, a depth-first search that stops at
 * the first bad chain and remembers the states it has proved fine. A chain found this way becomes
 * a TChainFault, whose Text puts it into words.
 */
#include "devtools/disc/ChainCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace disc {

// An entry applies at each of the levels 1 to 10, and an event without any candidates counts as a
// fault.
const std::vector<TRequiredBehaviour>& RequiredBoardBehaviours() {
    static const std::vector<TRequiredBehaviour> kRequired = {
        {0, 11, {1005017}},          {0, 20, {1005014}},     {0, 100004, {1005016}}, {0, 100003, {1005015}},
        {0, 100005, {1005011}},      {0, 100072, {1005012}}, {1, 11, {1205005}},     {1, 300009, {1205003, 1205008}},
        {1, 20, {1205004, 1205011}}, {1, 300010, {1205007}}, {1, 300011, {1205007}}, {1, 300015, {1205006}},
        {1, 300018, {1205013}},      {1, 300019, {1205014}}, {1, 33, {1205015}},     {1, 34, {1205015}},
        {1, 35, {1205015}},          {1, 36, {1205015}},     {2, 11, {1105005}},     {2, 20, {1105004}},
    };
    return kRequired;
}

std::string TChainFault::Text() const {
    // Indexed by the game number, so the order must match the numbers used in the table above.
    static const char* const kGames[] = {"Nine Men's Morris", "Mancala", "Gomoku"};
    std::string text = std::string(kGames[game]) + " level " + std::to_string(level) + ", event " + std::to_string(event) +
                       ", VOM flag " + std::to_string(vomFlag) + ": ";
    if (chain.empty())
        return text + "a chain of no responses lacks the board's behaviour";
    text += "the chain";
    for (int32_t id : chain)
        text += " " + std::to_string(id);
    return text + " lacks the board's behaviour";
}

namespace {

// Holds references to the candidates and required ids, which must outlive the search.
struct TSearch {
    const std::vector<const CEventResponse*>& candidates;
    int32_t flag;
    const std::vector<int32_t>& required;
    std::set<std::tuple<uint32_t, int32_t, int32_t, bool, int32_t>> done; // states known to be fine
    std::vector<int32_t> chain;

    bool IsRequired(int32_t id) const { return std::find(required.begin(), required.end(), id) != required.end(); }

    // True when some chain from this state lacks the behaviour (then `chain` holds it).
    bool Bad(uint32_t sequence, int32_t groups, int32_t last, bool hasRequired, int32_t position) {
        // Bounds the recursion, since a mask can fit after itself: mask 3 shifted is 6, which
        // shares a bit with 3.
        if (position >= 32)
            return !hasRequired;
        // The key holds all that affects the rest of the search. Only fine states are stored,
        // because a bad one ends the whole search.
        const auto key = std::make_tuple(sequence, groups, last, hasRequired, position);
        if (done.count(key))
            return false;
        const uint32_t next = sequence << 1;
        std::vector<const CEventResponse*> fit;
        for (const CEventResponse* c : candidates) {
            // Sequence 0 marks the start, where the mask must be exactly 1. Later any shared bit
            // will do: after mask 2, next is 4, and a candidate with mask 6 fits.
            if (sequence == 0 ? c->mSequenceMask == 1 : (uint32_t(c->mSequenceMask) & next) != 0)
                fit.push_back(c);
        }
        if (fit.empty())
            return !hasRequired;
        std::vector<const CEventResponse*> allowed;
        for (const CEventResponse* c : fit) {
            // Condition 1 drops a response while the flag is set, condition 2 while it is clear;
            // other values ignore the flag.
            if (!((c->mVOMFlagCondition == 1 && flag != 0) || (c->mVOMFlagCondition == 2 && flag == 0)))
                allowed.push_back(c);
        }
        if (allowed.empty()) {
            // The position is skipped: the sequence moves on one bit.
            if (sequence != 0 && (sequence & 0x80000000u))
                return !hasRequired;
            // Skipping from the start counts as if mask 1 had been taken. The last response stays
            // the same, so a prerequisite can still be met across the gap.
            const bool bad = Bad(sequence == 0 ? 1 : next, groups, last, hasRequired, position + 1);
            if (!bad)
                done.insert(key);
            return bad;
        }
        std::vector<const CEventResponse*> open;
        for (const CEventResponse* c : allowed) {
            const bool groupTaken = (c->mGroupMask & groups) != 0;
            // A prerequisite must be the response chosen last, not just one earlier in the chain.
            const bool prerequisiteMissing = c->mPrerequisiteId != kNoResponseId && c->mPrerequisiteId != last;
            if (!groupTaken && !prerequisiteMissing && c->mWeight > 0)
                open.push_back(c);
        }
        // Unlike removal by the flag, losing every candidate here ends the chain instead of
        // skipping the position.
        if (open.empty())
            return !hasRequired;
        for (const CEventResponse* c : open) {
            chain.push_back(c->mResponseId);
            // The chosen response's whole mask is passed on, not just the bit that matched. On
            // success the id is left in chain, so the caller gets the full list.
            if (Bad(uint32_t(c->mSequenceMask), groups | c->mGroupMask, c->mResponseId, hasRequired || IsRequired(c->mResponseId),
                    position + 1))
                return true;
            chain.pop_back();
        }
        done.insert(key);
        return false;
    }
};

} // namespace

std::optional<std::vector<int32_t>> FindChainWithout(const std::vector<const CEventResponse*>& candidates, int32_t vomFlag,
                                                     const std::vector<int32_t>& required) {
    TSearch search{candidates, vomFlag, required, {}, {}};
    // With no candidates the search fails at once and returns an empty chain, which is distinct
    // from nullopt, meaning that every chain is fine.
    if (search.Bad(0, 0, kNoResponseId, false, 0))
        return search.chain;
    return std::nullopt;
}

std::vector<TChainFault> CheckChains(const std::vector<TLevelResponses>& tables) {
    std::vector<TChainFault> faults;
    for (int32_t game = 0; game < 3; ++game) {
        std::map<int16_t, const TLevelResponses*> board;
        for (const TLevelResponses& t : tables) {
            if (t.game == game && t.vin == kBoardVIN)
                board[t.level] = &t;
        }
        // One board table at any level is enough for all ten levels of the game to be checked.
        if (board.empty())
            continue;
        for (int16_t level = 1; level <= 10; ++level) {
            for (const TRequiredBehaviour& need : RequiredBoardBehaviours()) {
                if (need.game != game)
                    continue;
                // Takes responses from every VIN at this level, since a character's response can
                // displace the board's.
                std::vector<const CEventResponse*> candidates;
                for (const TLevelResponses& t : tables) {
                    if (t.game != game || t.level != level)
                        continue;
                    for (const CEventResponse& r : t.records) {
                        if (r.mEventId == need.event)
                            candidates.push_back(&r);
                    }
                }
                for (int32_t flag = 0; flag < 2; ++flag) {
                    if (auto chain = FindChainWithout(candidates, flag, need.responses)) {
                        faults.push_back({game, level, need.event, flag, *chain});
                        // One fault per level and event is enough; the clear flag is tried first.
                        break;
                    }
                }
            }
        }
    }
    return faults;
}

} // namespace disc
