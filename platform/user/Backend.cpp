#include "platform/user/Backend.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"

namespace platform {

namespace {
std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> current;
    return current;
}
} // namespace

Backend& InstallBackend(std::unique_ptr<Backend> backend) {
    Current() = std::move(backend);
    return *Current();
}

Backend& CurrentBackend() {
    if (!Current()) {
        if (Settings().backend != "headless")
            throw CNotSupportedException("no display backend was started");
        StartBackend("headless");
    }
    return *Current();
}

bool HasBackend() { return Current() != nullptr; }

void StopBackend() { Current().reset(); }

void PresentScreen() { CurrentBackend().Present(ScreenSurface(), HardwarePalette()); }

} // namespace platform
