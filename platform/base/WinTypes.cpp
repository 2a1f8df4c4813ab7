/*
 * Computes the overlap and the bounding box of two rectangles; each result is complete before out
 * is written, so out may be a or b.
 */
#include "platform/base/WinTypes.h"

#include <algorithm>

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    // {0,0,10,10} and {20,0,30,10} give left 20 and right 10, which counts as empty.
    if (IsRectEmpty(r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (IsRectEmpty(*a) && IsRectEmpty(*b)) {
        *out = RECT{};
        return FALSE;
    }
    // An empty rectangle's coordinates must not stretch the box.
    if (IsRectEmpty(*a)) {
        *out = *b;
        return TRUE;
    }
    if (IsRectEmpty(*b)) {
        *out = *a;
        return TRUE;
    }
    *out =
        RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}
