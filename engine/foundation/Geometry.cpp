#include "engine/foundation/Geometry.h"

#include <algorithm>
#include <utility>

void TRect::Normalize() {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

TRect TRect::Union(const TRect& r) const {
    if (IsEmpty())
        return r;
    if (r.IsEmpty())
        return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
}

TRect TRect::Intersect(const TRect& r) const {
    TRect result{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
    if (result.right < result.left || result.bottom < result.top)
        return kEmptyRect;
    return result;
}

TRect TRect::Subtract(const TRect& r) const {
    // Covered entirely.
    if (r.left <= left && r.top <= top && right <= r.right && bottom <= r.bottom)
        return kEmptyRect;
    // r spans the width: cut the top or bottom back. An edge of r flush with this rectangle's edge
    // counts as covering that side, so a cut of the top half leaves the bottom half.
    if (r.left <= left && right <= r.right) {
        if (r.top > top && r.top < bottom)
            return {left, top, right, r.top};
        if (r.top <= top && r.bottom > top && r.bottom < bottom)
            return {left, r.bottom, right, bottom};
        return *this;
    }
    // r spans the height: cut the left or right side back.
    if (r.top <= top && bottom <= r.bottom) {
        if (r.left <= left && r.right > left && r.right < right)
            return {r.right, top, right, bottom};
        if (r.left > left && r.left < right)
            return {left, top, r.left, bottom};
        return *this;
    }
    return *this;
}
