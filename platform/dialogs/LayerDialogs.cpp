/*
 * Parses the layer's resource script and registers its dialog templates on the first call, held to
 * once by a static initializer, then runs the wanted dialog modally.
 */
#include "platform/dialogs/LayerDialogs.h"

#include <string_view>
#include <utility>

// Generated from LayerDialogs.resources.
std::string_view LayerDialogScript();

namespace platform {

INT_PTR RunLayerDialog(UINT id, HWND owner, DLGPROC proc) {
    static const bool registered = [] {
        for (const auto& [templateId, dialogTemplate] : ParseResourceScript(LayerDialogScript(), "layer dialogs").dialogs)
            RegisterLayerDialogTemplate(templateId, dialogTemplate);
        return true;
    }();
    (void)registered;
    return DialogBoxParam(nullptr, id, owner, std::move(proc), 0);
}

} // namespace platform
