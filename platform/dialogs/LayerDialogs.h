#pragma once
// The layer's own dialogs: the file dialogs, the print dialogs and the help viewer. Their
// templates are one resource script (LayerDialogs.resources, compiled in as the programs' scripts
// are: cmake/TsqResources.cmake), registered the first time one of them runs; a program's
// template of the same id takes a layer template's place. Main thread only.

#include "platform/dialogs/Dialogs.h"

namespace platform {

// Runs the layer's dialog `id` as DialogBoxParam does (parameter 0) and answers as it does.
INT_PTR RunLayerDialog(UINT id, HWND owner, DLGPROC proc);

} // namespace platform
