/*
 * Answers questions about the machine's sound devices by asking the platform anew at each call and
 * keeping no result. One stateless instance is both handed out and installed, so either route
 * reaches the same object.
 */
#include "engine/media/MediaProbe.h"

#include "engine/stage/SystemProbes.h"
#include "platform/mmsystem/DirectSound.h"
#include "platform/mmsystem/Mci.h"
#include "platform/mmsystem/WaveOut.h"

namespace {

class TSoundMediaProbe final : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return waveOutGetNumDevs(); }
    UINT WaveOutCaps(UINT deviceId, TWaveOutCapsInfo& caps) override {
        WAVEOUTCAPS read;
        const MMRESULT result = waveOutGetDevCaps(deviceId, &read);
        // On an error the caller's caps stay untouched and the platform's own code is returned.
        if (result != MMSYSERR_NOERROR)
            return result;
        caps.productName = read.szPname;
        // Moves the major byte to the high word and keeps the minor byte in the low one: 0x0401
        // becomes 0x00040001.
        caps.driverVersion = (read.vDriverVersion >> 8) << 16 | (read.vDriverVersion & 0xFF);
        return kMMSysErrNoError;
    }
    // Whether the DirectSound library loads and makes an object for the default device (both are
    // let go again at once).
    bool DirectSoundAvailable() override {
        platform::DirectSoundModule* module = platform::LoadDirectSoundModule("DSound");
        if (!module)
            return false;
        bool made = false;
        if (auto create =
                reinterpret_cast<DirectSoundCreateProc>(platform::DirectSoundProcAddress(module, "DirectSoundCreate"))) {
            IDirectSound* device = nullptr;
            made = create(nullptr, &device, nullptr) == DS_OK && device;
            // Released before the module is freed, because the object's code lives in that
            // library.
            if (device)
                device->Release();
        }
        platform::FreeDirectSoundModule(module);
        return made;
    }
    // The video device answers for itself.
    bool MciCommand(const std::string& command, std::string& reply) override {
        // Room for 127 characters and the terminator.
        char answer[128] = {};
        if (mciSendString(command.c_str(), answer, sizeof answer, nullptr) != 0)
            return false;
        reply = answer;
        return true;
    }
};

TSoundMediaProbe gProbe;

} // namespace

TMediaProbe* SoundMediaProbe() { return &gProbe; }
TMediaProbe* InstallSoundMediaProbe() { return SetMediaProbe(&gProbe); }
