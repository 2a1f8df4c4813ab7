/*
 * Implements the life, timing and repaint reports of items on a bitmap layer. The base item keeps
 * its layer pointer and the layer's list in step, and holds a wake-up time that decides when it is
 * due. A sprite reports areas to its layer instead of drawing at once; Draw later paints the
 * picture when given a port.
 */
#include "engine/stage/StageItem.h"

#include "engine/stage/Layer.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

// --- TStageItem -------------------------------------------------------------------------------

TStageItem::TStageItem(TBitmapLayer* layer) {
    // During construction the virtual calls inside AttachTo reach the base versions, so overrides
    // in derived classes do not run here.
    if (layer)
        AttachTo(layer, true);
}

TStageItem::~TStageItem() {
    if (mLayer)
        mLayer->RemoveItem(this);
}

void TStageItem::Notify(int32_t) {}

// The signed difference survives the wrap: woken for 0xFFFFFFF0 and asked at 0x10, it is 32, so
// the item is due. At the exact wake-up time it is 0 and the item is not due yet.
bool TStageItem::IsDue() const { return !mAsleep && int32_t(timeGetTime() - mWakeTime) > 0; }

void TStageItem::Run() {}

void TStageItem::Wake() {
    // An item already awake keeps its wake-up time, so waking it cannot cut a delay short.
    if (!mAsleep)
        return;
    SetWakeTime(timeGetTime());
    Notify(kItemWokenNotice);
}

void TStageItem::Sleep() {
    mAsleep = true;
    Notify(kItemAsleepNotice);
}

void TStageItem::SetWakeTime(uint32_t ms) {
    mWakeTime = ms;
    mAsleep = false;
}

void TStageItem::WakeAfter(int32_t ms) { SetWakeTime(timeGetTime() + uint32_t(ms)); }

void TStageItem::Draw(TGraphicsPort&, const TRect&) {}

TRect TStageItem::Bounds() const { return kEmptyRect; }

bool TStageItem::HitTest(int32_t, int32_t) { return false; }

int32_t TStageItem::Trigger(const TMouseEvent&) { return 0; }

void TStageItem::SetAttachFlag(bool attached) { mAttached = attached ? 1 : 0; }

void TStageItem::AttachTo(TBitmapLayer* layer, bool attached) {
    if (layer == mLayer)
        return;
    if (mLayer)
        mLayer->RemoveItem(this);
    mLayer = layer;
    if (layer) {
        layer->AddItem(this);
        SetAttachFlag(attached);
    }
}

void TStageItem::OnRestacked(TStageItem*) {}

// --- TSprite ----------------------------------------------------------------------------------

TSprite::TSprite(TBitmapLayer* layer) : TStageItem(layer), mPicture(MakePicture(0)) {}

TSprite::~TSprite() {
    // Cancelled first, while picture and layer are still there, because a cancelled press tracker
    // sets the normal picture on this sprite. The base destructor leaves the layer only
    // afterwards, so Refresh can still report the area.
    CancelMouseTrackerOf(this);
    Refresh(false);
}

std::unique_ptr<TPictureRef> TSprite::MakePicture(int32_t id) {
    try {
        return std::make_unique<TPictureRef>(id);
    } catch (CException&) {
        return std::make_unique<TPictureRef>(0);
    }
}

TExtent TSprite::GetPictureSize() const { return mPicture->Id() == 0 ? TExtent{0, 0} : mPicture->Entry()->Size(); }

TRect TSprite::Bounds() const {
    if (mPicture->Id() == 0)
        return {mPosition.x, mPosition.y, mPosition.x, mPosition.y};
    return mPicture->Entry()->BoundsAt(mPosition);
}

void TSprite::Draw(TGraphicsPort& port, const TRect& clip) {
    if (mPicture->Id() != 0)
        DrawPicture(*mPicture->Entry(), port, mPosition, &clip);
}

bool TSprite::HitTest(int32_t x, int32_t y) {
    if (mPicture->Id() == 0 || !Bounds().Contains({x, y}))
        return false;
    // The pixel test works relative to the position: a hit at (110, 55) on a sprite at (100, 50)
    // tests (10, 5).
    return HitTestPicture(*mPicture->Entry(), TPoint{x, y}.Subtract(mPosition));
}

void TSprite::Refresh(bool show) {
    TBitmapLayer* layer = Layer();
    if (!layer || mPicture->Id() == 0)
        return;
    const TRect bounds = Bounds();
    if (bounds.IsEmpty())
        return;
    if (show)
        layer->InvalidateItems(bounds);
    else
        layer->InvalidateArea(bounds);
}

void TSprite::MoveTo(int32_t x, int32_t y) {
    if (mPosition.x == x && mPosition.y == y)
        return;
    // Bounds come from the current position, so the old area must be reported before the position
    // changes and the new one after.
    Refresh(false);
    mPosition = {x, y};
    Refresh(true);
}

void TSprite::SetPictureHandleAt(std::unique_ptr<TPictureRef> picture, int32_t x, int32_t y) {
    if (!picture)
        picture = MakePicture(0);
    Refresh(false);
    mPicture = std::move(picture);
    mPosition = {x, y};
    Refresh(true);
}

void TSprite::SetPictureAt(int32_t id, int32_t x, int32_t y) {
    // Setting the picture already shown at the same place makes no new reference and reports no
    // area.
    if (id == mPicture->Id()) {
        MoveTo(x, y);
        return;
    }
    SetPictureHandleAt(MakePicture(id), x, y);
}
