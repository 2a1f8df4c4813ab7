#pragma once
// The paths that the move steps follow: one coordinate changing with the time, TAxisCurve; a
// thrown flight (TBallisticPath) and a circular arc (TArcPath). Times are milliseconds since the
// move began.
//
// The curves compute in fixed point: a value v is held as trunc(v * 1024) in 32 bits and every
// product is truncated toward zero (FixedMul). The games' pieces land where these truncations put
// them, so the arithmetic is kept exactly as it is, not replaced by floating point. Every
// conversion from double to integer truncates toward zero. Plain values; main thread only.

#include <cstdint>

#include "engine/foundation/Geometry.h"

using TFixed = int32_t;

inline constexpr TFixed kFixedOne = 1024;
inline constexpr TFixed kFixedTwo = 2048;
inline constexpr TFixed kFixedThree = 3072;

// raw: v is already fixed; else v * 1024.
TFixed ToFixed(int32_t v, bool raw);
// trunc(v * 1024).
TFixed DoubleToFixed(double v);
// a * b / 1024, the quotient truncated toward zero (the product is formed in 64 bits).
TFixed FixedMul(TFixed a, TFixed b);

// A point of a path, before the caller truncates it to pixels.
struct TPathPoint {
    double x = 0;
    double y = 0;
};

// One coordinate going from start to end over a duration, straight (Linear) or eased (Cubic), with
// an optional random jitter on the values handed out.
class TAxisCurve {
public:
    // The first value is kept for its place and not used. Doubles are stored as fixed values;
    // jitter 0; previous and current 0 until Start.
    TAxisCurve(double unused, double end, double start, double durationMs, double termE, double termF);

    void SetStart(double v) { mStart = DoubleToFixed(v); }
    void SetEnd(double v) { mEnd = DoubleToFixed(v); }
    void SetDuration(double ms) { mDuration = DoubleToFixed(ms); }
    void SetTermE(double v) { mTermE = DoubleToFixed(v); }
    void SetTermF(double v) { mTermF = DoubleToFixed(v); }
    // Percent; 0: the values are handed out untouched and no random number is drawn.
    void SetJitter(int32_t percent) { mJitter = percent; }
    // Previous and current become the start.
    void Start();

    // The value at t ms. After the duration (or at once for a duration of 0) the end value; at t
    // equal to the duration the interpolation itself gives the end.
    double Linear(double t) const;
    // The eased value at t ms: 2s^3 - 3s^2 + 1 of the start, 3s^2 - 2s^3 of the end, plus
    // (s^3 - s^2 + s) * e and (s^3 - s^2) * f, s the elapsed share of the duration. With both terms 0
    // it eases in and out between start and end. End value after the duration as Linear.
    double Cubic(double t) const;
    // Stores v as the current value; with a jitter, moves it by a random share (below the jitter
    // percent) of its distance from the previous jittered value, up or down by a second draw.
    double Jitter(double v);
    double EvaluateLinear(double t) { return Jitter(Linear(t)); }
    double EvaluateCubic(double t) { return Jitter(Cubic(t)); }

    TFixed Duration() const { return mDuration; }
    TFixed StartValue() const { return mStart; }
    TFixed EndValue() const { return mEnd; }
    TFixed TermE() const { return mTermE; }
    TFixed TermF() const { return mTermF; }
    int32_t JitterPercent() const { return mJitter; }
    TFixed Previous() const { return mPrevious; }
    TFixed Current() const { return mCurrent; }

private:
    // The share of the duration at t, as a fixed value; false when the end value applies.
    bool ShareAt(double t, TFixed& share) const;

    TFixed mDuration; // ms * 1024
    TFixed mStart;
    TFixed mEnd;
    TFixed mTermE = 0;
    TFixed mTermF = 0;
    int32_t mJitter = 0;
    TFixed mPrevious = 0;
    TFixed mCurrent = 0;
};

// A thrown flight from `from` to `to` that reaches a given height halfway. It works with y' = 1000 -
// screen y, which points up: a launch speed that rises to the apex and falls back to the start's
// height over the flight time, plus a straight part that shifts it to the end's height.
class TBallisticPath {
public:
    // apexScreenY 0 asks for the automatic apex (AutoApex).
    TBallisticPath(TPoint to, TPoint from, int32_t apexScreenY, double durationMs);

    // 1000 - trunc(distance) / 2 (an integer division): the automatic apex in y'.
    int32_t AutoApex() const;
    // Computes the launch speed, flight time and the speeds along x and y. An apex at or below the
    // start (no real launch speed) makes the flight a straight line from start to end instead.
    void Launch();
    // Where the flight is at t ms: the end point from the duration on.
    TPathPoint PositionAt(double t);

    bool IsStraight() const { return mStraight; }
    int32_t Apex() const { return mApex; } // in y'
    double LaunchSpeed() const { return mLaunchSpeed; }
    double FlightTime() const { return mFlightTime; }
    double SpeedX() const { return mSpeedX; }
    double SpeedY() const { return mSpeedY; }

private:
    double mX1, mY1; // the end, y in y'
    double mX0, mY0; // the start, y in y'
    int32_t mApex;   // y'
    double mDuration;
    double mLaunchSpeed = 0;
    double mFlightTime = 0;
    double mSpeedX = 0;
    double mSpeedY = 0;
    double mLastTime = 0;
    double mLastLinearY = 0;
    bool mStraight = false;
};

// A move along the circle whose diameter joins `from` and `to`, the angle easing in and out from
// the start angle to the end angle. Angle 0 is the point below the centre on the screen, 90
// degrees the point to its right.
class TArcPath {
public:
    // Angles in degrees. The half-circle flag only records, in HalfCircleStart/End, the angles of
    // a half circle from the end point round to the start point; the move itself always uses the
    // given angles.
    TArcPath(TPoint to, TPoint from, double startDegrees, double endDegrees, double durationMs, int32_t halfCircle);

    // Sets the angle curve going, and the centre (the midpoint of the ends) and radius (half their
    // distance).
    void Start();
    // radius * (sin, cos) of the eased angle at min(t, duration), about the centre.
    TPathPoint PositionAt(double t);

    double StartAngle() const { return mStartAngle; } // radians
    double EndAngle() const { return mEndAngle; }
    double CentreX() const { return mCentreX; }
    double CentreY() const { return mCentreY; }
    double Radius() const { return mRadius; }
    double HalfCircleStart() const { return mHalfStart; }
    double HalfCircleEnd() const { return mHalfEnd; }

private:
    TAxisCurve mAngle;
    double mStartAngle;
    double mEndAngle;
    double mToX, mToY;
    double mFromX, mFromY;
    double mCentreX = 0;
    double mCentreY = 0;
    double mRadius = 0;
    int32_t mHalfCircle;
    double mHalfStart = 0;
    double mHalfEnd = 0;
    TPathPoint mLast;
    double mDuration;
    double mLastTime = 0;
};
