// Poses and the choice of animations: the allowed poses from the mask, the pose a response ends
// in, the default choice from the 'TLP ' alternatives with 'TTR ' transitions glued in front or
// behind, the random choice among sequences, and the animations built for a pending entry.

#include "support/VINFixture.h"

#include "engine/foundation/Random.h"

namespace vin_poses_test {

namespace {

// Runs a VIN's pose code against small tables and compares the resulting id lists and poses with
// the expected ones. Random draws are fixed by seeding with SeedGiving, whose pairs name the size
// of a draw and the value it is to give, in the order the code draws. Tests of masks and draws use
// a bare TTestVIN; those that need tables put them first and attach the VIN afterwards.
// ChooseDefaultAnimations fills a list of animation ids and can change the wanted pose and set the
// forced flag, which ChoosePose reads at the next choice.
class VINPoses : public VINFixture {};

// Copied into a vector so that a failed comparison prints the poses.
std::vector<int32_t> Allowed(const CVIN& vin) {
    return std::vector<int32_t>(vin.AllowedPoses().begin(), vin.AllowedPoses().end());
}

TEST_F(VINPoses, TheMaskGivesTheAllowedPoses) {
    struct Case {
        uint32_t mask;
        std::vector<int32_t> poses;
        std::vector<std::pair<int32_t, int32_t>> disallowed; // pose, IsPoseDisallowed
    };
    // Bit n of the mask stands for pose n + 1: 0x5 has bits 0 and 2, hence poses 1 and 3, and
    // 0x80000001 reaches the last one, 32. Poses 0 and 33 have no bit and count as disallowed.
    const Case cases[] = {
        {0x5, {1, 3}, {{1, 0}, {2, 1}, {3, 0}, {0, 1}, {4, 1}}},
        {0x0, {}, {{0, 1}, {1, 1}}},
        {0x80000001u, {1, 32}, {{32, 0}, {31, 1}, {33, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TTestVIN vin(3, nullptr, 0, 0);
        vin.BuildAllowedPoses(c.mask);
        EXPECT_EQ(Allowed(vin), c.poses);
        for (const auto& [pose, disallowed] : c.disallowed) {
            EXPECT_EQ(vin.IsPoseDisallowed(pose), disallowed) << "pose " << pose;
        }
    }
}

TEST_F(VINPoses, ChoosePoseKeepsAnAllowedPoseThreeTimesInFour) {
    struct Case {
        const char* what;
        uint32_t mask;
        int32_t pose;
        int32_t forced;
        std::vector<std::pair<int32_t, int32_t>> draws;
        int32_t chosen;
    };
    // The limit of the first draw is 25: 25 keeps pose 3, 24 leads to a second draw among the
    // allowed poses. That second draw is an index and can hit the current pose again, as index 1
    // of {1, 3} does. A forced or disallowed pose goes to the second draw whatever the first one
    // gives. With a single allowed pose no second draw is listed, and with none the current pose
    // stays, even pose 0.
    const Case cases[] = {
        {"allowed, draw 30: kept", 0x5, 3, 0, {{100, 30}}, 3},
        {"allowed, draw 25: kept", 0x5, 3, 0, {{100, 25}}, 3},
        {"allowed, draw 10: drawn among the allowed", 0x5, 3, 0, {{100, 10}, {2, 0}}, 1},
        {"allowed, draw 24: drawn among the allowed", 0x5, 3, 0, {{100, 24}, {2, 1}}, 3},
        {"forced, draw 30: drawn", 0x5, 3, 1, {{100, 30}, {2, 0}}, 1},
        {"disallowed, draw 90: drawn", 0x5, 2, 0, {{100, 90}, {2, 1}}, 3},
        {"one allowed pose: taken", 0x2, 5, 0, {{100, 90}}, 2},
        {"no allowed pose: kept", 0x0, 4, 0, {{100, 10}}, 4},
        {"no allowed pose, pose 0: kept", 0x0, 0, 0, {{100, 80}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestVIN vin(3, nullptr, 0, 0);
        vin.BuildAllowedPoses(c.mask);
        vin.SetPose(c.pose);
        vin.mPoseForced = c.forced;
        // Seeded after the set-up and just before the call, so that the first pair meets the first
        // draw of ChoosePose.
        RandomSeedWith(SeedGiving(c.draws));
        EXPECT_EQ(vin.ChoosePose(), c.chosen);
    }
}

TEST_F(VINPoses, TheDefaultChoiceGluesTransitionsToTheAlternatives) {
    struct Case {
        const char* what;
        std::vector<CPoseAnimationRecord> alternatives;
        uint32_t mask;
        int32_t pose;
        int32_t wanted;
        std::vector<std::pair<int32_t, int32_t>> draws;
        std::vector<int32_t> ids;
        int32_t wantedAfter;
        int32_t forced;
    };
    // No entry leads from 4 to 3 or from 3 to 2; the cases that expect 300 or 130 alone rely on
    // these gaps.
    const std::vector<CVINTransition> transitions = {
        MakeTransition(1, 2, {12}), MakeTransition(4, 2, {42, 422}), MakeTransition(4, 1, {41}),
        MakeTransition(1, 5, {15}), MakeTransition(3, 1, {31}),
    };
    // The search goes from an alternative between the two poses to one from the pose, then one to
    // the wanted pose, then any. So from pose 1 to 2 the alternatives 1 to 1 and 2 to 2 give 100
    // and then transition 12, although 200 could be reached too; from pose 4 they give 42, 422 and
    // then 200. If the first alternative ends in a disallowed pose, the wanted pose gives way: 5,
    // outside mask 0x3, replaces it and the forced flag is set.
    const Case cases[] = {
        {"an alternative from the pose to the wanted one",
         {MakePoseAnimation(9, 1, 1, {{100}}), MakePoseAnimation(9, 1, 2, {{101}})},
         0x3,
         1,
         2,
         {},
         {101},
         2,
         0},
        {"from the pose, transition after",
         {MakePoseAnimation(9, 1, 1, {{100}}), MakePoseAnimation(9, 2, 2, {{200}})},
         0x3,
         1,
         2,
         {},
         {100, 12},
         2,
         0},
        {"none from the pose: to the wanted pose, transition before",
         {MakePoseAnimation(9, 1, 1, {{100}}), MakePoseAnimation(9, 2, 2, {{200}})},
         0x3,
         4,
         2,
         {},
         {42, 422, 200},
         2,
         0},
        {"one of two from the pose, drawn",
         {MakePoseAnimation(9, 1, 1, {{100}}), MakePoseAnimation(9, 1, 3, {{130}}), MakePoseAnimation(9, 2, 2, {{200}})},
         0x7,
         1,
         2,
         {{2, 1}},
         {130},
         2,
         0},
        {"neither: any alternative with transitions on both sides",
         {MakePoseAnimation(9, 1, 1, {{100}}), MakePoseAnimation(9, 3, 3, {{300}})},
         0x7,
         4,
         2,
         {{2, 0}},
         {41, 100, 12},
         2,
         0},
        {"a missing transition is left out", {MakePoseAnimation(9, 3, 3, {{300}})}, 0x7, 4, 2, {}, {300}, 2, 0},
        {"first alternative ends in a disallowed pose: played from the pose, forced",
         {MakePoseAnimation(9, 1, 5, {{150}}), MakePoseAnimation(9, 2, 5, {{250}})},
         0x3,
         2,
         1,
         {},
         {250},
         5,
         1},
        {"... and none from the pose: the first, with a transition before",
         {MakePoseAnimation(9, 1, 5, {{150}}), MakePoseAnimation(9, 2, 5, {{250}})},
         0x3,
         4,
         1,
         {},
         {41, 150},
         5,
         1},
        {"no alternatives", {}, 0x3, 1, 2, {}, {}, 2, 0},
    };
    // A fresh VIN id per case keeps its tables apart from those put for earlier cases.
    int32_t vinId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutPoses(vinId, c.alternatives);
        PutTransitions(vinId, transitions);
        TTestVIN& vin = MakeAttached(vinId++, c.pose, c.mask);
        TLinkedList<int32_t> list;
        // Goes in as the wanted pose and comes back as the pose to end in, which differs from it
        // only in the two forced cases.
        int32_t wanted = c.wanted;
        RandomSeedWith(SeedGiving(c.draws.empty() ? std::vector<std::pair<int32_t, int32_t>>{{2, -1}} : c.draws));
        vin.ChooseDefaultAnimations(list, 9, c.pose, wanted);
        EXPECT_EQ(IdsOf(list), c.ids);
        EXPECT_EQ(wanted, c.wantedAfter);
        EXPECT_EQ(vin.IsPoseForced(), c.forced);
    }
}

TEST_F(VINPoses, AForcedPoseMakesTheNextChoiceDrawAnAllowedPose) {
    // The sole alternative ends in pose 5, which mask 0x3 does not allow, so the choice sets the
    // forced flag.
    PutPoses(3, {MakePoseAnimation(9, 1, 5, {{150}})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    TLinkedList<int32_t> list;
    int32_t wanted = 1;
    vin.ChooseDefaultAnimations(list, 9, 1, wanted);
    ASSERT_EQ(vin.IsPoseForced(), 1);
    // A draw of 80 would keep pose 1, which is allowed. Because of the flag the second draw
    // decides instead, and index 1 of {1, 2} is pose 2.
    RandomSeedWith(SeedGiving({{100, 80}, {2, 1}}));
    EXPECT_EQ(vin.ChoosePose(), 2);
}

TEST_F(VINPoses, PickRandomAnimationCopiesOneSequenceOrNothing) {
    TTestVIN vin(3, nullptr, 0, 0);
    TLinkedList<int32_t> list;
    // An old id in the list shows that the pick empties it first: 77 is gone from the next result.
    list.Append(77);
    RandomSeedWith(SeedGiving({{3, 2}}));
    // Draw 2 of 3 takes the third sequence whole. The record is a temporary that dies with the
    // statement, so the list has to hold its own ids.
    vin.PickRandomAnimation(list, MakePoseAnimation(9, 1, 1, {{1, 2}, {3}, {4, 5, 6}}).mAnimation);
    EXPECT_EQ(IdsOf(list), (std::vector<int32_t>{4, 5, 6}));
    vin.PickRandomAnimation(list, MakePoseAnimation(9, 1, 1, {{8}}).mAnimation);
    EXPECT_EQ(IdsOf(list), (std::vector<int32_t>{8}));
    // With no sequence to pick, the list still ends empty and does not keep the 8.
    vin.PickRandomAnimation(list, MakePoseAnimation(9, 1, 1, {}).mAnimation);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(VINPoses, TransitionsGoInFrontOrBehindInTheirOrder) {
    PutTransitions(3, {MakeTransition(1, 2, {12, 13, 14})});
    TTestVIN& vin = MakeAttached(3, 1, 0x3);
    TLinkedList<int32_t> list;
    // Three ids make the order visible: putting them in front one by one from the first would give
    // 14, 13, 12.
    vin.AddTransitionBefore(list, 1, 2);
    EXPECT_EQ(IdsOf(list), (std::vector<int32_t>{12, 13, 14}));
    list.FreeNodes();
    list.Append(100);
    list.Append(101);
    // The block goes ahead of 100 here and behind 101 in the next call. A transition serves one
    // direction, so the pair 2 to 1 adds nothing.
    vin.AddTransitionBefore(list, 1, 2);
    vin.AddTransitionAfter(list, 1, 2);
    vin.AddTransitionAfter(list, 2, 1); // none
    EXPECT_EQ(IdsOf(list), (std::vector<int32_t>{12, 13, 14, 100, 101, 12, 13, 14}));
}

TEST_F(VINPoses, ResponseAnimationsSkipMissingResourcesAndRecordTheEndPose) {
    PutAnim(501, {1});
    PutAnim(503, {3});
    // Of the three ids 502 has no resource; the pictures 1 and 3 tell which animations came out
    // and in what order.
    PutPoses(3, {MakePoseAnimation(9, 1, 1, {{501, 502, 503}})});
    // Pose 1 is both the current pose and the only allowed one, so the result needs no seed.
    TTestVIN& vin = MakeAttached(3, 1, 0x1);
    CVINPendingResponse entry;
    vin.AddResponseAnimations(entry, 9);
    EXPECT_EQ(entry.endPose, 1);
    ASSERT_EQ(entry.animations.Count(), 2);
    EXPECT_EQ(entry.animations.Head()->value->Data().cels.at(0).pictureId, 1);
    EXPECT_EQ(entry.animations.Head()->next->value->Data().cels.at(0).pictureId, 3);
    EXPECT_EQ(vin.Pose(), 1); // taken only when the entry plays
}

// A character's own choice replaces the tables'.
TEST_F(VINPoses, ACharactersChoiceReplacesTheDefault) {
    class TChoosingVIN : public TTestVIN {
    public:
        using TTestVIN::TTestVIN;
        // A return of 1 means that the list holds the choice and the tables are passed over; 0
        // hands the response to the default choice.
        int32_t ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t wanted) override {
            if (responseId != 9) {
                return 0;
            }
            list.Append(503);
            seenWanted = wanted;
            return 1;
        }
        // Starts at a value that is no pose, so the check for 1 fails if the override is not
        // called.
        int32_t seenWanted = -1;
    };
    PutAnim(501, {1});
    PutAnim(503, {3});
    // The table gives 501, picture 1, for both responses. Picture 3 for response 9 can therefore
    // come only from the 503 of the override.
    PutPoses(4, {MakePoseAnimation(9, 1, 1, {{501}}), MakePoseAnimation(8, 1, 1, {{501}})});
    TChoosingVIN vin(4, &vinList, kLevel, kGame);
    vin.Attach(vom.get(), anim, 0, 1, 0x1, 0, 0);
    CVINPendingResponse chosen;
    vin.AddResponseAnimations(chosen, 9);
    ASSERT_EQ(chosen.animations.Count(), 1);
    EXPECT_EQ(chosen.animations.Head()->value->Data().cels.at(0).pictureId, 3);
    EXPECT_EQ(vin.seenWanted, 1);
    CVINPendingResponse fallback;
    vin.AddResponseAnimations(fallback, 8);
    ASSERT_EQ(fallback.animations.Count(), 1);
    EXPECT_EQ(fallback.animations.Head()->value->Data().cels.at(0).pictureId, 1);
}

} // namespace

} // namespace vin_poses_test
