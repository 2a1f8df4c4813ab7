#pragma once
// What a game screen tells the child about a damaged saved game: the errors that reach the
// application's report through the deferred calls, collected while the object stands, and where
// the damaged file is kept aside.

#include <string>
#include <vector>

#include "engine/stage/DeferredCall.h"
#include "platform/base/Exceptions.h"

namespace framework_testing {

class DamagedSaveReports {
public:
    DamagedSaveReports() { Causes().clear(); }
    // Runs the deferred calls (the screen stands now) and answers the file errors' causes reported
    // since the last call.
    std::vector<int> Take() {
        RunDeferredCalls();
        return std::exchange(Causes(), {});
    }
    // "X\TSQGom.SAV" → "X\TSQGom.BAD".
    static std::string SetAsidePath(const std::string& savePath) { return savePath.substr(0, savePath.rfind('.')) + ".BAD"; }

private:
    static std::vector<int>& Causes() {
        static std::vector<int> causes;
        return causes;
    }
    const ScopedDeferredCallReportHook mHook{[](CException& e) {
        auto* file = dynamic_cast<CFileException*>(&e);
        Causes().push_back(file ? file->m_cause : -1);
    }};
};

} // namespace framework_testing
