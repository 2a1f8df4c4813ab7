#pragma once
// The installer's main window: 640 by 480 pixels centred on the desktop, painted black, with up to
// five pictures at positions given in percent of the desktop's free space. The installer's dialogs
// run in front of it and realise its palette, the first picture's colours.
//
// Contract
// - The window owns its pictures and its palette; destroying the object destroys the window.
// - A picture at (x percent, y percent) is drawn at ((desktop width - picture width) x x / 100,
//   (desktop height - picture height) x y / 100 - 20) of the window's client area, the
//   percentages taken as 16-bit numbers; pictures past the fifth are refused (and deleted).
// - Main thread only.

#include "setup/installer/Dib.h"

#include "platform/user/Window.h"

#include <array>
#include <memory>

class CBackgroundWnd {
public:
    // Creates and shows the window with the title "Welcome To Corvane".
    CBackgroundWnd();
    ~CBackgroundWnd();
    CBackgroundWnd(const CBackgroundWnd&) = delete; // the window's procedure points at this object
    CBackgroundWnd& operator=(const CBackgroundWnd&) = delete;

    HWND GetSafeHwnd() const { return mHwnd; }
    // Takes the picture; the first one gives the window its palette. False when five are held.
    bool AddImage(int xPercent, int yPercent, std::unique_ptr<CDIB> picture);
    // Realises the palette in the window's DC (as a background palette when asked) and repaints
    // when colours changed or it was realised as background; the number of colours changed.
    UINT RealizeOwnPalette(bool asBackground);
    // Null when the first picture's palette could not be made (or there is no picture yet).
    CPalette* GetPalette() { return mPalette.get(); }
    int ImageCount() const { return mCount; }
    POINT ImagePosition(int index) const { return {mX[static_cast<size_t>(index)], mY[static_cast<size_t>(index)]}; }

    static constexpr int kMaxImages = 5;

private:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();

    HWND mHwnd = nullptr;
    std::unique_ptr<CDIBPalette> mPalette;
    std::array<std::unique_ptr<CDIB>, kMaxImages> mPictures;
    int16_t mCount = 0;
    std::array<int16_t, kMaxImages> mX = {};
    std::array<int16_t, kMaxImages> mY = {};
};
