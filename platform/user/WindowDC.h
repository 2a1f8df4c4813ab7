#pragma once
// Device contexts over windows: the screen surface seen through a window's rectangle, clipped to
// what of the window is visible (and, for BeginPaint, to its update area). Drawing on them goes
// through the calls of Gdi.h. Main thread only.

#include "platform/gdi/GdiTypes.h"

// GetDC(null) covers the whole screen. ReleaseDC frees a window DC (0 for any other DC).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
// Takes the window's update area: the DC is clipped to it. EndPaint releases the DC.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
