#pragma once
// The sound cache: one loaded entry per sound id, shared by everything that plays or measures the
// sound, purgeable by the low-memory purger while nobody holds a handle on it. Sounds are
// resources of type 'WAVE' (PCM WAVE images) or 'IMA ' (IMA ADPCM WAVE images, decoded once to
// PCM at the output format's sample width). Main thread only.

#include <cstdint>
#include <map>

#include "engine/foundation/Purger.h"
#include "engine/foundation/RefCounted.h"
#include "platform/mmsystem/WaveOut.h"

class TSoundChannel;

inline constexpr uint32_t kWaveSoundType = 'WAVE';
inline constexpr uint32_t kAdpcmSoundType = 'IMA ';

// A cached sound. Made by its loader, it enters the cache under its id and leaves it when deleted.
class TSoundCacheEntry : public TPurgeable {
public:
    explicit TSoundCacheEntry(int32_t id);
    ~TSoundCacheEntry() override;

    // Only while no handle exists.
    bool CanPurge(uint32_t requestBytes) const override;
    int32_t PurgeSize() const override { return 32; }
    // Nothing while handles exist; otherwise the entry unloads and deletes itself.
    void Purge() override;

    // Milliseconds of sound: data bytes × 1000 / rate, halved above 8 bits a sample; the channels
    // are not counted (0 for a rate of 0).
    virtual uint32_t GetDuration() = 0;
    // Plays the data on the channel with `clientValue` in the sample; 0 when the sound started.
    // The channel always takes the sample: when it fails, the channel's kSoundReleased report
    // releases whatever the client value stands for. Only when no sample could be made does the
    // entry delete the client handle itself.
    virtual int Play(TSoundChannel& channel, uintptr_t clientValue, bool queue, bool loop) = 0;

    int32_t Id() const { return mId; }
    int32_t HandleCount() const { return mHandleCount; }
    int32_t UseCount() const { return mUseCount; }

private:
    friend class TSoundHandle;
    int32_t mId;
    int32_t mHandleCount = 0;
    int32_t mUseCount = 0; // TSoundHandle::Lock nesting
};

// An entry whose bytes are a resource read whole into memory.
class TSoundResource : public TSoundCacheEntry {
public:
    // Reads (type, id) from the library list; CResourceException when no library holds it.
    TSoundResource(uint32_t type, int32_t id);
    ~TSoundResource() override;
    void Use() override;
    void Unuse() override;
    bool CanPurge(uint32_t requestBytes) const override;
    int32_t PurgeSize() const override;
    int Play(TSoundChannel& channel, uintptr_t clientValue, bool queue, bool loop) override;

    const uint8_t* Data() const;
    uint32_t Size() const;

protected:
    // Replaces the bytes (the ADPCM sound swaps its coded bytes for the decoded PCM).
    void ReplaceHolder(TMemoryHandle* holder);
    // The block a sample plays: the bytes themselves unless a sound keeps a whole image of them.
    virtual const uint8_t* PlayData() const { return Data(); }
    virtual uint32_t PlayDataSize() const { return Size(); }

private:
    TMemoryHandle* mHolder = nullptr;
};

// A PCM WAVE resource; plays its whole image. Once an output format is set, a sound in another
// format is converted to it when it loads (rate, channels and width), so every device can play it
// as it stands; a sound that is not 8- or 16-bit PCM in one or two channels is refused then
// (CResourceException).
class TWaveSound final : public TSoundResource {
public:
    explicit TWaveSound(int32_t id);
    uint32_t GetDuration() override;
};

// An IMA ADPCM resource, decoded at construction to PCM at gSoundFormat's sample width; plays
// the decoded RIFF image (devices mixing raw PCM skip to its data).
class TAdpcmSound final : public TSoundResource {
public:
    // CMemoryException when decoding runs out of memory, CResourceException for a damaged sound.
    explicit TAdpcmSound(int32_t id);
    ~TAdpcmSound() override;
    uint32_t GetDuration() override;
    const WAVEFORMATEX& Format() const { return mFormat; }

protected:
    // The whole decoded image, so devices that read the format from the image can play it too.
    const uint8_t* PlayData() const override { return mImage; }
    uint32_t PlayDataSize() const override { return mImageSize; }

private:
    uint8_t* mImage = nullptr; // the decoded RIFF image
    uint32_t mImageSize = 0;
    WAVEFORMATEX mFormat;
};

// A counted reference to an entry; while it lives the entry is neither purged nor flushed.
class TSoundHandle {
public:
    // The cached entry for the id, loaded when absent; CResourceException when no loader finds it.
    explicit TSoundHandle(int32_t id);
    TSoundHandle(const TSoundHandle&) = delete; // one handle, one count
    TSoundHandle& operator=(const TSoundHandle&) = delete;
    ~TSoundHandle();

    void Lock();
    void Unlock();
    // Lock then Unlock: loaded, cached, purgeable. Exceptions are swallowed.
    void Preload();
    TSoundCacheEntry& Entry() const { return *mEntry; }

private:
    TSoundCacheEntry* mEntry;
};

// Ordered by id (signed).
std::map<int32_t, TSoundCacheEntry*>& SoundCache();

void RegisterSoundLoader(uint32_t type, TSoundCacheEntry* (*loader)(uint32_t type, int32_t id));
// 'IMA ' then 'WAVE', once: where one library holds both for an id, the ADPCM one loads.
void RegisterSoundLoaders();
// The registered loader's entry for the id; CResourceException when none.
TSoundCacheEntry* LoadSoundResource(int32_t id);
// New entries, or null when construction throws.
TSoundCacheEntry* LoadWaveSound(uint32_t type, int32_t id);
TSoundCacheEntry* LoadAdpcmSound(uint32_t type, int32_t id);

// Deletes every entry without handles (a module ends).
void FlushSoundCache();
bool IsSoundCached(int32_t id);
// Loads the sound into the cache; exceptions (an id no library holds) are swallowed.
void PreloadSound(int32_t id);
// At exit, before the purger goes: deletes every entry without handles, so none is left in the
// purge list. Returns how many entries are still held.
int EmptySoundCache();
