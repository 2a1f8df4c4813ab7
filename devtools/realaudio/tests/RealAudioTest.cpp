// The sound layer over the real audio output: SDL's audio device (its disk driver, which plays in
// real time on SDL's own thread and writes what it plays to a file), the multimedia timer on its
// own thread, and the main thread servicing the device as the program does. Every device the
// "Sound SAL" setting can force is heard, the application volume scales what comes out, a stop
// silences at once, and every report reaches the channel objects on the main thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "engine/media/MediaProbe.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "engine/stage/SystemProbes.h"
#include "platform/backends/sdl/SdlAudio.h"
#include "platform/base/HostFiles.h"
#include "platform/base/TestChannel.h"
#include "platform/mmsystem/Timer.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/testing/RealTime.h"

namespace {

constexpr uint32_t kRate = 22050;

// A rising tone of `ms` milliseconds, 22,050 Hz mono 16-bit, loud enough to be found anywhere.
std::vector<int16_t> Chirp(uint32_t ms) {
    std::vector<int16_t> samples(kRate * ms / 1000);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        phase += 2 * M_PI * (300.0 + 1500.0 * double(i) / double(samples.size())) / kRate;
        samples[i] = int16_t(std::lround(12000 * std::sin(phase)));
    }
    samples[0] = 12000; // the first sample is not silence: it marks where the sound begins
    return samples;
}

std::vector<uint8_t> WaveImage(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> data;
    for (int16_t v : samples) {
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t((uint16_t(v) >> 8) & 0xFF));
    }
    return wave_fixtures::PcmWave(1, kRate, 16, data);
}

// The left channel of what the disk driver wrote (the output is stereo whatever plays).
std::vector<int16_t> OutputSamples(const std::string& file) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile(file);
    std::vector<int16_t> out;
    const size_t frame = platform::kSdlAudioFormat.BytesPerFrame();
    for (size_t i = 0; i + frame <= bytes.size(); i += frame)
        out.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    return out;
}

// Where the sound's first 64 samples stand to the letter in the output from `from` on, or npos.
size_t FindExactly(const std::vector<int16_t>& out, const std::vector<int16_t>& sound, size_t from) {
    for (size_t i = from; i + sound.size() <= out.size(); ++i)
        if (std::equal(sound.begin(), sound.begin() + 64, out.begin() + ptrdiff_t(i)))
            return i;
    return std::string::npos;
}

struct Heard {
    bool found = false;
    double correlation = 0; // normalised, 1 for the very samples
    double gain = 0;        // output level over the sound's own
    size_t soundingSamples = 0;
};

// Where the output stops being silent is where the sound began (nothing else plays): the sound is
// compared with the output from there.
Heard Find(const std::vector<int16_t>& out, const std::vector<int16_t>& sound) {
    Heard heard;
    const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
    if (first == out.end())
        return heard;
    const auto last = std::find_if(out.rbegin(), out.rend(), [](int16_t v) { return v != 0; });
    heard.soundingSamples = size_t(out.rend() - last) - size_t(first - out.begin());
    const size_t at = size_t(first - out.begin());
    const size_t n = std::min(sound.size(), out.size() - at);
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
        xy += double(out[at + i]) * sound[i];
        xx += double(out[at + i]) * out[at + i];
        yy += double(sound[i]) * sound[i];
    }
    for (size_t i = n; i < sound.size(); ++i)
        yy += double(sound[i]) * sound[i]; // a sound cut short correlates less
    heard.found = xx > 0 && yy > 0;
    heard.correlation = heard.found ? xy / std::sqrt(xx * yy) : 0;
    heard.gain = heard.found ? xy / yy : 0;
    return heard;
}

// A channel that notes each report and whether it came on the main thread.
class NotedChannel final : public TSoundChannel {
public:
    explicit NotedChannel(uint64_t mainThread) : mMainThread(mainThread) {}
    void OnNotify(TSoundSample*, int code) override {
        codes.push_back(code);
        offMainThread += platform::CurrentThreadToken() != mMainThread ? 1 : 0;
    }
    bool Has(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<int> codes;
    int offMainThread = 0;

private:
    uint64_t mMainThread;
};

// The program's sound start-up over SDL's disk audio, with real threads.
class RealAudio : public testing::Test {
protected:
    void SetUp() override {
        folder = platform::MakeHostTempDirectory("tsq-real-audio");
        file = folder + "/audio.raw";
        std::string why;
        ASSERT_TRUE(platform::InstallSdlDiskAudio(file, &why)) << why;
        platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Threads);
        InstallSoundMediaProbe();
        SetSoundFormat(nullptr, 1, int(kRate), 16);
        gSkipToWaveData = 0;
        gFormatFromSample = 0;
        gSoundActive = 1;
    }
    void TearDown() override {
        Close();
        platform::RemoveSdlAudio();
        platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Manual);
        platform::RemoveHostTree(folder);
    }
    void Open(const TSoundDeviceClass& deviceClass) {
        ASSERT_EQ(CreateSoundDevice(&deviceClass, &device), kSoundOk) << deviceClass.name;
        SetChanneledSoundDevice(device);
        SetSoundChannelCount(8);
    }
    void Close() {
        if (!device)
            return;
        SetChanneledSoundDevice(nullptr);
        EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    }
    // Services the device from the main thread, as the program's idle loop does, until `done` or
    // the time is up; then lets the output's last blocks reach the file.
    template <class Done>
    bool ServiceUntil(Done done, uint32_t ms) {
        const uint64_t end = platform::RealMs() + ms;
        while (!done() && platform::RealMs() < end) {
            device->Service();
            platform::WaitRealMs(10);
        }
        return done();
    }
    // Closes the device and the output (the driver closes its file) and reads what was played.
    std::vector<int16_t> Played() {
        ServiceUntil([] { return false; }, 400); // the mixer's queued buffers and SDL's own buffer
        Close();
        platform::RemoveSdlAudio();
        return OutputSamples(file);
    }

    std::string folder, file;
    CSoundDevice* device = nullptr;
    const uint64_t mainThread = platform::CurrentThreadToken();
};

class RealAudioEndToEnd : public RealAudio, public testing::WithParamInterface<int> {};

TEST_P(RealAudioEndToEnd, EveryDeviceIsHeardAndReportsOnTheMainThread) {
    const TSoundDeviceClass& deviceClass = *SoundDeviceClassForSetting(GetParam());
    Open(deviceClass);
    ASSERT_TRUE(device);
    // The application loses and regains activation first: the output is given up and taken again.
    ActivateSound(device, 0);
    ActivateSound(device, 1);
    const std::vector<int16_t> sound = Chirp(300);
    // The channel outlives the device: its end would stop the sound (WaveMix reports a sound
    // finished as soon as it is handed over).
    NotedChannel channel(mainThread);
    ASSERT_EQ(channel.Play(new test_devices::CountedSampleWithData(WaveImage(sound)), 0), kSoundOk);
    EXPECT_TRUE(ServiceUntil([&] { return channel.Has(kSoundFinished); }, 5000)) << deviceClass.name;
    EXPECT_TRUE(channel.Has(kSoundStarted)) << deviceClass.name;
    EXPECT_TRUE(channel.Has(kSoundReleased)) << deviceClass.name;
    // The single-sound device stops its sound at the time its length gives from the moment it was
    // handed over, when up to one device buffer (23 ms) of it may still be on its way out: that
    // much of the end may be cut.
    const size_t cut = &deviceClass == &kMCISoundClass ? kRate * 25 / 1000 : 0;
    const Heard heard = Find(Played(), std::vector<int16_t>(sound.begin(), sound.end() - cut));
    EXPECT_EQ(channel.offMainThread, 0) << deviceClass.name << ": reports off the main thread";
    ASSERT_TRUE(heard.found) << deviceClass.name << " wrote only silence";
    EXPECT_GT(heard.correlation, 0.99) << deviceClass.name;
    EXPECT_NEAR(heard.gain, 1.0, 0.02) << deviceClass.name;
}

// A looping sound goes round until its channel is stopped, on every device that loops (the
// mixer's device plays a looping sound once).
class RealAudioLoopEndToEnd : public RealAudio, public testing::WithParamInterface<int> {};

TEST_P(RealAudioLoopEndToEnd, ALoopingSoundRepeatsUntilStopped) {
    const TSoundDeviceClass& deviceClass = *SoundDeviceClassForSetting(GetParam());
    Open(deviceClass);
    const std::vector<int16_t> sound = Chirp(100);
    NotedChannel channel(mainThread);
    ASSERT_EQ(channel.Play(new test_devices::CountedSampleWithData(WaveImage(sound)), kPlayLoop), kSoundOk);
    ServiceUntil([] { return false; }, 600);
    channel.Stop();
    const std::vector<int16_t> out = Played();
    // Each round begins with the sound's marked first sample.
    int rounds = 0;
    for (size_t i = 0; i + sound.size() <= out.size(); ++i)
        if (std::equal(sound.begin(), sound.begin() + 64, out.begin() + ptrdiff_t(i))) {
            ++rounds;
            i += sound.size() - 1;
        }
    EXPECT_GE(rounds, 4) << deviceClass.name << ": 600 ms of a 100 ms sound";
    EXPECT_LE(rounds, 12) << deviceClass.name << ": the loop went on after its stop";
}

INSTANTIATE_TEST_SUITE_P(ForcedBySetting, RealAudioEndToEnd, testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return std::string(SoundDeviceClassForSetting(info.param)->name); });
INSTANTIATE_TEST_SUITE_P(ForcedBySetting, RealAudioLoopEndToEnd, testing::Values(1, 2, 3, 5),
                         [](const auto& info) { return std::string(SoundDeviceClassForSetting(info.param)->name); });

// The two devices the automatic choice takes on a machine with a sound card.
class RealAudioVolumeEndToEnd : public RealAudio, public testing::WithParamInterface<const TSoundDeviceClass*> {};

TEST_P(RealAudioVolumeEndToEnd, TheOwnVolumeScalesWhatComesOut) {
    const TSoundDeviceClass& deviceClass = *GetParam();
    const std::vector<int16_t> sound = Chirp(200);
    const int table[] = {100, 50, 25};
    for (int percent : table) {
        if (percent != table[0]) {
            std::string why;
            ASSERT_TRUE(platform::InstallSdlDiskAudio(file, &why)) << why;
        }
        Open(deviceClass);
        int pair[2] = {percent, percent};
        ASSERT_EQ(ConfigureAppVolume(1, 0, pair), 1) << "the output has a volume control";
        NotedChannel channel(mainThread);
        ASSERT_EQ(channel.Play(new test_devices::CountedSampleWithData(WaveImage(sound)), 0), kSoundOk);
        ServiceUntil([&] { return channel.Has(kSoundFinished); }, 5000);
        const Heard heard = Find(Played(), sound);
        ASSERT_TRUE(heard.found) << deviceClass.name << " at " << percent << " %";
        EXPECT_GT(heard.correlation, 0.99) << deviceClass.name << " at " << percent << " %";
        EXPECT_NEAR(heard.gain, percent / 100.0, 0.02) << deviceClass.name << " at " << percent << " %";
    }
}

TEST_P(RealAudioVolumeEndToEnd, StopSilencesTheChannelAtOnce) {
    const TSoundDeviceClass& deviceClass = *GetParam();
    Open(deviceClass);
    const std::vector<int16_t> sound = Chirp(3000);
    {
        NotedChannel channel(mainThread);
        ASSERT_EQ(channel.Play(new test_devices::CountedSampleWithData(WaveImage(sound)), 0), kSoundOk);
        ServiceUntil([] { return false; }, 300);
        EXPECT_EQ(channel.IsPlaying(), 1) << deviceClass.name;
        channel.Stop();
        EXPECT_TRUE(ServiceUntil([&] { return channel.Has(kSoundFinished); }, 1000)) << deviceClass.name;
        EXPECT_EQ(channel.IsPlaying(), 0) << deviceClass.name;
        EXPECT_EQ(channel.offMainThread, 0) << deviceClass.name;
    }
    const Heard heard = Find(Played(), sound);
    ASSERT_TRUE(heard.found);
    // Stopped after 0.3 s of 3 s: what was queued in the output still sounds, no more.
    EXPECT_LT(heard.soundingSamples, kRate) << deviceClass.name << ": the sound went on after its stop";
}

INSTANTIATE_TEST_SUITE_P(AutomaticChoices, RealAudioVolumeEndToEnd, testing::Values(&kCrvnSoundClass, &kDirectSoundClass),
                         [](const auto& info) { return std::string(info.param->name); });

// A film takes the output from the game's sound device and gives it back, its sound track in a
// format of its own: the card's output stays open through it all, opened once at the start and
// closed once at the end (a card closed and opened again clicks or falls silent each time), and
// what each of them played follows in the one output, the 8-bit track made 16-bit exactly.
TEST_F(RealAudio, FilmsAndTheGameTakeTurnsOnTheOneOutputOpenForTheProgramsLife) {
    platform::RemoveSdlAudio(); // installed again while the test channel is heard
    std::mutex saidLock;
    std::vector<std::string> said;
    platform::ScopedTestChannelSink sink([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(saidLock);
        if (line.rfind("audio-output", 0) == 0)
            said.push_back(line);
    });
    std::string why;
    ASSERT_TRUE(platform::InstallSdlDiskAudio(file, &why)) << why;
    Open(kCrvnSoundClass);
    const std::vector<int16_t> game = Chirp(150);
    const auto playOnTheGamesDevice = [&] {
        NotedChannel channel(mainThread);
        ASSERT_EQ(channel.Play(new test_devices::CountedSampleWithData(WaveImage(game)), 0), kSoundOk);
        EXPECT_TRUE(ServiceUntil([&] { return channel.Has(kSoundFinished); }, 5000));
    };
    playOnTheGamesDevice();

    ActivateSound(device, 0); // as a film's start does
    std::vector<uint8_t> track;
    std::vector<int16_t> trackHeard;
    for (int16_t v : Chirp(150)) {
        track.push_back(uint8_t((v >> 8) + 128));
        trackHeard.push_back(int16_t((v >> 8) * 256));
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = kRate;
    HWAVEOUT wave = nullptr;
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(track.data());
    header.dwBufferLength = DWORD(track.size());
    ASSERT_EQ(waveOutPrepareHeader(wave, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave, &header, sizeof header), MMSYSERR_NOERROR);
    const uint64_t end = platform::RealMs() + 5000;
    while (!(header.dwFlags & WHDR_DONE) && platform::RealMs() < end)
        platform::WaitRealMs(10);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE) << "the film's track never played out";
    waveOutReset(wave);
    waveOutUnprepareHeader(wave, &header, sizeof header);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
    ActivateSound(device, 1); // as the film's end does

    playOnTheGamesDevice();
    const std::vector<int16_t> out = Played();
    {
        std::lock_guard<std::mutex> hold(saidLock);
        EXPECT_EQ(said, (std::vector<std::string>{"audio-output opened", "audio-output closed"}));
    }
    const size_t before = FindExactly(out, game, 0);
    ASSERT_NE(before, std::string::npos) << "the game's sound before the film";
    // The mixer reports its sound finished once it has mixed its last block, and the film's start
    // cuts what is still queued: the track may begin before the game's sound has played whole.
    const size_t film = FindExactly(out, trackHeard, before + 64);
    ASSERT_NE(film, std::string::npos) << "the film's track";
    EXPECT_NE(FindExactly(out, game, film + trackHeard.size()), std::string::npos) << "the game's sound after the film";
}

TEST_F(RealAudio, SystemInformationNamesTheOutputInUse) {
    EXPECT_EQ(DescribeWaveDriver(), "SDL Audio (disk) v1.0");
    platform::RemoveSdlAudio();
    EXPECT_EQ(DescribeWaveDriver(), "Unable to specify a device driver") << "no sound card";
}

} // namespace
