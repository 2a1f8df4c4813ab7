/*
 * Lines of three are searched with two constant tables, one listing the points of each mill and
 * one listing the mills of each point. Constructing a finder copies the position and runs Advance,
 * which walks the mill numbers upwards and asks Answers about each until one fits the query.
 * Answers leaves the points, and for the double mill the mover, in the finder's lists, where they
 * stay until the next Advance. Because the position is a copy, later moves on the original do not
 * disturb a running query. The list helpers at the end work without a finder.
 */
#include "games/morris/T9mmMillFinder.h"

namespace {

using MillTable = std::array<std::array<int16_t, 3>, 16>;

// Rows 0-3 are the outer ring, 4-7 the middle ring, 8-11 the inner ring and 12-15 the cross lines
// between the rings. The row order is the order of the answers, and the order inside a row matters
// to the open two, which reads it as first, middle and last point.
constexpr MillTable kMills = {{
    {0, 1, 2},
    {2, 3, 4},
    {4, 5, 6},
    {6, 7, 0},
    {8, 9, 10},
    {10, 11, 12},
    {12, 13, 14},
    {14, 15, 8},
    {16, 17, 18},
    {18, 19, 20},
    {20, 21, 22},
    {22, 23, 16},
    {1, 9, 17},
    {3, 11, 19},
    {5, 13, 21},
    {7, 15, 23},
}};

// The reverse of kMills, to be kept in step with it: point 9 has {4, 12} because it stands in rows
// {8, 9, 10} and {1, 9, 17}.
constexpr std::array<std::array<int16_t, 2>, 24> kMillsOfPoint = {{
    {0, 3}, {0, 12}, {0, 1}, {13, 1}, {2, 1},  {2, 14}, {2, 3}, {15, 3}, {4, 7},  {4, 12},  {4, 5},   {13, 5},
    {6, 5}, {6, 14}, {6, 7}, {15, 7}, {8, 11}, {8, 12}, {8, 9}, {13, 9}, {10, 9}, {10, 14}, {10, 11}, {15, 11},
}};

bool MillContains(int32_t mill, int32_t point) {
    for (int16_t p : kMills[mill])
        if (p == point)
            return true;
    return false;
}

} // namespace

const MillTable& T9mmMillFinder::Mills() { return kMills; }

// A pile or the missing location gives {-1, -1}, which must not be used as an index into the
// mills.
const std::array<int16_t, 2>& T9mmMillFinder::MillsOfPoint(int32_t point) {
    static const std::array<int16_t, 2> kNone = {-1, -1};
    return (point >= 0 && point < k9mmPointCount) ? kMillsOfPoint[point] : kNone;
}

T9mmMillFinder::T9mmMillFinder() = default;

// The mill number starts at -1 because Advance steps before it tests, so the first mill tested is
// 0.
T9mmMillFinder::T9mmMillFinder(const T9mmPosition& position, int32_t kind, int32_t player, int32_t filterPoint)
        : mPosition(position), mKind(kind), mPlayer(static_cast<int16_t>(player)),
          mFilterPoint(static_cast<int16_t>(filterPoint)), mValid(1), mMill(-1) {
    Advance();
}

T9mmMillFinder T9mmMillFinder::operator++(int) {
    T9mmMillFinder old(*this);
    Advance();
    return old;
}

// Each mill gives at most one answer, even when it forms several forks or double mills. After mill
// 15 the number rests at 16, so a further call skips the loop and the finder stays invalid.
void T9mmMillFinder::Advance() {
    mPoints.Clear();
    mMovers.Clear();
    if (mKind < kOpenTwo || mKind > kDoubleMill) {
        // An unknown query has no answers; stepping on would find none anyway.
        mValid = 0;
        return;
    }
    while (mMill < 16) {
        ++mMill;
        if (mMill > 15)
            break;
        if (Answers(mMill)) {
            mValid = 1;
            return;
        }
        // A mill that fits the query but fails the filter has already filled the lists.
        mPoints.Clear();
        mMovers.Clear();
    }
    mValid = 0;
}

int32_t T9mmMillFinder::OwnCount(int32_t mill) const {
    int32_t count = 0;
    for (int16_t p : kMills[mill])
        count += IsOwn(p) ? 1 : 0;
    return count;
}

T9mmNeighbourRow T9mmMillFinder::Neighbours(int32_t point) const {
    // The 16-point board has no third ring: its own rows keep a man on 9 from seeing point 17.
    if (mPosition.GetMaxPoint() < 23)
        return mPosition.GetNeighbours(point);
    return T9mmPosition::PlainNeighbours(point);
}

// Points of the mill itself are left out, because a man moving onto one would not leave the line.
// The missing-neighbour value is tested first, so it is never looked up as a point.
bool T9mmMillFinder::HasEmptyNeighbourOutside(int32_t point, int32_t mill) const {
    for (int32_t n : Neighbours(point))
        if (n != k9mmNoLocation && !MillContains(mill, n) && IsEmpty(n))
            return true;
    return false;
}

bool T9mmMillFinder::MayFly() const { return mPosition.MayFly(mPlayer) != 0; }

// With 15 as the highest point, row {1, 9, 17} fails on 17; on that board only mills 0-7 pass.
bool T9mmMillFinder::IsOnBoard(int32_t mill) const {
    for (int16_t p : kMills[mill])
        if (p > mPosition.GetMaxPoint())
            return false;
    return true;
}

// Needs exactly two own men and an empty third point, then a way to fill that point: a man in
// hand, a flying man or a neighbour.
bool T9mmMillFinder::IsClosable(int32_t mill) const {
    if (!IsOnBoard(mill))
        return false;
    int32_t own = 0;
    int32_t empty = -1;
    for (int16_t p : kMills[mill]) {
        if (IsOwn(p))
            ++own;
        else if (IsEmpty(p))
            empty = p;
    }
    if (own != 2 || empty < 0)
        return false;
    if (mPosition.GetHand(mPlayer) > 0)
        return true;
    const int32_t men = mPosition.MenOnBoard(mPlayer);
    // Two men stand on the line already, so the count here is 2 or 3. Only with 3 is there another
    // man to fly in.
    if (mPosition.GetFlyingAllowed() && men <= 3)
        return men > 2;
    // The man who steps in must come from outside the line. With men on 0 and 1 and point 2 empty,
    // a man on 3 can close the mill, while moving the one on 1 would only shift the gap.
    for (int32_t n : Neighbours(empty))
        if (n != k9mmNoLocation && !MillContains(mill, n) && IsOwn(n))
            return true;
    return false;
}

bool T9mmMillFinder::PassesFilter(const TPositionList& points) const {
    return mFilterPoint < 0 || points.IndexOf(mFilterPoint) >= 0;
}

void T9mmMillFinder::SetMillPoints(int32_t mill) {
    mPoints.Clear();
    for (int16_t p : kMills[mill])
        mPoints.AddUnique(p);
}

bool T9mmMillFinder::Answers(int32_t mill) {
    // On 16 points an inner-ring point reads as empty: without this a man on 1 and one on 9 would
    // make an open two, or a closable mill, of a line that does not exist.
    if (!IsOnBoard(mill))
        return false;
    const auto& line = kMills[mill];
    switch (mKind) {
    // The two men must be side by side: men on 0 and 2 around an empty 1 are no open two, though
    // they may still be a closable mill.
    case kOpenTwo: {
        const bool ownOwnEmpty = IsOwn(line[0]) && IsOwn(line[1]) && IsEmpty(line[2]);
        const bool emptyOwnOwn = IsEmpty(line[0]) && IsOwn(line[1]) && IsOwn(line[2]);
        if (!ownOwnEmpty && !emptyOwnOwn)
            return false;
        SetMillPoints(mill);
        return PassesFilter(mPoints);
    }
    case kFullMill:
        if (!IsFullOwn(mill))
            return false;
        SetMillPoints(mill);
        return PassesFilter(mPoints);
    case kClosableMill:
        if (!IsClosable(mill))
            return false;
        SetMillPoints(mill);
        return PassesFilter(mPoints);
    // A player who may fly can leave from anywhere, so none of his mills is locked. Filter aside,
    // a full mill answers either this query or the reopenable one, never both.
    case kLockedMill: {
        if (MayFly() || !IsFullOwn(mill))
            return false;
        for (int16_t p : line)
            if (HasEmptyNeighbourOutside(p, mill))
                return false;
        SetMillPoints(mill);
        // The filter reaches further here than in the other queries: it also accepts a neighbour
        // of the mill. Filter 9 finds the locked mill 0, 1, 2 because 9 touches 1, though 9 is not
        // among the points returned.
        if (mFilterPoint < 0)
            return true;
        for (int16_t p : line) {
            if (p == mFilterPoint)
                return true;
            for (int32_t n : Neighbours(p))
                if (n == mFilterPoint)
                    return true;
        }
        return false;
    }
    case kFork: {
        if (!IsClosable(mill))
            return false;
        TPositionList first;
        for (int16_t p : line)
            first.AddUnique(p);
        // Only higher numbers are tried, so a pair of mills is reported once, under its lower
        // number.
        for (int32_t other = mill + 1; other < 16; ++other) {
            if (!IsClosable(other))
                continue;
            TPositionList second;
            for (int16_t p : kMills[other])
                second.AddUnique(p);
            const TPositionList common = PositionListIntersect(first, second);
            // The shared point must hold a man. Men on 0, 1 and 7 with 2 and 6 empty can form a
            // fork through 0, giving points 0, 1, 2, 6, 7; if 0 is the shared gap instead, the
            // pair is passed over.
            if (common.Count() == 0 || mPosition.GetLocation(common[0]) == 0)
                continue;
            mPoints.Assign(first);
            for (int32_t i = 0; i < second.Count(); ++i)
                mPoints.AddUnique(second[i]);
            if (PassesFilter(mPoints))
                return true;
        }
        mPoints.Clear();
        return false;
    }
    case kReopenableMill: {
        if (!IsFullOwn(mill))
            return false;
        bool canStep = MayFly();
        for (int16_t p : line)
            canStep = canStep || HasEmptyNeighbourOutside(p, mill);
        if (!canStep)
            return false;
        SetMillPoints(mill);
        return PassesFilter(mPoints);
    }
    // Example: with men on 0, 1, 2, 8 and 10 and point 9 empty, the man on 1 can step to 9 and
    // complete 8, 9, 10. The points come out as 8, 10, 0, 1, 2, without the empty 9, and the mover
    // is 1.
    case kDoubleMill: {
        if (!IsFullOwn(mill))
            return false;
        for (int16_t man : line) {
            for (int32_t n : Neighbours(man)) {
                if (n == k9mmNoLocation || !IsEmpty(n))
                    continue;
                for (int16_t other : kMillsOfPoint[n]) {
                    // A line that holds the stepping man is skipped, since he would be counted in
                    // it and then leave his place. In the example that rules out {1, 9, 17}.
                    if (!IsOnBoard(other) || MillContains(other, man) || OwnCount(other) != 2)
                        continue;
                    mPoints.Clear();
                    for (int16_t p : kMills[other])
                        if (p != n)
                            mPoints.AddUnique(p);
                    for (int16_t p : line)
                        mPoints.AddUnique(p);
                    if (!PassesFilter(mPoints))
                        continue;
                    mMovers.Clear();
                    mMovers.AddUnique(man);
                    return true;
                }
            }
        }
        mPoints.Clear();
        return false;
    }
    default: return false;
    }
}

TPositionList PositionListIntersect(const TPositionList& list, const TPositionList& other) {
    TPositionList common;
    for (int32_t i = 0; i < other.Count(); ++i)
        if (list.IndexOf(other[i]) >= 0)
            common.AddUnique(other[i]);
    return common;
}

TPositionCursor PositionListFind(TPositionList& list, int16_t value) { return TPositionCursor(list.IndexOf(value), &list); }

// Removal goes by index, so other entries with the same value stay. A cursor made for another list
// is ignored even if its index would fit.
void PositionListErase(TPositionList& list, const TPositionCursor& cursor) {
    const int32_t index = cursor.Index();
    if (cursor.List() != &list || index < 0 || index >= list.Count())
        return;
    // Copied with Add, not AddUnique, so that duplicates among the remaining entries survive.
    TPositionList rest;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (i != index)
            rest.Add(list[i]);
    list.Assign(rest);
}
