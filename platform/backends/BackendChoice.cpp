// The choice among the backends built into the layer, and any the programs register.
#include "platform/user/Backend.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"

#include <map>

namespace platform {

namespace {
std::map<std::string, BackendFactory>& Factories() {
    static std::map<std::string, BackendFactory> factories = {
        {"headless", [] { return std::unique_ptr<Backend>(new HeadlessBackend()); }},
    };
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

} // namespace platform
