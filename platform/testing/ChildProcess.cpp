/*
 * Runs a test body in a forked child and hands its return value back through the exit status,
 * which keeps the low 8 bits.
 */
#include "platform/testing/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace platform {

TestChildProcess::TestChildProcess(const std::function<int()>& body) {
    mPid = static_cast<int>(::fork());
    if (mPid != 0)
        return;
    // The child leaves through _exit, so it does not return into the test runner or run the
    // parent's exit handlers.
    int code = 3;
    try {
        code = body();
    } catch (...) {
        code = 3;
    }
    ::_exit(code);
}

TestChildProcess::~TestChildProcess() {
    if (Started() && !mWaited)
        Wait();
}

int TestChildProcess::Wait() {
    if (!Started() || mWaited)
        return -1;
    // Set before waiting, so a second call returns -1 instead of waiting for a child already
    // reaped.
    mWaited = true;
    int status = 0;
    if (::waitpid(mPid, &status, 0) != mPid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace platform
