#pragma once
// Every test starts from the globals a fresh program starts with, whatever ran before it in the
// same process (a shuffled order, a repeated run). Each layer has one reset of its globals:
//   games       ResetGomokuGlobals              games/gomoku/GomokuGlobals.h
//               ResetMancalaGlobals             games/mancala/MancalaGlobals.h
//   entities    ResetEntitiesGlobals            entities/EntitiesGlobals.h
//   animation   ResetAnimationGlobals           engine/animation/AnimationGlobals.h
//   media       ResetMediaGlobals               engine/media/MediaGlobals.h
//   stage       ResetStageGlobals               engine/stage/StageGlobals.h
//   foundation  ResetFoundationGlobals          engine/foundation/FoundationGlobals.h
//   platform    platform::ResetPlatformGlobals  platform/testing/PlatformGlobals.h
// (the framework and Nine Men's Morris keep no global state). Each folder's
// tests/support/GlobalsResets.cpp names the reset of its own layer and of every layer beneath it
// (a folder with no globals of its own links the test support of the layer beneath instead),
// highest first, and a listener calls them in that order before every test: a higher layer's
// globals may hold objects of a lower layer, which must still work while they go.

#include <initializer_list>

namespace platform {

using GlobalsReset = void (*)();

// Registers the resets, highest layer first, to run before every test of the program. Made as a
// namespace-scope object of a test support source, so that it is in place before main. When a
// program holds two (the support of two folders), the longer list stays: it covers the other.
class TestGlobalsResets {
public:
    TestGlobalsResets(std::initializer_list<GlobalsReset> highestFirst);
};

// Runs the registered resets now, highest layer first.
void ResetTestGlobals();

} // namespace platform
