/*
 * Turns source folders, each with a content.txt, into a finished disc tree and, when asked for, a
 * folder of program resources. Reading a line either stores its result at once (sounds, files) or
 * queues a job (pictures, anims, pose entries, references), because a screen's palette needs all
 * of that screen's pictures and a reference may name something declared later. The later passes
 * turn the jobs into resources in one ELF writer, check that what was referenced exists, and write
 * the trees last. A mistake in the content therefore stops the build before the output folders are
 * touched.
 */
#include "devtools/disc/DiscBuilder.h"

#include "devtools/disc/ChainCheck.h"
#include "devtools/disc/CharacterKit.h"
#include "devtools/disc/DiscText.h"
#include "devtools/disc/Drawings.h"
#include "devtools/disc/SetupFiles.h"
#include "devtools/disc/Sound.h"
#include "devtools/disc/TableText.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/PictureWriter.h"
#include "entities/VINTables.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/IconFile.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/gdi/Surface.h"
#include "platform/mmsystem/AviWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace disc {

namespace {

// A picture waiting for its screen's palette. The statement fills in all but the image, which
// MakePictures renders, so pictures from different folders can share one palette.
struct TPictureJob {
    int32_t id = 0;
    std::string screen;
    int32_t width = 0;
    int32_t height = 0;
    // Called later from MakePictures, so whatever it captures must outlive the reading of the
    // content.
    TDrawing draw;
    TPoint origin;
    // Handed to Quantise together with the palette; IconPicture passes true there as well, to get
    // index 0 as the transparent one.
    bool sprite = false;
    TSourcePlace place;
    TRgbaImage image;
};

// One frame as written, with its own cel list. An empty list means that the frame shows nothing;
// MakeAnims fills it up to the fixed cel count of the anim.
struct TFrameText {
    TAnimFrame frame;
    std::vector<TAnimCel> cels;
    TSourcePlace place;
};

// An anim gathered from an anim block or made by Say. Its frames are kept as text-level data until
// MakeAnims knows the largest cel count among them.
struct TAnimJob {
    int32_t id = 0;
    TSourcePlace place;
    std::vector<TFrameText> frames;
};

// A use of a resource by id, kept with the place that named it. It is looked up after the whole
// content is read, so the order of user and definition does not matter.
struct TReference {
    uint32_t type; // 'IMG ' for pictures, 'IMA ' for sounds, 'ANIM'
    int32_t id;
    TSourcePlace place;
};

// The key=value names that Options is told to accept for a verb. Verbs that hand their line to
// SynthesiseEffect have no entry here.
const std::map<std::string, std::vector<std::string>> kKeys = {
    {"voice", {"variant", "pitch", "speed", "amplitude"}}, {"picture", {"x", "y"}},           {"sprite", {"x", "y"}},
    {"frame", {"event", "soundA", "soundB", "cels"}},      {"movie", {"sound", "narration"}},
};

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Holds the state of one build. Run moves data out of it, such as the table bytes, so an object is
// good for a single run.
class TBuilder {
public:
    explicit TBuilder(const TBuildOptions& options) : mOptions(options) {}

    // The order matters: CheckReferences looks in the ELF writer, so pictures and anims must be in
    // it by then, and WriteAll comes last so that a failed check leaves the previous output in
    // place.
    TBuildReport Run() {
        mNames.LoadGameNames();
        for (const std::string& folder : mOptions.folders)
            ReadFolder(folder);
        MakePictures();
        MakeAnims();
        CheckReferences();
        CheckTableChains();
        WriteAll();
        return mReport;
    }

private:
    void ReadFolder(const std::string& folder) {
        const std::string base = mOptions.sourceFolder + "/" + folder;
        const std::string file = base + "/content.txt";
        const std::string shown = "disc/" + folder + "/content.txt";
        // Points at the open anim in mAnims, or is null outside a block. The pointer stays valid
        // because an open block accepts just frame and end lines, so nothing is appended to mAnims
        // meanwhile.
        TAnimJob* anim = nullptr;
        for (const TSourceLine& line : SplitSource(ReadText(file), shown)) {
            const std::string& verb = line.words[0];
            if (anim) {
                if (verb == "end") {
                    if (anim->frames.empty())
                        Fail(line.place, "'ANIM' " + std::to_string(anim->id) + " has no frames");
                    anim = nullptr;
                } else if (verb == "frame") {
                    anim->frames.push_back(Frame(line));
                } else {
                    Fail(line.place, "inside an anim only \"frame\" and \"end\" lines are allowed");
                }
                continue;
            }
            Statement(line, base, anim);
        }
        // A block cannot run on into the next folder's file, so the failure names the line that
        // opened it.
        if (anim)
            Fail(anim->place, "'ANIM' " + std::to_string(anim->id) + " is not closed by \"end\"");
    }

    // Checks the number of leading plain words, the verb included. Counting stops at the first
    // unquoted word with an equals sign: "frame 100 soundA=5" has 2 plain words. A quoted word
    // counts as plain even with an equals sign in it, so spoken text may contain one. What follows
    // the first key=value word is not looked at here.
    void Words(const TSourceLine& line, size_t count, const std::string& form) {
        size_t plain = 0;
        while (plain < line.words.size() && (line.quoted[plain] || line.words[plain].find('=') == std::string::npos))
            ++plain;
        if (plain != count)
            Fail(line.place, "expected \"" + form + "\"");
    }

    int32_t Id(const TSourceLine& line, size_t index) { return ParseInt(line.place, line.words[index], "id"); }

    // Carries out one line outside an anim block. The anim parameter is set by the "anim" verb
    // alone, and that switches ReadFolder to reading frames.
    void Statement(const TSourceLine& line, const std::string& base, TAnimJob*& anim) {
        const std::string& verb = line.words[0];
        const TSourcePlace& at = line.place;
        if (verb == "voice") {
            Words(line, 2, "voice <name> [key=value ...]");
            const auto o = Options(line, 2, kKeys.at("voice"));
            TVoice voice;
            voice.name = line.words[1];
            if (o.count("variant"))
                voice.variant = o.at("variant");
            // A key that is not given leaves the default that TVoice starts with.
            voice.pitch = o.count("pitch") ? ParseInt(at, o.at("pitch"), "pitch") : voice.pitch;
            voice.speed = o.count("speed") ? ParseInt(at, o.at("speed"), "speed") : voice.speed;
            voice.amplitude = o.count("amplitude") ? ParseInt(at, o.at("amplitude"), "amplitude") : voice.amplitude;
            if (!mVoices.emplace(voice.name, voice).second)
                Fail(at, "voice \"" + voice.name + "\" is given twice");
        } else if (verb == "palette") {
            Words(line, 3, "palette <id> <screen>");
            // Keyed by screen name over all folders, so a screen has one palette wherever its
            // pictures are declared. The line may come after those pictures, as the two are joined
            // in MakePictures.
            if (!mPalettes.emplace(line.words[2], std::make_pair(Id(line, 1), at)).second)
                Fail(at, "screen \"" + line.words[2] + "\" already has a palette");
        } else if (verb == "picture" || verb == "sprite") {
            Words(line, 4, verb + " <id> <screen> <drawing> [x= y=]");
            const auto o = Options(line, 4, kKeys.at("picture"));
            TPictureJob job;
            job.id = Id(line, 1);
            job.screen = line.words[2];
            // The size comes from the drawing, not from the line. As in the other lookups here,
            // the code after the null check dereferences the result and so depends on Fail not
            // returning.
            const TDrawingInfo* drawing = FindDrawing(line.words[3]);
            if (!drawing)
                Fail(at, "no drawing is named \"" + line.words[3] + "\"");
            job.width = drawing->width;
            job.height = drawing->height;
            job.draw = drawing->draw;
            job.origin.x = o.count("x") ? ParseInt(at, o.at("x"), "x") : 0;
            job.origin.y = o.count("y") ? ParseInt(at, o.at("y"), "y") : 0;
            job.sprite = verb == "sprite";
            job.place = at;
            mPictures.push_back(std::move(job));
        } else if (verb == "speech") {
            Words(line, 5, "speech <id> <IMA|WAVE|WAVE8> <voice> \"text\"");
            // Looked up at once, because the speech is made while reading. The voice must come
            // earlier in this file or in a folder listed before it.
            const auto voice = mVoices.find(line.words[3]);
            if (voice == mVoices.end())
                Fail(at, "no voice is named \"" + line.words[3] + "\" (a voice line must come first)");
            const std::vector<int16_t> speech = Speak(line.words[4], voice->second, mOptions.cacheFolder, at);
            AddSound(line, speech);
            mSpeech[Id(line, 1)] = speech; // a movie may be narrated with it
            ++mReport.speechLines;
        } else if (verb == "effect") {
            Words(line, 4, "effect <id> <IMA|WAVE|WAVE8> <recipe> [key=value ...]");
            // The 3 is the index of the recipe's name in the line's words; Movie uses index 0 on a
            // line it makes up itself.
            AddSound(line, SynthesiseEffect(line, 3));
        } else if (verb == "character") {
            Character(line);
        } else if (verb == "say") {
            Say(line);
        } else if (verb == "pose") {
            Pose(line);
        } else if (verb == "anim") {
            Words(line, 2, "anim <id>");
            mAnims.push_back({Id(line, 1), at, {}});
            anim = &mAnims.back();
        } else if (verb == "tables") {
            Words(line, 2, "tables <file>");
            // Adds to the shared table set. The resources in it reach the ELF writer in
            // CheckReferences, after the whole content has been read.
            CompileTables(ReadText(base + "/" + line.words[1]), Shown(base, line.words[1]), mNames, mTables);
        } else if (verb == "file") {
            Words(line, 3, "file <disc path> <source file>");
            CheckDiscPath(at, line.words[1]);
            AddFile(at, line.words[1], platform::ReadHostFile(base + "/" + line.words[2]));
        } else if (verb == "help") {
            Words(line, 3, "help <disc path> <source file>");
            std::vector<uint8_t> bytes = platform::ReadHostFile(base + "/" + line.words[2]);
            // The parsed result is dropped and the bytes go to the disc unchanged. Parsing is a
            // check, and its error is reported at the content line that named the help file.
            try {
                platform::ParseHelpFile(bytes, Shown(base, line.words[2])); // the viewer's own reader
            } catch (const CFileException& e) {
                Fail(at, e.what());
            }
            AddFile(at, line.words[1], std::move(bytes));
        } else if (verb == "bitmap") {
            Words(line, 3, "bitmap <disc path> <drawing>");
            AddFile(at, line.words[1], Bitmap(at, line.words[2]));
        } else if (verb == "wait-cursor") {
            Words(line, 2, "wait-cursor <disc path>");
            AddFile(at, line.words[1], WaitCursorFile());
        } else if (verb == "movie") {
            Words(line, 3, "movie <disc path> <movie> [sound=<recipe>]");
            AddFile(at, line.words[1], Movie(line));
        } else if (verb == "program-bitmap") {
            Words(line, 3, "program-bitmap <id> <drawing>");
            // The file name is the id plus an extension, so an id must be unique within its kind,
            // while 12.bmp and 12.wav can exist side by side.
            AddProgramFile(at, std::to_string(Id(line, 1)) + ".bmp", Bitmap(at, line.words[2]));
        } else if (verb == "program-wave") {
            Words(line, 4, "program-wave <id> <8|16> <recipe> [key=value ...]");
            const int32_t bits = ParseInt(at, line.words[2], "sample width");
            if (bits != 8 && bits != 16)
                Fail(at, "a program sound is 8 or 16 bits wide");
            AddProgramFile(at, std::to_string(Id(line, 1)) + ".wav", EncodePcmWave(SynthesiseEffect(line, 3), bits));
        } else if (verb == "program-icon") {
            Words(line, 3, "program-icon <id> <drawing>");
            AddProgramFile(at, std::to_string(Id(line, 1)) + ".ico", platform::EncodeIconFile(IconPicture(at, line.words[2])));
        } else if (verb == "program-cursor") {
            Words(line, 5, "program-cursor <id> <drawing> <hot x> <hot y>");
            const platform::IconImage picture = IconPicture(at, line.words[2]);
            const int32_t hotX = ParseInt(at, line.words[3], "hot spot x");
            const int32_t hotY = ParseInt(at, line.words[4], "hot spot y");
            // The hot spot counts from zero: a cursor 32 wide takes x from 0 to 31.
            if (hotX < 0 || hotY < 0 || hotX >= picture.width || hotY >= picture.height)
                Fail(at, "the hot spot lies outside the cursor");
            AddProgramFile(at, std::to_string(Id(line, 1)) + ".cur", platform::EncodeCursorFile(picture, hotX, hotY));
        } else if (verb == "program-text") {
            Words(line, 3, "program-text <name> <source file>");
            // Ends with a zero byte, as the text's readers may look for one.
            const std::string text = ReadText(base + "/" + line.words[2]);
            // A reader that stops at the first zero byte would lose whatever follows an inner one,
            // so the one appended below has to be the only one.
            if (text.find('\0') != std::string::npos)
                Fail(at, "a program text holds no zero byte before its end");
            std::vector<uint8_t> bytes(text.begin(), text.end());
            bytes.push_back(0);
            AddProgramFile(at, line.words[1], std::move(bytes));
        } else {
            Fail(at, "unknown statement \"" + verb + "\"");
        }
    }

    // What say lines need from a character line: the look, which is not owned here, and the id
    // from which the picture ids of its block are counted.
    struct TCharacter {
        const TCharacterLook* look = nullptr;
        int32_t firstPicture = 0;
    };

    // character <name> <screen> <first picture id> <look>: the 18 pictures of the character's
    // block, in the screen's palette.
    void Character(const TSourceLine& line) {
        const TSourcePlace& at = line.place;
        Words(line, 5, "character <name> <screen> <first picture id> <look>");
        TCharacter character;
        character.look = FindLook(line.words[4]);
        if (!character.look)
            Fail(at, "no character look is named \"" + line.words[4] + "\"");
        character.firstPicture = Id(line, 3);
        if (!mCharacters.emplace(line.words[1], character).second)
            Fail(at, "character \"" + line.words[1] + "\" is given twice");
        // Three gestures, three mouths and two blink states give the 18 pictures. Their ids come
        // from CharacterPictureOffset, which Say uses too, so both agree on which id shows which
        // face.
        for (int32_t gesture = 0; gesture < 3; ++gesture) {
            for (int32_t mouth = 0; mouth < 3; ++mouth) {
                for (bool blink : {false, true}) {
                    TPictureJob job;
                    job.id = character.firstPicture + CharacterPictureOffset(gesture, mouth, blink);
                    job.screen = line.words[2];
                    job.width = kCharacterWidth;
                    job.height = kCharacterHeight;
                    const TCharacterLook* look = character.look;
                    // Captures the values and the look pointer, not the loop variables by
                    // reference, because it runs in MakePictures long after these loops have
                    // ended. The size arguments are ignored, since each job has the fixed
                    // character size.
                    job.draw = [look, gesture, mouth, blink](cairo_t* cr, int32_t, int32_t) {
                        DrawCharacter(cr, *look, gesture, mouth, blink);
                    };
                    job.sprite = true;
                    job.place = at;
                    mPictures.push_back(std::move(job));
                }
            }
        }
    }

    // say <anim id> <character> <sound id> <IMA|WAVE|WAVE8> <voice> "text" [gesture=] [x=] [y=]
    //     [vin= game= response= poses=<from>-<to>]
    // The speech, and an 'ANIM' whose frames move the mouth with it (sound on the first frame's
    // sound A, a blink half-way, the mouth closed at the end); with vin= the pose table entry too.
    void Say(const TSourceLine& line) {
        const TSourcePlace& at = line.place;
        Words(line, 7, "say <anim id> <character> <sound id> <IMA|WAVE|WAVE8> <voice> \"text\" [key=value ...]");
        const auto o = Options(line, 7, {"gesture", "x", "y", "vin", "game", "response", "poses"});
        const auto character = mCharacters.find(line.words[2]);
        if (character == mCharacters.end())
            Fail(at, "no character is named \"" + line.words[2] + "\" (a character line must come first)");
        const auto voice = mVoices.find(line.words[5]);
        if (voice == mVoices.end())
            Fail(at, "no voice is named \"" + line.words[5] + "\" (a voice line must come first)");
        // The offset formula is fed this number directly, so it must stay within the 0 to 2 that
        // the character line drew pictures for.
        const int32_t gesture = o.count("gesture") ? ParseInt(at, o.at("gesture"), "gesture") : kGestureRest;
        if (gesture < 0 || gesture > 2)
            Fail(at, "gesture must be 0 (rest), 1 (wave) or 2 (point)");
        const int16_t x = int16_t(o.count("x") ? ParseInt(at, o.at("x"), "x") : 0);
        const int16_t y = int16_t(o.count("y") ? ParseInt(at, o.at("y"), "y") : 0);
        const std::vector<int16_t> speech = Speak(line.words[6], voice->second, mOptions.cacheFolder, at);
        ++mReport.speechLines;
        // AddSound reads the id from word 1 and the form from word 2. This copy puts the say
        // line's words 3 and 4 there and keeps its place for error messages.
        TSourceLine sound = line;
        sound.words = {"speech", line.words[3], line.words[4]};
        sound.quoted = {false, false, false};
        AddSound(sound, speech);
        constexpr int32_t kFrameMs = 100;
        const std::vector<int32_t> mouths = MouthTrack(speech, kDiscSampleRate, kFrameMs);
        TAnimJob job{Id(line, 1), at, {}};
        const int32_t soundId = Id(line, 3);
        // Runs one step past the track to add a closing frame. A track of 12 entries gives 13
        // frames, lasting 12 * 100 + 300 = 1500 ms. An empty track still gives one frame, so the
        // anim is never without frames.
        for (size_t i = 0; i <= mouths.size(); ++i) {
            TFrameText frame;
            frame.place = at;
            frame.frame.duration = i < mouths.size() ? kFrameMs : 300;
            // Set on the first frame alone, so that the sound starts once. No reference is queued
            // for it, because AddSound has just stored this id.
            frame.frame.soundA = i == 0 ? soundId : 0;
            const int32_t mouth = i < mouths.size() ? mouths[i] : kMouthClosed;
            // A track of six entries or fewer gets no blink. With 12 entries the blink is on frame
            // 6; the index is below the track's length, so it never falls on the closing frame.
            const bool blink = mouths.size() > 6 && i == mouths.size() / 2;
            TAnimCel cel;
            cel.pictureId = character->second.firstPicture + CharacterPictureOffset(gesture, mouth, blink);
            cel.visible = 1;
            cel.x = x;
            cel.y = y;
            frame.cels.push_back(cel);
            job.frames.push_back(frame);
        }
        mAnims.push_back(std::move(job));
        // Either of these keys asks for a pose entry, and AddPoseEntry then fails unless all four
        // are given.
        if (o.count("vin") || o.count("response"))
            AddPoseEntry(line, o, Id(line, 1));
    }

    // The pose table entry of a VIN's response: one sequence of one 'ANIM' from pose to pose.
    void AddPoseEntry(const TSourceLine& line, const std::map<std::string, std::string>& o, int32_t animId) {
        const TSourcePlace& at = line.place;
        if (!o.count("vin") || !o.count("game") || !o.count("response") || !o.count("poses"))
            Fail(at, "a pose table entry needs vin=, game=, response= and poses=");
        const int32_t vinId = ParseInt(at, o.at("vin"), "vin");
        // The games are numbered 0, 1 and 2 for the lookup. Another name is passed on as -1 and
        // left to the null check below.
        const int32_t game = o.at("game") == "morris" ? 0 : o.at("game") == "mancala" ? 1 : o.at("game") == "gomoku" ? 2 : -1;
        const TVinInfo* vin = FindVIN(vinId, game);
        if (!vin)
            Fail(at, "there is no VIN " + o.at("vin") + " in game \"" + o.at("game") + "\"");
        CPoseAnimationRecord record;
        record.mResponseId = ParseInt(at, o.at("response"), "response");
        // Both ends of the block are allowed.
        if (record.mResponseId < vin->firstResponse || record.mResponseId > vin->lastResponse)
            Fail(at, "response " + o.at("response") + " is outside " + vin->name + "'s block " +
                         std::to_string(vin->firstResponse) + "-" + std::to_string(vin->lastResponse));
        const std::string& poses = o.at("poses");
        // Splits at the first dash: "2-5" gives from pose 2 and to pose 5. A leading minus sign
        // would be taken for the separator, leaving the from pose empty.
        const size_t dash = poses.find('-');
        if (dash == std::string::npos)
            Fail(at, "poses \"" + poses + "\" are not of the form <from>-<to>");
        record.mAnimation.mFromPose = ParseInt(at, poses.substr(0, dash), "from pose");
        record.mAnimation.mToPose = ParseInt(at, poses.substr(dash + 1), "to pose");
        record.mAnimation.mSequences.Append(CAnimSequence{})->value.Append(animId);
        // A pose line may name an anim that is declared further on, so its existence is checked at
        // the end.
        mReferences.push_back({kAnimType, animId, at});
        // Creates the group on first use. The place is overwritten by each new entry, so a clash
        // over the whole table is reported at the last line that added to it.
        auto& entry = mSpokenPoses[{vin->vin, vin->game}];
        entry.first = at;
        entry.second.push_back(std::move(record));
    }

    // pose <anim id> vin= game= response= poses=<from>-<to>: an 'ANIM' of the content (not a
    // spoken line) as a response's pose table entry, in the same table as the spoken lines.
    void Pose(const TSourceLine& line) {
        Words(line, 2, "pose <anim id> vin=<vin> game=<game> response=<response> poses=<from>-<to>");
        const auto o = Options(line, 2, {"vin", "game", "response", "poses"});
        AddPoseEntry(line, o, Id(line, 1));
    }

    // Makes the path shown in error messages from the last part of the folder's path: base
    // "src/rooms/hall" and file "a.txt" give "disc/hall/a.txt".
    static std::string Shown(const std::string& base, const std::string& file) {
        const size_t slash = base.rfind('/');
        return "disc/" + base.substr(slash + 1) + "/" + file;
    }

    // The common way into the ELF writer. Type and id together form the key, so a picture and a
    // sound may share an id, but a second resource of the same type and id is refused before it is
    // added.
    void AddResource(const TSourcePlace& at, uint32_t type, int32_t id, std::vector<uint8_t> bytes) {
        if (mElf.Has(type, id)) {
            // Unpacks the four characters of the type, the first from the highest byte, and ends
            // them with a zero for the message.
            const char name[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
            Fail(at, std::string("'") + name + "' " + std::to_string(id) + " is already on the disc");
        }
        mElf.Add(type, id, std::move(bytes));
    }

    // Needs a line with the id as word 1 and the form as word 2. WAVE and WAVE8 are stored under
    // the same type, so they compete for ids, while IMA has ids of its own.
    void AddSound(const TSourceLine& line, const std::vector<int16_t>& samples) {
        const int32_t id = Id(line, 1);
        const std::string& form = line.words[2];
        if (form == "IMA")
            AddResource(line.place, 'IMA ', id, EncodeImaWave(samples));
        else if (form == "WAVE")
            AddResource(line.place, 'WAVE', id, EncodePcmWave(samples, 16));
        else if (form == "WAVE8")
            AddResource(line.place, 'WAVE', id, EncodePcmWave(samples, 8));
        else
            Fail(line.place, "a sound is stored as IMA, WAVE or WAVE8, not \"" + form + "\"");
    }

    // Keeps files inside the output tree, since WriteTree joins the path to its folder. The test
    // for two dots covers the whole string, so a name such as "a..b" is refused too.
    static void CheckDiscPath(const TSourcePlace& at, const std::string& discPath) {
        if (discPath.empty() || discPath[0] == '/' || discPath.find("..") != std::string::npos)
            Fail(at, "disc path \"" + discPath + "\" must be relative to the disc's root");
    }

    // The map finds a path given twice, also when the two lines are in different folders or use
    // different verbs.
    void AddFile(const TSourcePlace& at, const std::string& discPath, std::vector<uint8_t> bytes) {
        CheckDiscPath(at, discPath);
        if (!mFiles.emplace(discPath, std::move(bytes)).second)
            Fail(at, "disc file \"" + discPath + "\" is given twice");
    }

    void AddProgramFile(const TSourcePlace& at, const std::string& name, std::vector<uint8_t> bytes) {
        if (!mProgramFiles.emplace(name, std::move(bytes)).second)
            Fail(at, "program resource \"" + name + "\" is given twice");
    }

    // Reads a frame line into its timing, sounds and cels, and queues a reference for each sound
    // and picture it names. Whether the cel count fits the anim is decided later in MakeAnims.
    TFrameText Frame(const TSourceLine& line) {
        Words(line, 2, "frame <ms> [event=] [soundA=] [soundB=] [cels=<picture>@<x>,<y>;...]");
        const auto o = Options(line, 2, kKeys.at("frame"));
        const TSourcePlace& at = line.place;
        TFrameText f;
        f.place = at;
        f.frame.duration = ParseInt(at, line.words[1], "duration");
        if (f.frame.duration <= 0)
            Fail(at, "a frame lasts at least 1 ms");
        f.frame.eventCode = o.count("event") ? ParseInt(at, o.at("event"), "event") : 0;
        f.frame.soundA = o.count("soundA") ? ParseInt(at, o.at("soundA"), "soundA") : 0;
        f.frame.soundB = o.count("soundB") ? ParseInt(at, o.at("soundB"), "soundB") : 0;
        for (int32_t sound : {f.frame.soundA, f.frame.soundB}) {
            // Zero stands for no sound, so there is nothing to look up.
            if (sound != 0)
                mReferences.push_back({'IMA ', sound, at});
        }
        if (o.count("cels")) {
            const std::string& text = o.at("cels");
            size_t start = 0;
            // Takes the list apart at semicolons. For "5@10,20;6@0,0", 13 characters long, the
            // first cel ends at 7, the second starts at 8 and ends at 13, and start becomes 14,
            // which ends the loop. As start may equal the length, an empty value or a trailing
            // semicolon yields an empty cel and fails; a frame without cels leaves the key out.
            while (start <= text.size()) {
                size_t end = text.find(';', start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string cel = text.substr(start, end - start);
                const size_t atSign = cel.find('@');
                // The search starts at the at sign, so a comma before it does not count. When
                // there is no at sign the result is unimportant, as the check below fails anyway.
                const size_t comma = cel.find(',', atSign == std::string::npos ? 0 : atSign);
                if (atSign == std::string::npos || comma == std::string::npos)
                    Fail(at, "cel \"" + cel + "\" is not of the form <picture>@<x>,<y>");
                TAnimCel c;
                c.pictureId = ParseInt(at, cel.substr(0, atSign), "picture id");
                c.x = int16_t(ParseInt(at, cel.substr(atSign + 1, comma - atSign - 1), "x"));
                c.y = int16_t(ParseInt(at, cel.substr(comma + 1), "y"));
                c.visible = 1;
                f.cels.push_back(c);
                mReferences.push_back({'IMG ', c.pictureId, at});
                start = end + 1;
            }
        }
        return f;
    }

    // Renders every queued picture first and quantises afterwards, because a screen's palette is
    // built from all of its pictures together.
    void MakePictures() {
        std::map<std::string, std::vector<const TRgbaImage*>> byScreen;
        for (TPictureJob& job : mPictures) {
            if (!mPalettes.count(job.screen))
                Fail(job.place, "screen \"" + job.screen + "\" has no palette line");
            job.image = Render(job.width, job.height, job.draw);
            // Keeps a pointer into mPictures, so that vector must not grow from here to the end of
            // the method.
            byScreen[job.screen].push_back(&job.image);
        }
        for (const auto& [screen, entry] : mPalettes) {
            // A screen with a palette line but no pictures gets an empty list here and still has
            // its palette stored.
            const TPalette palette = BuildScreenPalette(byScreen[screen]);
            AddResource(entry.second, 'PAL ', entry.first, WritePal(palette.data(), 256));
            for (const TPictureJob& job : mPictures) {
                if (job.screen != screen)
                    continue;
                const std::vector<uint8_t> pixels = Quantise(job.image, palette, job.sprite);
                TImgWriteOptions options;
                options.origin = job.origin;
                AddResource(job.place, 'IMG ', job.id, WriteImg(pixels.data(), job.image.width, job.image.height, options));
            }
        }
    }

    // Gives each anim a fixed number of cels per frame, the largest count found in its frames, and
    // lays the cels of all frames end to end in that stride.
    void MakeAnims() {
        for (const TAnimJob& job : mAnims) {
            TAnimData anim;
            size_t cels = 0;
            for (const TFrameText& f : job.frames)
                cels = std::max(cels, f.cels.size());
            if (cels == 0 || cels > size_t(kAnimMaxCels))
                Fail(job.place, "'ANIM' " + std::to_string(job.id) + " needs 1 to 32 cels a frame");
            // The first frame has no earlier one to take cels from. Indexing it is fine here,
            // since an anim without frames has a cel count of zero and failed just above.
            if (job.frames[0].cels.size() != cels)
                Fail(job.frames[0].place, "the first frame must place every cel");
            anim.celsPerFrame = int32_t(cels);
            std::vector<TAnimCel> last;
            for (const TFrameText& f : job.frames) {
                anim.frames.push_back(f.frame);
                // A frame without cels repeats the last placed ones as invisible, to keep the
                // stride. With 2 cels and 3 frames, the middle one empty, 6 cels are written. The
                // stored copy is left alone, so several empty frames in a row repeat the same
                // cels.
                if (f.cels.empty()) {
                    for (TAnimCel c : last) {
                        c.visible = 0; // keeps its look
                        anim.cels.push_back(c);
                    }
                } else if (f.cels.size() != cels) {
                    Fail(f.place, "a frame places all " + std::to_string(cels) + " cels or none");
                } else {
                    anim.cels.insert(anim.cels.end(), f.cels.begin(), f.cels.end());
                    last = f.cels;
                }
            }
            AddResource(job.place, kAnimType, job.id, WriteAnim(anim));
        }
    }

    // First stores the pose tables and the compiled tables, then checks the references. The order
    // matters because the tables may bring resources that references name, and they add anim
    // references of their own.
    void CheckReferences() {
        for (const auto& [key, entry] : mSpokenPoses)
            AddResource(entry.first, 'TLP ', PoseTableId(key.first, key.second), WritePoseAnimationTable(entry.second));
        // Moves the bytes out, so the table set has no resource data left after this loop.
        for (TTableResource& table : mTables.resources)
            AddResource(table.place, table.type, table.id, std::move(table.bytes));
        for (const TAnimReference& ref : mTables.animReferences)
            mReferences.push_back({kAnimType, ref.animId, ref.place});
        for (const TReference& ref : mReferences) {
            bool found = false;
            // A picture may be stored as 'IMG ' or 'PCX ', and a sound as 'IMA ' or 'WAVE'; either
            // satisfies the reference. Other types must match exactly.
            if (ref.type == 'IMG ')
                found = mElf.Has('IMG ', ref.id) || mElf.Has('PCX ', ref.id);
            else if (ref.type == 'IMA ')
                found = mElf.Has('IMA ', ref.id) || mElf.Has('WAVE', ref.id);
            else
                found = mElf.Has(ref.type, ref.id);
            if (!found) {
                const char* what = ref.type == 'IMG ' ? "picture" : ref.type == 'IMA ' ? "sound" : "'ANIM'";
                Fail(ref.place, std::string(what) + " " + std::to_string(ref.id) + " is not on the disc");
            }
        }
    }

    // Gathers every fault into one message, one to a line, whereas the other checks stop at the
    // first.
    void CheckTableChains() {
        const std::vector<TChainFault> faults = CheckChains(mTables.eventTables);
        if (faults.empty())
            return;
        std::string text = "the chain check failed:";
        for (const TChainFault& fault : faults)
            text += "\n  " + fault.Text();
        throw CUserException(text);
    }

    // Renders a drawing and encodes it as an 8-bit BMP with a palette made for that picture alone,
    // independent of the screens' palettes.
    std::vector<uint8_t> Bitmap(const TSourcePlace& at, const std::string& drawingName) {
        const TDrawingInfo* drawing = FindDrawing(drawingName);
        if (!drawing)
            Fail(at, "no drawing is named \"" + drawingName + "\"");
        const TRgbaImage image = Render(drawing->width, drawing->height, drawing->draw);
        const TPalette palette = BuildScreenPalette({&image});
        const std::vector<uint8_t> pixels = Quantise(image, palette, false);
        platform::Surface8 surface(image.width, image.height);
        // The pixels lie in rows of exactly the image's width, so row y starts at y * width. The
        // surface is filled through Row, which leaves its own row spacing to it.
        for (int32_t y = 0; y < image.height; ++y)
            std::copy_n(pixels.data() + size_t(y) * size_t(image.width), image.width, surface.Row(y));
        platform::Palette256 colours;
        for (size_t i = 0; i < 256; ++i)
            colours[i] = {palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
        return platform::EncodeBmp8(surface, colours);
    }

    // An icon or cursor picture: the drawing in a palette of its own, index 0 transparent.
    platform::IconImage IconPicture(const TSourcePlace& at, const std::string& drawingName) {
        const TDrawingInfo* drawing = FindDrawing(drawingName);
        if (!drawing)
            Fail(at, "no drawing is named \"" + drawingName + "\"");
        // The icon format gives width and height one byte each, with 0 standing for 256, so
        // nothing larger can be stored.
        if (drawing->width > 256 || drawing->height > 256)
            Fail(at, "an icon or cursor is at most 256 by 256");
        const TRgbaImage image = Render(drawing->width, drawing->height, drawing->draw);
        const TPalette palette = BuildScreenPalette({&image}, 64);
        const std::vector<uint8_t> pixels = Quantise(image, palette, true);
        platform::IconImage icon;
        icon.width = image.width;
        icon.height = image.height;
        for (uint8_t index : pixels) {
            const RGBQUAD& c = palette[index];
            // Index 0 becomes a fully transparent zero and the others get full alpha: red 255,
            // green 128 and blue 0 give 0xFFFF8000.
            icon.argb.push_back(index == 0 ? 0u
                                           : 0xFF000000u | (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue);
        }
        return icon;
    }

    // Renders all frames, picks one palette for the whole movie, then writes each frame followed
    // by its share of the sound. Sound and narration are optional, and either of them makes the
    // movie carry a sound stream.
    std::vector<uint8_t> Movie(const TSourceLine& line) {
        const TSourcePlace& at = line.place;
        const TMovieInfo* movie = FindMovie(line.words[2]);
        if (!movie)
            Fail(at, "no movie is named \"" + line.words[2] + "\"");
        const auto o = Options(line, 3, kKeys.at("movie"));
        platform::AviWriterSettings settings;
        settings.width = movie->width;
        settings.height = movie->height;
        // Whole microseconds: 15 frames a second give 66666.
        settings.microSecondsPerFrame = uint32_t(1000000 / movie->framesPerSecond);
        std::vector<int16_t> sound;
        size_t narrated = 0; // samples
        if (o.count("sound")) {
            // The recipe's name becomes the single word of a made-up line, so no key=value
            // settings reach it from the movie line.
            TSourceLine recipe = line;
            recipe.words = {o.at("sound")};
            recipe.quoted = {false};
            sound = SynthesiseEffect(recipe, 0);
            settings.sound = DiscPcmFormat();
        }
        if (o.count("narration")) {
            // The speech of an earlier "speech" line, mixed over the sound from the start.
            const auto speech = mSpeech.find(ParseInt(at, o.at("narration"), "narration"));
            if (speech == mSpeech.end())
                Fail(at, "narration " + o.at("narration") + " is not the id of an earlier speech line");
            narrated = speech->second.size();
            // Pads the sound with silence up to the narration's length, so that each index in the
            // loop below exists, also when there is no sound recipe.
            sound.resize(std::max(sound.size(), narrated), 0);
            for (size_t i = 0; i < speech->second.size(); ++i)
                sound[i] = int16_t(std::clamp(int32_t(sound[i]) + int32_t(speech->second[i]), -32768, 32767));
            settings.sound = DiscPcmFormat();
        }
        // A narration longer than the movie holds the last scene until it ends.
        const size_t samplesPerFrame = kDiscSampleRate / size_t(movie->framesPerSecond);
        // Rounds the narration up to whole frames: 3000 samples at 1470 a frame need 3 frames. The
        // sound recipe's length plays no part, so a longer sound is cut off at the last frame.
        const int32_t frameCount = std::max(movie->frames, int32_t((narrated + samplesPerFrame - 1) / samplesPerFrame));
        std::vector<TRgbaImage> frames;
        for (int32_t i = 0; i < frameCount; ++i) {
            const double seconds = double(i) / movie->framesPerSecond;
            frames.push_back(Render(movie->width, movie->height,
                                    [movie, seconds](cairo_t* cr, int32_t w, int32_t h) { movie->draw(cr, w, h, seconds); }));
        }
        // The palette is chosen from at most 24 frames spread over the movie: the frames of a long
        // movie share their colours, and choosing from every one of them is most of the build.
        std::vector<const TRgbaImage*> chosen;
        // Rounded up so that at most 24 are chosen: 24 frames give a step of 1, and 100 frames
        // give 123 / 24 = 5, hence 20 frames. The pointers taken below stay valid because the
        // frame list is complete by now.
        const size_t stride = std::max<size_t>(1, (frames.size() + 23) / 24);
        for (size_t i = 0; i < frames.size(); i += stride)
            chosen.push_back(&frames[i]);
        const TPalette palette = BuildScreenPalette(chosen);
        std::copy(palette.begin(), palette.end(), settings.colors.begin());
        platform::AviWriter writer(settings);
        const size_t perFrame = samplesPerFrame;
        for (int32_t i = 0; i < frameCount; ++i) {
            writer.AddFrame(Quantise(frames[size_t(i)], palette, false));
            if (settings.sound) {
                std::vector<uint8_t> pcm;
                // Each frame gets the same number of samples, with silence once the sound has run
                // out, so that the sound stream is as long as the picture.
                for (size_t s = size_t(i) * perFrame; s < size_t(i + 1) * perFrame; ++s) {
                    const int16_t v = s < sound.size() ? sound[s] : 0;
                    // Low byte first, as 16-bit PCM is stored: -2 is written as FE FF.
                    pcm.push_back(uint8_t(v & 0xFF));
                    pcm.push_back(uint8_t((uint16_t(v) >> 8) & 0xFF));
                }
                writer.AddSound(pcm);
            }
        }
        return writer.Bytes();
    }

    // Replaces a folder with exactly the given files; whatever else it held is gone afterwards.
    // The tree is first written in full beside it under ".new", so a failed write leaves the old
    // folder as it was.
    void WriteTree(const std::string& folder, const std::map<std::string, std::vector<uint8_t>>& files) {
        const std::string fresh = folder + ".new";
        // A run that broke off may have left this folder, and its files would otherwise end up in
        // the new tree.
        if (platform::HostPathExists(fresh))
            platform::RemoveHostTree(fresh);
        platform::MakeHostDirectories(fresh);
        for (const auto& [path, bytes] : files) {
            const std::string full = fresh + "/" + path;
            // Cuts at the last slash to get the file's own folder. A path without a slash gives
            // the new root itself.
            platform::MakeHostDirectories(full.substr(0, full.rfind('/')));
            platform::WriteHostFileAtomic(full, bytes);
        }
        // A rename does not replace a folder that has files in it, so the old one goes first.
        // Until the rename is done, the new tree exists only under its ".new" name.
        if (platform::HostPathExists(folder))
            platform::RemoveHostTree(folder);
        if (std::rename(fresh.c_str(), folder.c_str()) != 0)
            throw CFileException(CFileException::generic, -1, folder);
    }

    // Adds the built ELF file to the disc files and writes both trees. The file count is taken
    // afterwards and so includes the ELF file, but not the program resources.
    void WriteAll() {
        mReport.resources = mElf.Count();
        mFiles["Data/KESTREL.ELF"] = mElf.Build();
        platform::MakeHostDirectories(mOptions.outputFolder.substr(0, mOptions.outputFolder.rfind('/')));
        WriteTree(mOptions.outputFolder, mFiles);
        mReport.files = mFiles.size();
        // An empty folder name means that no program tree is wanted; the resources made for it are
        // then dropped.
        if (!mOptions.programFolder.empty()) {
            WriteTree(mOptions.programFolder, mProgramFiles);
        }
    }

    TBuildOptions mOptions;
    TBuildReport mReport;
    TEnumNames mNames;
    TElfWriter mElf;
    TTableSet mTables;
    std::map<std::string, TVoice> mVoices;
    std::map<int32_t, std::vector<int16_t>> mSpeech; // by sound id
    // By screen name: the palette's resource id and the line that declared it.
    std::map<std::string, std::pair<int32_t, TSourcePlace>> mPalettes;
    // Filled by picture, sprite and character lines in reading order, across all folders.
    std::vector<TPictureJob> mPictures;
    std::vector<TAnimJob> mAnims;
    std::map<std::string, TCharacter> mCharacters;
    // By VIN and game: the place for error messages and the records of that pair's pose table.
    std::map<std::pair<int32_t, int32_t>, std::pair<TSourcePlace, std::vector<CPoseAnimationRecord>>> mSpokenPoses;
    std::vector<TReference> mReferences;
    std::map<std::string, std::vector<uint8_t>> mFiles;
    // By file name, kept apart from the disc files because they go to a folder of their own.
    std::map<std::string, std::vector<uint8_t>> mProgramFiles;
};

} // namespace

// Uses a fresh builder for each call, so no names, ids or resources carry over from one build to
// the next.
TBuildReport BuildDisc(const TBuildOptions& options) { return TBuilder(options).Run(); }

} // namespace disc
