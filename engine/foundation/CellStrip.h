#pragma once
// A picture cut into equal cells side by side: one cell per look of a button or per frame of an
// image strip. Cell i starts at x = i * (width / cells); rest pixels on the right belong to no
// cell. An index outside 0 .. cells - 1 gives cell 0's place.

#include <cstdint>

#include "engine/foundation/Geometry.h"

class TPicture;
class TGraphicsPort;

class TCellStrip {
public:
    TCellStrip() = default;
    // The picture of the id (CResourceException when no library holds it), owned.
    TCellStrip(int32_t cells, int32_t pictureId);
    TCellStrip(int32_t cells, TPicture* picture, bool owned);
    virtual ~TCellStrip();
    TCellStrip(const TCellStrip&) = delete; // may own its picture
    TCellStrip& operator=(const TCellStrip&) = delete;

    void Set(int32_t cells, TPicture* picture, bool owned);
    // Deletes an owned picture; then no cells, no picture.
    void Clear();

    TExtent CellSize() const;
    TPoint CellOrigin(int32_t i) const;
    TRect CellRect(int32_t i) const;
    TRect FirstCellRect() const { return CellRect(0); }
    // Puts the cell's top-left at point through the port (mode 1: pixel value 0 transparent).
    void DrawCell(int32_t i, TGraphicsPort& port, TPoint point, const TRect* clip, int32_t mode) const;

    int32_t Cells() const { return mCells; }
    TPicture* Picture() const { return mPicture; }
    bool Owned() const { return mOwned; }

private:
    int32_t mCells = 0;
    TPicture* mPicture = nullptr;
    bool mOwned = true;
};
