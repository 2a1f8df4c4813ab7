/*
 * Takes over a dialog's scroll bar control, paints it as a slider and turns mouse and keyboard
 * input into positions for the parent. The thumb is held twice: mPosition in units and mThumbX in
 * pixels. Outside a drag SnapThumb derives the pixels from the units; during a drag only the
 * pixels change, and the release converts them back. WindowProc receives the input, MoveBy serves
 * clicks and keys, and Tell reports to the parent. Attach has to succeed first, since it supplies
 * the window, the range and the scale.
 */
#include "shell/BitmapScrollBar.h"

#include "engine/foundation/GdiHelpers.h"
#include "platform/machine/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Fills a rectangle instead of drawing with a pen, so right and bottom are exclusive: 4, 6, 5, 9
// is a line one pixel wide and three high.
void Line(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

CBitmapScrollBar::CBitmapScrollBar()
        : mImage(LoadBitmapResource(kScrollThumbBitmap)), mMask(LoadBitmapResource(kScrollThumbMaskBitmap)) {}

CBitmapScrollBar::~CBitmapScrollBar() {
    // The control's window can outlive this object, so its former window procedure is put back
    // before the object goes.
    if (m_hWnd)
        UnsubclassWindow();
    if (mImage)
        DeleteObject(mImage);
    if (mMask)
        DeleteObject(mMask);
}

BOOL CBitmapScrollBar::Attach(int controlId, HWND parent, int minimum, int maximum, int position, int tickStep, BOOL notify) {
    if (!SubclassDlgItem(static_cast<UINT>(controlId), parent))
        return FALSE;
    mMinimum = minimum;
    mMaximum = maximum;
    SetScrollRange(minimum, maximum, FALSE);
    // A position of 0 gives the minimum even inside the range: with -5 to 5 the slider starts at
    // -5.
    mPosition = position == 0 || position < minimum || position > maximum ? minimum : position;
    RECT client;
    GetClientRect(&client);
    // The 10 pixels leave room for the 9 pixel thumb at the far end: a client width of 110 with a
    // range of 0 to 10 gives 10 pixels per unit, and the thumb at the maximum covers x 100 to 108.
    mPixelsPerUnit = Range() > 0 ? static_cast<float>(client.right - 10) / static_cast<float>(Range()) : 0.0f;
    // Zero is the mark of a slider that cannot move. A drag never starts with it, which keeps the
    // division at the button's release valid.
    if (mPixelsPerUnit <= 0) { // nothing to slide along: the minimum stays
        mPixelsPerUnit = 0;
        mPosition = minimum;
    }
    SnapThumb();
    mTickStep = std::max(tickStep, 1);
    mNotify = notify;
    SetScrollPos(mPosition, FALSE);
    Invalidate();
    return TRUE;
}

// The fraction is cut off: at 7.5 pixels per unit, 3 units above the minimum puts the thumb at 22.
void CBitmapScrollBar::SnapThumb() { mThumbX = static_cast<int>(static_cast<float>(mPosition - mMinimum) * mPixelsPerUnit); }

void CBitmapScrollBar::Tell(UINT message, int value) {
    if (mNotify)
        ::SendMessage(GetParent(), message, static_cast<WPARAM>(value), 0);
}

void CBitmapScrollBar::MoveBy(int units, bool onlyWhenChanged) {
    const int before = mPosition;
    // std::clamp requires an upper bound no lower than the lower one, so a maximum below the
    // minimum is replaced by the minimum.
    mPosition = std::clamp(mPosition + units, mMinimum, std::max(mMinimum, mMaximum));
    if (mPixelsPerUnit <= 0)
        mPosition = mMinimum;
    SnapThumb();
    SetScrollPos(mPosition, FALSE);
    Invalidate();
    // Paints at once, so the slider already shows the new place while the parent handles the
    // message.
    UpdateWindow();
    if (!onlyWhenChanged || mPosition != before)
        Tell(kScrollBarPositionMessage, mPosition);
}

void CBitmapScrollBar::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    const bool face = (mThreeDLook && *mThreeDLook) || platform::CurrentWindowsClass() == platform::WindowsClass::Windows95;
    const COLORREF background = GetSysColor(face ? COLOR_BTNFACE : COLOR_WINDOW);
    // WM_ERASEBKGND is answered without erasing, so this fill is what removes the thumb's previous
    // picture.
    Line(dc, 0, 0, client.right, client.bottom, background);

    // The groove: shadow on the left and top, white on the right and bottom, black inside the top.
    const int length = static_cast<int>(static_cast<float>(Range()) * mPixelsPerUnit) + 5;
    Line(dc, 4, 6, 5, 9, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, 4, 5, length, 6, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, 5, 8, length, 9, RGB(255, 255, 255));
    Line(dc, length, 6, length + 1, 9, RGB(255, 255, 255));
    Line(dc, 5, 6, length, 7, RGB(0, 0, 0));

    if (mPixelsPerUnit > 0) { // ticks: long at both ends and the middle of an even range
        for (int i = 0; i <= Range(); i += mTickStep) {
            // The 4 is the middle column of the 9 pixel thumb, so each tick stands under the
            // thumb's centre at that value.
            const int x = static_cast<int>(static_cast<float>(i) * mPixelsPerUnit + 4);
            // The middle is long only when a tick falls on it: a range of 10 with a step of 2
            // passes over 5 and has long ticks at 0 and 10 alone.
            const bool longTick = i == 0 || i == Range() || (Range() % 2 == 0 && i == Range() / 2);
            Line(dc, x, 17, x + 1, longTick ? 22 : 21, GetSysColor(COLOR_BTNTEXT));
            if (mLabels) {
                const std::string label = std::to_string((mMinimum + i) / mTickStep);
                RECT at = {x - 20, 24, x + 20, client.bottom};
                SetBkColor(dc, background);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                DrawText(dc, label.c_str(), -1, &at, DT_CENTER | DT_TOP | DT_SINGLELINE);
            }
        }
    }

    if (mImage && mMask) { // the thumb: the mask's cell ANDed, then the image's ORed
        // The drag is tested first because a press has also taken the focus, which would otherwise
        // choose the cell at x 18.
        const int cell = mDragging ? kScrollThumbWidth : ::GetFocus() == m_hWnd ? 2 * kScrollThumbWidth : 0;
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, mMask);
        BitBlt(dc, mThumbX, 0, kScrollThumbWidth, kScrollThumbHeight, source, cell, 0, SRCAND);
        SelectObject(source, mImage);
        BitBlt(dc, mThumbX, 0, kScrollThumbWidth, kScrollThumbHeight, source, cell, 0, SRCPAINT);
        SelectObject(source, old);
        DeleteDC(source);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CBitmapScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus();
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= mThumbX && x < mThumbX + kScrollThumbWidth && y >= 0 && y <= kScrollThumbHeight) {
            if (mPixelsPerUnit <= 0) // nothing to drag along
                return 0;
            // With the capture, moves and the release arrive here even when the pointer has left
            // the control.
            SetCapture(m_hWnd);
            mDragging = true;
            // Keeping the pointer's distance from the thumb's left edge stops the thumb from
            // jumping at the first move.
            mGrabX = x - mThumbX;
            mGrabY = y;
            Invalidate();
            UpdateWindow();
        } else if (y >= 0 && y <= 28) {
            if (x < mThumbX && mPosition > mMinimum)
                MoveBy(-1, true);
            else if (x >= mThumbX + kScrollThumbWidth && mPosition < mMaximum)
                MoveBy(1, true);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (mDragging) {
            const int end = static_cast<int>(static_cast<float>(Range()) * mPixelsPerUnit);
            const int x = std::clamp(GET_X_LPARAM(lParam) - mGrabX, 0, end);
            if (x != mThumbX) {
                mThumbX = x;
                Invalidate();
                UpdateWindow();
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (mDragging) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that case would
            // otherwise treat the release as a lost drag.
            mDragging = false;
            // At 10 pixels per unit a thumb left at 34 becomes 3 units and one left at 36 becomes
            // 4; SnapThumb then moves it to 30 or 40.
            mPosition = std::clamp(mMinimum + static_cast<int>(std::lround(static_cast<float>(mThumbX) / mPixelsPerUnit)),
                                   mMinimum, mMaximum);
            SnapThumb();
            SetScrollPos(mPosition, FALSE);
            ReleaseCapture();
            Invalidate();
            UpdateWindow();
            Tell(kScrollBarPositionMessage, mPosition);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (mDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) { // lost: the thumb goes back
            mDragging = false;
            // The drag has not touched mPosition, so this restores the place before the press, and
            // the parent is told nothing.
            SnapThumb();
            Invalidate();
        }
        return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_UP:
        case VK_DOWN: return 0;
        // At the end of the range the move is 0, yet the parent still gets a message.
        case VK_RIGHT: MoveBy(mPosition < mMaximum ? 1 : 0, false); return 0;
        case VK_LEFT: MoveBy(mPosition > mMinimum ? -1 : 0, false); return 0;
        default: return Default();
        }
    case WM_SETFOCUS:
        Invalidate();
        Tell(kScrollBarFocusMessage, 0);
        return 0;
    case WM_KILLFOCUS: Invalidate(); return 0;
    default: return CScrollBar::WindowProc(message, wParam, lParam);
    }
}
