#pragma once
// Regions as the drawing layer keeps them: clip regions of DCs, HRGN objects, and the visible
// areas of window DCs, which the window layer works out with them.

#include "platform/base/WinTypes.h"

#include <vector>

namespace platform::gdi {

// A set of disjoint, non-empty rectangles.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    const std::vector<RECT>& Rects() const { return mRects; }
    bool Empty() const { return mRects.empty(); }
    RECT Box() const;
    int Complexity() const;
    bool Contains(int x, int y) const;
    bool Touches(const RECT& r) const;
    void Offset(int dx, int dy);
    Region And(const Region& other) const;
    Region Or(const Region& other) const;
    Region Diff(const Region& other) const;
    Region Xor(const Region& other) const;
    Region And(const RECT& r) const { return And(Region(r)); }
    bool SameArea(const Region& other) const;

private:
    void Merge();
    std::vector<RECT> mRects;
};

} // namespace platform::gdi
