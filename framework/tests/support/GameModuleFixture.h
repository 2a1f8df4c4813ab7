#pragma once
// The game-module tests' machine: a headless session, a test machine with a signed-in user, a
// running scene controller that keeps its messages, the world's four task lists published, and a
// test game module. Helpers write and read the module's save file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ButtonFixtures.h"
#include "FakeUser.h"
#include "TestGameModule.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "framework/WorldTaskLists.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace framework_testing {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kFolder = "C:\\TSQ\\Kid00000";
inline constexpr const char* kSavePath = "C:\\TSQ\\Kid00000\\TSQTest.SAV";
// Where a damaged saved game is kept aside.
inline constexpr const char* kSetAsidePath = "C:\\TSQ\\Kid00000\\TSQTest.BAD";
// The board flag of the test module's data follows the header, the version and the 16-byte record.
inline constexpr size_t kBoardFlagOffset = 4 + 2 + 16;

class RecordingScene : public TSceneController {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// A save file of the test module: header, version, the record's fields, board flag 0, advisor 0.
inline Bytes SaveBytes(uint16_t version, int16_t level, int32_t gameOption) {
    Bytes b{1, 0, 2, 0, uint8_t(version), uint8_t(version >> 8), uint8_t(level), uint8_t(level >> 8), 3, 0};
    auto put32 = [&b](int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put32(1);
    put32(0);
    put32(gameOption);
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

class GameModuleTest : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        module = std::make_unique<TestGameModule>();
    }
    void TearDown() override {
        module.reset();
        scene.End();
        PublishWorldTaskLists({});
    }
    // Activates the module with its screen, as the world does, over a library with its button
    // bar's pictures (and the extra resources given).
    void Open(TestGameModule& m, TResourceList extra = {}) {
        AddBarPictures(extra, m.GetButtonPictureBase());
        InstallPictures(extra);
        m.Activate();
    }
    bool Saved() { return platform::FileExists(kSavePath); }
    Bytes SavedBytes() { return platform::ReadWholeFile(kSavePath); }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    RecordingScene scene;
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    FakeUser user{kFolder};
    std::unique_ptr<TestGameModule> module;
};

} // namespace framework_testing
