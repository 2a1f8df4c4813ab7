#pragma once
// T9mmMillFinder answers the coach's and the board's questions about lines of three. One finder
// runs one query over the 16 mills of a copied position and stops at each mill that answers,
// handing back the points involved:
//
//   for (T9mmMillFinder f(position, T9mmMillFinder::kFullMill, 1, -1); f.IsValid(); f++)
//       use(f.GetPoints());
//
// Neighbours are those of the plain 24-point board (the diagonals are not followed), and the
// 16-point board's own on that board, where the cross lines through the missing inner ring are
// never answers. A kind outside 0-6 answers nothing: the finder is invalid with empty lists.

#include "engine/foundation/PositionList.h"
#include "games/morris/T9mmPosition.h"

#include <array>
#include <cstdint>

class T9mmMillFinder {
public:
    enum Kind : int32_t {
        kOpenTwo = 0,        // own, own, empty (or reversed) along the line
        kFullMill = 1,       // three own men
        kClosableMill = 2,   // two own men and an empty point the player can fill next move
        kLockedMill = 3,     // a full mill none of whose men can step out (not while flying)
        kFork = 4,           // two closable mills sharing a man
        kReopenableMill = 5, // a full mill a man can step out of
        kDoubleMill = 6,     // a man that swings between a full mill and a two-man line
    };

    // The finder's numbering of the 16 mills, middle point second.
    static const std::array<std::array<int16_t, 3>, 16>& Mills();
    // The finder's numbers of the two mills through a point.
    static const std::array<int16_t, 2>& MillsOfPoint(int32_t point);

    // Invalid, with empty lists.
    T9mmMillFinder();
    // Runs the query to its first answer. filterPoint -1 means no filter.
    T9mmMillFinder(const T9mmPosition& position, int32_t kind, int32_t player, int32_t filterPoint);

    bool IsValid() const { return mValid != 0; }
    TPositionList GetPoints() const { return mPoints; }
    // Kind 6 only: the man that swings between the two mills.
    TPositionList GetMovers() const { return mMovers; }
    int32_t GetMill() const { return mMill; }

    // Returns the finder as it stood and moves this one to the next answer.
    T9mmMillFinder operator++(int);
    void Advance();

private:
    bool Answers(int32_t mill);
    // False for a line through a point this board shape lacks (the cross lines on 16 points).
    bool IsOnBoard(int32_t mill) const;
    bool IsOwn(int32_t point) const { return mPosition.GetLocation(point) == mPlayer; }
    bool IsEmpty(int32_t point) const { return mPosition.GetLocation(point) == 0; }
    int32_t OwnCount(int32_t mill) const;
    bool IsFullOwn(int32_t mill) const { return OwnCount(mill) == 3; }
    bool IsClosable(int32_t mill) const;
    T9mmNeighbourRow Neighbours(int32_t point) const;
    bool HasEmptyNeighbourOutside(int32_t point, int32_t mill) const;
    bool MayFly() const;
    bool PassesFilter(const TPositionList& points) const;
    void SetMillPoints(int32_t mill);

    T9mmPosition mPosition;
    int32_t mKind = 0;
    int16_t mPlayer = 0;
    int16_t mFilterPoint = -1;
    int32_t mValid = 0;
    TPositionList mPoints;
    TPositionList mMovers;
    int16_t mMill = -1;
};

// List operations the finder and the coach share.
// The points of `other` that also stand in `list`, in other's order.
TPositionList PositionListIntersect(const TPositionList& list, const TPositionList& other);
// A cursor on the first entry equal to the value; index -1 when there is none.
TPositionCursor PositionListFind(TPositionList& list, int16_t value);
// Removes the entry at the cursor's index, moving the later entries down; an invalid cursor
// removes nothing.
void PositionListErase(TPositionList& list, const TPositionCursor& cursor);
