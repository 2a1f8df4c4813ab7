#pragma once
// A growable array of fixed-size, trivially copyable elements (32-bit values, bytes, 16-bit values,
// small records) over a shared buffer. Unless a fixed step is set it grows by an eighth of its
// size, between 4 and 128 slots at a time. Elements are read and written through Data().
// Main thread only.

#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/RangeException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
class TArray {
    static_assert(std::is_trivially_copyable_v<T>, "TArray moves its elements as bytes");

public:
    // No elements, automatic growth, room for 4.
    TArray() { Init(); }
    // A fixed growth step (-1: automatic).
    explicit TArray(int32_t growBy) : mGrowBy(growBy) { Init(); }
    TArray(const TArray& other) : mCount(other.mCount), mSpare(other.mSpare), mGrowBy(other.mGrowBy) {
        mBuffer.Create(int32_t(sizeof(T)) * (mCount + mSpare));
        mData = reinterpret_cast<T*>(mBuffer.Data());
        if (mCount)
            std::memcpy(mData, other.mData, sizeof(T) * mCount);
    }
    TArray& operator=(const TArray& other) {
        if (this != &other) {
            TArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~TArray() { mBuffer.Release(); }

    T* Data() const { return mData; }
    int32_t Count() const { return mCount; }
    int32_t Spare() const { return mSpare; }
    int32_t GrowBy() const { return mGrowBy; }
    void SetGrowBy(int32_t growBy) { mGrowBy = growBy; }
    T& operator[](int32_t i) { return mData[i]; }
    const T& operator[](int32_t i) const { return mData[i]; }
    T* begin() const { return mData; }
    T* end() const { return mData + mCount; }

    // Makes a buffer for count + spare elements; the first count are zero.
    void Init() {
        mBuffer.Release();
        mBuffer.Create(int32_t(sizeof(T)) * (mCount + mSpare));
        mData = reinterpret_cast<T*>(mBuffer.Data());
        if (mCount)
            std::memset(static_cast<void*>(mData), 0, sizeof(T) * mCount);
    }

    // grow-by when set; otherwise count / 8 within 4..128.
    int32_t GrowStep() const { return mGrowBy >= 0 ? mGrowBy : std::clamp(mCount / 8, 4, 128); }

    // Inserts n copies of value before element `index` (index = count appends).
    void InsertAt(int32_t index, const T& value, int32_t n = 1) {
        if (index < 0 || index > mCount || n < 0)
            throw XRangeException("array insertion out of range");
        if (n == 0)
            return;
        if (mSpare < n) {
            int32_t newSpare = std::max(n, GrowStep());
            Reallocate(mCount, mCount, newSpare);
        }
        if (index < mCount)
            std::memmove(static_cast<void*>(mData + index + n), mData + index, sizeof(T) * (mCount - index));
        for (int32_t i = 0; i < n; ++i)
            mData[index + i] = value;
        mCount += n;
        mSpare -= n;
    }
    void Add(const T& value) { InsertAt(mCount, value, 1); }

    // Removes n elements from index; the slots become spare.
    void RemoveAt(int32_t index, int32_t n = 1) {
        if (index < 0 || n < 0 || index + n > mCount)
            throw XRangeException("array removal out of range");
        std::memmove(static_cast<void*>(mData + index), mData + index + n, sizeof(T) * (mCount - index - n));
        mCount -= n;
        mSpare += n;
    }
    // Empties the array, keeping the buffer.
    void RemoveAll() {
        mSpare += mCount;
        mCount = 0;
    }

    // Moves the elements into a new buffer of newCount + newSpare slots; added elements are zero.
    void SetSize(int32_t newCount, int32_t newSpare) {
        if (newCount < 0 || newSpare < 0)
            throw XRangeException("array size out of range");
        Reallocate(std::min(mCount, newCount), newCount, newSpare);
    }

private:
    void Reallocate(int32_t keep, int32_t newCount, int32_t newSpare) {
        TSharedBufferRef fresh;
        fresh.Create(int32_t(sizeof(T)) * (newCount + newSpare));
        T* data = reinterpret_cast<T*>(fresh.Data());
        if (keep)
            std::memcpy(static_cast<void*>(data), mData, sizeof(T) * keep);
        if (newCount > keep)
            std::memset(static_cast<void*>(data + keep), 0, sizeof(T) * (newCount - keep));
        mBuffer.Release();
        mBuffer = fresh;
        mData = data;
        mCount = newCount;
        mSpare = newSpare;
    }
    void Swap(TArray& other) {
        std::swap(mBuffer, other.mBuffer);
        std::swap(mData, other.mData);
        std::swap(mCount, other.mCount);
        std::swap(mSpare, other.mSpare);
        std::swap(mGrowBy, other.mGrowBy);
    }

    TSharedBufferRef mBuffer;
    T* mData = nullptr;
    int32_t mCount = 0;
    int32_t mSpare = 4;
    int32_t mGrowBy = -1;
};

// Releases the buffer of an array owned by pointer and frees the array; null is ignored.
template <class T>
void DeleteArrayMember(TArray<T>*& array) {
    delete array;
    array = nullptr;
}
