// A movie told by a voice: its sound track is the speech given before it, frame by frame, and a
// movie naming a sound that no line gave stops the build at its line.

#include "devtools/disc/DiscBuilder.h"
#include "devtools/disc/Sound.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/mmsystem/AviFile.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary tree holding the script, the output and the speech cache, so no
// test sees another's sounds or movies. A test first writes the script with Write and then passes
// mOptions to the builder.
class NarratedMovie : public ::testing::Test {
protected:
    void SetUp() override {
        mTemp = platform::MakeHostTempDirectory("disc-narrated");
        // Only the source folder is made here. The output folder must stay absent, because a test
        // below takes its absence as proof that a stopped build wrote nothing.
        platform::MakeHostDirectories(mTemp + "/src/tell");
        mOptions.sourceFolder = mTemp + "/src";
        mOptions.outputFolder = mTemp + "/out";
        mOptions.cacheFolder = mTemp + "/cache";
        mOptions.folders = {"tell"};
    }
    void TearDown() override { platform::RemoveHostTree(mTemp); }

    void Write(const std::string& content) {
        platform::WriteHostFileAtomic(mTemp + "/src/tell/content.txt", content.data(), content.size());
    }

    std::string mTemp;
    disc::TBuildOptions mOptions;
};

TEST_F(NarratedMovie, TheSoundTrackIsTheSpeechGivenBefore) {
    // The movie finds its voice by number: narration=30650 names the speech line above it, which
    // must already have been read.
    Write("voice teller variant=f3 pitch=60 speed=150\n"
          "speech 30650 IMA teller \"Five in a row wins.\"\n"
          "movie Data/WinRes/30600.avi gomoku.tips narration=30650\n");
    disc::BuildDisc(mOptions);
    platform::AviFile movie(platform::ReadHostFile(mTemp + "/out/Data/WinRes/30600.avi"), "30600.avi");
    ASSERT_TRUE(movie.HasSound());
    EXPECT_EQ(movie.SoundFormat().nSamplesPerSec, 22050u);
    EXPECT_EQ(movie.SoundFormat().wBitsPerSample, 16);

    disc::TVoice teller;
    teller.name = "teller";
    teller.variant = "f3";
    teller.pitch = 60;
    teller.speed = 150;
    // The voice repeats the script's variant, pitch and speed, and the cache folder is the one the
    // build used, so the samples can be compared one by one with the track.
    const std::vector<int16_t> speech = disc::Speak("Five in a row wins.", teller, mTemp + "/cache", {"test", 1});
    const std::vector<uint8_t>& track = movie.Sound();
    // The movie outlasts the speech: the speech whole, then silence.
    ASSERT_GE(track.size(), speech.size() * 2);
    for (size_t i = 0; i < speech.size(); ++i) {
        // The track is bytes with the low one first, so 0x34 0x12 makes 0x1234. The cast brings
        // the sign back: 0xFF 0xFF is 65535 as an int and -1 as a sample.
        const int16_t sample = int16_t(track[2 * i] | (track[2 * i + 1] << 8));
        ASSERT_EQ(sample, speech[i]) << i;
    }
    for (size_t i = speech.size(); i < track.size() / 2; ++i)
        ASSERT_EQ(track[2 * i] | track[2 * i + 1], 0) << i;
}

TEST_F(NarratedMovie, ASoundNoLineGaveStopsTheBuild) {
    Write("voice teller\n"
          "movie Data/WinRes/30600.avi gomoku.tips narration=30650\n"
          "speech 30650 IMA teller \"Too late.\"\n");
    try {
        disc::BuildDisc(mOptions);
        ADD_FAILURE() << "built a movie told by a sound given after it";
    } catch (const CUserException& e) {
        EXPECT_STREQ(e.what(), "disc/tell/content.txt:2: no sound 30650 comes before the movie");
    }
    EXPECT_FALSE(platform::HostPathExists(mTemp + "/out"));
}

} // namespace
