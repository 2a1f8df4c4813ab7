// The motion paths: the fixed-point curves at chosen times (each product truncated, so the values
// differ from plain floating point where the games' pieces land), the thrown flight and the arc,
// zero-length moves and apexes that leave no launch speed.

#include "engine/stage/MotionPath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/Random.h"

namespace {

TEST(FixedPoint, ProductsTruncateTowardZero) {
    EXPECT_EQ(ToFixed(3, false), 3072);
    EXPECT_EQ(ToFixed(-2, false), -2048);
    EXPECT_EQ(ToFixed(77, true), 77);
    EXPECT_EQ(DoubleToFixed(0.9999), 1023);
    EXPECT_EQ(DoubleToFixed(-0.9999), -1023);
    EXPECT_EQ(FixedMul(1023, 1023), 1022);
    EXPECT_EQ(FixedMul(-1, 1023), 0); // not -1: toward zero, not down
    EXPECT_EQ(FixedMul(-1536, 1536), -2304);
    // Screen-sized values do not overflow the product.
    EXPECT_EQ(FixedMul(kFixedThree, ToFixed(20000, false)), ToFixed(60000, false));
}

struct CurveCase {
    const char* name;
    double start, end, duration, t;
    double linear, cubic;
};

// Expected values worked out by hand from the fixed-point rules.
TEST(AxisCurve, GivesTheFixedPointValuesAtChosenTimes) {
    const CurveCase cases[] = {
        // k = trunc(1/7 * 1024) = 146: (878 * 3072 + 146 * 10240) / 1024 / 1024, just under 4
        // where plain arithmetic gives 4.
        {"short ramp", 3, 10, 7, 1, 3.998046875, 3.37109375},
        {"halfway", 0, 30, 350, 175, 15, 15},
        {"downwards negative", -5, -100, 300, 100, -36.6357421875, -29.4716796875},
        // k = s = 341: the eased value 71.82 where the exact curve gives 72.22.
        {"eased third", 10, 250, 300, 100, 89.921875, 71.8212890625},
        {"just before the end", 10, 250, 300, 299, 249.0625, 249.994140625},
        {"at the end", 10, 250, 300, 300, 250, 250},
        {"after the end", 10, 250, 300, 301, 250, 250},
        {"zero length at once", 40, 40, 0, 0, 40, 40},
        {"zero duration to another value", 5, 90, 0, 0, 90, 90},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TAxisCurve curve(1, c.end, c.start, c.duration, 0, 0);
        EXPECT_EQ(curve.Linear(c.t), c.linear);
        EXPECT_EQ(curve.Cubic(c.t), c.cubic);
    }
}

TEST(AxisCurve, TermsBendTheEasedCurveAndTheEndValueFollowsTheDuration) {
    TAxisCurve curve(1, 100, 0, 100, 1, 0);
    // At s = 1 the e term adds its whole value; past the duration the end value stands alone.
    EXPECT_EQ(curve.Cubic(100), 101);
    EXPECT_EQ(curve.Cubic(101), 100);
    // At s = 0.5: 50 + (0.125 - 0.25 + 0.5) * 1.
    EXPECT_EQ(curve.Cubic(50), 50.375);
    curve.SetTermF(8);
    // (0.125 - 0.25) * 8 = -1 more.
    EXPECT_EQ(curve.Cubic(50), 49.375);
}

TEST(AxisCurve, WithoutJitterNoRandomNumberIsDrawn) {
    RandomSeedWith(1234);
    const int32_t expected = RandomBelow(1000000);
    RandomSeedWith(1234);
    TAxisCurve curve(1, 250, 10, 300, 0, 0);
    curve.Start();
    EXPECT_EQ(curve.EvaluateLinear(100), 89.921875);
    EXPECT_EQ(curve.EvaluateCubic(100), 71.8212890625);
    EXPECT_EQ(curve.Current(), 73545);
    EXPECT_EQ(curve.Previous(), DoubleToFixed(10)); // untouched by values without jitter
    EXPECT_EQ(RandomBelow(1000000), expected);
}

TEST(AxisCurve, JitterMovesByARandomShareOfTheDistanceFromThePreviousValue) {
    for (uint32_t seed : {1u, 2u, 99u, 4711u}) {
        SCOPED_TRACE(seed);
        RandomSeedWith(seed);
        const int32_t share = RandomBelow(55);
        const bool up = RandomBelow(100) > 50;
        RandomSeedWith(seed);
        TAxisCurve curve(1, 250, 10, 300, 0, 0);
        curve.SetJitter(55);
        curve.Start();
        const double k = 89.921875;
        const double d = share / 100.0 * (10 - k);
        const double want = std::trunc((up ? k + d : k - d) * 1024) / 1024;
        EXPECT_EQ(curve.EvaluateLinear(100), want);
        EXPECT_EQ(curve.Previous(), curve.Current());
        EXPECT_EQ(curve.Current(), DoubleToFixed(want));
    }
}

TEST(BallisticPath, FlightWithTheHorizontalSpeedCutToWholePixels) {
    // From (100, 300) to (300, 300) with its apex at screen y 200: 100 above the start.
    TBallisticPath path({300, 300}, {100, 300}, 200, 1000);
    path.Launch();
    ASSERT_FALSE(path.IsStraight());
    EXPECT_EQ(path.Apex(), 800);
    EXPECT_DOUBLE_EQ(path.LaunchSpeed(), std::sqrt(1962.0));
    EXPECT_EQ(std::trunc(path.SpeedX()), 22); // 22.147 per unit, cut to 22
    struct Case {
        double t;
        int32_t x, y;
    };
    // Halfway the piece stands at the apex height, but at x 199, not 200.
    const Case cases[] = {{0, 100, 300}, {500, 199, 200}, {999, 298, 299}, {1000, 300, 300}, {1600, 300, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const TPathPoint p = path.PositionAt(c.t);
        EXPECT_EQ(int32_t(std::trunc(p.x)), c.x);
        EXPECT_EQ(int32_t(std::trunc(p.y)), c.y);
    }
}

TEST(BallisticPath, ARisingThrowToAnotherHeight) {
    // (100, 300) to (400, 350), apex at screen y 150, 5 ms per pixel: 1520 ms.
    TBallisticPath path({400, 350}, {100, 300}, 150, 1520);
    path.Launch();
    struct Case {
        double t;
        int32_t x, y;
    };
    const Case cases[] = {{100, 119, 267}, {300, 158, 214}, {600, 217, 176}, {1520, 400, 350}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const TPathPoint p = path.PositionAt(c.t);
        EXPECT_EQ(int32_t(std::trunc(p.x)), c.x);
        EXPECT_EQ(int32_t(std::trunc(p.y)), c.y);
    }
}

TEST(BallisticPath, AnApexAtOrBelowTheStartFliesStraight) {
    struct Case {
        const char* name;
        int32_t apexScreenY;
    };
    const Case cases[] = {{"at the start", 100}, {"below the start", 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBallisticPath path({100, 100}, {0, 100}, c.apexScreenY, 400);
        path.Launch();
        EXPECT_TRUE(path.IsStraight());
        const TPathPoint half = path.PositionAt(200);
        EXPECT_EQ(half.x, 50);
        EXPECT_EQ(half.y, 100);
        const TPathPoint end = path.PositionAt(400);
        EXPECT_EQ(end.x, 100);
        EXPECT_EQ(end.y, 100);
    }
}

TEST(BallisticPath, ApexZeroIsTheAutomaticApexAndAZeroLengthThrowEndsAtOnce) {
    const TBallisticPath automatic({300, 300}, {0, 300}, 0, 1500);
    EXPECT_EQ(automatic.Apex(), 1000 - 150);

    TBallisticPath still({40, 60}, {40, 60}, 60, 0);
    still.Launch();
    const TPathPoint p = still.PositionAt(0);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 60);
}

TEST(ArcPath, RunsOnTheCircleThroughTheEndsFromBelowTheCentre) {
    // (100, 200) to (300, 200), 0 to 180 degrees: radius 100 around (200, 200).
    TArcPath path({300, 200}, {100, 200}, 0, 180, 1000, 0);
    path.Start();
    EXPECT_EQ(path.CentreX(), 200);
    EXPECT_EQ(path.CentreY(), 200);
    EXPECT_EQ(path.Radius(), 100);
    struct Case {
        double t;
        int32_t x, y;
    };
    // The fixed-point angle at halfway is 1.5703125 rad: just short of the point right of the
    // centre.
    const Case cases[] = {{0, 200, 300}, {250, 247, 288}, {500, 299, 200}, {750, 247, 111}, {1000, 200, 100}, {1400, 200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const TPathPoint p = path.PositionAt(c.t);
        EXPECT_EQ(int32_t(std::trunc(p.x)), c.x);
        EXPECT_EQ(int32_t(std::trunc(p.y)), c.y);
    }
    EXPECT_EQ(path.HalfCircleStart(), 0); // only computed with the flag
}

TEST(ArcPath, TheHalfCircleFlagOnlyRecordsItsAngles) {
    TArcPath path({300, 200}, {100, 200}, 0, 180, 1000, 1);
    path.Start();
    EXPECT_DOUBLE_EQ(path.HalfCircleStart(), -std::atan2(200.0, 0.0));
    EXPECT_DOUBLE_EQ(path.HalfCircleEnd(), path.HalfCircleStart() + 3.14159265359);
    const TPathPoint p = path.PositionAt(0);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 300);
}

} // namespace
