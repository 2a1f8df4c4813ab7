#pragma once
// The stack of layers that a picture-map pane shows (PixMapPane.h). From the bottom a screen has
// a background layer (its picture, decoded straight from the resource; no bitmap of its own), a
// static layer (a bitmap caching the decoded background), an animation layer (a bitmap carrying
// the sprites), and on top the pane layer owned by the pane.
//
// Every bitmap layer keeps in its bitmap the composite of everything below it plus its own items.
// It holds two dirty regions of at most 16 rectangles each (a 17th collapses a region into its
// bounding rectangle): the recompose region, where the composite below must be copied in again,
// and the redraw region, where its own items must be drawn again. A moving sprite reports its old
// bounds for recomposition and its new bounds for redrawing.
//
// The frame tick (the pane layer's task in the running scene controller's frame list) runs the due
// items of the animation layers, then collects the dirty areas from the bottom up: each layer
// brings its bitmap up to date over the union of what changed at or below it, and that union is
// added to the pane's pending paint region and invalidated on the screen. Only the changed
// rectangles are recomposed, redrawn and invalidated.
//
// Pixel value 0 is transparent where items are drawn; composites are copied opaque.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "engine/foundation/Region.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Task.h"

class TPixMapPane;
class TStageItem;

inline constexpr uint32_t kPaneLayerKind = 'Pane';
inline constexpr uint32_t kBackgroundLayerKind = 'Bkgr';
inline constexpr uint32_t kStaticLayerKind = 'Stat';
inline constexpr uint32_t kAnimLayerKind = 'Anim';

// The area a whole-stack invalidation names (clipped to each layer's area).
inline constexpr TRect kWholeStageArea{0, 0, 16384, 16384};

class TLayer {
public:
    // Links lower under and upper over this layer.
    TLayer(TLayer* lower, TLayer* upper, uint32_t kind = 0);
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;
    // Leaves the layer above, then deletes the layer below (so deleting the top deletes a stack).
    virtual ~TLayer();

    // The old upper layer forgets this one; with a layer, it becomes the one above.
    virtual void SetUpper(TLayer* layer);
    // The old lower layer forgets this one; with a layer, it becomes the one below (owned).
    virtual void SetLower(TLayer* layer);
    // Draws the composed picture into the port for the region's rectangles.
    virtual void Draw(TGraphicsPort& port, const TRegion& region) = 0;
    // Nonzero when an item took the click. Base: the lower layer's answer.
    virtual int32_t HitTest(const TMouseEvent& event);
    // Base: passed to the layer above.
    virtual void RequestUpdate();
    // The picture-map pane of the stack (asked upwards), or null.
    virtual TPixMapPane* GetPane() const;
    // The first bitmap going down, or null.
    virtual TLayerBitmap* GetBitmap() const;
    // Adds to region what changed at or below this layer, bringing bitmaps up to date over it. A
    // layer with nothing below first empties the region.
    virtual void CollectDirty(TRegion& region);
    // Every layer from here down marks its whole area dirty.
    virtual void InvalidateAll();
    // Runs the due items from here down.
    virtual void RunDueItems();
    // Something at or below needs recomposition.
    virtual bool IsDirty() const;

    uint32_t Kind() const { return mKind; }
    TLayer* Upper() const { return mUpper; }
    TLayer* Lower() const { return mLower; }

protected:
    // The one-sided link setters used on the neighbour.
    void ClearUpperLink() { mUpper = nullptr; }
    void ClearLowerLink() { mLower = nullptr; }
    void SetUpperLink(TLayer* layer) { mUpper = layer; }
    void SetLowerLink(TLayer* layer) { mLower = layer; }

private:
    uint32_t mKind;
    TLayer* mUpper = nullptr; // not owned
    TLayer* mLower = nullptr; // owned
};

// The top of a picture-map pane's stack: its update task runs every frame tick, and it holds the
// screen area the pane must repaint from the layers at the next paint.
class TPaneLayer : public TLayer {
public:
    // Enters the update task in the running scene controller's frame list (CException without one).
    explicit TPaneLayer(TPixMapPane* pane);
    // Leaves the frame list and deletes the stack below.
    ~TPaneLayer() override;

    // The lower layer's drawing.
    void Draw(TGraphicsPort& port, const TRegion& region) override;
    void RequestUpdate() override { Update(); }
    TPixMapPane* GetPane() const override { return mPane; }
    virtual std::unique_ptr<TRectListRegion> CreateUpdateRegion();

    // When something below is dirty: the changed areas are collected, added to the update region
    // and invalidated on the screen through the pane.
    void Update();
    // Draws the pane's children that meet the update region's bounds into the port (each with its
    // origin at the child and clipped to the bounds), then empties the update region.
    void PaintChildren(TGraphicsPort& port);
    // One run of the frame task: the due items run, then Update.
    void Tick();

    TRectListRegion& UpdateRegion() { return *mUpdateRegion; }
    TListedTask& UpdateTask() const;

private:
    class TUpdateTask;
    TPixMapPane* mPane; // not owned: the pane owns this layer
    std::unique_ptr<TRectListRegion> mUpdateRegion;
    std::unique_ptr<TUpdateTask> mTask;
};

// The screen's painted picture at the bottom of a stack; it has no bitmap and draws by decoding
// the picture straight into the bitmap it is drawn into.
class TBackgroundLayer : public TLayer {
public:
    // Always a bottom layer. The caller's reference to the source passes to the layer.
    TBackgroundLayer(TLayer* upper, TPictureSource* source);
    ~TBackgroundLayer() override;

    // Decodes each rectangle of the region from the picture into the same rectangle of the port's
    // bitmap (the port's origin is not applied), clipped to the picture and to the bitmap; what
    // lies outside the picture, or everything without a picture, is filled black.
    void Draw(TGraphicsPort& port, const TRegion& region) override;
    // When the picture changed: the area it covers now and covered before is added.
    void CollectDirty(TRegion& region) override;
    bool IsDirty() const override { return mDirty != 0; }
    void InvalidateAll() override;

    // Releases the old source, keeps the new one (the caller's reference), marks the layer dirty.
    virtual void SetPicture(TPictureSource* source);
    // The source of a picture id; none for id 0 or an id no library holds.
    void SetPictureById(int32_t id);
    TPictureSource* Picture() const { return mPicture.Get(); }

private:
    TRect PictureArea() const;
    TRefPtr<TPictureSource> mPicture;
    int32_t mDirty = 0;
    TRect mStale; // what the previous picture covered and the next collection must rebuild
};

class TBitmapLayer : public TLayer {
public:
    // The bitmap has the pane's size (a drawing DIB when drawable); both dirty regions start as
    // the whole area. CMemoryException when the bitmap cannot be made.
    TBitmapLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper, uint32_t kind);
    ~TBitmapLayer() override;

    // Also marks the whole area for recomposition.
    void SetLower(TLayer* layer) override;
    // Blits the bitmap into the port at its origin, clipped to each rectangle.
    void Draw(TGraphicsPort& port, const TRegion& region) override;
    TLayerBitmap* GetBitmap() const override { return mBitmap.get(); }
    void CollectDirty(TRegion& region) override;
    void InvalidateAll() override;
    bool IsDirty() const override;

    // The rectangle (clipped to the area) must have its items drawn again.
    virtual void InvalidateItems(const TRect& rect);
    // The rectangle (clipped to the area) must be rebuilt from below, and its items drawn again.
    virtual void InvalidateArea(const TRect& rect);
    // Draws the layer's items into its bitmap within the region.
    virtual void DrawItems(const TRegion& region) = 0;
    virtual std::unique_ptr<TRectListRegion> CreateRegion();

    // Item order: the first item is the front (drawn last, hit first). Restacking an item marks
    // its bounds for redrawing.
    void AddItem(TStageItem* item);
    void RemoveItem(TStageItem* item);
    void MoveItemToFirst(TStageItem* item);
    // Just behind other (null: to the back).
    void MoveItemAfter(TStageItem* item, TStageItem* other);
    const std::vector<TStageItem*>& Items() const { return mItems; }
    int32_t IndexOfItem(const TStageItem* item) const;

    const TRect& Area() const { return mArea; }
    const TRectListRegion& RecomposeRegion() const { return *mRecompose; }
    const TRectListRegion& RedrawRegion() const { return *mRedraw; }

protected:
    // Draws every item that meets a rectangle of the region, back to front, into the bitmap.
    void DrawItemsBackToFront(const TRegion& region);
    // Calls f on the items front to back as they stood when the walk began; items removed
    // meanwhile are skipped, items added meanwhile wait for the next walk. f returning true stops.
    template <class F>
    void WalkItems(F&& f);
    // Deletes the items (all, or only those with the attach flag set; the others are detached).
    void DeleteItems(bool attachedOnly);

private:
    struct TWalk {
        std::vector<TStageItem*> items;
        TWalk* outer;
    };
    TRect mArea;
    std::unique_ptr<TRectListRegion> mRecompose;
    std::unique_ptr<TRectListRegion> mRedraw;
    std::unique_ptr<TLayerBitmap> mBitmap;
    std::vector<TStageItem*> mItems; // not owned while the layer lives
    TWalk* mWalks = nullptr;         // the walks in progress, innermost first
};

// A bitmap holding the composite of the layers below it (and the child panes the pane paints into
// the top layer when it is on top). Its hit test answers 0; it deletes all its items.
class TStaticLayer : public TBitmapLayer {
public:
    TStaticLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper);
    ~TStaticLayer() override;
    void DrawItems(const TRegion& region) override { DrawItemsBackToFront(region); }
    int32_t HitTest(const TMouseEvent&) override { return 0; }
};

// The layer that carries the sprites: it runs the due ones and hands clicks to them, front first.
// When destroyed it deletes the items whose attach flag is set.
class TAnimLayer : public TBitmapLayer {
public:
    TAnimLayer(TPixMapPane* pane, bool drawable, TLayer* lower, TLayer* upper);
    ~TAnimLayer() override;
    void DrawItems(const TRegion& region) override { DrawItemsBackToFront(region); }
    // The first attached item (front to back) that is hit and whose Trigger answers nonzero takes
    // the click. The layers below are not asked.
    int32_t HitTest(const TMouseEvent& event) override;
    // Each item, front to back, that is due runs (see WalkItems for changes during the walk); then
    // the layers below.
    void RunDueItems() override;
};
