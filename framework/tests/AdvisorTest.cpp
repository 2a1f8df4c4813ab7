/*
 * Drives an advisor through its event counts, its rule decisions and its share of a saved game,
 * with no game screen open, so there is no board and no video catalogue. Each recorded event goes
 * to two maps: the user's, which starts afresh with each advisor, and the run's, which outlives
 * advisors until ResetAdvisorGlobals. Rule checks read both maps, while saving writes only the
 * user's. Loading replaces the user's counts and can only raise the run's. Many tests therefore
 * destroy one advisor before making the next, which leaves the two maps with different counts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/Advisor.h"
#include "framework/GameStream.h"
#include "framework/SavedGame.h"
#include "framework/tests/support/AdvisorFixtures.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace advisor_test {

namespace {

using Bytes = std::vector<uint8_t>;
using framework_testing::OpenRule;
using framework_testing::RuleRecord;
using framework_testing::TestAdvisor;
// A level's rule resource has the id kBase + level, so level 3 is read from kBase + 3.
constexpr int32_t kBase = framework_testing::kTestTebBase;
// Must be the level a TestAdvisor made without arguments loads, since the rule table test installs
// its resource here.
constexpr int16_t kLevel = 3;

// Answers -1 for an id the run's map does not hold, which keeps an unknown event apart from a
// known one that was never raised (0).
int16_t GlobalCount(int32_t id) {
    const auto it = GlobalEventCounts().find(id);
    return it == GlobalEventCounts().end() ? int16_t(-1) : it->second;
}

// Builds a count list by hand: a long with the number of entries, then a long id and an unsigned
// word for each. Two entries take 4 + 2 * 6 = 16 bytes. Entries stay in the given order and ids
// are not checked, so a test can also build lists that SaveCounts would not write.
Bytes CountsBytes(const std::vector<std::pair<int32_t, uint16_t>>& entries) {
    Bytes out;
    TGameBytesWriter writer(out);
    writer.WriteLong(int32_t(entries.size()));
    for (const auto& [id, count] : entries) {
        writer.WriteLong(id);
        writer.WriteWord(count);
    }
    return out;
}

void LoadCountsFrom(TAdvisor& advisor, const Bytes& bytes) {
    TGameBytesReader reader(bytes, "counts");
    advisor.LoadCounts(reader);
}

class Advisor : public ::testing::Test {
protected:
    // Made before the test body and destroyed after it, so advisors local to a test are gone
    // before their machine is.
    platform::ScopedTestMachine mMachine;
};

TEST_F(Advisor, IsTheCurrentAdvisorForItsLifeAndCountsWhatTheTransactionsRecord) {
    EXPECT_EQ(CurrentAdvisor(), nullptr);
    {
        // Construction alone makes the advisor current and destruction clears it again, hence the
        // inner block: the last two checks need the destructor to have run.
        TestAdvisor advisor;
        EXPECT_EQ(CurrentAdvisor(), &advisor);
        EXPECT_EQ(CurrentGameAdvisor(), &advisor);
        CurrentAdvisor()->RecordEvent(300007);
        EXPECT_EQ(advisor.UserCount(300007), 1);
        EXPECT_EQ(GlobalCount(300007), 1);
    }
    EXPECT_EQ(CurrentAdvisor(), nullptr);
    EXPECT_EQ(CurrentGameAdvisor(), nullptr);
}

TEST_F(Advisor, TheRunsCountsHoldEveryKnownEventAndOutliveEachAdvisor) {
    EXPECT_TRUE(GlobalEventCounts().empty()) << "a fresh program has none";
    {
        TestAdvisor first;
        // The map is walked in rising id order, so the expected keys must be listed that way: 42,
        // then 89, 25 and 53 ids from the three ranges, then INT_MAX, 169 in all.
        std::vector<int32_t> expected{kCCPlayMovie};
        for (const auto& [lo, hi] : {std::pair{100001, 100089}, std::pair{200001, 200025}, std::pair{300001, 300053}})
            for (int32_t id = lo; id <= hi; ++id)
                expected.push_back(id);
        expected.push_back(INT_MAX);
        std::vector<int32_t> keys;
        for (const auto& [id, count] : GlobalEventCounts()) {
            keys.push_back(id);
            EXPECT_EQ(count, 0) << id;
        }
        EXPECT_EQ(keys, expected);
        first.RecordEvent(100005); // the run counts it; this user's map does not hold it
        first.RecordEvent(300001);
        first.RecordEvent(300001);
        first.RecordEvent(123); // known to neither map
        EXPECT_EQ(first.UserCount(100005), 0);
        EXPECT_EQ(first.UserCounts().count(100005), 0u);
        EXPECT_EQ(first.UserCounts().count(123), 0u);
        EXPECT_EQ(GlobalEventCounts().count(123), 0u);
    }
    // Made after the first advisor is gone: the run's counts carry over, and making a second
    // advisor must not set them back to zero.
    TestAdvisor second;
    EXPECT_EQ(GlobalCount(100005), 1);
    EXPECT_EQ(GlobalCount(300001), 2);
    EXPECT_EQ(second.UserCount(300001), 0) << "a new advisor starts the user's counts afresh";
    // The reset removes the keys themselves, so the map is empty rather than full of zeros.
    ResetAdvisorGlobals();
    EXPECT_TRUE(GlobalEventCounts().empty());
}

TEST_F(Advisor, TheUsersMapIsThePlayMovieEventAndTheGamesEvents) {
    TestAdvisor advisor;
    // Event 42 plus the 53 ids from 300001 to 300053.
    EXPECT_EQ(advisor.UserCounts().size(), 54u);
    EXPECT_EQ(advisor.UserCounts().begin()->first, kCCPlayMovie);
    EXPECT_EQ(advisor.UserCounts().rbegin()->first, 300053);
}

TEST_F(Advisor, LoadsBothRuleTablesOfItsLevel) {
    // Both levels put a rule in bucket 1 of table A. A count of 1 there, holding 300004, shows
    // that only the advisor's own level was read.
    framework_testing::InstallLibrary({{{kTeachingRuleTableType, kBase + kLevel},
                                        WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{
                                            RuleRecord(kRuleTableASelector, OpenRule(300004, 1)),
                                            RuleRecord(kRuleTableBSelector, OpenRule(300005, 2)),
                                        })},
                                       {{kTeachingRuleTableType, kBase + kLevel + 1},
                                        WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{
                                            RuleRecord(kRuleTableASelector, OpenRule(300006, 1)),
                                        })}});
    TestAdvisor advisor;
    EXPECT_EQ(advisor.TableA().Count(1), 1);
    EXPECT_EQ(advisor.TableA().Entry(1, 0).mEventId, 300004);
    EXPECT_EQ(advisor.TableB().Count(2), 1);
    EXPECT_EQ(advisor.TableB().Entry(2, 0).mEventId, 300005);
    // Level 7 has no rule resource; the advisor is still made, with every bucket of both tables
    // empty.
    TestAdvisor missing(7);
    for (int32_t b = 0; b < kRuleBucketCount; ++b) {
        EXPECT_EQ(missing.TableA().Count(b), 0);
        EXPECT_EQ(missing.TableB().Count(b), 0);
    }
}

// The user has 300001 twice and 300002 never; the run has 300001 twice too and 300003 once more
// (an earlier advisor).
TEST_F(Advisor, IsRuleSatisfiedTestsChanceThenEventsThenLimits) {
    {
        TestAdvisor earlier;
        earlier.RecordEvent(300003);
    }
    TestAdvisor advisor;
    advisor.RecordEvent(300001);
    advisor.RecordEvent(300001);
    // Starts from a rule that passes and changes only the fields under test, so the named
    // condition alone explains a refusal.
    auto rule = [](int32_t id, auto change) {
        TRule r = OpenRule(id);
        change(r);
        return r;
    };
    const struct {
        const char* name;
        TRule rule;
        int expected;
    } cases[] = {
        {"chance 100", OpenRule(300010), 1},
        {"chance 0", rule(300010, [](TRule& r) { r.mChance = 0; }), 0},
        {"negative chance", rule(300010, [](TRule& r) { r.mChance = -5; }), 0},
        {"required, counted", rule(300010, [](TRule& r) { r.mRequiredEvent = 300001; }), 1},
        {"required, never raised", rule(300010, [](TRule& r) { r.mRequiredEvent = 300002; }), 0},
        {"required, not in the user's map", rule(300010, [](TRule& r) { r.mRequiredEvent = 100001; }), 0},
        {"excluded, counted", rule(300010, [](TRule& r) { r.mExcludedEvent = 300001; }), 0},
        {"excluded, never raised", rule(300010, [](TRule& r) { r.mExcludedEvent = 300002; }), 1},
        {"user maximum reached", rule(300001, [](TRule& r) { r.mUserMaximum = 2; }), 0},
        {"user maximum above the count", rule(300001, [](TRule& r) { r.mUserMaximum = 3; }), 1},
        {"user maximum 0", rule(300010, [](TRule& r) { r.mUserMaximum = 0; }), 0},
        {"run maximum reached", rule(300003, [](TRule& r) { r.mRunMaximum = 1; }), 0},
        {"run maximum above the count", rule(300003, [](TRule& r) { r.mRunMaximum = 2; }), 1},
        {"run maximum reached, user never",
         rule(300003,
              [](TRule& r) {
                  // The user's count of 300003 is 0, below 1, but the run's is 1 and has reached
                  // its maximum; either limit is enough to refuse.
                  r.mUserMaximum = 1;
                  r.mRunMaximum = 1;
              }),
         0},
        {"an event no map holds",
         rule(123,
              [](TRule& r) {
                  // Without a count in either map there is nothing to reach the maximum of 1, so
                  // the rule passes.
                  r.mUserMaximum = 1;
                  r.mRunMaximum = 1;
              }),
         1},
        {"event 42 without a catalogue", OpenRule(kCCPlayMovie), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notes the second draw of seed 77, then seeds again and lets the rule check take the
        // first. The next draw matches the noted one only if the check used one number, even where
        // the chance is 0 or an event refuses the rule.
        RandomSeedWith(77);
        RandomBelow(100);
        const int32_t after = RandomBelow(100);
        RandomSeedWith(77);
        EXPECT_EQ(advisor.IsRuleSatisfied(c.rule), c.expected);
        EXPECT_EQ(RandomBelow(100), after) << "exactly one draw, whatever decides";
    }
}

// With chance 50 the draw decides: it passes exactly when the draw is below 50.
TEST_F(Advisor, TheChanceIsComparedWithOneDrawBelowAHundred) {
    TestAdvisor advisor;
    TRule rule = OpenRule(300010);
    rule.mChance = 50;
    int passed = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RandomSeedWith(seed);
        const bool expected = RandomBelow(100) < 50;
        RandomSeedWith(seed);
        EXPECT_EQ(advisor.IsRuleSatisfied(rule), expected ? 1 : 0) << seed;
        passed += expected ? 1 : 0;
    }
    // The forty seeds must give both outcomes, or the loop would have tried only one side of the
    // comparison.
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 40);
}

TEST_F(Advisor, LoadedCountsReplaceTheUsersRaiseTheRunsAndIgnoreUnknownEvents) {
    {
        // Brings the run's count of 300004 to 7 while the next advisor's own count starts at 0, so
        // the load below meets a run count higher than the saved 3.
        TestAdvisor earlier;
        for (int i = 0; i < 7; ++i)
            earlier.RecordEvent(300004);
    }
    TestAdvisor advisor;
    advisor.RecordEvent(300003);
    advisor.RecordEvent(300003);
    // The run's count becomes the larger of its own and the loaded one: 300001 goes from 0 to 5,
    // 300003 stays at 2 over 1, and 300004 stays at 7 over 3. The list is out of id order and
    // includes 100001, known only to the run, and 77, known to neither map.
    LoadCountsFrom(advisor, CountsBytes({{300001, 5}, {100001, 9}, {300003, 1}, {300004, 3}, {kCCPlayMovie, 2}, {77, 4}}));
    EXPECT_EQ(advisor.UserCount(300001), 5);
    EXPECT_EQ(advisor.UserCount(300003), 1) << "replaced, not added";
    EXPECT_EQ(advisor.UserCount(300004), 3);
    EXPECT_EQ(advisor.UserCount(kCCPlayMovie), 2);
    EXPECT_EQ(advisor.UserCounts().count(100001), 0u);
    EXPECT_EQ(advisor.UserCounts().count(77), 0u);
    EXPECT_EQ(GlobalCount(300001), 5) << "raised to the user's";
    EXPECT_EQ(GlobalCount(300003), 2) << "already higher";
    EXPECT_EQ(GlobalCount(300004), 7) << "already higher";
    EXPECT_EQ(GlobalCount(kCCPlayMovie), 2);
    EXPECT_EQ(GlobalCount(100001), 0) << "not in the user's map: ignored altogether";
    EXPECT_EQ(GlobalEventCounts().count(77), 0u);
}

TEST_F(Advisor, ADamagedCountListChangesNothing) {
    TestAdvisor advisor;
    advisor.RecordEvent(300001);
    Bytes bytes = CountsBytes({{300001, 5}, {300002, 6}});
    // Cuts the second entry's count in half. The first entry is complete, yet its 5 must not be
    // applied either: the list has to be read to its end before any count changes.
    bytes.pop_back();
    EXPECT_THROW(LoadCountsFrom(advisor, bytes), CFileException);
    EXPECT_EQ(advisor.UserCount(300001), 1);
    EXPECT_EQ(advisor.UserCount(300002), 0);
}

// Counts are unsigned 16-bit on disk and signed 16-bit in memory: they stop at 32,767.
TEST_F(Advisor, CountsSaturateAt32767OnLoadAndOnIncrement) {
    TestAdvisor advisor;
    // Taken as signed words, 40000 would be -25536 and 65535 would be -1, and a negative count
    // would never reach a maximum. 32766 and 32767 sit just below and on the limit.
    LoadCountsFrom(advisor, CountsBytes({{300001, 40000}, {300002, 65535}, {300003, 32766}, {300004, 32767}}));
    EXPECT_EQ(advisor.UserCount(300001), 32767);
    EXPECT_EQ(advisor.UserCount(300002), 32767);
    EXPECT_EQ(advisor.UserCount(300003), 32766);
    EXPECT_EQ(GlobalCount(300002), 32767);
    // 300003 is raised twice: the first step goes from 32766 to 32767, and the second must stay
    // there instead of wrapping to -32768.
    for (const int32_t id : {300001, 300003, 300003, 300004})
        advisor.RecordEvent(id);
    EXPECT_EQ(advisor.UserCount(300001), 32767);
    EXPECT_EQ(advisor.UserCount(300003), 32767);
    EXPECT_EQ(advisor.UserCount(300004), 32767);
    EXPECT_EQ(GlobalCount(300001), 32767);
    EXPECT_EQ(GlobalCount(300003), 32767);
    // The largest user maximum stops a saturated event for good.
    TRule rule = OpenRule(300001);
    EXPECT_EQ(advisor.IsRuleSatisfied(rule), 0);
    Bytes saved;
    TGameBytesWriter writer(saved);
    advisor.SaveCounts(writer);
    TestAdvisor reloaded;
    LoadCountsFrom(reloaded, saved);
    EXPECT_EQ(reloaded.UserCount(300001), 32767);
}

TEST_F(Advisor, SaveCountsWritesTheUsersMapInIdOrder) {
    TestAdvisor advisor;
    advisor.RecordEvent(300053);
    advisor.RecordEvent(kCCPlayMovie);
    advisor.RecordEvent(300002);
    advisor.RecordEvent(300002);
    Bytes saved;
    TGameBytesWriter writer(saved);
    advisor.SaveCounts(writer);
    // Events never raised are written too, with count 0, so the list has 54 entries whatever was
    // recorded.
    std::vector<std::pair<int32_t, uint16_t>> expected{{kCCPlayMovie, 1}};
    for (int32_t id = 300001; id <= 300053; ++id)
        expected.push_back({id, uint16_t(id == 300002 ? 2 : id == 300053 ? 1 : 0)});
    EXPECT_EQ(saved, CountsBytes(expected));
}

TEST_F(Advisor, WithoutABoardTheChildCountsAsPlayerOneAndTheSidesStayUnknown) {
    TestAdvisor advisor;
    // Sides 1 and 2 are only a fallback here. Asking for them must not mark them as known, or the
    // advisor would keep them after the board got its players.
    EXPECT_FALSE(advisor.SidesKnown());
    EXPECT_EQ(advisor.GetChildSide(), 1);
    EXPECT_EQ(advisor.OpponentSide(), 2);
    EXPECT_FALSE(advisor.SidesKnown()) << "asked again once the board has its players";
    advisor.Analyse();
    advisor.Analyse();
    EXPECT_EQ(advisor.analysed, 2);
}

// An advisor that announces on the analyses the test asks for.
class TAnnouncingAdvisor : public TestAdvisor {
public:
    void AnalysePosition() override {
        // The base class counts the analysis in analysed, which the test checks at the end.
        TestAdvisor::AnalysePosition();
        if (announce)
            mAnnounced = 1;
    }
    bool announce = false;
};

TEST_F(Advisor, AnalyseNowAnswersWhetherThisAnalysisAnnounced) {
    TAnnouncingAdvisor advisor;
    // The override sets mAnnounced but never clears it, so the third call answers 0 only if
    // AnalyseNow clears the flag before each analysis. The final count of 3 shows that each call
    // analyses once.
    EXPECT_EQ(advisor.AnalyseNow(), 0);
    advisor.announce = true;
    EXPECT_EQ(advisor.AnalyseNow(), 1);
    EXPECT_TRUE(advisor.LastAnalysisAnnounced());
    advisor.announce = false;
    EXPECT_EQ(advisor.AnalyseNow(), 0) << "an earlier announcement is not answered again";
    EXPECT_FALSE(advisor.LastAnalysisAnnounced());
    EXPECT_EQ(advisor.analysed, 3);
}

// ---- through the saved game ----

constexpr const char* kSavePath = "C:\\TSQ\\Kid00000\\TSQMan.SAV";

class AdvisorSavedGame : public Advisor {
protected:
    void SetUp() override {
        // CreateDirectory makes one folder at a time, so the parent comes first.
        CreateDirectory("C:\\TSQ", nullptr);
        CreateDirectory("C:\\TSQ\\Kid00000", nullptr);
    }
    // Four different bytes, stored low byte first as 4, 3, 2, 1, so a load that starts at the
    // wrong offset gives another value.
    static void WriteModule(TGameStreamWriter& w) { w.WriteLong(0x01020304); }
    // The returned function keeps a pointer to the fixture and leaves the value in mModule, so it
    // must not be used after the test ends.
    TModuleDataReader ReadModule() {
        return [this](TGameStreamReader& r) { mModule = r.ReadLong(); };
    }
    int32_t mModule = 0;
};

TEST_F(AdvisorSavedGame, TheUsersCountsGoThroughARealSaveAndLoad) {
    {
        TestAdvisor advisor;
        for (const int32_t id : {300001, 300001, 300050, int32_t(kCCPlayMovie), 100001})
            advisor.RecordEvent(id);
        // A list with one entry changes only that event; the counts recorded just before stay and
        // are saved with it.
        LoadCountsFrom(advisor, CountsBytes({{300009, 40000}}));
        SaveGameFile(kSavePath, WriteModule, &advisor);
    }
    const Bytes file = platform::ReadWholeFile(kSavePath);
    // 340 bytes: 6 ahead of the module's data, its 4, the 2-byte flag at offset 10, the 4-byte
    // number of entries, and 54 entries of 6.
    ASSERT_EQ(file.size(), 4 + 2 + 4 + 2 + 4 + 54u * 6);
    EXPECT_EQ(file[10], 1) << "the advisor flag";
    EXPECT_EQ(file[11], 0);

    // Without this the run would still hold 2 for 300001 and 1 for 100001, and the last two checks
    // would say nothing about loading. It comes before the new advisor, which fills the run's map
    // again with zeros.
    ResetAdvisorGlobals(); // as in the next program run
    TestAdvisor loaded;
    LoadGameFile(kSavePath, ReadModule(), [&] { return &loaded; });
    EXPECT_EQ(mModule, 0x01020304);
    EXPECT_EQ(loaded.UserCount(300001), 2);
    EXPECT_EQ(loaded.UserCount(300050), 1);
    EXPECT_EQ(loaded.UserCount(kCCPlayMovie), 1);
    EXPECT_EQ(loaded.UserCount(300009), 32767);
    EXPECT_EQ(loaded.UserCounts().count(100001), 0u);
    EXPECT_EQ(GlobalCount(300001), 2) << "the run's counts rise to the loaded ones";
    EXPECT_EQ(GlobalCount(100001), 0) << "the run's counts are never saved";
}

TEST_F(AdvisorSavedGame, TheFlagDecidesWhetherCountsAreWrittenAndRead) {
    // Saved in a two-player game: flag 0, and an advisor made at loading keeps its counts.
    SaveGameFile(kSavePath, WriteModule, nullptr);
    // The file ends at the zero flag: no empty count list follows it.
    EXPECT_EQ(platform::ReadWholeFile(kSavePath), (Bytes{1, 0, 2, 0, 100, 0, 4, 3, 2, 1, 0, 0}));
    {
        TestAdvisor advisor;
        advisor.RecordEvent(300001);
        LoadGameFile(kSavePath, ReadModule(), [&] { return &advisor; });
        EXPECT_EQ(advisor.UserCount(300001), 1);

        // Saved with an advisor, loaded into a two-player game: the counts are not read.
        SaveGameFile(kSavePath, WriteModule, &advisor);
    }
    // The load above left the same value here, so it is cleared to show that the next load reads
    // the module data too.
    mModule = 0;
    // The file has counts but no advisor takes them; the load must still succeed and deliver the
    // module's data.
    LoadGameFile(kSavePath, ReadModule(), [] { return nullptr; });
    EXPECT_EQ(mModule, 0x01020304);
    // The same file loaded with an advisor gives it the counts.
    TestAdvisor advisor;
    // This advisor's own count starts at 0, so the 1 can only come from the file.
    LoadGameFile(kSavePath, ReadModule(), [&] { return &advisor; });
    EXPECT_EQ(advisor.UserCount(300001), 1);
}

// A one-player saved game makes its advisor inside the module data; the counts that follow go to it.
TEST_F(AdvisorSavedGame, AnAdvisorMadeWhileTheModuleDataIsReadGetsTheCounts) {
    {
        // The saving advisor is gone before the load starts, so none is current until the module
        // data makes one.
        TestAdvisor advisor;
        advisor.RecordEvent(300002);
        SaveGameFile(kSavePath, WriteModule, &advisor);
    }
    // Declared outside the reader function so that the advisor outlives it; the counts are read
    // only after that function returns.
    std::unique_ptr<TestAdvisor> made;
    // The advisor is passed as a function to call, not as a pointer: at this moment there is none,
    // and asking before the module data is read would find nothing to give the counts to.
    LoadGameFile(
        kSavePath,
        [&](TGameStreamReader& r) {
            mModule = r.ReadLong();
            made = std::make_unique<TestAdvisor>();
        },
        CurrentGameAdvisor);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->UserCount(300002), 1);
}

} // namespace

} // namespace advisor_test
