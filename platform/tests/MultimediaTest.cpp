// The multimedia services beside plain wave output: looping and paused buffers, the multimedia
// timer in both of its modes, PCM conversion and wave images, PlaySound, and the DirectSound and
// WaveMix libraries loaded by name.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/mmsystem/DirectSound.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/mmsystem/Timer.h"
#include "platform/mmsystem/WaveImage.h"
#include "platform/mmsystem/WaveMix.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/testing/RealTime.h"

namespace {

// Derives the block size and the byte rate from the other three values, so a format never
// disagrees with itself: Pcm(2, 100, 8) gives blocks of 2 bytes and 200 bytes a second.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

// The member order matters: the sink is built on the clock and the output on the sink, and they
// are destroyed in reverse, so neither outlives what it was given.
class Multimedia : public testing::Test {
protected:
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
};

TEST_F(Multimedia, LoopingBufferPlaysItsLoopsThenCompletes) {
    // At 1000 Hz, mono and 8 bits, one millisecond is one byte, so Advance(n) adds n bytes to the
    // capture.
    const WAVEFORMATEX f = Pcm(1, 1000, 8);
    HWAVEOUT wave = nullptr;
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<char> data{1, 2, 3};
    WAVEHDR header;
    header.lpData = data.data();
    header.dwBufferLength = 3;
    // One header carries both flags, so it is a whole loop by itself. With dwLoops at 3 its three
    // bytes are played three times, nine bytes in all.
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 3;
    ASSERT_EQ(waveOutPrepareHeader(wave, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave, &header, sizeof header), MMSYSERR_NOERROR);
    // Eight of the nine bytes: the last round is one byte short, so the header must not be marked
    // done yet.
    sink.Advance(8);
    EXPECT_EQ(sink.Captured(), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_FALSE(header.dwFlags & WHDR_DONE);
    // Three more milliseconds take the ninth byte and two of silence, which for unsigned 8-bit
    // samples is the midpoint 0x80 and not 0.
    sink.Advance(3);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_EQ(sink.Captured().back(), 0x80);
    // Endless: still playing after many rounds; Reset ends it.
    header.dwLoops = 0xFFFFFFFF;
    // The header still carries WHDR_DONE from its first run. The write has to clear it, or the
    // check after the 1000 rounds below would fail.
    ASSERT_EQ(waveOutWrite(wave, &header, sizeof header), MMSYSERR_NOERROR);
    sink.Advance(3000);
    EXPECT_FALSE(header.dwFlags & WHDR_DONE);
    // Reset hands the unfinished buffer back marked done. It has to come before the unprepare and
    // the close, which wave output refuses while a buffer is still queued.
    waveOutReset(wave);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    waveOutUnprepareHeader(wave, &header, sizeof header);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
}

TEST_F(Multimedia, PausedStreamPlaysSilenceAndKeepsItsBuffers) {
    const WAVEFORMATEX f = Pcm(1, 1000, 8);
    HWAVEOUT wave = nullptr;
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<char> data{9, 9};
    WAVEHDR header;
    header.lpData = data.data();
    header.dwBufferLength = 2;
    waveOutPrepareHeader(wave, &header, sizeof header);
    // Pausing before the write means the buffer is queued on a stream already at rest: the two
    // milliseconds below yield silence and use up none of its bytes, so both 9s still come after
    // the restart.
    waveOutPause(wave);
    waveOutWrite(wave, &header, sizeof header);
    sink.Advance(2);
    EXPECT_EQ(sink.Captured(), (std::vector<uint8_t>{0x80, 0x80}));
    waveOutRestart(wave);
    sink.Advance(2);
    EXPECT_EQ(sink.Captured(), (std::vector<uint8_t>{0x80, 0x80, 9, 9}));
    EXPECT_EQ(waveOutPause(nullptr), MMSYSERR_INVALHANDLE);
    // From here a write returns the given error even for a good handle and a prepared header;
    // setting MMSYSERR_NOERROR ends that.
    platform::SetWaveOutWriteRefusal(MMSYSERR_NOMEM);
    EXPECT_EQ(waveOutWrite(wave, &header, sizeof header), MMSYSERR_NOMEM);
    platform::SetWaveOutWriteRefusal(MMSYSERR_NOERROR);
    waveOutUnprepareHeader(wave, &header, sizeof header);
    waveOutClose(wave);
}

// The timer callback is a plain function that can capture nothing, so it leaves the ids here in
// the order they ran. A test clears the list before it starts.
std::vector<UINT> gFired;
void RecordTimer(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { gFired.push_back(id); }

TEST_F(Multimedia, ManualTimersRunWhenTheirTimeHasCome) {
    gFired.clear();
    // In manual mode callbacks run inside RunDueMultimediaTimers, on the caller's thread, which is
    // why gFired needs no lock.
    ASSERT_EQ(platform::GetMultimediaTimerMode(), platform::MultimediaTimerMode::Manual);
    TIMECAPS caps;
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    const UINT periodic = timeSetEvent(16, 1, &RecordTimer, 0, TIME_PERIODIC);
    const UINT once = timeSetEvent(40, 1, &RecordTimer, 0, TIME_ONESHOT);
    ASSERT_NE(periodic, 0u);
    ASSERT_NE(once, 0u);
    // One millisecond short of the first 16 ms period, so nothing is due.
    clock.Advance(15);
    EXPECT_EQ(platform::RunDueMultimediaTimers(), 0);
    clock.Advance(35); // 50 ms: three periods and the one-shot
    EXPECT_EQ(platform::RunDueMultimediaTimers(), 4);
    // The periodic timer falls due at 16, 32 and 48 ms and the one-shot at 40, yet the one-shot
    // comes last: a timer catches up on all its missed periods before the next one runs, and runs
    // are not merged by due time.
    EXPECT_EQ(gFired, (std::vector<UINT>{periodic, periodic, periodic, once}));
    EXPECT_EQ(platform::LiveMultimediaTimers(), 1) << "the one-shot is gone";
    // A one-shot gives up its id once it has run, so killing it afterwards is an invalid
    // parameter, while the periodic timer lives until it is killed.
    EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
    clock.Advance(100);
    EXPECT_EQ(platform::RunDueMultimediaTimers(), 0);
    platform::SetMultimediaTimersRefused(true);
    EXPECT_EQ(timeSetEvent(16, 1, &RecordTimer, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(0, 1, &RecordTimer, 0, TIME_PERIODIC), 0u);
}

// Written by the timer's thread and read by the test's, hence atomic.
std::atomic<int> gThreadRuns{0};
std::atomic<uint64_t> gRunThread{0};
void CountOnThread(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    // The thread is stored before the count rises, so a reader who sees a run counted also finds
    // its thread recorded.
    gRunThread.store(platform::CurrentThreadToken());
    ++gThreadRuns;
}

TEST_F(Multimedia, ThreadTimersRunOnTheirOwnThreadUntilKilled) {
    platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Threads);
    gThreadRuns = 0;
    const UINT id = timeSetEvent(2, 1, &CountOnThread, 0, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    // These timers follow real time: the fixture's virtual clock is never advanced here. The
    // deadline of ten seconds keeps a timer that does not run from hanging the test.
    const uint64_t deadline = platform::RealMs() + 10000;
    while (gThreadRuns.load() < 3 && platform::RealMs() < deadline)
        platform::WaitRealMs(2);
    ASSERT_GE(gThreadRuns.load(), 3);
    EXPECT_NE(gRunThread.load(), platform::CurrentThreadToken());
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Read after the kill has returned. The 20 ms wait spans ten periods of 2 ms, so a timer still
    // alive would raise the count.
    const int after = gThreadRuns.load();
    platform::WaitRealMs(20);
    EXPECT_EQ(gThreadRuns.load(), after) << "no run after timeKillEvent returned";
    EXPECT_EQ(platform::RunDueMultimediaTimers(), 0) << "threads mode runs nothing by hand";
}

// The samples are raw bytes, with 16-bit ones low byte first: {0, 0x7F} is 0x7F00.
struct ConvertCase {
    const char* name;
    WAVEFORMATEX from, to;
    std::vector<uint8_t> in, out;
};

class ConvertPcmTable : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertPcmTable, ConvertsWidthChannelsAndRate) {
    const ConvertCase& c = GetParam();
    EXPECT_EQ(platform::ConvertPcm(c.in.data(), c.in.size(), c.from, c.to), c.out);
}

// Eight-bit samples are centred on 0x80 and 16-bit ones on 0, so 0xFF becomes (0xFF - 0x80) << 8 =
// 0x7F00, and 0x7FFF goes back to 0xFF. Stereo 0x90 and 0x70 average to 0x80. At double the rate,
// 0x88 is put halfway between 0x80 and 0x90, and the last sample, with no successor to blend with,
// is repeated. A source with three channels gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertPcmTable,
    testing::Values(
        ConvertCase{"EightToSixteen", Pcm(1, 100, 8), Pcm(1, 100, 16), {0x80, 0xFF, 0x00}, {0, 0, 0, 0x7F, 0, 0x80}},
        ConvertCase{"SixteenToEight", Pcm(1, 100, 16), Pcm(1, 100, 8), {0, 0, 0xFF, 0x7F, 0, 0x80}, {0x80, 0xFF, 0x00}},
        ConvertCase{"StereoAveragedToMono", Pcm(2, 100, 8), Pcm(1, 100, 8), {0x90, 0x70, 0xA0, 0xA0}, {0x80, 0xA0}},
        ConvertCase{"MonoCopiedToStereo", Pcm(1, 100, 8), Pcm(2, 100, 8), {0x10, 0x20}, {0x10, 0x10, 0x20, 0x20}},
        ConvertCase{"DoubledRateInterpolates", Pcm(1, 100, 8), Pcm(1, 200, 8), {0x80, 0x90}, {0x80, 0x88, 0x90, 0x90}},
        ConvertCase{"HalvedRateTakesEveryOther", Pcm(1, 200, 8), Pcm(1, 100, 8), {1, 2, 3, 4}, {1, 3}},
        ConvertCase{"UnplayableGivesNothing", Pcm(3, 100, 8), Pcm(1, 100, 8), {1, 2, 3}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(WaveImage, ReadsWhatItWritesAndRefusesDamage) {
    const std::vector<uint8_t> pcm{1, 2, 3};
    const std::vector<uint8_t> image = platform::MakeWaveImage(Pcm(1, 8000, 8), pcm.data(), pcm.size());
    // 44 bytes of headers, three of samples and one of padding, since RIFF chunks start on even
    // offsets. The size read back below is still 3: padding is not sound.
    EXPECT_EQ(image.size(), 44u + 4u) << "odd data padded";
    platform::WaveImage read;
    ASSERT_TRUE(platform::ParseWaveImage(image.data(), image.size(), read));
    EXPECT_EQ(read.format, Pcm(1, 8000, 8));
    EXPECT_EQ(std::vector<uint8_t>(read.data, read.data + read.dataSize), pcm);
    // Forty bytes stop short of the 44 that precede the samples.
    EXPECT_FALSE(platform::ParseWaveImage(image.data(), 40, read)) << "the data chunk claims more than is there";
    EXPECT_FALSE(platform::ParseWaveImage(pcm.data(), pcm.size(), read));
    std::vector<uint8_t> noFormat(image);
    // Byte 12 follows the 12-byte RIFF header and is the first letter of the format chunk's id, so
    // changing it leaves the image without a format.
    noFormat[12] = 'x';
    EXPECT_FALSE(platform::ParseWaveImage(noFormat.data(), noFormat.size(), read));
}

TEST_F(Multimedia, PlaySoundPlaysOneSoundAtATime) {
    const std::vector<uint8_t> pcm{10, 20, 30, 40};
    const std::vector<uint8_t> image = platform::MakeWaveImage(Pcm(1, 1000, 8), pcm.data(), pcm.size());
    // With SND_MEMORY the first argument points at the image itself, not at a name. With SND_ASYNC
    // the call returns while the sound plays, so the image has to stay alive meanwhile.
    ASSERT_TRUE(PlaySoundA(reinterpret_cast<const char*>(image.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(platform::PlaySoundIsSounding());
    HWAVEOUT other = nullptr;
    const WAVEFORMATEX f = Pcm(1, 1000, 8);
    EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED) << "the player holds it";
    // Four samples, then two of silence; the player has finished by then.
    sink.Advance(6);
    EXPECT_EQ(sink.Captured(), (std::vector<uint8_t>{10, 20, 30, 40, 0x80, 0x80}));
    EXPECT_FALSE(platform::PlaySoundIsSounding());
    ASSERT_TRUE(PlaySoundA(reinterpret_cast<const char*>(image.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    // Two and a half rounds of the four samples, so a sound that did not loop would have ended.
    sink.Advance(10);
    EXPECT_TRUE(platform::PlaySoundIsSounding());
    // A null sound starts nothing: it stops the one playing and frees the output, as the open
    // below shows.
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, SND_ASYNC));
    EXPECT_FALSE(platform::PlaySoundIsSounding());
    EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR) << "given back";
    // Closed again because the output takes one holder at a time, and the PlaySound calls that
    // must succeed below need it.
    waveOutClose(other);
    const std::vector<uint8_t> junk(20, 7);
    EXPECT_FALSE(PlaySoundA(reinterpret_cast<const char*>(junk.data()), nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA("no such file.wav", nullptr, SND_FILENAME | SND_ASYNC));
    // A resource may be named by a number in place of the pointer. It fails here because no waves
    // have been set yet; once they are, the number 1019 and the text "#1019" find the same entry.
    EXPECT_FALSE(PlaySoundA(reinterpret_cast<const char*>(uintptr_t(1019)), nullptr, SND_RESOURCE | SND_ASYNC));
    const platform::ProgramWaves waves{{"#1019", image}};
    platform::SetProgramWaves(&waves);
    EXPECT_TRUE(PlaySoundA(reinterpret_cast<const char*>(uintptr_t(1019)), nullptr, SND_RESOURCE | SND_ASYNC));
    EXPECT_TRUE(PlaySoundA("#1019", nullptr, SND_RESOURCE | SND_ASYNC));
}

TEST_F(Multimedia, LibrariesLoadByNameAndCanBeAbsent) {
    // Neither the case of the name nor the ".dll" ending matters, but the rest has to match whole:
    // "DSound32" below is refused.
    for (const char* name : {"DSound", "dsound.dll", "DSOUND"}) {
        platform::DirectSoundModule* module = platform::LoadDirectSoundModule(name);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_NE(platform::DirectSoundProcAddress(module, "DirectSoundCreate"), nullptr);
        EXPECT_EQ(platform::DirectSoundProcAddress(module, "DirectSoundEnumerate"), nullptr);
        platform::FreeDirectSoundModule(module);
    }
    EXPECT_EQ(platform::LoadDirectSoundModule("DSound32"), nullptr);
    platform::WaveMixModule* mix = platform::LoadWaveMixModule("WAVMIX32.DLL");
    ASSERT_NE(mix, nullptr);
    for (const char* entry : {"WaveMixConfigureInit", "WaveMixOpenChannel", "WaveMixActivate", "WaveMixOpenWave", "WaveMixPlay",
                              "WaveMixFlushChannel", "WaveMixFreeWave", "WaveMixPump", "WaveMixCloseSession"})
        EXPECT_NE(platform::WaveMixProcAddress(mix, entry), nullptr) << entry;
    platform::FreeWaveMixModule(mix);
    EXPECT_EQ(platform::LoadedWaveMixModules(), 0);
    platform::SetDirectSoundPresent(false);
    platform::SetWaveMixPresent(false);
    EXPECT_EQ(platform::LoadDirectSoundModule("DSound"), nullptr);
    EXPECT_EQ(platform::LoadWaveMixModule("WavMix32"), nullptr);
}

TEST_F(Multimedia, DirectSoundBuffersMixAndStopThemselves) {
    platform::DirectSoundModule* module = platform::LoadDirectSoundModule("DSound");
    auto create = reinterpret_cast<DirectSoundCreateProc>(platform::DirectSoundProcAddress(module, "DirectSoundCreate"));
    IDirectSound* device = nullptr;
    ASSERT_EQ(create(nullptr, &device, nullptr), DS_OK);
    // DirectSound wants the cooperative level set before buffers are played.
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    DSBUFFERDESC primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    // The looping primary buffer is what keeps the output running; it stops when that buffer is
    // released at the end.
    ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(sink.Running());
    // 11,025 Hz 8-bit mono, two frames: each becomes two 22,050 Hz stereo frames.
    const WAVEFORMATEX slow = Pcm(1, 11025, 8);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 2;
    desc.lpwfxFormat = &slow;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* part1 = nullptr;
    DWORD bytes1 = 0;
    // The locked range starts at 0 and does not wrap, so there is no second part to ask for.
    ASSERT_EQ(buffer->Lock(0, 2, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    static_cast<uint8_t*>(part1)[0] = 0x90;
    static_cast<uint8_t*>(part1)[1] = 0xA0;
    buffer->Unlock(part1, bytes1, nullptr, 0);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    // Drops what was captured before the mix, so the first frame read below is the buffer's first.
    sink.ClearCaptured();
    sink.Advance(1); // 22 frames
    std::vector<int16_t> left;
    // A captured frame is four bytes, a 16-bit left sample and then a right one; the step of 4
    // picks the left.
    for (size_t i = 0; i + 3 < sink.Captured().size(); i += 4)
        left.push_back(int16_t(sink.Captured()[i] | sink.Captured()[i + 1] << 8));
    ASSERT_GE(left.size(), 5u);
    // 0x90 becomes (0x90 - 0x80) << 8 = 0x1000 and 0xA0 becomes 0x2000. Doubling the rate puts
    // 0x1800 between them and holds the last sample for one more frame; after these four frames
    // comes silence.
    EXPECT_EQ((std::vector<int16_t>(left.begin(), left.begin() + 5)), (std::vector<int16_t>{0x1000, 0x1800, 0x2000, 0x2000, 0}));
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u) << "stopped by itself at its end";
    EXPECT_EQ(buffer->Release(), 0u);
    primary->Release();
    EXPECT_FALSE(sink.Running()) << "the output goes with the primary buffer";
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
    platform::FreeDirectSoundModule(module);
}

} // namespace
