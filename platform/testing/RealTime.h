#pragma once
// Real time and thread identity for the tests that run code on real threads (a multimedia timer
// in thread mode, an output thread): the layers above the platform may not reach either directly.

#include <cstdint>

namespace platform {

// Waits ms milliseconds of real time, whatever clock source is installed.
void WaitRealMs(uint32_t ms);
// Milliseconds of real time since an arbitrary origin (for deadlines).
uint64_t RealMs();
// A value that differs between threads alive at the same time.
uint64_t CurrentThreadToken();

} // namespace platform
