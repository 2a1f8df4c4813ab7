/*
 * Keeps a queue of sound records for each channel and plays them through a single wave output.
 * Play appends a record, and StartQueued passes a waiting head to the base Play, which reaches the
 * output through PlayMemory. A record goes from waiting to playing there, becomes finished in the
 * completion callback or on a failed start, and is then taken out by Reap, Stop or Play. Removing
 * a record does not free its device data, so ReleaseDeviceData has to run first; the sample goes
 * with the record unless somebody still holds it.
 */
#include "engine/media/ChanneledDevice.h"

#include <climits>

#include "engine/media/SoundSample.h"

namespace {

// Null is accepted because a record whose start failed has already lost its sample.
void DeleteIfUnheld(TSoundSample* sample) {
    if (sample && sample->HoldCount() <= 0)
        delete sample;
}

// The wave output buffer of one sound, with the record the completion callback marks.
struct TChanneledHeader {
    // Must stay the first member: the completion callback receives the address of this WAVEHDR and
    // casts it to the whole struct.
    WAVEHDR header;
    TQueuedSound* record = nullptr;
    CChanneledMCISound* device = nullptr;
};

} // namespace

CChanneledSoundDevice::~CChanneledSoundDevice() { DeleteAllQueues(); }

int CChanneledSoundDevice::GetMaxChannels(int& max) {
    // The queues sit in a growable vector, so they set no limit of their own.
    max = INT_MAX;
    return kSoundOk;
}

int CChanneledSoundDevice::ApplyChannelCount(int n) {
    if (const int result = CheckChannelCount(n))
        return result;
    // Highest first, so that pop_back removes the channel just stopped: going from 4 channels to 2
    // stops and removes 3, then 2.
    for (int channel = QueueCount() - 1; channel >= n; --channel) {
        Stop(channel);
        // A derived Stop may return early while its output is closed and leave records queued, so
        // the remaining ones are freed here before the queue goes.
        for (auto& record : mQueues[size_t(channel)]) {
            ReleaseDeviceData(*record);
            DeleteIfUnheld(record->sample);
        }
        mQueues.pop_back();
    }
    while (QueueCount() < n)
        mQueues.emplace_back();
    return kSoundOk;
}

TQueuedSound* CChanneledSoundDevice::QueueHead(int channel) {
    if (channel < 0 || channel >= QueueCount() || mQueues[size_t(channel)].empty())
        return nullptr;
    return mQueues[size_t(channel)].front().get();
}

size_t CChanneledSoundDevice::QueueLength(int channel) const {
    return channel >= 0 && channel < QueueCount() ? mQueues[size_t(channel)].size() : 0;
}

// A finished head counts as free even before Reap has removed it, while a waiting one counts as
// busy. With channel 0 playing and channel 1 empty the answer is 1.
int CChanneledSoundDevice::ChooseChannel() {
    for (int channel = 0; channel < QueueCount(); ++channel) {
        const TQueuedSound* head = QueueHead(channel);
        if (!head || head->state.load() == kQueuedFinished)
            return channel;
    }
    return 0;
}

int CChanneledSoundDevice::Service() {
    // Reaping comes first because StartQueued looks only at queue heads: the next waiting sound
    // can start only after the finished one before it has gone.
    const int reaped = CSoundDevice::Service();
    StartQueued(kAllChannels);
    return reaped;
}

int CChanneledSoundDevice::Play(TSoundSample* sample, int channel, int flags) {
    if (!sample)
        return kSoundBadArgument;
    // A record belongs to exactly one queue, so kAllChannels is refused here although Stop accepts
    // it.
    int result = channel == kAllChannels ? kSoundBadArgument : CheckPlayChannel(channel);
    if (result == kSoundOk && channel >= QueueCount())
        result = kSoundBadArgument; // a logical channel the device was never given
    if (result != kSoundOk) {
        ReleaseFailedSample(sample, channel);
        return result;
    }
    // Without kPlayQueue the new sound replaces what is queued. On a device whose channels are not
    // independent all channels are stopped, since a sound playing elsewhere would keep the new one
    // waiting.
    if (!(flags & kPlayQueue))
        Stop((GetCaps() & kCapsIndependentChannels) ? channel : kAllChannels);
    auto record = std::make_unique<TQueuedSound>();
    record->sample = sample;
    record->flags = flags;
    mQueues[size_t(channel)].push_back(std::move(record));
    // Answers kSoundOk as well when nothing could start yet, for example behind a playing head;
    // the record then waits for a later Service or Stop to start it.
    result = StartQueued(channel);
    if (result != kSoundOk) {
        // The record that failed to start has been reported and its sample deleted by the start;
        // it leaves the queue with whatever the device attached to it. Records behind it stay.
        auto& queue = mQueues[size_t(channel)];
        // Both conditions are needed: a finished record that still has its sample is a sound that
        // ended normally and is waiting for Reap.
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if ((*it)->state.load() == kQueuedFinished && !(*it)->sample) {
                ReleaseDeviceData(**it);
                queue.erase(it);
                break;
            }
    }
    return result;
}

int CChanneledSoundDevice::RemoveFinishedHeads(bool releaseHeldSamples) {
    int count = 0;
    // Each channel is drained until its head is not finished: from finished, finished, playing,
    // two records go and the third stays.
    for (int c = 0; c < QueueCount(); ++c)
        while (TQueuedSound* head = QueueHead(c)) {
            if (head->state.load() != kQueuedFinished)
                break;
            ReleaseDeviceData(*head);
            // The hold must end before PopQueueHead, which deletes only unheld samples. A failed
            // start leaves a null sample, so the hold AbandonStart already ended is not dropped
            // twice.
            if (releaseHeldSamples && head->sample)
                head->sample->Unhold();
            PopQueueHead(c);
            ++count;
        }
    return count;
}

void CChanneledSoundDevice::ForEachPlayingHead(int channel, const std::function<bool(int, TQueuedSound&)>& visit) {
    int first = 0, last = 0;
    ChannelRange(channel, QueueCount(), first, last);
    for (int c = first; c <= last; ++c)
        if (TQueuedSound* head = QueueHead(c); head && head->state.load() == kQueuedPlaying && !visit(c, *head))
            return;
}

void CChanneledSoundDevice::ReleaseAllRecords() {
    for (int c = 0; c < QueueCount(); ++c)
        while (TQueuedSound* head = QueueHead(c)) {
            ReleaseDeviceData(*head);
            PopQueueHead(c);
        }
}

int CChanneledSoundDevice::AbandonStart(TQueuedSound* record, TSoundSample* sample, int result) {
    if (record) {
        record->state.store(kQueuedFinished);
        // Freed before the hold ends, because a wave header points into the sample's own bytes.
        ReleaseDeviceData(*record);
    }
    sample->Unhold();
    return result;
}

// Tries the channels in order and gives up at the first failure, leaving the later ones for the
// next call.
int CChanneledSoundDevice::StartQueued(int channel) {
    int first = 0, last = 0;
    ChannelRange(channel, QueueCount(), first, last);
    const bool independent = (GetCaps() & kCapsIndependentChannels) != 0;
    for (int c = first; c <= last && c < QueueCount(); ++c) {
        TQueuedSound* head = QueueHead(c);
        if (!head || head->state.load() != kQueuedWaiting)
            continue;
        // With channel 0 playing on a shared output, a sound waiting on channel 1 is passed over
        // and tried again on a later call.
        if (!independent && IsOtherChannelPlaying(c))
            continue;
        const int result = CSoundDevice::Play(head->sample, c, head->flags);
        if (result != kSoundOk) {
            // The head is looked up again, as the record may have left the queue during the start;
            // the old pointer is used only if it is still first.
            if (TQueuedSound* failed = QueueHead(c); failed == head) {
                // The base Play has already disposed of the sample, so the pointer is cleared to
                // prevent a second delete. Finished with a null sample is also the mark Play
                // searches for.
                head->sample = nullptr;
                head->state.store(kQueuedFinished);
            }
            return result;
        }
        if (mQueues[size_t(c)].empty())
            return result;
    }
    return kSoundOk;
}

int CChanneledSoundDevice::Stop(int channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    CSoundDevice::Stop(channel);
    int first = 0, last = 0;
    ChannelRange(channel, QueueCount(), first, last);
    for (int c = first; c <= last && c < QueueCount(); ++c) {
        auto& queue = mQueues[size_t(c)];
        while (!queue.empty()) {
            // The record leaves the queue before its report goes out, so code run by that report
            // no longer finds it there.
            std::unique_ptr<TQueuedSound> record = std::move(queue.front());
            queue.pop_front();
            // Only sounds that never started are reported here; for started ones the device code
            // sends the release report itself.
            if (record->state.load() == kQueuedWaiting && record->sample)
                Notify(record->sample, c, kSoundReleased);
            ReleaseDeviceData(*record);
            DeleteIfUnheld(record->sample);
        }
    }
    // Stopping one channel can free a shared output for a sound waiting on another, so every
    // channel is tried, and the result is that of these starts.
    return StartQueued(kAllChannels);
}

int CChanneledSoundDevice::IsPlaying(int channel) {
    if (ValidateChannel(channel, 0) != kSoundOk || channel >= QueueCount())
        return 0;
    const auto& queue = mQueues[size_t(channel)];
    // A single record that is still waiting, such as one held back by another channel on a shared
    // output, gives 0.
    return queue.size() >= 2 || (queue.size() == 1 && queue.front()->state.load() == kQueuedPlaying) ? 1 : 0;
}

int CChanneledSoundDevice::Close() {
    const int result = CSoundDevice::Close();
    DeleteAllQueues();
    return result;
}

// The caller must have called ReleaseDeviceData first, since destroying the record does not free
// its deviceData.
void CChanneledSoundDevice::PopQueueHead(int channel) {
    if (channel < 0 || channel >= QueueCount() || mQueues[size_t(channel)].empty())
        return;
    std::unique_ptr<TQueuedSound> record = std::move(mQueues[size_t(channel)].front());
    mQueues[size_t(channel)].pop_front();
    DeleteIfUnheld(record->sample);
}

void CChanneledSoundDevice::DeleteAllQueues() {
    for (auto& queue : mQueues)
        for (auto& record : queue)
            DeleteIfUnheld(record->sample);
    // The channels go along with their records, so Play refuses every channel until
    // ApplyChannelCount adds queues again.
    mQueues.clear();
}

int CChanneledSoundDevice::IsOtherChannelPlaying(int channel) {
    for (int c = 0; c < QueueCount(); ++c)
        if (c != channel)
            if (const TQueuedSound* head = QueueHead(c); head && head->state.load() == kQueuedPlaying)
                return 1;
    return 0;
}

CChanneledMCISound::~CChanneledMCISound() {
    Stop(kAllChannels);
    if (mWave) {
        // The reset hands every written buffer back through the callback. Reap then unprepares
        // them while the output is still open, and only after that can waveOutClose succeed, as it
        // refuses while buffers are queued.
        waveOutReset(mWave);
        Reap();
        waveOutClose(mWave);
        mWave = nullptr;
    }
    DeliverPostedNotices();
    ReleaseAllRecords(); // records left behind (the output never opened) still own their buffers
}

int CChanneledMCISound::OpenOutput() {
    WAVEFORMATEX format;
    GetDefaultSoundFormat(this, &format);
    const MMRESULT result = waveOutOpen(&mWave, UINT(gWaveDeviceId), &format, &ChanneledWaveOutProc,
                                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    // A null mWave is how the other methods recognise a closed output; Service tries again while
    // sound is active.
    if (result != MMSYSERR_NOERROR)
        mWave = nullptr;
    return int(result);
}

// A wave output keeps the format it was opened with, so a new default takes effect only through
// closing and opening. A closed output needs nothing, as the next OpenOutput reads the current
// format.
int CChanneledMCISound::Reopen() {
    if (!mWave)
        return kSoundOk;
    const MMRESULT closed = waveOutClose(mWave);
    if (closed != MMSYSERR_NOERROR) {
        mWave = nullptr;
        return int(closed);
    }
    mWave = nullptr;
    return OpenOutput();
}

int CChanneledMCISound::Activate(int active) {
    if (active) {
        // A failed open is not reported to the caller.
        if (!mWave)
            OpenOutput();
    } else {
        Stop(kAllChannels);
        if (mWave) {
            waveOutClose(mWave);
            mWave = nullptr;
        }
    }
    return kSoundOk;
}

int CChanneledMCISound::Service() {
    // Opened before the queues are serviced, so that waiting sounds can start in this same call.
    if (gSoundActive && !mWave)
        OpenOutput();
    return CChanneledSoundDevice::Service();
}

int CChanneledMCISound::Reap() {
    // Reports name samples that the removal below may delete, so they are delivered first.
    DeliverPostedNotices();
    // The wave output played straight from the sample's data, held until now.
    return RemoveFinishedHeads(true);
}

int CChanneledMCISound::Stop(int channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    if (!mWave)
        return kSoundOk;
    // The reset runs only if a channel in the range is playing, so stopping a silent channel does
    // not cut off another one. One reset is enough, hence the false.
    ForEachPlayingHead(channel, [this](int, TQueuedSound&) {
        waveOutReset(mWave); // ends every written buffer, on every channel
        return false;
    });
    return CChanneledSoundDevice::Stop(channel);
}

const WAVEHDR* CChanneledMCISound::QueuedHeader(int channel) {
    const TQueuedSound* head = QueueHead(channel);
    return head && head->deviceData ? &static_cast<const TChanneledHeader*>(head->deviceData)->header : nullptr;
}

void CChanneledMCISound::ReleaseDeviceData(TQueuedSound& record) {
    auto* header = static_cast<TChanneledHeader*>(record.deviceData);
    if (!header)
        return;
    // A prepared header must be unprepared before its memory is freed. The flag is set by
    // waveOutPrepareHeader, so a header that was never prepared skips the call.
    if (mWave && (header->header.dwFlags & WHDR_PREPARED))
        waveOutUnprepareHeader(mWave, &header->header, sizeof(WAVEHDR));
    delete header;
    // Makes a second call harmless: after a failed start AbandonStart frees the data and Play
    // calls this again for the same record.
    record.deviceData = nullptr;
}

int CChanneledMCISound::PlayMemory(TSoundSample* sample, int channel, int flags) {
    // Held for the whole playback, since the output reads the sample's bytes in place; Reap or
    // AbandonStart ends the hold.
    sample->Hold();
    TQueuedSound* record = QueueHead(channel);
    int result = kSoundOk;
    if (!mWave || !record) {
        result = kSoundNotOpen;
    } else {
        if (gFormatFromSample)
            SetSoundFormatFromWave(this, sample->Data(), sample->Size());
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        WAVEFORMATEX format;
        GetDefaultSoundFormat(this, &format);
        SampleDataForOutput(sample->Data(), sample->Size(), format.nBlockAlign, &data, &size);
        auto* header = new TChanneledHeader;
        header->record = record;
        header->device = this;
        header->header.lpData = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        header->header.dwBufferLength = size;
        header->header.dwUser = DWORD_PTR(channel);
        // Both loop flags on one header make this single buffer the whole loop. dwLoops counts the
        // passes: 1 plays it once, 0xFFFFFFFF repeats it practically without end.
        header->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header->header.dwLoops = (flags & kPlayLoop) ? 0xFFFFFFFF : 1;
        // Attached before anything can fail, so that AbandonStart finds the header and frees it.
        record->deviceData = header;
        result = mWave ? int(waveOutPrepareHeader(mWave, &header->header, sizeof(WAVEHDR))) : kSoundNotOpen;
        if (result == kSoundOk) {
            record->state.store(kQueuedPlaying); // before the write: the callback may come at once
            result = int(waveOutWrite(mWave, &header->header, sizeof(WAVEHDR)));
        }
    }
    if (result != kSoundOk)
        return AbandonStart(record, sample, result);
    Notify(sample, channel, kSoundStarted);
    return kSoundOk;
}

void ChanneledWaveOutProc(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    // Opening and closing the output also call this function, and those messages carry no header
    // in param1.
    if (message != WOM_DONE)
        return;
    auto* header = reinterpret_cast<TChanneledHeader*>(param1);
    TQueuedSound* record = header->record;
    const int channel = int(header->header.dwUser);
    TSoundSample* sample = record->sample;
    record->state.store(kQueuedFinished);
    header->device->PostNotify(sample, channel, kSoundReleased);
    header->device->PostNotify(sample, channel, kSoundFinished);
}
