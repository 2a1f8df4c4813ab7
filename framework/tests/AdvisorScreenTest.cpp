// The advisor on an open game screen: video offers through the module's catalogue, the sides from
// the board's players, and the counts in the module's saved game.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/Advisor.h"
#include "framework/VideoCatalogue.h"
#include "framework/tests/support/AdvisorFixtures.h"
#include "framework/tests/support/GameModuleFixture.h"
#include "framework/tests/support/ModuleTestBoard.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"

namespace {

using framework_testing::OpenRule;
using framework_testing::TestAdvisor;
constexpr int16_t kLevel = 3;

// A rule of the second table that fires with a video chance and a video of its own.
TRule VideoRule(int16_t videoChance, int32_t videoId = 7050, int16_t fromCatalogue = 0) {
    TRule rule = OpenRule(300010);
    rule.mVideoChance = videoChance;
    rule.mVideoId = videoId;
    rule.mChooseFromCatalogue = fromCatalogue;
    return rule;
}

class AdvisorOnScreen : public framework_testing::GameModuleTest {
protected:
    // Mancala's screen at level 3 with a board; the catalogue has 7001-7004, of which the level
    // offers 7002 and 7003. No catalogue yet unless asked, as while the saved game loads.
    void OpenScreen(bool withCatalogue = true) {
        module->gameIndex = 1;
        module->record.level = kLevel;
        module->afterOpen = [](framework_testing::TestGameModule& m) {
            m.board = std::make_unique<framework_testing::ModuleTestBoard>(&m, kLevel, 1);
        };
        Open(*module, {{{kVideoListType, kVideoListId}, framework_testing::VideoList({7001, 7002, 7003, 7004})},
                       {{kVideoLevelsType, framework_testing::kTestTebBase},
                        framework_testing::VideoLevels({{kLevel, 7002}, {kLevel, 7003}, {4, 7004}})}});
        if (withCatalogue)
            MakeCatalogue();
    }
    void MakeCatalogue() {
        module->SetVideoCatalogue(std::make_unique<TVideoCatalogue>(kLevel, framework_testing::kTestTebBase));
    }
    TVideoCatalogue& Catalogue() { return *module->GetVideoCatalogue(); }
    void SetPlayers(int32_t playerOneIsComputer) {
        CBoard& board = *module->board;
        board.mPlayers.clear();
        board.mPlayers.push_back(std::make_unique<TBoardPlayer>(1, playerOneIsComputer));
        board.mPlayers.push_back(std::make_unique<TBoardPlayer>(2, playerOneIsComputer ? 0 : 1));
    }
};

TEST_F(AdvisorOnScreen, AFiringRuleBecomesAVideoOfferAtItsVideoChance) {
    OpenScreen();
    TestAdvisor advisor;
    EXPECT_EQ(advisor.CanOfferVideo(), 1);
    EXPECT_EQ(advisor.IsRuleSatisfied(OpenRule(kCCPlayMovie)), 1);

    TRule never = VideoRule(0);
    EXPECT_EQ(advisor.ChooseVideo(never), 0);
    EXPECT_EQ(never, VideoRule(0)) << "no offer leaves the rule as it was";

    // Video chance 50: one draw below a hundred decides.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        RandomSeedWith(seed);
        const bool offered = RandomBelow(100) < 50;
        RandomSeedWith(seed);
        TRule rule = VideoRule(50, 7050);
        TestAdvisor fresh;
        EXPECT_EQ(fresh.ChooseVideo(rule), offered ? 7050 : 0) << seed;
        EXPECT_EQ(rule.mEventId, offered ? kCCPlayMovie : 300010) << seed;
        EXPECT_EQ(fresh.PendingVideo(), offered ? 7050 : 0) << seed;
    }
}

TEST_F(AdvisorOnScreen, TheCatalogueFlagTakesAnUnseenVideoOfThisGameAndLevel) {
    OpenScreen();
    TestAdvisor advisor;
    std::vector<int32_t> chosen;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        RandomSeedWith(seed);
        TRule rule = VideoRule(100, 7099, 1);
        const int32_t video = advisor.ChooseVideo(rule);
        EXPECT_TRUE(video == 7002 || video == 7003) << video;
        EXPECT_EQ(rule.mVideoId, video);
        chosen.push_back(video);
        TRule clear = VideoRule(0);
        advisor.ChooseVideo(clear); // no re-offer with chance 0: the pending video goes
    }
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), 7002), 0);
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), 7003), 0);
}

// The pending video is offered once more, without a draw, by the next rule with a video chance;
// after that the next rule asks afresh.
TEST_F(AdvisorOnScreen, ThePendingVideoIsReofferedOnce) {
    OpenScreen();
    TestAdvisor advisor;
    TRule first = VideoRule(100, 7050);
    EXPECT_EQ(advisor.ChooseVideo(first), 7050);
    EXPECT_FALSE(advisor.VideoReoffered());

    RandomSeedWith(5);
    const int32_t draw = RandomBelow(100);
    RandomSeedWith(5);
    TRule second = VideoRule(1, 7060);
    EXPECT_EQ(advisor.ChooseVideo(second), 7050);
    EXPECT_EQ(second.mEventId, kCCPlayMovie);
    EXPECT_EQ(second.mVideoId, 7050);
    EXPECT_TRUE(advisor.VideoReoffered());
    EXPECT_EQ(RandomBelow(100), draw) << "a re-offer draws nothing";

    TRule third = VideoRule(100, 7070);
    EXPECT_EQ(advisor.ChooseVideo(third), 7070);
    EXPECT_EQ(third.mVideoId, 7070);
    EXPECT_FALSE(advisor.VideoReoffered());

    // A rule without a video chance re-offers nothing and drops the pending video.
    TRule fourth = VideoRule(0, 7080);
    EXPECT_EQ(advisor.ChooseVideo(fourth), 0);
    EXPECT_EQ(fourth.mEventId, 300010);
    EXPECT_EQ(advisor.PendingVideo(), 0);
}

TEST_F(AdvisorOnScreen, AVideoIdOutside7000To7100Offers7000) {
    OpenScreen();
    const struct {
        int32_t id;
        int32_t offered;
    } cases[] = {{6999, 7000}, {7101, 7000}, {0, 7000}, {-7050, 7000}, {7000, 7000}, {7100, 7100}, {7042, 7042}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TestAdvisor advisor;
        TRule rule = VideoRule(100, c.id);
        EXPECT_EQ(advisor.ChooseVideo(rule), c.offered);
        EXPECT_EQ(rule.mVideoId, c.offered);
        EXPECT_EQ(advisor.PendingVideo(), c.offered);
        // A rule that is event 42 already is held to the same range.
        TestAdvisor other;
        TRule movie = OpenRule(kCCPlayMovie);
        movie.mVideoId = c.id;
        EXPECT_EQ(other.ChooseVideo(movie), c.offered);
        EXPECT_EQ(movie.mVideoId, c.offered);
    }
}

TEST_F(AdvisorOnScreen, AfterOneVideoWasShownTheAdvisorOffersNoMore) {
    OpenScreen();
    auto owned = std::make_unique<TestAdvisor>();
    TestAdvisor& advisor = *owned;
    TRule rule = VideoRule(100, 7002);
    ASSERT_EQ(advisor.ChooseVideo(rule), 7002);
    CurrentAdvisor()->RecordEvent(kCCPlayMovie); // the board, once the video has played
    EXPECT_TRUE(advisor.VideoShown());
    EXPECT_EQ(advisor.PendingVideo(), 0);
    EXPECT_EQ(Catalogue().GameVideos(), std::vector<int32_t>{7003});
    EXPECT_EQ(Catalogue().UnseenVideos().count(7002), 0u);
    EXPECT_EQ(advisor.UserCount(kCCPlayMovie), 1);

    EXPECT_EQ(advisor.CanOfferVideo(), 0);
    EXPECT_EQ(advisor.IsRuleSatisfied(OpenRule(kCCPlayMovie)), 0);
    TRule again = VideoRule(100, 7003);
    EXPECT_EQ(advisor.ChooseVideo(again), 0);
    EXPECT_EQ(again.mEventId, 300010);

    // The next advisor (a new game) may offer the catalogue's other video.
    owned.reset();
    TestAdvisor next;
    EXPECT_EQ(next.CanOfferVideo(), 1);
}

TEST_F(AdvisorOnScreen, AVideoShownWithoutAPendingOneMarksNothingSeen) {
    OpenScreen();
    TestAdvisor advisor;
    advisor.RecordEvent(kCCPlayMovie);
    EXPECT_EQ(Catalogue().GameVideos(), (std::vector<int32_t>{7002, 7003}));
    EXPECT_EQ(advisor.CanOfferVideo(), 0);
}

TEST_F(AdvisorOnScreen, ALevelWithoutVideosOffersNone) {
    OpenScreen(false);
    module->SetVideoCatalogue(std::make_unique<TVideoCatalogue>(5, framework_testing::kTestTebBase));
    TestAdvisor advisor;
    EXPECT_EQ(advisor.CanOfferVideo(), 0);
    TRule rule = VideoRule(100);
    EXPECT_EQ(advisor.ChooseVideo(rule), 0);
}

// A one-player saved game makes its advisor while it loads, before the screen has its catalogue:
// nothing is offered and a video shown then marks nothing, rather than reaching for no catalogue.
TEST_F(AdvisorOnScreen, WithoutACatalogueYetNoVideoIsOffered) {
    OpenScreen(false);
    ASSERT_EQ(module->GetVideoCatalogue(), nullptr);
    TestAdvisor advisor;
    EXPECT_EQ(advisor.CanOfferVideo(), 0);
    EXPECT_EQ(advisor.IsRuleSatisfied(OpenRule(kCCPlayMovie)), 0);
    TRule fromCatalogue = VideoRule(100, 7050, 1);
    EXPECT_EQ(advisor.ChooseVideo(fromCatalogue), 0);
    EXPECT_EQ(fromCatalogue.mEventId, 300010);
    TRule movie = OpenRule(kCCPlayMovie);
    movie.mVideoId = 7002;
    EXPECT_EQ(advisor.ChooseVideo(movie), 7002);
    advisor.RecordEvent(kCCPlayMovie);
    EXPECT_EQ(advisor.PendingVideo(), 0);

    MakeCatalogue();
    EXPECT_EQ(Catalogue().GameVideos(), (std::vector<int32_t>{7002, 7003}));
    EXPECT_EQ(advisor.CanOfferVideo(), 0) << "this advisor has had its video";
    TestAdvisor next;
    EXPECT_EQ(next.CanOfferVideo(), 1) << "the catalogue is found once the screen has it";
}

TEST_F(AdvisorOnScreen, TheSidesComeFromTheBoardsFirstPlayer) {
    OpenScreen();
    for (const int32_t computerFirst : {1, 0}) {
        SCOPED_TRACE(computerFirst);
        SetPlayers(computerFirst);
        TestAdvisor advisor;
        EXPECT_EQ(advisor.GetChildSide(), computerFirst ? 2 : 1);
        EXPECT_EQ(advisor.OpponentSide(), computerFirst ? 1 : 2);
        EXPECT_TRUE(advisor.SidesKnown());
        // Once known, the sides stay: Analyse does not ask the board again.
        SetPlayers(!computerFirst);
        advisor.Analyse();
        EXPECT_EQ(advisor.analysed, 1);
        EXPECT_EQ(advisor.GetChildSide(), computerFirst ? 2 : 1);
        advisor.DetermineSides();
        EXPECT_EQ(advisor.GetChildSide(), computerFirst ? 1 : 2) << "asked outright, it reads the board again";
    }
}

// ---- the module's saved game ----

TEST_F(AdvisorOnScreen, TheModuleSavesAndLoadsTheAdvisorsCounts) {
    OpenScreen();
    {
        TestAdvisor advisor;
        advisor.RecordEvent(300001);
        advisor.RecordEvent(300001);
        advisor.RecordEvent(300040);
        module->SaveGame(kSavedGameCreator, kSavedGameType, module->GetSaveFileName());
    }
    const framework_testing::Bytes bytes = SavedBytes();
    const size_t flagAt = framework_testing::kBoardFlagOffset + 2;
    ASSERT_EQ(bytes.size(), flagAt + 2 + 4 + 54 * 6);
    EXPECT_EQ(bytes[flagAt], 1);

    TestAdvisor loaded;
    module->LoadGame(module->GetSaveFileName());
    EXPECT_EQ(loaded.UserCount(300001), 2);
    EXPECT_EQ(loaded.UserCount(300040), 1);
}

TEST_F(AdvisorOnScreen, WithoutAnAdvisorTheModuleSavesTheFlagZeroAndLoadsNoCounts) {
    OpenScreen();
    module->SaveGame(kSavedGameCreator, kSavedGameType, module->GetSaveFileName());
    const framework_testing::Bytes bytes = SavedBytes();
    const size_t flagAt = framework_testing::kBoardFlagOffset + 2;
    ASSERT_EQ(bytes.size(), flagAt + 2);
    EXPECT_EQ(bytes[flagAt], 0);
    TestAdvisor advisor;
    advisor.RecordEvent(300001);
    module->LoadGame(module->GetSaveFileName());
    EXPECT_EQ(advisor.UserCount(300001), 1);
}

} // namespace
