#pragma once
// What a game screen tells about a damaged saved game: the damaged saves' messages that reach the
// application's report through the deferred calls, collected while the object stands, and where
// the damaged files are kept aside.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/stage/DeferredCall.h"
#include "framework/DamagedSave.h"
#include "platform/base/Exceptions.h"

namespace framework_testing {

// The reasons a grown-up reads for the reading's errors.
inline const std::string kToldCutShort = "the file ends too soon (it may have been cut short)";
inline const std::string kToldNotASavedGame = "the file is not the kind of file it should be";
inline const std::string kToldRefusedValue = "the file holds values that make no sense (it is damaged)";

// `count` bytes of noise, the same for the same seed (a small linear congruential generator), as a
// save file overwritten with rubbish would hold.
inline std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

class DamagedSaveReports {
public:
    DamagedSaveReports() { Messages().clear(); }
    // Runs the deferred calls (the screen stands now) and answers the messages reported since the
    // last call; an error that is not a damaged save's is answered as "not a damaged save: <what>".
    std::vector<std::string> Take() {
        RunDeferredCalls();
        return std::exchange(Messages(), {});
    }
    // Whether nothing was reported yet (the deferred calls not run).
    bool NoneYet() const { return Messages().empty(); }
    // "X\TSQGom.SAV" → "X\TSQGom.BAD", the second one kept "X\TSQGom-2.BAD".
    static std::string SetAsidePath(const std::string& savePath, int number = 1) {
        return savePath.substr(0, savePath.rfind('.')) + (number == 1 ? "" : "-" + std::to_string(number)) + ".BAD";
    }
    // What the box says for a file put aside at asidePath after a reading that found `reason`.
    static std::string Told(const std::string& reason, const std::string& asidePath) {
        return "The saved game could not be read because " + reason + ". It has been put aside as " + asidePath + ".";
    }

private:
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
    const ScopedDeferredCallReportHook mHook{[](CException& e) {
        auto* damaged = dynamic_cast<TDamagedSaveException*>(&e);
        Messages().push_back(damaged ? damaged->Message() : std::string("not a damaged save: ") + e.what());
    }};
};

} // namespace framework_testing
