#pragma once
// Devices for the tests: a channeled device whose sounds play until the test finishes them, and a
// log of the reports a device gives.

#include <climits>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"

namespace test_devices {

struct Report {
    TSoundSample* sample;
    int channel;
    int code;
    bool operator==(const Report&) const = default;
};

// A sample that counts its deletions and plays through PlayMemory.
class CountedSample final : public TSoundSample {
public:
    explicit CountedSample(int* deletions = nullptr, uintptr_t client = 0) : TSoundSample(false, client), mDeletions(deletions) {}
    ~CountedSample() override {
        if (mDeletions)
            ++*mDeletions;
    }
    bool HasData() const override { return true; }
    void ReleaseData() override {}
    int PlayOn(CSoundDevice& device, int channel, int flags) override { return device.PlayMemory(this, channel, flags); }

private:
    int* mDeletions;
};

// A counted sample over its own copy of some bytes (a memory sample for the real devices).
class CountedSampleWithData final : public TSoundSample {
public:
    CountedSampleWithData(std::vector<uint8_t> bytes, int* deletions = nullptr, const char* name = nullptr)
            : TSoundSample(false, 0), mBytes(std::move(bytes)), mDeletions(deletions), mName(name) {}
    ~CountedSampleWithData() override {
        if (mDeletions)
            ++*mDeletions;
    }
    bool HasData() const override { return true; }
    void ReleaseData() override {}
    int PlayOn(CSoundDevice& device, int channel, int flags) override {
        if (mName)
            return mName[0] == '#' ? device.PlayResource(this, channel, flags) : device.PlayFile(this, channel, flags);
        return device.PlayMemory(this, channel, flags);
    }
    const uint8_t* Data() const override { return mBytes.data(); }
    uint32_t Size() const override { return uint32_t(mBytes.size()); }
    const char* Name() const override { return mName; }

private:
    std::vector<uint8_t> mBytes;
    int* mDeletions;
    const char* mName;
};

// Collects reports through the notification function (one log at a time).
class ReportLog {
public:
    ReportLog() { sCurrent = this; }
    ~ReportLog() { sCurrent = nullptr; }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;
    static void Proc(TSoundSample* sample, int channel, int code) {
        if (sCurrent)
            sCurrent->reports.push_back({sample, channel, code});
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Report& r : reports)
            codes.push_back(r.code);
        return codes;
    }
    std::vector<Report> reports;

private:
    static inline ReportLog* sCurrent = nullptr;
};

// Plays memory samples on independent channels; a sound plays until Finish(channel). Queued
// sounds follow; without the queue flag a new sound replaces what the channel plays.
class ChanneledTestDevice : public CSoundDevice {
public:
    ~ChanneledTestDevice() override {
        for (auto& [number, queue] : queues)
            for (TSoundSample* s : queue)
                delete s;
    }
    const char* ClassName() const override { return "ChanneledTestDevice"; }
    int GetMaxChannels(int& max) override {
        max = maxChannels;
        return kSoundOk;
    }
    int ApplyChannelCount(int count) override {
        applied = count;
        return kSoundOk;
    }
    int PlayMemory(TSoundSample* sample, int channel, int flags) override {
        if (failPlays)
            return kSoundFailed;
        if (!(flags & kPlayQueue))
            StopChannel(channel);
        queues[channel].push_back(sample);
        played.push_back(channel);
        if (queues[channel].size() == 1)
            Notify(sample, channel, kSoundStarted);
        return kSoundOk;
    }
    int Stop(int channel) override {
        if (const int result = ValidateChannel(channel, kAllChannels))
            return result;
        if (channel == kAllChannels) {
            for (auto& [number, queue] : queues)
                StopChannel(number);
        } else {
            StopChannel(channel);
        }
        return kSoundOk;
    }
    int IsPlaying(int channel) override { return queues.count(channel) && !queues[channel].empty() ? 1 : 0; }
    // The channel's current sound ends; the next queued one starts.
    void Finish(int channel) {
        auto& queue = queues[channel];
        if (queue.empty())
            return;
        TSoundSample* done = queue.front();
        queue.pop_front();
        Notify(done, channel, kSoundReleased);
        Notify(done, channel, kSoundFinished);
        delete done;
        if (!queue.empty())
            Notify(queue.front(), channel, kSoundStarted);
    }
    size_t Queued(int channel) { return queues[channel].size(); }

    int maxChannels = INT_MAX;
    int applied = -1;
    bool failPlays = false;
    std::vector<int> played;
    std::map<int, std::deque<TSoundSample*>> queues;

private:
    void StopChannel(int channel) {
        auto& queue = queues[channel];
        while (!queue.empty()) {
            TSoundSample* s = queue.front();
            queue.pop_front();
            Notify(s, channel, kSoundReleased);
            Notify(s, channel, kSoundFinished);
            delete s;
        }
    }
};

} // namespace test_devices
