/*
 * Hands out references into one fixed array, so a name written through them lasts until the reset.
 */
#include "framework/OptionsPanelGreetings.h"

#include <array>

namespace {

std::array<std::string, 4> gGreeted;

} // namespace

std::string& LastGreetedChild(int32_t gameIndex) { return gGreeted[gameIndex >= 0 && gameIndex < 3 ? size_t(gameIndex) : 3]; }

void ResetOptionsPanelGreetings() {
    for (std::string& name : gGreeted)
        name.clear();
}
