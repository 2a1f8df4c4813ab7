#pragma once
// Walks over every legal move of a Morris position, and over every place one man can go. Each
// enumerator works on its own copy of the position, so the live game is never touched; every move
// produced passes T9mmPosition::CheckMove for the side whose moves are listed.
//
//   for (T9mmMoveGenerator gen(position); gen.HasMove(); gen++) use(gen.GetMove());

#include "games/morris/T9mmPosition.h"

#include <cstdint>
#include <memory>

// One kind of move. current is {28, 28, 1} before the first Fetch; valid clears once the cursors
// have run out.
class T9mmMoveEnumerator {
public:
    T9mmMoveEnumerator(const T9mmPosition& position, int32_t player);
    virtual ~T9mmMoveEnumerator() = default;
    T9mmMoveEnumerator& operator=(const T9mmMoveEnumerator&) = delete;

    virtual std::unique_ptr<T9mmMoveEnumerator> Clone() const = 0;
    // Moves the cursors to the next legal move, or clears valid.
    virtual void Advance() = 0;
    virtual T9mmMove GetCurrent() const = 0;

    // Advance, then take the move under the cursors while valid.
    void Fetch();
    bool IsValid() const { return mValid != 0; }
    const T9mmMove& Current() const { return mCurrent; }

protected:
    T9mmMoveEnumerator(const T9mmMoveEnumerator&) = default;
    int32_t LastPoint() const { return mPosition.GetMaxPoint(); }

    T9mmPosition mPosition;
    T9mmMove mCurrent;
    int32_t mPlayer;
    int32_t mValid = 1;
};

// States 4 and 8: {hand, target, 0} for every empty point.
class T9mmPlaceEnumerator final : public T9mmMoveEnumerator {
public:
    T9mmPlaceEnumerator(const T9mmPosition& position, int32_t player);
    std::unique_ptr<T9mmMoveEnumerator> Clone() const override;
    void Advance() override;
    T9mmMove GetCurrent() const override;

private:
    int16_t mTarget = -1;
};

// States 1 and 2: by source point, then by direction in the order of the neighbour row.
class T9mmSlideEnumerator final : public T9mmMoveEnumerator {
public:
    T9mmSlideEnumerator(const T9mmPosition& position, int32_t player);
    std::unique_ptr<T9mmMoveEnumerator> Clone() const override;
    void Advance() override;
    T9mmMove GetCurrent() const override;

private:
    int16_t mSource = -1;
    int16_t mDirection = 3;
};

// States 5 and 9: every own man to every empty point.
class T9mmFlyEnumerator final : public T9mmMoveEnumerator {
public:
    T9mmFlyEnumerator(const T9mmPosition& position, int32_t player);
    std::unique_ptr<T9mmMoveEnumerator> Clone() const override;
    void Advance() override;
    T9mmMove GetCurrent() const override;

private:
    int16_t mSource = -1;
    int16_t mTarget;
};

// States 6 and 10: every opponent man the capture rule allows, to the opponent's lost pile.
class T9mmCaptureEnumerator final : public T9mmMoveEnumerator {
public:
    T9mmCaptureEnumerator(const T9mmPosition& position, int32_t player);
    std::unique_ptr<T9mmMoveEnumerator> Clone() const override;
    void Advance() override;
    T9mmMove GetCurrent() const override;

private:
    int16_t mVictim = -1;
};

class T9mmMoveGenerator {
public:
    // The moves of the side to move in the position's state (none in states 0, 3, 7, 11).
    explicit T9mmMoveGenerator(const T9mmPosition& position);
    // The moves `player` would have: captures when `capturing`, else placements while the player
    // holds men, else flights when the player may fly, else slides. Lets the coach list the moves
    // of the side that is not to move.
    T9mmMoveGenerator(const T9mmPosition& position, int32_t player, bool capturing);
    T9mmMoveGenerator(const T9mmMoveGenerator& other);
    T9mmMoveGenerator& operator=(const T9mmMoveGenerator& other);
    ~T9mmMoveGenerator() = default;

    bool HasMove() const { return mEnumerator && mEnumerator->IsValid(); }
    // The current move; {28, 28, 1} when there is none.
    T9mmMove GetMove() const { return mEnumerator ? mEnumerator->Current() : T9mmMove(); }
    // Returns the generator as it stood and moves this one on.
    T9mmMoveGenerator operator++(int);

private:
    std::unique_ptr<T9mmMoveEnumerator> mEnumerator;
};

// The points one man can go to: any empty point when its owner may fly, else its empty neighbours
// in the order of the neighbour row.
class T9mmManTargetEnumerator {
public:
    T9mmManTargetEnumerator(const T9mmPosition& position, int32_t point);

    bool IsValid() const { return mValid != 0; }
    int32_t GetTarget() const { return mTarget; }
    T9mmManTargetEnumerator operator++(int);

private:
    void Advance();

    T9mmPosition mPosition;
    int16_t mOwner;
    int32_t mPoint;
    int16_t mDirection = -1;
    int16_t mTarget = -1;
    int32_t mValid = 1;
};
