#pragma once
// Areas that answer whether a point hits them: a rectangle, or the opaque (non-zero) pixels of a
// picture, so that an irregular button reacts only where it is painted.

#include <cstdint>
#include <memory>

#include "engine/foundation/Geometry.h"

class TPicture;

class THitShape {
public:
    virtual ~THitShape() = default;
    virtual bool Contains(int32_t x, int32_t y) const = 0;
    virtual TRect Bounds() const = 0;
    virtual TPoint Origin() const = 0;
    // Moves the shape so that its origin is the point.
    virtual void MoveTo(TPoint point) = 0;
};

class TRectHitShape : public THitShape {
public:
    explicit TRectHitShape(const TRect& rect) : mRect(rect) {}
    // Right and bottom edges are outside.
    bool Contains(int32_t x, int32_t y) const override { return mRect.Contains({x, y}); }
    TRect Bounds() const override { return mRect; }
    TPoint Origin() const override { return {mRect.left, mRect.top}; }
    void MoveTo(TPoint point) override;

private:
    TRect mRect;
};

class TPictureHitShape : public THitShape {
public:
    // No picture: hits nothing.
    TPictureHitShape();
    // The picture of the id (CResourceException when no library holds it), origin (0, 0).
    explicit TPictureHitShape(int32_t pictureId);
    ~TPictureHitShape() override;
    TPictureHitShape(const TPictureHitShape&) = delete; // owns its picture
    TPictureHitShape& operator=(const TPictureHitShape&) = delete;

    bool Contains(int32_t x, int32_t y) const override;
    TRect Bounds() const override;
    TPoint Origin() const override { return mOrigin; }
    void MoveTo(TPoint point) override { mOrigin = point; }
    // Takes the picture over, deleting the old one.
    void SetPicture(std::unique_ptr<TPicture> picture);
    TPicture* Picture() const { return mPicture.get(); }

private:
    std::unique_ptr<TPicture> mPicture;
    TPoint mOrigin;
};
