#pragma once
// The move notification each game's rules broadcast to the board, the teacher, the advisor, the
// move history and the computer-player driver. The entities read it as an event's payload, so the
// class lives with them; the framework and the games take it from here.

#include "entities/GameMsg.h"
