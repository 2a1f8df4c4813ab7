#pragma once
// The signals by which this system ends a desktop session's programs: the session manager sends
// SIGTERM to them, and SIGHUP when the session or terminal they belong to goes away. SIGINT, the
// terminal's interrupt, is a request to close the program as its window's close button is.
//
// While a TSessionSignals stands the three are caught instead of ending the process at once. The
// handler is async-signal-safe: it only sets a lock-free flag and writes one byte to a pipe. A
// watcher thread reading the pipe calls the wake function, so a message loop blocked in its wait
// hears of the signal at once; the main thread then takes the request (TakeSessionEnd,
// TakeCloseRequest) and acts on it through the window system (platform/user/Input.h).
//
// One at a time per process (a second throws CNotSupportedException); the previous handlers come
// back when it goes. Construct and destroy on the main thread; `wake` runs on the watcher thread.

#include <functional>
#include <thread>

namespace platform {

class TSessionSignals {
public:
    explicit TSessionSignals(std::function<void()> wake);
    ~TSessionSignals();
    TSessionSignals(const TSessionSignals&) = delete; // one set of handlers per process
    TSessionSignals& operator=(const TSessionSignals&) = delete;

    // Whether SIGTERM or SIGHUP came since the last call (the flag is cleared).
    bool TakeSessionEnd();
    // Whether SIGINT came since the last call (the flag is cleared).
    bool TakeCloseRequest();

private:
    void Watch();

    std::function<void()> mWake;
    int mReadEnd = -1;
    int mWriteEnd = -1;
    std::thread mWatcher;
};

} // namespace platform
