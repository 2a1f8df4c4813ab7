/*
 * Forwards the application's sound calls either to the device itself or to the sound layer's own
 * functions for channels, activation and closing, and stores nothing between them.
 */
#include "engine/media/AppSoundService.h"

#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"

namespace {

class TMediaSoundService final : public TAppSoundService {
public:
    void HandToChannels(CSoundDevice* device) override { SetChanneledSoundDevice(device); }
    uint32_t LastServiceTime(const CSoundDevice* device) override { return device->LastServiceTime(); }
    void Service(CSoundDevice* device) override { device->Service(); }
    void Activate(CSoundDevice* device, int active) override { ActivateSound(device, active); }
    void Close(CSoundDevice** device) override { CloseSoundDevice(device); }
};

} // namespace

TAppSoundService& MediaSoundService() {
    // Built on the first call and kept until the program ends.
    static TMediaSoundService service;
    return service;
}
