#pragma once
// What the Gomoku screen takes from the disc beyond its options panel, save prompt and the
// bystanders' sign animations: the palette, the button bar, the board pictures of every level
// group and size, the stones and their frames, the markers, the sounds, the characters' first
// animations at every level and size, the Geisha's placing animations, the board's event tables
// at every level, and the advisor's rule tables.

#include "devtools/disc/check/DiscNeeds.h"

namespace disc {

void GomokuScreenNeeds(TNeedList& list);

} // namespace disc
