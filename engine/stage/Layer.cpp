/*
 * Shows a pane's picture as a chain of linked layers and rebuilds only what changed. A frame tick
 * enters at the pane layer, goes down the chain to run due items, then collects dirty areas: each
 * bitmap layer lets the layer below report first, copies its result into its own bitmap, draws its
 * items on top and hands the grown region up. Drawing a bitmap layer only copies its bitmap, so
 * collection has to come before painting. Ownership follows the lower links; upper links are plain
 * back pointers.
 */
#include "engine/stage/Layer.h"

#include <algorithm>

#include "engine/foundation/LoaderRegistry.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/StageItem.h"
#include "platform/base/Exceptions.h"

// --- TLayer -----------------------------------------------------------------------------------

TLayer::TLayer(TLayer* lower, TLayer* upper, uint32_t kind) : mKind(kind) {
    // Virtual calls made here cannot reach an override, because the derived part does not exist
    // yet. A derived class that adds work to SetLower has to repeat that work in its own
    // constructor, as TBitmapLayer does with its two regions.
    TLayer::SetLower(lower);
    TLayer::SetUpper(upper);
}

TLayer::~TLayer() {
    TLayer::SetUpper(nullptr);
    TLayer* lower = mLower;
    // Both ends of the link are cleared before the delete. Otherwise the lower layer's destructor,
    // which also begins with SetUpper(nullptr), would call back into this half-destroyed layer.
    // The delete then repeats these steps one level down until the bottom is reached.
    mLower = nullptr;
    if (lower) {
        lower->ClearUpperLink();
        delete lower;
    }
}

void TLayer::SetUpper(TLayer* layer) {
    if (mUpper)
        mUpper->ClearLowerLink();
    mUpper = nullptr;
    if (layer) {
        layer->SetLowerLink(this);
        mUpper = layer;
    }
}

// The replaced layer is only unlinked, not deleted, so from then on it is the caller's to keep or
// delete. Passing null takes the lower stack off without destroying it.
void TLayer::SetLower(TLayer* layer) {
    if (mLower)
        mLower->ClearUpperLink();
    mLower = nullptr;
    if (layer) {
        layer->SetUpperLink(this);
        mLower = layer;
    }
}

int32_t TLayer::HitTest(const TMouseEvent& event) { return mLower ? mLower->HitTest(event) : 0; }

void TLayer::RequestUpdate() {
    if (mUpper)
        mUpper->RequestUpdate();
}

TPixMapPane* TLayer::GetPane() const { return mUpper ? mUpper->GetPane() : nullptr; }

TLayerBitmap* TLayer::GetBitmap() const { return mLower ? mLower->GetBitmap() : nullptr; }

// With nothing below, the region is emptied so that a bitmap layer, which calls this first, does
// not take leftovers from its caller for changes beneath it.
void TLayer::CollectDirty(TRegion& region) {
    if (mLower)
        mLower->CollectDirty(region);
    else
        region.SetEmpty();
}

void TLayer::InvalidateAll() {
    if (mLower)
        mLower->InvalidateAll();
}

void TLayer::RunDueItems() {
    if (mLower)
        mLower->RunDueItems();
}

bool TLayer::IsDirty() const { return mLower && mLower->IsDirty(); }

// --- TPaneLayer -------------------------------------------------------------------------------

class TPaneLayer::TUpdateTask : public TSceneTask {
public:
    explicit TUpdateTask(TPaneLayer& layer) : mLayer(layer) {
        // The layer owns the task: a controller that ends first only lets it go.
        SetOwned(false);
    }
    int32_t Run() override {
        mLayer.Tick();
        return 1;
    }

private:
    TPaneLayer& mLayer;
};

TPaneLayer::TPaneLayer(TPixMapPane* pane)
        : TLayer(nullptr, nullptr, kPaneLayerKind), mPane(pane), mUpdateRegion(CreateUpdateRegion()) {
    // Starting with the whole pane makes the first PaintChildren draw every child that lies within
    // it. Without a pane the region starts empty.
    if (pane)
        mUpdateRegion->SetRect(pane->Area());
    mTask = std::make_unique<TUpdateTask>(*this);
}

// Members are destroyed in reverse order of declaration, so the task goes before the update
// region, and both go before the base destructor deletes the layers below. A task must not outlive
// what its Tick uses.
TPaneLayer::~TPaneLayer() = default;

TListedTask& TPaneLayer::UpdateTask() const { return *mTask; }

std::unique_ptr<TRectListRegion> TPaneLayer::CreateUpdateRegion() { return std::make_unique<TRectListRegion>(); }

void TPaneLayer::Draw(TGraphicsPort& port, const TRegion& region) {
    if (Lower())
        Lower()->Draw(port, region);
}

// The items run first so that the areas they invalidate are collected in this tick and not one
// frame later.
void TPaneLayer::Tick() {
    RunDueItems();
    Update();
}

void TPaneLayer::Update() {
    if (!IsDirty())
        return;
    TRectListRegion changed;
    CollectDirty(changed);
    // A background reports its picture's area, which may reach past the pane.
    if (mPane)
        changed.IntersectRect(mPane->Area());
    if (changed.IsEmpty())
        return;
    // The same clipped area is recorded twice: here for PaintChildren, which needs to know which
    // children to draw again, and in the pane's invalidation, which asks for the repaint. Changes
    // from several ticks add up here until a paint empties the region.
    mUpdateRegion->UnionRegion(changed);
    if (mPane)
        mPane->InvalidateRegion(changed);
}

void TPaneLayer::PaintChildren(TGraphicsPort& port) {
    if (mUpdateRegion->IsEmpty())
        return;
    // Only the bounding rectangle is used, so a child lying in a gap between two dirty rectangles
    // is drawn as well.
    const TRect box = mUpdateRegion->Bounds();
    if (mPane) {
        const TRect area = mPane->Area();
        const TPoint saved = port.GetOrigin();
        // Children may add or remove siblings while drawing; walk by index.
        for (int32_t i = 0; i < mPane->ChildCount(); ++i) {
            TPane* child = mPane->ChildAtIndex(i);
            const TRect clip = child->Rect().Intersect(area).Intersect(box);
            if (clip.IsEmpty())
                continue;
            // The clip is moved into the child's own coordinates. For a child positioned at (100,
            // 50), a clip of (150, 50, 200, 100) becomes (50, 0, 100, 50).
            const TRect childClip = clip.OffsetBack(child->Position());
            port.OffsetOrigin(child->Position());
            child->Draw(port, &childClip);
            // The origin goes back after each child; otherwise the offsets would add up and shift
            // every later sibling.
            port.SetOrigin(saved);
        }
    }
    mUpdateRegion->SetEmpty();
}

// --- TBackgroundLayer -------------------------------------------------------------------------

TBackgroundLayer::TBackgroundLayer(TLayer* upper, TPictureSource* source)
        : TLayer(nullptr, upper, kBackgroundLayerKind), mPicture(TRefPtr<TPictureSource>::Adopt(source)), mDirty(1) {}

TBackgroundLayer::~TBackgroundLayer() = default;

TRect TBackgroundLayer::PictureArea() const { return mPicture ? mPicture->Bounds() : kWholeStageArea; }

void TBackgroundLayer::SetPicture(TPictureSource* source) {
    // The old area has to be taken before mPicture is replaced. When a 320x240 picture follows a
    // 640x480 one, the next collection still reports the full 640x480, so the uncovered rim is
    // rebuilt. Several changes before a collection accumulate.
    mStale = mStale.Union(PictureArea());
    mPicture = TRefPtr<TPictureSource>::Adopt(source);
    mDirty = 1;
}

void TBackgroundLayer::SetPictureById(int32_t id) {
    TPictureSource* source = nullptr;
    if (id != 0) {
        try {
            source = FindPictureSource(id);
        } catch (CException&) {
            source = nullptr;
        }
    }
    SetPicture(source);
}

void TBackgroundLayer::InvalidateAll() {
    mStale = mStale.Union(PictureArea());
    mDirty = 1;
}

// Nothing is drawn here. The area is only reported, and the bitmap layer above then calls Draw for
// it.
void TBackgroundLayer::CollectDirty(TRegion& region) {
    if (!mDirty)
        return;
    region.UnionRect(PictureArea());
    if (!mStale.IsEmpty())
        region.UnionRect(mStale);
    mStale = kEmptyRect;
    mDirty = 0;
}

namespace {

// Draws the background into one layer bitmap: the picture decoded where it lies, black beside it.
class TBackgroundPainter : public TRectCallback {
public:
    // Into a layer bitmap the rectangles are the bitmap's own (the port's origin is not applied);
    // into any other port they are the port's.
    TBackgroundPainter(TGraphicsPort& port, TLayerBitmap* bitmap, TPictureSource* source)
            : mPort(port), mBitmap(bitmap), mSource(source), mFillOffset(bitmap ? port.GetOrigin() : kZeroPoint) {}
    void Call(const TRect& rect) override {
        if (rect.IsEmpty())
            return;
        if (!mSource) {
            Fill(rect);
            return;
        }
        const TRect picture = mSource->Bounds();
        const TRect inside = rect.Intersect(picture);
        if (!inside.IsEmpty())
            Decode(inside);
        // Beside the picture: up to four bands around the part inside it.
        if (inside.IsEmpty()) {
            Fill(rect);
            return;
        }
        // The top and bottom bands take the full width and the side bands only the height between
        // them, so no pixel is filled twice. For a rectangle (0, 0, 800, 600) around a picture at
        // (80, 60, 720, 540) they are 60 high above and below, and 80 wide and 480 high at each
        // side. Fill drops the empty ones.
        Fill({rect.left, rect.top, rect.right, inside.top});
        Fill({rect.left, inside.bottom, rect.right, rect.bottom});
        Fill({rect.left, inside.top, inside.left, inside.bottom});
        Fill({inside.right, inside.top, rect.right, inside.bottom});
    }

private:
    // Black (RGB 0, 0, 0).
    void Fill(const TRect& rect) {
        if (!rect.IsEmpty())
            mPort.FillRect(rect.OffsetBack(mFillOffset), 0);
    }
    void Decode(const TRect& rect) {
        if (mBitmap) {
            mSource->DrawRect(*mBitmap, rect, rect);
            return;
        }
        // A port without a layer bitmap (the screen): decode into a work bitmap, then copy.
        TLayerBitmap work({rect.Width(), rect.Height()}, false);
        // The work bitmap is just as large as the rectangle, so the target starts at zero while
        // the source keeps its stage coordinates.
        mSource->DrawRect(work, rect, {0, 0, rect.Width(), rect.Height()});
        mPort.Blit({rect.left, rect.top}, work, kZeroPoint, {rect.Width(), rect.Height()}, &rect, 0);
    }

    TGraphicsPort& mPort;
    TLayerBitmap* mBitmap;
    TPictureSource* mSource;
    // FillRect applies the port's origin, but decoding into a bitmap does not. Subtracting the
    // origin beforehand makes both land on the same pixels; for a port without a layer bitmap it
    // is zero.
    TPoint mFillOffset;
};

} // namespace

void TBackgroundLayer::Draw(TGraphicsPort& port, const TRegion& region) {
    if (region.IsEmpty())
        return;
    auto* bitmapPort = dynamic_cast<TBitmapPort*>(&port);
    TLayerBitmap* bitmap = bitmapPort ? bitmapPort->Target() : nullptr;
    TPictureSource* source = mPicture.Get();
    if (source)
        source->Load();
    // Load and Unload bracket the whole region, so the source is loaded once for all rectangles.
    // The handler keeps the two calls paired when decoding throws.
    try {
        TBackgroundPainter painter(port, bitmap, source);
        region.ForEachRect(painter);
    } catch (...) {
        if (source)
            source->Unload();
        throw;
    }
    if (source)
        source->Unload();
}

// --- TBitmapLayer -----------------------------------------------------------------------------

namespace {
TExtent PaneSize(const TPixMapPane* pane) { return pane ? pane->GetSize() : TExtent{0, 0}; }
} // namespace

TBitmapLayer::TBitmapLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper, uint32_t kind)
        : TLayer(lower, upper, kind), mArea{0, 0, PaneSize(pane).x, PaneSize(pane).y}, mRecompose(CreateRegion()),
          mRedraw(CreateRegion()), mBitmap(std::make_unique<TLayerBitmap>(PaneSize(pane), drawable)) {
    // The base constructor has linked the lower layer without reaching the override of SetLower,
    // so the whole area is marked here.
    mRecompose->SetRect(mArea);
    mRedraw->SetRect(mArea);
}

TBitmapLayer::~TBitmapLayer() {
    // Items still listed (the derived layer kept them) only forget the layer.
    for (TStageItem* item : mItems)
        item->mLayer = nullptr;
    mItems.clear();
}

std::unique_ptr<TRectListRegion> TBitmapLayer::CreateRegion() { return std::make_unique<TRectListRegion>(); }

void TBitmapLayer::SetLower(TLayer* layer) {
    TLayer::SetLower(layer);
    mRecompose->SetRect(mArea);
    mRedraw->SetRect(mArea);
}

void TBitmapLayer::InvalidateItems(const TRect& rect) {
    const TRect r = rect.Intersect(mArea);
    if (!r.IsEmpty())
        mRedraw->UnionRect(r);
}

// Recomposition overwrites the items' pixels as well, so the area goes into both regions.
// InvalidateItems alone never restores what lies below; an item that leaves an area, or turns
// transparent there, needs this call.
void TBitmapLayer::InvalidateArea(const TRect& rect) {
    const TRect r = rect.Intersect(mArea);
    if (!r.IsEmpty())
        mRecompose->UnionRect(r);
    InvalidateItems(rect);
}

void TBitmapLayer::InvalidateAll() {
    InvalidateArea(mArea);
    TLayer::InvalidateAll();
}

bool TBitmapLayer::IsDirty() const { return TLayer::IsDirty() || !mRecompose->IsEmpty() || !mRedraw->IsEmpty(); }

// On return, region covers all that changed at or below this layer, and both own regions are
// empty. For a sprite moving from (0, 0, 10, 10) to (5, 0, 15, 10), the old place is copied from
// below, then the items are drawn over the old and new places together, and both are reported
// upwards.
void TBitmapLayer::CollectDirty(TRegion& region) {
    TLayer::CollectDirty(region);
    if (!region.IsEmpty() || !mRecompose->IsEmpty()) {
        region.UnionRegion(*mRecompose);
        if (Lower()) {
            TBitmapPort port(mBitmap.get());
            Lower()->Draw(port, region);
        }
        // Copying from below has wiped the items in the region, so they must be drawn there again
        // even if none of them changed.
        mRedraw->UnionRegion(region);
        mRecompose->SetEmpty();
    }
    if (!mRedraw->IsEmpty()) {
        region.UnionRegion(*mRedraw);
        DrawItems(region);
        mRedraw->SetEmpty();
    }
}

namespace {

class TBitmapBlit : public TRectCallback {
public:
    TBitmapBlit(TGraphicsPort& port, TLayerBitmap& bitmap) : mPort(port), mBitmap(bitmap) {}
    // Only the rectangle's part of the bitmap is copied, so that a screen port (which does not
    // clip its blits) moves no more than asked.
    void Call(const TRect& rect) override {
        const TRect r = rect.Intersect(mBitmap.Area());
        if (!r.IsEmpty())
            mPort.Blit({r.left, r.top}, mBitmap, {r.left, r.top}, r.Size(), &r, 0);
    }

private:
    TGraphicsPort& mPort;
    TLayerBitmap& mBitmap;
};

} // namespace

void TBitmapLayer::Draw(TGraphicsPort& port, const TRegion& region) {
    if (region.IsEmpty())
        return;
    TBitmapBlit blit(port, *mBitmap);
    region.ForEachRect(blit);
}

void TBitmapLayer::DrawItemsBackToFront(const TRegion& region) {
    if (mItems.empty() || region.IsEmpty())
        return;
    TBitmapPort port(mBitmap.get());
    // One callback serves all items: it refers to the local item and bounds, which the loop below
    // sets before each pass over the region. An item is drawn once for each rectangle it meets,
    // clipped to that rectangle.
    struct TDrawItem final : TRectCallback {
        TDrawItem(TGraphicsPort& port, TStageItem*& item, TRect& bounds) : mPort(port), mItem(item), mBounds(bounds) {}
        void Call(const TRect& rect) override {
            const TRect clip = rect.Intersect(mBounds);
            if (!clip.IsEmpty())
                mItem->Draw(mPort, clip);
        }
        TGraphicsPort& mPort;
        TStageItem*& mItem;
        TRect& mBounds;
    };
    TStageItem* item = nullptr;
    TRect bounds;
    TDrawItem draw(port, item, bounds);
    // Items may not be added or removed while they draw; the list is copied all the same.
    const std::vector<TStageItem*> items = mItems;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        item = *it;
        bounds = item->Bounds();
        if (!bounds.IsEmpty() && region.Intersects(bounds))
            region.ForEachRect(draw);
    }
}

template <class F>
void TBitmapLayer::WalkItems(F&& f) {
    // The walk goes over a copy that is linked into mWalks, so RemoveItem can blank an entry in
    // it. Entries are blanked and not erased, which keeps the index valid. TPop unlinks the walk
    // on every way out, including an exception from f, so the layer must outlive the walk.
    TWalk walk{mItems, mWalks};
    mWalks = &walk;
    struct TPop {
        TBitmapLayer& layer;
        TWalk& walk;
        ~TPop() { layer.mWalks = walk.outer; }
    } pop{*this, walk};
    for (size_t i = 0; i < walk.items.size(); ++i) {
        TStageItem* item = walk.items[i];
        if (item && f(item))
            return;
    }
}

int32_t TBitmapLayer::IndexOfItem(const TStageItem* item) const {
    const auto it = std::find(mItems.begin(), mItems.end(), item);
    return it == mItems.end() ? -1 : int32_t(it - mItems.begin());
}

// A null or already listed item is ignored. A new one becomes the front item; its mLayer and the
// dirty regions are left to the caller.
void TBitmapLayer::AddItem(TStageItem* item) {
    if (!item || IndexOfItem(item) >= 0)
        return;
    mItems.insert(mItems.begin(), item);
}

void TBitmapLayer::RemoveItem(TStageItem* item) {
    const int32_t index = IndexOfItem(item);
    if (index < 0)
        return;
    mItems.erase(mItems.begin() + index);
    // Walks can nest, for instance when an item's Run leads to a hit test, so the item is blanked
    // in each of them. Otherwise a walk could go on to call an item that is already deleted.
    for (TWalk* walk = mWalks; walk; walk = walk->outer)
        std::replace(walk->items.begin(), walk->items.end(), item, static_cast<TStageItem*>(nullptr));
    // An item that has already been given to another layer keeps that link.
    if (item->mLayer == this)
        item->mLayer = nullptr;
}

void TBitmapLayer::MoveItemToFirst(TStageItem* item) {
    const int32_t index = IndexOfItem(item);
    if (index <= 0)
        return;
    mItems.erase(mItems.begin() + index);
    mItems.insert(mItems.begin(), item);
    // The new order shows where the item overlaps others.
    InvalidateItems(item->Bounds());
    item->OnRestacked(nullptr);
}

void TBitmapLayer::MoveItemAfter(TStageItem* item, TStageItem* other) {
    if (!item || item == other)
        return;
    const int32_t index = IndexOfItem(item);
    if (index < 0)
        return;
    if (other) {
        const int32_t at = IndexOfItem(other);
        if (at < 0 || at + 1 == index)
            return;
    } else if (index + 1 == int32_t(mItems.size())) {
        return;
    }
    // Erasing shifts the items behind it, so the place of other is looked up again afterwards.
    // Moving A behind C in [A, B, C] leaves [B, C]; C is now at 1 and A goes in at 2.
    mItems.erase(mItems.begin() + index);
    if (other)
        mItems.insert(mItems.begin() + IndexOfItem(other) + 1, item);
    else
        mItems.push_back(item);
    InvalidateItems(item->Bounds());
    item->OnRestacked(other);
}

// The loop takes the front item afresh each time and holds no iterator, because deleting an item
// changes the list.
void TBitmapLayer::DeleteItems(bool attachedOnly) {
    while (!mItems.empty()) {
        TStageItem* item = mItems.front();
        if (attachedOnly && !item->IsAttached()) {
            RemoveItem(item);
            continue;
        }
        delete item; // its destructor leaves the list
        if (!mItems.empty() && mItems.front() == item)
            RemoveItem(item);
    }
}

// --- TStaticLayer and TAnimLayer --------------------------------------------------------------

TStaticLayer::TStaticLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper)
        : TBitmapLayer(pane, drawable, lower, upper, kStaticLayerKind) {}

// This runs before the base destructor, whose own loop only unlinks items that are still listed.
TStaticLayer::~TStaticLayer() { DeleteItems(false); }

TAnimLayer::TAnimLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper)
        : TBitmapLayer(pane, drawable, lower, upper, kAnimLayerKind) {}

TAnimLayer::~TAnimLayer() { DeleteItems(true); }

int32_t TAnimLayer::HitTest(const TMouseEvent& event) {
    int32_t taken = 0;
    WalkItems([&](TStageItem* item) {
        // The order of the tests matters: Trigger acts on the click, so it is asked only of an
        // attached item that was hit. An answer of zero lets the click fall through to the next
        // item behind.
        if (item->IsAttached() && item->HitTest(event.x, event.y) && item->Trigger(event)) {
            taken = 1;
            return true;
        }
        return false;
    });
    return taken;
}

void TAnimLayer::RunDueItems() {
    // The item is not touched after Run, so it may remove or delete itself there. Returning false
    // keeps the walk going through all items.
    WalkItems([](TStageItem* item) {
        if (item->IsDue())
            item->Run();
        return false;
    });
    TLayer::RunDueItems();
}
