// The wave output over the headless virtual sink: buffers complete when the test advances time,
// in order, with their bytes captured; formats, handles and volume.

#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/mmsystem/WaveOut.h"

namespace wave_out_test {

namespace {

// Runs the waveOut calls against a virtual sink whose playback moves on only as a test calls
// Advance, so buffer completion can be checked to the exact millisecond. The fixture puts a
// virtual clock under the sink and installs the sink as the output device; Open then starts a
// stream whose callback records into Callbacks. A test prepares a header, writes it, advances the
// sink, and compares the recorded messages, the header flags and the captured bytes. A stream
// refuses to close while a buffer is still queued, so tests either play everything out or call
// waveOutReset first.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    // Bytes in one sample frame: 2 channels of 16 bits give 4, so 22050 Hz gives 88200 bytes a
    // second. The division truncates, so 12 bits on one channel give 1.
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

// Proc is static, so it finds its object through the instance value given to waveOutOpen; the
// object must outlive the stream. For WOM_DONE, param1 is the finished header, and done keeps
// these in completion order.
struct Callbacks {
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;
    static void Proc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
        auto* self = reinterpret_cast<Callbacks*>(instance);
        self->messages.push_back(message);
        if (message == WOM_DONE)
            self->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
    }
};

class WaveOut : public testing::Test {
protected:
    // The order of these members matters: the sink takes the clock's address and the output takes
    // the sink's. Destruction runs backwards, so the output lets go of the sink before the sink
    // and its clock disappear.
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    Callbacks callbacks;
    HWAVEOUT wave = nullptr;

    // ASSERT_EQ returns from this helper only, so after a failed open the test body still goes on,
    // with wave left as it was.
    void Open(const WAVEFORMATEX& format) {
        ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &format, &Callbacks::Proc, reinterpret_cast<DWORD_PTR>(&callbacks),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
};

// Without the fixture no sink is installed, which is how the test gets a machine with no sound
// card.
TEST(WaveOutNoCard, HasNoDeviceAndOpensNothing) {
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    WAVEOUTCAPS caps;
    EXPECT_EQ(waveOutGetDevCaps(0, &caps), MMSYSERR_BADDEVICEID);
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &f, nullptr, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NODRIVER);
}

TEST_F(WaveOut, QueryAnswersWithoutOpening) {
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    WAVEOUTCAPS caps;
    ASSERT_EQ(waveOutGetDevCaps(0, &caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.szPname, sink.Name());
    EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME);
    const WAVEFORMATEX good = Pcm(2, 22050, 16);
    EXPECT_EQ(waveOutOpen(nullptr, 0, &good, nullptr, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_FALSE(sink.Running());
    // Each entry breaks one rule: 12-bit samples, three channels, a zero rate, a tag other than
    // PCM, and a block align of 2 where 16-bit stereo needs 4.
    const WAVEFORMATEX bads[] = {Pcm(1, 22050, 12), Pcm(3, 22050, 16), Pcm(1, 0, 16),
                                 [] {
                                     auto f = Pcm(1, 22050, 16);
                                     f.wFormatTag = 0x11;
                                     return f;
                                 }(),
                                 [] {
                                     auto f = Pcm(2, 22050, 16);
                                     f.nBlockAlign = 2;
                                     return f;
                                 }()};
    for (const WAVEFORMATEX& bad : bads)
        EXPECT_EQ(waveOutOpen(nullptr, 0, &bad, nullptr, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, 1, &good, nullptr, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveOut, BuffersCompleteInOrderAsTimePasses) {
    Open(Pcm(1, 1000, 8)); // one byte per millisecond
    EXPECT_EQ(callbacks.messages, (std::vector<UINT>{WOM_OPEN}));
    std::vector<char> a(30, 10), b(20, 20);
    WAVEHDR ha, hb;
    ha.lpData = a.data();
    ha.dwBufferLength = DWORD(a.size());
    hb.lpData = b.data();
    hb.dwBufferLength = DWORD(b.size());
    // The refused write queues nothing: the captured bytes below hold the 30 tens just once.
    EXPECT_EQ(waveOutWrite(wave, &ha, sizeof ha), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(wave, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(wave, &hb, sizeof hb), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave, &hb, sizeof hb), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(wave, &ha, sizeof ha), WAVERR_STILLPLAYING);
    // One millisecond short of the 30 that the first buffer lasts, so nothing may be reported yet.
    sink.Advance(29);
    EXPECT_TRUE(callbacks.done.empty());
    EXPECT_FALSE(ha.dwFlags & WHDR_DONE);
    sink.Advance(1);
    EXPECT_EQ(callbacks.done, (std::vector<WAVEHDR*>{&ha}));
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    // The second buffer takes 20 of these 25 ms; the other 5 run with an empty queue and give
    // silence.
    sink.Advance(25);
    EXPECT_EQ(callbacks.done, (std::vector<WAVEHDR*>{&ha, &hb}));
    // Advancing the sink moves the shared clock too: 29 + 1 + 25 = 55.
    EXPECT_EQ(clock.Now(), 55u);
    // The bytes, then silence (128 for 8-bit).
    std::vector<uint8_t> expected(30, 10);
    expected.insert(expected.end(), 20, 20);
    expected.insert(expected.end(), 5, 128);
    EXPECT_EQ(sink.Captured(), expected);
    EXPECT_EQ(waveOutUnprepareHeader(wave, &ha, sizeof ha), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(wave, &hb, sizeof hb), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
    EXPECT_EQ(callbacks.messages.back(), WOM_CLOSE);
    EXPECT_FALSE(sink.Running());
}

TEST_F(WaveOut, FractionalMillisecondsCarryOver) {
    Open(Pcm(2, 22050, 16));
    // One millisecond is 22.05 frames. Dropping the fraction at each step would give 22 * 1000 =
    // 22000 frames, 50 fewer than the 22050 expected.
    for (int i = 0; i < 1000; ++i)
        sink.Advance(1);
    EXPECT_EQ(sink.Captured().size(), 22050u * 4);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
}

TEST_F(WaveOut, ResetCompletesEverythingAndCloseWaitsForIt) {
    Open(Pcm(1, 8000, 16));
    // 16 bytes play each millisecond, so this buffer lasts 100 ms. After the 10 ms below, 1440
    // bytes are still queued and the close is refused.
    std::vector<char> data(1600, 1);
    WAVEHDR h;
    h.lpData = data.data();
    h.dwBufferLength = DWORD(data.size());
    waveOutPrepareHeader(wave, &h, sizeof h);
    waveOutWrite(wave, &h, sizeof h);
    sink.Advance(10);
    EXPECT_EQ(waveOutClose(wave), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(wave), MMSYSERR_NOERROR);
    EXPECT_EQ(callbacks.done, (std::vector<WAVEHDR*>{&h}));
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_FALSE(h.dwFlags & WHDR_INQUEUE);
    // Written again, it plays from its start.
    sink.ClearCaptured();
    // The header stays prepared through the reset, so it can be queued again without a second
    // prepare.
    waveOutWrite(wave, &h, sizeof h);
    sink.Advance(1);
    EXPECT_EQ(sink.Captured(), std::vector<uint8_t>(16, 1));
    waveOutReset(wave);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOut, OneStreamAtATimeAndARefusingCard) {
    Open(Pcm(1, 8000, 8));
    HWAVEOUT second = nullptr;
    const WAVEFORMATEX f = Pcm(1, 8000, 8);
    EXPECT_EQ(waveOutOpen(&second, 0, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    waveOutClose(wave);
    // With the first stream closed the device is free again, so this failure comes from the sink
    // and not from MMSYSERR_ALLOCATED. The handle must stay null.
    sink.SetRefuseStart(true);
    EXPECT_EQ(waveOutOpen(&second, 0, &f, nullptr, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_EQ(second, nullptr);
}

TEST_F(WaveOut, DeviceVolumeScalesEachSide) {
    // The low word is the left side at full volume, the high word the right side at about half. It
    // is set with no stream open and still applies to the one opened later.
    ASSERT_EQ(waveOutSetVolume(nullptr, 0x8000FFFF), MMSYSERR_NOERROR);
    DWORD volume = 0;
    waveOutGetVolume(nullptr, &volume);
    EXPECT_EQ(volume, 0x8000FFFFu);
    Open(Pcm(2, 1000, 16));
    std::vector<char> data = {0x00, 0x40, 0x00, 0x40}; // left 16384, right 16384
    WAVEHDR h;
    h.lpData = data.data();
    h.dwBufferLength = 4;
    waveOutPrepareHeader(wave, &h, sizeof h);
    waveOutWrite(wave, &h, sizeof h);
    sink.Advance(1);
    const auto& out = sink.Captured();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(int16_t(out[0] | out[1] << 8), 16384);
    // 16384 * 32768 / 65535 truncates to 8192.
    EXPECT_EQ(int16_t(out[2] | out[3] << 8), 16384 * 0x8000 / 0xFFFF);
    waveOutClose(wave);
}

} // namespace

} // namespace wave_out_test
