/*
 * Loads sounds from resources, fits them to the output format and shares one entry per id. A
 * TSoundHandle looks in the map first and turns to the registered loaders only when the id is
 * absent, so the loaders must be registered before the first load. The handle count decides
 * whether an entry may be purged or flushed, while the nested lock count brings its bytes into use
 * and lets them go. The output format matters at load time: an entry already cached is not
 * converted again when the format changes.
 */
#include "engine/media/SoundCache.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/WaveImage.h"

namespace {

// Holds plain pointers: entries add and remove themselves, and purging or flushing deletes them.
std::map<int32_t, TSoundCacheEntry*> gSoundCache;

// Milliseconds of data bytes at the rate, with two bytes a sample above 8 bits. The channels are
// not counted: a stereo sound reports twice its length (the output is mono, and sounds are
// converted to it when they load). Counted in 64 bits, so a long sound does not wrap.
uint32_t Duration(uint64_t dataBytes, uint32_t rate, uint16_t bitsPerSample) {
    if (!rate)
        return 0;
    // For example, 44100 bytes at 22050 samples a second give 2000, halved to 1000 ms for 16-bit
    // data. The result is capped at the largest 32-bit value.
    const uint64_t ms = dataBytes * 1000 / rate / (bitsPerSample > 8 ? 2 : 1);
    return ms > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(ms);
}

// Rate, channels and width as the output has them.
bool SameOutputShape(const WAVEFORMATEX& f) {
    return f.nChannels == gSoundFormat.nChannels && f.nSamplesPerSec == gSoundFormat.nSamplesPerSec &&
           f.wBitsPerSample == gSoundFormat.wBitsPerSample;
}

} // namespace

std::map<int32_t, TSoundCacheEntry*>& SoundCache() { return gSoundCache; }

// The entry is in the map before the derived constructor has run. If that one throws, this class's
// destructor takes it out again.
TSoundCacheEntry::TSoundCacheEntry(int32_t id) : TPurgeable(true), mId(id) {
    gSoundCache[id] = this;
    SetPriority(1);
}

TSoundCacheEntry::~TSoundCacheEntry() {
    const auto it = gSoundCache.find(mId);
    // The slot is erased only if it still points here; a later entry under the same id keeps its
    // place.
    if (it != gSoundCache.end() && it->second == this)
        gSoundCache.erase(it);
}

bool TSoundCacheEntry::CanPurge(uint32_t requestBytes) const { return mHandleCount == 0 && TPurgeable::CanPurge(requestBytes); }

void TSoundCacheEntry::Purge() {
    if (mHandleCount > 0)
        return;
    TPurgeable::Purge();
    // The entry is gone after this, so the caller must not touch it again.
    delete this;
}

TSoundResource::TSoundResource(uint32_t type, int32_t id) : TSoundCacheEntry(id) {
    const uint32_t size = ResourceSize(type, id);
    auto* block = new TMemoryBlock(size);
    mHolder = new TMemoryHandle(block);
    // When a constructor throws, its own destructor does not run, so the holder is freed here. The
    // guard has already been unwound by then, so the holder is unlocked before it is deleted.
    try {
        TLockGuard locked(mHolder);
        if (size)
            ReadResource(type, id, block->data, size);
    } catch (...) {
        delete mHolder;
        mHolder = nullptr;
        throw;
    }
}

TSoundResource::~TSoundResource() { delete mHolder; }

void TSoundResource::Use() {
    if (mHolder)
        mHolder->Lock();
    TSoundCacheEntry::Use();
}

void TSoundResource::Unuse() {
    if (mHolder)
        mHolder->Unlock();
    TSoundCacheEntry::Unuse();
}

// Both conditions must hold: no handle on the entry and no lock on its bytes, since a lock can be
// taken without a handle.
bool TSoundResource::CanPurge(uint32_t requestBytes) const {
    return TSoundCacheEntry::CanPurge(requestBytes) && (!mHolder || mHolder->IsUnlocked());
}

int32_t TSoundResource::PurgeSize() const { return mHolder ? int32_t(mHolder->Size()) + 32 : 32; }

const uint8_t* TSoundResource::Data() const { return mHolder ? static_cast<const uint8_t*>(mHolder->Data()) : nullptr; }
uint32_t TSoundResource::Size() const { return mHolder ? mHolder->Size() : 0; }

// Takes ownership of the new holder; null leaves the entry without bytes, with Data() null and
// Size() 0. The old bytes go first, so the new holder must not point into them.
void TSoundResource::ReplaceHolder(TMemoryHandle* holder) {
    delete mHolder;
    mHolder = holder;
}

int TSoundResource::Play(TSoundChannel& channel, uintptr_t clientValue, bool queue, bool loop) {
    TWaveSample* sample = nullptr;
    {
        TLockGuard locked(mHolder);
        try {
            sample = new TWaveSample(PlayData(), PlayDataSize(), false, clientValue);
        } catch (const std::bad_alloc&) {
            sample = nullptr;
        }
    }
    if (!sample) {
        // With no sample to carry the client value, nobody else would release it. The value must
        // therefore be a TSoundHandle pointer or zero.
        delete reinterpret_cast<TSoundHandle*>(clientValue);
        return kSoundCannotCreate;
    }
    const int flags = (queue ? kPlayQueue : 0) | (loop ? kPlayLoop : 0);
    return channel.Play(sample, flags) == kSoundOk ? 0 : 1;
}

// Checks and converts the image while it is locked, then swaps the holder once the lock is gone.
// An image already in the output's shape keeps its original bytes.
TWaveSound::TWaveSound(int32_t id) : TSoundResource(kWaveSoundType, id) {
    if (gSoundFormat.wFormatTag == 0)
        return; // no output format yet: nothing to convert to
    std::vector<uint8_t> converted;
    // Only noted inside the block and thrown after it, because ReplaceHolder deletes the very
    // holder the guard keeps locked.
    bool refused = false;
    {
        TLockGuard used(this);
        platform::WaveImage image;
        if (!platform::ParseWaveImage(Data(), Size(), image))
            return; // no readable format: the devices play only a "data" chunk they find
        const WAVEFORMATEX& f = image.format;
        // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4
        // bytes.
        refused = !platform::IsPlayablePcm(f) || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8;
        if (!refused && !SameOutputShape(f)) {
            const std::vector<uint8_t> pcm = platform::ConvertPcm(image.data, image.dataSize, f, gSoundFormat);
            converted = platform::MakeWaveImage(gSoundFormat, pcm.data(), pcm.size());
        }
    }
    if (refused) {
        ReplaceHolder(nullptr);
        throw CResourceException("sound " + std::to_string(id) + " is not PCM the output can play");
    }
    if (converted.empty())
        return;
    auto* block = new TMemoryBlock(uint32_t(converted.size()));
    std::memcpy(block->data, converted.data(), converted.size());
    ReplaceHolder(new TMemoryHandle(block));
}

// Measures only the "data" chunk, not the whole image; an unreadable format or a missing chunk
// gives 0.
uint32_t TWaveSound::GetDuration() {
    TLockGuard used(this);
    WAVEFORMATEX format;
    if (ReadWaveFormatFromMemory(format, Data(), Size()) != 0)
        return 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    if (FindWaveData(Data(), Size(), &data, &dataSize) != 0)
        return 0;
    return Duration(dataSize, format.nSamplesPerSec, format.wBitsPerSample);
}

TAdpcmSound::TAdpcmSound(int32_t id) : TSoundResource(kAdpcmSoundType, id) {
    // The output format's sample width; before one is set, the default format's (16 bits).
    WAVEFORMATEX target = gSoundFormat;
    if (target.wFormatTag == 0)
        target.wBitsPerSample = 16;
    TAdpcmWave wave(false);
    const int result = wave.Read(Data(), Size(), target);
    if (result != 0) {
        ReplaceHolder(nullptr);
        if (result == kSoundCannotCreate)
            throw CMemoryException();
        throw CResourceException("damaged IMA ADPCM sound");
    }
    // The entry owns the decoded image from here on and frees it in its destructor.
    mImage = wave.Output();
    mImageSize = wave.OutputSize();
    mFormat = wave.Format();
    uint8_t* pcm = wave.Pcm();
    uint32_t pcmSize = wave.PcmSize();
    if (gSoundFormat.wFormatTag != 0 && !SameOutputShape(mFormat)) {
        // The decoded sound keeps its own rate and channels: brought to the output's here.
        std::vector<uint8_t> converted;
        size_t outBytes = 0;
        try {
            const std::vector<uint8_t> out = platform::ConvertPcm(pcm, pcmSize, mFormat, gSoundFormat);
            converted = platform::MakeWaveImage(gSoundFormat, out.data(), out.size());
            outBytes = out.size();
        } catch (const std::bad_alloc&) {
            // The destructor will not run after this throw, so the image is freed by hand.
            delete[] mImage;
            mImage = nullptr;
            throw CMemoryException();
        }
        delete[] mImage;
        mImage = new uint8_t[converted.size()];
        std::memcpy(mImage, converted.data(), converted.size());
        mImageSize = uint32_t(converted.size());
        mFormat = gSoundFormat;
        // Skips the 44-byte header of a plain PCM WAVE image, so the holder covers samples alone.
        pcm = mImage + 44;
        pcmSize = uint32_t(outBytes);
    }
    auto* block = new TMemoryBlock(0);
    block->data = pcm;
    block->size = pcmSize;
    // The block is only a view into mImage. Marking it as not owning its bytes keeps them from
    // being freed twice.
    block->ownsBytes = 0;
    ReplaceHolder(new TMemoryHandle(block));
}

TAdpcmSound::~TAdpcmSound() {
    ReplaceHolder(nullptr); // the holder points into the image
    delete[] mImage;
}

uint32_t TAdpcmSound::GetDuration() {
    TLockGuard used(this);
    // Size() counts PCM bytes alone here, so no header has to be searched.
    return Duration(Size(), mFormat.nSamplesPerSec, mFormat.wBitsPerSample);
}

TSoundHandle::TSoundHandle(int32_t id) {
    const auto it = gSoundCache.find(id);
    mEntry = it != gSoundCache.end() ? it->second : LoadSoundResource(id);
    // Only the first handle places the purge hold, and the destructor of the last one lifts it.
    if (mEntry->mHandleCount++ == 0)
        mEntry->PurgeHold();
    mEntry->Touch();
}

TSoundHandle::~TSoundHandle() {
    if (--mEntry->mHandleCount == 0)
        mEntry->PurgeRelease();
}

// The count lives in the entry, so locks from different handles nest together. It rises only after
// Use returns; if Use throws, the entry does not count as locked.
void TSoundHandle::Lock() {
    if (mEntry->mUseCount == 0)
        mEntry->Use();
    ++mEntry->mUseCount;
}

// Each call must match an earlier Lock; the last one lets the bytes go.
void TSoundHandle::Unlock() {
    if (mEntry->mUseCount == 1)
        mEntry->Unuse();
    --mEntry->mUseCount;
}

void TSoundHandle::Preload() {
    try {
        Lock();
        Unlock();
    } catch (...) {}
}

void RegisterSoundLoader(uint32_t type, TSoundCacheEntry* (*loader)(uint32_t type, int32_t id)) {
    gSoundLoaders.Register(type, loader);
}

void RegisterSoundLoaders() {
    // Both types are registered together, so finding one is enough to make a repeated call do
    // nothing.
    if (gSoundLoaders.HasType(kAdpcmSoundType))
        return;
    RegisterSoundLoader(kAdpcmSoundType, &LoadAdpcmSound);
    RegisterSoundLoader(kWaveSoundType, &LoadWaveSound);
}

TSoundCacheEntry* LoadSoundResource(int32_t id) {
    TSoundCacheEntry* entry = gSoundLoaders.Find(id);
    if (!entry)
        throw CResourceException("no sound " + std::to_string(id));
    return entry;
}

// A failure of any kind becomes null, and the half-built entry has already left the cache by then.
TSoundCacheEntry* LoadWaveSound(uint32_t, int32_t id) {
    try {
        return new TWaveSound(id);
    } catch (...) {
        return nullptr;
    }
}

TSoundCacheEntry* LoadAdpcmSound(uint32_t, int32_t id) {
    try {
        return new TAdpcmSound(id);
    } catch (...) {
        return nullptr;
    }
}

void FlushSoundCache() {
    // Collected first, because deleting an entry erases its map node and would break the walk.
    std::vector<TSoundCacheEntry*> unheld;
    for (const auto& [id, entry] : gSoundCache)
        if (entry->HandleCount() == 0)
            unheld.push_back(entry);
    for (TSoundCacheEntry* entry : unheld)
        delete entry;
}

bool IsSoundCached(int32_t id) { return gSoundCache.count(id) != 0; }

void PreloadSound(int32_t id) {
    try {
        // The handle lasts only for this block; afterwards the entry stays cached but may be
        // purged.
        TSoundHandle handle(id);
        handle.Preload();
    } catch (...) {}
}

int EmptySoundCache() {
    FlushSoundCache();
    return int(gSoundCache.size());
}
