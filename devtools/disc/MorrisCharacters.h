#pragma once
// The Nine Men's Morris characters' looks for the character kit: the Maiden, the Albatross, the
// Viking, the Face and Wooden, each drawn in the kit's gestures, mouths and blinks.

#include "devtools/disc/CharacterKit.h"

#include <vector>

namespace disc {

const std::vector<TCharacterLook>& MorrisCharacterLooks();

} // namespace disc
