#pragma once
// T9mmSearch chooses the computer's next Morris move for one side. It turns the live position into
// three numbers per side (a 24-bit mask of the side's points, men in hand, men lost) and runs a
// depth-limited alpha-beta search over those bit boards. The evaluation is summed move by move
// along the line of play: only the two lines through the point just filled are looked at.
// Closing a mill costs no depth, so the capture that follows is always searched.
//
// Strength comes from the level (clamped to 1-10): the depth, the time allowed (10, 20 or 30 s)
// and how far the choice may stray from the best root score (a Gaussian spread; level 10 always
// plays the best). A first iteration at depth 2 always runs to its end and gives a move; a deeper
// iteration, when the level and the stage of the game ask for one, watches the clock and polls
// for a click at most every 100 ms. A click abandons the search (no move this turn); running out
// of time keeps the depth-2 move.
//
// The search plays the nine-men game on the plain 24-point board, the only variant the game
// module sets up. It never draws, sleeps or plays sound; it reads time through timeGetTime and
// the mouse through an injectable probe (IsClickPending by default). Main thread only.

#include "games/morris/T9mmPosition.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The pool of line-of-play nodes below the root moves: a fixed array chained into a free list.
// Pop answers -1 when the list is empty, and the search then keeps a shorter line.
class T9mmLinePool {
public:
    static constexpr int32_t kDefaultCapacity = 80;
    explicit T9mmLinePool(int32_t capacity = kDefaultCapacity);

    struct Node {
        int8_t from;
        int8_t to;
        int16_t next; // -1 ends the line
    };

    // Chains every node into the free list.
    void Reset();
    // A free node, or -1 when none is left.
    int16_t Pop();
    // Returns a whole line (a node and everything it links to) to the free list.
    void FreeLine(int16_t head);
    int32_t FreeCount() const;
    Node& operator[](int16_t index) { return mNodes[static_cast<size_t>(index)]; }

private:
    std::vector<Node> mNodes;
    int16_t mFreeHead = -1;
};

class T9mmSearch {
public:
    using ClickProbe = std::function<bool()>;

    // Results of Search that are not scores.
    static constexpr int32_t kTimedOut = 2147483645;
    static constexpr int32_t kClicked = 2147483646;
    static constexpr int32_t kAlphaStart = -2147483549;
    static constexpr int32_t kBetaStart = 2147483548;
    static constexpr int32_t kWinScore = 100000;
    static constexpr int32_t kMaxMoves = 64;

    // linePoolCapacity: nodes for the lines of play below the root moves (the default suits every
    // level; a smaller pool only shortens the lines kept, never the search).
    explicit T9mmSearch(int32_t linePoolCapacity = T9mmLinePool::kDefaultCapacity);
    virtual ~T9mmSearch();
    T9mmSearch(const T9mmSearch&) = delete; // holds a borrowed position and a probe
    T9mmSearch& operator=(const T9mmSearch&) = delete;

    void SetSide(int32_t side) { mSide = side; }
    // Stores the level (clamped to 1-10) and sets the depth and time limit from it.
    void SetLevel(int32_t level);
    // The live position; not owned, read at each ChooseMove.
    void SetPosition(const T9mmPosition* position) { mPosition = position; }
    // Replaces the click probe (null restores IsClickPending).
    void SetClickProbe(ClickProbe probe);
    // A flag raised from another thread to end the search at once, as a click does (null: none).
    // Read at every node.
    void SetStopFlag(const std::atomic<bool>* stop) { mStop = stop; }
    // Called on the searching thread as each node is entered, before the node reads the stop flag
    // (tests hold a search there, or count the nodes it enters once stopped). Empty: none.
    using NodeObserver = std::function<void()>;
    void SetNodeObserver(NodeObserver observer) { mNodeObserver = std::move(observer); }
    // 1 (the default): move lists start at a random point, so equal moves vary from game to game.
    void SetRandomOrder(int32_t randomOrder) { mRandomOrder = randomOrder != 0 ? 1 : 0; }

    // Searches the position for `side` and answers 1 when GetBestMove holds the move to play, 0
    // when the child clicked during the deeper iteration (or the position offers this side no
    // move). playerTwoMoves is the position's count of player 2's whole moves; it selects the
    // depth of the deeper iteration.
    int ChooseMove(int32_t playerTwoMoves);

    const T9mmMove& GetBestMove() const { return mBestMove; }
    int32_t GetSide() const { return mSide; }
    int32_t GetLevel() const { return mLevel; }
    int32_t GetMaxDepth() const { return mMaxDepth; }
    int32_t GetTimeLimit() const { return mTimeLimit; }
    int32_t IsMoveFound() const { return mMoveFound; }

    // What the last ChooseMove did, for tests, benchmarks and traces.
    struct RootChoice {
        T9mmMove move;
        int32_t score;
    };
    struct Report {
        int64_t nodes = 0;        // Search calls, both iterations
        int32_t deepestDepth = 0; // depth of the last iteration that ran to its end
        bool deeperIterationCut = false;
        std::vector<RootChoice> roots; // deduplicated root scores of that iteration, best first
        int32_t chosenScore = 0;
        std::vector<T9mmMove> chosenLine; // the line of play expected after the chosen move
    };
    const Report& GetReport() const { return mReport; }

private:
    struct SideBits {
        uint32_t mask;
        int32_t hand;
        int32_t lost;
    };
    struct Bits {
        SideBits side[3]; // [1] and [2]; [0] unused
    };
    struct RootRecord {
        int32_t score;
        std::vector<T9mmMove> line; // the root move first
    };

    int32_t Search(int32_t score, int32_t phase, bool poll, int32_t depth, int32_t alpha, int32_t beta, int32_t sideToMove,
                   const Bits& bits, bool maximising, bool root, int16_t* lineOut);
    int32_t GenerateMoves(int32_t phase, int32_t sideToMove, const Bits& bits, int8_t* from, int8_t* to) const;
    bool PollClick();
    bool PastDeadline() const;
    void RecordRoot(int32_t from, int32_t to, int32_t score, int16_t childLine);
    // Picks among the root records by the level's spread; false when there is none.
    bool ChooseAmongRoots();

    uint32_t mDeadline = 0;
    uint32_t mNextPoll = 0;
    const T9mmPosition* mPosition = nullptr;
    int32_t mSide = 0;
    int32_t mLevel = 10;
    int32_t mMaxDepth = 5;
    int32_t mMoveFound = 0;
    int32_t mTimeLimit = 99;
    int32_t mPollDeepIterations = 1;
    T9mmMove mBestMove;
    int32_t mFlying = 0;
    int32_t mRandomOrder = 1;
    std::vector<RootRecord> mRootLines;
    int32_t mCaptureWeight = 2000;
    int32_t mBlockWeight = 800;
    int32_t mOpenTwoWeight = 350;
    int32_t mMixedLineWeight = 50;
    int32_t mDeadTwoWeight = 50;
    int32_t mEmptyLineWeight = 1;
    int32_t mDepthTier1 = 2;
    int32_t mDepthTier2 = 7;

    ClickProbe mClickProbe;
    const std::atomic<bool>* mStop = nullptr;
    NodeObserver mNodeObserver;
    T9mmLinePool mPool;
    Report mReport;
};
