/*
 * Picks a move by alpha-beta search over bit masks, then chooses among the scored root moves with
 * a spread that depends on the level. ChooseMove turns the live position into Bits, runs Search at
 * depth 2 and perhaps once deeper, and gives the root records to ChooseAmongRoots. Search takes
 * its moves from GenerateMoves, scores each one as it is made and passes the running total down,
 * so a leaf needs no evaluation of its own. Lines of play below the root live in mPool, where each
 * node is either freed or handed to the caller. SetPosition and SetSide must come before
 * ChooseMove, which otherwise answers 0.
 */
#include "games/morris/T9mmSearch.h"

#include "engine/foundation/ClickProbe.h"
#include "engine/foundation/Random.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

#include <algorithm>

namespace {

// The 24-point board as bit masks.
struct BoardTables {
    // Each mask includes p itself, so a side has the whole line exactly when (side & mill) ==
    // mill.
    uint32_t mill[24][2];
    int8_t partners[24][4]; // the other two points of the first mill, then of the second
    int8_t neighbours[24][4];
    BoardTables() {
        for (int32_t p = 0; p < 24; ++p) {
            const auto& mills = T9mmPosition::MillsThrough(p);
            int32_t k = 0;
            for (int32_t m = 0; m < 2; ++m) {
                mill[p][m] = 0;
                for (int32_t q : mills[m]) {
                    mill[p][m] |= 1u << q;
                    if (q != p)
                        partners[p][k++] = static_cast<int8_t>(q);
                }
            }
            const T9mmNeighbourRow row = T9mmPosition::PlainNeighbours(p);
            for (int32_t i = 0; i < 4; ++i)
                neighbours[p][i] = static_cast<int8_t>(row[i]);
        }
    }
};

// Built on the first call and only read afterwards, by the move generator and the search.
const BoardTables& Tables() {
    static const BoardTables tables;
    return tables;
}

// Indexed by level - 1 and handed to RoundedGaussian as a fraction: level 1 gives 0.60, level 9
// gives 0.08. ChooseAmongRoots makes no draw at level 10, so the last entry is not used.
constexpr int32_t kSpreadPercent[10] = {60, 50, 43, 38, 33, 28, 23, 18, 8, 0};

// Jumping counts as moving here, because GenerateMoves works out from the men left whether a side
// may fly. The -1 makes ChooseMove give up before it searches.
int32_t PhaseOfState(int32_t state) {
    switch (state) {
    case k9mmPlayer1Place:
    case k9mmPlayer2Place: return 0;
    case k9mmPlayer1Move:
    case k9mmPlayer2Move:
    case k9mmPlayer1Jump:
    case k9mmPlayer2Jump: return 1;
    case k9mmPlayer1Capture:
    case k9mmPlayer2Capture: return 2;
    default: return -1;
    }
}

inline uint32_t Bit(int32_t p) { return 1u << p; }

} // namespace

// --- line pool

T9mmLinePool::T9mmLinePool(int32_t capacity) : mNodes(static_cast<size_t>(std::max(capacity, 0))) { Reset(); }

// Chaining from the last node down leaves node 0 at the head, so nodes are popped in rising order.
// Indices held from before the call are void.
void T9mmLinePool::Reset() {
    mFreeHead = -1;
    for (int32_t i = static_cast<int32_t>(mNodes.size()) - 1; i >= 0; --i) {
        mNodes[i] = Node{k9mmNoLocation, k9mmNoLocation, mFreeHead};
        mFreeHead = static_cast<int16_t>(i);
    }
}

// The node comes back with its link cut, so used alone it is a line of length one.
int16_t T9mmLinePool::Pop() {
    if (mFreeHead < 0)
        return -1;
    const int16_t node = mFreeHead;
    mFreeHead = mNodes[node].next;
    mNodes[node].next = -1;
    return node;
}

// Accepts -1 as an empty line. The link is read before it is overwritten, since `next` chains both
// the line and the free list. Freeing a line twice would tie the free list into a loop.
void T9mmLinePool::FreeLine(int16_t head) {
    while (head >= 0) {
        const int16_t next = mNodes[head].next;
        mNodes[head].next = mFreeHead;
        mFreeHead = head;
        head = next;
    }
}

int32_t T9mmLinePool::FreeCount() const {
    int32_t count = 0;
    for (int16_t i = mFreeHead; i >= 0; i = mNodes[i].next)
        ++count;
    return count;
}

// --- search

T9mmSearch::T9mmSearch(int32_t linePoolCapacity) : mClickProbe(IsClickPending), mPool(linePoolCapacity) {}

T9mmSearch::~T9mmSearch() = default;

// mMaxDepth is a ceiling: ChooseMove takes one or two plies off it early in the game.
void T9mmSearch::SetLevel(int32_t level) {
    mLevel = std::clamp(level, 1, 10);
    if (mLevel <= 4) {
        mMaxDepth = 3;
        mTimeLimit = 10;
    } else if (mLevel <= 7) {
        mMaxDepth = 4;
        mTimeLimit = 20;
    } else {
        mMaxDepth = 5;
        mTimeLimit = 30;
    }
}

void T9mmSearch::SetClickProbe(ClickProbe probe) { mClickProbe = probe ? std::move(probe) : ClickProbe(IsClickPending); }

// While the next poll is not due this answers false without asking the probe.
bool T9mmSearch::PollClick() {
    const uint32_t now = timeGetTime();
    if (!platform::TimeReached(now, mNextPoll))
        return false;
    mNextPoll = now + 100;
    return mClickProbe();
}

// The signed difference stays right when the 32-bit millisecond clock wraps between setting the
// deadline and testing it.
bool T9mmSearch::PastDeadline() const { return static_cast<int32_t>(timeGetTime() - mDeadline) > 0; }

int T9mmSearch::ChooseMove(int32_t playerTwoMoves) {
    mReport = Report{};
    mMoveFound = 0;
    if (!mPosition)
        return 0;
    const int32_t phase = PhaseOfState(mPosition->GetState());
    if (phase < 0 || (mSide != 1 && mSide != 2) || mPosition->GetSideToMove() != mSide)
        return 0;

    // One deadline covers both iterations, so time spent at depth 2 comes off the deeper one.
    mDeadline = timeGetTime() + static_cast<uint32_t>(mTimeLimit) * 1000u;
    mFlying = mPosition->GetFlyingAllowed();

    int32_t depth = 2;
    bool deeper = false;
    for (;;) {
        // Records of the shallower depth must not mix with the deeper ones, and the pool gets all
        // its nodes back. Setting mNextPoll to now makes the first poll due at once.
        mRootLines.clear();
        mPool.Reset();
        mNextPoll = timeGetTime();
        Bits bits{};
        for (int32_t s = 1; s <= 2; ++s)
            bits.side[s] = SideBits{mPosition->GetOwnedMask(s), mPosition->GetHand(s), mPosition->GetLost(s)};
        // Depth 2 runs without looking at the clock or the mouse, so there is a move to fall back
        // on; the stop flag is still read at its nodes.
        const bool poll = deeper && mPollDeepIterations;
        const int32_t result = Search(0, phase, poll, depth, kAlphaStart, kBetaStart, mSide, bits, true, true, nullptr);
        // The abort codes lie above kBetaStart. The records of a cut iteration are not looked at:
        // after a timeout mBestMove and mMoveFound still hold the depth-2 choice, while kClicked,
        // which the stop flag also gives, withdraws it.
        if (result >= kTimedOut) {
            mReport.deeperIterationCut = true;
            if (result == kClicked) {
                mMoveFound = 0;
                platform::DebugPrintOn(platform::TraceChannel::Ai, "Kid clicked to interupt.");
            } else if (result == kTimedOut) {
                platform::DebugPrintOn(platform::TraceChannel::Ai, "Computer Player Timed Out");
            } else {
                platform::DebugPrintOn(platform::TraceChannel::Ai, "Interrupted But Don't Know Why ********************");
            }
            break;
        }
        if (ChooseAmongRoots()) {
            mMoveFound = 1;
            mReport.deepestDepth = depth;
        }
        if (deeper)
            break;
        // At level 8 (mMaxDepth 5) the depth is 3 while player 2 has made 0 or 1 moves, 4 for 2 to
        // 6 moves and 5 from then on. At level 1 (mMaxDepth 3) the same steps give 1, 2 and 3, and
        // below 3 the depth-2 move stands.
        const int32_t next = playerTwoMoves < mDepthTier1   ? mMaxDepth - 2
                             : playerTwoMoves < mDepthTier2 ? mMaxDepth - 1
                                                            : mMaxDepth;
        if (next < 3)
            break;
        depth = next;
        deeper = true;
    }
    mRootLines.clear();
    return mMoveFound;
}

bool T9mmSearch::ChooseAmongRoots() {
    if (mRootLines.empty())
        return false;
    // Best first; among equal scores the record made first stays first and alone.
    std::vector<const RootRecord*> kept;
    kept.reserve(mRootLines.size());
    for (const RootRecord& record : mRootLines)
        kept.push_back(&record);
    // The sort must be stable. A later root move is searched against the alpha raised by earlier
    // ones, so if it fails to improve, its score may be just an upper bound equal to that alpha.
    // Keeping the first of equals keeps the move that set it.
    std::stable_sort(kept.begin(), kept.end(), [](const RootRecord* a, const RootRecord* b) { return a->score > b->score; });
    kept.erase(
        std::unique(kept.begin(), kept.end(), [](const RootRecord* a, const RootRecord* b) { return a->score == b->score; }),
        kept.end());

    const int32_t best = kept.front()->score;
    const int32_t worst = kept.back()->score;
    const int64_t spread = static_cast<int64_t>(best) - worst;
    const RootRecord* chosen = kept.front();
    // Below level 10 the record nearest a drawn score is chosen. With scores 900, 400 and 100 and
    // a target of 650, both 900 and 400 are 250 away and 900 wins. When the spread is under 10 the
    // best move stands.
    if (mLevel < 10 && spread >= 10) {
        const double deviation = kSpreadPercent[mLevel - 1] / 100.0;
        const int64_t target = worst + static_cast<int64_t>(RoundedGaussian(deviation, static_cast<double>(spread)));
        int64_t nearest = -1;
        for (const RootRecord* record : kept) {
            const int64_t distance = std::abs(static_cast<int64_t>(record->score) - target);
            if (nearest < 0 || distance < nearest) { // strict: the better score wins a tie
                nearest = distance;
                chosen = record;
            }
        }
    }
    mBestMove = chosen->line.front();
    mReport.chosenScore = chosen->score;
    mReport.chosenLine = chosen->line;
    mReport.roots.clear();
    for (const RootRecord* record : kept)
        mReport.roots.push_back(RootChoice{record->line.front(), record->score});
    return true;
}

// Copies the child line out of the pool, because Search frees or relinks those nodes straight
// afterwards.
void T9mmSearch::RecordRoot(int32_t from, int32_t to, int32_t score, int16_t childLine) {
    RootRecord record{score, {}};
    record.line.push_back(T9mmMove(from, to, k9mmWholeMove));
    for (int16_t n = childLine; n >= 0; n = mPool[n].next)
        record.line.push_back(T9mmMove(mPool[n].from, mPool[n].to, k9mmWholeMove));
    mRootLines.push_back(std::move(record));
}

// Returns how many entries of `from` and `to` are valid; both arrays must hold kMaxMoves. In
// random order the scan wraps, so a start of 20 visits 20-23 and then 0-19.
int32_t T9mmSearch::GenerateMoves(int32_t phase, int32_t sideToMove, const Bits& bits, int8_t* from, int8_t* to) const {
    const BoardTables& t = Tables();
    const int32_t opponent = sideToMove == 1 ? 2 : 1;
    const SideBits& me = bits.side[sideToMove];
    const SideBits& them = bits.side[opponent];
    const uint32_t occupied = me.mask | them.mask;
    const int32_t start = mRandomOrder ? RandomBelow(24) : 0;
    int32_t count = 0;

    if (phase == 0) {
        const int8_t hand = static_cast<int8_t>(sideToMove == 1 ? k9mmHand1 : k9mmHand2);
        for (int32_t k = 0; k < 24 && count < kMaxMoves; ++k) {
            const int32_t p = (start + k) % 24;
            if (!(occupied & Bit(p))) {
                from[count] = hand;
                to[count++] = static_cast<int8_t>(p);
            }
        }
    } else if (phase == 1) {
        // Nine less the lost and those in hand are on the board: with 6 lost and an empty hand 3
        // are left and may fly. Three flyers against three men have 3 * 18 = 54 moves, which fits
        // kMaxMoves.
        const bool flies = mFlying && (9 - me.lost - me.hand) < 4;
        for (int32_t k = 0; k < 24 && count < kMaxMoves; ++k) {
            const int32_t p = (start + k) % 24;
            if (!(me.mask & Bit(p)))
                continue;
            if (flies) {
                const int32_t targetStart = mRandomOrder ? RandomBelow(24) : 0;
                for (int32_t j = 0; j < 24 && count < kMaxMoves; ++j) {
                    const int32_t q = (targetStart + j) % 24;
                    if (!(occupied & Bit(q))) {
                        from[count] = static_cast<int8_t>(p);
                        to[count++] = static_cast<int8_t>(q);
                    }
                }
            } else {
                for (int32_t n : t.neighbours[p]) {
                    if (n != k9mmNoLocation && !(occupied & Bit(n)) && count < kMaxMoves) {
                        from[count] = static_cast<int8_t>(p);
                        to[count++] = static_cast<int8_t>(n);
                    }
                }
            }
        }
    } else {
        // Men in a full mill only while every man of the victim stands in one.
        const int8_t pile = static_cast<int8_t>(opponent == 1 ? k9mmLost1 : k9mmLost2);
        // One pass covers both cases. Men in mills are listed until the first man outside one
        // turns up; that empties the list, and men in mills are skipped from then on.
        bool outsideFound = false;
        for (int32_t k = 0; k < 24; ++k) {
            const int32_t p = (start + k) % 24;
            if (!(them.mask & Bit(p)))
                continue;
            const bool inMill = (them.mask & t.mill[p][0]) == t.mill[p][0] || (them.mask & t.mill[p][1]) == t.mill[p][1];
            if (!inMill && !outsideFound) {
                outsideFound = true;
                count = 0;
            }
            if ((inMill && outsideFound) || count >= kMaxMoves)
                continue;
            from[count] = static_cast<int8_t>(p);
            to[count++] = pile;
        }
    }
    return count;
}

// `score` is the sum of the moves made so far as the root side sees it: its own add, the
// opponent's subtract. lineOut is written just at the normal end, not on an abort or for a blocked
// side, so the caller must preset it to -1.
int32_t T9mmSearch::Search(int32_t score, int32_t phase, bool poll, int32_t depth, int32_t alpha, int32_t beta,
                           int32_t sideToMove, const Bits& bits, bool maximising, bool root, int16_t* lineOut) {
    if (mNodeObserver)
        mNodeObserver();
    if (mStop && mStop->load(std::memory_order_relaxed))
        return kClicked;
    if (poll) {
        if (PollClick())
            return kClicked;
        if (PastDeadline())
            return kTimedOut;
    }
    ++mReport.nodes;

    int8_t from[kMaxMoves];
    int8_t to[kMaxMoves];
    const int32_t count = GenerateMoves(phase, sideToMove, bits, from, to);
    // Gives a move and the reply to it the same weight: from depth 5 the root move has factor 5,
    // the reply at depth 4 also 5, and the next pair 3. Earlier gains therefore count for more.
    const int32_t plyFactor = maximising ? depth : depth + 1;
    if (count == 0) // blocked: the side to move has lost
        return maximising ? -kWinScore * plyFactor : kWinScore * plyFactor;

    const BoardTables& t = Tables();
    const int32_t sign = maximising ? 1 : -1;
    const int32_t opponent = sideToMove == 1 ? 2 : 1;
    int16_t bestLine = -1;

    for (int32_t i = count - 1; i >= 0; --i) {
        // Each move works on its own copy of the bit boards, so nothing has to be undone.
        Bits next = bits;
        SideBits& me = next.side[sideToMove];
        SideBits& them = next.side[opponent];
        int32_t lineScore = score;
        int32_t depthLeft = depth;
        int32_t nextPhase = 1;
        bool closedMill = false;

        if (phase == 2) {
            them.mask &= ~Bit(from[i]);
            ++them.lost;
            // The seventh loss leaves two of nine men. At depth 5 an ordinary capture adds 2000 *
            // 5 = 10000 and a winning one 100000 * 5 = 500000.
            if (them.lost <= 6) {
                lineScore += sign * mCaptureWeight * plyFactor;
                --depthLeft;
            } else { // two men left: the capture wins and the line ends
                lineScore += sign * kWinScore * plyFactor;
                depthLeft = 0;
            }
            nextPhase = (next.side[1].hand > 0 || next.side[2].hand > 0) ? 0 : 1;
        } else {
            const int32_t target = to[i];
            if (phase == 0) {
                me.mask |= Bit(target);
                --me.hand;
                nextPhase = (next.side[1].hand == 0 && next.side[2].hand == 0) ? 1 : 0;
            } else {
                me.mask = (me.mask & ~Bit(from[i])) | Bit(target);
                nextPhase = 1;
            }
            const uint32_t m1 = t.mill[target][0];
            const uint32_t m2 = t.mill[target][1];
            const uint32_t occupied = me.mask | them.mask;
            // Once either line is full, empty points on the other are not scored. A closed mill
            // adds nothing here, as the capture that follows brings the points. Leaving the depth
            // alone cannot recurse for ever, because the capture takes a ply off.
            if ((occupied & m1) == m1 || (occupied & m2) == m2) {
                const uint32_t block1 = m1 & ~Bit(target);
                const uint32_t block2 = m2 & ~Bit(target);
                if ((me.mask & m1) == m1 || (me.mask & m2) == m2) {
                    closedMill = true; // the same side captures next, at the same depth
                    nextPhase = 2;
                } else if ((them.mask & block1) == block1 || (them.mask & block2) == block2) {
                    lineScore += sign * (mBlockWeight + plyFactor);
                    --depthLeft;
                } else {
                    lineScore += sign * (mMixedLineWeight + plyFactor);
                    --depthLeft;
                }
            } else {
                // Each empty partner scores its line by who holds the third point. With plyFactor
                // 2 an own man there gives 350 + 2 = 352. A line with both partners empty is met
                // twice and gives 2 * (1 + 2) = 6.
                for (int32_t n : t.partners[target]) {
                    if (occupied & Bit(n))
                        continue;
                    const uint32_t mill = (m1 & Bit(n)) ? m1 : m2;
                    const uint32_t third = mill & ~Bit(target) & ~Bit(n);
                    if (me.mask & third)
                        lineScore += sign * (mOpenTwoWeight + plyFactor);
                    else if (them.mask & third)
                        lineScore += sign * (mDeadTwoWeight + plyFactor);
                    else
                        lineScore += sign * (mEmptyLineWeight + plyFactor);
                }
                --depthLeft;
            }
        }

        int16_t childLine = -1;
        if (depthLeft > 0) {
            // After a mill the same side goes on to capture, so sideToMove and maximising stay as
            // they are; otherwise both flip.
            const int32_t result =
                closedMill
                    ? Search(lineScore, nextPhase, poll, depthLeft, alpha, beta, sideToMove, next, maximising, false, &childLine)
                    : Search(lineScore, nextPhase, poll, depthLeft, alpha, beta, opponent, next, !maximising, false, &childLine);
            // The limit is kTimedOut - 1, so an abort code passes straight up. childLine is still
            // -1 then, which leaves bestLine as the one line to give back.
            if (result > 2147483644) {
                mPool.FreeLine(bestLine);
                return result;
            }
            lineScore = result;
        }
        if (root)
            RecordRoot(from[i], to[i], lineScore, childLine);

        const bool improves = maximising ? lineScore > alpha : lineScore < beta;
        if (improves) {
            if (maximising)
                alpha = lineScore;
            else
                beta = lineScore;
            // The old best line is released before the pop, so its nodes can serve again. The new
            // node takes over childLine, which must then not be freed separately.
            mPool.FreeLine(bestLine);
            bestLine = mPool.Pop();
            if (bestLine >= 0)
                mPool[bestLine] = T9mmLinePool::Node{from[i], to[i], childLine};
            else
                mPool.FreeLine(childLine); // pool exhausted: the line stops here
        } else {
            mPool.FreeLine(childLine);
        }
        // The other side already has a choice at least as good higher up, so the remaining moves
        // cannot change the result.
        if (beta <= alpha)
            break;
    }
    if (lineOut)
        *lineOut = bestLine;
    else
        mPool.FreeLine(bestLine);
    return maximising ? alpha : beta;
}
