#pragma once
// The animation layer's global state, put back as a fresh program has it. Tests reset it before
// every case (platform/testing/GlobalsResets.h); the program itself never does.

// Deletes every cached picture (an entry that has not decoded yet holds a member handle of its
// pack), then empties the pack cache, dropping its reference of every pack. Call only while no
// pack member loader or animation of a test is alive.
void ResetAnimationGlobals();
