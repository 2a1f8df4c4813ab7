/*
 * Tests the disc builder from the outside, in two ways. One group reads the disc and the program
 * files that the project's build has already made: it compares them with a second run of the
 * builder, and mounts the disc as a CD-ROM drive to open its contents with the program's own
 * readers. The other group builds small source trees in a temporary folder, to check the messages
 * for bad sources and what is left in the output folder. The paths written as TSQ_ macros are
 * fixed when the tests are compiled, so the disc must have been built before these tests run.
 */
#include "devtools/disc/DiscBuilder.h"

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "engine/media/SoundSample.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Surface.h"
#include "platform/machine/Machine.h"
#include "platform/mmsystem/AviFile.h"
#include "platform/user/Cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// Gives each file's bytes under its path relative to root, so two trees in different places can be
// compared as maps.
std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const std::string& name : platform::ListHostDirectory(root, true))
        files[name] = platform::ReadHostFile(root + "/" + name);
    return files;
}

// The disc the build made, as the machine's CD-ROM drive D:.
void MountBuiltDisc(platform::ScopedTestMachine& machine) {
    platform::DriveInfo drive;
    drive.letter = 'D';
    drive.type = DRIVE_CDROM;
    // The drive shows the host folder as it is, with no copy made, so the tests read the very
    // files the build wrote.
    drive.hostFolder = TSQ_DISC_DIR;
    machine->MountDrive(drive);
}

// A build of one source folder of a scratch tree: temp/src/<folder> into temp/out.
disc::TBuildOptions ScratchBuild(const std::string& temp, const std::string& folder) {
    disc::TBuildOptions options;
    options.sourceFolder = temp + "/src";
    options.outputFolder = temp + "/out";
    // The cache lies in the scratch tree too, so a test build neither uses nor fills the cache of
    // the real build.
    options.cacheFolder = temp + "/cache";
    options.folders = {folder};
    return options;
}

// Each test gets a temporary folder of its own. gtest calls TearDown after a failed ASSERT as
// well, so the folder is removed in that case too.
class DiscBuildEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { mTemp = platform::MakeHostTempDirectory("disc-build"); }
    void TearDown() override { platform::RemoveHostTree(mTemp); }
    std::string mTemp;
};

TEST_F(DiscBuildEndToEnd, TheSameSourcesGiveTheSameDiscByteForByte) {
    // The build's own disc synthesised its speech (on a fresh checkout); this build reads it from
    // the build's cache, so synthesis and cache must agree too. The builder runs as the build runs
    // it, a program of its own: drawing libraries keep caches for the life of a process (hinted
    // glyphs), so a build inside this test program would depend on what other tests drew first.
    const std::string command = std::string("'") + TSQ_DISC_TOOL + "' --source '" + TSQ_SOURCE_DIR + "/disc' --output '" + mTemp +
                                "/again' --program '" + mTemp + "/again-program' --cache '" + TSQ_DISC_CACHE_DIR +
                                "' > /dev/null";
    // The paths stand in single quotes for the shell, since they may hold spaces. The exit code
    // must be 0 before the trees are compared; otherwise the differences reported would only be
    // results of the failed run.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto built = ReadTree(TSQ_DISC_DIR);
    const auto again = ReadTree(mTemp + "/again");
    // Two empty trees would also be equal, so some files that must be there are named first.
    for (const char* path : {"Data/KESTREL.ELF", "Data/WinRes/7000.avi", "Crvsetup/Product.Dat", "Crvsetup/bkgnd.bmp",
                             "Crvsetup/Play.bmp", "Version.txt"})
        EXPECT_TRUE(built.count(path)) << path << " is on the disc";
    // The same number of files, together with each path of the first tree being found in the
    // second, means that both hold the same paths.
    ASSERT_EQ(built.size(), again.size());
    for (const auto& [path, bytes] : built) {
        ASSERT_TRUE(again.count(path)) << path;
        // The comparison is made inside EXPECT_TRUE so that a difference prints the path and not
        // the whole contents of both files.
        EXPECT_TRUE(bytes == again.at(path)) << path << " differs between two builds";
    }
    EXPECT_TRUE(ReadTree(TSQ_DISC_PROGRAM_DIR) == ReadTree(mTemp + "/again-program"));
}

// The game's help files, read from the CD-ROM drive as the help viewer reads them: one topic at
// least for each game's rules and play, the characters, the levels, the Adult Section and printing.
TEST_F(DiscBuildEndToEnd, TheHelpFilesAreReadWholeByTheViewersReader) {
    platform::ScopedTestMachine machine;
    MountBuiltDisc(machine);
    for (const char* path : {"D:\\TSQ\\TSQ4.HLP", "D:\\TSQ\\TSQ3.HLP"}) {
        SCOPED_TRACE(path);
        const platform::HelpFile help = platform::ReadHelpFile(path);
        EXPECT_EQ(help.title, "Tessary Help");
        std::vector<std::string> titles;
        for (const platform::HelpTopic& topic : help.topics)
            titles.push_back(topic.title);
        // Both help files must have all of these topics; others may be present, and the order does
        // not matter.
        for (const char* wanted :
             {"Nine Men's Morris: the rules", "Playing Nine Men's Morris", "Mancala: the rules", "Playing Mancala",
              "Gomoku: the rules", "Playing Gomoku", "The characters", "Levels", "The Adult Section", "Printing"})
            EXPECT_NE(std::find(titles.begin(), titles.end(), wanted), titles.end()) << wanted;
    }
}

// Reads one resource of the built library whole.
std::vector<uint8_t> Bytes(TResourceLibrary& library, uint32_t type, int32_t id) {
    std::unique_ptr<TResourceHandle> handle(library.OpenResource(type, id));
    // The handle stays locked while its data is read. The bytes are copied into the vector, so the
    // result outlives both the guard and the handle.
    TLockGuard guard(handle.get());
    const uint8_t* data = static_cast<const uint8_t*>(handle->Data());
    return std::vector<uint8_t>(data, data + handle->Size());
}

TEST_F(DiscBuildEndToEnd, TheProgramsReadersReadTheBuiltDiscFromTheCdRomDrive) {
    platform::ScopedTestMachine machine;
    MountBuiltDisc(machine);
    const std::string cd = TSQ_DISC_DIR;

    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
    ASSERT_TRUE(library->NeedsByteSwap()) << "the library is big-endian";
    // A reference is taken for the registration on top of the one held by the smart pointer. The
    // calls below that are given just an id, such as LoadPalette, need a registered library to
    // look in.
    library->AddRef();
    AddLibrary(library.Get());
    RegisterPictureLoaders();

    // The main menu's palette keeps the static colours at both ends.
    TPaletteRecord palette{};
    LoadPalette(palette, 6000);
    EXPECT_EQ(palette.count, 256);
    const auto& statics = platform::StaticColors();
    // Static colour 9 is the last at the low end, and 19 the last at the high end, where it sits
    // at entry 255 (19 + 236).
    EXPECT_EQ(palette.entries[9].rgbRed, statics[9].peRed);
    EXPECT_EQ(palette.entries[255].rgbGreen, statics[19].peGreen);

    // Every picture the main menu loads, at the size its place on the screen needs: each button's
    // image as large as one cell of its face, so that it is hit where it is drawn.
    struct Size {
        int32_t id, width, height;
    };
    for (const Size& s : {Size{6012, 640, 480}, Size{6011, 300, 130}, Size{6009, 300, 130}, Size{6010, 260, 130},
                          Size{6007, 180, 56}, Size{6008, 916, 56}, Size{6017, 150, 130}, Size{6015, 150, 130},
                          Size{6016, 130, 130}, Size{6013, 90, 56}, Size{6014, 458, 56}}) {
        // Each picture is read by id from the library and only its size is checked; its pixels do
        // not matter here.
        const std::vector<uint8_t> bytes = Bytes(*library, 'IMG ', s.id);
        TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
        EXPECT_EQ(decoder.Width(), s.width) << s.id;
        EXPECT_EQ(decoder.Height(), s.height) << s.id;
    }

    // Both introductions (the second for Ctrl held): their frames' sounds decode, and a frame
    // carries event 6000.
    for (const uint32_t introId : {6000u, 6001u}) {
        SCOPED_TRACE(introId);
        const std::vector<uint8_t> intro = Bytes(*library, 'ANIM', introId);
        const TAnimData anim = DecodeAnim(platform::ByteReader(intro.data(), intro.size(), "ANIM"), true);
        // One frame with the event is enough, so the flag is gathered over all frames and tested
        // after the loop.
        bool event = false;
        for (const TAnimFrame& frame : anim.frames) {
            event = event || frame.eventCode == 6000;
            // A soundA of 0 means that the frame starts no sound, so there is nothing to look up.
            if (frame.soundA != 0) {
                const std::vector<uint8_t> sound = Bytes(*library, 'IMA ', frame.soundA);
                TAdpcmWave wave(true);
                WAVEFORMATEX out{};
                // The fields have to agree with each other: one channel of 16 bits makes blocks of
                // 2 bytes, and 22050 blocks a second make 44100 bytes.
                out.wFormatTag = WAVE_FORMAT_PCM;
                out.nChannels = 1;
                out.nSamplesPerSec = 22050;
                out.wBitsPerSample = 16;
                out.nBlockAlign = 2;
                out.nAvgBytesPerSec = 44100;
                // Read reports success as 0.
                EXPECT_EQ(wave.Read(sound.data(), sound.size(), out), 0) << frame.soundA;
                EXPECT_GT(wave.PcmSize(), 22050u / 2) << frame.soundA;
            }
        }
        EXPECT_TRUE(event);
        // The first cel of each frame must name a picture that the library holds.
        for (int32_t i = 0; i < anim.FrameCount(); ++i)
            EXPECT_TRUE(library->HasResource('IMG ', anim.CelsOf(i)[0].pictureId));
    }

    // What every game screen opens.
    const std::vector<uint8_t> videos = Bytes(*library, 'vib ', 7100);
    // The size is checked with ASSERT because the next line indexes into the data.
    ASSERT_GE(videos.size(), 4u + 516u);
    // The four bytes from offset 4 form a number with the highest byte first: 00 00 1B 58 is
    // 0x1B58, or 7000, the number in the name of the movie opened below.
    EXPECT_EQ((videos[4] << 8 | videos[5]) << 16 | (videos[6] << 8 | videos[7]), 7000);
    for (int32_t offers : {9000, 23200, 30200})
        EXPECT_TRUE(library->HasResource('blb ', offers)) << offers;
    EXPECT_TRUE(library->HasResource('IMA ', 22031));

    platform::AviFile movie = platform::AviFile::Load("D:\\Data\\WinRes\\7000.avi");
    EXPECT_EQ(movie.Width(), 160);
    EXPECT_EQ(movie.Height(), 120);
    EXPECT_EQ(movie.FrameCount(), 30u);
    EXPECT_FALSE(movie.DecodeFrame(10).empty());
    // The rules movie is narrated: its sound track carries the speech.
    platform::AviFile rules = platform::AviFile::Load("D:\\Data\\WinRes\\16600.avi");
    ASSERT_TRUE(rules.HasSound());
    EXPECT_EQ(rules.SoundFormat().nSamplesPerSec, 22050u);
    // Samples are 16 bits with the low byte first. Each is made an int16_t to get its sign and
    // then widened, so that abs also works for -32768. The search ends after 22050 * 2 * 4 bytes,
    // which is four seconds for one channel, and i + 1 keeps a last odd byte from being read as
    // half a sample.
    int32_t loudest = 0;
    for (size_t i = 0; i + 1 < rules.Sound().size() && i < 22050 * 2 * 4; i += 2)
        loudest = std::max(loudest, std::abs(int32_t(int16_t(rules.Sound()[i] | (rules.Sound()[i + 1] << 8)))));
    EXPECT_GT(loudest, 3000) << "the narration is heard in the first seconds";

    // Undoes AddLibrary, so that tests running later in this process do not find their resources
    // in this library.
    RemoveLibrary(library.Get());

    // The setup tools' files.
    platform::Surface8 surface;
    platform::Palette256 colours;
    platform::LoadBmp8(cd + "/Crvsetup/bkgnd.bmp", &surface, &colours);
    // The background may be smaller than a 640 by 480 screen but not larger.
    EXPECT_LE(surface.Width(), 640);
    EXPECT_LE(surface.Height(), 480);
    platform::LoadBmp8(cd + "/Crvsetup/Play.bmp", &surface, &colours);
    const std::vector<uint8_t> version = platform::ReadHostFile(cd + "/Version.txt");
    // Eight bytes are the seven letters and the line feed, so this also checks that the first line
    // ends without a carriage return.
    EXPECT_EQ(std::string(version.begin(), version.begin() + 8), "Corvane\n");
    const std::vector<uint8_t> product = platform::ReadHostFile(cd + "/Crvsetup/Product.Dat");
    EXPECT_NE(std::string(product.begin(), product.end()).find("FinalItem Play,"), std::string::npos);

    // The programs' resources read back through a resource script that names their files.
    const std::map<std::string, const char*> kinds = {
        {"1000.ico", "ICON 1000"},   {"1014.ico", "ICON 1014"},   {"1011.bmp", "BITMAP 1011"}, {"1012.bmp", "BITMAP 1012"},
        {"1016.bmp", "BITMAP 1016"}, {"1021.bmp", "BITMAP 1021"}, {"1079.bmp", "BITMAP 1079"}, {"1082.bmp", "BITMAP 1082"},
        {"1081.cur", "CURSOR 1081"}, {"1019.wav", "WAVE 1019"},   {"1080.wav", "WAVE 1080"},   {"CREDITS", "RCDATA CREDITS"}};
    std::map<std::string, std::vector<uint8_t>> contents;
    std::vector<platform::ResourceFile> files;
    std::string script;
    for (const auto& [file, entry] : kinds) {
        contents[file] = platform::ReadHostFile(std::string(TSQ_DISC_PROGRAM_DIR) + "/" + file);
        // Gives lines such as ICON 1000 "1000.ico", the form in which a resource script names a
        // file.
        script += std::string(entry) + " \"" + file + "\"\n";
    }
    for (const auto& [file, bytes] : contents)
        files.push_back({file, bytes});
    const platform::ResourceSet set = platform::ParseResourceScript(script, "Program.resources", files);
    ASSERT_EQ(set.icons.count(1000), 1u);
    EXPECT_EQ(set.icons.at(1000).width, 32);
    EXPECT_EQ(set.icons.at(1000).argb.front(), 0u) << "the icon's corner is transparent";
    EXPECT_EQ(set.bitmaps.size(), 6u);
    platform::CursorImage cursor;
    ASSERT_TRUE(platform::DecodeCursorFile(set.cursors.at(1081), &cursor));
    // The hot spot is counted from the upper left corner, so (2, 30) is near the lower left.
    EXPECT_EQ(cursor.hotX, 2);
    EXPECT_EQ(cursor.hotY, 30);
    EXPECT_EQ(set.waves.size(), 2u);
    const std::vector<uint8_t>& credits = set.data.at("CREDITS");
    ASSERT_FALSE(credits.empty());
    EXPECT_EQ(credits.back(), 0) << "the credits end with a zero byte";
    // With the check above, this means that the one zero byte is the last: the text can be read as
    // a C string without being cut short.
    EXPECT_EQ(std::count(credits.begin(), credits.end(), 0), 1);
    EXPECT_NE(std::string(credits.begin(), credits.end()).find("Thank you for playing!\n"), std::string::npos);
    // The builder supplies the resource files but no script of its own, which is why this test
    // puts one together.
    EXPECT_FALSE(platform::HostPathExists(std::string(TSQ_DISC_PROGRAM_DIR) + "/Program.rc"));
}

struct BadSource {
    const char* content;
    const char* message;
};

class DiscBuildErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(DiscBuildErrors, NameTheFileAndLineAndLeaveThePreviousDisc) {
    const std::string temp = platform::MakeHostTempDirectory("disc-bad");
    platform::MakeHostDirectories(temp + "/src/menu");
    // The two good lines give the cases something to refer to: a screen named menu and a picture
    // 6100 that exists.
    const std::string content = std::string("palette 6000 menu\nsprite 6100 menu menu.intro.title1\n") + GetParam().content;
    platform::WriteHostFileAtomic(temp + "/src/menu/content.txt", content.data(), content.size());
    platform::MakeHostDirectories(temp + "/out/Data");
    // Three bytes stand in for an earlier disc. A failed build must leave them as they are, which
    // the last check confirms.
    platform::WriteHostFileAtomic(temp + "/out/Data/KESTREL.ELF", std::vector<uint8_t>{1, 2, 3});
    const disc::TBuildOptions options = ScratchBuild(temp, "menu");
    try {
        disc::BuildDisc(options);
        // Reached only if the build did not throw; without it, a bad source that was accepted
        // would pass unnoticed.
        ADD_FAILURE() << "built: " << GetParam().content;
    } catch (const CUserException& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_EQ(platform::ReadHostFile(temp + "/out/Data/KESTREL.ELF"), (std::vector<uint8_t>{1, 2, 3}));
    platform::RemoveHostTree(temp);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DiscBuildErrors,
    ::testing::Values(
        BadSource{"sprite 6101 menu menu.nothing\n", "disc/menu/content.txt:3: no drawing is named \"menu.nothing\""},
        BadSource{"sprite 6101 title menu.intro.title2\n", "disc/menu/content.txt:3: screen \"title\" has no palette line"},
        BadSource{"sprite 6100 menu menu.intro.title2\n", "disc/menu/content.txt:3: 'IMG ' 6100 is already on the disc"},
        BadSource{"anim 6000\n  frame 100 cels=6100@0,0\n  frame 100 cels=6199@0,0\nend\n",
                  "disc/menu/content.txt:5: picture 6199 is not on the disc"},
        BadSource{"anim 6000\n  frame 100 soundA=6100 cels=6100@0,0\nend\n",
                  "disc/menu/content.txt:4: sound 6100 is not on the disc"},
        BadSource{"anim 6000\n  frame 100 cels=6100@0,0\n", "disc/menu/content.txt:3: 'ANIM' 6000 is not closed by \"end\""},
        BadSource{"anim 6000\n  frame 100\nend\n", "disc/menu/content.txt:3: 'ANIM' 6000 needs 1 to 32 cels a frame"},
        BadSource{"anim 6000\n  frame 100 cels=6100@0\nend\n",
                  "disc/menu/content.txt:4: cel \"6100@0\" is not of the form <picture>@<x>,<y>"},
        BadSource{"effect 6100 MP3 click\n", "disc/menu/content.txt:3: a sound is stored as IMA, WAVE or WAVE8, not \"MP3\""},
        BadSource{"speech 6100 IMA nobody \"Hi\"\n",
                  "disc/menu/content.txt:3: no voice is named \"nobody\" (a voice line must come first)"},
        BadSource{"file ../x Version.txt\n", "disc/menu/content.txt:3: disc path \"../x\" must be relative to the disc's root"},
        BadSource{"program-cursor 1081 program.cursor 2 32\n", "disc/menu/content.txt:3: the hot spot lies outside the cursor"},
        BadSource{"program-icon 1000 menu.background\n", "disc/menu/content.txt:3: an icon or cursor is at most 256 by 256"},
        BadSource{"movie Data/WinRes/1.avi shared.ball narration=6100\n",
                  "disc/menu/content.txt:3: narration 6100 is not the id of an earlier speech line"},
        BadSource{"paint 6100\n", "disc/menu/content.txt:3: unknown statement \"paint\""}),
    [](const ::testing::TestParamInfo<BadSource>& info) { return "Case" + std::to_string(info.index); });

} // namespace

namespace {

// A help file the viewer's reader refuses stops the build, naming the statement and the help
// file's own line.
TEST(DiscBuildHelp, ADamagedHelpFileStopsTheBuild) {
    const std::string temp = platform::MakeHostTempDirectory("disc-help");
    platform::MakeHostDirectories(temp + "/src/help");
    const std::string content = "# the help\nhelp TSQ/TSQ4.HLP bad.help\n";
    const std::string bad = "TSQ-HELP 1\n@title Bad\nno topic yet\n";
    platform::WriteHostFileAtomic(temp + "/src/help/content.txt", content.data(), content.size());
    platform::WriteHostFileAtomic(temp + "/src/help/bad.help", bad.data(), bad.size());
    const disc::TBuildOptions options = ScratchBuild(temp, "help");
    try {
        disc::BuildDisc(options);
        ADD_FAILURE() << "built with a damaged help file";
    } catch (const CUserException& e) {
        EXPECT_STREQ(e.what(), "disc/help/content.txt:2: invalid file: disc/help/bad.help (line 3: text before the first topic)");
    }
    // The same file is now made valid and built in the same folders, which shows that the text was
    // the reason for the refusal and that a failed build does not block the next one.
    const std::string good = "TSQ-HELP 1\n@title Good\n@topic One\nText.\n";
    platform::WriteHostFileAtomic(temp + "/src/help/bad.help", good.data(), good.size());
    disc::BuildDisc(options);
    // The help file reaches the disc byte for byte as it was written.
    EXPECT_EQ(platform::ReadHostFile(temp + "/out/TSQ/TSQ4.HLP"), std::vector<uint8_t>(good.begin(), good.end()));
    platform::RemoveHostTree(temp);
}

// The builder refuses a disc whose tables let a character take the place of a board behaviour.
TEST(DiscBuildChains, ACharacterDisplacingTheBoardStopsTheBuild) {
    const std::string temp = platform::MakeHostTempDirectory("disc-chain");
    platform::MakeHostDirectories(temp + "/src/gomoku");
    const std::string content = "tables gomoku.tables\n";
    // One table covers all ten levels with the board's answers to two events. It is built alone
    // first, so the failure further down can come only from the table added to it.
    const std::string good = "table TER vin=6 game=gomoku levels=1-10\nkSGDialog 1105005\nkOTOppPlacePiece 1105004\n";
    platform::WriteHostFileAtomic(temp + "/src/gomoku/content.txt", content.data(), content.size());
    const disc::TBuildOptions options = ScratchBuild(temp, "gomoku");
    platform::WriteHostFileAtomic(temp + "/src/gomoku/gomoku.tables", good.data(), good.size());
    EXPECT_NO_THROW(disc::BuildDisc(options));

    // The added response has mask 1, the first position, which the board's own response to that
    // event also uses. A chain can then be 103001 alone on level 2, while the other nine levels
    // stay in order and are not reported.
    const std::string bad = good + "table TER vin=10 game=gomoku levels=2\nkOTOppPlacePiece 103001 mask=1\n";
    platform::WriteHostFileAtomic(temp + "/src/gomoku/gomoku.tables", bad.data(), bad.size());
    try {
        disc::BuildDisc(options);
        ADD_FAILURE() << "built with the Monkey in the board's place";
    } catch (const CUserException& e) {
        // Unlike the errors in a statement, this one names no source line: the fault lies in how
        // several tables work together.
        EXPECT_STREQ(e.what(), "the chain check failed:\n"
                               "  Gomoku level 2, event 20, VOM flag 0: the chain 103001 lacks the board's behaviour");
    }
    platform::RemoveHostTree(temp);
}

} // namespace
