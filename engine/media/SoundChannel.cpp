/*
 * Keeps a registry from channel numbers to the objects that own them, and a pool that lends a few
 * players to callers by key. Device reports enter through ChannelNotifyProc and reach the
 * registered object's OnNotify, where a player frees its sound handle. The device must be set and
 * the channel count given before a channel object is built, and the objects must be gone before
 * the count changes. A ticket owns a pool slot just as long as their keys are equal, so giving the
 * slot a new key is how ownership ends.
 */
#include "engine/media/SoundChannel.h"
#include "platform/base/TestChannel.h"

#include <algorithm>

#include "engine/media/SoundCache.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

CSoundDevice* gChanneledSoundDevice = nullptr;
// Tickets and slots draw their keys from this one counter, so a new ticket does not match a slot
// until AcquirePoolChannel writes the same key into both.
int32_t gNextPoolKey = 0;

namespace {

// Indexed by channel number; null marks a free number. The pointers are not owned here.
std::vector<TSoundChannel*> gSoundChannels;
std::vector<TSoundPoolSlot> gSoundPool;

// The signed difference keeps the order right when the millisecond clock wraps: a = 0xFFFFFFF0 and
// b = 0x10 give -32, so a is the earlier. It holds while the two times lie less than 2^31 ms,
// about 24 days, apart.
bool UsedBefore(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

} // namespace

void SetChanneledSoundDevice(CSoundDevice* device) {
    gChanneledSoundDevice = device;
    if (device)
        device->SetNotifyProc(&ChannelNotifyProc);
}

void ChannelNotifyProc(TSoundSample* sample, int channel, int code) {
    const int count = int(gSoundChannels.size());
    int first = 0, last = 0;
    CSoundDevice::ChannelRange(channel, count, first, last);
    // A channel of -1 gives first = last = -1; first is raised to 0, and the loop does not run.
    // The test against count drops numbers beyond the registry.
    for (int i = std::max(first, 0); i <= last && i < count; ++i)
        if (gSoundChannels[size_t(i)])
            gSoundChannels[size_t(i)]->OnNotify(sample, code);
}

void SetDeviceChannelCount(int n) {
    if (!gChanneledSoundDevice || n < 0)
        throw CUserException("no sound device for the channels");
    // Assigning the registry anew would drop the entries of living objects, which would then get
    // no more reports.
    if (std::any_of(gSoundChannels.begin(), gSoundChannels.end(), [](TSoundChannel* c) { return c != nullptr; }))
        throw CUserException("sound channels exist");
    int max = 0;
    // The maximum itself is not used; the call only makes sure that the device can answer. The
    // registry gets n entries even when the device's maximum is lower, matching the count the
    // device keeps.
    if (gChanneledSoundDevice->GetMaxChannels(max) != kSoundOk || gChanneledSoundDevice->SetChannelCount(n) != kSoundOk)
        throw CUserException("the sound device refused the channel count");
    gSoundChannels.assign(size_t(n), nullptr);
}

void SetSoundChannelCount(int n) { SetDeviceChannelCount(n); }

const std::vector<TSoundChannel*>& SoundChannels() { return gSoundChannels; }

TSoundChannel::TSoundChannel() {
    if (!gChanneledSoundDevice || gSoundChannels.empty())
        throw CUserException("no sound channels");
    // With 8 free channels the first object gets 7, the next 6. When the constructor throws,
    // nothing has been registered, so there is nothing to undo.
    for (int i = int(gSoundChannels.size()) - 1; i >= 0; --i) {
        if (!gSoundChannels[size_t(i)]) {
            gSoundChannels[size_t(i)] = this;
            mNumber = i;
            return;
        }
    }
    throw CUserException("every sound channel is taken");
}

TSoundChannel::~TSoundChannel() {
    if (mNumber < 0)
        return;
    // The device goes first, while the number is still taken, so a new object cannot claim a
    // channel that is still sounding.
    if (gChanneledSoundDevice)
        gChanneledSoundDevice->Stop(mNumber);
    // The registry may have been cleared or resized since construction, so the entry is freed only
    // if it still points here.
    if (size_t(mNumber) < gSoundChannels.size() && gSoundChannels[size_t(mNumber)] == this)
        gSoundChannels[size_t(mNumber)] = nullptr;
}

int TSoundChannel::IsPlaying() {
    if (!gChanneledSoundDevice || mNumber < 0)
        return 0;
    return gChanneledSoundDevice->IsPlaying(mNumber);
}

int TSoundChannel::Play(TSoundSample* sample, int flags) {
    if (!gChanneledSoundDevice || mNumber < 0) {
        if (sample) {
            // The report comes before the delete because OnNotify reads the client value out of
            // the sample.
            OnNotify(sample, kSoundReleased);
            delete sample;
        }
        return kSoundBadArgument;
    }
    return gChanneledSoundDevice->Play(sample, mNumber, flags);
}

int TSoundChannel::Stop() {
    if (!gChanneledSoundDevice)
        return kSoundOk;
    if (mNumber < 0)
        return mNumber;
    return gChanneledSoundDevice->Stop(mNumber);
}

TSoundPlayer::TSoundPlayer() { RegisterSoundLoaders(); }

// Stops here although the base destructor stops too: by then the virtual call reaches the base's
// empty OnNotify, and the handles of samples released by that stop would not be deleted.
TSoundPlayer::~TSoundPlayer() { Stop(); }

void TSoundPlayer::OnNotify(TSoundSample* sample, int code) {
    if (code != kSoundReleased || !sample)
        return;
    delete reinterpret_cast<TSoundHandle*>(sample->ClientValue());
    // Zeroing the value makes a second release report harmless, since deleting null does nothing.
    sample->SetClientValue(0);
}

int TSoundPlayer::PlaySoundId(int32_t id, bool loop) {
    try {
        auto* handle = new TSoundHandle(id);
        // The handle's address travels as the client value that OnNotify later turns back into a
        // pointer. Play returns 0 for success, which becomes 1 here.
        const int started = handle->Entry().Play(*this, reinterpret_cast<uintptr_t>(handle), true, loop) == 0 ? 1 : 0;
        platform::DebugPrintOn(platform::TraceChannel::Sound, "sound %d %s on channel %d\n", int(id),
                               started ? "plays" : "does not play", Number());
        if (started)
            platform::TestSay("sound %d on %d", int(id), Number());
        return started;
    } catch (const CException&) {
        return 0;
    }
}

TSoundPoolTicket NewPoolTicket() { return TSoundPoolTicket{gNextPoolKey++}; }

int CreateSoundPool(int n) {
    if (n < 0)
        throw CUserException("negative sound pool size");
    if (n == int(gSoundPool.size()))
        return n;
    // A different size rebuilds the whole pool, which ends the ownership of earlier tickets. The
    // old players go first so that their channel numbers are free for the new ones.
    DestroySoundPool();
    for (int i = 0; i < n; ++i) {
        TSoundPlayer* player = nullptr;
        try {
            player = new TSoundPlayer;
        } catch (const CException&) {
            // Players made so far are kept: asking for 8 with 5 numbers free gives a pool of 5.
            break;
        }
        gSoundPool.push_back({gNextPoolKey++, timeGetTime(), player});
    }
    return int(gSoundPool.size());
}

void DestroySoundPool() {
    for (TSoundPoolSlot& slot : gSoundPool)
        delete slot.player;
    gSoundPool.clear();
}

const std::vector<TSoundPoolSlot>& SoundPool() { return gSoundPool; }

int PlayPoolSound(int32_t id) {
    // The ticket dies with this call, so the caller cannot query or silence this sound by key
    // afterwards.
    TSoundPoolTicket ticket = NewPoolTicket();
    return PlayPoolSoundFor(ticket, id, false);
}

int PlayPoolSoundFor(TSoundPoolTicket& ticket, int32_t id, bool loop) {
    // May rewrite the ticket's key, so the caller has to keep the ticket for its next call.
    TSoundPlayer* player = AcquirePoolChannel(ticket);
    return player && player->PlaySoundId(id, loop) ? 1 : 0;
}

int IsPoolSoundPlaying(const TSoundPoolTicket& ticket) {
    // The lookup also renews the slot's last use, so asking about a sound makes its channel less
    // likely to be taken over.
    TSoundPlayer* player = FindPoolChannel(ticket.key, false);
    return player && player->IsPlaying() ? 1 : 0;
}

void SilencePoolSound(const TSoundPoolTicket& ticket) {
    // Rekeying ends the ticket's ownership, so its next sound has to acquire a channel again.
    TSoundPlayer* player = FindPoolChannel(ticket.key, true);
    platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Silence channel %d\n", player ? player->Number() : -1);
    if (player) {
        platform::TestSay("sound silenced on %d", player->Number()); // whether it still played or not
        player->Stop();
    }
}

void StopAllPoolSounds() {
    for (TSoundPoolSlot& slot : gSoundPool)
        if (slot.player)
            slot.player->Stop();
}

TSoundPlayer* FindPoolChannel(int32_t key, bool rekey) {
    for (TSoundPoolSlot& slot : gSoundPool) {
        if (slot.key != key)
            continue;
        slot.lastUse = timeGetTime();
        if (rekey) {
            slot.key = gNextPoolKey++;
            platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Silencing shared channel %d\n",
                                   slot.player ? slot.player->Number() : -1);
        }
        return slot.player;
    }
    if (rekey)
        platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Silencing already reassigned channel\n");
    return nullptr;
}

TSoundPlayer* AcquirePoolChannel(TSoundPoolTicket& ticket) {
    // The owner gets its channel back whether or not it still plays, and without a Stop, so its
    // next sound can queue behind the previous one.
    if (TSoundPlayer* owned = FindPoolChannel(ticket.key, false))
        return owned;
    TSoundPoolSlot* oldest = nullptr;
    TSoundPoolSlot* idle = nullptr;
    for (TSoundPoolSlot& slot : gSoundPool) {
        if (!slot.player)
            continue;
        // The strict comparison keeps the earlier slot on a tie. With last uses 100, 300 and 200
        // and all playing, the slot at 100 is taken.
        if (!oldest || UsedBefore(slot.lastUse, oldest->lastUse))
            oldest = &slot;
        if (!slot.player->IsPlaying()) {
            // Each idle slot is rekeyed, not just the chosen one, so earlier owners lose channels
            // that have fallen silent as soon as another ticket has to search.
            slot.key = gNextPoolKey++;
            if (!idle || UsedBefore(slot.lastUse, idle->lastUse))
                idle = &slot;
        }
    }
    TSoundPoolSlot* chosen = idle ? idle : oldest;
    if (!chosen) {
        platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Unable to find a shared channel\n");
        return nullptr;
    }
    if (idle)
        platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Using pool channel %d\n", chosen->player->Number());
    else
        platform::DebugPrintOn(platform::TraceChannel::Sound, "--->Stealing pool channel %d\n", chosen->player->Number());
    // The same new key goes into ticket and slot; the former owner's key no longer matches, so it
    // cannot silence the new owner's sound.
    ticket.key = gNextPoolKey++;
    chosen->key = ticket.key;
    chosen->lastUse = timeGetTime();
    chosen->player->Stop();
    return chosen->player;
}

void ForgetSoundChannels() {
    gSoundChannels.clear();
    gChanneledSoundDevice = nullptr;
}
