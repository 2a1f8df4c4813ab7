#pragma once
// Locations, moves and sowing steps of Mancala. One TMancalaMove type serves both a player's move
// (sow pit `from`) and each single visible step of a sowing (a lift into the hand, a drop out of
// it, a capture lift, the pour into a store), so that the board, the history and the teachers see
// every step through the same message.

#include <cstdint>

// Locations. Sowing order is 0, 1, ..., 13 and then 0 again.
enum : int32_t {
    kMancalaFirstPit1 = 0, // player 1's pits are 0-5
    kMancalaStore1 = 6,
    kMancalaFirstPit2 = 7, // player 2's pits are 7-12
    kMancalaStore2 = 13,
    kMancalaBoardLocations = 14, // 0-13: the pits and stores
    kMancalaHand = 14,           // carries the stones during a sowing
    kMancalaNoLocation = 28,
};

// Move and step kinds.
enum : int32_t {
    kMancalaNonsenseMove = 0, // a step built from impossible arguments
    kMancalaNormalMove = 1,   // a player sows a pit
    kMancalaEmptyMove = 2,    // no move; the filler of notifications
    kMancalaDistLift = 7,     // all stones of the sown pit go into the hand
    kMancalaDistDrop = 8,     // one stone from the hand into a location
    kMancalaCaptureLift = 9,  // all stones of a captured pit go into the hand
    kMancalaCaptureDrop = 10, // the hand is poured into a store
};

// 1 for pits 0-5, 2 for pits 7-12, 0 for the stores and everything else.
int32_t MancalaOwner(int32_t location);
// True for 0-5 and 7-12.
bool MancalaIsPit(int32_t location);
// 6 for player 1, 13 for player 2 (player 2's store for any other value).
int32_t MancalaOwnStore(int32_t player);
// The pit facing `location` (12 - p for pits), kMancalaNoLocation for stores and anything else.
int32_t MancalaOpposite(int32_t location);
// The next location in sowing order (13 wraps to 0).
inline int32_t MancalaNextLocation(int32_t location) { return location >= 13 ? 0 : location + 1; }

// Trace names: "slot 3", "Player 1 Store", "bogus" (14 has none and reads "").
const char* MancalaLocationName(int32_t location);
// "Nonsense Move", "Normal Move", "Empty Move", "Dist Lift Move", ... ("" for unknown kinds).
const char* MancalaMoveKindName(int32_t kind);

class TMancalaMove {
public:
    // The empty move {28, 28, 2, 0}.
    TMancalaMove() = default;
    TMancalaMove(int32_t from, int32_t to, int32_t kind, int32_t count) : from(from), to(to), kind(kind), count(count) {}

    static TMancalaMove Empty() { return TMancalaMove(); }
    static TMancalaMove Pit(int32_t pit) {
        TMancalaMove move;
        move.SetPitMove(pit);
        return move;
    }
    static TMancalaMove Step(int32_t kind, int32_t location, int32_t count) {
        TMancalaMove move;
        move.MakeStep(kind, location, count);
        return move;
    }

    // A player's move sowing `pit`: {pit, 28, 1, 0}. The fields are set whatever the pit; the
    // answer says whether it is a pit at all (0-5 or 7-12).
    bool SetPitMove(int32_t pit);
    // One sowing step. An impossible combination (a lift from a store, a drop of other than one
    // stone, a pour into a pit, a step of any other kind) gives kind 0, which the rules apply as
    // a no-op on the sentinel location.
    void MakeStep(int32_t kind, int32_t location, int32_t count);

    bool IsStep() const { return kind >= kMancalaDistLift && kind <= kMancalaCaptureDrop; }
    bool IsNoMove() const { return kind == kMancalaNonsenseMove || kind == kMancalaEmptyMove; }

    bool operator==(const TMancalaMove&) const = default;

    int32_t from = kMancalaNoLocation;
    int32_t to = kMancalaNoLocation;
    int32_t kind = kMancalaEmptyMove;
    int32_t count = 0;
};
