/*
 * Holds one list of reset functions for the process and a gtest listener that runs it at each test
 * start, turning a standard exception into a failure of that test.
 */
#include "platform/testing/GlobalsResets.h"

#include <gtest/gtest.h>

#include <exception>
#include <vector>

namespace platform {
namespace {

// A local static is built on first use, so registering objects in other sources may be initialized
// in whatever order.
std::vector<GlobalsReset>& Resets() {
    static std::vector<GlobalsReset> resets;
    return resets;
}

bool gListening = false;

class ResetBeforeEachTest final : public testing::EmptyTestEventListener {
public:
    // Runs before the test's fixture is made, so fixtures start from the fresh state.
    void OnTestStart(const testing::TestInfo&) override {
        try {
            ResetTestGlobals();
        } catch (const std::exception& exception) {
            ADD_FAILURE() << "resetting the globals before the test failed: " << exception.what();
        }
    }
};

} // namespace

TestGlobalsResets::TestGlobalsResets(std::initializer_list<GlobalsReset> highestFirst) {
    // On equal length the list registered first stays.
    if (highestFirst.size() > Resets().size())
        Resets().assign(highestFirst);
    if (!gListening) {
        testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest); // gtest owns it
        gListening = true;
    }
}

void ResetTestGlobals() {
    for (GlobalsReset reset : Resets())
        reset();
}

} // namespace platform
