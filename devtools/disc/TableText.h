#pragma once
// The readable form of the response tables and the catalogues. One record per line, events and
// responses by their enumeration names (or as numbers), under a header line naming the table:
//
//     table TER vin=6 game=morris levels=1-10     # the same records for every level given
//     kSGDialog k9mmBoardClearBoard mask=1 weight=1
//     table TCR vin=2 game=morris levels=1-8
//     <event> <trigger response> <response> [weight= share= exclusive= extra= advisor= group=]
//     table TRR vin=2 game=morris
//     <response> delay=<ms> range=<ms> [due= share= exclusive= extra=]
//     table TRC vin=2 game=morris
//     <response> chance=<percent> [share= exclusive= extra=]
//     table TLP vin=2 game=morris
//     <response> <from pose>-<to pose> <anim>,<anim>|<anim>     # '|' separates alternatives
//     table TTR vin=2 game=morris
//     <from pose>-<to pose> <anim>,<anim>
//     table vib id=7100
//     <video id> "title"
//     table blb id=9000
//     <level> <video id>
//     table teb base=30200 levels=1-10        # the same rules in 'teb ' base + level
//     <A|B> <event> [bucket= chance= required= excluded= user= run= quick= catalogue= video= videochance=]
//
// 'teb ' rules: A is the table read after the child's move, B after the computer's; chance
// defaults to 100, quick (the game flag: may fire in quick play too) to 1, the events to none.
//
// 'TER ' options: mask (sequence positions, default 1), weight (default 1), share (50), exclusive
// (0), extra (0), group (0), after (the response it must follow; default none), vom (0 always, 1
// only while the flag is clear, 2 only while it is set), start (0 or 1), delay (ms), advisor (0/1).
//
// Checks, each failing with "<file>:<line>: <what>": names that are not enumerations, weights of 0
// or less, empty or impossible sequence masks, response ids outside the VIN's block (the boards'
// forced behaviours for VIN 6), levels outside the VIN's range, chances above 100 (alone or
// summed), a table given twice, video ids outside 7000..7100. The 'ANIM' ids the pose tables name
// are collected with their places, so the builder can check them against the finished library.

#include "devtools/disc/DiscText.h"
#include "devtools/disc/EnumNames.h"
#include "entities/Response.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace disc {

// A VIN of a game: its levels and the ids its responses may take.
struct TVinInfo {
    int32_t vin;
    int32_t game; // 0 Nine Men's Morris, 1 Mancala, 2 Gomoku
    const char* name;
    int16_t firstLevel;
    int16_t lastLevel;
    int32_t firstResponse;
    int32_t lastResponse;
};
const std::vector<TVinInfo>& KnownVINs();
const TVinInfo* FindVIN(int32_t vin, int32_t game);
inline constexpr int32_t kBoardVIN = 6;

struct TTableResource {
    uint32_t type = 0;
    int32_t id = 0;
    std::vector<uint8_t> bytes;
    TSourcePlace place;
};

struct TAnimReference {
    int32_t animId = 0;
    TSourcePlace place;
};

// Event-response records of one VIN at one level, for the chain check.
struct TLevelResponses {
    int32_t vin = 0;
    int32_t game = 0;
    int16_t level = 0;
    std::vector<CEventResponse> records;
    TSourcePlace place;
};

struct TTableSet {
    std::vector<TTableResource> resources;
    std::vector<TLevelResponses> eventTables;
    std::vector<TAnimReference> animReferences;
};

// Compiles one readable table file into `out`. Throws CUserException at the first fault.
void CompileTables(const std::string& text, const std::string& fileName, const TEnumNames& names, TTableSet& out);

} // namespace disc
