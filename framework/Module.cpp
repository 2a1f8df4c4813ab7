#include "framework/Module.h"

#include "engine/foundation/ResourceLibrary.h"

namespace {
TModule* gCurrentModule = nullptr;
} // namespace

TModule* CurrentModule() { return gCurrentModule; }

TModule::TModule(TViewAdapter* host, uint32_t id) : TActivity(host, id) {}

TModule::~TModule() {
    if (gCurrentModule == this)
        gCurrentModule = nullptr;
}

void TModule::OnBeforeActivate() {
    mOwnLibrary = nullptr;
    gCurrentModule = this;
}

void TModule::OnDeactivated() {
    if (gCurrentModule == this)
        gCurrentModule = nullptr;
    if (mOwnLibrary) {
        RemoveLibrary(mOwnLibrary);
        mOwnLibrary = nullptr;
    }
}

TExtent TModule::GetScreenSize(TExtent /*clientSize*/) { return {kModuleScreenWidth, kModuleScreenHeight}; }
