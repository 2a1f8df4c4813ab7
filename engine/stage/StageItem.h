#pragma once
// Everything that moves on a picture-map pane. A stage item lives on a bitmap layer's item list
// (Layer.h); the layer's frame tick runs it when its wake-up time has passed, it draws itself into
// the layer's bitmap and may be hit and take a click. A sprite adds a position and a picture from
// the picture cache, and keeps the layer's dirty areas right whenever it moves or changes picture:
// the old bounds are reported as an area to rebuild from the layers below, the new bounds as an
// area to redraw. Nothing is ever drawn straight away.
//
// Wake-up times are timeGetTime milliseconds compared across the counter's wrap (the item is due
// when (int32)(now - wake) > 0), and asleep is a state of its own, so a stage keeps running however
// long the program has been up. Notify codes: -2 woken, -3 put to sleep.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/Pane.h"

class TBitmapLayer;

inline constexpr int32_t kItemWokenNotice = -2;
inline constexpr int32_t kItemAsleepNotice = -3;

class TStageItem {
public:
    // With a layer, joins it at the front with the attach flag set; without, detached and unflagged.
    explicit TStageItem(TBitmapLayer* layer = nullptr);
    TStageItem(const TStageItem&) = delete; // layers hold item addresses
    TStageItem& operator=(const TStageItem&) = delete;
    // Leaves the layer's item list (a walk of the list in progress skips it from then on).
    virtual ~TStageItem();

    virtual void Notify(int32_t code);
    // Awake and the wake-up time has passed (strictly).
    virtual bool IsDue() const;
    // The item's work when due; it runs on every tick until it sets a later wake-up time or sleeps.
    virtual void Run();
    // Only when asleep: due from now on, then Notify(-2).
    virtual void Wake();
    // Asleep, then Notify(-3).
    virtual void Sleep();
    // Awake with this absolute wake-up time.
    virtual void SetWakeTime(uint32_t ms);
    // Awake, due ms milliseconds from now.
    virtual void WakeAfter(int32_t ms);
    // Draws into a layer bitmap's port through clip (layer coordinates). Base: nothing.
    virtual void Draw(TGraphicsPort& port, const TRect& clip);
    // In the layer's coordinates. Base: empty.
    virtual TRect Bounds() const;
    virtual bool HitTest(int32_t x, int32_t y);
    // Nonzero when the item takes the click (the event is in the pane's coordinates). Base: 0.
    virtual int32_t Trigger(const TMouseEvent& event);
    virtual void SetAttachFlag(bool attached);
    // Nothing when already on that layer; else leaves the old layer and, with a new one, joins it
    // at the front and takes the flag.
    virtual void AttachTo(TBitmapLayer* layer, bool attached);
    // The layer moved the item in its list: to the front (null) or just behind `neighbour`.
    virtual void OnRestacked(TStageItem* neighbour);

    TBitmapLayer* Layer() const { return mLayer; }
    bool IsAttached() const { return mAttached != 0; }
    bool IsAsleep() const { return mAsleep; }
    // The last wake-up time set; meaningless while asleep.
    uint32_t WakeTime() const { return mWakeTime; }

protected:
    // Asleep without a notice: for items that report running out of work in a way of their own.
    void FallAsleep() { mAsleep = true; }

private:
    friend class TBitmapLayer;
    TBitmapLayer* mLayer = nullptr; // not owned
    int32_t mAttached = 0;
    uint32_t mWakeTime = 0;
    bool mAsleep = true;
};

class TSprite : public TStageItem {
public:
    // At (0, 0) showing no picture (id 0).
    explicit TSprite(TBitmapLayer* layer = nullptr);
    // Erased at the layer's next update; a tracker that follows the sprite is cancelled.
    ~TSprite() override;

    // The picture with pixel value 0 transparent, at the position, through clip.
    void Draw(TGraphicsPort& port, const TRect& clip) override;
    // The picture's rectangle at the position (its origin applied); {position, position} for id 0.
    TRect Bounds() const override;
    // Inside the bounds and on an opaque pixel.
    bool HitTest(int32_t x, int32_t y) override;

    // Reports the bounds to the layer: shown → to redraw, hidden → to rebuild. Nothing off a layer,
    // for picture id 0 or for empty bounds.
    virtual void Refresh(bool show);
    virtual void MoveTo(int32_t x, int32_t y);
    // Takes the reference (null: picture id 0) and the position.
    virtual void SetPictureHandleAt(std::unique_ptr<TPictureRef> picture, int32_t x, int32_t y);
    // A reference to the id; to id 0 when the id cannot be found.
    virtual std::unique_ptr<TPictureRef> MakePicture(int32_t id);

    // The same id only moves.
    void SetPictureAt(int32_t id, int32_t x, int32_t y);
    void SetPicture(int32_t id) { SetPictureAt(id, mPosition.x, mPosition.y); }
    void MoveBy(int32_t dx, int32_t dy) { MoveTo(mPosition.x + dx, mPosition.y + dy); }
    int32_t GetPictureId() const { return mPicture->Id(); }
    TExtent GetPictureSize() const;
    TPoint Position() const { return mPosition; }
    TPictureRef& Picture() const { return *mPicture; }

private:
    TPoint mPosition;
    std::unique_ptr<TPictureRef> mPicture; // never null
};
