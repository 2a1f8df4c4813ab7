#include "engine/foundation/Random.h"

#include "engine/foundation/RangeException.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomSubtractive, SeedingWith12345GivesTheKnownStreamAndBitState) {
    RandomSeedWith(12345);
    EXPECT_EQ(RandomBitState(), 3160320u);
    EXPECT_EQ(RandomBelow(1000), 644);
    EXPECT_EQ(RandomBelow(1000), 202);
    EXPECT_EQ(RandomBelow(1000), 422);
}

TEST(RandomSubtractive, SameSeedRepeatsTheStreamAcrossTableRefreshes) {
    // More than one pass of 55 words, so the refresh is part of what repeats.
    RandomSeedWith(777);
    std::vector<int32_t> first;
    for (int i = 0; i < 200; ++i)
        first.push_back(RandomBelow(1 << 30));
    RandomSeedWith(777);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(RandomBelow(1 << 30), first[i]) << "draw " << i;
}

// For n above 2^30 the rejection limit 2^31 - (2^31 mod n) is n itself, so a word equal to n is
// drawn again while a word just below the limit is kept. A range of 2^31 - 1 hands out the words
// themselves, which shows what the table holds.
TEST(RandomSubtractive, AWordOnTheRejectionLimitIsDrawnAgain) {
    const uint32_t seed = 4;
    RandomSeedWith(seed);
    const int32_t first = RandomBelow(INT32_MAX);
    const int32_t second = RandomBelow(INT32_MAX);
    ASSERT_GT(first, 1 << 30);
    ASSERT_LT(second, first);

    RandomSeedWith(seed);
    EXPECT_EQ(RandomBelow(first), second);
    RandomSeedWith(seed);
    EXPECT_EQ(RandomBelow(first + 1), first);
}

TEST(RandomSubtractive, DegenerateRangesGiveTheirOnlyValue) {
    RandomSeedWith(99);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(RandomBelow(1), 0);
        EXPECT_EQ(RandomBetween(3, 4), 3);
    }
}

TEST(RandomSubtractive, ValuesStayInRange) {
    RandomSeedWith(4242);
    for (int i = 0; i < 500; ++i) {
        int32_t v = RandomBetween(-5, 7);
        EXPECT_GE(v, -5);
        EXPECT_LT(v, 7);
    }
}

TEST(RandomSubtractive, EmptyRangesThrowInsteadOfDividingByZero) {
    EXPECT_THROW(RandomBelow(0), XRangeException);
    EXPECT_THROW(RandomBelow(-3), XRangeException);
    EXPECT_THROW(RandomBetween(5, 5), XRangeException);
    EXPECT_THROW(RandomBetween(6, 5), XRangeException);
}

TEST(RandomBitRegister, SeedingWith12345GivesTheKnownBits) {
    RandomSeedWith(12345);
    const int expected[16] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(RandomBit(), expected[i]) << "bit " << i;
}

// The register multiplies by x modulo x^18 + x^5 + x^2 + x + 1: each step shifts left, and the
// coefficient leaving x^17 is the bit handed out and, when 1, folds back as x^5 + x^2 + x + 1.
// A thousand steps from a few seeds reach every tap many times over.
TEST(RandomBitRegister, BitsFollowTheFeedbackPolynomialFarBeyondTheFirstSixteen) {
    constexpr uint32_t kFoldedTerms = (1u << 5) | (1u << 2) | (1u << 1) | 1u;
    for (uint32_t seed : {12345u, 1u, 777u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(seed);
        RandomSeedWith(seed);
        uint32_t polynomial = RandomBitState();
        for (int i = 0; i < 1000; ++i) {
            const int expected = int((polynomial >> 17) & 1u);
            polynomial = (polynomial << 1) ^ (expected ? kFoldedTerms : 0u);
            if (polynomial == 0)
                polynomial = 1;
            ASSERT_EQ(RandomBit(), expected) << "bit " << i;
            ASSERT_EQ(RandomBitState() & 0x3FFFFu, polynomial & 0x3FFFFu) << "after bit " << i;
        }
    }
}

TEST(RandomBitRegister, ReseedingResetsTheRegister) {
    RandomSeedWith(12345);
    for (int i = 0; i < 37; ++i)
        RandomBit();
    ASSERT_NE(RandomBitState(), 3160320u);
    RandomSeedWith(12345);
    EXPECT_EQ(RandomBitState(), 3160320u);
    // Drawing integers does not move the register.
    RandomBelow(10);
    EXPECT_EQ(RandomBitState(), 3160320u);
}

TEST(RandomMinimalStandard, EveryRunStartsWithTheSameUniformValues) {
    ResetUniformDeviate();
    EXPECT_NEAR(UniformDeviate(), 0.41599936, 5e-9);
    EXPECT_NEAR(UniformDeviate(), 0.09196489, 5e-9);
    EXPECT_NEAR(UniformDeviate(), 0.75641049, 5e-9);
    // Seeding the subtractive generator does not touch this one.
    ResetUniformDeviate();
    RandomSeedWith(1);
    EXPECT_NEAR(UniformDeviate(), 0.41599936, 5e-9);
}

TEST(RandomMinimalStandard, UniformValuesStayInsideTheOpenInterval) {
    ResetUniformDeviate();
    for (int i = 0; i < 10000; ++i) {
        double u = UniformDeviate();
        ASSERT_GT(u, 0.0);
        ASSERT_LE(u, 0.99999988);
    }
}

TEST(RandomShaped, FirstGaussianDeviateOfARunRejectsTwoDraws) {
    ResetUniformDeviate();
    EXPECT_NEAR(GaussianDeviate(0.5), 0.5765, 5e-5);
    // The third uniform value was the accepted one: the fourth comes next.
    ResetUniformDeviate();
    for (int i = 0; i < 3; ++i)
        UniformDeviate();
    double fourth = UniformDeviate();
    ResetUniformDeviate();
    GaussianDeviate(0.5);
    EXPECT_EQ(UniformDeviate(), fourth);
}

TEST(RandomShaped, DensityMatchesTheNormalFormula) {
    EXPECT_NEAR(GaussianDensity(0.0, 1.0), 0.398942280402, 1e-12);
    EXPECT_NEAR(GaussianDensity(1.0, 0.5), 0.398942280402 / 0.5 * 0.1353352832366127, 1e-12);
}

TEST(RandomShaped, RoundedGaussianStaysWithinTheScale) {
    ResetUniformDeviate();
    for (double sigma : {0.1, 0.5, 2.0}) {
        for (int i = 0; i < 300; ++i) {
            int32_t v = RoundedGaussian(sigma, 10);
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 10);
        }
    }
}

// The first deviate of a run at sigma 0.5 is 0.5765: scaled, it rounds to the nearest integer,
// up as well as down.
TEST(RandomShaped, RoundedGaussianRoundsTheScaledDeviateToTheNearestInteger) {
    const struct {
        double scale;
        int32_t rounded;
    } cases[] = {{1, 1}, {2, 1}, {10, 6}, {100, 58}};
    for (const auto& c : cases) {
        ResetUniformDeviate();
        EXPECT_EQ(RoundedGaussian(0.5, c.scale), c.rounded) << "scale " << c.scale;
    }
}
