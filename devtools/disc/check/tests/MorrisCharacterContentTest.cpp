// The Nine Men's Morris characters on the built disc, level by level, with the characters the game
// places at that level: every event the game names is answered by a character in every chain the
// tables can build; from every pose a character can stand in, each of its responses has an
// animation to play; and every frame of those animations shows the character on the screen where
// the game places it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "devtools/disc/ChainCheck.h"
#include "devtools/disc/TableText.h"
#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "engine/foundation/ResourceLibrary.h"
#include "entities/CharacterAnimations.h"
#include "entities/EnumNameList.h"
#include "entities/VINTables.h"
#include "games/morris/T9mmGame.h"
#include "platform/base/ByteReader.h"
#include "platform/machine/Machine.h"

namespace morris_character_content {

// The board answers events as well, so its table joins the chains of the first test, but its
// responses are kept out of the list that counts as an answer by a character.
constexpr int32_t kBoardVIN = 6;
constexpr int32_t kNobodyPostsIt = 44;   // kVINsUnprompt: named, never posted by a screen
constexpr int32_t kNoEvent = 0x7FFFFFFF; // the name list's entry for "no event"

// Reads the character tables straight from the built disc and asks the game itself who stands
// where at a level. Each test walks levels 1 to 10 over those placements, so a character that the
// game does not place at a level is not checked there.
class MorrisCharacterContent : public testing::Test {
protected:
    // The library goes on the global list because a TPicture is made from an id alone and is given
    // no library to look in.
    void SetUp() override {
        library = built_disc::MountAndOpen(machine.Get());
        library->AddRef();
        AddLibrary(library.Get());
        RegisterPictureLoaders();
    }
    // The list of libraries is global, so it is emptied here or this test's library would still be
    // on it for the next one.
    void TearDown() override { RemoveAllLibraries(); }

    // A resource that is not there gives an empty vector and no failure; the table readers below
    // turn that into a table without rows.
    std::vector<uint8_t> Bytes(uint32_t type, int32_t id) {
        if (!library->HasResource(type, id))
            return {};
        std::vector<uint8_t> bytes(library->ResourceSize(type, id));
        library->ReadResource(type, id, bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    // Event tables are kept per VIN and level. A missing one means no responses, while one that is
    // there has to decode, since value() is taken unchecked.
    std::vector<CEventResponse> EventTable(int32_t vin, int16_t level) {
        const auto bytes = Bytes('TER ', LevelTableId(vin, 0, level));
        return bytes.empty() ? std::vector<CEventResponse>{} : DecodeEventResponseTable(bytes, true).value();
    }
    // The id takes no level: one pose table serves a character at all levels, so it can hold
    // responses that a given level's event table never names.
    std::vector<CPoseAnimationRecord> PoseTable(int32_t vin) {
        const auto bytes = Bytes('TLP ', PoseTableId(vin, 0));
        return bytes.empty() ? std::vector<CPoseAnimationRecord>{} : DecodePoseAnimationTable(bytes, true).value();
    }
    // Transitions share the pose table's id and differ only in the resource type.
    std::vector<CVINTransition> Transitions(int32_t vin) {
        const auto bytes = Bytes('TTR ', PoseTableId(vin, 0));
        return bytes.empty() ? std::vector<CVINTransition>{} : DecodeTransitionTable(bytes, true).value();
    }
    TAnimData Anim(int32_t id) {
        const auto bytes = Bytes(kAnimType, id);
        return DecodeAnim(platform::ByteReader(bytes, "'ANIM' " + std::to_string(id)), true);
    }
    // The game is built without a host, just to be asked for its placements. The level has to be
    // in its record before ListCharacters is called.
    static TCharacterPlacements Placements(int16_t level) {
        T9mmGame game(nullptr);
        game.GetLevelRecord()->level = level;
        TCharacterPlacements placements;
        game.ListCharacters(placements);
        return placements;
    }
    static std::vector<int32_t> GameEvents() {
        std::vector<int32_t> events;
        BuildEnumNameTables(kEnumGame9mm);
        gEventNames.ForEach([&](int32_t value, const char*) { events.push_back(value); });
        // The name tables are global, so the values are copied out first and the tables cleared
        // afterwards.
        ClearEnumNameTables();
        // Not events: the name of "no event", and one no screen posts.
        std::erase_if(events, [](int32_t e) { return e == kNobodyPostsIt || e == kNoEvent; });
        return events;
    }

    // Declared before the library so that it is destroyed after it: members go in reverse order.
    platform::ScopedTestMachine machine;
    TRefPtr<TElfLibrary> library;
};

TEST_F(MorrisCharacterContent, EveryEventIsAnsweredByACharacterAtEveryLevel) {
    const std::vector<int32_t> events = GameEvents();
    // Without this an empty or short name list would let the loops below pass with little or
    // nothing checked.
    ASSERT_GT(events.size(), 100u);
    std::vector<int32_t> characterResponses;
    for (const disc::TVinInfo& vin : disc::KnownVINs())
        if (vin.game == 0 && vin.vin != kBoardVIN)
            for (int32_t r = vin.firstResponse; r <= vin.lastResponse; ++r)
                characterResponses.push_back(r);
    for (int16_t level = 1; level <= 10; ++level) {
        std::vector<CEventResponse> all = EventTable(kBoardVIN, level);
        for (const auto& [vin, placement] : Placements(level)) {
            const std::vector<CEventResponse> own = EventTable(vin, level);
            all.insert(all.end(), own.begin(), own.end());
        }
        for (int32_t event : events) {
            // These point into the combined table, which must not grow from here on, or they would
            // dangle.
            std::vector<const CEventResponse*> candidates;
            for (const CEventResponse& r : all)
                if (r.mEventId == event)
                    candidates.push_back(&r);
            // A chain may depend on the VOM's flag, so both values are tried; one chain free of
            // character responses under either is a failure.
            for (int32_t flag : {0, 1}) {
                const auto chain = disc::FindChainWithout(candidates, flag, characterResponses);
                EXPECT_FALSE(chain.has_value()) << "level " << level << ": event " << event << " (VOM flag " << flag
                                                << ") can go unanswered by any character";
            }
        }
    }
}

TEST_F(MorrisCharacterContent, EveryResponseCanBePlayedFromEveryPoseACharacterStandsIn) {
    for (int16_t level = 1; level <= 10; ++level) {
        for (const auto& [vin, placement] : Placements(level)) {
            const std::vector<CPoseAnimationRecord> poses = PoseTable(vin);
            const std::vector<CVINTransition> transitions = Transitions(vin);
            // Poses a character may be in when a response comes: where the game puts it, its sign
            // and rest poses (0 means it has none), and the end pose of every animation in its
            // table.
            std::set<int32_t> standing = {placement.pose};
            for (int32_t pose : {BystanderSignPose(vin), BystanderRestPose(vin)})
                if (pose != 0)
                    standing.insert(pose);
            for (const CPoseAnimationRecord& record : poses)
                standing.insert(record.mAnimation.mToPose);
            // A response plays from a pose when the pose table has it from there, or a transition
            // leads from there to a pose it has.
            const auto playsFrom = [&](int32_t response, int32_t pose) {
                const auto hasFrom = [&](int32_t from) {
                    return std::any_of(poses.begin(), poses.end(), [&](const CPoseAnimationRecord& r) {
                        return r.mResponseId == response && r.mAnimation.mFromPose == from;
                    });
                };
                if (hasFrom(pose))
                    return true;
                // One transition at most is followed. With a response recorded only from pose 3
                // and transitions 1 to 2 and 2 to 3, it plays from pose 2 but not from pose 1.
                return std::any_of(transitions.begin(), transitions.end(),
                                   [&](const CVINTransition& t) { return t.mKey.mFromPose == pose && hasFrom(t.mKey.mToPose); });
            };
            for (const CEventResponse& r : EventTable(vin, level))
                for (int32_t pose : standing)
                    EXPECT_TRUE(playsFrom(r.mResponseId, pose))
                        << "level " << level << ", VIN " << vin << ": response " << r.mResponseId << " from pose " << pose;
            // Every record is checked here, even for responses that this level's event table does
            // not use.
            for (const CPoseAnimationRecord& record : poses)
                for (const CAnimSequence& sequence : record.mAnimation.mSequences)
                    for (int32_t anim : sequence)
                        EXPECT_TRUE(library->HasResource(kAnimType, anim)) << "VIN " << vin << ": 'ANIM' " << anim;
        }
    }
}

TEST_F(MorrisCharacterContent, EveryFrameShowsTheCharacterOnTheScreenWhereItStands) {
    // Sizes are kept across levels and characters, so each picture is loaded only once.
    std::map<int32_t, TExtent> sizes;
    const auto size = [&](int32_t picture) {
        if (!sizes.count(picture)) {
            const TPicture p(picture);
            sizes[picture] = {p.Width(), p.Height()};
        }
        return sizes[picture];
    };
    for (int16_t level = 1; level <= 10; ++level) {
        for (const auto& [vin, placement] : Placements(level)) {
            // The first animation, and every animation its responses at this level may play.
            std::set<int32_t> anims = {placement.animId};
            std::set<int32_t> responses;
            for (const CEventResponse& r : EventTable(vin, level))
                responses.insert(r.mResponseId);
            // The pose table is not split by level, so it is narrowed to the responses this
            // level's event table names.
            for (const CPoseAnimationRecord& record : PoseTable(vin))
                if (responses.count(record.mResponseId))
                    for (const CAnimSequence& sequence : record.mAnimation.mSequences)
                        for (int32_t anim : sequence)
                            anims.insert(anim);
            for (int32_t id : anims) {
                const TAnimData anim = Anim(id);
                for (int32_t f = 0; f < anim.FrameCount(); ++f) {
                    // One cel wholly on the screen is enough for a frame, and the search stops
                    // there; a frame without cels fails.
                    bool seen = false;
                    for (int32_t c = 0; c < anim.celsPerFrame && !seen; ++c) {
                        const TAnimCel& cel = anim.CelsOf(f)[c];
                        const TExtent extent = size(cel.pictureId);
                        const int32_t x = placement.x + cel.x, y = placement.y + cel.y;
                        // The cel's offset is added to the character's place, and the whole
                        // picture must fit in 640 by 480. A picture 100 wide at place 500 with
                        // offset 40 ends at 640 and passes; offset 41 ends at 641 and does not.
                        seen = x >= 0 && y >= 0 && x + extent.x <= 640 && y + extent.y <= 480;
                    }
                    EXPECT_TRUE(seen) << "level " << level << ", VIN " << vin << ": 'ANIM' " << id << " frame " << f
                                      << " shows nothing on the screen";
                }
            }
        }
    }
}

} // namespace morris_character_content
