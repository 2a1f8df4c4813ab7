/*
 * The teachers' flags are reset by their own function, the click flag directly.
 */
#include "games/mancala/MancalaGlobals.h"

#include "games/mancala/MancalaPits.h"
#include "games/mancala/MancalaTeachers.h"

void ResetMancalaGlobals() {
    ResetMancalaTeacherGlobals();
    gMancalaCounterClicked = false;
}
