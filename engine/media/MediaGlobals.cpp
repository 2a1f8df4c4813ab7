/*
 * Returns the media layer's shared state to its start values: the pool and the cached sounds are
 * destroyed, the plain globals are reassigned, and the WaveMix session is dropped without being
 * closed.
 */
#include "engine/media/MediaGlobals.h"

#include <vector>

#include "engine/media/DirectSoundDevice.h"
#include "engine/media/SimpleDevices.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/Video.h"

void ResetMediaGlobals() {
    ResetVideoGlobals();
    DestroySoundPool();
    ForgetSoundChannels();
    // Each entry's destructor erases its own map node, so the pointers are copied out first;
    // deleting during the walk would invalidate the iterator.
    std::vector<TSoundCacheEntry*> entries;
    for (const auto& [id, entry] : SoundCache())
        entries.push_back(entry);
    for (TSoundCacheEntry* entry : entries)
        delete entry;

    gSoundFormat = WAVEFORMATEX{};
    gWaveDeviceId = -1;
    gDirectSoundAllowed = 1;
    gSoundActive = 0;
    gOwnVolume = 0;
    gAppVolume = 0;
    gSavedSystemVolume = 0;
    gSkipToWaveData = 1;
    gFormatFromSample = 0;
    gNextPoolKey = 0;
    SetSoundLibraryProbe(nullptr);
    gSoundMixer = nullptr;
    ForgetWaveMixSession();
    ForgetDirectSoundLibrary();
}
