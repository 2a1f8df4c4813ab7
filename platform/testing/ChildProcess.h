#pragma once
// A second program for tests of what happens between two running copies: the body runs in a
// forked copy of the test process (with everything the test had made so far) and its result is
// that copy's exit status. Call it before threads run (a fork copies only the calling thread).

#include <functional>

namespace platform {

class TestChildProcess {
public:
    // Starts the copy; a body that throws exits with 3.
    explicit TestChildProcess(const std::function<int()>& body);
    // Waits for the copy when it was not waited for.
    ~TestChildProcess();
    TestChildProcess(const TestChildProcess&) = delete; // waited for once
    TestChildProcess& operator=(const TestChildProcess&) = delete;

    bool Started() const { return mPid > 0; }
    // Waits for the copy to end: its exit status, or -1 when it did not exit normally.
    int Wait();

private:
    int mPid = -1;
    bool mWaited = false;
};

} // namespace platform
