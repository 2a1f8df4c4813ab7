#pragma once
// The chain check: an event's transaction takes one response per sequence position from every VIN
// that plays the level, so a character's response can take the position a board behaviour needs.
// For every (game, level, event) whose board behaviour the game cannot do without, every chain the
// tables can build (any candidate of weight > 0 at each position, the VOM flag clear and set) must
// hold one of the required responses.

#include "devtools/disc/TableText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disc {

struct TRequiredBehaviour {
    int32_t game = 0;
    int32_t event = 0;
    std::vector<int32_t> responses; // any one of them will do
};
// The board behaviours each game needs at every level.
const std::vector<TRequiredBehaviour>& RequiredBoardBehaviours();

struct TChainFault {
    int32_t game = 0;
    int16_t level = 0;
    int32_t event = 0;
    int32_t vomFlag = 0;
    std::vector<int32_t> chain; // the response ids of a chain without the behaviour
    std::string Text() const;
};

// The responses of one event chosen in one chain, following the event manager's rules: the first
// position takes mask 1; each later one a mask sharing a bit with the previous mask shifted left;
// a position whose candidates the VOM flag removes is skipped; group masks and prerequisites
// remove candidates; no candidate ends the chain.
// Returns the first chain (in a fixed order) that lacks every one of `required`, or nothing.
std::optional<std::vector<int32_t>> FindChainWithout(const std::vector<const CEventResponse*>& candidates, int32_t vomFlag,
                                                     const std::vector<int32_t>& required);

// Checks every game whose board tables exist (a game with no board 'TER ' table is not on the
// disc yet and is skipped): every level 1-10 needs the board table, and every required behaviour
// every chain. Returns the faults (empty when the check passes).
std::vector<TChainFault> CheckChains(const std::vector<TLevelResponses>& tables);

} // namespace disc
