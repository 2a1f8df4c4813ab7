#pragma once
// A named pipe made where a test expects a file. Opening a pipe waits for its other end, for good
// when nobody comes: that is the fault the tests look for. So that such a test fails rather than
// hangs, a guard looks for a reader every few milliseconds (Waited() then answers true) and lets it
// go on by opening the writing end for a moment; after a few seconds it also opens both ends now
// and then, for a writer waiting.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class ScopedNamedPipe {
public:
    explicit ScopedNamedPipe(std::string path) : mPath(std::move(path)) {
        if (::mkfifo(mPath.c_str(), 0644) != 0)
            throw std::runtime_error("cannot make the pipe " + mPath);
        mGuard = std::thread([this] { Guard(); });
    }
    ~ScopedNamedPipe() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mGuard.join();
        ::unlink(mPath.c_str());
    }
    ScopedNamedPipe(const ScopedNamedPipe&) = delete; // owns the pipe and its guard
    ScopedNamedPipe& operator=(const ScopedNamedPipe&) = delete;

    // Whether something opened the pipe and waited for its other end until the guard came.
    bool Waited() const { return mWaited; }

private:
    void Guard() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return mDone; })) {
            // Opening the writing end without waiting succeeds only while a reader has it open.
            int fd = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                mWaited = true;
            else if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
                fd = ::open(mPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::string mPath;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::atomic<bool> mWaited{false};
    std::thread mGuard;
};
