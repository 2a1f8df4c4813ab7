#pragma once
// The headless audio output: a sound card that plays only when the test says time has passed.
// Advance(ms) moves the test's virtual clock on (when one is given) and pulls that much output on
// the calling thread, so buffers complete and their callbacks run exactly then. The bytes pulled
// can be kept for comparison. A sink may also be told to refuse to start (a busy or missing card).

#include "platform/base/Clock.h"
#include "platform/mmsystem/AudioOutput.h"

#include <cstdint>
#include <vector>

namespace platform {

class VirtualAudioSink final : public AudioOutput {
public:
    // `clock` (not owned, may be null) is advanced along with the output.
    explicit VirtualAudioSink(VirtualClock* clock = nullptr) : mClock(clock) {}

    const char* Name() const override { return "Tessary Virtual Output"; }
    bool Supports(const AudioFormat& format) const override;
    bool Start(const AudioFormat& format, AudioPull pull) override;
    void Stop() override;

    // Plays ms milliseconds: rate × ms / 1000 frames (the fraction carried to the next call).
    void Advance(uint32_t ms);
    // The same, with the output pulled on a thread of its own, as a real card's output runs
    // (completion callbacks then run there); returns once that thread is done.
    void AdvanceOnOutputThread(uint32_t ms);
    // True on a thread AdvanceOnOutputThread runs the output on.
    static bool OnOutputThread();
    bool Running() const { return static_cast<bool>(mPull); }
    // Every byte played since the sink was made (or since ClearCaptured).
    const std::vector<uint8_t>& Captured() const { return mCaptured; }
    void ClearCaptured() { mCaptured.clear(); }
    void SetRefuseStart(bool refuse) { mRefuseStart = refuse; }

private:
    void Pull(uint32_t ms);
    VirtualClock* mClock;
    AudioFormat mFormat;
    AudioPull mPull;
    std::vector<uint8_t> mCaptured;
    uint64_t mFrameRemainder = 0; // rate × ms not yet a whole frame, in thousandths
    bool mRefuseStart = false;
};

} // namespace platform
