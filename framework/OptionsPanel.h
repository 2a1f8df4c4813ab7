#pragma once
// The options panel base of the three games: a picture panel over the play screen with a level
// slider, three level regions, pairs of choice buttons, a game option and three push buttons. It
// disables the button bar while it is open, greets a newly signed-in child and hands the module a
// level record (LevelRecord.h) when the child confirms.
// Main thread only.

#include <cstdint>

#include "engine/stage/ModalPane.h"

class TGameModule;

class TOptionsPanel : public TPictureModalPane {
public:
    TOptionsPanel(TPane* host, TGameModule* module);
    ~TOptionsPanel() override;

    TGameModule* Module() const { return mModule; }

protected:
    TGameModule* mModule;
    int32_t mSoundOwnerKey = 0;
};
