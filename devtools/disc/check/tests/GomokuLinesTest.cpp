// The Gomoku characters talk at every level: for every event the teachers, the advisor and the
// board post, a character the module places at that level answers with a response that has an
// animation in its pose table; the answers to teaching events count for the advisor; and the board
// keeps the behaviours the game cannot do without.

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/RefPtr.h"
#include "entities/EnumIds.h"
#include "entities/VINTables.h"
#include "games/gomoku/GomokuGame.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gives the tests three views of the built disc that they join by VIN and response id: the answers
// in a VIN's event table at a level, the responses its pose table covers, and the VINs the game
// module itself places. The tests below hold no disc data of their own, only the ids and rules
// they expect.
class GomokuLines : public ::testing::Test {
protected:
    void SetUp() override { mLibrary = built_disc::MountAndOpen(mMachine.Get()); }

    // A resource the library does not have comes back as empty bytes instead of a failed read. The
    // bytes are copied because the vector outlives the handle; the guard is declared after the
    // handle, so it is destroyed first and the handle still exists when the guard lets go.
    std::vector<uint8_t> Bytes(uint32_t type, int32_t id) {
        if (!mLibrary->HasResource(type, id))
            return {};
        std::unique_ptr<TResourceHandle> handle(mLibrary->OpenResource(type, id));
        TLockGuard guard(handle.get());
        const uint8_t* data = static_cast<const uint8_t*>(handle->Data());
        return std::vector<uint8_t>(data, data + handle->Size());
    }

    // A table that does not decode counts as having no records, so it shows up in the tests as
    // events nobody answers, not as an error here.
    std::vector<CEventResponse> Events(int32_t vin, int16_t level) {
        const auto records = DecodeEventResponseTable(Bytes('TER ', LevelTableId(vin, 2, level)), true);
        return records ? *records : std::vector<CEventResponse>{};
    }

    // A response is in the set as soon as one pose record names it; repeated ids collapse, and the
    // sequences inside the record are not looked at. An unreadable table gives an empty set, which
    // makes each answer of that VIN fail the animation check.
    std::set<int32_t> PosedResponses(int32_t vin) {
        std::set<int32_t> ids;
        if (const auto records = DecodePoseAnimationTable(Bytes('TLP ', PoseTableId(vin, 2)), true)) {
            for (const CPoseAnimationRecord& record : *records)
                ids.insert(record.mResponseId);
        }
        return ids;
    }

    // The VINs the module places at the level.
    std::vector<int32_t> Characters(int16_t level) {
        // Asking a fresh game with only its level set keeps the test on the module's own placement
        // rule, with no second list here to keep in step.
        TGomokuGame game;
        game.GetLevelRecord()->level = level;
        TCharacterPlacements wanted;
        game.ListCharacters(wanted);
        std::vector<int32_t> vins;
        for (const auto& [vin, placement] : wanted)
            vins.push_back(vin);
        return vins;
    }

    // Members are destroyed in reverse order, so the library reference is dropped while the
    // machine it was opened on still exists. Keep the machine first.
    platform::ScopedTestMachine mMachine;
    TRefPtr<TElfLibrary> mLibrary;
};

// Relies on the teaching events having consecutive ids, both ends included. The loops in the tests
// use the same two bounds, so a change to either end must be made in all of them.
bool IsTeachingEvent(int32_t event) { return event >= kOMHorzOrVert3InARow && event <= kCMStoneToOutback; }

TEST_F(GomokuLines, ACharacterAnswersEveryEventAtEveryLevel) {
    std::vector<int32_t> events = {kEMNoGame,
                                   kEMUserTurn,
                                   kEMOppTurn,
                                   kEM2PPlayer1Turn,
                                   kEM2PPlayer2Turn,
                                   kBAWait20,
                                   kBAWait40,
                                   kBAWait60,
                                   kBAClickBoard,
                                   kBAClickBoard2,
                                   kSGGreeting,
                                   kSGWait20,
                                   kSGWait40,
                                   kSGWait60,
                                   kSGClickBoard,
                                   kSGClickBoard2,
                                   kOTClickBoard,
                                   kOTClickBoard2,
                                   kCTClickBackground,
                                   kCTClickBackground2,
                                   kCTToOccupied,
                                   kCTToOccupied2,
                                   kCTWait30,
                                   kCTWait60,
                                   kPT2PToOccupied,
                                   kPT2PClickBackground,
                                   kPT2PPlayer1Moves,
                                   kPT2PPlayer2Moves,
                                   kGOChildWins,
                                   kGOOppWins,
                                   kGODraw,
                                   kGOCompleteLevel,
                                   kGO2PPlayer1Wins,
                                   kGO2PPlayer2Wins,
                                   kGO2PDraw,
                                   kXMGameInProgress,
                                   kXMNoGameInProgress,
                                   kCCPlayMovie,
                                   kSGOppMovesFirst,
                                   kCM2PTurnCompletePlayer1,
                                   kCM2PTurnCompletePlayer2,
                                   kBAClickOpp,
                                   kBAClickBys};
    // Each id in the teaching range is required, so an event added between the two ends needs an
    // answer at all ten levels.
    for (int32_t event = kOMHorzOrVert3InARow; event <= kCMStoneToOutback; ++event)
        events.push_back(event);
    for (int16_t level = 1; level <= 10; ++level) {
        const std::vector<int32_t> vins = Characters(level);
        ASSERT_EQ(vins.size(), 2u) << level;
        for (int32_t event : events) {
            // One record from either VIN is enough to answer the event, but the search does not
            // stop there: if one VIN has three responses and the other none, all three are still
            // checked for an animation.
            bool answered = false;
            for (int32_t vin : vins) {
                const std::set<int32_t> posed = PosedResponses(vin);
                for (const CEventResponse& record : Events(vin, level)) {
                    if (record.mEventId != event)
                        continue;
                    answered = true;
                    EXPECT_TRUE(posed.count(record.mResponseId))
                        << "level " << level << ": VIN " << vin << "'s response " << record.mResponseId << " has no animation";
                    // The flag is checked for teaching events alone; other answers may carry
                    // either value.
                    if (IsTeachingEvent(event)) {
                        EXPECT_EQ(record.mAdvisorFlag, 1) << "level " << level << ", event " << event;
                    }
                }
            }
            EXPECT_TRUE(answered) << "level " << level << ": nobody answers event " << event;
        }
    }
}

TEST_F(GomokuLines, TheBoardClearsPlacesAndHighlightsAtEveryLevel) {
    for (int16_t level = 1; level <= 10; ++level) {
        // The map points into the records vector, which must stay unchanged while the map is in
        // use. If an event has several records, the last one is the one checked.
        std::map<int32_t, const CEventResponse*> board;
        const std::vector<CEventResponse> records = Events(6, level);
        for (const CEventResponse& record : records)
            board[record.mEventId] = &record;
        // Stops the test before the lookups below, since indexing the map with a missing event
        // would insert a null pointer and then read through it.
        ASSERT_TRUE(board.count(kSGDialog) && board.count(kOTOppPlacePiece)) << level;
        EXPECT_EQ(board[kSGDialog]->mResponseId, kGomBrdClearBoard);
        EXPECT_EQ(board[kSGDialog]->mSequenceMask, 1);
        EXPECT_EQ(board[kOTOppPlacePiece]->mResponseId, kGomBrdOppPlacesPiece);
        // At 6-8 the Geisha reaches first and the stone sets off while she still reaches.
        const bool geisha = level >= 6 && level <= 8;
        // At level 5 the board's record has mask 1 and start mode 0; at level 7 it has mask 2 and
        // start mode 1, leaving mask 1 to the Geisha's own record, which the last loop looks for.
        EXPECT_EQ(board[kOTOppPlacePiece]->mSequenceMask, geisha ? 2 : 1) << level;
        EXPECT_EQ(board[kOTOppPlacePiece]->mStartMode, geisha ? 1 : 0) << level;
        // These events must each give one exact behaviour, while the teaching events after them
        // may give any of a group of highlights.
        for (const auto& [event, behaviour] : {std::pair{kSGOppMovesFirst, kGomBrdOppMovesFirst},
                                               {kCCPlayMovie, kGomBrdPlayRealWorldVideo},
                                               {kGOChildWins, kGomBrdHiliteChild5inRow},
                                               {kGOOppWins, kGomBrdHiliteOpp5inRow}}) {
            ASSERT_TRUE(board.count(event)) << level << " " << event;
            EXPECT_EQ(board[event]->mResponseId, behaviour) << level;
        }
        for (int32_t event = kOMHorzOrVert3InARow; event <= kCMStoneToOutback; ++event) {
            ASSERT_TRUE(board.count(event)) << level << " " << event;
            const int32_t behaviour = board[event]->mResponseId;
            EXPECT_TRUE(behaviour == kGomBrdHiliteUnbound ||
                        (behaviour >= kGomBrdHiliteChilds4InRow && behaviour <= kGomBrdHiliteChildsBoundedStones) ||
                        behaviour >= kGomBrdHiliteSpiffyStone)
                << level << " " << event << " " << behaviour;
        }
    }
    // The Geisha's reach is first in the chain at 6-8.
    for (int16_t level = 6; level <= 8; ++level) {
        bool reaches = false;
        // All three conditions must hold in the same record; a reach listed under another mask
        // does not count.
        for (const CEventResponse& record : Events(kGomokuGeisha, level))
            reaches = reaches || (record.mEventId == kOTOppPlacePiece && record.mResponseId == kGomGeiPlacesPiece &&
                                  record.mSequenceMask == 1);
        EXPECT_TRUE(reaches) << level;
    }
}

} // namespace
