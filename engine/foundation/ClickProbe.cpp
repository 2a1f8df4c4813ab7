#include "engine/foundation/ClickProbe.h"

#include "platform/Clock.h"

void WaitMilliseconds(uint32_t n) {
    const uint32_t start = timeGetTime();
    while (int32_t(timeGetTime() - start) < int32_t(n)) {
    }
}
