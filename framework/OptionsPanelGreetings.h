#pragma once
// The child each options panel class last greeted, kept for the program's run: one name per game
// (0 Nine Men's Morris, 1 Mancala, 2 Gomoku), empty at start. Main thread only.

#include <cstdint>
#include <string>

// The name slot of the game index; an index outside 0..2 has a slot of its own that no panel uses.
std::string& LastGreetedChild(int32_t gameIndex);
// Empties every slot (the framework's globals reset).
void ResetOptionsPanelGreetings();
