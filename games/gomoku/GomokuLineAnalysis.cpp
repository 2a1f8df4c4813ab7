/*
 * Turns a position into runs of stones and answers questions about their surroundings. A run works
 * out its end and blocked flags when made, then reads neighbouring cells from the borrowed
 * position as codes relative to the child's side. Runs come either from a table that scans the
 * whole board or from a direct look around one slot. Both kinds hand out run pointers one by one,
 * and a run in turn yields slot lists that can be intersected or compared.
 */
#include "games/gomoku/GomokuLineAnalysis.h"

#include <algorithm>
#include <utility>

// ---- Slot lists --------------------------------------------------------------------------------

int32_t TGomokuSlotList::IndexOf(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].x == x && mEntries[i].y == y)
            return i;
    return -1;
}

// A full list and a repeated slot are both ignored silently, so callers can't tell from here
// whether the slot was added.
void TGomokuSlotList::AddUnique(int32_t x, int32_t y) {
    if (mCount >= kCapacity || IndexOf(x, y) >= 0)
        return;
    mEntries[mCount++] = {x, y};
}

// The result can't overflow, since it holds no more entries than this list.
TGomokuSlotList TGomokuSlotList::Intersect(const TGomokuSlotList& other) const {
    TGomokuSlotList both;
    for (const TGomokuPoint& p : *this)
        if (other.IndexOf(p.x, p.y) >= 0)
            both.AddUnique(p.x, p.y);
    return both;
}

// Order counts: the same slots added in a different order compare unequal. Entries left over
// beyond mCount are not compared.
bool TGomokuSlotList::operator==(const TGomokuSlotList& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

// ---- The child's side -------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so the source can be set or read even while other
// globals are still being initialised.
TGomokuChildSideSource& ChildSideSource() {
    static TGomokuChildSideSource source;
    return source;
}
} // namespace

TGomokuChildSideSource SetGomokuChildSideSource(TGomokuChildSideSource source) {
    return std::exchange(ChildSideSource(), std::move(source));
}

int32_t GomokuChildSide() {
    const auto& source = ChildSideSource();
    // The emptiness test must come first, because calling an empty std::function throws.
    return source && source() == 2 ? 2 : 1;
}

// ---- Runs -------------------------------------------------------------------------------------

TGomokuRun::TGomokuRun(const TGomokuPosition& position, TGomokuPoint start, int32_t dx, int32_t dy, int32_t length)
        : mPosition(&position), mStart(start), mDx(dx), mDy(dy), mLength(static_cast<int16_t>(std::clamp(length, 1, kMaxLength))),
          mChildSide(GomokuChildSide()) {
    // The end follows from the clamped length: seven stones from x = 0 along (1, 0) are stored as
    // x = 0 to 4, and step 1 is then the sixth stone. It has to be set before the checks below,
    // which read cells beyond it.
    mEnd = {start.x + (mLength - 1) * dx, start.y + (mLength - 1) * dy};
    // A run without room for five counts as blocked at both ends, even beside an empty cell.
    // Stones at x = 0 to 2 with an opposing stone at x = 4 have only four usable cells, so both
    // flags are set although x = 3 is empty.
    if (!CanMakeFive()) {
        mBlockedBefore = mBlockedAfter = true;
    } else {
        mBlockedBefore = MatchesPattern("b", "");
        mBlockedAfter = MatchesPattern("", "b");
    }
}

// Read from the position at each call, whereas the length and blocked flags stay as they were at
// construction. After the position changes, runs have to be made again.
int32_t TGomokuRun::Colour() const { return mPosition->Cell(mStart.x, mStart.y); }

// For stones at x = 3 and 4 along (1, 0), step -1 is x = 2, step 0 is x = 3 and step 1 is x = 5.
// Step 1 skips the run's other stones, so patterns work the same for every length.
TGomokuPoint TGomokuRun::SlotAt(int32_t step) const {
    if (step <= 0)
        return {mStart.x + step * mDx, mStart.y + step * mDy};
    return {mEnd.x + step * mDx, mEnd.y + step * mDy};
}

char TGomokuRun::CodeAt(TGomokuPoint point) const {
    // The board test comes before the cell is read, so callers may step past the edge and simply
    // get '#'.
    if (!mPosition->IsOnBoard(point.x, point.y))
        return '#';
    const int32_t cell = mPosition->Cell(point.x, point.y);
    if (cell == 0)
        return '-';
    return cell == mChildSide ? '1' : '2';
}

char TGomokuRun::CellCode(int32_t step) const { return CodeAt(SlotAt(step)); }

// Compares with the stored stones only, at most five of them.
bool TGomokuRun::ContainsSlot(TGomokuPoint slot) const {
    for (int32_t i = 0; i < mLength; ++i)
        if (mStart.x + i * mDx == slot.x && mStart.y + i * mDy == slot.y)
            return true;
    return false;
}

// Counts own and empty cells outwards from the run, first backwards and then forwards, until five
// are found or something blocks. Stones at x = 1 and 2 with an opposing stone at x = 4 give 2,
// then 3 with x = 0, then 4 with x = 3, so the answer is false. The edge code '#' equals neither
// accepted code, which keeps the loops on the board.
bool TGomokuRun::CanMakeFive() const {
    const char own = OwnCode();
    int32_t total = mLength;
    for (int32_t step = -1; total < 5; --step) {
        const char code = CellCode(step);
        if (code != own && code != '-')
            break;
        ++total;
    }
    for (int32_t step = 1; total < 5; ++step) {
        const char code = CellCode(step);
        if (code != own && code != '-')
            break;
        ++total;
    }
    return total >= 5;
}

// Both strings read in board order, so the last character of `before` lies next to the run: "b-"
// wants step -1 empty and step -2 blocked. An empty string puts no condition on its end.
bool TGomokuRun::MatchesPattern(std::string_view before, std::string_view after) const {
    const char own = OwnCode();
    auto matches = [own](char wanted, char code) { return wanted == 'b' ? code != '-' && code != own : wanted == code; };
    for (size_t i = 0; i < after.size(); ++i)
        if (!matches(after[i], CellCode(static_cast<int32_t>(i) + 1)))
            return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (!matches(before[before.size() - 1 - i], CellCode(-static_cast<int32_t>(i) - 1)))
            return false;
    return true;
}

TGomokuSlotList TGomokuRun::CandidateSlots(int32_t mode, int32_t side) const {
    TGomokuSlotList list;
    const bool wantBefore = side == kGomokuBeforeStart || side == kGomokuBothEnds;
    const bool wantAfter = side == kGomokuAfterEnd || side == kGomokuBothEnds;
    auto addIfOnBoard = [&](int32_t step) {
        const TGomokuPoint p = SlotAt(step);
        if (mPosition->IsOnBoard(p.x, p.y))
            list.AddUnique(p.x, p.y);
    };
    // The stones mode ignores `side`; an unknown mode returns an empty list.
    switch (mode) {
    case kGomokuRunStones:
        for (int32_t i = 0; i < mLength; ++i)
            list.AddUnique(mStart.x + i * mDx, mStart.y + i * mDy);
        break;
    case kGomokuRunBlockers:
        if (wantBefore && mBlockedBefore)
            addIfOnBoard(-1);
        if (wantAfter && mBlockedAfter)
            addIfOnBoard(1);
        break;
    case kGomokuRunExtensions:
        // Two empty cells in a row are required. For stones at x = 3 and 4, x = 2 is listed if x =
        // 1 is also empty, but not if x = 1 holds a stone of either colour.
        if (wantBefore && !mBlockedBefore && CellCode(-2) == '-')
            addIfOnBoard(-1);
        if (wantAfter && !mBlockedAfter && CellCode(2) == '-')
            addIfOnBoard(1);
        break;
    case kGomokuRunFreeCells:
        // Slots are added nearest first, and the edge code ends the walk.
        if (wantBefore)
            for (int32_t step = -1; CellCode(step) == '-'; --step)
                addIfOnBoard(step);
        if (wantAfter)
            for (int32_t step = 1; CellCode(step) == '-'; ++step)
                addIfOnBoard(step);
        break;
    default: break;
    }
    return list;
}

// ---- The run table ----------------------------------------------------------------------------

const TGomokuRun* TGomokuRunCursor::Next() {
    while (mIndex < mRuns->size()) {
        // The index moves on before the filters, so a rejected run isn't looked at again. The
        // returned pointer lasts until the table is filled again.
        const TGomokuRun& run = (*mRuns)[mIndex++];
        // Stored lengths stop at five, so asking for 5 also finds longer lines.
        if (mLength != 0 && run.Length() != mLength)
            continue;
        if (mBySlot && !run.ContainsSlot(mSlot))
            continue;
        return &run;
    }
    return nullptr;
}

// Splits the line into stretches of equal cells and keeps those that are stones. Cells 0, 1, 1, 2,
// 0 give a run of two for colour 1 at offset 1 and a run of one for colour 2 at offset 3. The
// caller must pass a line that lies wholly on the board, as no bounds are checked here.
void TGomokuRunTable::ScanLine(const TGomokuPosition& position, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t cells) {
    int32_t i = 0;
    while (i < cells) {
        const int32_t colour = position.Cell(x + i * dx, y + i * dy);
        int32_t j = i + 1;
        while (j < cells && position.Cell(x + j * dx, y + j * dy) == colour)
            ++j;
        if (colour == 1 || colour == 2)
            mRuns[colour - 1].emplace_back(position, TGomokuPoint{x + i * dx, y + i * dy}, dx, dy, j - i);
        i = j;
    }
}

// Each line of the board is scanned once in each of the four directions, so a lone stone appears
// as four runs of length 1. Refilling invalidates run pointers and cursors taken earlier.
void TGomokuRunTable::Fill(const TGomokuPosition& position) {
    mRuns[0].clear();
    mRuns[1].clear();
    const int32_t n = position.Size();
    for (int32_t x = 0; x < n; ++x)
        ScanLine(position, x, 0, 0, 1, n);
    for (int32_t y = n - 1; y >= 0; --y)
        ScanLine(position, 0, y, 1, 1, n - y);
    // Starts at 1 because the diagonal from (0, 0) was already scanned by the loop above.
    for (int32_t x = 1; x < n; ++x)
        ScanLine(position, x, 0, 1, 1, n - x);
    for (int32_t y = 0; y < n; ++y)
        ScanLine(position, 0, y, 1, 0, n);
    for (int32_t y = 0; y < n; ++y)
        ScanLine(position, 0, y, 1, -1, y + 1);
    // The diagonal from (0, n - 1) belongs to the previous loop, so this one also starts at 1.
    for (int32_t x = 1; x < n; ++x)
        ScanLine(position, x, n - 1, 1, -1, n - x);
}

// ---- Touching runs ----------------------------------------------------------------------------

TGomokuTouchingRuns::TGomokuTouchingRuns(const TGomokuPosition& position, TGomokuPoint slot, int32_t colour, int32_t length) {
    // The vertical and (-1, -1) directions run opposite to those of the run table, so before and
    // after are swapped there for the same stones.
    static constexpr int32_t kDirections[4][2] = {{0, -1}, {1, -1}, {1, 0}, {-1, -1}};
    auto holds = [&](int32_t x, int32_t y) { return position.IsOnBoard(x, y) && position.Cell(x, y) == colour; };
    // Stones of the colour from (x, y) on along (dx, dy), (x, y) included.
    auto stretch = [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
        int32_t count = 0;
        while (holds(x + count * dx, y + count * dy))
            ++count;
        return count;
    };
    auto keep = [&](TGomokuPoint start, int32_t dx, int32_t dy, int32_t count) {
        if (count <= 0)
            return;
        // Compares the clamped length, as the run stores it, so a line of seven matches a request
        // for 5.
        if (length != 0 && std::min(count, TGomokuRun::kMaxLength) != length)
            return;
        mRuns.emplace_back(position, start, dx, dy, count);
    };
    const bool inside = holds(slot.x, slot.y);
    for (const auto& d : kDirections) {
        const int32_t dx = d[0], dy = d[1];
        if (inside) {
            // Both stretches count the slot itself, hence the -1. For stones at x = 3 to 6 and
            // slot x = 5, back is 2 and ahead is 1, giving a run of four from x = 3.
            const int32_t back = stretch(slot.x, slot.y, -dx, -dy) - 1;
            const int32_t ahead = stretch(slot.x, slot.y, dx, dy) - 1;
            keep({slot.x - back * dx, slot.y - back * dy}, dx, dy, back + 1 + ahead);
        } else {
            keep({slot.x + dx, slot.y + dy}, dx, dy, stretch(slot.x + dx, slot.y + dy, dx, dy));
            // The run on the other side ends next to the slot, read in the same direction.
            const int32_t back = stretch(slot.x - dx, slot.y - dy, -dx, -dy);
            // Counting back the clamped length keeps the run's end beside the slot. With stones at
            // x = 1 to 7 and slot x = 8, the start is x = 3 and the end x = 7; starting at x = 1
            // would put the end at x = 5.
            const int32_t stored = std::min(back, TGomokuRun::kMaxLength);
            keep({slot.x - stored * dx, slot.y - stored * dy}, dx, dy, back);
        }
    }
}
