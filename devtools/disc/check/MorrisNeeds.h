#pragma once
// What the Nine Men's Morris screen takes from the disc, read from the game's own tables: the
// screen's palette, the button bar, each level range's board and the pictures and sounds its scene
// registers, the point markers and the bar's hilite strip, the rules and second movies, the
// real-world film's prompt and the fallback film's preview.

#include "devtools/disc/check/DiscNeeds.h"

namespace disc {

void ListMorrisScreenNeeds(TNeedList& list);

} // namespace disc
