#pragma once
// The save prompt: a modal picture panel with three buttons (stay 103, leave 101, save 102) that a
// game screen shows when the child leaves a game worth saving. Each game has a variant with its own
// pictures and places, chosen by the module's game index.
// Main thread only.

#include <cstdint>

#include "engine/stage/ModalPane.h"

class TGameModule;

class TSaveGamePrompt : public TPictureModalPane {
public:
    TSaveGamePrompt(TPane* parent, TGameModule* module);
    ~TSaveGamePrompt() override;

    TGameModule* Module() const { return mModule; }

protected:
    TGameModule* mModule;
};

// Makes the game's variant (by GetGameIndex) over the parent and runs it modally; answers 101, 102
// or 103, or 3 when it could not run.
int32_t RunSaveGamePrompt(TGameModule& module, TPane* parent);
