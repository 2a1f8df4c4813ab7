#pragma once
// The Mancala games' global state: the one-player teachers' program-wide first-capture and
// first-extra-turn flags and their run counter, and whether a counter was opened by a click.

// Back to a fresh program's (tests).
void ResetMancalaGlobals();
