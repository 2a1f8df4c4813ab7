#pragma once
// An advisor for tests: Mancala's events in the user's map (300001-300053), as that game's advisor
// adds them, and an analysis that only counts its calls.

#include <cstdint>

#include "framework/Advisor.h"

namespace framework_testing {

inline constexpr int32_t kTestTebBase = 23200;

class TestAdvisor : public TAdvisor {
public:
    explicit TestAdvisor(int16_t level = 3) : TAdvisor(level, kTestTebBase) { AddUserEvents(300001, 300053); }
    void AnalysePosition() override { ++analysed; }
    int32_t analysed = 0;
};

} // namespace framework_testing
