#pragma once
// VINs on a real screen: a headless session with the game screens' layers, the virtual clock, a
// sound device for the animations, a picture and resource library the tests fill with small
// 'ANIM' resources and the six entity tables (made with the table writers), an event manager in a
// 50 ms task list and the VINs in a 100 ms list, and a current board whose answer the test sets.
// Step(ms) moves the clock in 25 ms frames, running the task lists and the layers at each.

#include "ScriptedVIN.h"

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/stage/Task.h"
#include "engine/stage/tests/support/StageFixtures.h"
#include "entities/BoardLink.h"
#include "entities/VIN.h"
#include "entities/VINAnimPane.h"
#include "entities/VINTables.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A VIN with its fields open to the test, recording the hooks the base leaves empty.
class TTestVIN : public CVIN {
public:
    using CVIN::CVIN;
    using CVIN::mActivationEvent;
    using CVIN::mbRespInProgress;
    using CVIN::mCancellingInProgressResponse;
    using CVIN::mClicksIgnored;
    using CVIN::mCompletionDue;
    using CVIN::mCurrentEvent;
    using CVIN::mCurrentResponse;
    using CVIN::mPoseForced;

    void ExhibitForcedBehavior(int32_t responseId) override { exhibited.push_back(responseId); }
    void FinishForcedBehavior(int32_t responseId) override { finished.push_back(responseId); }

    std::vector<int32_t> exhibited;
    std::vector<int32_t> finished;
};

class TTestBoard : public TBoardLink {
public:
    int32_t BlocksRandomActions() override { return blocked; }
    int32_t blocked = 0;
};

// Table records by field.
inline CReactionResponse MakeReaction(int32_t eventId, int32_t trigger, int32_t responseId, int32_t weight,
                                      int32_t groupMask = 0) {
    std::array<int32_t, kReactionRecordWords> w{0, eventId, weight, 10, 0, trigger, responseId, 0, 0, groupMask};
    return CReactionResponse(std::span<const int32_t, kReactionRecordWords>(w));
}
inline CClickResponse MakeClick(int32_t responseId, int32_t chance) { return CClickResponse(responseId, 50, 1, 0, chance); }
inline CRandomResponse MakeAction(int32_t responseId, int32_t baseDelay, int32_t range, int32_t due = 0) {
    return CRandomResponse(responseId, 30, 0, 0, baseDelay, range, due);
}
inline CPoseAnimationRecord MakePoseAnimation(int32_t responseId, int32_t from, int32_t to,
                                              std::vector<std::vector<int32_t>> sequences) {
    CPoseAnimationRecord r;
    r.mResponseId = responseId;
    r.mAnimation.mFromPose = from;
    r.mAnimation.mToPose = to;
    for (const auto& ids : sequences) {
        CAnimSequence s;
        for (int32_t id : ids) {
            s.Append(id);
        }
        r.mAnimation.mSequences.Append(s);
    }
    return r;
}
inline CVINTransition MakeTransition(int32_t from, int32_t to, std::vector<int32_t> ids) {
    CVINTransition t;
    t.mKey = CVINTransitionKey(from, to);
    for (int32_t id : ids) {
        t.mAnimations.Append(id);
    }
    return t;
}
inline std::vector<int32_t> IdsOf(const TLinkedList<int32_t>& list) {
    std::vector<int32_t> out;
    for (int32_t id : list) {
        out.push_back(id);
    }
    return out;
}

class VINFixture : public stage_fixtures::StageFixture {
protected:
    static constexpr int32_t kGame = 0;
    static constexpr int16_t kLevel = 1;

    VINFixture() : StageFixture(10000) {}
    void SetUp() override {
        StageFixture::SetUp();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        for (int32_t id = 1; id <= 9; ++id) {
            AddPicture(id, 4, 3, {}, [id](int32_t, int32_t) { return uint8_t(10 * id); });
        }
        BuildStage(64, 48, 0);
        vom = std::make_unique<CVOM>(&vomList);
    }
    void TearDown() override {
        scripted.clear();
        vins.clear(); // the VINs leave the manager before it goes
        vom.reset();
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
        StageFixture::TearDown();
    }

    // A VIN in the 100 ms list, not yet attached.
    TTestVIN& Make(int32_t vinId, int16_t level = kLevel) {
        vins.push_back(std::make_unique<TTestVIN>(vinId, &vinList, level, kGame));
        return *vins.back();
    }
    // Made and attached with no set-up animation, at pose `pose` with the allowed-pose mask.
    TTestVIN& MakeAttached(int32_t vinId, int32_t pose, uint32_t mask) {
        TTestVIN& vin = Make(vinId);
        vin.Attach(vom.get(), anim, 0, pose, mask, 0, 0);
        return vin;
    }
    TScriptedVIN& Scripted(int32_t vinId) {
        scripted.push_back(std::make_unique<TScriptedVIN>(*vom, vinId, log));
        return *scripted.back();
    }

    // An 'ANIM' of one cel whose frames show the pictures (100 ms each) with the events given.
    void PutAnim(int32_t id, std::vector<int32_t> pictures, std::vector<int32_t> events = {}) {
        std::vector<animation_fixtures::Frame> frames;
        for (size_t i = 0; i < pictures.size(); ++i) {
            frames.push_back({100, i < events.size() ? events[i] : 0, 0, 0, {{pictures[i], 0, 0}}});
        }
        library.Library().Put(kAnimType, id, WriteAnim(animation_fixtures::AnimOf(1, frames)));
    }

    void PutEvents(int32_t vinId, const std::vector<CEventResponse>& r, int16_t level = kLevel) {
        library.Library().Put(kEventResponseTableType, LevelTableId(vinId, kGame, level), WriteEventResponseTable(r));
    }
    void PutReactions(int32_t vinId, const std::vector<CReactionResponse>& r, int16_t level = kLevel) {
        library.Library().Put(kReactionTableType, LevelTableId(vinId, kGame, level), WriteReactionTable(r));
    }
    void PutActions(int32_t vinId, const std::vector<CRandomResponse>& r) {
        library.Library().Put(kRandomActionTableType, VINTableId(vinId, kGame), WriteRandomActionTable(r));
    }
    void PutClicks(int32_t vinId, const std::vector<CClickResponse>& r) {
        library.Library().Put(kClickTableType, VINTableId(vinId, kGame), WriteClickTable(r));
    }
    void PutPoses(int32_t vinId, const std::vector<CPoseAnimationRecord>& r) {
        library.Library().Put(kPoseAnimationTableType, PoseTableId(vinId, kGame), WritePoseAnimationTable(r));
    }
    void PutTransitions(int32_t vinId, const std::vector<CVINTransition>& r) {
        library.Library().Put(kTransitionTableType, PoseTableId(vinId, kGame), WriteTransitionTable(r));
    }

    // Frames of 25 ms until the clock has moved on by ms: the task lists, then the layers.
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            frame.Run();
            TickAndPaint();
        }
    }
    uint32_t Now() { return session.Clock().NowMs(); }
    void ExpectScreenMatches(const std::string& what) { ExpectBitmapEquals(*screen, Reference(0), what); }
    // The picture the pane's first cel shows.
    static int32_t Shown(const CVIN& vin) { return vin.Pane()->Cel(0).GetPictureId(); }

    test_devices::ChanneledTestDevice device;
    TTaskList frame;
    TTaskList vomList{50, false, false, &frame};
    TTaskList vinList{100, false, false, &frame};
    TTestBoard board;
    ScopedBoardLink boardLink{&board};
    std::unique_ptr<CVOM> vom;
    TCallLog log;
    std::vector<std::unique_ptr<TScriptedVIN>> scripted;
    std::vector<std::unique_ptr<TTestVIN>> vins;
};
