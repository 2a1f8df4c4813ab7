#pragma once
// Two small windows of the program's opening and of its About box, and the standard colours.
// - CSplashWnd shows a bitmap resource centred on the screen in a bordered popup that stays on top,
//   for a minimum and a maximum time; the shell shows it while its start-up runs.
// - TCreditsScroller scrolls a text resource upwards through a window, a pixel or two at a time,
//   until the text has gone or the user presses a mouse button or a key; it runs its own message
//   loop meanwhile.
// - gStandardColors: the eight plain colours of panes and layers.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

// COLORREF values (red in the low byte): mid grey, red, green, black, blue, light grey, white, cyan.
extern std::array<COLORREF, 8> gStandardColors;
// Sets the table (program start; the stage's globals reset does it too).
void InitStandardColors();

inline constexpr char kSplashClassName[] = "CrvnSplash";
inline constexpr UINT_PTR kSplashTimerId = 1;
inline constexpr UINT kSplashTimerPeriod = 250;

class CSplashWnd {
public:
    CSplashWnd() = default;
    CSplashWnd(const CSplashWnd&) = delete;
    CSplashWnd& operator=(const CSplashWnd&) = delete;
    // Clears the owner's pointer; destroys the window when it still exists.
    virtual ~CSplashWnd();

    // Shows the bitmap resource centred on the screen, topmost, without activating it; input
    // closes it only after `minimumMs` (0: never), it closes itself after the larger of the two
    // (0: never). FALSE, with nothing shown, when the class, the bitmap or the window cannot be made.
    virtual BOOL Create(HWND parent, int32_t bitmapId, uint32_t minimumMs, uint32_t maximumMs);
    // A key or a left or middle button after the minimum time closes the window and is consumed
    // (TRUE); a right button press extends the maximum time by a second.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Offers a message of the application's loop to the splash window that is up, if any; TRUE
    // when it consumed the message. The application's message loop calls it for every message.
    static BOOL PreTranslateAppMessage(MSG* msg);

    // Calls `then` once no splash window is up: at once when none is, else when the last one has
    // gone. The returned number cancels it (CancelWhenGone) while it waits; 0 when it ran at once.
    static uint32_t WhenGone(std::function<void()> then);
    static void CancelWhenGone(uint32_t waiting);

    HWND Window() const { return mWindow; }
    uint32_t Start() const { return mStart; }
    uint32_t Minimum() const { return mMinimum; }
    uint32_t Maximum() const { return mMaximum; }
    UINT_PTR Timer() const { return mTimer; }
    int32_t BitmapId() const { return mBitmapId; }
    // Set by the shell: the object deletes itself once its window is gone, and clears *ownerSlot
    // when it is destroyed.
    void SetAutoDelete(bool autoDelete) { mAutoDelete = autoDelete ? 1 : 0; }
    void SetOwnerSlot(CSplashWnd** ownerSlot) { mOwnerSlot = ownerSlot; }

protected:
    // After the window is gone: deletes the object when auto delete is set, then updates the main
    // window and all its children.
    virtual void PostNcDestroy();

private:
    static LRESULT ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    HWND mWindow = nullptr;
    uint32_t mStart = 0;
    uint32_t mMinimum = 0;
    uint32_t mMaximum = 0;
    UINT_PTR mTimer = 0;
    std::string mClassName;
    int32_t mBitmapId = 0;
    int32_t mAutoDelete = 0;
    CSplashWnd** mOwnerSlot = nullptr;
};

class TCreditsScroller {
public:
    explicit TCreditsScroller(uint32_t stepDelayMs);

    // Scrolls the text of the data resource through the window, which is shown without activation
    // for the scroll and hidden after it. 1 when the text was scrolled; 0 while a scroll runs, or
    // without a window, text or drawing objects. A WM_QUIT met meanwhile ends the scroll and is
    // posted again for the loop outside.
    int32_t Run(const char* resourceName, HWND window);
    // The text of the program's data resource of that name: its bytes up to the first zero byte or
    // the resource's end, whichever comes first; nothing when there is no such resource.
    static std::optional<std::string> LoadText(const char* resourceName);

    bool IsRunning() const { return mRunning != 0; }
    uint32_t StepDelay() const { return mStepDelay; }
    const LOGFONT& Font() const { return mFont; }

private:
    int32_t mRunning = 0;
    uint32_t mStepDelay;
    LOGFONT mFont;
    COLORREF mTextColor = 0;
    COLORREF mBackgroundColor = 0x0000FFFF; // yellow
};
