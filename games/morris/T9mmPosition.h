#pragma once
// T9mmPosition: the whole rule book of Nine Men's Morris. It holds who owns each point, the men in
// hand and the men lost, and the game state; it explains every refused move with a legality code,
// applies accepted moves with their state changes, and decides wins by capture and by blocking.
//
// It is the one notifier of the game's moves: every attempt through TryMove (accepted or not),
// every new game and every replaced position reaches each listener synchronously, before the call
// returns. While such a broadcast runs the position refuses to change: a nested TryMove answers 0
// without a message, and a Reset, Configure or SetPosition from a listener is a programming error
// (asserted in debug builds, ignored otherwise).
//
// Three variants, chosen by the men per side: 5 and 6 men play on 16 points (outer and middle
// ring), 9 men on the classic 24 points, 11 and 12 men on 24 points with diagonal paths (the
// diagonals are for sliding only, never mills). Main thread only.

#include "engine/foundation/Notifier.h"
#include "games/morris/T9mmGameMsg.h"
#include "games/morris/T9mmMove.h"

#include <array>
#include <cstdint>

// Men per side and the flying option of a new game. Men other than 5, 6, 9, 11 or 12 become 9.
struct T9mmRulesConfig {
    int32_t men = 9;
    int32_t flying = 0;

    T9mmRulesConfig() = default;
    T9mmRulesConfig(int32_t menPerSide, int32_t flyingAllowed);
};

using T9mmNeighbourRow = std::array<int32_t, 4>;

using T9mmMsgNotifier = TNotifierOf<const T9mmGameMsg*>;
using T9mmMsgListener = TListenerOf<const T9mmGameMsg*>;

class T9mmPosition : public T9mmMsgNotifier {
public:
    // A new 9-men game without flying, player 1 to place. Broadcasts the new game (to nobody yet).
    T9mmPosition();
    // Copies the game (not the listeners, nor the count of player 2's moves); broadcasts nothing.
    T9mmPosition(const T9mmPosition& other);
    T9mmPosition& operator=(const T9mmPosition& other);
    ~T9mmPosition() override = default;

    // Men per side and flying from the config, then Reset.
    void Configure(const T9mmRulesConfig& config);
    // Empty board, full hands, state 4; broadcasts class 4 (new game).
    void Reset();
    // Copies state, men per side, flying and the 29 location bytes; no broadcast.
    void Assign(const T9mmPosition& other);
    // Assign, then broadcasts class 5 (position replaced).
    void SetPosition(const T9mmPosition& other);

    // The only way the live game advances. player 0 means the side to move. Broadcasts the
    // attempt (rejections too, as class 3) and copies the message into `msgOut` when given.
    // Answers 1 when a whole move was applied, 0 for a rejection, for any partial move and for a
    // call made while a broadcast is under way (then nothing is sent).
    int TryMove(const T9mmMove& move, int32_t player, T9mmGameMsg* msgOut = nullptr);
    // 1 when the move is legal for `player` (0: the side to move). The class code is 1 for a whole
    // move, 2 for a partial one, 3 for a refusal; the result code says why (k9mmAccepted ..).
    int CheckMove(const T9mmMove& move, int32_t player, int32_t* classOut = nullptr, int32_t* resultOut = nullptr) const;
    // What `player` can do next, for highlighting; see the map layout below. Answers 1 with class
    // 2 for a partial move, CheckMove's answer for a whole move, 0 when the game is over, the
    // player is not to move or nothing can be chosen.
    enum : int32_t {
        kMapPlacing = 0,
        kMapMayFly = 1,
        kMapCanLift = 2,
        kMapCapturing = 3,
        kMapFirstPoint = 4,
        kMapSize = 28,
    };
    int GetLegalMoveMap(const T9mmMove& move, int32_t player, int32_t* map, int32_t* classOut = nullptr) const;
    int32_t ClassifyMove(const T9mmMove& move) const;
    // Applies a whole move for the side to move without a legality test, with the state change.
    // Every location it would touch is bounds-checked first: a move naming a location outside
    // the board (or a state in which nobody moves) is refused with 0 and changes nothing.
    // Answers 1 when applied, 0 for a partial move or a refusal.
    int ApplyMove(const T9mmMove& move);

    // 1 when the point holds a man and one of its two mills is full of that owner's men.
    int IsInMill(int32_t point) const;
    // 1 when every man of `player` on the board stands in a mill (also when there is none).
    int AllInMills(int32_t player) const;
    // 1 when a man of the player can slide to an empty neighbour (1: owner 1, other: owner 2).
    int HasMovablePiece(int32_t player) const;
    int32_t MenOnBoard(int32_t player) const;
    int MayFly(int32_t player) const;
    int IsLost(int32_t player) const;
    int IsGameOver() const { return mState == k9mmPlayer1Won || mState == k9mmPlayer2Won; }
    int32_t GetWinner() const;
    int32_t GetSideToMove() const;

    // The four neighbour entries of a point for this board shape, padded with 28 (all 28 for a
    // point the shape lacks or a value outside 0-23).
    T9mmNeighbourRow GetNeighbours(int32_t point) const;
    // Bit i set when point i belongs to `player` (1 or 2; any other value gives 0).
    uint32_t GetOwnedMask(int32_t player) const;

    // The highest point of this shape: 23, or 15 on the 16-point board.
    int32_t GetMaxPoint() const { return mMenPerSide > 8 ? 23 : 15; }
    int32_t GetState() const { return mState; }
    int32_t GetMenPerSide() const { return mMenPerSide; }
    int32_t GetFlyingAllowed() const { return mFlyingAllowed; }
    int32_t GetPlayerTwoMoves() const { return mPlayerTwoMoves; }
    // Owner byte of a point (0 empty, 1, 2), men in hand at 24/25, men lost at 26/27, the sentinel
    // at 28; 0 outside 0-28.
    int32_t GetLocation(int32_t location) const;
    int32_t GetHand(int32_t player) const { return GetLocation(player == 1 ? k9mmHand1 : k9mmHand2); }
    int32_t GetLost(int32_t player) const { return GetLocation(player == 1 ? k9mmLost1 : k9mmLost2); }
    bool IsBroadcasting() const { return mBroadcasting; }

    // Sets up a position directly (fixtures, saved setups): the owner of each point and the
    // counts; no broadcast, no check beyond bounds (values outside 0-23 are ignored).
    void SetPoint(int32_t point, int32_t owner);
    void SetCounts(int32_t hand1, int32_t hand2, int32_t lost1, int32_t lost2);
    void SetState(int32_t state) { mState = state; }

    // Neighbours of the plain 24-point board (no diagonals); the mill finder walks these.
    static T9mmNeighbourRow PlainNeighbours(int32_t point);
    // The two mills through a point, each three points in ascending order (points 0-23).
    static const std::array<std::array<int32_t, 3>, 2>& MillsThrough(int32_t point);

    static constexpr int8_t kSentinel = static_cast<int8_t>(157);

private:
    void Broadcast9mm(const T9mmGameMsg& msg);
    bool RefuseWhileBroadcasting(const char* what) const;
    bool IsBoardPoint(int32_t location) const { return location >= 0 && location <= GetMaxPoint(); }
    int32_t OwnerAt(int32_t point) const { return mLocations[point]; }
    // After a move of the side to move: the state for the opponent's turn by the flying rule.
    int32_t MoveStateFor(int32_t player) const;

    int32_t mState = k9mmPlayer1Place;
    int32_t mMenPerSide = 9;
    int32_t mFlyingAllowed = 0;
    int32_t mBusy = 0;
    std::array<int8_t, k9mmLocationCount> mLocations{};
    int32_t mPlayerTwoMoves = 0;
    bool mBroadcasting = false; // any broadcast of this position is under way
};
