#pragma once
// Lets long computations on the main thread (the computer players' searches) notice a click
// without taking it from the queue, and wait a short time.

#include <cstdint>

// True when a left-button press or release waits in the thread's message queue. The message stays
// queued for the normal handlers.
bool IsClickPending();

// Busy-waits until timeGetTime has advanced by n milliseconds (signed difference, so a wrap of the
// counter is harmless).
void WaitMilliseconds(uint32_t n);
