/*
 * Follows a character from its drawing to the data that makes it speak. The first tests call the
 * kit directly: loudness becomes a track of mouth shapes, and the combinations of gesture, mouth
 * and eyes become pictures. The others write a small content.txt into a temporary tree, run the
 * whole disc build on it and read the library back: header first, then the directory it points to,
 * then single entries by type and id. Picture ids count up from the character's base id, which is
 * what ties the two halves together.
 */
#include "devtools/disc/CharacterKit.h"

#include "devtools/disc/DiscBuilder.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibraryFormat.h"
#include "entities/VINTables.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DiscCharacterKit, TheMouthFollowsTheLoudnessOfTheSpeech) {
    // 13230 samples, 2205 to a frame. Sound is put into frames 1, 3 and 4; frames 0, 2 and 5 stay
    // silent.
    std::vector<int16_t> speech(22050 * 6 / 10, 0); // six frames of 100 ms
    for (size_t i = 2205; i < 4410; ++i)
        speech[i] = int16_t(i % 2 ? 20000 : -20000); // loud
    for (size_t i = 6615; i < 8820; ++i)
        speech[i] = int16_t(i % 2 ? 6000 : -6000); // quieter
    for (size_t i = 8820; i < 11025; ++i)
        speech[i] = int16_t(i % 2 ? 800 : -800); // a breath
    // One mouth for each frame: 20000 opens it, 6000 opens it halfway, and 800 is too quiet to
    // move it.
    EXPECT_EQ(disc::MouthTrack(speech, 22050, 100),
              (std::vector<int32_t>{disc::kMouthClosed, disc::kMouthOpen, disc::kMouthClosed, disc::kMouthHalf,
                                    disc::kMouthClosed, disc::kMouthClosed}));
    EXPECT_TRUE(disc::MouthTrack({}, 22050, 100).empty());
}

TEST(DiscCharacterKit, EveryLookMouthEyeAndGestureIsADifferentPicture) {
    for (const disc::TCharacterLook& look : disc::CharacterLooks()) {
        // A new set for each look: pictures must differ within one character, while two characters
        // are not compared with each other.
        std::set<std::vector<uint32_t>> seen;
        for (int32_t gesture = 0; gesture < 3; ++gesture) {
            for (int32_t mouth = 0; mouth < 3; ++mouth) {
                for (bool blink : {false, true}) {
                    const disc::TRgbaImage image =
                        disc::Render(disc::kCharacterWidth, disc::kCharacterHeight, [&](cairo_t* cr, int32_t, int32_t) {
                            disc::DrawCharacter(cr, look, gesture, mouth, blink);
                        });
                    // The top byte of a pixel is its alpha.
                    EXPECT_EQ(image.pixels[0] >> 24, 0u) << look.name << ": the corner stays transparent";
                    seen.insert(image.pixels);
                }
            }
        }
        // 3 gestures, 3 mouths and 2 states of the eyes make 18 combinations; two that looked
        // alike would leave the set smaller.
        EXPECT_EQ(seen.size(), size_t(disc::kCharacterPictures)) << look.name;
    }
}

// A character saying a line becomes its pictures, its speech, a speaking 'ANIM' and the VIN's
// pose table entry, all in the built library.
TEST(DiscCharacterKit, ASpokenLineBecomesAnAnimAndItsPoseEntry) {
    const std::string temp = platform::MakeHostTempDirectory("disc-say");
    platform::MakeHostDirectories(temp + "/src/morris");
    // The statements build on each other: the character names the palette's screen, and the say
    // line names the character and the voice. The animation and its sound can share the number
    // 11200 because entries are found by type and id together.
    const std::string content = "palette 10000 morris\n"
                                "voice maiden variant=f2 pitch=70 speed=150\n"
                                "character maiden morris 11100 fox\n"
                                "say 11200 maiden 11200 IMA maiden \"Your turn! Put a piece on a dot.\" gesture=2 x=-20 y=30 "
                                "vin=1 game=morris response=1001 poses=1-1\n";
    platform::WriteHostFileAtomic(temp + "/src/morris/content.txt", content.data(), content.size());
    disc::TBuildOptions options;
    options.sourceFolder = temp + "/src";
    options.outputFolder = temp + "/out";
    options.cacheFolder = temp + "/cache";
    options.folders = {"morris"};
    disc::BuildDisc(options);

    const std::vector<uint8_t> file = platform::ReadHostFile(temp + "/out/Data/KESTREL.ELF");
    platform::ByteReader reader(file.data(), file.size(), "KESTREL.ELF");
    const TElfHeader header = DecodeElfHeader(reader);
    // The directory's place comes from the header, so the header has to be decoded first. The
    // entries' own offsets count from the start of the file, as the lambda below uses them.
    platform::ByteReader entries(file.data() + header.directoryOffset, file.size() - header.directoryOffset, "directory");
    const std::vector<TElfEntry> directory = DecodeElfDirectory(entries, header.entryCount, header.byteSwap);
    auto bytes = [&](uint32_t type, int32_t id) {
        const long index = FindElfEntry(directory, type, id);
        EXPECT_GE(index, 0) << id;
        // A missing entry gives a negative index, which would turn into a huge one as size_t.
        // EXPECT does not stop the lambda, so the index is raised to 0 and the failure is still on
        // record.
        const TElfEntry& e = directory[size_t(std::max(index, 0L))];
        return std::vector<uint8_t>(file.begin() + e.offset, file.begin() + e.offset + e.size);
    };
    for (int32_t i = 0; i < disc::kCharacterPictures; ++i)
        EXPECT_GE(FindElfEntry(directory, 'IMG ', 11100 + i), 0) << i;
    EXPECT_GE(FindElfEntry(directory, 'IMA ', 11200), 0);

    const std::vector<uint8_t> animBytes = bytes('ANIM', 11200);
    const TAnimData anim = DecodeAnim(platform::ByteReader(animBytes.data(), animBytes.size(), "ANIM"), true);
    ASSERT_GT(anim.FrameCount(), 8) << "a line of speech lasts more than 0.8 s";
    // The speech hangs on the first frame, so sound and mouth start together.
    EXPECT_EQ(anim.frames[0].soundA, 11200);
    std::set<int32_t> pictures;
    for (int32_t i = 0; i < anim.FrameCount(); ++i) {
        const TAnimCel& cel = anim.CelsOf(i)[0];
        pictures.insert(cel.pictureId);
        EXPECT_EQ(cel.x, -20);
        EXPECT_EQ(cel.y, 30);
        // Each gesture takes 6 pictures (3 mouths, eyes open or shut), so gesture 2 starts at
        // 11100 + 12.
        EXPECT_GE(cel.pictureId, 11100 + 12) << "the pointing gesture's pictures";
    }
    EXPECT_GE(pictures.size(), 3u) << "the mouth moves";
    // The line has to end with the mouth closed and the eyes open, still in the same gesture.
    EXPECT_EQ(anim.CelsOf(anim.FrameCount() - 1)[0].pictureId,
              11100 + disc::CharacterPictureOffset(2, disc::kMouthClosed, false));

    // The table is found through the character's number and the game's: vin=1 and, for morris, 0.
    const std::vector<uint8_t> poseBytes = bytes('TLP ', PoseTableId(1, 0));
    const auto poses = DecodePoseAnimationTable(poseBytes, true);
    // The first half guards the second: the decoder's result may be empty, and then size() must
    // not be called.
    ASSERT_TRUE(poses && poses->size() == 1);
    EXPECT_EQ((*poses)[0].mResponseId, 1001);
    // The animations are a list of sequences, each a list of ids; this is the first id of the
    // first sequence.
    EXPECT_EQ((*poses)[0].mAnimation.mSequences.Head()->value.Head()->value, 11200);
    platform::RemoveHostTree(temp);
}

// An animation that is not spoken (a blink) joins the same pose table through a pose line; one
// naming an animation the disc lacks stops the build at its line.
TEST(DiscCharacterKit, APoseLineGivesAResponseAnUnspokenAnimation) {
    const std::string temp = platform::MakeHostTempDirectory("disc-pose");
    platform::MakeHostDirectories(temp + "/src/morris");
    // The frames use 11101 and 11100, two of the pictures that the character line makes, so that
    // line has to stand before the animation.
    const std::string content = "palette 10000 morris\n"
                                "character maiden morris 11100 fox\n"
                                "anim 11300\n  frame 150 cels=11101@0,0\n  frame 100 cels=11100@0,0\nend\n"
                                "pose 11300 vin=1 game=morris response=1010 poses=2-3\n";
    // Both builds use the same folders, with only content.txt replaced between them.
    auto build = [&](const std::string& text) {
        platform::WriteHostFileAtomic(temp + "/src/morris/content.txt", text.data(), text.size());
        disc::TBuildOptions options;
        options.sourceFolder = temp + "/src";
        options.outputFolder = temp + "/out";
        options.cacheFolder = temp + "/cache";
        options.folders = {"morris"};
        disc::BuildDisc(options);
    };
    build(content);
    const std::vector<uint8_t> file = platform::ReadHostFile(temp + "/out/Data/KESTREL.ELF");
    platform::ByteReader reader(file.data(), file.size(), "KESTREL.ELF");
    const TElfHeader header = DecodeElfHeader(reader);
    platform::ByteReader entries(file.data() + header.directoryOffset, file.size() - header.directoryOffset, "directory");
    const std::vector<TElfEntry> directory = DecodeElfDirectory(entries, header.entryCount, header.byteSwap);
    const long index = FindElfEntry(directory, 'TLP ', PoseTableId(1, 0));
    ASSERT_GE(index, 0);
    const TElfEntry& e = directory[size_t(index)];
    const auto poses =
        DecodePoseAnimationTable(std::vector<uint8_t>(file.begin() + e.offset, file.begin() + e.offset + e.size), true);
    ASSERT_TRUE(poses && poses->size() == 1);
    EXPECT_EQ((*poses)[0].mResponseId, 1010);
    // poses=2-3 uses two different numbers so that a swap of start and end would be noticed.
    EXPECT_EQ((*poses)[0].mAnimation.mFromPose, 2);
    EXPECT_EQ((*poses)[0].mAnimation.mToPose, 3);
    EXPECT_EQ((*poses)[0].mAnimation.mSequences.Head()->value.Head()->value, 11300);
    try {
        build(content + "pose 11399 vin=1 game=morris response=1011 poses=1-1\n");
        ADD_FAILURE() << "a pose of a missing animation was built";
    } catch (const CUserException& error) {
        EXPECT_EQ(std::string(error.what()), "disc/morris/content.txt:8: 'ANIM' 11399 is not on the disc");
    }
    platform::RemoveHostTree(temp);
}

} // namespace
