#pragma once
// The engine's byte string: a growable run of bytes with a terminating zero, compared byte by byte
// as unsigned values. Capacity grows in steps of 32 bytes (31, 63, 95, ... usable bytes);
// assignments fit the buffer to the new length, appends and erasures only grow it. Out of memory
// throws CMemoryException and leaves the string as it was. Main thread only.

#include <cstdint>

class TString {
public:
    TString() = default;
    TString(const char* text) { Assign(text, -1); } // NOLINT: implicit from a literal, like a key
    TString(const TString& other) { Assign(other); }
    TString& operator=(const TString& other) {
        Assign(other);
        return *this;
    }
    ~TString() { Free(true); }

    // When `release` is set frees the buffer; then the string reads as empty without a buffer.
    void Free(bool release = true);

    // Replaces the contents with n bytes; n = -1 measures a zero-terminated source. The source may
    // lie inside this string.
    void Assign(const char* bytes, int64_t n = -1);
    void Assign(const TString& other);
    // Replaces the contents with other[position .. position+count), both clamped; other may be this.
    void AssignSub(const TString& other, uint32_t position, uint32_t count);
    // Adds n bytes at the end (n = -1: zero-terminated source); the source may lie inside this string.
    void Append(const char* bytes, int64_t n = -1);
    void Append(const TString& other);
    // Removes count bytes at position (both clamped); the buffer stays.
    void Erase(uint32_t position, uint32_t count);

    // This string from position (clamped) against the first count bytes of other (-1: all):
    // -1, 0 or 1; on an equal common part the shorter side is smaller.
    int Compare(const TString& other, uint32_t position = 0, int64_t count = -1) const;
    static bool Equals(const TString& a, const TString& b) { return a.Compare(b, 0, -1) == 0; }
    static bool NotEquals(const TString& a, const TString& b) { return !Equals(a, b); }
    static bool Less(const TString& a, const TString& b) { return a.Compare(b, 0, -1) < 0; }

    // Makes room for a length of n; reports whether a buffer stands ready.
    bool Reserve(uint32_t n, bool shrinkAllowed);

    uint32_t Length() const { return mLength; }
    uint32_t Capacity() const { return mCapacity; }
    bool IsEmpty() const { return mLength == 0; }
    bool HasBuffer() const { return mData != nullptr; }
    // The bytes, zero-terminated; "" for a string without a buffer.
    const char* CStr() const { return mData ? mData : ""; }
    char operator[](uint32_t i) const { return mData[i]; }

    friend bool operator==(const TString& a, const TString& b) { return Equals(a, b); }
    friend bool operator<(const TString& a, const TString& b) { return Less(a, b); }

private:
    char* mData = nullptr;
    uint32_t mLength = 0;
    uint32_t mCapacity = 0;
};
