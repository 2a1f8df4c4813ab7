/*
 * Computes where a moving thing is at a given time, from a start, an end and a duration in
 * milliseconds. TAxisCurve interpolates a single value in fixed point with 1024 units to 1.0.
 * TBallisticPath adds a parabola to a straight move, and TArcPath runs an angle through a
 * TAxisCurve and places it on a circle. Launch or Start must run before PositionAt, because they
 * derive the speeds, centre and radius it reads.
 */
#include "engine/stage/MotionPath.h"

#include <cmath>

#include "engine/foundation/Random.h"

namespace {

constexpr double kGravity = 9.81;
constexpr double kRadiansPerDegree = 0.0174532925;
constexpr double kPi = 3.14159265359;

} // namespace

// A raw value is already fixed point and passes unchanged; otherwise 5 becomes 5120. The shift is
// done unsigned so that negative values work too: -3 becomes -3072.
TFixed ToFixed(int32_t v, bool raw) { return raw ? v : TFixed(uint32_t(v) << 10); }

// Cuts toward zero, so 1.9999 becomes 2047 and -0.0005 becomes 0.
TFixed DoubleToFixed(double v) { return TFixed(std::trunc(v * 1024.0)); }

// The product is formed in 64 bits before the division, so it cannot overflow midway: 1536 * 1536
// / 1024 = 2304, that is 1.5 * 1.5 = 2.25.
TFixed FixedMul(TFixed a, TFixed b) { return TFixed(int64_t(a) * int64_t(b) / kFixedOne); }

// --- TAxisCurve -------------------------------------------------------------------------------

TAxisCurve::TAxisCurve(double, double end, double start, double durationMs, double termE, double termF)
        : mDuration(DoubleToFixed(durationMs)), mStart(DoubleToFixed(start)), mEnd(DoubleToFixed(end)),
          mTermE(DoubleToFixed(termE)), mTermF(DoubleToFixed(termF)) {}

// Only Jitter reads these two; Linear and Cubic depend on the time alone.
void TAxisCurve::Start() { mPrevious = mCurrent = mStart; }

// Gives the elapsed part of the duration as fixed point: 100 of 400 ms yields 256. False means the
// move is over and callers answer the end value; t equal to the duration still yields a full share
// of 1024.
bool TAxisCurve::ShareAt(double t, TFixed& share) const {
    const double d = mDuration / 1024.0;
    // A duration of 0 has no share to take: the move is over before it starts.
    if (d <= 0 || d < t)
        return false;
    share = TFixed(std::trunc(t / d * 1024.0));
    return true;
}

double TAxisCurve::Linear(double t) const {
    TFixed k;
    if (!ShareAt(t, k))
        return mEnd / 1024.0;
    // From 100 to 200 at share 256 this is 76800 + 51200 = 128000, or 125.0.
    const TFixed from = TFixed(int64_t(kFixedOne - k) * mStart / kFixedOne);
    const TFixed to = TFixed(int64_t(k) * mEnd / kFixedOne);
    return (from + to) / 1024.0;
}

double TAxisCurve::Cubic(double t) const {
    TFixed s;
    if (!ShareAt(t, s))
        return mEnd / 1024.0;
    const TFixed s2 = FixedMul(s, s);
    // a and b are the weights of start and end, easing in and out. From 100 to 200 at share 256,
    // with both terms 0, a is 864 and p is 32000 + 86400 = 118400, or 115.625 where Linear gives
    // 125.
    const TFixed a = kFixedOne + FixedMul(FixedMul(kFixedTwo, s) - kFixedThree, s2);
    const TFixed b = FixedMul(FixedMul(kFixedThree - FixedMul(kFixedTwo, s), mEnd), s2);
    const TFixed p = b + FixedMul(a, mStart);
    const TFixed g = FixedMul(FixedMul(FixedMul(s, s - kFixedOne) + kFixedOne, mTermE), s);
    const TFixed h = FixedMul(FixedMul(s - kFixedOne, mTermF), s2);
    return (int64_t(p) + g + h) / 1024.0;
}

double TAxisCurve::Jitter(double v) {
    const TFixed k = DoubleToFixed(v);
    mCurrent = k;
    if (mJitter != 0) {
        const double share = RandomBelow(mJitter) / 100.0;
        // The gap to the previous result, scaled by a random percentage. With previous 100, new
        // value 120 and share 0.1, d is -2 and the result is 118 or 122.
        const double d = share * (mPrevious / 1024.0 - k / 1024.0);
        const double moved = RandomBelow(100) > 50 ? k / 1024.0 + d : k / 1024.0 - d;
        // The shifted value becomes the reference for the next call; with mJitter 0 the reference
        // stays as it was.
        mCurrent = mPrevious = DoubleToFixed(moved);
    }
    return mCurrent / 1024.0;
}

// --- TBallisticPath ---------------------------------------------------------------------------

TBallisticPath::TBallisticPath(TPoint to, TPoint from, int32_t apexScreenY, double durationMs)
        : mX1(to.x), mY1(1000.0 - to.y), mX0(from.x), mY0(1000.0 - from.y), mApex(1000 - apexScreenY), mDuration(durationMs) {
    // Zero asks for an automatic apex, so screen row 0 cannot be requested as one.
    if (apexScreenY == 0)
        mApex = AutoApex();
}

int32_t TBallisticPath::AutoApex() const {
    const double dx = mX1 - mX0, dy = mY1 - mY0;
    // Heights count upward from screen row 1000. From (0, 500) to (300, 900) the distance is 500
    // and the apex height 750, which is screen row 250.
    return 1000 - int32_t(std::trunc(std::sqrt(dx * dx + dy * dy))) / 2;
}

void TBallisticPath::Launch() {
    // At or below the start there is no launch speed that reaches the apex (the square root of a
    // negative height, or a flight of no time): such a throw goes straight to its end.
    mStraight = mApex <= mY0;
    if (mStraight) {
        mLaunchSpeed = mFlightTime = mSpeedX = mSpeedY = 0;
        return;
    }
    // Speed needed to rise from the start to the apex; the flight time covers the rise and the
    // fall back to start height. With start 500 and apex 750 that is about 70.04 and 14.28.
    // PositionAt adds the height difference between start and end separately, so the apex is met
    // exactly only when both are level.
    mLaunchSpeed = std::sqrt((mApex - mY0) * kGravity * 2);
    mFlightTime = mLaunchSpeed / kGravity * 2;
    mSpeedX = (mX1 - mX0) / mFlightTime;
    mSpeedY = (mY1 - mY0) / mFlightTime;
}

TPathPoint TBallisticPath::PositionAt(double t) {
    mLastTime = t;
    // Answers the exact end point, which also makes up for what the truncated speeds below leave
    // short.
    if (t >= mDuration)
        return {mX1, 1000.0 - mY1};
    if (mStraight) {
        const double share = t / mDuration;
        return {mX0 + (mX1 - mX0) * share, 1000.0 - (mY0 + (mY1 - mY0) * share)};
    }
    // Maps milliseconds onto the flight time, so the throw takes mDuration whatever its height.
    const double u = t / mDuration * mFlightTime;
    // The horizontal speed is cut to whole pixels per unit of flight time first.
    const double x = std::trunc(mSpeedX) * u + mX0;
    mLastLinearY = std::trunc(mSpeedY * u + mY0);
    // The parabola is 0 at launch and again at mFlightTime, leaving just the linear part there.
    const double y = mLastLinearY + mLaunchSpeed * u - 0.5 * kGravity * u * u;
    return {x, 1000.0 - y};
}

// --- TArcPath ---------------------------------------------------------------------------------

TArcPath::TArcPath(TPoint to, TPoint from, double startDegrees, double endDegrees, double durationMs, int32_t halfCircle)
        : mAngle(1, 0, 0, 0, 0, 0), mStartAngle(startDegrees * kRadiansPerDegree), mEndAngle(endDegrees * kRadiansPerDegree),
          mToX(to.x), mToY(to.y), mFromX(from.x), mFromY(from.y), mHalfCircle(halfCircle), mDuration(durationMs) {}

void TArcPath::Start() {
    // The constructor gives the curve placeholder values, so the real angles and duration are set
    // here before it starts.
    mAngle.SetStart(mStartAngle);
    mAngle.SetEnd(mEndAngle);
    mAngle.SetDuration(mDuration);
    mAngle.Start();
    if (mHalfCircle) {
        // Kept for whoever wants a half circle from the end round to the start; atan2 keeps a
        // vertical vector (dy 0) defined.
        mHalfStart = std::atan2(mFromX - mToX, mFromY - mToY);
        mHalfEnd = mHalfStart + kPi;
    }
    mCentreX = (mFromX + mToX) / 2;
    mCentreY = (mFromY + mToY) / 2;
    const double dx = mToX - mFromX, dy = mToY - mFromY;
    // Start and end points lie opposite each other on this circle; the path touches them only if
    // the given angles point at them.
    mRadius = std::sqrt(dx * dx + dy * dy) / 2;
}

TPathPoint TArcPath::PositionAt(double t) {
    mLastTime = t;
    const double angle = mAngle.Cubic(t < mDuration ? t : mDuration);
    // Angle 0 points toward larger y and 90 degrees toward larger x. From (0, 0) to (100, 0) the
    // centre is (50, 0) and the radius 50, so 90 degrees lands at about (100, 0).
    mLast = {mRadius * std::sin(angle) + mCentreX, mRadius * std::cos(angle) + mCentreY};
    return mLast;
}
