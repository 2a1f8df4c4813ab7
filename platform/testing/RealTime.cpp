/*
 * Wraps the standard thread and clock facilities.
 */
#include "platform/testing/RealTime.h"

#include <chrono>
#include <functional>
#include <thread>

namespace platform {

void WaitRealMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t RealMs() {
    // The steady clock never runs backwards, so a deadline survives a change of the system's time
    // of day.
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

uint64_t CurrentThreadToken() { return uint64_t(std::hash<std::thread::id>{}(std::this_thread::get_id())); }

} // namespace platform
