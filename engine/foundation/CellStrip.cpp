/*
 * Holds one picture and a cell count, and works out each cell's place from the picture's size when
 * asked. Both constructors with arguments go through Set, which drops the old picture first.
 * Drawing runs from DrawCell through CellRect to the port's Blit.
 */
#include "engine/foundation/CellStrip.h"

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"

TCellStrip::TCellStrip(int32_t cells, int32_t pictureId) {
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(pictureId));
    Set(cells, new TPicture(*source), true);
}

TCellStrip::TCellStrip(int32_t cells, TPicture* picture, bool owned) { Set(cells, picture, owned); }

TCellStrip::~TCellStrip() { Clear(); }

// The picture must not be one this strip already owns, because Clear deletes that before the new
// pointer is stored.
void TCellStrip::Set(int32_t cells, TPicture* picture, bool owned) {
    Clear();
    mCells = cells;
    mPicture = picture;
    mOwned = owned;
}

void TCellStrip::Clear() {
    if (mOwned)
        delete mPicture;
    mCells = 0;
    mPicture = nullptr;
    mOwned = true;
}

TExtent TCellStrip::CellSize() const {
    if (!mPicture || mCells <= 0)
        return kZeroExtent;
    return {mPicture->Width() / mCells, mPicture->Height()};
}

TPoint TCellStrip::CellOrigin(int32_t i) const {
    // Negative indices are out of range like those past the end.
    if (!mPicture || mCells <= 0 || i < 0 || i >= mCells)
        return kZeroPoint;
    // Integer division drops the rest: 100 pixels in 3 cells give width 33, so cell 2 starts at
    // 66.
    return {i * (mPicture->Width() / mCells), 0};
}

TRect TCellStrip::CellRect(int32_t i) const {
    const TPoint o = CellOrigin(i);
    const TExtent s = CellSize();
    return {o.x, o.y, o.x + s.x, o.y + s.y};
}

void TCellStrip::DrawCell(int32_t i, TGraphicsPort& port, TPoint point, const TRect* clip, int32_t mode) const {
    if (!mPicture)
        return;
    const TRect cell = CellRect(i);
    port.Blit(point, *mPicture, {cell.left, cell.top}, cell.Size(), clip, mode);
}
