#pragma once
// The program shell's globals go back to a fresh program's: the user roster, whether the main
// menu's introduction was shown, the Choose User hook, the child desktop's clock, the registered
// module makers, the characters typed into the view and the world's task lists as the framework
// sees them. Tests run it before each case (tests/support/GlobalsResets.cpp).

void ResetShellGlobals();
