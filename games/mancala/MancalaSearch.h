#pragma once
// The computer's Mancala player. Depending on the level it plays a random legal pit or runs an
// iterative-deepening alpha-beta search over a compact 16-byte copy of the board, sowing with a
// precomputed table instead of the step-by-step rules. The search runs on the caller's thread (in
// a game, the computer player's worker) for up to a think time drawn per move, checks the clock
// at every node from its second iteration on, and gives up when a click is pending (looked for at
// most every 100 ms) or its stop flag is raised.
// It never changes the live position, never draws, sleeps or plays sound.
//
// Time is read through timeGetTime() and a click through an injectable probe (default
// IsClickPending), so tests drive both. Random draws come from the engine's generator of the
// calling thread, which each new search object seeds with the current time in seconds.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "games/mancala/MancalaGameMsg.h"
#include "games/mancala/MancalaMove.h"

class TMancalaPosition;

// Bytes 0-13: the stones of locations 0-13; bytes 14 and 15: scratch, 0 between moves.
struct TSearchBoard {
    std::array<uint8_t, 16> bytes{};
};

// One principal variation: the moves are stored leaf first, so moves[count - 1] is the root move.
struct TSearchLine {
    static constexpr int32_t kMaxMoves = 100;

    // Adds the move of the node above. A full line drops its leaf-most move, so the root move is
    // always kept.
    void Append(int32_t pit);
    int32_t RootMove() const { return count > 0 ? moves[count - 1] : kMancalaNoLocation; }

    int32_t score = 0;
    int32_t count = 0;
    int32_t moves[kMaxMoves];
    TSearchLine* nextFree = nullptr;
};

// The result of sowing each pit with 0-13 stones: bytes 0-13 the stones each location receives,
// byte 14 the location of the last stone, byte 15 the pit facing it when it lies in the mover's
// own row, otherwise 99 (count 0: all zeros with 99, 99). Rows are pits 0-5, 7-12.
using TSowingEntry = std::array<uint8_t, 16>;
using TSowingTable = std::array<std::array<TSowingEntry, 14>, 12>;
extern const TSowingTable kSowingTable;
inline constexpr uint8_t kSowingNoPit = 99;

class TMancalaSearch {
public:
    using ClickProbe = std::function<bool()>;

    static constexpr int32_t kWindow = 20000; // the root's alpha-beta window is +-kWindow
    static constexpr int32_t kDeepestIteration = 15;
    static constexpr uint32_t kClickPollMs = 100;

    // Level 10 settings, no position, no side; seeds the shared random generator with the clock's
    // seconds. The click probe defaults to IsClickPending.
    TMancalaSearch();
    explicit TMancalaSearch(ClickProbe clickProbe);
    // The last live search object frees the shared pool of line nodes.
    ~TMancalaSearch();
    TMancalaSearch(const TMancalaSearch&) = delete; // counted instance; the pool is shared
    TMancalaSearch& operator=(const TMancalaSearch&) = delete;

    // Depth, random share, think time and keep bonus of a level (clamped to 1-10).
    void SetLevel(int32_t level);
    void SetSide(int32_t side) { mSide = side; }
    // The live position, not owned; it must outlive every call that thinks.
    void SetPosition(TMancalaPosition* position) { mPosition = position; }
    void SetClickProbe(ClickProbe clickProbe);
    // A flag raised from another thread to end the search at once, as a click does (null: none).
    // Read at every node.
    void SetStopFlag(const std::atomic<bool>* stop) { mStop = stop; }
    // Called on the searching thread as each node is entered, before the node reads the stop flag
    // (tests hold a search there, or count the nodes it enters once stopped). Empty: none.
    using NodeObserver = std::function<void()>;
    void SetNodeObserver(NodeObserver observer) { mNodeObserver = std::move(observer); }
    // Leaf evaluations allowed per move; 0 (every level's setting) for no limit.
    void SetLeafBudget(int32_t budget) { mLeafBudget = budget; }

    // Thinks unless a move is still ready; true when a move is ready (then take Chosen()).
    // False when a click stopped the search or the computer has no legal move.
    bool GetMove();
    const TMancalaMove& Chosen() const { return mChosen; }
    bool IsMoveReady() const { return mMoveReady != 0; }
    void ClearMoveReady() { mMoveReady = 0; }

    // True for new game, position replaced and move accepted: a ready move no longer fits.
    static bool MessageInvalidatesMove(const TMancalaGameMsg& message);
    // Keeps a copy of a game message and drops a ready move that it invalidates.
    void TakeMessage(const TMancalaGameMsg& message);
    const TMancalaGameMsg& LastMessage() const { return mLastMsg; }

    // Draws the think time, then plays a random pit (with the level's chance) or searches. A search
    // that ends without a line and without a click falls back to a random legal pit.
    bool Think();
    // The iterative deepening on the live position (no random choice of strategy); the clock must
    // have been started by Think or StartClock.
    bool Search();
    // A random legal pit of the side to move, when that is this search's side. After a bounded
    // number of missed draws it takes the first legal pit; false when there is none.
    bool PickRandomMove();
    void StartClock();

    // Sows `pit` (0-5 or 7-12, holding stones) of `toMove` on the board with the table, captures
    // included; answers the player who moves next (toMove again after a last stone in its store).
    static int32_t Sow(TSearchBoard& board, int32_t pit, int32_t toMove);
    // Score of a 16-byte board for `forSide`, for games of `stonesPerPit` stones per pit.
    static int32_t Evaluate(const TSearchBoard& board, int32_t forSide, int32_t stonesPerPit);

    int32_t Level() const { return mLevel; }
    int32_t MaxDepth() const { return mMaxDepth; }
    int32_t ThinkSeconds() const { return mThinkSeconds; }
    int32_t RandomPercent() const { return mRandomPercent; }
    int32_t KeepBonus() const { return mKeepBonus; }
    int32_t Side() const { return mSide; }
    uint32_t Seed() const { return mSeed; }
    uint32_t Deadline() const { return mDeadline; }
    bool WasAborted() const { return mAborted != 0; }
    bool IsTimeUp();

    // Figures of the last Think or Search, for benchmarks and tests.
    int64_t NodeCount() const { return mNodeCount; }
    int32_t LeafCount() const { return mLeafCount; }
    int32_t DepthReached() const { return mDepthReached; } // deepest finished iteration; 0 for none
    bool PlayedRandom() const { return mPlayedRandom; }

    // Search objects made on the calling thread and not yet gone, and the line nodes waiting in
    // the calling thread's pool (each thread that searches has its own).
    static int32_t LiveInstances();
    static int32_t PooledLines();

private:
    struct LineReturn {
        void operator()(TSearchLine* line) const;
    };
    using LinePtr = std::unique_ptr<TSearchLine, LineReturn>;

    static LinePtr NewLine(int32_t score);
    // pvMoveScore, given at the root only, receives the score of the pv line's move at this node.
    LinePtr AlphaBeta(const TSearchBoard& board, bool checkTime, int32_t depth, int32_t alpha, int32_t beta, int32_t toMove,
                      TSearchLine* pvLine, bool randomize, int32_t* pvMoveScore = nullptr);
    LinePtr Leaf(const TSearchBoard& board);
    bool PollClick();

    uint32_t mDeadline = 0;
    uint32_t mNextClickPoll = 0;
    TMancalaPosition* mPosition = nullptr;
    TMancalaGameMsg mLastMsg;
    int32_t mSide = 0;
    int32_t mMoveReady = 0;
    int32_t mLevel = 10;
    int32_t mMaxDepth = 12;
    int32_t mThinkSeconds = 5;
    int32_t mRandomPercent = 0;
    int32_t mKeepBonus = 75;
    int32_t mLeafBudget = 0;
    int32_t mLeafCount = 0;
    int32_t mTimeUp = 0;
    TMancalaMove mChosen;
    uint32_t mSeed = 0;
    int32_t mAborted = 0;

    ClickProbe mClickProbe;
    const std::atomic<bool>* mStop = nullptr;
    NodeObserver mNodeObserver;
    int32_t mStonesPerPit = 3; // of the live position, taken when a search starts
    int64_t mNodeCount = 0;
    int32_t mDepthReached = 0;
    bool mPlayedRandom = false;
};
