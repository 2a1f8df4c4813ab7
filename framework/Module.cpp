/*
 * Tracks the active screen in one pointer, set before activation and cleared on deactivation or
 * destruction, and removes the screen's own library when it is deactivated.
 */
#include "framework/Module.h"
#include "platform/base/TestChannel.h"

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

void TModule::OnActivated() {
    TActivity::OnActivated();
    platform::TestSay("screen %s", GetName().c_str());
}

void TModule::OnDeactivated() {
    // If another module has already become current, its entry is kept.
    if (gCurrentModule == this)
        gCurrentModule = nullptr;
    if (TResourceLibrary* library = mOwnLibrary) {
        // Forgotten before the removal, so a repeated deactivation does not remove it twice.
        mOwnLibrary = nullptr;
        RemoveLibrary(library);
    }
}

void ResetModuleGlobals() { gCurrentModule = nullptr; }
