#pragma once
// Lets long computations (the computer players' searches) notice user input without taking it
// from the queue, and wait a short time.

#include "platform/base/WinTypes.h"

#include <cstdint>

// Kinds of input for PeekUserInput, combinable.
inline constexpr UINT kInputAnyMouse = 0x100;    // every mouse message, moves included
inline constexpr UINT kInputKeyboard = 0x200;    // the keyboard range
inline constexpr UINT kInputLeftButton = 0x400;  // left button down and up
inline constexpr UINT kInputAnyButton = 0x800;   // every button message
inline constexpr UINT kInputEverything = 0xFFFF; // any message at all

// Nonzero when a message of the selected kinds waits in the thread's queue for `window` (null: any
// window). removeFlag is PM_NOREMOVE or PM_REMOVE; a removing peek removes at most one message.
BOOL PeekUserInput(HWND window, UINT kinds, UINT removeFlag);

// True when a left-button press or release waits in the thread's message queue. The message stays
// queued for the normal handlers.
bool IsClickPending();

// Left-button presses and releases that the stage's view has handled. A search on another thread
// cannot peek the main thread's queue; it compares this count with the one when it began instead.
// NoteClick is the view's (main thread); ClickCount may be read on any thread.
void NoteClick();
uint32_t ClickCount();

// Busy-waits until timeGetTime has advanced by n milliseconds (signed difference, so a wrap of the
// counter is harmless).
void WaitMilliseconds(uint32_t n);
