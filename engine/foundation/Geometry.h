#pragma once
// Integer points, extents and rectangles: plain values passed by copy. Rectangles exclude right
// and bottom; a rectangle is non-empty exactly when left < right and top < bottom.

#include <cstdint>

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int32_t px, int32_t py) : x(px), y(py) {}

    void Set(int32_t px, int32_t py) {
        x = px;
        y = py;
    }
    TPoint Copy() const { return *this; }
    TPoint Add(TPoint p) const { return {x + p.x, y + p.y}; }
    TPoint Subtract(TPoint p) const { return {x - p.x, y - p.y}; }
    TPoint Negate() const { return {-x, -y}; }
    TPoint NegateCopy() const { return Negate(); }
    // (p.x * f, p.y * f), f taken as a signed 16-bit factor.
    static TPoint ScaleBy(int16_t f, TPoint p) { return {p.x * f, p.y * f}; }
    TPoint ScaleBy(int16_t f) const { return ScaleBy(f, *this); }
    // Integer division truncating toward zero; n must not be 0.
    TPoint DivideBy(int32_t n) const { return {x / n, y / n}; }
    // Squared distance to p (64-bit so that far points do not overflow).
    int64_t DistanceSquared(TPoint p) const {
        int64_t dx = int64_t(x) - p.x, dy = int64_t(y) - p.y;
        return dx * dx + dy * dy;
    }
    friend constexpr bool operator==(TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }
};

// A size (x = width, y = height) or a difference of positions.
struct TExtent {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TExtent() = default;
    constexpr TExtent(int32_t px, int32_t py) : x(px), y(py) {}

    TExtent Copy() const { return *this; }
    TExtent Difference(TExtent e) const { return {x - e.x, y - e.y}; }
    friend constexpr bool operator==(TExtent a, TExtent b) { return a.x == b.x && a.y == b.y; }
};

struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    bool IsEmpty() const { return !(left < right && top < bottom); }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    TRect Offset(TPoint p) const { return {left + p.x, top + p.y, right + p.x, bottom + p.y}; }
    TRect OffsetBack(TPoint p) const { return {left - p.x, top - p.y, right - p.x, bottom - p.y}; }
    TExtent Size() const { return {right - left, bottom - top}; }
    void Normalize();

    // The bounding rectangle; an empty operand never widens it (two empties give r).
    TRect Union(const TRect& r) const;
    // The common part; a gap gives kEmptyRect, a shared edge a rectangle of zero width or height.
    TRect Intersect(const TRect& r) const;
    // This rectangle with one side cut back by r: empty when r covers it; when r spans its width
    // (or, failing that, its height) the part outside r is kept, and when r lies strictly inside
    // that direction, the part before r's first edge. Anything else leaves it unchanged.
    TRect Subtract(const TRect& r) const;

    friend constexpr bool operator==(const TRect& a, const TRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// A mouse point as a tracker records it: coordinates and the mouse message's key flags.
struct TTrackPoint {
    int32_t x = -1;
    int32_t y = -1;
    uint32_t flag = 0;

    void Reset() {
        x = -1;
        y = -1;
        flag = 0;
    }
};

inline constexpr TPoint kZeroPoint{0, 0};
inline constexpr TExtent kZeroExtent{0, 0};
inline constexpr TRect kEmptyRect{0, 0, 0, 0};
