/*
 * Holds the rules and state of one Nine Men's Morris game: who owns each point, the men in hand
 * and lost, and what the side to move has to do. A move enters through TryMove: CheckMove judges
 * it against the state, ApplyMove changes the locations and picks the next state, and the outcome,
 * refusals included, is broadcast. While a broadcast runs, TryMove, Configure, Reset and
 * SetPosition refuse to act, so a listener cannot change the game through them halfway. The men
 * per side decide which neighbour table applies.
 */
#include "games/morris/T9mmPosition.h"

#include "platform/base/DebugPrint.h"

#include <cassert>

namespace {

// Fills unused neighbour entries. Location 28 holds a sentinel that is not 0, so loops over a row
// can test for an empty point without skipping the padding.
constexpr int32_t N = k9mmNoLocation;
using Row = T9mmNeighbourRow;

// Two rings, 0 to 7 and 8 to 15, joined at the odd points: 1 meets 9, 3 meets 11. Rows 16 to 23
// are padding only.
constexpr std::array<Row, 24> kNeighbours16 = {{
    {1, 7, N, N},  {0, 2, 9, N},  {1, 3, N, N},  {2, 4, 11, N},  {3, 5, N, N},   {4, 6, 13, N},  {5, 7, N, N},   {0, 6, 15, N},
    {9, 15, N, N}, {1, 8, 10, N}, {9, 11, N, N}, {3, 10, 12, N}, {11, 13, N, N}, {5, 12, 14, N}, {13, 15, N, N}, {7, 8, 14, N},
    {N, N, N, N},  {N, N, N, N},  {N, N, N, N},  {N, N, N, N},   {N, N, N, N},   {N, N, N, N},   {N, N, N, N},   {N, N, N, N},
}};

// Three rings of eight points, joined at the odd points: 9 has 8 and 10 on its own ring and 1 and
// 17 across.
constexpr std::array<Row, 24> kNeighbours24 = {{
    {1, 7, N, N},   {0, 2, 9, N},    {1, 3, N, N},   {2, 4, 11, N},   {3, 5, N, N},   {4, 6, 13, N},
    {5, 7, N, N},   {0, 6, 15, N},   {9, 15, N, N},  {1, 8, 10, 17},  {9, 11, N, N},  {3, 10, 12, 19},
    {11, 13, N, N}, {5, 12, 14, 21}, {13, 15, N, N}, {7, 8, 14, 23},  {17, 23, N, N}, {9, 16, 18, N},
    {17, 19, N, N}, {11, 18, 20, N}, {19, 21, N, N}, {13, 20, 22, N}, {21, 23, N, N}, {15, 16, 22, N},
}};

// Here the even points join across the rings too, as 0, 8 and 16 do. The table of mills has no
// such line, so these links serve for moving only.
constexpr std::array<Row, 24> kNeighboursDiagonal = {{
    {1, 7, 8, N},    {0, 2, 9, N},    {1, 3, 10, N},   {2, 4, 11, N},   {3, 5, 12, N},   {4, 6, 13, N},
    {5, 7, 14, N},   {0, 6, 15, N},   {0, 9, 15, 16},  {1, 8, 10, 17},  {2, 9, 11, 18},  {3, 10, 12, 19},
    {4, 11, 13, 20}, {5, 12, 14, 21}, {6, 13, 15, 22}, {7, 8, 14, 23},  {8, 17, 23, N},  {9, 16, 18, N},
    {10, 17, 19, N}, {11, 18, 20, N}, {12, 19, 21, N}, {13, 20, 22, N}, {14, 21, 23, N}, {15, 16, 22, N},
}};

using Mill = std::array<int32_t, 3>;
using MillPair = std::array<Mill, 2>;

// Row p lists the two lines of three that contain point p, so a mill test looks at two lines only.
// Point 1 lies on {0, 1, 2} and {1, 9, 17}.
constexpr std::array<MillPair, 24> kMillsThrough = {{
    {{{0, 1, 2}, {0, 6, 7}}},       {{{0, 1, 2}, {1, 9, 17}}},     {{{0, 1, 2}, {2, 3, 4}}},       {{{2, 3, 4}, {3, 11, 19}}},
    {{{2, 3, 4}, {4, 5, 6}}},       {{{4, 5, 6}, {5, 13, 21}}},    {{{0, 6, 7}, {4, 5, 6}}},       {{{0, 6, 7}, {7, 15, 23}}},
    {{{8, 9, 10}, {8, 14, 15}}},    {{{1, 9, 17}, {8, 9, 10}}},    {{{8, 9, 10}, {10, 11, 12}}},   {{{3, 11, 19}, {10, 11, 12}}},
    {{{10, 11, 12}, {12, 13, 14}}}, {{{5, 13, 21}, {12, 13, 14}}}, {{{8, 14, 15}, {12, 13, 14}}},  {{{7, 15, 23}, {8, 14, 15}}},
    {{{16, 17, 18}, {16, 22, 23}}}, {{{1, 9, 17}, {16, 17, 18}}},  {{{16, 17, 18}, {18, 19, 20}}}, {{{3, 11, 19}, {18, 19, 20}}},
    {{{18, 19, 20}, {20, 21, 22}}}, {{{5, 13, 21}, {20, 21, 22}}}, {{{16, 22, 23}, {20, 21, 22}}}, {{{7, 15, 23}, {16, 22, 23}}},
}};

constexpr Row kNoNeighbours = {N, N, N, N};

int32_t OpponentOf(int32_t side) { return side == 1 ? 2 : 1; }
int32_t HandOf(int32_t side) { return side == 1 ? k9mmHand1 : k9mmHand2; }
// The pile the side's captures go to: the opponent's lost pile.
int32_t CapturePileOf(int32_t side) { return side == 1 ? k9mmLost2 : k9mmLost1; }

int32_t SideOfState(int32_t state) {
    switch (state) {
    case k9mmPlayer1Move:
    case k9mmPlayer1Place:
    case k9mmPlayer1Jump:
    case k9mmPlayer1Capture: return 1;
    case k9mmPlayer2Move:
    case k9mmPlayer2Place:
    case k9mmPlayer2Jump:
    case k9mmPlayer2Capture: return 2;
    default: return 0;
    }
}

bool IsSlideOrJumpState(int32_t s) {
    return s == k9mmPlayer1Move || s == k9mmPlayer2Move || s == k9mmPlayer1Jump || s == k9mmPlayer2Jump;
}
bool IsJumpState(int32_t s) { return s == k9mmPlayer1Jump || s == k9mmPlayer2Jump; }
bool IsPlaceState(int32_t s) { return s == k9mmPlayer1Place || s == k9mmPlayer2Place; }

// A count without a board of its own falls back to 9: 7 becomes 9, while 6 stays 6.
int32_t NormalisedMen(int32_t men) { return (men == 5 || men == 6 || men == 9 || men == 11 || men == 12) ? men : 9; }

// Keeps the broadcasting flag up for the length of one broadcast.
class BroadcastScope {
public:
    // The earlier value is kept so that an inner scope does not lower the flag while an outer
    // broadcast still runs.
    explicit BroadcastScope(bool& flag) : mFlag(flag), mWas(flag) { mFlag = true; }
    ~BroadcastScope() { mFlag = mWas; }
    BroadcastScope(const BroadcastScope&) = delete;
    BroadcastScope& operator=(const BroadcastScope&) = delete;

private:
    bool& mFlag;
    bool mWas;
};

} // namespace

const char* Get9mmLocationName(int32_t location) {
    static const char* const kNames[k9mmLocationCount] = {
        "slot0",  "slot1",  "slot2",  "slot3",  "slot4",  "slot5",  "slot6",  "slot7",  "slot8",  "slot9",
        "slot10", "slot11", "slot12", "slot13", "slot14", "slot15", "slot16", "slot17", "slot18", "slot19",
        "slot20", "slot21", "slot22", "slot23", "1bin",   "2bin",   "1lost",  "2lost",  "bogus"};
    return (location >= 0 && location < k9mmLocationCount) ? kNames[location] : "bogus";
}

const char* Get9mmStateName(int32_t state) {
    static const char* const kNames[12] = {"NilGameState",   "Player 1 Move", "Player 2 Move",    "",
                                           "Player 1 Place", "Player 1 Jump", "Player 1 Capture", "Player 1 Won",
                                           "Player 2 Place", "Player 2 Jump", "Player 2 Capture", "Player 2 Won"};
    return (state >= 0 && state < 12) ? kNames[state] : "";
}

T9mmRulesConfig::T9mmRulesConfig(int32_t menPerSide, int32_t flyingAllowed)
        : men(NormalisedMen(menPerSide)), flying(flyingAllowed != 0 ? 1 : 0) {}

T9mmPosition::T9mmPosition() { Reset(); }

T9mmPosition::T9mmPosition(const T9mmPosition& other) : T9mmMsgNotifier() {
    mLocations[k9mmNoLocation] = kSentinel;
    Assign(other);
}

T9mmPosition& T9mmPosition::operator=(const T9mmPosition& other) {
    Assign(other);
    return *this;
}

// With assertions on, a replacement during a broadcast stops the program; otherwise the caller
// returns and leaves the position as it was.
bool T9mmPosition::RefuseWhileBroadcasting(const char* what) const {
    if (!mBroadcasting)
        return false;
    platform::DebugPrintOn(platform::TraceChannel::General, "9mm rules: %s during a broadcast ignored", what);
    assert(!"the Morris position was replaced from inside its own broadcast");
    return true;
}

void T9mmPosition::Configure(const T9mmRulesConfig& config) {
    if (RefuseWhileBroadcasting("Configure"))
        return;
    mMenPerSide = NormalisedMen(config.men);
    mFlyingAllowed = config.flying != 0 ? 1 : 0;
    Reset();
}

void T9mmPosition::Reset() {
    if (RefuseWhileBroadcasting("Reset"))
        return;
    mBusy = 0;
    mPlayerTwoMoves = 0;
    // This wipes the sentinel as well, so it is written back below; without it the padding entries
    // would read as empty neighbours.
    mLocations.fill(0);
    mLocations[k9mmHand1] = static_cast<int8_t>(mMenPerSide);
    mLocations[k9mmHand2] = static_cast<int8_t>(mMenPerSide);
    mLocations[k9mmNoLocation] = kSentinel;
    mState = k9mmPlayer1Place;
    Broadcast9mm(T9mmGameMsg(mState, k9mmMsgNewGame, 0, k9mmPartialNothingLifted, T9mmMove()));
}

// Copies the game itself but neither the listeners nor player 2's move count, and tells no one;
// SetPosition is the variant that broadcasts.
void T9mmPosition::Assign(const T9mmPosition& other) {
    if (&other == this)
        return;
    mState = other.mState;
    mMenPerSide = other.mMenPerSide;
    mFlyingAllowed = other.mFlyingAllowed;
    mLocations = other.mLocations;
    mBusy = 0;
}

void T9mmPosition::SetPosition(const T9mmPosition& other) {
    if (RefuseWhileBroadcasting("SetPosition"))
        return;
    Assign(other);
    Broadcast9mm(T9mmGameMsg(mState, k9mmMsgPositionReplaced, 0, k9mmPartialNothingLifted, T9mmMove()));
}

void T9mmPosition::Broadcast9mm(const T9mmGameMsg& msg) {
    BroadcastScope scope(mBroadcasting);
    Broadcast(&msg);
}

// Returns 1 only when a whole move was applied. A call made during another one returns 0 with no
// broadcast and leaves msgOut untouched. A legal partial move is broadcast, yet returns 0 because
// ApplyMove changes nothing for it.
int T9mmPosition::TryMove(const T9mmMove& move, int32_t player, T9mmGameMsg* msgOut) {
    if (mBusy || mBroadcasting)
        return 0;
    mBusy = 1;
    T9mmGameMsg msg(mState, k9mmMsgRejected, player, k9mmPartialNothingLifted, move);
    int applied = 0;
    if (CheckMove(move, player, &msg.mClassCode, &msg.mResultCode))
        applied = ApplyMove(move);
    // The message was built with the old state; listeners must get the state after the move, for
    // instance the capture that a closed mill has made due.
    msg.mState = mState;
    Broadcast9mm(msg);
    if (msgOut)
        *msgOut = msg;
    mBusy = 0;
    // Counted after the broadcast, so listeners still read the count without this move. A move
    // tried with player 0 is not counted, even on player 2's turn.
    if (msg.mClassCode == k9mmMsgWholeMove && player == 2)
        ++mPlayerTwoMoves;
    return applied;
}

// Judges a move without changing anything. Player 0 skips the turn test. The first test that fails
// supplies the result code, so a wrong source is reported before a wrong target.
int T9mmPosition::CheckMove(const T9mmMove& move, int32_t player, int32_t* classOut, int32_t* resultOut) const {
    int32_t klass = k9mmMsgRejected;
    int32_t result = k9mmAccepted;
    int legal = 0;
    const int32_t side = SideOfState(mState);
    const int32_t from = move.GetFrom();
    const int32_t to = move.GetTo();
    const bool whole = move.IsWhole();

    if (side == 0) {
        result = IsGameOver() ? k9mmGameIsOver : k9mmNoMoveInState;
    } else if (player != 0 && player != side) {
        result = k9mmNotYourTurn;
    } else if (move.phase != k9mmWholeMove && move.phase != k9mmLifted) {
        // A move with nothing lifted counts as legal whenever a side is to move, but it keeps its
        // own result code; that is why the class is set at the end only if the result is still
        // k9mmAccepted.
        result = k9mmPartialNothingLifted;
        klass = k9mmMsgPartialMove;
        legal = 1;
    } else if (IsSlideOrJumpState(mState)) {
        if (!IsBoardPoint(from)) {
            result = k9mmBadSource;
        } else if (whole && !IsBoardPoint(to)) {
            result = k9mmBadTarget;
        } else if (OwnerAt(from) != side) {
            result = k9mmSourceNotOwn;
        } else if (whole && OwnerAt(to) != 0) {
            result = k9mmTargetOccupied;
        } else if (IsJumpState(mState)) {
            legal = 1;
        } else {
            // The sentinel at 28 keeps a padding entry from reading as an empty point.
            for (int32_t n : GetNeighbours(from))
                if (mLocations[n] == 0 && (!whole || n == to))
                    legal = 1;
            // Also reached by a lifted man with no empty neighbour: on the plain 24-point board a
            // man on 0 is stuck when 1 and 7 are taken.
            if (!legal)
                result = k9mmNotAdjacent;
        }
    } else if (IsPlaceState(mState)) {
        if (from != HandOf(side))
            result = k9mmNotFromOwnHand;
        else if (!whole)
            legal = 1;
        else if (!IsBoardPoint(to))
            result = k9mmBadTarget;
        else if (OwnerAt(to) != 0)
            result = k9mmTargetOccupied;
        else
            legal = 1;
    } else { // capture states
        // A man in a mill may be taken only when all the opponent's men stand in mills; without
        // that exception the capture state could have no legal move. The target is tested only for
        // a whole move.
        const int32_t opponent = OpponentOf(side);
        if (!IsBoardPoint(from))
            result = k9mmBadSource;
        else if (OwnerAt(from) != opponent)
            result = OwnerAt(from) == 0 ? k9mmCaptureEmptyPoint : k9mmCaptureOwnMan;
        else if (whole && to != CapturePileOf(side))
            result = k9mmCaptureNotToLostPile;
        else if (IsInMill(from) && !AllInMills(opponent))
            result = k9mmCaptureProtectedByMill;
        else
            legal = 1;
    }
    if (legal && result == k9mmAccepted)
        klass = whole ? k9mmMsgWholeMove : k9mmMsgPartialMove;
    if (classOut)
        *classOut = klass;
    if (resultOut)
        *resultOut = result;
    return legal;
}

int32_t T9mmPosition::MoveStateFor(int32_t player) const {
    // With nine men per side, an empty hand and 6 lost, 9 - 0 - 6 = 3 men remain and the player
    // jumps if flying is allowed; with 5 lost he has 4 and slides.
    const bool fly = mFlyingAllowed && MenOnBoard(player) < 4;
    if (player == 1)
        return fly ? k9mmPlayer1Jump : k9mmPlayer1Move;
    return fly ? k9mmPlayer2Jump : k9mmPlayer2Move;
}

// Does not judge the move beyond checking that its points exist, so CheckMove must have accepted
// it first. Each branch updates the locations before it looks for a mill or a loss, since those
// tests read the new position.
int T9mmPosition::ApplyMove(const T9mmMove& move) {
    if (!move.IsWhole())
        return 0;
    const int32_t side = SideOfState(mState);
    if (side == 0)
        return 0;
    const int32_t opponent = OpponentOf(side);
    const int32_t from = move.from;
    const int32_t to = move.to;

    if (IsSlideOrJumpState(mState)) {
        if (!IsBoardPoint(from) || !IsBoardPoint(to))
            return 0;
        mLocations[to] = mLocations[from];
        mLocations[from] = 0;
        // The mill comes before the loss test: whoever closes one takes a man first, and the
        // capture branch then decides whether the game is won.
        if (IsInMill(to))
            mState = side == 1 ? k9mmPlayer1Capture : k9mmPlayer2Capture;
        else if (IsLost(opponent))
            mState = side == 1 ? k9mmPlayer1Won : k9mmPlayer2Won;
        else
            mState = MoveStateFor(opponent);
    } else if (IsPlaceState(mState)) {
        if (!IsBoardPoint(to))
            return 0;
        mLocations[to] = static_cast<int8_t>(side);
        // Player 1 starts, so player 2 places the last man. The step from placing to sliding or
        // jumping therefore follows player 2's turn, with a capture in between if that man closes
        // a mill.
        --mLocations[HandOf(side)];
        if (IsInMill(to))
            mState = side == 1 ? k9mmPlayer1Capture : k9mmPlayer2Capture;
        else if (side == 1)
            mState = k9mmPlayer2Place; // player 2 still holds men, so no loss test
        else if (IsLost(1))
            mState = k9mmPlayer2Won;
        else if (GetHand(1) > 0)
            mState = k9mmPlayer1Place;
        else
            mState = MoveStateFor(1);
    } else { // capture states
        if (!IsBoardPoint(from))
            return 0;
        mLocations[from] = 0;
        ++mLocations[side == 1 ? k9mmLost2 : k9mmLost1];
        // After a mill closed while placing, placing goes on as long as the opponent has men in
        // hand. IsLost gives 0 in that case, so few men on the board cannot end the game early.
        if (IsLost(opponent))
            mState = side == 1 ? k9mmPlayer1Won : k9mmPlayer2Won;
        else if (GetHand(opponent) > 0)
            mState = opponent == 1 ? k9mmPlayer1Place : k9mmPlayer2Place;
        else
            mState = MoveStateFor(opponent);
    }
    return 1;
}

// Marks the points open to a player who has lifted a man or nothing yet. The map needs room for
// kMapSize entries and is zeroed even when the answer is 0. For a whole move only CheckMove's
// verdict is returned and the map stays empty.
int T9mmPosition::GetLegalMoveMap(const T9mmMove& move, int32_t player, int32_t* map, int32_t* classOut) const {
    for (int32_t i = 0; i < kMapSize; ++i)
        map[i] = 0;
    if (classOut)
        *classOut = k9mmMsgRejected;
    const int32_t side = GetSideToMove();
    if (IsGameOver() || side == 0 || (player != 0 && player != side))
        return 0;
    if (move.IsWhole())
        return CheckMove(move, player, classOut);

    const int32_t maxPoint = GetMaxPoint();
    bool lifted = move.phase == k9mmLifted;
    const int32_t from = move.GetFrom();
    if (IsPlaceState(mState) && lifted) {
        if (from != HandOf(side))
            return 0;
        lifted = false; // a man taken from the own hand answers as if nothing were lifted
    }

    if (IsSlideOrJumpState(mState)) {
        bool any = false;
        for (int32_t i = 0; i <= maxPoint; ++i) {
            // With a man lifted the probes ask where it can land; otherwise they ask which men can
            // be lifted.
            const T9mmMove probe = lifted ? T9mmMove(from, i, k9mmWholeMove) : T9mmMove(i, k9mmNoLocation, k9mmLifted);
            if (CheckMove(probe, player)) {
                map[kMapFirstPoint + i] = 1;
                any = true;
            }
        }
        if (!any)
            return 0;
        map[kMapMayFly] = MayFly(side);
        if (!lifted) {
            map[kMapCanLift] = 1;
        } else if (!map[kMapMayFly]) {
            map[kMapCanLift] = 1;
        } else {
            // For a lifted man that may fly, landing points need not be neighbours, so this flag
            // is raised only if a neighbouring point is empty as well.
            for (int32_t n : GetNeighbours(from))
                if (mLocations[n] == 0)
                    map[kMapCanLift] = 1;
        }
    } else if (IsPlaceState(mState)) {
        map[kMapPlacing] = 1;
        for (int32_t i = 0; i <= maxPoint; ++i)
            if (OwnerAt(i) == 0)
                map[kMapFirstPoint + i] = 1;
    } else { // capture states
        if (lifted) {
            if (!CheckMove(T9mmMove(from, CapturePileOf(side), k9mmWholeMove), player))
                return 0;
            map[kMapCapturing] = 1;
        } else {
            map[kMapCapturing] = 1;
            for (int32_t i = 0; i <= maxPoint; ++i)
                if (CheckMove(T9mmMove(i, CapturePileOf(side), k9mmWholeMove), player))
                    map[kMapFirstPoint + i] = 1;
        }
    }
    if (classOut)
        *classOut = k9mmMsgPartialMove;
    return 1;
}

// Goes by the shape of the move, not by state or owners: a step to a neighbour is a slide even for
// a player who may fly, and 0 to 4 is a jump.
int32_t T9mmPosition::ClassifyMove(const T9mmMove& move) const {
    if (!move.IsWhole())
        return k9mmNonsenseMove;
    const int32_t from = move.from;
    const int32_t to = move.to;
    if (from == k9mmHand1 || from == k9mmHand2)
        return IsBoardPoint(to) ? k9mmPlaceMove : k9mmNonsenseMove;
    if (!IsBoardPoint(from))
        return k9mmNonsenseMove;
    if (to == k9mmLost1 || to == k9mmLost2)
        return k9mmLiftMove;
    for (int32_t n : GetNeighbours(from))
        if (n == to)
            return k9mmSlideMove;
    return k9mmJumpMove;
}

int T9mmPosition::IsInMill(int32_t point) const {
    if (point < 0 || point >= k9mmPointCount)
        return 0;
    const int32_t owner = OwnerAt(point);
    // Three empty points in a line share owner 0 and would otherwise pass as a mill.
    if (owner == 0)
        return 0;
    for (const Mill& mill : kMillsThrough[point])
        if (OwnerAt(mill[0]) == owner && OwnerAt(mill[1]) == owner && OwnerAt(mill[2]) == owner)
            return 1;
    return 0;
}

int T9mmPosition::AllInMills(int32_t player) const {
    for (int32_t p = 0; p < k9mmPointCount; ++p)
        if (OwnerAt(p) == player && !IsInMill(p))
            return 0;
    return 1;
}

// Looks at neighbours only and ignores flying, a case IsLost adds itself. Any player other than 1
// is taken as 2.
int T9mmPosition::HasMovablePiece(int32_t player) const {
    const int32_t owner = player == 1 ? 1 : 2;
    for (int32_t p = 0; p <= GetMaxPoint(); ++p) {
        if (OwnerAt(p) != owner)
            continue;
        for (int32_t n : GetNeighbours(p))
            if (mLocations[n] == 0)
                return 1;
    }
    return 0;
}

// Derived from the counts, not from the points, so the two must agree.
int32_t T9mmPosition::MenOnBoard(int32_t player) const { return mMenPerSide - GetHand(player) - GetLost(player); }

int T9mmPosition::MayFly(int32_t player) const { return mFlyingAllowed && MenOnBoard(player) < 4 ? 1 : 0; }

// A player with men in hand has not lost. After that, two men or fewer lose, and so does a player
// whose men are all shut in, unless he has exactly 3 and may fly.
int T9mmPosition::IsLost(int32_t player) const {
    if (GetHand(player) > 0)
        return 0;
    if (MenOnBoard(player) < 3)
        return 1;
    if (HasMovablePiece(player))
        return 0;
    if (mFlyingAllowed && MenOnBoard(player) < 4)
        return 0;
    return 1;
}

int32_t T9mmPosition::GetWinner() const {
    if (mState == k9mmPlayer1Won)
        return 1;
    if (mState == k9mmPlayer2Won)
        return 2;
    return 0;
}

int32_t T9mmPosition::GetSideToMove() const { return SideOfState(mState); }

// 5 and 6 men play on the two rings of 16 points, 9 on the plain three rings, 11 and 12 on the
// board with the extra links.
T9mmNeighbourRow T9mmPosition::GetNeighbours(int32_t point) const {
    if (point < 0 || point >= k9mmPointCount)
        return kNoNeighbours;
    if (mMenPerSide < 9)
        return kNeighbours16[point];
    if (mMenPerSide == 9)
        return kNeighbours24[point];
    return kNeighboursDiagonal[point];
}

T9mmNeighbourRow T9mmPosition::PlainNeighbours(int32_t point) {
    if (point < 0 || point >= k9mmPointCount)
        return kNoNeighbours;
    return kNeighbours24[point];
}

const std::array<std::array<int32_t, 3>, 2>& T9mmPosition::MillsThrough(int32_t point) {
    static const MillPair kNone = {{{N, N, N}, {N, N, N}}};
    if (point < 0 || point >= k9mmPointCount)
        return kNone;
    return kMillsThrough[point];
}

// Bit p stands for point p: men on 0, 3 and 4 give 1 + 8 + 16 = 25.
uint32_t T9mmPosition::GetOwnedMask(int32_t player) const {
    if (player != 1 && player != 2)
        return 0;
    uint32_t mask = 0;
    for (int32_t p = 0; p < k9mmPointCount; ++p)
        if (OwnerAt(p) == player)
            mask |= 1u << p;
    return mask;
}

int32_t T9mmPosition::GetLocation(int32_t location) const {
    if (location < 0 || location >= k9mmLocationCount)
        return 0;
    return location == k9mmNoLocation ? static_cast<uint8_t>(mLocations[location]) : mLocations[location];
}

// Sets the owner only and ignores bad arguments; state, counts and listeners are left alone.
// Whoever builds a position this way must also call SetCounts with matching numbers, or MenOnBoard
// and the loss test go wrong.
void T9mmPosition::SetPoint(int32_t point, int32_t owner) {
    if (point < 0 || point >= k9mmPointCount || owner < 0 || owner > 2)
        return;
    mLocations[point] = static_cast<int8_t>(owner);
}

void T9mmPosition::SetCounts(int32_t hand1, int32_t hand2, int32_t lost1, int32_t lost2) {
    mLocations[k9mmHand1] = static_cast<int8_t>(hand1);
    mLocations[k9mmHand2] = static_cast<int8_t>(hand2);
    mLocations[k9mmLost1] = static_cast<int8_t>(lost1);
    mLocations[k9mmLost2] = static_cast<int8_t>(lost2);
}
