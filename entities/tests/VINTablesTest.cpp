// The six entity tables: their resource ids, writers and readers round trip in both byte orders,
// the maps keep file order, counts that do not fit the bytes make the table missing (traced), and
// the loaders read through the resource libraries without touching the stored bytes.

#include "entities/VINTables.h"

#include "engine/foundation/ResourceLibrary.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "platform/base/DebugPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the table code by building records, writing them to bytes, decoding these and comparing,
// first on plain byte vectors and then through a MemoryLibrary from which CVINTables loads.
// Helpers make records with recognisable words, so that a shifted or swapped one shows. A stored
// table is found by its type and an id made of VIN and game and, for event responses and
// reactions, the level. Decoders get the byte order as a flag and return an empty optional for
// bytes they refuse; a loader then leaves its map without entries.
std::array<int32_t, kEventResponseRecordWords> EventWords(int32_t eventId, int32_t responseId, int32_t seed = 0) {
    std::array<int32_t, kEventResponseRecordWords> w{};
    for (size_t i = 0; i < w.size(); ++i) {
        // With seed 0 the words run -20, -13, -6, 1 and so on, all different before two of them
        // are replaced, so an exchange of fields does not go unnoticed.
        w[i] = seed + int32_t(i) * 7 - 20; // negative values too
    }
    // Words 1 and 7 are the ones read back as mEventId and mResponseId; the rest keeps the
    // pattern.
    w[1] = eventId;
    w[7] = responseId;
    return w;
}
// The same three arguments rebuild the expected words later, which is how the round trip test
// checks the result.
CEventResponse Event(int32_t eventId, int32_t responseId, int32_t seed = 0) {
    const auto w = EventWords(eventId, responseId, seed);
    return CEventResponse(std::span<const int32_t, kEventResponseRecordWords>(w));
}
// Word 1 is the event, word 5 the trigger and word 6 the response; the other seven are fixed
// values for the round trip to carry along.
CReactionResponse Reaction(int32_t eventId, int32_t trigger, int32_t responseId) {
    std::array<int32_t, kReactionRecordWords> w{0, eventId, 5, 40, 1, trigger, responseId, 77, 1, 0x30};
    return CReactionResponse(std::span<const int32_t, kReactionRecordWords>(w));
}
// The last argument is the due time, by which the loader sorts.
CRandomResponse Random(int32_t responseId, int32_t due) { return CRandomResponse(responseId, 30, 0, 9, 5000, 2000, due); }
// The last argument is read back as mChance; the -4 puts a negative value into the round trip.
CClickResponse Click(int32_t responseId, int32_t chance) { return CClickResponse(responseId, 50, 1, -4, chance); }

CAnimSequence Seq(std::initializer_list<int32_t> ids) {
    CAnimSequence s;
    for (int32_t id : ids) {
        s.Append(id);
    }
    return s;
}
std::vector<int32_t> Ids(const CAnimSequence& s) {
    std::vector<int32_t> out;
    for (int32_t id : s) {
        out.push_back(id);
    }
    return out;
}
// An empty vector gives a record without sequences, which is not the same as one sequence without
// ids; the round trip test has both.
CPoseAnimationRecord Pose(int32_t responseId, int32_t from, int32_t to, std::vector<CAnimSequence> sequences) {
    CPoseAnimationRecord r;
    r.mResponseId = responseId;
    r.mAnimation.mFromPose = from;
    r.mAnimation.mToPose = to;
    for (const auto& s : sequences) {
        r.mAnimation.mSequences.Append(s);
    }
    return r;
}
// The key has a direction: 1 to 2 and 2 to 1 are two transitions.
CVINTransition Transition(int32_t from, int32_t to, std::initializer_list<int32_t> ids) {
    CVINTransition t;
    t.mKey = CVINTransitionKey(from, to);
    t.mAnimations = Seq(ids);
    return t;
}

// Writes raw big-endian words, so that a test can state counts that contradict the data behind
// them.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) {
        // The shifts work on the unsigned value: 1001 becomes 00 00 03 e9 and -1 becomes ff ff ff
        // ff.
        const auto u = uint32_t(w);
        out.insert(out.end(), {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
    }
    return out;
}

TEST(VINTableIds, FollowTheVINIdentity) {
    struct Case {
        int32_t vin, game;
        int16_t level;
        int32_t level_id, vin_id, pose_id;
    };
    // The four rows fit one scheme: the VIN id is 5001 + 256 * vin + 16 * game, the level id adds
    // level - 1 to it, and the pose id is 5000 + 16 * vin + game. For vin 6, game 1, level 3 this
    // gives 5001 + 1536 + 16 = 6553, then 6555, and 5000 + 96 + 1 = 5097. Levels 0 and -1 lie
    // below the VIN id, as 9128 below 9129. At level 1 both ids are equal, so only the resource
    // type keeps such tables apart.
    const Case cases[] = {
        {6, 1, 3, 6555, 6553, 5097},
        {1, 0, 1, 5257, 5257, 5016},
        {16, 2, 0, 9128, 9129, 5258},
        {2, 0, -1, 5511, 5513, 5032},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vin " << c.vin << " game " << c.game << " level " << c.level);
        EXPECT_EQ(LevelTableId(c.vin, c.game, c.level), c.level_id);
        EXPECT_EQ(VINTableId(c.vin, c.game), c.vin_id);
        EXPECT_EQ(PoseTableId(c.vin, c.game), c.pose_id);
    }
}

TEST(VINTables, EventResponsesRoundTripInBothByteOrders) {
    const std::vector<CEventResponse> records{Event(12, 1001, 3), Event(7, 1002, 100), Event(12, 1003, -50)};
    for (bool big : {true, false}) {
        const auto bytes = WriteEventResponseTable(records, big);
        // A count of 4 bytes, then 14 words of 4 bytes for each record: 4 + 3 * 56 = 172.
        ASSERT_EQ(bytes.size(), 4u + 3 * 56);
        // The flag has to be the one used for writing, since nothing in the bytes tells their
        // order.
        const auto decoded = DecodeEventResponseTable(bytes, big);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->size(), 3u);
        for (size_t i = 0; i < records.size(); ++i) {
            const auto again = EventResponseRecord((*decoded)[i]);
            // Rebuilt from the seeds 3, 100 and -50 given above and not from a second pass through
            // the writer, so an error of the writer cannot stand on both sides.
            auto expected = EventWords(records[i].mEventId, records[i].mResponseId, i == 0 ? 3 : i == 1 ? 100 : -50);
            expected[0] = 0; // the ignored word is written as 0
            EXPECT_EQ(again, expected) << "record " << i << (big ? " big" : " little");
        }
    }
}

TEST(VINTables, OtherFixedTablesRoundTrip) {
    // The second reaction has no response. kNoResponseId has to come back as an ordinary value and
    // its record has to stay in the table.
    const std::vector<CReactionResponse> reactions{Reaction(12, 1001, 2001), Reaction(12, 1002, kNoResponseId)};
    const std::vector<CRandomResponse> randoms{Random(1010, 0), Random(1011, -300)};
    const std::vector<CClickResponse> clicks{Click(1020, 30), Click(1021, 70)};
    for (bool big : {true, false}) {
        const auto r = DecodeReactionTable(WriteReactionTable(reactions, big), big);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->size(), 2u);
        // Comparing whole records as words also covers the fields that are not named here.
        EXPECT_EQ(ReactionRecord((*r)[1]), ReactionRecord(reactions[1]));
        EXPECT_EQ((*r)[1].mResponseId, kNoResponseId);
        EXPECT_EQ((*r)[0].mTriggerResponseId, 1001);

        const auto a = DecodeRandomActionTable(WriteRandomActionTable(randoms, big), big);
        ASSERT_TRUE(a.has_value());
        ASSERT_EQ(a->size(), 2u);
        EXPECT_EQ(RandomActionRecord((*a)[1]), RandomActionRecord(randoms[1]));
        // Due times can lie below zero, so the sign has to survive both byte orders.
        EXPECT_EQ((*a)[1].mDueTime, -300);

        const auto c = DecodeClickTable(WriteClickTable(clicks, big), big);
        ASSERT_TRUE(c.has_value());
        ASSERT_EQ(c->size(), 2u);
        EXPECT_EQ(ClickRecord((*c)[0]), ClickRecord(clicks[0]));
        EXPECT_EQ((*c)[1].mChance, 70);
    }
}

TEST(VINTables, PoseAndTransitionTablesRoundTrip) {
    // Three shapes of nesting: two sequences, none, and one that is itself empty. The counts keep
    // the last two apart, 0 against 1, and the record after the one without sequences shows that
    // the reader goes on at the right place.
    const std::vector<CPoseAnimationRecord> poses{Pose(1001, 1, 1, {Seq({5, 6}), Seq({7})}), Pose(1001, 1, 2, {}),
                                                  Pose(1002, 2, 1, {Seq({})})};
    const std::vector<CVINTransition> transitions{Transition(1, 2, {40, 41}), Transition(2, 1, {})};
    for (bool big : {true, false}) {
        const auto p = DecodePoseAnimationTable(WritePoseAnimationTable(poses, big), big);
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->size(), 3u);
        EXPECT_EQ((*p)[0].mResponseId, 1001);
        ASSERT_EQ((*p)[0].mAnimation.mSequences.Count(), 2);
        EXPECT_EQ(Ids((*p)[0].mAnimation.mSequences.NodeAt(0)->value), (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(Ids((*p)[0].mAnimation.mSequences.NodeAt(1)->value), (std::vector<int32_t>{7}));
        EXPECT_EQ((*p)[1].mAnimation.mToPose, 2);
        EXPECT_EQ((*p)[1].mAnimation.mSequences.Count(), 0);
        EXPECT_EQ((*p)[2].mAnimation.mSequences.Count(), 1);
        EXPECT_TRUE((*p)[2].mAnimation.mSequences.NodeAt(0)->value.IsEmpty());

        const auto t = DecodeTransitionTable(WriteTransitionTable(transitions, big), big);
        ASSERT_TRUE(t.has_value());
        ASSERT_EQ(t->size(), 2u);
        EXPECT_EQ((*t)[0].mKey, CVINTransitionKey(1, 2));
        EXPECT_EQ(Ids((*t)[0].mAnimations), (std::vector<int32_t>{40, 41}));
        // An entry without ids keeps its key and is not dropped.
        EXPECT_EQ((*t)[1].mKey, CVINTransitionKey(2, 1));
        EXPECT_TRUE((*t)[1].mAnimations.IsEmpty());
    }
}

// Counts that do not fit the bytes, negative counts and truncated streams: each table is refused
// whole. The same bytes with the count that fits are accepted, so the refusal is the count's.
TEST(VINTables, CountsThatDoNotFitTheBytesAreRefused) {
    // One whole record, 60 bytes with the count, in the writer's default order, which is
    // big-endian. Each variant below differs from it in one byte or in its length.
    const auto oneEvent = WriteEventResponseTable(std::vector<CEventResponse>{Event(1, 1001)});
    auto twoClaimed = oneEvent;
    // Byte 3 is the low byte of the count: two records are claimed and one is there.
    twoClaimed[3] = 2;
    auto negative = oneEvent;
    // Byte 0 is the high byte of the count, so 0x80 sets the sign bit.
    negative[0] = 0x80;
    auto shortRecord = oneEvent;
    // With 59 bytes the count is right, but the last word of the record is a byte short.
    shortRecord.pop_back();
    EXPECT_TRUE(DecodeEventResponseTable(oneEvent, true).has_value());
    EXPECT_FALSE(DecodeEventResponseTable(twoClaimed, true).has_value());
    EXPECT_FALSE(DecodeEventResponseTable(negative, true).has_value());
    EXPECT_FALSE(DecodeEventResponseTable(shortRecord, true).has_value());
    // Without even four bytes for the count, the table is refused and not taken for one with no
    // entries.
    EXPECT_FALSE(DecodeEventResponseTable({}, true).has_value());
    EXPECT_FALSE(DecodeClickTable(Words({1, 1, 2, 3, 4}), true).has_value()); // 4 of 5 words
    EXPECT_TRUE(DecodeClickTable(Words({1, 1, 2, 3, 4, 5}), true).has_value());
    // The largest positive count: times 40 bytes a record it does not fit into 32 bits, so a size
    // computed that way could wrap round and seem to fit.
    EXPECT_FALSE(DecodeReactionTable(Words({0x7fffffff}), true).has_value());
    EXPECT_FALSE(DecodeRandomActionTable(Words({-1}), true).has_value());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
    };
    // The words are the entry count, then for each entry response, from pose, to pose and sequence
    // count, and for each sequence its id count and ids. With 5 sequences claimed the first one
    // reads well and the second finds no data; with 3 ids claimed the third is missing. The entry
    // count is right in both rows, so the inner counts need checks of their own.
    const Case poses[] = {
        {"one entry, one sequence of two", Words({1, 1001, 1, 2, 1, 2, 50, 51}), true},
        {"sequence count beyond the data", Words({1, 1001, 1, 2, 5, 2, 50, 51}), false},
        {"id count beyond the data", Words({1, 1001, 1, 2, 1, 3, 50, 51}), false},
        {"negative id count", Words({1, 1001, 1, 2, 1, -1, 50, 51}), false},
        {"negative sequence count", Words({1, 1001, 1, 2, -2}), false},
        {"entry count beyond the data", Words({2, 1001, 1, 2, 0}), false},
        {"huge entry count", Words({0x7fffffff, 1001, 1, 2, 0}), false},
        {"no count", {}, false},
    };
    for (const auto& c : poses) {
        EXPECT_EQ(DecodePoseAnimationTable(c.bytes, true).has_value(), c.valid) << c.what;
    }
    // An entry here is from, to, id count and ids. In the row that claims 3 entries two are whole,
    // 1 to 2 and 2 to 1 without ids, but they are not returned either. The last row ends after ten
    // bytes, in the middle of its third word.
    const Case transitions[] = {
        {"one entry", Words({1, 1, 2, 2, 40, 41}), true},
        {"id count beyond the data", Words({1, 1, 2, 3, 40, 41}), false},
        {"negative id count", Words({1, 1, 2, -5}), false},
        {"entry count beyond the data", Words({3, 1, 2, 0, 2, 1, 0}), false},
        {"truncated word", std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, false},
    };
    for (const auto& c : transitions) {
        EXPECT_EQ(DecodeTransitionTable(c.bytes, true).has_value(), c.valid) << c.what;
    }
}

// Each test gets a new fixture, so it starts with an empty set of tables and a library that holds
// only what the test itself puts there.
class VINTablesLoad : public testing::Test {
protected:
    void SetUp() override {
        // The true makes the library big-endian, which is the order the writers use when no flag
        // is given. The pointer is kept for Put; the fixture does not delete it after AddLibrary.
        library = new testing_resources::MemoryLibrary(nullptr, true);
        AddLibrary(library);
    }
    testing_resources::MemoryLibrary* library = nullptr;
    CVINTables tables;
};

TEST_F(VINTablesLoad, EventResponsesKeyedByEventInFileOrder) {
    // Event 12 comes twice with 7 in between: three records give two keys, and 12 holds 2001 and
    // then 2003.
    library->Put(kEventResponseTableType, LevelTableId(3, 1, 2),
                 WriteEventResponseTable(std::vector<CEventResponse>{Event(12, 2001), Event(7, 2002), Event(12, 2003)}));
    library->Put(kReactionTableType, LevelTableId(3, 1, 2),
                 WriteReactionTable(std::vector<CReactionResponse>{Reaction(5, 1001, 2010), Reaction(5, 1002, 2011)}));
    tables.LoadEventResponses(3, 1, 2);
    tables.LoadReactions(3, 1, 2);
    EXPECT_EQ(tables.mEventResponses.KeyCount(), 2);
    const auto* twelve = tables.mEventResponses.Find(12);
    ASSERT_NE(twelve, nullptr);
    ASSERT_EQ(twelve->Count(), 2);
    EXPECT_EQ(twelve->NodeAt(0)->value.mResponseId, 2001);
    EXPECT_EQ(twelve->NodeAt(1)->value.mResponseId, 2003);
    ASSERT_NE(tables.mEventResponses.Find(7), nullptr);
    EXPECT_EQ(tables.mEventResponses.Find(7)->Count(), 1);
    // An unknown event gives null and not an empty list, so the pointer has to be tested before
    // use.
    EXPECT_EQ(tables.mEventResponses.Find(99), nullptr);
    ASSERT_NE(tables.mReactions.Find(5), nullptr);
    EXPECT_EQ(tables.mReactions.Find(5)->NodeAt(1)->value.mResponseId, 2011);

    // Another level's table is another resource.
    tables.FreeEventResponses();
    EXPECT_TRUE(tables.mEventResponses.IsEmpty());
    // Level 3 has the id 5787, one above that of level 2, and nothing is stored there. The map was
    // emptied before, so entries of level 2 cannot blur the result.
    tables.LoadEventResponses(3, 1, 3);
    EXPECT_TRUE(tables.mEventResponses.IsEmpty());
}

TEST_F(VINTablesLoad, TheIgnoredWordOfARecordChangesNothing) {
    auto a = WriteEventResponseTable(std::vector<CEventResponse>{Event(12, 2001)});
    auto b = a;
    // Bytes 4 to 7 follow the count, so both changes stay inside word 0, at its high and its low
    // end.
    b[4] = 0x5a; // word 0 of the first record
    b[7] = 0x13;
    library->Put(kEventResponseTableType, LevelTableId(1, 0, 0), a);
    // The second table goes under another VIN id, so that both lie in the library side by side.
    library->Put(kEventResponseTableType, LevelTableId(2, 0, 0), b);
    CVINTables other;
    tables.LoadEventResponses(1, 0, 0);
    other.LoadEventResponses(2, 0, 0);
    ASSERT_NE(tables.mEventResponses.Find(12), nullptr);
    ASSERT_NE(other.mEventResponses.Find(12), nullptr);
    EXPECT_EQ(EventResponseRecord(tables.mEventResponses.Find(12)->NodeAt(0)->value),
              EventResponseRecord(other.mEventResponses.Find(12)->NodeAt(0)->value));
}

TEST_F(VINTablesLoad, RandomActionsOrderedByDueTimeAndClicksInFileOrder) {
    // The due times 900, -5 and 0 are stored unsorted. The loader puts the earliest first, which
    // gives 3002, 3003, 3001.
    library->Put(kRandomActionTableType, VINTableId(4, 2),
                 WriteRandomActionTable(std::vector<CRandomResponse>{Random(3001, 900), Random(3002, -5), Random(3003, 0)}));
    library->Put(kClickTableType, VINTableId(4, 2),
                 WriteClickTable(std::vector<CClickResponse>{Click(3010, 20), Click(3011, 80)}));
    tables.LoadRandomActions(4, 2);
    tables.LoadClickResponses(4, 2);
    std::vector<int32_t> order;
    for (const auto& action : tables.mRandomActions) {
        order.push_back(action.mResponseId);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3002, 3003, 3001}));
    ASSERT_EQ(tables.mClickResponses.Count(), 2);
    EXPECT_EQ(tables.mClickResponses.NodeAt(0)->value.mResponseId, 3010);
    EXPECT_EQ(tables.mClickResponses.NodeAt(1)->value.mChance, 80);
}

TEST_F(VINTablesLoad, PoseAlternativesKeepFileOrderAndTheFirstTransitionWins) {
    // The alternatives of 1001 are split by one for 1002. They come together under one key in the
    // order written, which matters because the default choice looks at the first alternative.
    library->Put(kPoseAnimationTableType, PoseTableId(1, 0),
                 WritePoseAnimationTable(std::vector<CPoseAnimationRecord>{
                     Pose(1001, 1, 1, {Seq({11})}), Pose(1002, 1, 1, {Seq({12})}), Pose(1001, 1, 2, {Seq({13, 14})})}));
    // The pair 1 to 2 comes twice with different ids, so the result tells which one was kept: 40
    // from the first. Of three entries two remain.
    library->Put(kTransitionTableType, PoseTableId(1, 0),
                 WriteTransitionTable(
                     std::vector<CVINTransition>{Transition(1, 2, {40}), Transition(2, 1, {41}), Transition(1, 2, {42, 43})}));
    tables.LoadPoseAnimations(1, 0);
    tables.LoadTransitions(1, 0);
    const auto* alternatives = tables.mPoseAnimations.Find(1001);
    ASSERT_NE(alternatives, nullptr);
    ASSERT_EQ(alternatives->Count(), 2);
    EXPECT_EQ(alternatives->NodeAt(0)->value->mToPose, 1);
    EXPECT_EQ(alternatives->NodeAt(1)->value->mToPose, 2);
    EXPECT_EQ(Ids(alternatives->NodeAt(1)->value->mSequences.NodeAt(0)->value), (std::vector<int32_t>{13, 14}));
    EXPECT_EQ(tables.mPoseAnimations.KeyCount(), 2);

    EXPECT_EQ(tables.mTransitions.Count(), 2);
    const auto* oneTwo = tables.mTransitions.FindTransition(1, 2);
    ASSERT_NE(oneTwo, nullptr);
    EXPECT_EQ(Ids(oneTwo->mAnimations), (std::vector<int32_t>{40}));
    // A pair that is not in the table gives null, which is the normal answer where no transition
    // exists.
    EXPECT_EQ(tables.mTransitions.FindTransition(3, 1), nullptr);

    tables.FreePoseAnimations();
    EXPECT_EQ(tables.mPoseAnimations.Find(1001), nullptr);
}

TEST_F(VINTablesLoad, AMalformedTableIsMissingAndTracedAndItsBytesStayAsStored) {
    auto bytes = WriteEventResponseTable(std::vector<CEventResponse>{Event(12, 2001), Event(12, 2002)});
    // The two records are whole, but with a count of 3 neither of them is loaded.
    bytes[3] = 3; // claims a third record
    library->Put(kEventResponseTableType, LevelTableId(2, 0, 1), bytes);
    const auto good = WriteClickTable(std::vector<CClickResponse>{Click(10, 50)});
    library->Put(kClickTableType, VINTableId(2, 0), good);

    std::vector<std::string> traces;
    platform::SetTraceEnabled(true);
    // Collects the traces for the rest of the test, so the count at the end covers the good loads
    // as well as the refused one.
    platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& text) { traces.push_back(text); });
    tables.LoadEventResponses(2, 0, 1);
    EXPECT_TRUE(tables.mEventResponses.IsEmpty());
    ASSERT_EQ(traces.size(), 1u);
    // Only this word is checked, so the rest of the text can change freely.
    EXPECT_NE(traces[0].find("malformed"), std::string::npos) << traces[0];

    // Loading twice decodes the same values: the stored bytes were not swapped in place.
    tables.LoadClickResponses(2, 0);
    tables.LoadClickResponses(2, 0);
    // Loading does not empty the list first, so two loads of one entry give two. The second entry
    // is the one compared, because a swap in place during the first load would spoil it.
    ASSERT_EQ(tables.mClickResponses.Count(), 2);
    EXPECT_EQ(ClickRecord(tables.mClickResponses.NodeAt(1)->value), ClickRecord(Click(10, 50)));
    std::vector<uint8_t> stored(good.size());
    // Read back as raw bytes, to compare what the library holds and not a decoded copy.
    ReadResource(kClickTableType, VINTableId(2, 0), stored.data(), uint32_t(stored.size()));
    EXPECT_EQ(stored, good);
    // Still the one trace from the refused table: the good loads added none.
    EXPECT_EQ(traces.size(), 1u);
}

TEST_F(VINTablesLoad, MissingTablesLeaveEveryMapEmpty) {
    // Nothing is stored for this VIN. A loader that finds no resource simply returns, and its map
    // stays as it was, here empty.
    tables.LoadEventResponses(9, 2, 4);
    tables.LoadReactions(9, 2, 4);
    tables.LoadRandomActions(9, 2);
    tables.LoadClickResponses(9, 2);
    tables.LoadPoseAnimations(9, 2);
    tables.LoadTransitions(9, 2);
    EXPECT_TRUE(tables.mEventResponses.IsEmpty());
    EXPECT_TRUE(tables.mReactions.IsEmpty());
    EXPECT_TRUE(tables.mRandomActions.IsEmpty());
    EXPECT_TRUE(tables.mClickResponses.IsEmpty());
    EXPECT_EQ(tables.mPoseAnimations.KeyCount(), 0);
    EXPECT_TRUE(tables.mTransitions.IsEmpty());
}

TEST_F(VINTablesLoad, AReloadReadsTheNewLevelAndKeepsThePoseTables) {
    // The event tables of the two levels use different events, 12 and 13, while only level 1 has a
    // reaction table. The first shows that entries are replaced, the second that they go even when
    // nothing follows.
    library->Put(kEventResponseTableType, LevelTableId(1, 0, 1),
                 WriteEventResponseTable(std::vector<CEventResponse>{Event(12, 1001)}));
    library->Put(kEventResponseTableType, LevelTableId(1, 0, 2),
                 WriteEventResponseTable(std::vector<CEventResponse>{Event(13, 1002)}));
    library->Put(kReactionTableType, LevelTableId(1, 0, 1),
                 WriteReactionTable(std::vector<CReactionResponse>{Reaction(12, 2001, 1003)}));
    library->Put(kRandomActionTableType, VINTableId(1, 0),
                 WriteRandomActionTable(std::vector<CRandomResponse>{Random(1004, 50)}));
    library->Put(kClickTableType, VINTableId(1, 0), WriteClickTable(std::vector<CClickResponse>{Click(1005, 40)}));
    library->Put(kPoseAnimationTableType, PoseTableId(1, 0),
                 WritePoseAnimationTable(std::vector<CPoseAnimationRecord>{Pose(1001, 1, 2, {Seq({9})})}));
    library->Put(kTransitionTableType, PoseTableId(1, 0),
                 WriteTransitionTable(std::vector<CVINTransition>{Transition(1, 2, {8})}));
    tables.LoadEventResponses(1, 0, 1);
    tables.LoadRandomActions(1, 0);
    tables.LoadReactions(1, 0, 1);
    tables.LoadClickResponses(1, 0);
    tables.LoadPoseAnimations(1, 0);
    tables.LoadTransitions(1, 0);
    tables.mRandomActions.FirstNode()->value.mDueTime = 777; // as a reschedule would

    // Empties the four response tables and loads them again: event responses and reactions for the
    // new level, random actions and clicks under the same ids as before. Pose animations and
    // transitions do not depend on the level and stay loaded.
    tables.ReloadResponseTables(1, 0, 2);
    EXPECT_EQ(tables.mEventResponses.Find(12), nullptr);
    ASSERT_NE(tables.mEventResponses.Find(13), nullptr);
    EXPECT_EQ(tables.mEventResponses.KeyCount(), 1);
    EXPECT_TRUE(tables.mReactions.IsEmpty()); // level 2 has none
    ASSERT_EQ(tables.mRandomActions.Count(), 1);
    // The 777 is gone and the 50 from the table is back, so a reload undoes any rescheduling.
    EXPECT_EQ(tables.mRandomActions.FirstNode()->value.mDueTime, 50);
    EXPECT_EQ(tables.mClickResponses.Count(), 1); // reloaded, not appended twice
    ASSERT_NE(tables.mPoseAnimations.Find(1001), nullptr);
    EXPECT_NE(tables.mTransitions.FindTransition(1, 2), nullptr);
}

TEST_F(VINTablesLoad, LittleEndianLibrariesAreReadInTheirOrder) {
    // A second library beside the big-endian one. The loader has to go by the order of the library
    // that holds the resource.
    auto* little = new testing_resources::MemoryLibrary(nullptr, false);
    AddLibrary(little);
    // The four bytes of the id differ, so the wrong order would give 0x04030201. The count would
    // suffer as well: 1 would read as 0x01000000 and the table would be refused.
    little->Put(kTransitionTableType, PoseTableId(5, 1),
                WriteTransitionTable(std::vector<CVINTransition>{Transition(3, 4, {0x01020304})}, false));
    tables.LoadTransitions(5, 1);
    const auto* t = tables.mTransitions.FindTransition(3, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Ids(t->mAnimations), (std::vector<int32_t>{0x01020304}));
}

} // namespace
