#pragma once
// One background thread that runs one function and is then joined: what the layer above needs to
// take a long computation (the computer players' searches) off the main thread. The owner starts
// it, looks whether it has finished and joins it; the function's exception is caught on the
// thread and raised again by Join, on the owner's thread.

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    // Joins a thread still running (its exception, if any, is dropped).
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete; // owns a thread
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body` on a new thread. A thread not yet joined is joined first.
    void Start(std::function<void()> body);
    // True from Start until Join.
    bool IsStarted() const { return mThread.joinable(); }
    // True once the body has returned (or thrown); any thread.
    bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }
    // Waits for the body to return; raises what it threw. Nothing when not started.
    void Join();

    // Worker threads alive in the process (tests check that none is left behind).
    static int LiveThreads();

private:
    std::thread mThread;
    std::atomic<bool> mFinished{false};
    std::exception_ptr mFailure;
};

} // namespace platform
