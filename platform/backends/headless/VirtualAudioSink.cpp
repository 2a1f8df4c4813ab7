/*
 * Pulls sound from the program in step with the test's time and appends it to mCaptured. Start
 * stores the pull callback, whose presence is also the running state, and both ways of advancing
 * end in Pull.
 */
#include "platform/backends/headless/VirtualAudioSink.h"

#include <thread>
#include <utility>

namespace platform {
namespace {
thread_local bool tOutputThread = false;
} // namespace

bool VirtualAudioSink::OnOutputThread() { return tOutputThread; }

bool VirtualAudioSink::Supports(const AudioFormat& format) const {
    return (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16) && format.rate > 0;
}

bool VirtualAudioSink::Start(const AudioFormat& format, AudioPull pull) {
    // A sink that is already running refuses too, and keeps its format and callback; Stop must
    // come first.
    if (mRefuseStart || mPull)
        return false;
    mFormat = format;
    mPull = std::move(pull);
    mFrameRemainder = 0;
    return true;
}

void VirtualAudioSink::Stop() { mPull = nullptr; }

void VirtualAudioSink::Advance(uint32_t ms) {
    // The clock moves first, so callbacks run by the pull read the time after the step.
    if (mClock)
        mClock->Advance(ms);
    Pull(ms);
}

void VirtualAudioSink::AdvanceOnOutputThread(uint32_t ms) {
    if (mClock)
        mClock->Advance(ms);
    std::thread output([this, ms] {
        tOutputThread = true;
        Pull(ms);
    });
    // Joining here keeps the caller out of mCaptured and the remainder while the output thread
    // uses them.
    output.join();
}

void VirtualAudioSink::Pull(uint32_t ms) {
    if (!mPull)
        return;
    // At 22050 Hz, 15 ms give 330750: 330 frames and 750 carried. The next 15 ms give 331500: 331
    // frames and 500 carried, so short steps lose nothing.
    const uint64_t scaled = uint64_t(mFormat.rate) * ms + mFrameRemainder;
    const uint64_t frames = scaled / 1000;
    mFrameRemainder = scaled % 1000;
    const size_t bytes = size_t(frames) * mFormat.BytesPerFrame();
    if (!bytes)
        return;
    const size_t at = mCaptured.size();
    mCaptured.resize(at + bytes);
    mPull(mCaptured.data() + at, bytes);
}

} // namespace platform
