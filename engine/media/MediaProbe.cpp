#include "engine/media/MediaProbe.h"

#include "engine/stage/SystemProbes.h"
#include "platform/mmsystem/WaveOut.h"

namespace {

class TSoundMediaProbe final : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return waveOutGetNumDevs(); }
    UINT WaveOutCaps(UINT deviceId, TWaveOutCapsInfo& caps) override {
        WAVEOUTCAPS read;
        const MMRESULT result = waveOutGetDevCaps(deviceId, &read);
        if (result != MMSYSERR_NOERROR)
            return result;
        caps.productName = read.szPname;
        caps.driverVersion = (read.vDriverVersion >> 8) << 16 | (read.vDriverVersion & 0xFF);
        return kMMSysErrNoError;
    }
    // No DirectSound device exists in this layer.
    bool DirectSoundAvailable() override { return false; }
    // The video player answers as the probes' own (video playback lives elsewhere).
    bool MciCommand(const std::string& command, std::string& reply) override {
        if (command == "capability avivideo can play wait") {
            reply = "true";
            return true;
        }
        return false;
    }
};

TSoundMediaProbe gProbe;

} // namespace

TMediaProbe* SoundMediaProbe() { return &gProbe; }
TMediaProbe* InstallSoundMediaProbe() { return SetMediaProbe(&gProbe); }
