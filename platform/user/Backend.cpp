#include "platform/user/Backend.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"

#include <map>

namespace platform {

namespace {
std::unique_ptr<Backend>& BackendSlot() {
    static std::unique_ptr<Backend> current;
    return current;
}

std::map<std::string, BackendFactory>& Factories() {
    static std::map<std::string, BackendFactory> factories;
    return factories;
}
} // namespace

void RegisterBackend(const std::string& name, BackendFactory factory) { Factories()[name] = std::move(factory); }

Backend& StartBackend(const std::string& requested) {
    std::string name = requested.empty() ? Settings().backend : requested;
    auto it = Factories().find(name);
    if (it == Factories().end()) {
        if (name == "sdl")
            throw CNotSupportedException("this program was built without its display backend (sdl)");
        throw CNotSupportedException("unknown display backend \"" + name + "\" (TSQ_BACKEND is sdl or headless)");
    }
    StopBackend();
    return InstallBackend(it->second()); // a factory that cannot start throws; nothing else is tried
}

Backend& InstallBackend(std::unique_ptr<Backend> backend) {
    BackendSlot() = std::move(backend);
    return *BackendSlot();
}

Backend& CurrentBackend() {
    if (!BackendSlot()) {
        if (Settings().backend != "headless")
            throw CNotSupportedException("no display backend was started");
        StartBackend("headless");
    }
    return *BackendSlot();
}

bool HasBackend() { return BackendSlot() != nullptr; }

void StopBackend() { BackendSlot().reset(); }

void PresentScreen() { CurrentBackend().Present(ScreenSurface(), HardwarePalette()); }

} // namespace platform
