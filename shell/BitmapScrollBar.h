#pragma once
// The volume slider: a horizontal scroll bar control of a dialog taken over and drawn by the
// program: a sunken groove, tick marks below it and a 9 by 16 thumb painted from two bitmap
// resources (image 1011 and mask 1012, each three cells side by side: normal at x 0, pressed at
// x 9, focused at x 18). It tells its parent window every new position.
// - Attach takes the dialog's control over; the position is the minimum when the given one is 0
//   or outside the range. Pixels per unit = (client width - 10) / (maximum - minimum). An empty
//   range, or a control too narrow for one pixel per unit, keeps the minimum, draws no ticks and
//   ignores drags; a tick step below 1 becomes 1.
// - A press on the thumb drags it (pressed cell) and the release rounds to the nearest unit; a
//   press elsewhere within 28 pixels of the top moves one unit towards it; Left and Right move one
//   unit, Up and Down are swallowed. Each sends kScrollBarPositionMessage (wParam = the position)
//   to the parent when notification is on; a click only when the position changed. Gaining the
//   focus sends kScrollBarFocusMessage.
// Main thread only.

#include "platform/classlib/Wnd.h"

#include <cstdint>

inline constexpr UINT kScrollBarFocusMessage = 1551;
inline constexpr UINT kScrollBarPositionMessage = 1552;
inline constexpr int32_t kScrollThumbBitmap = 1011;
inline constexpr int32_t kScrollThumbMaskBitmap = 1012;
inline constexpr int32_t kScrollThumbWidth = 9;
inline constexpr int32_t kScrollThumbHeight = 16;

class CBitmapScrollBar : public CScrollBar {
public:
    // Loads the thumb's bitmaps through the application's bitmap loader; labels and notification
    // off.
    CBitmapScrollBar();
    ~CBitmapScrollBar() override;

    // FALSE when the parent has no such control (or it is taken over already).
    BOOL Attach(int controlId, HWND parent, int minimum, int maximum, int position, int tickStep, BOOL notify);

    int Position() const { return mPosition; }
    float PixelsPerUnit() const { return mPixelsPerUnit; }
    int ThumbX() const { return mThumbX; }
    int TickStep() const { return mTickStep; }
    // The parent dialog's three-dimensional-look flag, read when painting (may be null).
    void SetThreeDLookFlag(const BOOL* flag) { mThreeDLook = flag; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void Tell(UINT message, int value);
    void MoveBy(int units, bool onlyWhenChanged);
    void SnapThumb();
    int Range() const { return mMaximum - mMinimum; }

    HBITMAP mImage = nullptr;
    HBITMAP mMask = nullptr;
    int mMinimum = 0;
    int mMaximum = 0;
    int mPosition = 0;
    float mPixelsPerUnit = 0;
    int mThumbX = 0;
    int mGrabX = 0;
    int mGrabY = 0;
    bool mDragging = false;
    int mTickStep = 1;
    BOOL mLabels = FALSE;
    BOOL mNotify = FALSE;
    const BOOL* mThreeDLook = nullptr;
};
