/*
 * Runs a body on one thread and hands its exception to Join through mFailure, which the owner
 * touches only while no thread runs.
 */
#include "platform/base/WorkerThread.h"

#include <utility>

namespace platform {
namespace {
std::atomic<int> gLiveThreads{0};
} // namespace

WorkerThread::~WorkerThread() {
    if (mThread.joinable())
        mThread.join();
}

void WorkerThread::Start(std::function<void()> body) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (mThread.joinable())
        mThread.join();
    mFinished.store(false);
    mFailure = nullptr;
    ++gLiveThreads;
    mThread = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (...) {
            mFailure = std::current_exception();
        }
        // Lowered before the release store: whoever sees IsFinished true also sees the lower
        // count.
        --gLiveThreads;
        mFinished.store(true, std::memory_order_release);
    });
}

void WorkerThread::Join() {
    if (!mThread.joinable())
        return;
    mThread.join();
    if (mFailure)
        std::rethrow_exception(std::exchange(mFailure, nullptr));
}

int WorkerThread::LiveThreads() { return gLiveThreads.load(); }

} // namespace platform
