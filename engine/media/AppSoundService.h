#pragma once
// The sound layer's side of the engine application's sound service (engine/stage/AppSound.h): the
// application hands its device to the channel layer, services it, tells it of activation and
// closes it through these calls. The program installs it with SetAppSoundService before its
// application starts. Main thread only.

#include "engine/stage/AppSound.h"

// The one service object; it keeps no state of its own.
TAppSoundService& MediaSoundService();
