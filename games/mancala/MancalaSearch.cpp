/*
 * Chooses the computer player's pit by alpha-beta search with growing depth on a byte copy of the
 * board. GetMove keeps one answer until a message makes it stale; to find it, Think either draws a
 * random legal pit or runs Search. Search calls AlphaBeta at depth 2, 4, 6 and so on, handing each
 * pass the best line so far, while Sow plays the moves and Evaluate scores the leaves for mSide.
 * StartClock must run before Search, because the deadline and click polling depend on it. A stop
 * request or a click sets mAborted, which discards the whole search.
 */
#include "games/mancala/MancalaSearch.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/foundation/ClickProbe.h"
#include "engine/foundation/Random.h"
#include "games/mancala/MancalaPosition.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

namespace {

constexpr int32_t kPitRows = 12;

// Locations 0 to 5 and 7 to 12 are pits, 6 and 13 stores. Rows leave the stores out, so pit 7 is
// row 6 and pit 12 is row 11. Both conversions hold for pits only.
constexpr int32_t PitOfRow(int32_t row) { return row < 6 ? row : row + 1; }
constexpr int32_t RowOfPit(int32_t pit) { return pit < 6 ? pit : pit - 1; }

// Each entry holds in bytes 0 to 13 the stones added per location, in byte 14 where the last stone
// lands, and in byte 15 the pit facing it if it lands in the mover's own row. Pit 0 with 3 stones
// adds one each to 1, 2 and 3, lands on 3 and faces 12 - 3 = 9. Pit 2 with 4 stones lands in store
// 6 and has no facing pit.
constexpr TSowingTable BuildSowingTable() {
    TSowingTable table{};
    for (int32_t row = 0; row < kPitRows; ++row) {
        const int32_t pit = PitOfRow(row);
        const int32_t owner = pit < 6 ? 1 : 2;
        const int32_t skipped = owner == 1 ? kMancalaStore2 : kMancalaStore1;
        table[row][0][14] = kSowingNoPit;
        table[row][0][15] = kSowingNoPit;
        // Thirteen stones make one full lap, 14 locations less the opponent's store, and end in
        // the starting pit. Larger counts are split into laps by Sow.
        for (int32_t stones = 1; stones <= 13; ++stones) {
            TSowingEntry& entry = table[row][stones];
            int32_t location = pit;
            for (int32_t n = 0; n < stones; ++n) {
                location = location >= 13 ? 0 : location + 1;
                // Needs its own wrap: for player 1 the step from 12 reaches the skipped store 13
                // and must go on to 0.
                if (location == skipped)
                    location = location >= 13 ? 0 : location + 1;
                ++entry[location];
            }
            const bool ownRow = owner == 1 ? (location >= 0 && location < 6) : (location >= 7 && location < 13);
            entry[14] = static_cast<uint8_t>(location);
            entry[15] = ownRow ? static_cast<uint8_t>(12 - location) : kSowingNoPit;
        }
    }
    return table;
}

// Adds an entry to the board bytewise. No byte can carry into the next: a game never holds more
// than 84 stones.
inline void AddEntry(TSearchBoard& board, const TSowingEntry& entry) {
    // Adds all 16 bytes as two words, including the landing and facing bytes, which is why Sow
    // clears bytes 14 and 15 after each call.
    uint64_t b[2];
    uint64_t e[2];
    std::memcpy(b, board.bytes.data(), sizeof b);
    std::memcpy(e, entry.data(), sizeof e);
    b[0] += e[0];
    b[1] += e[1];
    std::memcpy(board.bytes.data(), b, sizeof b);
}

// The shared pool of line nodes: allocation only when it is empty.
struct LinePool {
    TSearchLine* head = nullptr;
    int32_t size = 0;
    // Searches constructed and not yet destroyed on this thread; the last one to go drains the
    // pool.
    int32_t liveSearches = 0;

    ~LinePool() { Drain(); }
    TSearchLine* Take() {
        if (head) {
            TSearchLine* line = head;
            head = line->nextFree;
            --size;
            return line;
        }
        // A failed allocation gives null, which the search treats as a missing line instead of
        // throwing.
        return new (std::nothrow) TSearchLine;
    }
    void Give(TSearchLine* line) {
        line->nextFree = head;
        head = line;
        ++size;
    }
    void Drain() {
        while (head) {
            TSearchLine* next = head->nextFree;
            delete head;
            head = next;
        }
        size = 0;
    }
};

// One pool per thread: the searches of a game run on the computer player's worker.
LinePool& Pool() {
    thread_local LinePool pool;
    return pool;
}

struct LevelSettings {
    int32_t maxDepth, randomPercent, thinkSeconds, keepBonus;
};

// One row per level, in the order of the fields: level 1 looks 2 turns deep and plays 60 of 100
// moves at random, level 10 looks 12 deep and never plays at random by choice.
constexpr LevelSettings kLevels[10] = {
    {2, 60, 1, 100}, {2, 55, 1, 100}, {2, 50, 1, 100}, {4, 45, 2, 95}, {4, 40, 2, 90},
    {4, 35, 2, 90},  {4, 30, 3, 90},  {6, 25, 3, 80},  {6, 15, 4, 80}, {12, 0, 5, 75},
};

constexpr int32_t kPickRandomTries = 200;

// Evaluate scores a lost game at or below this (-10000 less the winner's total).
constexpr int32_t kLostGame = -10000;

} // namespace

// Initialised at compile time, so no start-up code can see it unfilled.
constinit const TSowingTable kSowingTable = BuildSowingTable();

// Moves are appended while the recursion unwinds, so the deepest move is at index 0 and the root's
// move is last. A full line drops its deepest move and keeps the root's.
void TSearchLine::Append(int32_t pit) {
    if (count >= kMaxMoves) {
        std::memmove(moves, moves + 1, sizeof(int32_t) * (kMaxMoves - 1));
        count = kMaxMoves - 1;
    }
    moves[count++] = pit;
}

void TMancalaSearch::LineReturn::operator()(TSearchLine* line) const { Pool().Give(line); }

TMancalaSearch::TMancalaSearch() : TMancalaSearch(ClickProbe(&IsClickPending)) {}

TMancalaSearch::TMancalaSearch(ClickProbe clickProbe) {
    SetClickProbe(std::move(clickProbe));
    SetLevel(10);
    mSeed = platform::TimeOfDaySeconds();
    RandomSeedWith(mSeed);
    ++Pool().liveSearches;
}

// Uses the pool of the thread it runs on, so a search must be destroyed on the thread that
// constructed it for the count to balance.
TMancalaSearch::~TMancalaSearch() {
    if (--Pool().liveSearches == 0)
        Pool().Drain();
}

int32_t TMancalaSearch::LiveInstances() { return Pool().liveSearches; }
int32_t TMancalaSearch::PooledLines() { return Pool().size; }

// An empty probe is replaced by the default, so PollClick can call it without a test.
void TMancalaSearch::SetClickProbe(ClickProbe clickProbe) {
    mClickProbe = clickProbe ? std::move(clickProbe) : ClickProbe(&IsClickPending);
}

void TMancalaSearch::SetLevel(int32_t level) {
    if (level < 1)
        level = 1;
    if (level > 10)
        level = 10;
    const LevelSettings& settings = kLevels[level - 1];
    mLevel = level;
    mMaxDepth = settings.maxDepth;
    mRandomPercent = settings.randomPercent;
    mThinkSeconds = settings.thinkSeconds;
    mKeepBonus = settings.keepBonus;
    // 0 means no limit on leaves; the clock alone then ends the search.
    mLeafBudget = 0;
}

// A failed Think leaves mMoveReady at 0, so the next call thinks afresh.
bool TMancalaSearch::GetMove() {
    if (!mMoveReady)
        mMoveReady = Think() ? 1 : 0;
    return mMoveReady != 0;
}

bool TMancalaSearch::MessageInvalidatesMove(const TMancalaGameMsg& message) {
    return message.mClassCode == kMancalaMsgNewGame || message.mClassCode == kMancalaMsgPositionReplaced ||
           message.mClassCode == kMancalaMsgMoveAccepted;
}

void TMancalaSearch::TakeMessage(const TMancalaGameMsg& message) {
    if (mMoveReady && MessageInvalidatesMove(message))
        mMoveReady = 0;
    mLastMsg = message;
}

void TMancalaSearch::StartClock() {
    const int32_t thinkMs = mThinkSeconds * 1000;
    const int32_t half = thinkMs / 2;
    const uint32_t now = timeGetTime();
    // Spends between half and nearly all of the level's time: with 5 seconds the deadline falls
    // 2500 to 4999 ms from now.
    mDeadline = now + static_cast<uint32_t>(half + (half > 0 ? RandomBelow(half) : 0));
    // Due at once, so the first PollClick already asks the probe.
    mNextClickPoll = now;
    mTimeUp = 0;
    mLeafCount = 0;
}

bool TMancalaSearch::Think() {
    mNodeCount = 0;
    mDepthReached = 0;
    mPlayedRandom = false;
    mAborted = 0;
    StartClock();
    if (RandomBelow(100) < mRandomPercent) {
        mPlayedRandom = true;
        return PickRandomMove();
    }
    if (Search())
        return true;
    // After a stop no substitute move is made; GetMove reports false and a later call starts
    // again.
    if (mAborted)
        return false;
    // No line without a click (no time for even one iteration to produce a move): a legal pit is
    // better than thinking again on every tick.
    mPlayedRandom = true;
    return PickRandomMove();
}

bool TMancalaSearch::PickRandomMove() {
    if (!mPosition || mSide == 0 || mPosition->SideToMove() != mSide)
        return false;
    int32_t classCode = 0;
    int32_t resultCode = 0;
    for (int32_t tries = 0; tries < kPickRandomTries; ++tries) {
        // Draws from 0 to 12, both rows and store 6 included; CheckMove turns down whatever mSide
        // may not play.
        const TMancalaMove move = TMancalaMove::Pit(RandomBelow(13));
        if (mPosition->CheckMove(move, mSide, classCode, resultCode)) {
            mChosen = move;
            return true;
        }
    }
    // The draws keep missing (few stones left): take the first legal pit.
    for (int32_t pit = 0; pit < 13; ++pit) {
        const TMancalaMove move = TMancalaMove::Pit(pit);
        if (mPosition->CheckMove(move, mSide, classCode, resultCode)) {
            mChosen = move;
            return true;
        }
    }
    return false;
}

// Once true it stays true until StartClock, so the open levels of the recursion all unwind.
bool TMancalaSearch::IsTimeUp() {
    if (mTimeUp)
        return true;
    if ((mLeafBudget != 0 && mLeafCount > mLeafBudget) || platform::TimeReached(timeGetTime(), mDeadline))
        mTimeUp = 1;
    return mTimeUp != 0;
}

bool TMancalaSearch::PollClick() {
    if (mAborted)
        return true;
    const uint32_t now = timeGetTime();
    if (platform::TimeReached(now, mNextClickPoll)) {
        // Asks the probe at most once per kClickPollMs, since this runs at every timed node.
        mNextClickPoll = now + kClickPollMs;
        if (mClickProbe()) {
            mAborted = 1;
            return true;
        }
    }
    return false;
}

// Scores from forSide's view, higher being better. Finished games lie beyond 10000 either way, so
// they outweigh every estimate for a running game.
int32_t TMancalaSearch::Evaluate(const TSearchBoard& board, int32_t forSide, int32_t stonesPerPit) {
    const auto& b = board.bytes;
    int32_t row1 = 0;
    int32_t row2 = 0;
    for (int32_t pit = 0; pit < 6; ++pit) {
        row1 += b[pit];
        row2 += b[pit + 7];
    }
    const int32_t ownStore = MancalaOwnStore(forSide);
    const int32_t oppStore = ownStore == kMancalaStore1 ? kMancalaStore2 : kMancalaStore1;

    if (row1 == 0 || row2 == 0) {
        // Stones left in a row count for that row's owner. With 4 per pit, stores of 26 and 18 and
        // 4 stones left in row 2 give 26 to 22: 10026 for player 1, -10026 for player 2.
        const int32_t total1 = row1 + b[kMancalaStore1];
        const int32_t total2 = row2 + b[kMancalaStore2];
        if (total1 == total2)
            return 0;
        const int32_t winner = total1 > total2 ? 1 : 2;
        const int32_t winnerTotal = winner == 1 ? total1 : total2;
        const int32_t forSideWins = (forSide == 1) == (winner == 1);
        return forSideWins ? 10000 + winnerTotal : -10000 - winnerTotal;
    }

    const int32_t half = 6 * stonesPerPit;
    const int32_t total = 12 * stonesPerPit;
    const int32_t own = b[ownStore];
    const int32_t opp = b[oppStore];
    const int32_t left = total - own - opp;
    // More than half of all stones can no longer be overtaken, so the result is settled although
    // play goes on. With 4 per pit half is 24, and a store of 25 scores 2024.
    if (own > half)
        return own + 1999;
    if (opp > half)
        return own - 999;
    if (own == half)
        return left + 1000;
    if (opp == half)
        return -100 - left;
    // The stones still needed for a majority. As opp is below half here, left is never less than
    // need; they are equal when opp is one short of half, so that every remaining stone would be
    // needed.
    const int32_t need = half - own + 1;
    if (left == need)
        return -need;
    if (left == 0)
        return 1000; // unreachable with stones in both rows; keeps the division safe
    // Falls as a larger share of the remaining stones is needed: with half 24, own 20 and opp 18,
    // need is 5 and left 10, which gives 500.
    return 1000 - (need * 1000) / left;
}

// Plays pit on the board and returns who moves next. The pit must belong to toMove and hold
// stones, since an entry for 0 stones names no real landing.
int32_t TMancalaSearch::Sow(TSearchBoard& board, int32_t pit, int32_t toMove) {
    auto& c = board.bytes;
    const int32_t ownStore = MancalaOwnStore(toMove);
    int32_t stones = c[pit];
    c[pit] = 0;
    const auto& row = kSowingTable[RowOfPit(pit)];
    if (stones > 13) {
        // Rounds so that 1 to 13 stones remain for the last entry: 14 is one lap and 1 stone, 26
        // is one lap and 13. The last entry therefore always gives the true landing.
        const int32_t laps = (stones - 1) / 13;
        stones -= 13 * laps;
        for (int32_t lap = 0; lap < laps; ++lap) {
            AddEntry(board, row[13]);
            c[14] = c[15] = 0;
        }
    }
    const TSowingEntry& last = row[stones];
    AddEntry(board, last);
    const int32_t landing = last[14];
    const int32_t facing = last[15];
    c[14] = c[15] = 0;

    // The last stone fell into the own store, which earns another turn, or into the opponent's
    // row, where nothing is captured.
    if (facing == kSowingNoPit)
        return landing == ownStore ? toMove : 3 - toMove;
    // A count of 1 means that the pit was empty before the last stone. If the facing pit holds 5,
    // the store gains 6, the landing stone included.
    if (c[landing] == 1 && c[facing] != 0) {
        c[ownStore] = static_cast<uint8_t>(c[ownStore] + c[facing] + 1);
        c[landing] = 0;
        c[facing] = 0;
    }
    return 3 - toMove;
}

TMancalaSearch::LinePtr TMancalaSearch::NewLine(int32_t score) {
    LinePtr line(Pool().Take());
    if (line) {
        // A pooled node still holds its old line; a count of 0 makes the old moves irrelevant.
        line->score = score;
        line->count = 0;
        line->nextFree = nullptr;
    }
    return line;
}

TMancalaSearch::LinePtr TMancalaSearch::Leaf(const TSearchBoard& board) {
    ++mLeafCount;
    // Scored for mSide whoever is to move, which is why AlphaBeta maximizes on mSide's turns and
    // minimizes on the others.
    return NewLine(Evaluate(board, mSide, mStonesPerPit));
}

// Returns the best line with its score, or null when stopped, out of time or out of memory. pvLine
// is the kept line from Search; each level takes its move off the end, so its count shrinks on the
// way down.
TMancalaSearch::LinePtr TMancalaSearch::AlphaBeta(const TSearchBoard& board, bool checkTime, int32_t depth, int32_t alpha,
                                                  int32_t beta, int32_t toMove, TSearchLine* pvLine, bool randomize,
                                                  int32_t* pvMoveScore) {
    ++mNodeCount;
    if (mNodeObserver)
        mNodeObserver();
    if (mStop && mStop->load(std::memory_order_relaxed)) {
        mAborted = 1;
        return nullptr;
    }
    // The first pass runs with checkTime false, so neither the deadline nor a click can cut it
    // short; only mStop can.
    if (checkTime && (IsTimeUp() || PollClick()))
        return nullptr;

    const bool maximizing = toMove == mSide;
    const int32_t firstPit = toMove == 1 ? kMancalaFirstPit1 : kMancalaFirstPit2;
    const int32_t opponentFirstPit = toMove == 1 ? kMancalaFirstPit2 : kMancalaFirstPit1;
    const auto& b = board.bytes;

    if (depth == 0)
        return Leaf(board);
    bool opponentEmpty = true;
    for (int32_t pit = opponentFirstPit; pit < opponentFirstPit + 6; ++pit)
        if (b[pit] != 0)
            opponentEmpty = false;
    // An empty row ends the game, whichever side it belongs to; the test for n == 0 below covers
    // the mover's own row.
    if (opponentEmpty)
        return Leaf(board);

    int32_t pvMove = -1;
    bool lineEnd = false;
    if (pvLine && pvLine->count > 0) {
        --pvLine->count;
        pvMove = pvLine->moves[pvLine->count];
        lineEnd = pvLine->count == 0;
        if (pvMove < firstPit || pvMove >= firstPit + 6 || b[pvMove] == 0) {
            pvMove = -1; // not a move here: the line does not belong to this position
            lineEnd = false;
        }
    }
    int32_t list[6];
    int32_t n = 0;
    for (int32_t pit = firstPit; pit < firstPit + 6; ++pit)
        if (b[pit] != 0 && pit != pvMove)
            list[n++] = pit;
    // Put last because the loop below runs from the end: the old line's move is tried first, which
    // narrows the window early.
    if (pvMove >= 0)
        list[n++] = pvMove;
    if (n == 0)
        return Leaf(board);

    if (randomize && n > 1) {
        int32_t i = 0;
        // Each swap takes a different, later element, so r may not be 0. As i + m stays equal to
        // n, i + r stays inside the list: with n = 3, r is 1 or 2 at i = 0 and 1 at i = 1.
        for (int32_t m = n; m > 1; --m, ++i) {
            int32_t r = 0;
            while (r == 0)
                r = RandomBelow(m);
            std::swap(list[i], list[i + r]);
        }
    }

    LinePtr result;
    for (int32_t index = n - 1; index >= 0; --index) {
        const int32_t pit = list[index];
        TSearchBoard child = board;
        const int32_t next = Sow(child, pit, toMove);
        // Depth counts changes of turn, so an extra turn costs none. The recursion still ends,
        // because each extra turn has put a stone into a store.
        LinePtr line = AlphaBeta(child, checkTime, next == toMove ? depth : depth - 1, alpha, beta, next, pvLine, false);
        if (!line && mAborted)
            return nullptr; // stopped: nothing of this iteration is kept, so the rest is not tried
        // Time ran out or no line could be allocated: the child is skipped, and its missing score
        // must not be written into the old line.
        if (!line) {
            lineEnd = false;
            continue;
        }
        if (pvMoveScore && pit == pvMove)
            *pvMoveScore = line->score;
        // pvLine is the best line held by Search, so this refreshes the score to which Search then
        // adds its bonus.
        if (lineEnd) {
            pvLine->score = line->score; // the old line scored at this depth
            lineEnd = false;
        }
        // Only a strictly better score replaces the choice, so among equals the move tried first
        // stays.
        if (maximizing ? line->score > alpha : line->score < beta) {
            (maximizing ? alpha : beta) = line->score;
            line->Append(pit);
            result = std::move(line);
        }
        if (beta <= alpha)
            return result;
    }
    if (result)
        return result;
    // No move improved the window: the line carries just the bound and has no moves.
    return NewLine(maximizing ? alpha : beta);
}

bool TMancalaSearch::Search() {
    if (!mPosition || (mSide != 1 && mSide != 2))
        return false;
    TSearchBoard board;
    const int8_t* counts = mPosition->Counts();
    for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
        board.bytes[location] = static_cast<uint8_t>(counts[location]);
    mStonesPerPit = mPosition->StonesPerPit();
    mAborted = 0;
    mNodeCount = 0;
    mDepthReached = 0;

    const int32_t firstPit = mSide == 1 ? kMancalaFirstPit1 : kMancalaFirstPit2;
    int32_t filled = 0;
    int32_t onlyPit = kMancalaNoLocation;
    for (int32_t pit = firstPit; pit < firstPit + 6; ++pit) {
        if (board.bytes[pit] != 0) {
            ++filled;
            onlyPit = pit;
        }
    }
    // A forced move needs no search.
    if (filled == 1) {
        mChosen = TMancalaMove::Pit(onlyPit);
        return true;
    }

    LinePtr best;
    bool haveResult = false;
    int32_t keep = 0;
    // Steps of 2 give both sides equally many turns before a leaf. A maximum of 2 allows one pass,
    // and 0 would leave only kDeepestIteration as the limit.
    for (int32_t depth = 2;; depth += 2) {
        if (mAborted || (mMaxDepth != 0 && depth > mMaxDepth) || depth > kDeepestIteration)
            break;
        const int32_t savedCount = best ? best->count : 0;
        // The kept line's root move is searched first, with the whole window, so its score is
        // exact; it stays at kWindow (no score) when the move is not searched.
        int32_t keptMoveScore = kWindow;
        LinePtr line =
            AlphaBeta(board, haveResult, depth, -kWindow, kWindow, mSide, best.get(), !best, best ? &keptMoveScore : nullptr);
        // AlphaBeta counted the line down while following it; without this its root move would be
        // lost.
        if (best)
            best->count = savedCount;
        if (haveResult) {
            if (!line) {
                if (!mAborted)
                    platform::DebugPrintOn(platform::TraceChannel::Ai, "\nuh oh\n");
                break;
            }
            // A pass cut off by the clock may have skipped moves, so its line is dropped and the
            // earlier choice stands.
            if (IsTimeUp())
                break;
        }
        if (best && line) {
            // The bonus keeps the choice steady between iterations. A kept move that this
            // iteration proves lost while another move is not gets neither the bonus nor its
            // line's re-scoring (which follows the old replies and misses the loss): it goes.
            if (keptMoveScore <= kLostGame && line->score > kLostGame) {
                best = std::move(line);
                keep = 0;
            } else {
                ++keep;
                // The bonus grows with each pass survived. At level 10 a kept move rescored at 500
                // becomes 575 after its first, so a rival needs at least 576; the next pass adds
                // 150.
                best->score += mKeepBonus * keep;
                if (line->score > best->score) {
                    best = std::move(line);
                    keep = 0;
                }
            }
        } else if (!best) {
            best = std::move(line);
        }
        if (best)
            platform::DebugPrintOn(platform::TraceChannel::Ai, "[%d,%d=%d]", depth, best->RootMove(), best->score);
        // Set even if the first pass gave no line, so that later passes obey the clock.
        haveResult = true;
        mDepthReached = depth;
    }

    if (mAborted)
        return false;
    // A line holding only a bound has no root move; returning false then lets Think fall back to a
    // random pit.
    if (best && best->count > 0) {
        mChosen = TMancalaMove::Pit(best->RootMove());
        return true;
    }
    platform::DebugPrintOn(platform::TraceChannel::Ai, "\nthis ain't right\n");
    return false;
}
