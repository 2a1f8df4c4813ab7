/*
 * Classifies board locations by number and fills in the fields of moves and sowing steps. Pit and
 * store questions rest on MancalaOwner, whose zero means no pit. Builders do not throw on bad
 * arguments: SetPitMove answers false, while MakeStep marks the step as kMancalaNonsenseMove.
 */
#include "games/mancala/MancalaMove.h"

int32_t MancalaOwner(int32_t location) {
    // Both ranges stop short of the store, so 6, 13, the hand and negative numbers fall through to
    // 0.
    if (location >= kMancalaFirstPit1 && location < kMancalaStore1)
        return 1;
    if (location >= kMancalaFirstPit2 && location < kMancalaStore2)
        return 2;
    return 0;
}

bool MancalaIsPit(int32_t location) { return MancalaOwner(location) != 0; }

int32_t MancalaOwnStore(int32_t player) { return player == 1 ? kMancalaStore1 : kMancalaStore2; }

// Facing pits add up to 12: 2 faces 10 and 5 faces 7.
int32_t MancalaOpposite(int32_t location) { return MancalaIsPit(location) ? 12 - location : kMancalaNoLocation; }

const char* MancalaLocationName(int32_t location) {
    static const char* const kNames[14] = {"slot 0", "slot 1", "slot 2", "slot 3",  "slot 4",  "slot 5",  "Player 1 Store",
                                           "slot 7", "slot 8", "slot 9", "slot 10", "slot 11", "slot 12", "Player 2 Store"};
    if (location >= 0 && location < 14)
        return kNames[location];
    if (location == kMancalaNoLocation)
        return "bogus";
    return "";
}

const char* MancalaMoveKindName(int32_t kind) {
    switch (kind) {
    case kMancalaNonsenseMove: return "Nonsense Move";
    case kMancalaNormalMove: return "Normal Move";
    case kMancalaEmptyMove: return "Empty Move";
    case kMancalaDistLift: return "Dist Lift Move";
    case kMancalaDistDrop: return "Dist Drop Move";
    case kMancalaCaptureLift: return "Capture Lift Move";
    case kMancalaCaptureDrop: return "Capture Drop Move";
    default: return "";
    }
}

bool TMancalaMove::SetPitMove(int32_t pit) {
    from = pit;
    to = kMancalaNoLocation;
    kind = kMancalaNormalMove;
    count = 0;
    return MancalaIsPit(pit);
}

void TMancalaMove::MakeStep(int32_t stepKind, int32_t location, int32_t stones) {
    // Set before the checks, so a refused step keeps its count and the location it was given. A
    // lift of 4 from store 6 becomes from 6, to 28, kind 0, count 4.
    count = stones;
    switch (stepKind) {
    case kMancalaDistLift:
    case kMancalaCaptureLift:
        from = location;
        if (MancalaIsPit(location) && stones > 0) {
            to = kMancalaHand;
            kind = stepKind;
        } else {
            to = kMancalaNoLocation;
            kind = kMancalaNonsenseMove;
        }
        break;
    case kMancalaDistDrop:
        to = location;
        // Any pit or store can take a sown stone, but one at a time; the hand itself, 14, is
        // outside the range.
        if (location >= 0 && location < kMancalaBoardLocations && stones == 1) {
            from = kMancalaHand;
            kind = kMancalaDistDrop;
        } else {
            from = kMancalaNoLocation;
            kind = kMancalaNonsenseMove;
        }
        break;
    case kMancalaCaptureDrop:
        to = location;
        // Captured stones are poured together, so any positive count will do, but the target must
        // be a store.
        if ((location == kMancalaStore1 || location == kMancalaStore2) && stones > 0) {
            from = kMancalaHand;
            kind = kMancalaCaptureDrop;
        } else {
            from = kMancalaNoLocation;
            kind = kMancalaNonsenseMove;
        }
        break;
    default:
        from = to = kMancalaNoLocation;
        kind = kMancalaNonsenseMove;
        break;
    }
}
