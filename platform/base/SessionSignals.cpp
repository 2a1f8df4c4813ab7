/*
 * Turns SIGTERM, SIGHUP and SIGINT into flags that the main thread collects later. The handler
 * shares file-level atomics with the object: it sets a flag first and writes a pipe byte second,
 * so whoever the watcher thread wakes already finds the flag set. Construction and destruction run
 * in opposite orders, keeping the pipe usable whenever the handler is installed.
 */
#include "platform/base/SessionSignals.h"

#include "platform/base/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kCaught[] = {SIGTERM, SIGHUP, SIGINT};

// Touched by the handler: lock-free atomics only.
std::atomic<bool> gSessionEnd{false};
std::atomic<bool> gCloseRequest{false};
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

struct sigaction gPrevious[std::size(kCaught)];
bool gInstalled = false;

extern "C" void OnSessionSignal(int signal) {
    // The write below may change errno, which the interrupted code may be about to test.
    const int savedErrno = errno;
    if (signal == SIGINT)
        gCloseRequest.store(true);
    else
        gSessionEnd.store(true);
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1); // a full pipe already wakes
    }
    errno = savedErrno;
}

} // namespace

TSessionSignals::TSessionSignals(std::function<void()> wake) : mWake(std::move(wake)) {
    if (gInstalled)
        throw CNotSupportedException("the session signals are caught already");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw CNotSupportedException("cannot make the signal pipe");
    mReadEnd = ends[0];
    mWriteEnd = ends[1];
    fcntl(mWriteEnd, F_SETFL, fcntl(mWriteEnd, F_GETFL) | O_NONBLOCK); // the handler never blocks
    // Drops requests left from an earlier object; done before the handlers go in, so no new signal
    // is erased.
    gSessionEnd.store(false);
    gCloseRequest.store(false);
    gWriteEnd.store(mWriteEnd);
    mWatcher = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kCaught); ++i)
        sigaction(kCaught[i], &action, &gPrevious[i]);
    gInstalled = true;
}

TSessionSignals::~TSessionSignals() {
    // Handlers go first, so a later signal cannot write to a closed descriptor number. The read
    // end stays open until the join because the watcher still reads it.
    for (size_t i = 0; i < std::size(kCaught); ++i)
        sigaction(kCaught[i], &gPrevious[i], nullptr);
    gInstalled = false;
    gWriteEnd.store(-1);
    close(mWriteEnd); // the watcher reads the end of the pipe and stops
    if (mWatcher.joinable())
        mWatcher.join();
    close(mReadEnd);
}

void TSessionSignals::Watch() {
    char bytes[64];
    for (;;) {
        // One read may take several bytes: three pending signals can give a single wake.
        const ssize_t got = read(mReadEnd, bytes, sizeof bytes);
        if (got > 0) {
            if (mWake)
                mWake();
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the write end closed: the object goes
        }
    }
}

// Reading and clearing are one atomic step, so a signal arriving meanwhile is kept for the next
// call.
bool TSessionSignals::TakeSessionEnd() { return gSessionEnd.exchange(false); }

bool TSessionSignals::TakeCloseRequest() { return gCloseRequest.exchange(false); }

} // namespace platform
