// Scripted sprites on a game screen's layers: scripts run by the frame tick with the screen
// composed as the reference says after every tick, the notices of waking, sleeping and the
// script's end, sound silenced on sleep, and fast-forward leaving the sprite where its last step
// puts it.

#include "engine/stage/ScriptedSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage/MoveSteps.h"
#include "support/StageFixtures.h"

namespace {

using stage_fixtures::StageFixture;

// Keeps the notices it is told.
class NoticedSprite : public TScriptedSprite {
public:
    using TScriptedSprite::TScriptedSprite;
    // Records the code and then lets the base class act on it, so the sprite behaves as it would
    // without the recording.
    void Notify(int32_t code) override {
        notices.push_back(code);
        TScriptedSprite::Notify(code);
    }
    std::vector<int32_t> notices;
};

// Hands out the same ticket, 40, each time, so that the expected log lines can be written down as
// fixed text. Play leaves the ticket as it is.
class RecordingSounds : public TScriptSoundService {
public:
    int32_t NewTicket() override { return 40; }
    void Silence(int32_t ticket) override { log.push_back("silence " + std::to_string(ticket)); }
    void Play(int32_t& ticket, int32_t soundId) override {
        log.push_back("play " + std::to_string(soundId) + " on " + std::to_string(ticket));
    }
    uint32_t SoundLength(int32_t) override { return 0; }
    std::vector<std::string> log;
};

class ScriptedSpriteTest : public StageFixture {
protected:
    static constexpr int32_t kW = 120, kH = 90;
    static constexpr int32_t kBackground = 1, kPiece = 10, kLifted = 11;

    void SetUp() override {
        StageFixture::SetUp();
        // The three pictures use separate colour ranges: 1 to 150 for the background, 200 to 211
        // for the piece and 240 to 247 for the lifted piece, the last two with 0 in places. A
        // wrong pixel on the screen therefore tells which picture it came from.
        AddPicture(kBackground, kW, kH, {}, [](int32_t x, int32_t y) { return uint8_t(1 + (x * 5 + y * 3) % 150); });
        AddPicture(kPiece, 12, 10, {}, [](int32_t x, int32_t y) { return uint8_t((x + y) % 4 ? 200 + x : 0); });
        AddPicture(kLifted, 14, 14, {-7, -7}, [](int32_t x, int32_t y) { return uint8_t(x == y ? 0 : 240 + y % 8); });
        BuildStage(kW, kH, kBackground);
        TickAndPaint();
    }
    // One frame tick 25 ms on, the screen checked against the reference composition.
    void Tick() {
        session.Clock().Advance(25);
        TickAndPaint();
        ExpectBitmapEquals(*screen, Reference(kBackground), "the screen");
    }

    RecordingSounds sounds;
    // Declared after the recorder whose address it holds, so it is destroyed first and never
    // refers to a recorder that is gone.
    ScopedScriptSoundService installed{&sounds};
};

TEST_F(ScriptedSpriteTest, AScriptRunsOnTheFrameTickAndReportsItsEndOneDueTickAfterItsLastStep) {
    auto* sprite = new NoticedSprite(anim, 5, 6, kPiece);
    EXPECT_FALSE(sprite->IsRunning()) << "asleep when made";
    EXPECT_EQ(sprite->Position(), TPoint(5, 6));
    EXPECT_EQ(sprite->GetPictureId(), kPiece);
    Tick();

    sprite->ClearSteps();
    // The first added step wakes the sprite and the other three find it awake, hence a single
    // woken notice for four steps.
    sprite->AddStep(new TSetPictureStep(kLifted));
    sprite->AddStep(new TMoveToStep(60, 40));
    sprite->AddStep(new TDelayStep(500));
    sprite->AddStep(new THideStep);
    EXPECT_EQ(sprite->notices, std::vector<int32_t>{kItemWokenNotice});
    // One tick runs through the picture change and the move, which take no time, and stops at the
    // delay.
    Tick();
    EXPECT_EQ(sprite->GetPictureId(), kLifted);
    EXPECT_EQ(sprite->Position(), TPoint(60, 40));
    for (int i = 0; i < 19; ++i)
        Tick(); // 475 ms of the delay
    EXPECT_EQ(sprite->Position(), TPoint(60, 40));
    Tick(); // 500 ms: the wake-up time itself is not yet due
    EXPECT_EQ(sprite->Position(), TPoint(60, 40));
    // At 525 ms the delay is over and the hide step runs. It parks the sprite at 20000, 20000, far
    // outside the 120 by 90 screen, and the script still counts as running until the next tick
    // finds no step left.
    Tick();
    EXPECT_EQ(sprite->Position(), TPoint(20000, 20000)) << "hidden";
    EXPECT_TRUE(sprite->IsRunning());
    EXPECT_EQ(sprite->notices, std::vector<int32_t>{kItemWokenNotice});
    Tick();
    // A script that runs out sends the ended notice without an asleep notice, although the sprite
    // is no longer running.
    EXPECT_EQ(sprite->notices, (std::vector<int32_t>{kItemWokenNotice, kScriptEndedNotice}));
    EXPECT_FALSE(sprite->IsRunning());
    Tick();
    EXPECT_EQ(sprite->notices.size(), 2u) << "asleep until steps are added again";
}

TEST_F(ScriptedSpriteTest, AMoveInsideATimedLoopPlacesTheSpriteOnEveryTickUntilItsDurationEnds) {
    auto* sprite = new NoticedSprite(anim, 0, 0, kPiece);
    auto* mark = new TLoopMarkStep(400);
    sprite->AddStep(mark);
    // The distance is 50 (a 30, 40, 50 triangle), and at 7 ms for each pixel that makes the 350
    // ms. The loop's 400 ms are longer, so the move's own time is what ends first.
    sprite->AddStep(new TLinearMoveStep({0, 0}, {30, 40}, 7)); // 350 ms
    sprite->AddStep(new TLoopStep(mark));
    std::vector<TPoint> path;
    // The limit of 20 ticks keeps a script that never ends from hanging the test.
    for (int i = 0; i < 20 && sprite->IsRunning(); ++i) {
        Tick();
        path.push_back(sprite->Position());
    }
    // First run at the first tick (elapsed 0), then 25 ms a tick: at 175 ms (15, 20).
    ASSERT_GE(path.size(), 15u);
    // Entry i is the position at 25 * i ms, so entry 7 is at 175 ms, half of 350.
    EXPECT_EQ(path[0], TPoint(0, 0));
    EXPECT_EQ(path[7], TPoint(15, 20));
    // The last tick inside the 350 ms (325 ms) leaves the sprite short of the target, where it stays.
    EXPECT_EQ(path[13], TPoint(27, 37));
    // 325/350 of the way is 27.86 and 37.14, cut to 27 and 37. At entry 14 the 350 ms are up and
    // the move places the sprite no more, so the target is not reached.
    EXPECT_EQ(path[14], TPoint(27, 37));
    EXPECT_EQ(sprite->Position(), TPoint(27, 37));
    EXPECT_EQ(sprite->notices.back(), kScriptEndedNotice);
}

TEST_F(ScriptedSpriteTest, SleepSilencesTheSpriteOnlyWhenAwakeAndSoundsPlayOnItsTicket) {
    auto* sprite = new NoticedSprite(anim, 10, 10, kPiece);
    // The notice is sent even though the sprite already sleeps; only the silencing depends on its
    // being awake.
    sprite->Sleep();
    EXPECT_TRUE(sounds.log.empty()) << "asleep already: nothing to silence";
    EXPECT_EQ(sprite->notices, std::vector<int32_t>{kItemAsleepNotice});

    sprite->AddStep(new TPlaySoundStep(3));
    sprite->AddStep(new TDelayStep(1000));
    Tick();
    // The ticket is silenced before the new sound starts on it, so a sprite has one sound at a
    // time.
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"silence 40", "play 3 on 40"}));
    sounds.log.clear();
    sprite->Sleep();
    EXPECT_EQ(sounds.log, std::vector<std::string>{"silence 40"});
    EXPECT_EQ(sprite->notices.back(), kItemAsleepNotice);
    EXPECT_FALSE(sprite->IsRunning());
    sprite->ClearSteps();
}

TEST_F(ScriptedSpriteTest, FastForwardDrawsTheSpriteWhereTheLastStepLeavesIt) {
    auto* sprite = new NoticedSprite(anim, 20, 20, kPiece);
    auto* mark = new TLoopMarkStep(3000);
    sprite->AddStep(new TPlaySoundStep(8));
    sprite->AddStep(mark);
    sprite->AddStep(new TBallisticMoveStep({20, 20}, {90, 60}, 0, 5));
    sprite->AddStep(new TLoopStep(mark));
    sprite->AddStep(new TPlaySoundStep(9));
    sprite->AddStep(new TSetPictureAtStep(kLifted, 70, 50));
    // Three ticks are only a small part of the 3000 ms loop, so sound 9 and the last picture step
    // are still ahead when the script is fast-forwarded.
    Tick();
    Tick();
    Tick();
    sounds.log.clear();
    sprite->FastForward();
    EXPECT_EQ(sounds.log, std::vector<std::string>{"silence 40"}) << "no sound of the remaining steps";
    // This is the place given by the last step, not the ballistic move's target of 90, 60. The
    // sprite ends with an asleep notice, not with the notice of a script that ran out.
    EXPECT_EQ(sprite->Position(), TPoint(70, 50));
    EXPECT_EQ(sprite->GetPictureId(), kLifted);
    EXPECT_FALSE(sprite->IsRunning());
    EXPECT_EQ(sprite->notices.back(), kItemAsleepNotice);
    Tick(); // the screen shows it there
}

TEST_F(ScriptedSpriteTest, ASpriteDeletedMidScriptTakesItsStepsWithIt) {
    // Adds to a counter owned by the test, because the steps are gone when the result is checked.
    // A total of 3 means that each step was deleted exactly once, whether or not it had run.
    class Counted : public TScriptStep {
    public:
        explicit Counted(int* deleted) : mDeleted(deleted) {}
        ~Counted() override { ++*mDeleted; }
        int32_t Execute(TStepScript&) override { return 0; }

    private:
        int* mDeleted;
    };
    int deleted = 0;
    auto* sprite = new NoticedSprite(anim, 0, 0, kPiece);
    for (int i = 0; i < 3; ++i)
        sprite->AddStep(new Counted(&deleted));
    Tick();
    delete sprite;
    EXPECT_EQ(deleted, 3);
    Tick(); // erased from the screen
}

} // namespace
