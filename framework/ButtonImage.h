#pragma once
// The picture of a game button: three frames of equal width side by side (normal, pressed,
// disabled). The button draws the frame its state asks for, and only the opaque pixels of that
// frame hit: a point on a transparent corner misses the button.
//
// Contract
// - The frame width is the picture's width / 3 (integer division); a picture narrower than three
//   pixels has empty frames, which neither draw nor hit. Without a picture nothing draws or hits.
// - The disabled frame wins over the pressed one.
// - Coordinates are the frame's own: (0, 0) is the top-left of the frame shown.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/Geometry.h"

class TPicture;
class TGraphicsPort;

class TButtonImage {
public:
    TButtonImage() = default;
    // The picture of the id (CResourceException when no library holds it).
    explicit TButtonImage(int32_t pictureId);
    virtual ~TButtonImage();
    TButtonImage(const TButtonImage&) = delete; // owns its picture
    TButtonImage& operator=(const TButtonImage&) = delete;

    // Takes the picture over (null: none) and measures its frames.
    virtual void SetPicture(std::unique_ptr<TPicture> picture);
    // The shown frame with its top-left at point; pixel value 0 leaves the port alone.
    virtual void Draw(TGraphicsPort& port, TPoint point, const TRect* clip) const;
    // Inside the frame rectangle and on an opaque pixel of the shown frame.
    virtual bool HitTest(TPoint point) const;
    virtual void SetPressed(bool pressed) { mPressed = pressed; }
    virtual void SetDisabled(bool disabled) { mDisabled = disabled; }
    // (0, 0, frame width, picture height).
    virtual TRect GetFrameRect() const;
    // The frame rectangle moved right by two frame widths when disabled, else by one when pressed.
    virtual TRect GetShownFrameRect() const;

    bool IsPressed() const { return mPressed; }
    bool IsDisabled() const { return mDisabled; }
    int32_t FrameWidth() const { return mFrameWidth; }
    TPicture* Picture() const { return mPicture.get(); }

private:
    std::unique_ptr<TPicture> mPicture;
    int32_t mFrameWidth = 0;
    bool mPressed = false;
    bool mDisabled = false;
};
