#pragma once
// A scripted modal loop for tests: each turn of the loop runs the next step; an empty script ends
// the loop as WM_QUIT would. Install it with ScopedModalMessagePump pump(&RunModalStep) and clear
// gModalSteps when the test ends.

#include <deque>
#include <functional>

inline std::deque<std::function<void()>> gModalSteps;

inline bool RunModalStep(int* exitCode) {
    if (gModalSteps.empty()) {
        *exitCode = 0;
        return false;
    }
    auto step = std::move(gModalSteps.front());
    gModalSteps.pop_front();
    step();
    return true;
}
