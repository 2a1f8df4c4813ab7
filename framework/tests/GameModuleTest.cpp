// The game-module base on a headless machine with a signed-in test user: the saved game in the
// user's folder (round trip, damaged and foreign files, failed saves), the save prompt's answers,
// leaving, the screen it builds, its characters across a level change and its globals.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Picture.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Layer.h"
#include "engine/stage/ModalPane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "entities/EnumNameList.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/DamagedSave.h"
#include "framework/GameModule.h"
#include "framework/InputController.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "support/DamagedSaveReports.h"
#include "support/FakeUser.h"
#include "support/GameModuleFixture.h"
#include "support/TestGameModule.h"

namespace {

using framework_testing::Bytes;
using framework_testing::FakeUser;
using framework_testing::GameModuleTest;
using framework_testing::kSavePath;
using framework_testing::kSetAsidePath;
using framework_testing::kTestSaveFileName;
using framework_testing::SaveBytes;
using framework_testing::TestGameModule;

// --- The saved game ---------------------------------------------------------------------------

TEST_F(GameModuleTest, SaveThenLoadBringsTheLevelRecordBackWhileTheLoadingFlagIsSet) {
    module->record = TLevelRecord{7, 5, 1, 0, 12};
    module->SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName);
    ASSERT_TRUE(Saved());

    TestGameModule other;
    other.LoadGame(kTestSaveFileName);
    EXPECT_EQ(other.record, (TLevelRecord{7, 5, 1, 0, 12}));
    EXPECT_TRUE(other.loadingSeenInModuleData);
    EXPECT_FALSE(other.IsLoading());
    EXPECT_EQ(other.loadedBoardFlag, 0);
}

TEST_F(GameModuleTest, NoSaveFileLeavesTheModuleAsMade) {
    module->LoadGame(kTestSaveFileName);
    EXPECT_EQ(module->record, TLevelRecord{});
    EXPECT_EQ(module->loadedBoardFlag, -1);
}

// Nobody signed in, or a user without a folder: nothing is read or written, and in particular no
// file appears in the process's current folder.
TEST_F(GameModuleTest, WithoutASignedInUserOrFolderNothingIsLoadedOrSaved) {
    platform::SafeSaveBytes(kSavePath, SaveBytes(100, 9, 0));
    user.SetSignedIn(false);
    module->LoadGame(kTestSaveFileName);
    EXPECT_EQ(module->record.level, 1);
    module->record.level = 4;
    platform::SafeSaveBytes(kSavePath, SaveBytes(100, 9, 0));
    module->SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName);
    EXPECT_EQ(SavedBytes(), SaveBytes(100, 9, 0));
    EXPECT_FALSE(platform::FileExists(kTestSaveFileName));

    FakeUser noFolder{""};
    module->LoadGame(kTestSaveFileName);
    EXPECT_EQ(module->record.level, 4);
    module->SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName);
    EXPECT_FALSE(platform::FileExists(kTestSaveFileName));
    EXPECT_FALSE(platform::FileExists(std::string("\\") + kTestSaveFileName));
    EXPECT_EQ(SavedBytes(), SaveBytes(100, 9, 0));
}

struct LoadCase {
    std::string name;
    Bytes bytes;
    std::string told; // what the grown-up is told of a damaged file; empty: the file is kept
};

class GameModuleLoad : public GameModuleTest, public testing::WithParamInterface<LoadCase> {};

// Damaged content takes the file out of the game's way (kept aside as TSQTest.BAD) and says so in
// the error, with the reading's own cause; a file of another version is kept and the screen opens
// as a new game.
TEST_P(GameModuleLoad, SetsAsideOnlyDamagedContent) {
    const LoadCase& c = GetParam();
    platform::SafeSaveBytes(kSavePath, c.bytes);
    if (!c.told.empty()) {
        try {
            module->LoadGame(kTestSaveFileName);
            ADD_FAILURE() << "a damaged file was read";
        } catch (const TDamagedSaveException& e) {
            EXPECT_EQ(e.Reason(), c.told);
            EXPECT_EQ(e.SavePath(), kSavePath);
            EXPECT_EQ(e.Fate().asidePath, kSetAsidePath);
        }
    } else {
        EXPECT_NO_THROW(module->LoadGame(kTestSaveFileName));
        EXPECT_EQ(module->record, TLevelRecord{});
    }
    EXPECT_EQ(Saved(), c.told.empty());
    EXPECT_EQ(platform::FileExists(kSetAsidePath), !c.told.empty());
    if (!c.told.empty()) {
        EXPECT_EQ(platform::ReadWholeFile(kSetAsidePath), c.bytes);
    }
    EXPECT_FALSE(module->IsLoading());
}

// As the screen opens a damaged saved game does not stop it: what was read is discarded, the level
// record is as before, the file is aside beside an earlier damaged one, which is kept, and once the
// current message is done the application's report tells what the reading found and where the
// file went.
TEST_P(GameModuleLoad, OpeningTheScreenStartsAfreshAndTellsAboutADamagedFile) {
    const LoadCase& c = GetParam();
    framework_testing::DamagedSaveReports reports;
    platform::SafeSaveBytes(kSetAsidePath, Bytes{1, 2, 3}); // an earlier damaged file
    platform::SafeSaveBytes(kSavePath, c.bytes);
    module->record = TLevelRecord{2, 1, 0, 0, 4};
    EXPECT_NO_THROW(module->LoadSavedGame());
    EXPECT_EQ(platform::ReadWholeFile(kSetAsidePath), (Bytes{1, 2, 3}));
    const std::string secondAside = reports.SetAsidePath(kSavePath, 2);
    if (!c.told.empty()) {
        EXPECT_EQ(module->record, (TLevelRecord{2, 1, 0, 0, 4}));
        EXPECT_EQ(module->discarded, 1);
        EXPECT_FALSE(Saved());
        EXPECT_EQ(platform::ReadWholeFile(secondAside), c.bytes);
        EXPECT_TRUE(reports.NoneYet()) << "not before the screen stands";
        EXPECT_EQ(reports.Take(), std::vector<std::string>{reports.Told(c.told, secondAside)});
    } else {
        EXPECT_EQ(module->discarded, 0);
        EXPECT_TRUE(Saved());
        EXPECT_FALSE(platform::FileExists(secondAside));
        EXPECT_EQ(reports.Take(), std::vector<std::string>{});
    }
}

Bytes Truncated(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

Bytes BigEndianHeader() {
    Bytes b = SaveBytes(100, 3, 0);
    b[0] = 0;
    b[1] = 1;
    return b;
}

using framework_testing::kToldCutShort;
using framework_testing::kToldNotASavedGame;
using framework_testing::kToldRefusedValue;

INSTANTIATE_TEST_SUITE_P(Table, GameModuleLoad,
                         testing::Values(LoadCase{"OtherVersion", SaveBytes(101, 3, 0), ""},
                                         LoadCase{"BadHeader", BigEndianHeader(), kToldNotASavedGame},
                                         LoadCase{"EndsInsideTheModuleData", Truncated(SaveBytes(100, 3, 0), 15), kToldCutShort},
                                         LoadCase{"EndsBeforeTheAdvisorFlag", Truncated(SaveBytes(100, 3, 0), 24), kToldCutShort},
                                         LoadCase{"RefusedField", SaveBytes(100, 3, -1), kToldRefusedValue}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// Errors that say nothing about the file's bytes keep it and pass on.
TEST_F(GameModuleTest, MemoryResourceAndAccessErrorsKeepTheFile) {
    struct ThrowingModule : TestGameModule {
        void LoadModuleData(TGameStreamReader&) override {
            switch (kind) {
            case 0: throw CMemoryException();
            case 1: throw CResourceException("picture 15000 is missing");
            default: throw CFileException(CFileException::accessDenied, 5, kSavePath);
            }
        }
        int kind = 0;
    };
    platform::SafeSaveBytes(kSavePath, SaveBytes(100, 3, 0));
    ThrowingModule m;
    m.kind = 0;
    EXPECT_THROW(m.LoadGame(kTestSaveFileName), CMemoryException);
    EXPECT_TRUE(Saved());
    m.kind = 1;
    EXPECT_THROW(m.LoadGame(kTestSaveFileName), CResourceException);
    EXPECT_TRUE(Saved());
    m.kind = 2;
    EXPECT_THROW(m.LoadGame(kTestSaveFileName), CFileException);
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(m.IsLoading());
}

struct SaveErrorCase {
    int cause;
    std::string message;
};

class GameModuleSaveError : public GameModuleTest, public testing::WithParamInterface<SaveErrorCase> {};

// A save that fails shows the message of its cause and leaves the previous save as it was.
TEST_P(GameModuleSaveError, ShowsTheCausesMessageAndKeepsThePreviousSave) {
    struct FailingModule : TestGameModule {
        void SaveModuleData(TGameStreamWriter& writer) override {
            TestGameModule::SaveModuleData(writer);
            throw CFileException(cause, -1, kSavePath);
        }
        int cause = 0;
    };
    const Bytes previous = SaveBytes(100, 6, 0);
    platform::SafeSaveBytes(kSavePath, previous);
    FailingModule m;
    m.cause = GetParam().cause;
    EXPECT_NO_THROW(m.SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName));
    EXPECT_EQ(scene.messages, std::vector<std::string>{GetParam().message});
    EXPECT_EQ(SavedBytes(), previous);
}

INSTANTIATE_TEST_SUITE_P(Table, GameModuleSaveError,
                         testing::Values(SaveErrorCase{13, "Can't save the game: the disk is full."},
                                         SaveErrorCase{8, "Can't save the game: the disk is full."},
                                         SaveErrorCase{12, "Can't save the game: the disk is write protected."},
                                         SaveErrorCase{10, "Can't save the game: there was an error writing it out."},
                                         SaveErrorCase{5, "Can't save the game: there was an error writing it out."}));

TEST_F(GameModuleTest, ASaveOverAReadOnlyFileReportsItAndKeepsTheFile) {
    const Bytes previous = SaveBytes(100, 6, 0);
    platform::SafeSaveBytes(kSavePath, previous);
    ASSERT_TRUE(SetFileAttributes(kSavePath, FILE_ATTRIBUTE_READONLY));
    module->SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName);
    EXPECT_EQ(scene.messages, std::vector<std::string>{"Can't save the game: there was an error writing it out."});
    EXPECT_EQ(SavedBytes(), previous);
}

TEST_F(GameModuleTest, OtherSaveErrorsAreSilentAndKeepThePreviousSave) {
    struct FailingModule : TestGameModule {
        void SaveModuleData(TGameStreamWriter&) override { throw CMemoryException(); }
    };
    const Bytes previous = SaveBytes(100, 6, 0);
    platform::SafeSaveBytes(kSavePath, previous);
    FailingModule m;
    EXPECT_NO_THROW(m.SaveGame(kSavedGameCreator, kSavedGameType, kTestSaveFileName));
    EXPECT_TRUE(scene.messages.empty());
    EXPECT_EQ(SavedBytes(), previous);
}

// --- Levels through the module ----------------------------------------------------------------

TEST_F(GameModuleTest, TheModulesLevelOperationsWorkOnItsRecord) {
    module->record.level = 3;
    EXPECT_EQ(module->RecordGameResult(1), 0);
    EXPECT_EQ(module->RecordGameResult(1), 1);
    EXPECT_EQ(module->GetLevel(), 4);
    EXPECT_EQ(module->record.resultBits, 8);
    EXPECT_EQ(module->RecordGameResult(1), 0);
    EXPECT_EQ(module->record.resultBits, 8);

    module->ApplyOptions(TLevelRecord{4, 8 | 2, 1, 0, 9});
    EXPECT_EQ(module->record, (TLevelRecord{4, 2, 1, 0, 9}));
    EXPECT_EQ(module->GetFirstOption(), 1);
    module->DropLatestResult();
    EXPECT_EQ(module->record.resultBits, 1);
}

// --- The screen -------------------------------------------------------------------------------

TEST_F(GameModuleTest, OpeningBuildsControllerLayersAndTheCVOMInTheEventList) {
    module->gameIndex = 1;
    module->record.firstOption = 1;
    Open(*module);
    TInputController* controller = module->GetInputController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Parent(), module->RootPane());
    EXPECT_EQ(module->RootPane()->GetSize(), TExtent(640, 480));
    ASSERT_NE(module->AnimLayer(), nullptr);
    EXPECT_EQ(controller->LayerStack(), module->AnimLayer());
    EXPECT_EQ(module->AnimLayer()->Lower(), module->StaticLayer());
    EXPECT_EQ(module->StaticLayer()->Lower(), module->BackgroundLayer());
    ASSERT_NE(module->GetVOM(), nullptr);
    EXPECT_TRUE(events.Contains(module->GetVOM()));
    EXPECT_EQ(module->GetVOM()->VOMFlag(), 1);
    // The name tables are the game's: Mancala's event ids have names, Nine Men's Morris's do not.
    EXPECT_STRNE(gEventNames.Lookup(300001), kEnumNotFound);
    EXPECT_STREQ(gEventNames.Lookup(100001), kEnumNotFound);
    EXPECT_EQ(CurrentGameModule(), module.get());
    EXPECT_EQ(CurrentModule(), module.get());
    EXPECT_EQ(CurrentCharacterModule(), module.get());

    module->Deactivate();
    EXPECT_EQ(module->GetVOM(), nullptr);
    EXPECT_FALSE(events.Contains(nullptr));
    EXPECT_EQ(events.Count(), 0);
    EXPECT_EQ(CurrentGameModule(), nullptr);
    EXPECT_EQ(CurrentModule(), nullptr);
    EXPECT_EQ(CurrentCharacterModule(), nullptr);
}

// A character that notes whether the screen's CVOM still existed when it went.
class WatchedVIN : public CVIN {
public:
    WatchedVIN(int32_t type, TestGameModule& module, std::vector<std::string>& log)
            : CVIN(type, WorldTaskLists().entities, int16_t(module.GetLevel()), module.GetGameIndex()), mModule(module),
              mLog(log) {}
    ~WatchedVIN() override {
        mLog.push_back(std::to_string(GetVINId()) + (mModule.GetVOM() ? " before the CVOM" : " after the CVOM"));
    }

private:
    TestGameModule& mModule;
    std::vector<std::string>& mLog;
};

TEST_F(GameModuleTest, ALevelChangeKeepsTheVINOfATypeStillWantedAndDeletesTheOthers) {
    std::vector<std::string> log;
    module->makeCharacter = [&](int32_t type) { return std::make_unique<WatchedVIN>(type, *module, log); };
    module->characters = {{1, {0, 0, 0, 10, 20}}, {2, {0, 0, 0, 30, 40}}};
    Open(*module);
    CVIN* first = module->FindCharacter(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(module->FindCharacter(2), nullptr);
    EXPECT_EQ(first->Manager(), module->GetVOM());
    EXPECT_EQ(first->Level(), 1);

    module->record.level = 6;
    module->characters = {{1, {0, 0, 0, 50, 60}}, {3, {0, 0, 0, 70, 80}}};
    module->BuildCharacters();
    EXPECT_EQ(module->FindCharacter(1), first);
    EXPECT_EQ(first->Level(), 6);
    EXPECT_EQ(module->FindCharacter(2), nullptr);
    ASSERT_NE(module->FindCharacter(3), nullptr);
    EXPECT_EQ(module->FindCharacter(3)->Level(), 6);
    EXPECT_EQ(log, std::vector<std::string>{"2 before the CVOM"});

    log.clear();
    module->Deactivate();
    EXPECT_EQ(log, (std::vector<std::string>{"1 before the CVOM", "3 before the CVOM"}));
    EXPECT_TRUE(module->Characters().empty());
}

TEST_F(GameModuleTest, TheBasesCharacterIsAPlainVINOfTheTypeInTheEntityList) {
    module->record.level = 2;
    module->gameIndex = 2;
    std::unique_ptr<CVIN> vin = module->TGameModule::CreateCharacter(4);
    EXPECT_EQ(vin->GetVINId(), 4);
    EXPECT_EQ(vin->Level(), 2);
    EXPECT_EQ(vin->Game(), 2);
    EXPECT_TRUE(entities.Contains(vin.get()));
}

// The globals name the module that is open; another module going away does not clear them.
TEST_F(GameModuleTest, GlobalsAreClearedOnlyWhileTheyNameTheModuleGoingAway) {
    TestGameModule other;
    module->OnBeforeActivate();
    other.OnBeforeActivate();
    EXPECT_EQ(CurrentGameModule(), &other);
    module->OnDeactivated();
    EXPECT_EQ(CurrentGameModule(), &other);
    EXPECT_EQ(CurrentModule(), &other);
    EXPECT_EQ(CurrentCharacterModule(), &other);
    module.reset();
    EXPECT_EQ(CurrentGameModule(), &other);
    other.OnDeactivated();
    EXPECT_EQ(CurrentGameModule(), nullptr);
    EXPECT_EQ(CurrentModule(), nullptr);
}

// Deactivation lets go of the registered pictures before it purges the unused ones, so the
// screen's pictures leave the cache with it.
TEST_F(GameModuleTest, DeactivationReleasesThePicturesBeforePurgingTheCache) {
    framework_testing::TResourceList resources;
    resources.push_back({{kImgType, 501}, framework_testing::ButtonPicture(501, 4, 4)});
    framework_testing::InstallPictures(resources);
    module->OnBeforeActivate();
    module->RegisterPicture(501);
    module->PreloadPictures();
    PurgeUnusedPictures();
    EXPECT_TRUE(IsPictureCached(501)) << "held by the module";
    module->OnDeactivated();
    EXPECT_FALSE(IsPictureCached(501));
}

TEST_F(GameModuleTest, AGameScreenIs640By480) { EXPECT_EQ(module->GetScreenSize(TExtent(800, 600)), TExtent(640, 480)); }

} // namespace
