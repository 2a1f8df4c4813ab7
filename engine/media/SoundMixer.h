#pragma once
// The engine's own eight-channel software mixer and the sound device built on it. The mixer adds
// the PCM of up to eight sounds into a ring of three wave output buffers and keeps the ring fed
// from a 16 ms multimedia timer (a 55 ms window timer where no multimedia timer can be made). It
// knows nothing of devices or channel objects: it tells one client callback what happens to each
// queued block, and CCrvnSound turns that into device reports.
//
// Threads
// - The pump runs on the multimedia timer's thread (every 16 ms) and on the main thread (each
//   device Service, and every WM_TIMER of the window timer). Everything else runs on the main
//   thread.
// - One lock guards all of the mixer's state. The timer's pump only tries it and skips its tick
//   when it is held; every main-thread entry point takes it.
// - Client reports made by a pump on the timer thread are held, in order, and handed to the client
//   by the next main-thread entry point (Service's pump first of all); reports made inside a
//   main-thread call are handed over before it returns. The client never runs on the timer thread
//   and never with the lock held, so it may call the mixer again.
//
// Blocks are PCM in the output format; the mixer reads them until it reports the block finished
// (code 2) and never writes them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/SoundDevice.h"
#include "platform/mmsystem/Timer.h"
#include "platform/mmsystem/WaveOut.h"

constexpr int kMixerChannels = 8;
constexpr int kMixerQueueLength = 32;
constexpr int kMixerBufferCount = 3;
constexpr UINT kMixerTimerMs = 16;
constexpr UINT kMixerWindowTimerMs = 55;
constexpr UINT_PTR kMixerWindowTimerId = 1101;

// Client report codes.
constexpr int kMixerEntryStarted = 1;   // an entry starts sounding
constexpr int kMixerEntryFinished = 2;  // all its data was mixed, or its channel was stopped
constexpr int kMixerStartGiven = 3;     // from Start, just before the code 1 of the entry it set sounding
constexpr int kMixerChannelDrained = 4; // the channel's queue ran empty or was stopped (no entry)

// (code, channel, data, length, slot). The slot holds the entry's client value; a code 2 report
// carries it for the last time: a later report of the same entry holds null. The client may
// clear it.
using TMixerClientProc = void (*)(int code, int channel, const uint8_t* data, int32_t length, void** slot);

class TSoundMixer;

struct TMixerQueueEntry {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    void* sample = nullptr; // the client's value; taken out by the entry's first code 2
    int32_t done = 0;
    int32_t reported = 0;
};

struct TMixerChannel {
    int16_t index = 0;
    int16_t state = 0; // 0 idle, 2 playing, 1 one mix found nothing left
    int32_t advancePending = 0;
    int32_t claimed = 0;
    int32_t drained = 0;
    TMixerQueueEntry* lastFinished = nullptr;
    std::array<TMixerQueueEntry, kMixerQueueLength> queue;
    int16_t count = 0;
    const uint8_t* read = nullptr;
    int16_t current = 0;
    int32_t mixed = 0;
    int32_t mixSize = 0;
    TSoundMixer* owner = nullptr;
};

struct TMixerBuffer {
    int32_t index = 0;
    int32_t prepared = 0;
    int32_t written = 0;
    int32_t size = 0;
    HWAVEOUT wave = nullptr;
    WAVEHDR header;
    std::vector<uint8_t> data;
};

class TSoundMixer {
public:
    TSoundMixer();
    TSoundMixer(const TSoundMixer&) = delete; // the timer and the window point at it
    TSoundMixer& operator=(const TSoundMixer&) = delete;
    // Kills the timer, closes the output, frees the buffers, destroys the window. Reports still
    // held are dropped: deliver them first (DeliverReports).
    ~TSoundMixer();

    // 0, the wave output's refusal of the format or of the open, or kSoundCannotCreate when
    // neither timer nor window can be made.
    int Open(int channels, int samplesPerSecond, int bits, TMixerClientProc callback);
    // Channel -1..7; mode 0 replaces what the channel plays, 1 queues behind it. The channel used,
    // or -1 (output closed, bad channel, no data, length below 1, queue full).
    int Start(int channel, const uint8_t* data, int32_t length, int mode, void* sample);
    void StopChannel(int channel);
    void StopAll();
    // 1 for a channel out of 0..7 or idle.
    int IsIdle(int channel);
    // 0 gives up the output, the timer and the window; 1 takes them back (nothing on failure: the
    // mixer stays silent and Start refuses).
    void Activate(int active);
    // One step of output on the main thread; reports are delivered before it returns.
    void Pump();
    // Main thread: hands the held reports to the client, in order.
    void DeliverReports();
    // Saturating mix of `length` bytes of source into destination: 8 bits by the clamp table,
    // 16 bits by clamped addition; other widths leave the destination alone.
    static void MixSamples(uint8_t* destination, const uint8_t* source, int32_t length, int bits);
    static void MixerTimerProc(UINT id, UINT message, DWORD_PTR mixer, DWORD_PTR, DWORD_PTR);

    void SetRestoreVolume(bool restore) { mRestoreVolume = restore ? 1 : 0; }
    // For the device and tests.
    bool IsOpen();
    bool IsRunning();
    int32_t BufferSize() const { return mBufferSize; }
    bool UsesWindowTimer() const { return mWindowTimer != 0; }
    UINT TimerId() const { return mTimerId; }

private:
    struct Report {
        int code;
        int channel;
        const uint8_t* data;
        int32_t length;
        void* sample;
    };
    friend LRESULT MixerWindowProc(HWND, UINT, WPARAM, LPARAM);

    // All below run with mLock held.
    void PumpLocked();
    bool AllocBuffers(int32_t size);
    void FreeBuffers();
    int OpenWave();
    void CloseWave();
    bool StartTimer();
    void StopTimer();
    bool CreateTimerWindow();
    void DestroyTimerWindow();
    bool Append(TMixerChannel& channel, const uint8_t* data, int32_t length, void* sample);
    bool NextChunk(TMixerChannel& channel, int32_t filled, const uint8_t*& data, int32_t& length, bool& ended);
    bool MixBuffer(int index);
    void ReportEntry(int code, TMixerChannel& channel, TMixerQueueEntry& entry);
    void ReportCurrent(int code, TMixerChannel& channel);
    void ReportDrained(TMixerChannel& channel);
    void ReportFinishedEntries(TMixerChannel& channel);
    void StopChannelLocked(int channel);
    void WriteBuffer(int index);

    std::mutex mLock;
    std::atomic<int32_t> mBusy{0};
    int32_t mWin32s = 0;
    int32_t mWindowTimer = 0;
    HWAVEOUT mWave = nullptr;
    HWND mWindow = nullptr;
    WAVEFORMATEX mFormat;
    int32_t mRunning = 0;
    int16_t mNextBuffer = 0;
    TMixerClientProc mCallback = nullptr;
    DWORD mSavedVolume = 0;
    std::array<TMixerChannel, kMixerChannels> mChannels;
    std::array<uint32_t, kMixerChannels> mOutputStart{};
    std::vector<std::unique_ptr<TMixerBuffer>> mBuffers;
    uint16_t mWrittenMask = 0;
    int16_t mBufferCount = kMixerBufferCount;
    int32_t mBufferSize = 0;
    UINT mTimerId = 0;
    UINT mTimerResolution = 0;
    UINT_PTR mWindowTimerId = 0;
    int32_t mRestoreVolume = 1;
    std::vector<Report> mReports; // guarded by mLock
    bool mDelivering = false;     // main thread only
};

// The mixer while CCrvnSound is open.
extern TSoundMixer* gSoundMixer;

// The device over the mixer: eight dependent channels; the loop flag is not honoured.
class CCrvnSound final : public CSoundDevice {
public:
    ~CCrvnSound() override;
    const char* ClassName() const override { return "CCrvnSound"; }
    int OpenDevice() override;
    int CloseDevice() override;
    int GetCaps() override { return CSoundDevice::GetCaps() | 0x1005; }
    int GetMaxChannels(int& max) override {
        max = kMixerChannels;
        return kSoundOk;
    }
    int ApplyChannelCount(int) override { return kSoundOk; }
    int Activate(int active) override;
    // The base Service, then the mixer's pump.
    int Service() override;
    int Stop(int channel) override;
    int IsPlaying(int channel) override;
    int PlayMemory(TSoundSample* sample, int channel, int flags) override;
};

void CrvnMixerNotifyProc(int code, int channel, const uint8_t* data, int32_t length, void** slot);
