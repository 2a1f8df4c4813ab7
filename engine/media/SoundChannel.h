#pragma once
// Sound channels, players and the channel pool. A TSoundChannel owns one channel number of the
// channel layer's device and receives the device's reports for it; a TSoundPlayer plays cached
// sounds by id. The pool hands a few shared players to game objects by ticket: an object's next
// sound follows its previous one on the same channel while it still owns it; idle channels are
// shared, and when all play the least recently used is taken over. Main thread only.

#include <cstdint>
#include <vector>

class CSoundDevice;
class TSoundSample;

extern CSoundDevice* gChanneledSoundDevice;

// Makes the device (or none) the channel layer's and installs ChannelNotifyProc on it.
void SetChanneledSoundDevice(CSoundDevice* device);
// Routes a device report to the channel objects the channel stands for (-2: all); a channel
// outside the registry is ignored.
void ChannelNotifyProc(TSoundSample* sample, int channel, int code);
// Gives the device n channels and sizes the registry to n, all free. CUserException without a
// device, when the device refuses, for n < 0, or while channel objects exist.
void SetDeviceChannelCount(int n);
void SetSoundChannelCount(int n);
// The registry: the channel object owning each number, or null.
const std::vector<class TSoundChannel*>& SoundChannels();

class TSoundChannel {
public:
    // Takes the highest free number (searching from the top, stopping at the first free one).
    // CUserException without a device, without channels, or with none free.
    TSoundChannel();
    TSoundChannel(const TSoundChannel&) = delete; // registered by address
    TSoundChannel& operator=(const TSoundChannel&) = delete;
    // Stops the channel and frees its number.
    virtual ~TSoundChannel();

    virtual int IsPlaying();
    virtual void OnNotify(TSoundSample* /*sample*/, int /*code*/) {}

    // The device's Play on this channel. The channel always takes the sample: without a device or
    // number it is reported kSoundReleased here, deleted, and kSoundBadArgument returned.
    int Play(TSoundSample* sample, int flags);
    int Stop();
    int Number() const { return mNumber; }

private:
    friend void SetDeviceChannelCount(int n);
    int mNumber = -1;
};

class TSoundPlayer : public TSoundChannel {
public:
    // The first player registers the sound loaders.
    TSoundPlayer();
    ~TSoundPlayer() override;
    // kSoundReleased releases the sound handle kept in the sample.
    void OnNotify(TSoundSample* sample, int code) override;
    // 1 when the sound started, queued behind what the channel plays; 0 otherwise (an id that no
    // library holds included).
    int PlaySoundId(int32_t id, bool loop);
};

// An owner key for a pool channel.
struct TSoundPoolTicket {
    int32_t key;
};
extern int32_t gNextPoolKey;
TSoundPoolTicket NewPoolTicket();

struct TSoundPoolSlot {
    int32_t key;
    uint32_t lastUse;
    TSoundPlayer* player;
};

// Makes a pool of n players (nothing when it has n already); 0 destroys the pool; a negative n
// throws CUserException. Stops growing at the first player that cannot be made. The pool's size.
int CreateSoundPool(int n);
void DestroySoundPool();
const std::vector<TSoundPoolSlot>& SoundPool();
int PlayPoolSound(int32_t id);
int PlayPoolSoundFor(TSoundPoolTicket& ticket, int32_t id, bool loop);
int IsPoolSoundPlaying(const TSoundPoolTicket& ticket);
void SilencePoolSound(const TSoundPoolTicket& ticket);
void StopAllPoolSounds();
TSoundPlayer* FindPoolChannel(int32_t key, bool rekey);
TSoundPlayer* AcquirePoolChannel(TSoundPoolTicket& ticket);

// Forgets the registry and the device without touching either (the layer's reset; channel objects
// must be gone).
void ForgetSoundChannels();
