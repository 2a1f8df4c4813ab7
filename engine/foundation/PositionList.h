#pragma once
// Fixed lists of twenty values with cursors: TPositionList holds board point numbers (signed
// 16-bit), TValueList 32-bit values. They own nothing; adding past twenty values throws
// XRangeException.

#include "engine/foundation/RangeException.h"

#include <cstdint>

constexpr int32_t kFixedListCapacity = 20;

template <class T>
class TFixedListCursor;

template <class T>
class TFixedList {
public:
    using Cursor = TFixedListCursor<T>;

    int32_t Count() const { return mCount; }
    bool IsFull() const { return mCount >= kFixedListCapacity; }
    T operator[](int32_t i) const { return mValues[i]; }
    T& operator[](int32_t i) { return mValues[i]; }
    T At(int32_t i) const {
        if (i < 0 || i >= mCount)
            throw XRangeException("fixed list index out of range");
        return mValues[i];
    }
    void Clear() { mCount = 0; }

    // Copies count and the first count values.
    void Assign(const TFixedList& other) {
        if (&other == this)
            return;
        mCount = other.mCount;
        for (int32_t i = 0; i < mCount; ++i)
            mValues[i] = other.mValues[i];
    }
    // The index of the first equal value, or -1.
    int32_t IndexOf(T value) const {
        for (int32_t i = 0; i < mCount; ++i)
            if (mValues[i] == value)
                return i;
        return -1;
    }
    // Appends a value; throws XRangeException when the list is full.
    void Add(T value) {
        if (IsFull())
            throw XRangeException("fixed list is full (20 values)");
        mValues[mCount++] = value;
    }
    // A cursor on the value when present; otherwise appends it and returns a cursor holding -1.
    // Throws XRangeException when the value is new and the list is full.
    Cursor AddUnique(T value);

private:
    T mValues[kFixedListCapacity] = {};
    int32_t mCount = 0;
};

template <class T>
class TFixedListCursor {
public:
    TFixedListCursor() = default;
    TFixedListCursor(int32_t index, TFixedList<T>* list) : mIndex(index), mList(list) {}

    int32_t Index() const { return mIndex; }
    TFixedList<T>* List() const { return mList; }
    // True when the cursor has a list and its index lies within the list's count.
    bool IsValid() const { return mList && mIndex >= 0 && mIndex < mList->Count(); }
    // The value at the cursor; the cursor must be valid.
    T Value() const { return (*mList)[mIndex]; }

    // Returns the cursor as it stood and moves on, to -1 after the last index (-1 stays -1).
    TFixedListCursor PostIncrement() {
        TFixedListCursor old = *this;
        if (mIndex >= 0)
            mIndex = (mList && mIndex + 1 < mList->Count()) ? mIndex + 1 : -1;
        return old;
    }
    // +1 to the next index when one exists, -1 to the previous when above 0; otherwise -1.
    void Step(int32_t direction) {
        if (direction == 1 && mList && mIndex >= 0 && mIndex + 1 < mList->Count())
            ++mIndex;
        else if (direction == -1 && mIndex > 0)
            --mIndex;
        else
            mIndex = -1;
    }
    void Assign(const TFixedListCursor& other) { *this = other; }

private:
    int32_t mIndex = -1;
    TFixedList<T>* mList = nullptr;
};

template <class T>
TFixedListCursor<T> TFixedList<T>::AddUnique(T value) {
    int32_t index = IndexOf(value);
    if (index < 0)
        Add(value);
    return Cursor(index, this);
}

class TPositionList : public TFixedList<int16_t> {};
class TValueList : public TFixedList<int32_t> {};
using TPositionCursor = TFixedListCursor<int16_t>;
using TValueCursor = TFixedListCursor<int32_t>;
