// The Mancala content of the built disc against the game's own tables: each board is painted where
// the pit and store tables put its pits and stores, every event the screen's teachers, advisor and
// board post has an answer at every level, every answer a character may give can be shown, and
// every pose change a character can make has its transition.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/RefPtr.h"
#include "entities/CharacterAnimations.h"
#include "entities/EnumIds.h"
#include "entities/VINTables.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaGeometry.h"
#include "platform/machine/Machine.h"

namespace mancala_disc_tables_test {

constexpr int32_t kMancala = 1;

class MancalaDiscTables : public testing::Test {
protected:
    void SetUp() override { library = built_disc::MountAndOpen(machine.Get()); }
    std::vector<uint8_t> Bytes(uint32_t type, int32_t id) { return built_disc::ResourceBytes(*library, type, id); }
    // The event records of a VIN at a level (none when it has no table).
    std::vector<CEventResponse> Answers(int32_t vin, int16_t level) {
        const int32_t id = LevelTableId(vin, kMancala, level);
        if (!library->HasResource(kEventResponseTableType, id))
            return {};
        const auto records = DecodeEventResponseTable(Bytes(kEventResponseTableType, id), true);
        EXPECT_TRUE(records) << "'TER ' " << id << " reads";
        return records ? *records : std::vector<CEventResponse>{};
    }
    // The VINs of a level: its characters and the board.
    static std::vector<int32_t> VINsOf(int16_t level) {
        TCharacterPlacements wanted;
        MancalaCharacters(level, wanted);
        std::vector<int32_t> vins{6};
        for (const auto& [vin, placement] : wanted)
            vins.push_back(vin);
        return vins;
    }

    platform::ScopedTestMachine machine;
    TRefPtr<TElfLibrary> library;
};

// Brightness of the board picture's pixels, in the screen's palette.
struct TBoardPicture {
    int32_t width = 0;
    std::vector<uint8_t> pixels;
    TPaletteRecord palette{};
    int32_t Brightness(int32_t x, int32_t y) const {
        const RGBQUAD& c = palette.entries[pixels[size_t(y * width + x)]];
        return c.rgbRed * 30 + c.rgbGreen * 59 + c.rgbBlue * 11;
    }
};

TEST_F(MancalaDiscTables, EachBoardIsPaintedWherePitsAndStoresLie) {
    for (int32_t range = 1; range <= 3; ++range) {
        SCOPED_TRACE("range " + std::to_string(range));
        const std::vector<uint8_t> bytes = Bytes('IMG ', MancalaBoardPicture(range));
        TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
        decoder.SetBase(bytes.data());
        ASSERT_EQ(decoder.Width(), 640);
        ASSERT_EQ(decoder.Height(), 480);
        TBoardPicture board;
        board.width = 640;
        board.pixels.resize(640 * 480);
        decoder.DecodeAll(board.pixels.data(), 640);
        TPaletteSource(library->OpenResource(kPalType, TMancalaGame::kPaletteId)).Read(board.palette);

        // Each pit's middle lies in its hollow, darker than the wood between it and the next pit.
        for (int32_t first : {0, 7}) {
            for (int32_t place = first; place < first + 5; ++place) {
                const TMancalaPlaceGeometry& a = MancalaPlaceGeometry(range, place);
                const TMancalaPlaceGeometry& b = MancalaPlaceGeometry(range, place + 1);
                const int32_t gapX = first == 0 ? (a.x2 + b.x1) / 2 : (b.x2 + a.x1) / 2;
                const int32_t gapY = std::min(a.y1, b.y1) + 4;
                const int32_t wood = board.Brightness(gapX, gapY);
                for (const TMancalaPlaceGeometry* pit : {&a, &b})
                    EXPECT_LT(board.Brightness((pit->x1 + pit->x2) / 2, (pit->y1 + pit->y2) / 2) + 2000, wood)
                        << "place " << place << ": the pit is not where its table puts it";
            }
        }
        // Each store's axis runs through its trough: darker there than 25 pixels inwards.
        for (int32_t store : {kMancalaRightStore, kMancalaLeftStore}) {
            const TMancalaPlaceGeometry& g = MancalaPlaceGeometry(range, store);
            const int32_t inwards = store == kMancalaRightStore ? -25 : 25;
            for (double t : {0.25, 0.5, 0.75}) {
                const int32_t x = int32_t(g.x1 + (g.x2 - g.x1) * t), y = int32_t(g.y1 + (g.y2 - g.y1) * t);
                EXPECT_LT(board.Brightness(x, y) + 2000, board.Brightness(x + inwards, y))
                    << "store " << store << " at " << t << " of its axis";
            }
        }
    }
}

// The events the Mancala screen posts: the teachers' opening, reminders, refusals, moves and game
// ends, the advisor's teaching events, the board's own, and those of every game screen.
const std::vector<int32_t>& PostedEvents() {
    static const std::vector<int32_t> kEvents = [] {
        std::vector<int32_t> events;
        for (int32_t e = kEMNoGame; e <= kBAClickBys; ++e) {
            // 44 and 45 are not posted on this screen; 20 has its own check below.
            if (e != kVINsUnprompt && e != kGOCompleteScene)
                events.push_back(e);
        }
        for (int32_t e = kSGClickOppSide; e <= kGO2PPlayer2SideEmpty; ++e)
            events.push_back(e);
        return events;
    }();
    return kEvents;
}

TEST_F(MancalaDiscTables, EveryPostedEventHasAnAnswerAtEveryLevel) {
    for (int16_t level = 1; level <= 10; ++level) {
        std::set<int32_t> answered;
        for (int32_t vin : VINsOf(level))
            for (const CEventResponse& r : Answers(vin, level))
                answered.insert(r.mEventId);
        for (int32_t event : PostedEvents())
            EXPECT_TRUE(answered.count(event)) << "level " << level << ": nobody answers event " << event;
    }
}

// A click on a pit the screen refuses, a teaching event or a game end is answered by a character
// (not only by the board), and each teaching answer counts for the advisor.
TEST_F(MancalaDiscTables, CharactersSpeakToTheChildAndTheirTeachingCounts) {
    const int32_t spoken[] = {
        kSGGreeting, kCTClickEmptyPit,         kCTClickStore, kCTClickOpp, kGOChildWins, kGOOppWins, kCMFirstCapture,
        kCCCapture,  kCCSetupMultiStepCapture, kBAClickOpp,   kBAClickBys};
    const std::set<int32_t> teaching = {kCMFirstCapture,     kCMFirstStoreBonus,      kCM3MovePlusRun, kCMPreventedCaptureByFill,
                                        kCMMade1StepCapture, kOMSetup1StepCapture,    kCCCapture,      kCCDropLastInStore,
                                        kCCFillRightmostPit, kCCSetupMultiStepCapture};
    for (int16_t level = 1; level <= 10; ++level) {
        std::map<int32_t, std::vector<CEventResponse>> byEvent;
        for (int32_t vin : VINsOf(level))
            if (vin != 6)
                for (const CEventResponse& r : Answers(vin, level))
                    byEvent[r.mEventId].push_back(r);
        for (int32_t event : spoken)
            EXPECT_FALSE(byEvent[event].empty()) << "level " << level << ": no character answers event " << event;
        for (int32_t event : teaching)
            for (const CEventResponse& r : byEvent[event])
                EXPECT_EQ(r.mAdvisorFlag, 1) << "level " << level << ": response " << r.mResponseId << " to " << event;
    }
}

// Every response a character's table may choose has animations: its pose table's, or those the
// code chooses (the movers' reaches, the turn signs), and each 'ANIM' named is on the disc.
TEST_F(MancalaDiscTables, EveryCharacterAnswerCanBeShown) {
    for (int16_t level = 1; level <= 10; ++level) {
        for (int32_t vin : VINsOf(level)) {
            if (vin == 6)
                continue;
            std::map<int32_t, std::vector<int32_t>> poses;
            const int32_t poseTable = PoseTableId(vin, kMancala);
            ASSERT_TRUE(library->HasResource(kPoseAnimationTableType, poseTable)) << "VIN " << vin << " has a pose table";
            const auto records = DecodePoseAnimationTable(Bytes(kPoseAnimationTableType, poseTable), true);
            ASSERT_TRUE(records);
            for (const CPoseAnimationRecord& record : *records)
                for (const auto& sequence : record.mAnimation.mSequences)
                    for (int32_t anim : sequence)
                        poses[record.mResponseId].push_back(anim);
            for (const CEventResponse& r : Answers(vin, level)) {
                SCOPED_TRACE("level " + std::to_string(level) + ", VIN " + std::to_string(vin) + ", response " +
                             std::to_string(r.mResponseId));
                std::vector<int32_t> anims = poses[r.mResponseId];
                if (const int32_t sign = SignResponseAnimation(r.mResponseId))
                    anims.push_back(sign);
                for (int32_t pit : {0, 5, 28})
                    if (const auto move = MancalaMoveAnimation(r.mResponseId, 1, pit))
                        anims.push_back(move->animation);
                ASSERT_FALSE(anims.empty()) << "nothing to show";
                for (int32_t anim : anims)
                    EXPECT_TRUE(library->HasResource(kAnimType, anim)) << "'ANIM' " << anim;
            }
        }
    }
}

// A character may be in any pose it is allowed, in its sign pose (the watchers) and in any pose its
// answers start or end in; moving between any two of them needs a transition whose animations are
// on the disc, or the character jumps from one picture to the next.
TEST_F(MancalaDiscTables, EveryPoseChangeHasItsTransition) {
    std::set<int32_t> checked;
    for (int16_t level = 1; level <= 10; ++level) {
        TCharacterPlacements wanted;
        MancalaCharacters(level, wanted);
        for (const auto& [vin, placement] : wanted) {
            if (!checked.insert(vin).second)
                continue;
            SCOPED_TRACE("VIN " + std::to_string(vin));
            std::set<int32_t> poses{placement.pose};
            for (int32_t pose = 1; pose <= 32; ++pose)
                if (placement.allowedPoseMask & (1u << (pose - 1)))
                    poses.insert(pose);
            if (const int32_t sign = BystanderSignPose(vin))
                poses.insert(sign);
            const auto records = DecodePoseAnimationTable(Bytes(kPoseAnimationTableType, PoseTableId(vin, kMancala)), true);
            ASSERT_TRUE(records);
            for (const CPoseAnimationRecord& record : *records) {
                poses.insert(record.mAnimation.mFromPose);
                poses.insert(record.mAnimation.mToPose);
            }
            std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> transitions;
            const int32_t table = PoseTableId(vin, kMancala);
            if (poses.size() > 1) {
                ASSERT_TRUE(library->HasResource(kTransitionTableType, table)) << "'TTR ' " << table;
            }
            if (library->HasResource(kTransitionTableType, table)) {
                const auto rows = DecodeTransitionTable(Bytes(kTransitionTableType, table), true);
                ASSERT_TRUE(rows) << "'TTR ' " << table << " reads";
                for (const CVINTransition& row : *rows)
                    for (int32_t anim : row.mAnimations)
                        transitions[{row.mKey.mFromPose, row.mKey.mToPose}].push_back(anim);
            }
            for (int32_t from : poses)
                for (int32_t to : poses) {
                    if (from == to)
                        continue;
                    const auto found = transitions.find({from, to});
                    ASSERT_TRUE(found != transitions.end() && !found->second.empty())
                        << "no transition from pose " << from << " to " << to;
                    for (int32_t anim : found->second)
                        EXPECT_TRUE(library->HasResource(kAnimType, anim)) << "'ANIM' " << anim;
                }
        }
    }
    EXPECT_EQ(checked, (std::set<int32_t>{12, 13, 14, 15, 16}));
}

} // namespace mancala_disc_tables_test
