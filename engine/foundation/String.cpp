/*
 * Keeps a heap buffer of capacity + 1 bytes and moves bytes in and out of it with explicit
 * lengths, so zeros inside the contents survive. Growth and refitting go through Reserve, which
 * may move the buffer; the callers then copy, set the length and write the terminator. A source
 * that points into the string's own buffer is therefore copied out before anything is resized.
 */
#include "engine/foundation/String.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The largest length a string may reach: the length word must stay below 2^32 - 1.
constexpr uint64_t kMaxLength = 0xFFFFFFFEull;

// A null source counts as empty, and any negative n measures up to the first zero. The limit is
// checked in 64 bits, before the narrowing cast could drop high bits.
uint32_t MeasureSource(const char* bytes, int64_t n) {
    if (!bytes)
        return 0;
    uint64_t length = n < 0 ? std::strlen(bytes) : uint64_t(n);
    if (length > kMaxLength)
        throw CMemoryException("string too long");
    return uint32_t(length);
}

} // namespace

// With release false the buffer is only forgotten, so its ownership must lie elsewhere. Clearing
// all three fields makes a second call harmless, as free accepts null.
void TString::Free(bool release) {
    if (release)
        std::free(mData);
    mData = nullptr;
    mLength = 0;
    mCapacity = 0;
}

bool TString::Reserve(uint32_t n, bool shrinkAllowed) {
    if (n == 0) {
        // An emptied string gives up a buffer larger than the smallest step; a capacity of 31 or
        // less is kept for reuse.
        if (shrinkAllowed && mCapacity > 31) {
            Free(true);
            return false;
        }
        if (mData) {
            mLength = 0;
            mData[0] = 0;
            return true;
        }
        return false;
    }
    if (mData && (n == mCapacity || (n < mCapacity && !shrinkAllowed)))
        return true;

    // Setting the low five bits rounds up to the next step: n = 40 gives 63, and with the
    // terminator 64 bytes are requested.
    uint32_t capacity = n | 31u;
    void* grown = std::realloc(mData, size_t(capacity) + 1);
    // A failed realloc leaves the old block valid, so the exact size can be tried next, and a
    // throw leaves the string untouched.
    if (!grown) {
        capacity = n;
        grown = std::realloc(mData, size_t(capacity) + 1);
        if (!grown)
            throw CMemoryException();
    }
    mData = static_cast<char*>(grown);
    mCapacity = capacity;
    if (mLength > mCapacity)
        mLength = mCapacity;
    mData[mLength] = 0;
    return true;
}

void TString::Assign(const char* bytes, int64_t n) {
    uint32_t length = MeasureSource(bytes, n);
    if (mData && bytes >= mData && bytes <= mData + mCapacity) {
        // The source lies in this buffer, which may move or shrink: copy it out first.
        std::string copy(bytes, length);
        Assign(copy.data(), int64_t(copy.size()));
        return;
    }
    // False comes back only for length 0 without a buffer, which already reads as empty.
    if (!Reserve(length, true))
        return;
    if (length)
        std::memcpy(mData, bytes, length);
    mLength = length;
    mData[mLength] = 0;
}

void TString::Assign(const TString& other) {
    if (&other == this)
        return;
    Assign(other.CStr(), int64_t(other.mLength));
}

void TString::AssignSub(const TString& other, uint32_t position, uint32_t count) {
    position = std::min(position, other.mLength);
    count = std::min(count, other.mLength - position);
    if (&other == this) {
        // The tail goes first, while position still refers to the original bytes: "abcdef" with
        // position 2 and count 3 becomes "abcde", then "cde".
        Erase(position + count, mLength - (position + count));
        Erase(0, position);
        return;
    }
    Assign(other.CStr() + position, int64_t(count));
}

void TString::Append(const char* bytes, int64_t n) {
    uint64_t length = bytes ? (n < 0 ? std::strlen(bytes) : uint64_t(n)) : 0;
    // Computed in 64 bits so that a huge n cannot wrap the guard.
    if (uint64_t(mLength) + length > kMaxLength)
        throw CMemoryException("string too long");
    if (length == 0)
        return;
    if (mData && bytes >= mData && bytes <= mData + mCapacity) {
        // Appending part of this string to itself: the buffer may move while it grows.
        std::string copy(bytes, size_t(length));
        Append(copy.data(), int64_t(copy.size()));
        return;
    }
    Reserve(uint32_t(mLength + length), false);
    std::memcpy(mData + mLength, bytes, size_t(length));
    mLength += uint32_t(length);
    mData[mLength] = 0;
}

void TString::Append(const TString& other) { Append(other.CStr(), int64_t(other.mLength)); }

void TString::Erase(uint32_t position, uint32_t count) {
    if (!mData)
        return;
    position = std::min(position, mLength);
    count = std::min(count, mLength - position);
    if (count == 0)
        return;
    // The ranges may overlap, hence memmove: erasing 2 bytes at 1 from "abcdef" moves 3 bytes and
    // leaves "adef".
    std::memmove(mData + position, mData + position + count, mLength - position - count);
    mLength -= count;
    mData[mLength] = 0;
}

// "abcdef" from position 3 against the first 3 bytes of "defg" gives 0; against all of it the
// result is -1, as the shared part is equal and this side is shorter.
int TString::Compare(const TString& other, uint32_t position, int64_t count) const {
    position = std::min(position, mLength);
    const char* a = CStr() + position;
    uint32_t aLength = mLength - position;
    uint32_t bLength = count < 0 ? other.mLength : uint32_t(std::min<int64_t>(count, other.mLength));
    uint32_t common = std::min(aLength, bLength);
    int c = common ? std::memcmp(a, other.CStr(), common) : 0; // memcmp compares unsigned bytes
    if (c != 0)
        return c < 0 ? -1 : 1;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}
