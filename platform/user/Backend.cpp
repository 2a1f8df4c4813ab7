#include "platform/user/Backend.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"

#include <map>

namespace platform {

namespace {
std::unique_ptr<Backend>& Current() {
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
