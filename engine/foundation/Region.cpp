/*
 * Tracks areas as rectangles and hands them to a callback or to the window for repainting. The
 * list region keeps its rectangles in a fixed array of which the first mCount slots count, and the
 * empty region is one slot holding kEmptyRect. UnionRect puts new area in, and Compact restores
 * the short list after a union, intersection or subtraction. A union of two regions goes through
 * the source's AddTo methods, which end in the target's UnionRect.
 */
#include "engine/foundation/Region.h"

#include "platform/user/Window.h"

namespace {

// Compares with <=, so a shared edge is enough: a.right = 10 and r.left = 10 touch. It looks at
// edges only, which is why the list region leaves empty rectangles out before asking.
bool Touches(const TRect& a, const TRect& r) {
    return a.left <= r.right && r.left <= a.right && a.top <= r.bottom && r.top <= a.bottom;
}

void InvalidateOne(HWND window, const TRect& rect) {
    if (!window || !IsWindow(window))
        return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    InvalidateRect(window, &r, FALSE);
}

} // namespace

// --- TRectRegion ------------------------------------------------------------------------------

bool TRectRegion::Intersects(const TRect& rect) const { return Touches(mRect, rect); }

// An empty rect is answered here and never reaches TRect::Intersect.
void TRectRegion::IntersectRect(const TRect& rect) { mRect = rect.IsEmpty() ? kEmptyRect : mRect.Intersect(rect); }

void TRectRegion::AddToRectList(TRectListRegion& target) const { target.UnionRect(mRect); }

void TRectRegion::InvalidateWindow(HWND window) const { InvalidateOne(window, mRect); }

// --- TRectListRegion --------------------------------------------------------------------------

bool TRectListRegion::IsEmpty() const {
    if (mCount <= 0)
        return true;
    // One empty slot is the normal empty form; the bounds below also catch a list whose slots are
    // all empty.
    if (mCount == 1 && mRects[0].IsEmpty())
        return true;
    return Bounds().IsEmpty();
}

bool TRectListRegion::Intersects(const TRect& rect) const {
    if (rect.IsEmpty())
        return false;
    for (int32_t i = 0; i < mCount; ++i)
        if (!mRects[i].IsEmpty() && Touches(mRects[i], rect))
            return true;
    return false;
}

bool TRectListRegion::Contains(TPoint point) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mRects[i].Contains(point))
            return true;
    return false;
}

TRect TRectListRegion::Bounds() const {
    TRect bounds = kEmptyRect;
    for (int32_t i = 0; i < mCount; ++i)
        bounds = bounds.Union(mRects[i]);
    return bounds;
}

void TRectListRegion::SetEmpty() {
    mCount = 1;
    mRects[0] = kEmptyRect;
}

// Replaces the whole list; an empty rect is stored as it is and reads as the empty region.
void TRectListRegion::SetRect(const TRect& rect) {
    mCount = 1;
    mRects[0] = rect;
}

// The gaps between the rectangles stay the same, so no new merge can arise and Compact is not
// needed.
void TRectListRegion::Offset(TPoint delta) {
    for (int32_t i = 0; i < mCount; ++i)
        mRects[i] = mRects[i].Offset(delta);
}

// An empty e never merges, so Compact can blank a slot without it being absorbed again.
bool TRectListRegion::ShouldMerge(const TRect& n, const TRect& e) {
    if (e.IsEmpty())
        return false;
    if (e.right >= n.left && n.right >= e.left && n.top <= e.bottom && n.bottom >= e.top)
        return true;
    // Computed in 64 bits because the difference of two far apart 32-bit coordinates can overflow.
    // When the columns overlap, dx stays negative and passes the limit.
    int64_t dx = int64_t(e.left) - n.right;
    if (dx < 0)
        dx = int64_t(n.left) - e.right;
    int64_t dy = int64_t(e.top) - n.bottom;
    if (dy < 0)
        dy = int64_t(n.top) - e.bottom;
    // Both limits must hold together. With e at columns 0-100, rows 0-10 and n at columns 120-150,
    // rows 12-20, dx is 20 and dy is 2, so they merge; with n.left at 140, dx is 40 and they stay
    // apart.
    return dx <= 32 && dy <= 4;
}

void TRectListRegion::UnionRect(const TRect& rect) {
    if (rect.IsEmpty())
        return;
    if (mCount <= 0)
        SetEmpty();
    // The placeholder slot is overwritten, so it does not take one of the 16 places.
    if (mCount == 1 && mRects[0].IsEmpty()) {
        mRects[0] = rect;
        return;
    }
    bool merged = false;
    for (int32_t i = 0; i < mCount; ++i) {
        if (ShouldMerge(rect, mRects[i])) {
            mRects[i] = mRects[i].Union(rect);
            merged = true;
            // The first neighbour that fits takes the rectangle; any further ones are left to
            // Compact.
            break;
        }
    }
    if (!merged) {
        if (mCount < kMaxRects) {
            mRects[mCount++] = rect;
        } else {
            // A 17th rectangle turns the region into its bounding rectangle.
            mRects[0] = rect.Union(Bounds());
            mCount = 1;
        }
    }
    // A grown rectangle may now reach others. Holding columns 0-10 and 60-70 and adding 30-40 on
    // the same rows first gives 0-40, which is 20 columns from 60-70, and Compact joins them into
    // 0-70.
    Compact();
}

void TRectListRegion::Compact() {
    bool merged = true;
    // Each merge enlarges a rectangle that earlier pairs were already compared with, so passes
    // repeat until one changes nothing. Each merge also blanks a slot, so the loop ends.
    while (mCount > 1 && merged) {
        merged = false;
        for (int32_t i = 0; i + 1 < mCount; ++i) {
            if (mRects[i].IsEmpty())
                continue;
            for (int32_t j = i + 1; j < mCount; ++j) {
                if (ShouldMerge(mRects[i], mRects[j])) {
                    mRects[i] = mRects[i].Union(mRects[j]);
                    mRects[j] = kEmptyRect;
                    merged = true;
                }
            }
        }
        while (mCount > 1 && mRects[mCount - 1].IsEmpty())
            --mCount;
    }
    // Closes the gaps left between kept rectangles without changing their order.
    if (mCount > 1) {
        int32_t kept = 0;
        for (int32_t i = 0; i < mCount; ++i)
            if (!mRects[i].IsEmpty())
                mRects[kept++] = mRects[i];
        mCount = kept;
    }
    // When every slot was empty, kept is 0; this brings back the single empty slot.
    if (mCount <= 0)
        SetEmpty();
}

void TRectListRegion::IntersectRect(const TRect& rect) {
    if (rect.IsEmpty()) {
        SetEmpty();
        return;
    }
    for (int32_t i = 0; i < mCount; ++i)
        mRects[i] = mRects[i].Intersect(rect);
    // Parts outside rect can leave empty slots, and the clipped remains may be mergeable.
    Compact();
}

// Each held rectangle is replaced by one rectangle, so subtraction cannot run past the array.
void TRectListRegion::SubtractRect(const TRect& rect) {
    if (rect.IsEmpty())
        return;
    for (int32_t i = 0; i < mCount; ++i)
        mRects[i] = mRects[i].Subtract(rect);
    Compact();
}

void TRectListRegion::AddTo(TRegion& target) const {
    for (int32_t i = 0; i < mCount; ++i)
        target.UnionRect(mRects[i]);
}

void TRectListRegion::AddToRectList(TRectListRegion& target) const {
    // Copy first: the target may be this region.
    const TRectListRegion copy = *this;
    for (int32_t i = 0; i < copy.mCount; ++i)
        target.UnionRect(copy.mRects[i]);
}

void TRectListRegion::AddToRect(TRectRegion& target) const {
    for (int32_t i = 0; i < mCount; ++i)
        target.UnionRect(mRects[i]);
}

void TRectListRegion::InvalidateWindow(HWND window) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (!mRects[i].IsEmpty())
            InvalidateOne(window, mRects[i]);
}

void TRectListRegion::ForEachRect(TRectCallback& callback) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (!mRects[i].IsEmpty())
            callback.Call(mRects[i]);
}
