#pragma once
// What the engine application asks of the sound layer. The application holds the program's sound
// device and services it, but the device and the channel layer live above the stage; the sound
// layer (or the program) installs this service so the application can reach them. Without one the
// application keeps the device pointer and does nothing with it. Main thread only.

#include <cstdint>

#include "platform/base/Seam.h"

class CSoundDevice; // the sound layer's device; the stage only holds and hands it on

class TAppSoundService {
public:
    virtual ~TAppSoundService() = default;
    // Makes the device (null: none) the one the channel layer plays through.
    virtual void HandToChannels(CSoundDevice* device) = 0;
    // The timeGetTime stamp of the device's last service.
    virtual uint32_t LastServiceTime(const CSoundDevice* device) = 0;
    // Delivers the device's pending reports and releases finished sounds.
    virtual void Service(CSoundDevice* device) = 0;
    // The application became active (1) or inactive (0); the device is null while none is open.
    virtual void Activate(CSoundDevice* device, int active) = 0;
    // Closes and deletes the device; *device becomes null.
    virtual void Close(CSoundDevice** device) = 0;
};

// Installs the service (not owned; null: none) and returns the previous one.
TAppSoundService* SetAppSoundService(TAppSoundService* service);
TAppSoundService* AppSoundService();
using ScopedAppSoundService = platform::ScopedSeam<&SetAppSoundService>;
