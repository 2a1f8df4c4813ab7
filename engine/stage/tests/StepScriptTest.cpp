// Step scripts on a virtual clock: steps running tick by tick until one yields, delays, sounds,
// frame cycles, timed loops, fast-forward to the last step's state, the step array's growth, and
// the move steps placing the sprite along their paths at chosen times.

#include "engine/stage/StepScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage/MoveSteps.h"
#include "platform/base/Clock.h"

namespace step_script_test {

namespace {

// One log shared by the fake sprite, the fake sounds and the tests, so that the order of calls
// across both fakes can be checked. It is global and outlives a test, hence the clearing in SetUp.
std::vector<std::string> gLog;

// A sprite as the script sees it, keeping the stage item's wake-time rules and logging the rest.
class FakeSprite : public TScriptTarget {
public:
    bool IsAsleep() const override { return asleep; }
    uint32_t WakeTime() const override { return wake; }
    // Sets the wake time without sending a notice, unlike Wake. The unsigned sum may wrap, which
    // IsDue allows for.
    void WakeAfter(int32_t ms) override {
        wake = timeGetTime() + uint32_t(ms);
        asleep = false;
    }
    // Does nothing when already awake, so a wake time set by a delay is not overwritten and no
    // second notice is sent.
    void Wake() override {
        if (!asleep)
            return;
        wake = timeGetTime();
        asleep = false;
        Notify(kItemWokenNotice);
    }
    // Logs nothing itself; a notice about the end of a script therefore comes from the script.
    void FallAsleep() override { asleep = true; }
    void Notify(int32_t code) override { gLog.push_back("notify " + std::to_string(code)); }
    // Logs changes of place only. A step that puts the sprite where it already stands leaves no
    // line, so a move that starts at (0, 0) is silent on its first run.
    void MoveTo(int32_t x, int32_t y) override {
        if (position.x == x && position.y == y)
            return;
        position = {x, y};
        gLog.push_back("at " + std::to_string(x) + "," + std::to_string(y));
    }
    void SetPicture(int32_t id) override {
        if (picture == id)
            return;
        picture = id;
        gLog.push_back("picture " + std::to_string(id));
    }
    // The picture goes first, so when both change the log shows the picture line before the place
    // line.
    void SetPictureAt(int32_t id, int32_t x, int32_t y) override {
        SetPicture(id);
        MoveTo(x, y);
    }

    // The signed view of the unsigned difference keeps the comparison right across the clock's
    // wrap. Being strict, it makes the sprite wait at least one millisecond after its wake time.
    bool IsDue() const { return !asleep && int32_t(timeGetTime() - wake) > 0; }

    bool asleep = true;
    uint32_t wake = 0;
    TPoint position;
    int32_t picture = 0;
};

// The pool as the script sees it.
class FakeSounds : public TScriptSoundService {
public:
    // Tickets start at 7, a number easy to spot in the log; the fixture's script takes the first
    // one.
    int32_t NewTicket() override { return nextTicket++; }
    void Silence(int32_t ticket) override { gLog.push_back("silence " + std::to_string(ticket)); }
    // The ticket comes by reference but is left unchanged here, so the script's sounds stay on the
    // number it was given.
    void Play(int32_t& ticket, int32_t soundId) override {
        gLog.push_back("play " + std::to_string(soundId) + " on " + std::to_string(ticket));
    }
    // Sound 404 stands for one whose length cannot be read; the others last 300 ms.
    uint32_t SoundLength(int32_t soundId) override { return soundId == 404 ? 0 : 300; }
    int32_t nextTicket = 7;
};

// Counts its runs and logs them.
class CountingStep : public TScriptStep {
public:
    explicit CountingStep(int* runs) : mRuns(runs) {}
    int32_t Execute(TStepScript&) override {
        ++*mRuns;
        // A result of 1 lets the script go on to the next step in the same tick; 0 would end the
        // tick.
        return 1;
    }

private:
    int* mRuns;
};

class StepScriptTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    // One frame tick of the animation layer: the sprite runs when it is due.
    void TickAt(uint32_t ms) {
        clock.Clock().Set(ms);
        if (sprite.IsDue())
            script.Run();
    }
    // Hands over the log and leaves it empty, so each check sees just what happened since the
    // previous one.
    std::vector<std::string> TakeLog() { return std::exchange(gLog, {}); }

    // The order of these members matters. The script takes its ticket when it is built, so the
    // sound service must be installed before it, and it refers to the sprite. Destruction runs in
    // reverse, so the script goes while both still exist.
    platform::ScopedVirtualClock clock{10000};
    FakeSounds sounds;
    ScopedScriptSoundService installed{&sounds};
    FakeSprite sprite;
    TStepScript script{sprite};
};

TEST_F(StepScriptTest, IndexMinusOneRunsNothingAndMovesToTheFirstStep) {
    int runs = 0;
    script.AddStep(new CountingStep(&runs));
    script.SetStepIndex(-1);
    // The first call merely moves from -1 to 0 and reports 1; the step itself runs on the second
    // call.
    EXPECT_EQ(script.RunNextStep(), 1);
    EXPECT_EQ(script.StepIndex(), 0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(script.RunNextStep(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(script.RunNextStep(), 0) << "no step left";
    EXPECT_EQ(script.StepIndex(), 1);

    struct Case {
        int32_t index;
        int32_t after;
    };
    // With one step, indexes -1 to 1 are accepted, 1 being the place past the end. Others are
    // ignored and leave the index as it was, which is why -2 and 2 come first, while it still
    // stands at 1.
    const Case cases[] = {{-2, 1}, {2, 1}, {-1, -1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        script.SetStepIndex(c.index);
        EXPECT_EQ(script.StepIndex(), c.after) << c.index;
    }
    script.JumpToEnd();
    EXPECT_EQ(script.StepIndex(), 1);
    EXPECT_EQ(script.FindStep(script.StepAt(0)), 0);
    EXPECT_EQ(script.FindStep(nullptr), -1);
}

TEST_F(StepScriptTest, APictureMoveDelayHideScriptRunsTickByTickAndReportsItsEnd) {
    EXPECT_FALSE(script.IsRunning());
    script.AddStep(new TSetPictureStep(5));
    // Adding a step to a sleeping sprite's script wakes it: one notice, and a wake time of now.
    // The later additions find it awake and send nothing.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"notify -2"});
    EXPECT_EQ(sprite.WakeTime(), 10000u);
    script.AddStep(new TMoveToStep(10, 20));
    script.AddStep(new TDelayStep(500));
    script.AddStep(new THideStep);

    TickAt(10000); // not due in its own millisecond
    EXPECT_TRUE(gLog.empty());
    TickAt(10025);
    // Picture and move both let the script go on, so they share a tick. The delay then sets the
    // wake time to 10025 + 500 = 10525 and yields.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"picture 5", "at 10,20"}));
    EXPECT_EQ(sprite.WakeTime(), 10525u);
    TickAt(10525);
    EXPECT_TRUE(gLog.empty());
    TickAt(10550);
    // Hiding does not touch the picture; it moves the sprite far off the stage.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"at 20000,20000"});
    EXPECT_EQ(script.StepCount(), 0) << "cleared after the last step";
    EXPECT_TRUE(script.IsRunning());
    // The script stays awake after its last step. It takes one more tick, with no step left, to
    // send the end notice and fall asleep.
    TickAt(10575);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"notify -1"});
    EXPECT_FALSE(script.IsRunning());
}

TEST_F(StepScriptTest, ASoundStepAlwaysYields) {
    EXPECT_EQ(script.Ticket(), 7);
    script.AddStep(new TPlaySoundStep(31));
    script.AddStep(new TMoveToStep(1, 2));
    TakeLog();
    TickAt(10001);
    // The script's ticket is silenced before the new sound plays on it, and the move waits for the
    // next tick.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"silence 7", "play 31 on 7"}));
    TickAt(10002);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"at 1,2"});

    // Without a sound service, scripts are silent and hold no ticket.
    ScopedScriptSoundService none(nullptr);
    FakeSprite other;
    // Built while no service is installed, so it gets ticket -1; the fixture's script keeps its
    // own 7.
    TStepScript silent(other);
    EXPECT_EQ(silent.Ticket(), -1);
    silent.AddStep(new TPlaySoundStep(31));
    TakeLog();
    // The step yields even when there is nothing to play, so a script keeps the same tick pattern
    // with and without sound.
    EXPECT_EQ(silent.RunNextStep(), 0);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(StepScriptTest, TheStepArrayGrowsBySixteenAndClearingShrinksItBackTo32) {
    int runs = 0;
    for (int i = 0; i < 32; ++i)
        script.AddStep(new CountingStep(&runs));
    EXPECT_EQ(script.Capacity(), 32);
    // The 33rd step no longer fits, and the capacity goes from 32 to 48.
    script.AddStep(new CountingStep(&runs));
    EXPECT_EQ(script.Capacity(), 48);
    EXPECT_EQ(script.StepCount(), 33);
    // Each counting step lets the script go on, so one tick runs the 33 of them. Clearing at the
    // end then brings the array back to 32.
    TickAt(10001);
    EXPECT_EQ(runs, 33);
    EXPECT_EQ(script.StepCount(), 0);
    EXPECT_EQ(script.Capacity(), 32);
}

// Records its deletion.
class DeletionStep : public TScriptStep {
public:
    DeletionStep(bool* deleted, bool clears) : mDeleted(deleted), mClears(clears) {}
    ~DeletionStep() override { *mDeleted = true; }
    // Clears the script from inside a running step. The step's own members are still used
    // afterwards, so the script must put off deleting it until Execute has returned.
    int32_t Execute(TStepScript& script) override {
        if (mClears) {
            script.ClearSteps();
            seenAfterClear = *mDeleted;
            mClears = false; // still ours to write after clearing
        }
        return 1;
    }
    // Starts as true so that the test fails if Execute never reaches the line that sets it.
    static inline bool seenAfterClear = true;

private:
    bool* mDeleted;
    bool mClears;
};

TEST_F(StepScriptTest, StepsAreDeletedByTheScriptAndNeverUnderTheirOwnExecute) {
    bool clearing = false, other = false;
    script.AddStep(new DeletionStep(&clearing, true));
    script.AddStep(new DeletionStep(&other, false));
    EXPECT_EQ(script.RunNextStep(), 1);
    EXPECT_FALSE(DeletionStep::seenAfterClear) << "deleted while it executed";
    // Once RunNextStep has returned, the step that ran is gone too, together with the one that
    // never ran.
    EXPECT_TRUE(clearing);
    EXPECT_TRUE(other);
    EXPECT_EQ(script.StepCount(), 0);

    // The steps a script still holds go with it.
    bool held = false;
    {
        // Declared before the script that refers to it, so it is destroyed after it.
        FakeSprite another;
        TStepScript owner(another);
        owner.AddStep(new DeletionStep(&held, false));
    }
    EXPECT_TRUE(held);
}

TEST_F(StepScriptTest, FastForwardDuringADelayEndsInTheLastStepsStateWithoutSounds) {
    script.AddStep(new TPlaySoundStep(1));
    script.AddStep(new TDelayStep(500));
    script.AddStep(new TSetPictureStep(9));
    script.AddStep(new TPlaySoundStep(2));
    script.AddStep(new TMoveToStep(3, 4));
    TickAt(10001);
    // The sound step used up the first tick, so the delay starts here and ends at 10002 + 500.
    TickAt(10002);
    EXPECT_EQ(sprite.WakeTime(), 10502u);
    TakeLog();
    script.FastForward();
    // The ticket is silenced first, so a sound still playing stops. The remaining steps then run
    // without waiting, sound 2 leaves no line, and the closing notice is -3 instead of the usual
    // -1.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"silence 7", "picture 9", "at 3,4", "notify -3"}));
    EXPECT_FALSE(script.IsRunning());
    EXPECT_EQ(script.StepCount(), 0);
    EXPECT_FALSE(script.IsFastForwarding());
    // Asleep: a second fast-forward does nothing.
    script.FastForward();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(StepScriptTest, FastForwardLetsLoopsFallThroughAndMovesJumpToTheirEnds) {
    // The loop step needs this pointer to find its way back to the mark, while the script owns and
    // deletes both steps.
    auto* mark = new TLoopMarkStep(1000);
    script.AddStep(mark);
    script.AddStep(new TLinearMoveStep({0, 0}, {30, 40}, 7));
    script.AddStep(new TLoopStep(mark));
    auto* second = new TLoopMarkStep(5000);
    script.AddStep(second);
    script.AddStep(new TArcMoveStep({100, 200}, {300, 200}, 0, 180, 5, 0));
    script.AddStep(new TBallisticMoveStep({200, 100}, {260, 180}, 0, 2));
    script.AddStep(new TScreenMoveStep({260, 180}, {5, 6}, 7));
    script.AddStep(new TLoopStep(second));
    script.AddStep(new TSetPictureStep(4));
    TickAt(10001);
    // This second tick leaves the script in the middle of its first loop with the straight move
    // under way, so the fast-forward has to finish a step that has already started.
    TickAt(10101);
    TakeLog();
    script.FastForward(); // the clock stands still: a loop waiting for its time would spin
    // The arc ends at (200, 100), where its end angle of 180 degrees lies, and not at its second
    // point (300, 200).
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"silence 7", "at 30,40", "at 200,100", "at 260,180", "at 5,6", "picture 4",
                                                   "notify -3"}));
}

TEST_F(StepScriptTest, ALoopRepeatsItsBodyOnEveryTickForJustOverItsDurationThenGoesOn) {
    int runs = 0;
    auto* mark = new TLoopMarkStep(1000);
    script.AddStep(mark);
    script.AddStep(new CountingStep(&runs));
    script.AddStep(new TLoopStep(mark));
    script.AddStep(new TMoveToStep(1, 1));
    // Ticks fall at 10001 + 25k. At k = 40 the time is 11001, the expiry itself, so the loop goes
    // round again; at k = 41 it lets go. The body has then run for k = 0 to 41, 42 times.
    uint32_t now = 10001;
    // The upper bound ends the test should the loop never let go.
    for (; sprite.position.x == 0 && now < 20000; now += 25)
        TickAt(now);
    // Started at 10001, the mark expires once a tick is later than 11001: the tick at 11026.
    EXPECT_EQ(runs, 42);
    EXPECT_EQ(now - 25, 11051u) << "the move runs on the tick after the loop let go";
}

TEST_F(StepScriptTest, AMarkStartsOnItsFirstTestAndALoopResetsItWhenItLetsGo) {
    auto* mark = new TLoopMarkStep(100);
    // This loop is run by hand and is not added to the script. The script holds just the move at 0
    // and the mark at 1, and the index is set to 2 before each run as if the loop stood there.
    TLoopStep loop(mark);
    script.AddStep(new TMoveToStep(1, 1));
    script.AddStep(mark);
    clock.Clock().Set(20000);
    script.SetStepIndex(2);
    // The loop yields both when it goes back and when it lets go, so the step after it waits for a
    // new tick.
    EXPECT_EQ(loop.Execute(script), 0);
    EXPECT_EQ(mark->Expiry(), 20100u);
    EXPECT_EQ(script.StepIndex(), 1) << "back to the mark";
    clock.Clock().Set(20100);
    script.SetStepIndex(2);
    EXPECT_EQ(loop.Execute(script), 0);
    EXPECT_EQ(script.StepIndex(), 1) << "not expired at its expiry";
    clock.Clock().Set(20101);
    script.SetStepIndex(2);
    EXPECT_EQ(loop.Execute(script), 0);
    EXPECT_EQ(script.StepIndex(), 2) << "let go";
    // An expiry of 0 means not started: the next test of the mark sets a new one from the time of
    // that test.
    EXPECT_EQ(mark->Expiry(), 0u) << "reset, so that the loop can run again";
}

TEST_F(StepScriptTest, FrameCyclesShowTheirFirstPictureFirstInEitherDirection) {
    struct Case {
        const char* name;
        int32_t first, last;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {"up", 10, 12, {10, 11, 12, 10, 11}},
        {"down", 12, 10, {12, 11, 10, 12, 11}},
        {"one picture", 7, 7, {7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrameCycleStep cycle(c.first, c.last, 0, 100, 0);
        std::vector<int32_t> shown;
        // Calls come every 50 ms but a picture lasts 100, so each second call falls in the middle
        // of a picture and must not move the cycle on. The samples at full hundreds would show it.
        for (uint32_t t = 20000; shown.size() < c.shown.size(); t += 50) {
            clock.Clock().Set(t);
            EXPECT_EQ(cycle.Execute(script), 1);
            if (t % 100 == 0)
                shown.push_back(sprite.picture);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(StepScriptTest, AFrameCyclesSoundGoesWithEveryFrameOrLoopsWhenItHasPlayedOut) {
    TFrameCycleStep perFrame(1, 3, 55, 100, 0);
    EXPECT_EQ(perFrame.SoundLength(), 300u);
    TakeLog();
    // The call at 20050 finds the first picture still showing and must stay silent; at 20100 the
    // next picture comes with its sound restarted.
    for (uint32_t t : {20000u, 20050u, 20100u}) {
        clock.Clock().Set(t);
        perFrame.Execute(script);
    }
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"silence 7", "play 55 on 7", "picture 1", "silence 7", "play 55 on 7", "picture 2"}));

    // Looping: the sound restarts every 300 ms, whatever the frames do.
    TFrameCycleStep looping(4, 5, 55, 100, 1);
    std::vector<uint32_t> starts;
    // The restart comes as soon as 300 ms have passed, on the call at exactly 30300, unlike the
    // wake times, which need a later millisecond.
    for (uint32_t t = 30000; t <= 30700; t += 100) {
        clock.Clock().Set(t);
        // Emptied before each call, so a play line found below belongs to this time.
        gLog.clear();
        looping.Execute(script);
        for (const std::string& line : gLog)
            if (line.rfind("play", 0) == 0)
                starts.push_back(t);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{30000, 30300, 30600}));

    // A sound whose length cannot be read restarts on every call.
    TFrameCycleStep unreadable(4, 5, 404, 100, 1);
    EXPECT_EQ(unreadable.SoundLength(), 0u);
}

// --- Move steps -------------------------------------------------------------------------------

struct Sample {
    // Milliseconds since the step's first run, not clock time.
    uint32_t elapsed;
    int32_t x, y;
};

// Runs the step alone at each elapsed time after its first run, checking the sprite's position.
void ExpectPath(TStepScript& script, FakeSprite& sprite, platform::ScopedVirtualClock& clock, TScriptStep& step,
                const std::vector<Sample>& samples) {
    // A step takes its start time from its first run, so the first sample must be at 0 and the
    // others must follow in order of time. The step returns 1 at each sample, even past its end.
    const uint32_t start = 50000;
    for (const Sample& s : samples) {
        clock.Clock().Set(start + s.elapsed);
        EXPECT_EQ(step.Execute(script), 1);
        EXPECT_EQ(sprite.position.x, s.x) << "at " << s.elapsed;
        EXPECT_EQ(sprite.position.y, s.y) << "at " << s.elapsed;
    }
}

TEST_F(StepScriptTest, AStraightMoveRunsAtConstantSpeedAndStopsWhereItsLastTickPutIt) {
    TLinearMoveStep move({0, 0}, {30, 40}, 7);
    // The distance is 50 pixels (30, 40, 50) at 7 ms each. At 349 ms the share is 349 * 1024 / 350
    // = 1021, and 30 * 1021 / 1024 cuts down to 29.
    EXPECT_EQ(move.Duration(), 350);
    // At 349 ms the fixed-point share (1021/1024) still falls short of the target; from 350 ms on
    // the step no longer moves the sprite.
    ExpectPath(script, sprite, clock, move, {{0, 0, 0}, {175, 15, 20}, {349, 29, 39}, {350, 29, 39}, {900, 29, 39}});

    TLinearMoveStep still({8, 9}, {8, 9}, 7);
    EXPECT_EQ(still.Duration(), 0);
    // A move of length 0 has already ended at its first run, so the sprite stays where it was put
    // by hand and is not brought to (8, 9).
    sprite.position = {1, 2};
    ExpectPath(script, sprite, clock, still, {{0, 1, 2}, {50, 1, 2}});
}

TEST_F(StepScriptTest, AScreenMoveEasesInAndOutAndItsTermsComeFromWholeScreens) {
    TScreenMoveStep across({0, 100}, {639, 100}, 7);
    EXPECT_EQ(across.TermX1(), 0);
    EXPECT_EQ(across.TermX2(), 0);
    // 639 pixels at 7 ms each. Unlike the straight move, this one reaches its exact target at the
    // full time and stays there.
    EXPECT_EQ(across.Duration(), 4473);
    // Eased: slow at first (17 of 639 pixels at a tenth of the time), near halfway at half the time.
    ExpectPath(script, sprite, clock, across,
               {{0, 0, 100}, {447, 17, 100}, {2236, 318, 100}, {4473, 639, 100}, {5000, 639, 100}});

    const TScreenMoveStep big({0, 0}, {1280, 480}, 7);
    EXPECT_EQ(big.TermX1(), 200);
    EXPECT_EQ(big.TermX2(), 100);
    EXPECT_EQ(big.TermY1(), 200);
    EXPECT_EQ(big.TermY2(), 100);
    const TScreenMoveStep back({700, 0}, {0, 0}, 7);
    // The terms carry the direction: a path to the left gives a negative one.
    EXPECT_EQ(back.TermX1(), -100);
}

TEST_F(StepScriptTest, AThrownMoveRisesToItsApexAndComesDownOnItsTarget) {
    TBallisticMoveStep automatic({100, 300}, {300, 300}, 0, 5);
    // An apex of 0 asks for an automatic one: the ends are 200 pixels apart, so it lies 100 above
    // the start, at 300 - 100.
    EXPECT_EQ(automatic.ApexScreenY(), 200) << "half the distance above the start";
    EXPECT_EQ(automatic.Duration(), 1000);
    // Just before the end the rounded path is still short of the target at (298, 299); the run at
    // the full duration puts the sprite exactly on it.
    ExpectPath(script, sprite, clock, automatic, {{0, 100, 300}, {500, 199, 200}, {999, 298, 299}, {1000, 300, 300}});
    // One for each of the four samples above.
    EXPECT_EQ(automatic.TickCount(), 4);

    const TBallisticMoveStep given({100, 300}, {400, 350}, 150, 5);
    EXPECT_EQ(given.ApexScreenY(), 150);

    // An apex below the start flies straight instead of failing.
    TBallisticMoveStep low({0, 100}, {100, 100}, -40, 4);
    // 100 pixels at 4 ms each give 400 ms, and the height stays at 100 throughout.
    ExpectPath(script, sprite, clock, low, {{0, 0, 100}, {200, 50, 100}, {400, 100, 100}});
}

TEST_F(StepScriptTest, AnArcMoveRunsOnTheCircleThroughItsEnds) {
    // These ends give a circle round (200, 200) with radius 100. Angle 0 points down the screen,
    // 90 to the right and 180 up.
    TArcMoveStep arc({100, 200}, {300, 200}, 0, 180, 5, 0);
    EXPECT_EQ(arc.Duration(), 1000);
    // The angle is eased: after a quarter of the time it has reached about 28 degrees, not 45,
    // which gives (247, 288). At half the time it is near 90, and it stops at 180.
    ExpectPath(script, sprite, clock, arc, {{0, 200, 300}, {250, 247, 288}, {500, 299, 200}, {1000, 200, 100}, {1500, 200, 100}});
}

} // namespace

} // namespace step_script_test
