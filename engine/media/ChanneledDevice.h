#pragma once
// Channeled devices: a queue of sounds per channel, each played after the one before it and
// reported by the device itself. Only a queue's first record is ever started; the records behind
// it wait. CChanneledMCISound writes each sound as one wave output buffer and learns of its end
// from the wave output's completion callback; CDirectSound (DirectSoundDevice.h) gives each sound
// a buffer of its own.
//
// Threads: everything runs on the main thread except ChanneledWaveOutProc, which runs on the wave
// output's thread. It only marks its record finished (an atomic store) and posts the record's two
// reports; Reap delivers posted reports, in the order the buffers finished, before it removes
// records. The channel queues are changed on the main thread only.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/media/SoundDevice.h"

// Record states.
constexpr int32_t kQueuedWaiting = 0;
constexpr int32_t kQueuedPlaying = 1;
constexpr int32_t kQueuedFinished = 2;

struct TQueuedSound {
    TSoundSample* sample = nullptr; // null once the device has deleted it
    int32_t flags = 0;
    std::atomic<int32_t> state{kQueuedWaiting};
    void* deviceData = nullptr; // the derived device's handle for the sound
};

class CChanneledSoundDevice : public CSoundDevice {
public:
    ~CChanneledSoundDevice() override;
    const char* ClassName() const override { return "CChanneledSoundDevice"; }

    int GetMaxChannels(int& max) override;
    // Channels from n up are stopped, highest first, and their queues removed; new empty queues
    // are added up to n.
    int ApplyChannelCount(int n) override;
    // The first channel whose queue is empty or whose first record has finished; 0 when all play.
    int ChooseChannel() override;
    // The base Service (stamp, posted reports, Reap), then StartQueued(all).
    int Service() override;
    int Play(TSoundSample* sample, int channel, int flags) override;
    int Stop(int channel) override;
    // 1 when the queue holds two records or more, or one that plays.
    int IsPlaying(int channel) override;
    // The base Close, then DeleteAllQueues.
    int Close() override;

    // Removes the channel's first record; deletes its sample when nobody holds it.
    virtual void PopQueueHead(int channel);
    // Starts the first record of each channel of the range that waits, where the device allows.
    virtual int StartQueued(int channel);
    virtual void DeleteAllQueues();
    virtual int IsOtherChannelPlaying(int channel);

    // The channel's first record, or null.
    TQueuedSound* QueueHead(int channel);
    size_t QueueLength(int channel) const;

protected:
    // Frees what the derived device attached to a record (nothing in the base).
    virtual void ReleaseDeviceData(TQueuedSound& /*record*/) {}
    // Removes every channel's finished first records, in channel order, freeing what the device
    // attached to each; with releaseHeldSamples also lets go of the samples a device holds for as
    // long as their sound plays. Answers how many records went.
    int RemoveFinishedHeads(bool releaseHeldSamples);
    // Calls `visit` with each channel of the range (one channel, or every one for kAllChannels)
    // in order whose first record plays when its turn comes, until `visit` answers false.
    void ForEachPlayingHead(int channel, const std::function<bool(int, TQueuedSound&)>& visit);
    // Removes every record left in the queues, freeing what the device attached to each: for a
    // derived device's destructor, as the base's can no longer reach ReleaseDeviceData.
    void ReleaseAllRecords();
    // A sound PlayMemory could not start: its record (when there is one) is marked finished and
    // what the device attached to it freed, and PlayMemory's hold on the sample ends; the caller's
    // Play then reports the sample released and deletes it. Answers `result`.
    int AbandonStart(TQueuedSound* record, TSoundSample* sample, int result);
    int QueueCount() const { return int(mQueues.size()); }

private:
    std::vector<std::deque<std::unique_ptr<TQueuedSound>>> mQueues;
};

// One wave output stream for every channel, so a sound starts only while no other channel plays.
class CChanneledMCISound final : public CChanneledSoundDevice {
public:
    ~CChanneledMCISound() override;
    const char* ClassName() const override { return "CChanneledMCISound"; }
    int GetCaps() override { return CSoundDevice::GetCaps() | 0x101A; }
    // The output opens in Activate(1) or Service.
    int OpenDevice() override { return kSoundOk; }
    int Reopen() override;
    int Activate(int active) override;
    int Service() override;
    // Delivers the posted reports, then removes every channel's finished first records, freeing
    // their buffers.
    int Reap() override;
    int Stop(int channel) override;
    int PlayMemory(TSoundSample* sample, int channel, int flags) override;

    bool OutputOpen() const { return mWave != nullptr; }
    // The wave output buffer of the channel's first record, or null.
    const WAVEHDR* QueuedHeader(int channel);

protected:
    void ReleaseDeviceData(TQueuedSound& record) override;

private:
    int OpenOutput();
    HWAVEOUT mWave = nullptr;
};

void ChanneledWaveOutProc(HWAVEOUT wave, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
