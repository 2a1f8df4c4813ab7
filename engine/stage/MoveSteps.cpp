/*
 * Moves a script's target sprite along a path by elapsed time. The constructors only fix the end
 * points, the duration and any apex or angles; the path objects and the start time are made at the
 * first Execute that needs them, so time spent before that does not count. Later runs read the
 * clock, ask the path for its position, truncate it toward zero to whole pixels and move the
 * target. Execute returns 1 whether or not the move is over, so the repeating has to come from the
 * script around it.
 */
#include "engine/stage/MoveSteps.h"

#include <cmath>

#include "platform/base/Clock.h"

namespace {

// The coordinates are widened to double before subtracting, so points far apart cannot overflow an
// integer.
double Distance(TPoint from, TPoint to) {
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

int32_t Truncated(double v) { return int32_t(std::trunc(v)); }

} // namespace

// From (0, 0) to (30, 40) the distance is 50, so 2.5 ms per pixel gives 125 ms; equal points give
// 0.
int32_t MoveDuration(TPoint from, TPoint to, double msPerPixel) { return Truncated(msPerPixel * Distance(from, to)); }

// --- Straight and screen moves ----------------------------------------------------------------

TLinearMoveStep::TLinearMoveStep(TPoint from, TPoint to, double msPerPixel, TMoveJitter jitter)
        : mFrom(from), mTo(to), mDuration(MoveDuration(from, to, msPerPixel)), mJitter(jitter) {}

// TAxisCurve takes the end before the start. Calling this again would restart the move from mFrom
// with a new start time.
void TLinearMoveStep::Begin() {
    mX = std::make_unique<TAxisCurve>(1, mTo.x, mFrom.x, mDuration, 0, 0);
    mY = std::make_unique<TAxisCurve>(1, mTo.y, mFrom.y, mDuration, 0, 0);
    mX->SetJitter(mJitter.x);
    mY->SetJitter(mJitter.y);
    mX->Start();
    mY->Start();
    mStartTime = timeGetTime();
    mFirstRun = 0;
}

int32_t TLinearMoveStep::Execute(TStepScript& script) {
    if (script.IsFastForwarding()) {
        script.Target().MoveTo(mTo.x, mTo.y);
        return 1;
    }
    if (mFirstRun)
        Begin();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps round to
    // 0 during the move.
    const uint32_t elapsed = timeGetTime() - mStartTime;
    // Past the duration the sprite stays where the last tick inside it put it, which may fall a
    // pixel short of the target; a move of no length never moves it.
    if (elapsed < uint32_t(mDuration))
        script.Target().MoveTo(Truncated(mX->EvaluateLinear(elapsed)), Truncated(mY->EvaluateLinear(elapsed)));
    return 1;
}

TScreenMoveStep::TScreenMoveStep(TPoint from, TPoint to, double msPerPixel, TMoveJitter jitter)
        : TLinearMoveStep(from, to, msPerPixel, jitter) {
    // The division drops the fraction before the scaling: a dx of 639 gives 0, 640 gives 100 and
    // -1280 gives -200.
    const int32_t px = ((to.x - from.x) / 640) * 100;
    const int32_t py = ((to.y - from.y) / 480) * 100;
    SetCurveTerms(px, py, px, py);
}

void TScreenMoveStep::SetCurveTerms(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    mTermX1 = x1;
    mTermX2 = x2;
    mTermY1 = y1;
    mTermY2 = y2;
}

int32_t TScreenMoveStep::Execute(TStepScript& script) {
    // The jump leaves mFirstRun set, so if the step runs again after fast-forwarding has stopped,
    // the move begins then, from mFrom.
    if (script.IsFastForwarding()) {
        script.Target().MoveTo(mTo.x, mTo.y);
        return 1;
    }
    if (mFirstRun) {
        Begin();
        // Each curve's term e is set from its pair twice; the second term stands.
        mX->SetTermE(mTermX1);
        mX->SetTermE(mTermX2);
        mY->SetTermE(mTermY1);
        mY->SetTermE(mTermY2);
    }
    // Unlike the linear move, this one keeps placing the sprite after the duration, since Cubic
    // then hands back the end value.
    const double elapsed = double(timeGetTime() - mStartTime);
    script.Target().MoveTo(Truncated(mX->EvaluateCubic(elapsed)), Truncated(mY->EvaluateCubic(elapsed)));
    return 1;
}

// --- Thrown move ------------------------------------------------------------------------------

TBallisticMoveStep::TBallisticMoveStep(TPoint from, TPoint to, int32_t height, double msPerPixel)
        : mFrom(from), mTo(to), mDuration(MoveDuration(from, to, msPerPixel)),
          mApexScreenY(height != 0 ? from.y - height : Truncated(from.y - Distance(from, to) / 2)) {}

int32_t TBallisticMoveStep::Execute(TStepScript& script) {
    if (script.IsFastForwarding()) {
        script.Target().MoveTo(mTo.x, mTo.y);
        return 1;
    }
    if (mFirstRun) {
        mPath = std::make_unique<TBallisticPath>(mTo, mFrom, mApexScreenY, mDuration);
        mPath->Launch();
        mTicks = 0;
        mStartTime = timeGetTime();
        mFirstRun = 0;
    }
    const TPathPoint p = mPath->PositionAt(double(timeGetTime() - mStartTime));
    script.Target().MoveTo(Truncated(p.x), Truncated(p.y));
    ++mTicks;
    return 1;
}

// --- Arc move ---------------------------------------------------------------------------------

TArcMoveStep::TArcMoveStep(TPoint from, TPoint to, double startDegrees, double endDegrees, double msPerPixel, int32_t halfCircle)
        : mFrom(from), mTo(to), mStartAngle(startDegrees), mEndAngle(endDegrees), mDuration(MoveDuration(from, to, msPerPixel)),
          mHalfCircle(halfCircle) {}

int32_t TArcMoveStep::Execute(TStepScript& script) {
    // The path is built even when fast-forwarding, because the final position is computed from the
    // end angle.
    if (mFirstRun) {
        mPath = std::make_unique<TArcPath>(mTo, mFrom, mStartAngle, mEndAngle, mDuration, mHalfCircle);
        mPath->Start();
        mStartTime = timeGetTime();
        mFirstRun = 0;
    }
    // The arc ends where its end angle points, not necessarily at `to`.
    const double t = script.IsFastForwarding() ? double(mDuration) : double(timeGetTime() - mStartTime);
    const TPathPoint p = mPath->PositionAt(t);
    script.Target().MoveTo(Truncated(p.x), Truncated(p.y));
    return 1;
}
