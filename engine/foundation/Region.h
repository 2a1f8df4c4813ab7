#pragma once
// Dirty and clip areas of the stage. A TRectRegion is one rectangle; a TRectListRegion holds at
// most 16 rectangles, merging a new one into a held neighbour when they touch or lie close
// (within 32 columns on the same rows, or 4 rows in the same columns), and collapsing into its
// bounding rectangle when a 17th would not merge. Neither allocates; both are main-thread values.

#include <cstdint>

#include "engine/foundation/Geometry.h"
#include "platform/base/WinTypes.h"

class TRegion;
class TRectRegion;
class TRectListRegion;

// Called once per rectangle by ForEachRect.
class TRectCallback {
public:
    virtual ~TRectCallback() = default;
    virtual void Call(const TRect& rect) = 0;
};

class TRegion {
public:
    virtual ~TRegion() = default;
    virtual bool IsEmpty() const = 0;
    // Touching edges count as intersecting.
    virtual bool Intersects(const TRect& rect) const = 0;
    // Half-open: right and bottom edges are outside.
    virtual bool Contains(TPoint point) const = 0;
    virtual TRect Bounds() const = 0;
    virtual void SetEmpty() = 0;
    virtual void SetRect(const TRect& rect) = 0;
    virtual void Offset(TPoint delta) = 0;
    virtual void UnionRect(const TRect& rect) = 0;
    virtual void SubtractRect(const TRect& rect) = 0;
    virtual void IntersectRect(const TRect& rect) = 0;
    // Adds the other region's rectangles (double dispatch through the AddTo family).
    virtual void UnionRegion(const TRegion& other) = 0;
    virtual void AddTo(TRegion& target) const = 0;
    virtual void AddToRectList(TRectListRegion& target) const = 0;
    virtual void AddToRect(TRectRegion& target) const = 0;
    // Invalidates each rectangle of the window (the stage's view; null or gone: nothing),
    // without erasing.
    virtual void InvalidateWindow(HWND window) const = 0;
    // Base form: the callback once with Bounds().
    virtual void ForEachRect(TRectCallback& callback) const { callback.Call(Bounds()); }
};

class TRectRegion : public TRegion {
public:
    TRectRegion() = default;
    explicit TRectRegion(const TRect& rect) : mRect(rect) {}

    bool IsEmpty() const override { return mRect.IsEmpty(); }
    bool Intersects(const TRect& rect) const override;
    bool Contains(TPoint point) const override { return mRect.Contains(point); }
    TRect Bounds() const override { return mRect; }
    void SetEmpty() override { mRect = kEmptyRect; }
    void SetRect(const TRect& rect) override { mRect = rect; }
    void Offset(TPoint delta) override { mRect = mRect.Offset(delta); }
    void UnionRect(const TRect& rect) override { mRect = mRect.Union(rect); }
    void SubtractRect(const TRect& rect) override { mRect = mRect.Subtract(rect); }
    void IntersectRect(const TRect& rect) override;
    void UnionRegion(const TRegion& other) override { other.AddToRect(*this); }
    void AddTo(TRegion& target) const override { target.UnionRect(mRect); }
    void AddToRectList(TRectListRegion& target) const override;
    void AddToRect(TRectRegion& target) const override { target.UnionRect(mRect); }
    void InvalidateWindow(HWND window) const override;
    // Called also when the rectangle is empty.
    void ForEachRect(TRectCallback& callback) const override { callback.Call(mRect); }

private:
    TRect mRect;
};

class TRectListRegion : public TRegion {
public:
    static constexpr int32_t kMaxRects = 16;

    TRectListRegion() { SetEmpty(); }

    bool IsEmpty() const override;
    bool Intersects(const TRect& rect) const override;
    bool Contains(TPoint point) const override;
    TRect Bounds() const override;
    void SetEmpty() override;
    void SetRect(const TRect& rect) override;
    void Offset(TPoint delta) override;
    void UnionRect(const TRect& rect) override;
    void SubtractRect(const TRect& rect) override;
    // An empty rectangle empties the region (nothing lies inside it).
    void IntersectRect(const TRect& rect) override;
    void UnionRegion(const TRegion& other) override { other.AddToRectList(*this); }
    void AddTo(TRegion& target) const override;
    void AddToRectList(TRectListRegion& target) const override;
    void AddToRect(TRectRegion& target) const override;
    void InvalidateWindow(HWND window) const override;
    // Every non-empty held rectangle, in order.
    void ForEachRect(TRectCallback& callback) const override;

    // Whether n may be merged into the held rectangle e.
    static bool ShouldMerge(const TRect& n, const TRect& e);
    // Merges held rectangles until a pass merges nothing, then drops the empty ones.
    void Compact();

    int32_t Count() const { return mCount; }
    const TRect& At(int32_t i) const { return mRects[i]; }

private:
    int32_t mCount = 1;
    TRect mRects[kMaxRects];
};
