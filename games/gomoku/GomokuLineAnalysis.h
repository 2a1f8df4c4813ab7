#pragma once
// Lines of stones as the advisor and the input controller reason about them: a run is a maximal
// stretch of one colour's stones along a line, with its two ends blocked or open and the cells
// around it read as codes ('#' off the board, '-' empty, '1' the child's stone, '2' the other
// side's). The run table holds every run of a position by colour, in a fixed scanning order; the
// slot list is the small fixed list of slots the advice events carry.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "games/gomoku/GomokuPosition.h"
#include "platform/base/Seam.h"

// ---- Slot lists --------------------------------------------------------------------------------

struct TGomokuPoint {
    int32_t x = kGomokuNoSlot;
    int32_t y = kGomokuNoSlot;
    bool operator==(const TGomokuPoint&) const = default;
};

// Up to 20 slots, each at most once when added with AddUnique; a full list ignores further slots.
class TGomokuSlotList {
public:
    static constexpr int32_t kCapacity = 20;

    void Copy(const TGomokuSlotList& other) { *this = other; }
    void Clear() { mCount = 0; }
    int32_t IndexOf(int32_t x, int32_t y) const;
    void AddUnique(int32_t x, int32_t y);
    void AddUnique(const TGomokuSlot& slot) { AddUnique(slot.X(), slot.Y()); }
    // The entries present in both lists, in this list's order.
    TGomokuSlotList Intersect(const TGomokuSlotList& other) const;

    int32_t Count() const { return mCount; }
    const TGomokuPoint& At(int32_t index) const { return mEntries[index]; }
    const TGomokuPoint* begin() const { return mEntries; }
    const TGomokuPoint* end() const { return mEntries + mCount; }
    bool operator==(const TGomokuSlotList& other) const;

private:
    TGomokuPoint mEntries[kCapacity];
    int32_t mCount = 0;
};

// Walks a slot list's indices.
class TGomokuSlotCursor {
public:
    explicit TGomokuSlotCursor(const TGomokuSlotList& list) : mList(&list) {}
    // The current index, then one further; -1 after the last entry.
    int32_t Next() { return mIndex < mList->Count() ? mIndex++ : -1; }

private:
    int32_t mIndex = 0;
    const TGomokuSlotList* mList;
};

// ---- The child's side -------------------------------------------------------------------------

// Which side the child plays, so that its stones read '1' whichever colour they are. The current
// advisor installs its answer while it exists; without one, side 1 is the child's. A source that
// answers anything but 2 counts as side 1.
using TGomokuChildSideSource = std::function<int32_t()>;
// Installs a source (empty: none) and returns the previous one.
TGomokuChildSideSource SetGomokuChildSideSource(TGomokuChildSideSource source);
using ScopedGomokuChildSideSource = platform::ScopedSeam<&SetGomokuChildSideSource>;
int32_t GomokuChildSide();

// ---- Runs -------------------------------------------------------------------------------------

// Which ends CandidateSlots looks at.
enum : int32_t { kGomokuBeforeStart = 0, kGomokuAfterEnd = 1, kGomokuBothEnds = 2 };
// What CandidateSlots collects.
enum : int32_t {
    kGomokuRunStones = 0,     // the run's own cells
    kGomokuRunBlockers = 1,   // the cell blocking each blocked end, when on the board
    kGomokuRunExtensions = 2, // the cell next to each open end whose next cell is empty too
    kGomokuRunFreeCells = 3,  // every empty cell contiguous with the run
};

class TGomokuRun {
public:
    static constexpr int32_t kMaxLength = 5;

    // A run of `length` stones from `start` along (dx, dy); longer than five is stored as five.
    // The position is borrowed and must outlive the run. Cell codes read the child's side as it
    // stands when the run is made.
    TGomokuRun(const TGomokuPosition& position, TGomokuPoint start, int32_t dx, int32_t dy, int32_t length);

    TGomokuPoint Start() const { return mStart; }
    TGomokuPoint End() const { return mEnd; }
    int32_t Dx() const { return mDx; }
    int32_t Dy() const { return mDy; }
    int16_t Length() const { return mLength; }
    bool BlockedBefore() const { return mBlockedBefore; }
    bool BlockedAfter() const { return mBlockedAfter; }
    bool IsOpen() const { return !mBlockedBefore && !mBlockedAfter; }
    // The colour of the run's stones (1 or 2) and its code ('1' or '2').
    int32_t Colour() const;
    char OwnCode() const { return CellCode(0); }

    // Step 0 is the start cell; negative steps count back from the start, positive steps forward
    // from the end.
    TGomokuPoint SlotAt(int32_t step) const;
    char CellCode(int32_t step) const;
    bool ContainsSlot(TGomokuPoint slot) const;
    bool ContainsSlot(const TGomokuSlot& slot) const { return ContainsSlot({slot.X(), slot.Y()}); }
    // The run's stones and the empty cells around it could still hold five of its colour.
    bool CanMakeFive() const;
    // `after` against steps 1, 2, ...; `before` from its last character back against steps -1,
    // -2, .... 'b' matches an opposing stone or the edge; any other character must equal the code.
    bool MatchesPattern(std::string_view before, std::string_view after) const;
    // See the modes above; `side` picks the ends (kGomokuBeforeStart, kGomokuAfterEnd, both).
    TGomokuSlotList CandidateSlots(int32_t mode, int32_t side = kGomokuBothEnds) const;

private:
    char CodeAt(TGomokuPoint point) const;

    const TGomokuPosition* mPosition;
    TGomokuPoint mStart;
    TGomokuPoint mEnd;
    int32_t mDx;
    int32_t mDy;
    int16_t mLength;
    bool mBlockedBefore = false;
    bool mBlockedAfter = false;
    int32_t mChildSide;
};

// ---- The run table ----------------------------------------------------------------------------

class TGomokuRunTable;

// Walks a colour's runs of the table in the order found, optionally only those of one length or
// those through one slot.
class TGomokuRunCursor {
public:
    // The next matching run, or null after the last.
    const TGomokuRun* Next();

private:
    friend class TGomokuRunTable;
    TGomokuRunCursor(const std::vector<TGomokuRun>& runs, int32_t length, TGomokuPoint slot, bool bySlot)
            : mRuns(&runs), mLength(length), mSlot(slot), mBySlot(bySlot) {}

    const std::vector<TGomokuRun>* mRuns;
    size_t mIndex = 0;
    int32_t mLength; // 0: any
    TGomokuPoint mSlot;
    bool mBySlot;
};

class TGomokuRunTable {
public:
    TGomokuRunTable() = default;
    explicit TGomokuRunTable(const TGomokuPosition& position) { Fill(position); }

    // Every run of the position: columns, then the down-right diagonals from the bottom-left
    // corner round to the top-right, then rows, then the up-right diagonals. The position is
    // borrowed by the runs and must outlive the table's use.
    void Fill(const TGomokuPosition& position);

    const std::vector<TGomokuRun>& Runs(int32_t colour) const { return mRuns[colour == 2 ? 1 : 0]; }
    TGomokuRunCursor RunsOf(int32_t colour) const { return {Runs(colour), 0, {}, false}; }
    TGomokuRunCursor RunsOfLength(int32_t colour, int32_t length) const { return {Runs(colour), length, {}, false}; }
    TGomokuRunCursor RunsThrough(int32_t colour, TGomokuPoint slot, int32_t length) const {
        return {Runs(colour), length, slot, true};
    }

private:
    void ScanLine(const TGomokuPosition& position, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t cells);

    std::vector<TGomokuRun> mRuns[2];
};

// The runs of one colour that touch a slot, read straight from the position, direction by
// direction in the order (0, -1), (1, -1), (1, 0), (-1, -1): through the slot when it holds the
// colour, otherwise the run beginning next to it on the forward side and then the one on the
// backward side. Runs of length 0 are skipped; with a length, only runs of exactly that length.
class TGomokuTouchingRuns {
public:
    TGomokuTouchingRuns(const TGomokuPosition& position, TGomokuPoint slot, int32_t colour, int32_t length = 0);
    const TGomokuRun* Next() { return mIndex < mRuns.size() ? &mRuns[mIndex++] : nullptr; }

private:
    std::vector<TGomokuRun> mRuns;
    size_t mIndex = 0;
};
