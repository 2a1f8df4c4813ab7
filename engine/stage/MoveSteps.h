#pragma once
// Script steps that move the sprite along a path: straight at constant speed, a screen move that
// eases in and out, a thrown flight and a circular arc. Each measures the time since its first
// run and puts the sprite where its path is at that time, so a move takes its duration however
// often it runs; it belongs between a TLoopMarkStep whose duration covers the move and its
// TLoopStep. Durations are trunc(ms per pixel * distance). Every Execute finishes at once (1).
// While the script fast-forwards, a move puts the sprite at its end at once.

#include <cstdint>
#include <memory>

#include "engine/foundation/Geometry.h"
#include "engine/stage/MotionPath.h"
#include "engine/stage/StepScript.h"

// trunc(msPerPixel * the distance between the points).
int32_t MoveDuration(TPoint from, TPoint to, double msPerPixel);

// Percent jitters of the two coordinates (0: none).
struct TMoveJitter {
    int32_t x = 0;
    int32_t y = 0;
};

// A constant-speed move. It moves the sprite only while its duration runs, so it ends where the
// last tick inside the duration put it (fast-forwarding puts it on `to`).
class TLinearMoveStep : public TScriptStep {
public:
    TLinearMoveStep(TPoint from, TPoint to, double msPerPixel, TMoveJitter jitter = {});
    int32_t Execute(TStepScript& script) override;
    int32_t Duration() const { return mDuration; }

protected:
    // At the first run: both curves made, started and jittered; the start time taken.
    void Begin();
    TPoint mFrom;
    TPoint mTo;
    int32_t mDuration;
    TMoveJitter mJitter;
    std::unique_ptr<TAxisCurve> mX;
    std::unique_ptr<TAxisCurve> mY;
    int32_t mFirstRun = 1;
    uint32_t mStartTime = 0;
};

// A move that eases in and out. Its curve terms (px, py, px, py), px = (dx / 640) * 100 and py =
// (dy / 480) * 100 divided in integers first, are 0 for any move shorter than the screen's width
// or height; each curve takes the second term of its pair.
class TScreenMoveStep : public TLinearMoveStep {
public:
    TScreenMoveStep(TPoint from, TPoint to, double msPerPixel, TMoveJitter jitter = {});
    int32_t Execute(TStepScript& script) override;
    void SetCurveTerms(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    int32_t TermX1() const { return mTermX1; }
    int32_t TermX2() const { return mTermX2; }
    int32_t TermY1() const { return mTermY1; }
    int32_t TermY2() const { return mTermY2; }

private:
    int32_t mTermX1, mTermX2, mTermY1, mTermY2;
};

// A thrown move: height above the start (0: half the distance) at the middle of the flight.
class TBallisticMoveStep : public TScriptStep {
public:
    TBallisticMoveStep(TPoint from, TPoint to, int32_t height, double msPerPixel);
    int32_t Execute(TStepScript& script) override;
    int32_t Duration() const { return mDuration; }
    int32_t ApexScreenY() const { return mApexScreenY; }
    int32_t TickCount() const { return mTicks; }

private:
    TPoint mFrom;
    TPoint mTo;
    int32_t mDuration;
    int32_t mApexScreenY;
    std::unique_ptr<TBallisticPath> mPath;
    int32_t mFirstRun = 1;
    uint32_t mStartTime = 0;
    int32_t mTicks = 0;
};

// A move along the circle whose diameter joins from and to, from the start angle to the end angle
// (degrees; 0 below the centre, 90 to its right).
class TArcMoveStep : public TScriptStep {
public:
    TArcMoveStep(TPoint from, TPoint to, double startDegrees, double endDegrees, double msPerPixel, int32_t halfCircle);
    int32_t Execute(TStepScript& script) override;
    int32_t Duration() const { return mDuration; }

private:
    TPoint mFrom;
    TPoint mTo;
    double mStartAngle;
    double mEndAngle;
    int32_t mDuration;
    int32_t mHalfCircle;
    std::unique_ptr<TArcPath> mPath;
    int32_t mFirstRun = 1;
    uint32_t mStartTime = 0;
};
