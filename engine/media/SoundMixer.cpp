/*
 * Mixes queued PCM blocks into a small ring of wave output buffers and reports each block's
 * progress to a client callback. Start puts a block on a channel's queue; when output is stopped
 * it also fills and writes the whole ring. From then on a timer or the main thread pumps: once the
 * next buffer has been played, it is refilled from the channels and written again. Reports collect
 * in a list under the mixer's lock and are delivered after it is released. CCrvnSound sits on top,
 * turning reports into device notifications and deleting samples once their block has finished.
 */
#include "engine/media/SoundMixer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/media/SoundSample.h"
#include "engine/stage/SystemProbes.h"
#include "platform/base/Clock.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

TSoundMixer* gSoundMixer = nullptr;

namespace {

// Entry k is k - 128 clamped to 0..255: table[a + b] adds two unsigned 8-bit samples about the
// 128 midpoint.
struct ClampTable {
    // The largest index is 255 + 255 = 510, so 512 entries cover any pair of samples.
    uint8_t entries[512];
    ClampTable() {
        for (int k = 0; k < 512; ++k)
            entries[k] = uint8_t(std::clamp(k - 128, 0, 255));
    }
};
const ClampTable kMixClampTable;

constexpr char kWindowClass[] = "SoundMixer";

// The mixer the timer window pumps (one mixer exists at a time).
TSoundMixer* gWindowMixer = nullptr;

} // namespace

LRESULT MixerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creating and destroying the window sends messages here while mLock is already held. Those go
    // to DefWindowProc; pumping on them would lock the same non-recursive mutex twice.
    if (message == WM_TIMER && wParam == kMixerWindowTimerId) {
        if (gWindowMixer)
            gWindowMixer->Pump();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TSoundMixer::TSoundMixer() {
    for (int i = 0; i < kMixerChannels; ++i) {
        mChannels[i].index = int16_t(i);
        mChannels[i].owner = this;
    }
}

TSoundMixer::~TSoundMixer() {
    std::lock_guard<std::mutex> hold(mLock);
    // The timer goes first so that no new tick is scheduled against the output, and CloseWave
    // precedes FreeBuffers because the output may still be reading the buffers.
    StopTimer();
    CloseWave();
    FreeBuffers();
    DestroyTimerWindow();
}

void TSoundMixer::MixSamples(uint8_t* destination, const uint8_t* source, int32_t length, int bits) {
    if (bits == 8) {
        // Samples 200 and 180 give index 380 and so 252; two silent samples give 128 + 128 = 256
        // and so 128, still silence.
        for (int32_t i = 0; i < length; ++i)
            destination[i] = kMixClampTable.entries[source[i] + destination[i]];
    } else if (bits == 16) {
        // Samples are little-endian pairs, and the bound i + 1 < length leaves an odd last byte
        // untouched.
        for (int32_t i = 0; i + 1 < length; i += 2) {
            // The shift binds tighter than the OR, and the int16_t cast restores the sign. The sum
            // is made in int so it can pass the 16-bit range before clamping: 30000 + 10000 =
            // 40000 becomes 32767, stored as FF 7F.
            const int sum = int16_t(destination[i] | destination[i + 1] << 8) + int16_t(source[i] | source[i + 1] << 8);
            const int clamped = std::clamp(sum, -32768, 32767);
            destination[i] = uint8_t(clamped & 0xFF);
            destination[i + 1] = uint8_t((clamped >> 8) & 0xFF);
        }
    }
}

void TSoundMixer::MixerTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* mixer = reinterpret_cast<TSoundMixer*>(user);
    if (!mixer->mLock.try_lock())
        return; // the main thread is in the mixer: skip this tick
    // Calls PumpLocked and not Pump, so the reports it makes stay in mReports and the client is
    // not called on this thread.
    mixer->PumpLocked();
    mixer->mLock.unlock();
}

// An error return leaves behind whatever was already made, such as buffers or an open output. The
// destructor releases it, so a caller that gets an error should delete the mixer, as
// CCrvnSound::OpenDevice does through CloseDevice.
int TSoundMixer::Open(int channels, int samplesPerSecond, int bits, TMixerClientProc callback) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        mCallback = callback;
        mWin32s = IsWin32s() ? 1 : 0;
        mBufferCount = kMixerBufferCount;
        const int bytesPerSample = bits / 8;
        // The usual size is an eighth of a second of mono sound: 16 bits at 22050 Hz gives 2 *
        // 2756 = 5512 bytes. The Win32s formula gives 2 * 2 * 3400 = 13600 bytes. Its integer
        // division yields 0 below 11025 Hz, and the size test further down then fails the open.
        mBufferSize = mWin32s ? bytesPerSample * (samplesPerSecond / 11025) * 3400 : bytesPerSample * (samplesPerSecond / 8);

        mFormat = WAVEFORMATEX{};
        mFormat.wFormatTag = WAVE_FORMAT_PCM;
        mFormat.nChannels = WORD(channels);
        mFormat.nSamplesPerSec = DWORD(samplesPerSecond);
        mFormat.wBitsPerSample = WORD(bits);
        mFormat.nBlockAlign = WORD(channels * bits / 8);
        mFormat.nAvgBytesPerSec = mFormat.nSamplesPerSec * mFormat.nBlockAlign;
        // WAVE_FORMAT_QUERY asks whether the format is supported without opening anything, so a
        // refusal returns before any buffer is allocated.
        if (const MMRESULT refused = waveOutOpen(nullptr, WAVE_MAPPER, &mFormat, nullptr, 0, WAVE_FORMAT_QUERY))
            return int(refused);
        if (mBufferSize <= 0 || !AllocBuffers(mBufferSize))
            return kSoundCannotCreate;
        // The buffers must exist by now, because OpenWave prepares their headers against the new
        // handle.
        if (const int result = OpenWave())
            return result;
        if (!StartTimer())
            return kSoundCannotCreate;
        // Which timer was obtained is known only after StartTimer, so the buffers are rebuilt here
        // at the larger size. Under Win32s they already have it.
        if (mWindowTimer && !mWin32s) {
            // A 55 ms tick needs more sound queued than a 16 ms one.
            const int32_t size = bytesPerSample * (samplesPerSecond / 11025) * 3400;
            for (auto& buffer : mBuffers)
                waveOutUnprepareHeader(mWave, &buffer->header, sizeof(WAVEHDR));
            FreeBuffers();
            mBufferSize = size;
            if (size <= 0 || !AllocBuffers(size))
                return kSoundCannotCreate;
            // OpenWave prepared the headers of the buffers just freed; the new ones need the same
            // before they can be written.
            for (auto& buffer : mBuffers) {
                buffer->wave = mWave;
                buffer->prepared = waveOutPrepareHeader(mWave, &buffer->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
            }
        }
        // NextChunk measures the room in a buffer by mixSize, so it has to follow the final
        // mBufferSize. A larger value would make MixSamples write past the buffer's end.
        for (TMixerChannel& channel : mChannels)
            channel.mixSize = mBufferSize;
    }
    return kSoundOk;
}

bool TSoundMixer::AllocBuffers(int32_t size) {
    FreeBuffers();
    try {
        for (int i = 0; i < mBufferCount; ++i) {
            // Each buffer is a separate heap object, so its header keeps its address when the
            // vector grows. The wave output holds on to that address between prepare and
            // unprepare.
            auto buffer = std::make_unique<TMixerBuffer>();
            buffer->index = i;
            buffer->size = size;
            buffer->data.assign(size_t(size), 0);
            buffer->header.lpData = reinterpret_cast<char*>(buffer->data.data());
            buffer->header.dwBufferLength = DWORD(size);
            buffer->header.dwUser = DWORD_PTR(i) << 16;
            mBuffers.push_back(std::move(buffer));
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    return true;
}

// Unprepares headers only while the output is open. After CloseWave the handle is null and the
// flags are cleared, so this just releases memory.
void TSoundMixer::FreeBuffers() {
    for (auto& buffer : mBuffers)
        if (mWave && buffer->prepared)
            waveOutUnprepareHeader(mWave, &buffer->header, sizeof(WAVEHDR));
    mBuffers.clear();
}

int TSoundMixer::OpenWave() {
    // With CALLBACK_NULL the output sends no completion message; PumpLocked finds played buffers
    // by polling WHDR_DONE.
    const MMRESULT result = waveOutOpen(&mWave, WAVE_MAPPER, &mFormat, nullptr, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        mWave = nullptr;
        return int(result);
    }
    for (auto& buffer : mBuffers) {
        buffer->wave = mWave;
        buffer->prepared = waveOutPrepareHeader(mWave, &buffer->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
        buffer->written = 0;
    }
    mWrittenMask = 0;
    waveOutGetVolume(mWave, &mSavedVolume);
    return kSoundOk;
}

void TSoundMixer::CloseWave() {
    if (!mWave)
        return;
    mWrittenMask = 0;
    mRunning = 0;
    // The reset makes the output give back its queued buffers. A header still in the queue cannot
    // be unprepared, so this has to come before the loop.
    waveOutReset(mWave);
    for (auto& buffer : mBuffers) {
        waveOutUnprepareHeader(mWave, &buffer->header, sizeof(WAVEHDR));
        buffer->prepared = 0;
        buffer->written = 0;
    }
    // Channels go idle here without any report being queued. CCrvnSound::Activate stops the
    // channels before it gives up the output, so that their entries are reported first.
    for (TMixerChannel& channel : mChannels) {
        channel.state = 0;
        channel.claimed = 0;
    }
    if (mRestoreVolume)
        waveOutSetVolume(mWave, mSavedVolume);
    waveOutClose(mWave);
    mWave = nullptr;
}

// Tries the multimedia timer first and falls back to the window timer if none is granted; Win32s
// goes straight to the window. Each timeBeginPeriod is matched by one timeEndPeriod with the same
// value, either on failure here or in StopTimer.
bool TSoundMixer::StartTimer() {
    if (!mWin32s) {
        TIMECAPS caps;
        mTimerResolution = timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR ? caps.wPeriodMin : 0;
        timeBeginPeriod(mTimerResolution);
        mTimerId = timeSetEvent(kMixerTimerMs, mTimerResolution, &TSoundMixer::MixerTimerProc, reinterpret_cast<DWORD_PTR>(this),
                                TIME_PERIODIC);
        if (mTimerId)
            return true;
        timeEndPeriod(mTimerResolution);
    }
    return CreateTimerWindow();
}

// Deals with the multimedia timer alone; the window timer ends in DestroyTimerWindow. Clearing the
// id makes a second call do nothing.
void TSoundMixer::StopTimer() {
    if (mTimerId) {
        timeKillEvent(mTimerId);
        timeEndPeriod(mTimerResolution);
        mTimerId = 0;
    }
}

bool TSoundMixer::CreateTimerWindow() {
    WNDCLASS existing;
    // The class stays registered after the window is destroyed, so a later Activate finds it and
    // skips registration.
    if (!GetClassInfo(kWindowClass, &existing)) {
        WNDCLASS wc;
        wc.lpfnWndProc = &MixerWindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        if (!RegisterClass(&wc))
            return false;
    }
    mWindow = CreateWindow(kWindowClass, "", WS_DISABLED, 0, 0, 0, 0, nullptr, 0, nullptr);
    if (!mWindow)
        return false;
    // Set before the timer starts, so that the first WM_TIMER finds its mixer.
    gWindowMixer = this;
    mWindowTimerId = SetTimer(mWindow, kMixerWindowTimerId, kMixerWindowTimerMs, nullptr);
    if (!mWindowTimerId) {
        DestroyTimerWindow();
        return false;
    }
    mWindowTimer = 1;
    return true;
}

void TSoundMixer::DestroyTimerWindow() {
    if (mWindow) {
        if (mWindowTimerId)
            KillTimer(mWindow, kMixerWindowTimerId);
        DestroyWindow(mWindow);
    }
    if (gWindowMixer == this)
        gWindowMixer = nullptr;
    mWindow = nullptr;
    mWindowTimerId = 0;
    mWindowTimer = 0;
}

// A finish report moves the client's value out of the entry, so it is handed over for release
// once. If the same entry were reported finished again, the report would carry null and
// CrvnMixerNotifyProc would ignore it.
void TSoundMixer::ReportEntry(int code, TMixerChannel& channel, TMixerQueueEntry& entry) {
    void* sample = code == kMixerEntryFinished ? std::exchange(entry.sample, nullptr) : entry.sample;
    mReports.push_back({code, channel.index, entry.data, entry.length, sample});
}

void TSoundMixer::ReportCurrent(int code, TMixerChannel& channel) {
    if (channel.count > 0)
        ReportEntry(code, channel, channel.queue[size_t(channel.current)]);
}

void TSoundMixer::ReportDrained(TMixerChannel& channel) {
    mReports.push_back({kMixerChannelDrained, channel.index, nullptr, 0, nullptr});
}

// done means the data has been fully mixed; reported means the client's finish report is queued.
// The scan starts at 0 because finished entries keep their slots until Append resets the queue of
// an idle channel.
void TSoundMixer::ReportFinishedEntries(TMixerChannel& channel) {
    for (int i = 0; i < channel.count; ++i) {
        TMixerQueueEntry& entry = channel.queue[size_t(i)];
        if (entry.done && !entry.reported) {
            ReportEntry(kMixerEntryFinished, channel, entry);
            entry.reported = 1;
        }
    }
}

bool TSoundMixer::Append(TMixerChannel& channel, const uint8_t* data, int32_t length, void* sample) {
    const bool wasIdle = channel.state == 0;
    // An idle channel restarts its queue at slot 0. Reports still owed for the old entries are
    // queued first, since their slots are about to be overwritten.
    if (wasIdle) {
        ReportFinishedEntries(channel);
        if (channel.drained) {
            ReportDrained(channel);
            channel.drained = 0;
        }
        channel.count = 0;
    }
    // count does not drop as entries finish, so the limit is 32 entries since the channel was last
    // idle, not 32 waiting ones.
    if (channel.count >= kMixerQueueLength)
        return false;
    const int16_t at = channel.count++;
    channel.queue[size_t(at)] = TMixerQueueEntry{data, length, sample, 0, 0};
    // The new entry becomes current if the channel was idle or had used up its last entry.
    // Otherwise it waits and NextChunk reaches it. For example, when entry 0 has ended with
    // nothing behind it, an append to slot 1 moves current to 1 and reading continues there.
    if (channel.advancePending || wasIdle) {
        channel.advancePending = 0;
        channel.current = wasIdle ? 0 : at;
        channel.read = channel.queue[size_t(channel.current)].data;
        channel.mixed = 0;
    }
    // Cancels a drain noted by an earlier mix but not yet reported; otherwise the next pump would
    // set the channel idle with this entry unplayed.
    channel.drained = 0;
    channel.state = 2;
    return true;
}

// Hands out the next run of the current entry, limited by the room left after filled bytes, and
// moves on when the entry ends. With mixSize 5512, an 8000-byte entry gives 5512 bytes, then 2488
// in the next buffer with ended set, leaving room for 3024 bytes of the following entry. False
// means no data or no room.
bool TSoundMixer::NextChunk(TMixerChannel& channel, int32_t filled, const uint8_t*& data, int32_t& length, bool& ended) {
    ended = false;
    if (channel.state == 0 || channel.count == 0)
        return false;
    TMixerQueueEntry& entry = channel.queue[size_t(channel.current)];
    if (channel.mixed >= entry.length)
        return false;
    length = channel.mixSize - filled;
    if (length <= 0)
        return false;
    // The >= makes an exact fit end the entry in this mix, so it is not left for another mix with
    // zero bytes to go.
    if (length >= entry.length - channel.mixed) {
        length = entry.length - channel.mixed;
        ended = true;
        entry.done = 1;
        channel.lastFinished = &entry;
    }
    data = channel.read;
    channel.read += length;
    channel.mixed += length;
    if (ended) {
        // Assume nothing follows, and clear the flag if a later entry is found. If none is,
        // current stays on the used-up entry, and the mixed >= length test above turns further
        // calls away.
        channel.advancePending = 1;
        for (int16_t next = int16_t(channel.current + 1); next < channel.count; ++next) {
            if (channel.queue[size_t(next)].data) {
                channel.current = next;
                channel.read = channel.queue[size_t(next)].data;
                channel.mixed = 0;
                channel.advancePending = 0;
                break;
            }
        }
        if (channel.advancePending)
            channel.drained = 1;
    }
    return true;
}

// Fills one buffer with silence and adds each active channel's data to it. The result tells
// PumpLocked whether the buffer is worth writing; Start ignores it and writes its buffers even
// when silent.
bool TSoundMixer::MixBuffer(int index) {
    TMixerBuffer& buffer = *mBuffers[size_t(index)];
    // Silence is the midpoint 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    std::memset(buffer.data.data(), mFormat.wBitsPerSample == 8 ? 0x80 : 0, buffer.data.size());
    bool mixedAny = false;
    for (TMixerChannel& channel : mChannels) {
        if (channel.state <= 0)
            continue;
        const uint8_t* data = nullptr;
        int32_t length = 0;
        bool ended = false;
        if (!NextChunk(channel, 0, data, length, ended)) {
            // State falls from 2 to 1 to 0 over two mixes without data. This happens when Start
            // fills the ring: a sound that fits in the first buffer leaves the second and third
            // mix empty.
            if (--channel.state <= 0) {
                channel.state = 0;
                channel.claimed = 0;
                if (channel.lastFinished)
                    channel.lastFinished->done = 1;
                channel.drained = 1;
            }
            continue;
        }
        mixedAny = true;
        MixSamples(buffer.data.data(), data, length, mFormat.wBitsPerSample);
        int32_t filled = length;
        while (ended) {
            // Reported before asking for data, because the buffer may be exactly full. The entry
            // then first sounds in the next buffer, and that mix makes no start report for its
            // opening chunk.
            if (!channel.advancePending)
                ReportCurrent(kMixerEntryStarted, channel);
            if (!NextChunk(channel, filled, data, length, ended))
                break;
            MixSamples(buffer.data.data() + filled, data, length, mFormat.wBitsPerSample);
            filled += length;
        }
    }
    return mixedAny;
}

void TSoundMixer::WriteBuffer(int index) {
    TMixerBuffer& buffer = *mBuffers[size_t(index)];
    if (waveOutWrite(mWave, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
        buffer.written = 1;
        // One bit per buffer marks those handed to the output; PumpLocked uses the mask to see
        // when the ring has run dry.
        mWrittenMask = uint16_t(mWrittenMask | (1u << index));
    } else {
        buffer.written = 0;
    }
}

void TSoundMixer::PumpLocked() {
    if (mBusy.exchange(1))
        return;
    // Handles at most one buffer per call, in ring order, and only after the output has marked it
    // played.
    if (mWave && mRunning && !mBuffers.empty() && (mBuffers[size_t(mNextBuffer)]->header.dwFlags & WHDR_DONE)) {
        for (TMixerChannel& channel : mChannels) {
            // Entries that ended in an earlier mix are reported here. Their bytes were copied into
            // the ring, so the client may free them even though that part may still be sounding.
            ReportFinishedEntries(channel);
            if (channel.drained) {
                ReportDrained(channel);
                // Set idle before MixBuffer, so the mix skips this channel.
                channel.state = 0;
                channel.drained = 0;
            }
        }
        if (MixBuffer(mNextBuffer)) {
            WriteBuffer(mNextBuffer);
        } else {
            // An empty buffer is not written and its bit is dropped. With three buffers the mask
            // goes 111, 110, 100, 000 over three empty pumps, and output then counts as stopped,
            // so the next Start fills the ring afresh.
            mWrittenMask = uint16_t(mWrittenMask & ~(1u << mNextBuffer));
            if (mWrittenMask == 0)
                mRunning = 0;
        }
        mNextBuffer = int16_t((mNextBuffer + 1) % mBufferCount);
    }
    mBusy.store(0);
}

void TSoundMixer::Pump() {
    {
        std::lock_guard<std::mutex> hold(mLock);
        PumpLocked();
    }
    DeliverReports();
}

int TSoundMixer::Start(int channel, const uint8_t* data, int32_t length, int mode, void* sample) {
    int used = -1;
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mWave || channel < -1 || channel >= kMixerChannels || !data || length < 1)
            return -1;
        if (channel == -1) {
            for (TMixerChannel& c : mChannels)
                if (c.state == 0 && !c.claimed) {
                    c.claimed = 1;
                    channel = c.index;
                    break;
                }
            if (channel == -1) {
                // With no free channel, the one with the earliest recorded start is taken, or
                // channel 0 if none lies in the past. Signed differences survive the wrap of the
                // millisecond clock: a start of 0xFFFFFF00 seen at 0x00000100 gives -512, still
                // the past.
                const uint32_t now = timeGetTime();
                int earliest = -1;
                for (int i = 0; i < kMixerChannels; ++i)
                    if (int32_t(mOutputStart[size_t(i)] - now) < 0 &&
                        (earliest < 0 || int32_t(mOutputStart[size_t(i)] - mOutputStart[size_t(earliest)]) < 0))
                        earliest = i;
                channel = earliest < 0 ? 0 : earliest;
            }
        }
        TMixerChannel& c = mChannels[size_t(channel)];
        if (!mRunning) {
            if (!Append(c, data, length, sample))
                return -1;
            // The loop below writes the buffers in order from 0, so buffer 0 is the first to be
            // played and refilled.
            mNextBuffer = 0;
            ReportCurrent(kMixerStartGiven, c);
            ReportCurrent(kMixerEntryStarted, c);
            // Output is paused until the whole ring is queued, so that it cannot run out between
            // the first and the last write.
            waveOutPause(mWave);
            for (int i = 0; i < mBufferCount; ++i) {
                MixBuffer(i);
                WriteBuffer(i);
            }
            waveOutRestart(mWave);
            mOutputStart[size_t(channel)] = timeGetTime();
            mRunning = 1;
            used = channel;
        } else if ((mode & 1) == 0) {
            // Stopping makes the channel idle, so Append starts a fresh queue, and the old
            // entries' finish reports come before the new start. Buffers already written are not
            // remixed: what they hold of the old sound still plays.
            StopChannelLocked(channel);
            if (Append(c, data, length, sample)) {
                ReportCurrent(kMixerStartGiven, c);
                ReportCurrent(kMixerEntryStarted, c);
                used = channel;
            }
        } else {
            // An entry that becomes current at once (the channel was idle, or its last entry had
            // ended with nothing behind it) sounds from the next mix: no mix would report it.
            const bool startsNow = c.state == 0 || c.advancePending;
            // startsNow has to be read before this call, because Append clears advancePending and
            // sets the state to 2.
            if (Append(c, data, length, sample)) {
                if (startsNow) {
                    ReportCurrent(kMixerStartGiven, c);
                    ReportCurrent(kMixerEntryStarted, c);
                }
                used = channel;
            }
        }
    }
    DeliverReports();
    return used;
}

void TSoundMixer::StopChannelLocked(int index) {
    if (index < 0 || index >= kMixerChannels)
        return;
    TMixerChannel& channel = mChannels[size_t(index)];
    // Entries that ended in a mix whose pump has not come yet are reported now: once stopped, the
    // output may not run again to report them.
    ReportFinishedEntries(channel);
    // An idle channel has no entries left to cut off; at most a drain report is owed.
    if (channel.state <= 0) {
        if (channel.drained) {
            ReportDrained(channel);
            channel.drained = 0;
        }
        return;
    }
    channel.state = 0;
    channel.claimed = 0;
    // Entries before current have ended and were reported above. The current one may have been
    // too, hence the reported test.
    for (int i = channel.current; i < channel.count; ++i)
        if (!channel.queue[size_t(i)].reported)
            ReportEntry(kMixerEntryFinished, channel, channel.queue[size_t(i)]);
    ReportDrained(channel);
    channel.drained = 0;
}

void TSoundMixer::StopChannel(int channel) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        StopChannelLocked(channel);
    }
    DeliverReports();
}

void TSoundMixer::StopAll() {
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mWave) {
            // The reset discards what is queued, so sound stops at once, unlike StopChannel, which
            // lets written buffers play out. With mRunning at 0 the next Start fills the ring
            // again.
            mRunning = 0;
            waveOutReset(mWave);
            for (int i = 0; i < kMixerChannels; ++i)
                StopChannelLocked(i);
        }
    }
    DeliverReports();
}

int TSoundMixer::IsIdle(int channel) {
    if (channel < 0 || channel >= kMixerChannels)
        return 1;
    std::lock_guard<std::mutex> hold(mLock);
    // A channel whose last data has been mixed usually still counts as busy until the next pump
    // finds its buffer played and sets it idle.
    return mChannels[size_t(channel)].state == 0 ? 1 : 0;
}

void TSoundMixer::Activate(int active) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (!active) {
            StopTimer();
            CloseWave();
            FreeBuffers();
            DestroyTimerWindow();
        } else if (!mWave) {
            // Steps run in dependency order and stop at the first failure: buffers, then the
            // output that prepares them, then the timer that pumps them. The size is the one Open
            // settled on, so the channels' mixSize still holds.
            bool ok = mBufferSize > 0 && AllocBuffers(mBufferSize);
            ok = ok && OpenWave() == kSoundOk;
            ok = ok && StartTimer();
            if (!ok) {
                StopTimer();
                DestroyTimerWindow();
                CloseWave();
                FreeBuffers();
            }
        }
    }
    DeliverReports();
}

bool TSoundMixer::IsOpen() {
    std::lock_guard<std::mutex> hold(mLock);
    return mWave != nullptr;
}

bool TSoundMixer::IsRunning() {
    std::lock_guard<std::mutex> hold(mLock);
    return mRunning != 0;
}

void TSoundMixer::DeliverReports() {
    if (mDelivering)
        return; // a report's client called the mixer: the outer delivery keeps the order
    mDelivering = true;
    // The destructor clears the flag even if the client throws; left set, it would block later
    // deliveries.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mDelivering};
    // Reports queued while the client runs are picked up by another pass, after the current batch,
    // so their order holds.
    for (;;) {
        std::vector<Report> batch;
        {
            std::lock_guard<std::mutex> hold(mLock);
            batch.swap(mReports);
        }
        if (batch.empty())
            break;
        for (const Report& report : batch) {
            // The slot is a local copy, so a client that clears it changes nothing in the mixer.
            void* slot = report.sample;
            if (mCallback)
                mCallback(report.code, report.channel, report.data, report.length, &slot);
        }
    }
}

CCrvnSound::~CCrvnSound() {
    if (gSoundMixer)
        CloseDevice();
}

int CCrvnSound::OpenDevice() {
    int result = kSoundOk;
    try {
        // The global is set before Open is tried, so CloseDevice can delete a mixer that failed
        // halfway. Exceptions such as a failed allocation become kSoundFailed.
        gSoundMixer = new TSoundMixer;
        gSoundMixer->SetRestoreVolume(false);
        WAVEFORMATEX format;
        GetDefaultSoundFormat(this, &format);
        result = gSoundMixer->Open(format.nChannels, int(format.nSamplesPerSec), format.wBitsPerSample, &CrvnMixerNotifyProc);
    } catch (...) {
        result = kSoundFailed;
    }
    if (result != kSoundOk)
        CloseDevice();
    return result;
}

int CCrvnSound::CloseDevice() {
    // The global is cleared before the last reports go out, so a client that reacts by playing
    // another sound gets kSoundNotOpen and does not queue on a mixer about to be deleted.
    if (TSoundMixer* mixer = std::exchange(gSoundMixer, nullptr)) {
        mixer->DeliverReports();
        delete mixer;
    }
    return kSoundOk;
}

int CCrvnSound::Activate(int active) {
    // Must come before the output is given up: StopAll does nothing once the wave handle is null,
    // and the samples would not be reported finished.
    if (!active)
        Stop(kAllChannels);
    if (gSoundMixer)
        gSoundMixer->Activate(active);
    return kSoundOk;
}

int CCrvnSound::Service() {
    const int reaped = CSoundDevice::Service();
    if (gSoundMixer)
        gSoundMixer->Pump();
    return reaped;
}

int CCrvnSound::Stop(int channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    // The mixer is stopped before the base class, so the finish notifications have normally been
    // sent, and the samples deleted, by the time the base Stop runs.
    if (gSoundMixer) {
        if (channel == kAllChannels)
            gSoundMixer->StopAll();
        else
            gSoundMixer->StopChannel(channel);
    }
    return CSoundDevice::Stop(channel);
}

int CCrvnSound::IsPlaying(int channel) {
    if (ValidateChannel(channel, 0) != kSoundOk)
        return 0;
    return gSoundMixer && !gSoundMixer->IsIdle(channel) ? 1 : 0;
}

int CCrvnSound::PlayMemory(TSoundSample* sample, int channel, int flags) {
    // The hold lasts while the sample is queued. It is undone by the finish report, or here when
    // the sample cannot be queued; in that case the sample is not deleted.
    sample->Hold();
    sample->SetOwnerDevice(this);
    if (!gSoundMixer) {
        sample->Unhold();
        return kSoundNotOpen;
    }
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    SampleDataForOutput(sample->Data(), sample->Size(), gSoundFormat.nBlockAlign, &data, &size);
    // After success the sample must not be touched: a timer pump can finish a short one before
    // Start delivers its reports, and that delivery deletes it. The size is capped because length
    // is signed; 3000000000 bytes would turn negative and be refused. An empty sample is refused
    // as well.
    if (gSoundMixer->Start(channel, data, int32_t(std::min<uint32_t>(size, INT32_MAX)), flags & kPlayQueue, sample) >= 0)
        return kSoundOk;
    sample->Unhold();
    return kSoundFailed;
}

// Reports without a sample, such as a drained channel, are dropped at once, and kMixerStartGiven
// matches neither branch.
void CrvnMixerNotifyProc(int code, int channel, const uint8_t*, int32_t, void** slot) {
    auto* sample = static_cast<TSoundSample*>(*slot);
    if (!sample)
        return;
    CSoundDevice* device = sample->OwnerDevice();
    if (code == kMixerEntryStarted) {
        if (device)
            device->Notify(sample, channel, kSoundStarted);
    } else if (code == kMixerEntryFinished) {
        // The device is told while the sample still exists. Without a device the sample is still
        // released and deleted, since a queued sample belongs to this callback.
        if (device) {
            device->Notify(sample, channel, kSoundReleased);
            device->Notify(sample, channel, kSoundFinished);
        }
        *slot = nullptr;
        sample->Unhold();
        delete sample;
    }
}
