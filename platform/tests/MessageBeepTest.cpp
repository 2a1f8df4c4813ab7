// The system's beep for each message-box kind: a short tone of its own through the one-sound
// player, which never cuts a sound already playing and stays silent while another player holds
// the wave output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/user/MessageBox.h"

namespace message_beep_test {

struct Tone {
    size_t frames = 0; // non-silent samples
    int crossings = 0; // rising zero crossings: the pitch
    int loudest = 0;
};

Tone Measure(const std::vector<uint8_t>& bytes) {
    Tone tone;
    int previous = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int v = int16_t(bytes[i] | bytes[i + 1] << 8);
        tone.frames += v != 0 ? 1 : 0;
        tone.crossings += previous < 0 && v >= 0 ? 1 : 0;
        tone.loudest = std::max(tone.loudest, std::abs(v));
        previous = v;
    }
    return tone;
}

class MessageBeep : public testing::Test {
protected:
    void TearDown() override { platform::ResetPlaySound(); }
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
};

TEST_F(MessageBeep, EachKindIsAShortToneOfItsOwnPitch) {
    struct Case {
        UINT type;
        int hz;
        int ms;
    } cases[] = {{MB_ICONHAND, 330, 250},     {MB_ICONQUESTION, 587, 150}, {MB_ICONEXCLAMATION, 523, 200},
                 {MB_ICONASTERISK, 784, 150}, {MB_OK, 880, 100},           {0xFFFFFFFF, 880, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sink.ClearCaptured();
        ASSERT_TRUE(platform::PlayMessageBeep(c.type));
        sink.Advance(400);
        const Tone tone = Measure(sink.Captured());
        EXPECT_NEAR(double(tone.frames), 22050.0 * c.ms / 1000, 22050.0 * 0.01);
        EXPECT_NEAR(tone.crossings, c.hz * c.ms / 1000, 2);
        EXPECT_GT(tone.loudest, 4000);
        EXPECT_LE(tone.loudest, 8000);
        EXPECT_FALSE(platform::PlaySoundIsSounding()) << "played out within 400 ms";
    }
}

TEST_F(MessageBeep, NeitherCutsASoundPlayingNorTakesAnOutputInUse) {
    ASSERT_TRUE(platform::PlayMessageBeep(MB_ICONHAND));
    sink.Advance(50);
    EXPECT_FALSE(platform::PlayMessageBeep(MB_ICONASTERISK)) << "the first beep still sounds";
    sink.Advance(400);
    EXPECT_NEAR(Measure(sink.Captured()).crossings, 330 * 250 / 1000, 2) << "the hand's whole tone, nothing else";

    platform::ResetPlaySound();
    HWAVEOUT other = nullptr;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, nullptr, 0, 0), MMSYSERR_NOERROR);
    EXPECT_FALSE(platform::PlayMessageBeep(MB_ICONEXCLAMATION)) << "another player holds the output";
    EXPECT_EQ(waveOutClose(other), MMSYSERR_NOERROR);
}

// A box's beep just before the program ends is still being read by the audio output while the
// program's statics go: the tone must still be there to read.
TEST(MessageBeepAtExit, TheToneOutlivesTheProgramsStatics) {
    EXPECT_EXIT(
        {
            static platform::VirtualAudioSink* sink = nullptr;
            std::atexit([] { // registered first, so run after every static made later is gone
                sink->Advance(400);
                std::_Exit(std::abs(Measure(sink->Captured()).crossings - 330 * 250 / 1000) <= 2 ? 7 : 1);
            });
            auto* clock = new platform::ScopedVirtualClock; // the output outlives the statics, as a real one does
            sink = new platform::VirtualAudioSink(&clock->Clock());
            new platform::ScopedAudioOutput(sink);
            platform::PlayMessageBeep(MB_ICONHAND);
            std::exit(0);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace message_beep_test
