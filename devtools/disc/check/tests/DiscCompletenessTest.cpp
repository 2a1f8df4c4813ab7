// The completeness check: every screen whose content the builder builds finds on the built disc
// everything its own tables name, with the type it is looked up under; and the check itself names
// what a disc lacks.

#include <gtest/gtest.h>

#include <algorithm>

#include "devtools/disc/DiscBuilder.h"
#include "devtools/disc/check/DiscNeeds.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/RefPtr.h"
#include "framework/VideoCatalogue.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "shell/ProgramResources.h"

namespace {

// Each entry gets its own indented line, and the leading newline sets even the first one below the
// "the disc lacks:" heading. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Looks the folder up in the default build options, so a screen's check starts to run by itself
// once its folder joins those defaults. The search compares std::string elements with the
// argument, so it matches text and not pointers.
bool Built(const char* folder) {
    const std::vector<std::string> folders = disc::TBuildOptions{}.folders;
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

class DiscCompleteness : public testing::TestWithParam<disc::TScreenNeeds> {};

TEST_P(DiscCompleteness, TheBuiltDiscHoldsEverythingTheScreenNeeds) {
    const disc::TScreenNeeds& screen = GetParam();
    disc::TNeedList list(screen.screen);
    screen.list(list);
    // An empty list would have nothing missing and pass without checking anything. This stands
    // before the skip, so the lists of screens whose folder is not built yet are held to it too.
    ASSERT_FALSE(list.Needs().empty()) << screen.screen << " lists nothing";
    if (!Built(screen.folder))
        GTEST_SKIP() << "the builder does not build disc/" << screen.folder << " yet";

    // Declared before the library, so it is destroyed after it: the library is released while the
    // machine and its D: drive still exist.
    platform::ScopedTestMachine machine;
    platform::DriveInfo cd;
    cd.letter = 'D';
    cd.type = DRIVE_CDROM;
    cd.hostFolder = TSQ_DISC_DIR;
    machine->MountDrive(cd);
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
    // Needs are looked up in three places: the opened library, the disc's folder on the host, and
    // the program's own resources.
    const std::vector<std::string> missing = disc::FindMissing(list.Needs(), {library.Get(), TSQ_DISC_DIR, &TsqResources()});
    EXPECT_TRUE(missing.empty()) << "the disc lacks:" << Joined(missing);
}

// Makes one test per screen, so a failure or a skip concerns that screen alone.
INSTANTIATE_TEST_SUITE_P(Screens, DiscCompleteness, testing::ValuesIn(disc::ScreenNeeds()),
                         [](const testing::TestParamInfo<disc::TScreenNeeds>& info) {
                             std::string name;
                             // A test name may not hold spaces or apostrophes, so only letters and
                             // digits are kept: "Nine Men's Morris characters" becomes
                             // "NineMensMorrischaracters". Two screens must not shrink to the same
                             // name, as names in a suite have to be unique.
                             for (const char* c = info.param.screen; *c; ++c) {
                                 // The cast matters because isalnum is undefined for a negative
                                 // char.
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

// A small disc with one fault of each kind: the check names each need it does not meet.
class DiscCompletenessCheck : public testing::Test {
protected:
    void SetUp() override { mRoot = platform::MakeHostTempDirectory("disc-needs"); }
    void TearDown() override { platform::RemoveHostTree(mRoot); }
    std::string mRoot;
};

TEST_F(DiscCompletenessCheck, NamesEveryNeedTheDiscDoesNotMeet) {
    platform::ScopedTestMachine machine;
    // The host path of the folder mounted as D:. Files are written through it, and the library is
    // later opened through the drive.
    const std::string cd = machine.MountFolder('D', DRIVE_CDROM, "cd");
    platform::MakeHostDirectories(cd + "/Data/WinRes");
    TVideoEntry video;
    // No 7005.avi is written below, so the catalogue itself is found but its one video is
    // reported.
    video.id = 7005;
    TElfWriter writer;
    // One byte is enough for each resource here: the check goes by type and id and does not decode
    // the contents.
    writer.Add('PCX ', 10, std::vector<uint8_t>{1});
    writer.Add('IMG ', 11, std::vector<uint8_t>{1});
    writer.Add('WAVE', 12, std::vector<uint8_t>{1}); // a picture stored as a sound
    writer.Add('IMA ', 13, std::vector<uint8_t>{1});
    writer.Add('PAL ', 14, std::vector<uint8_t>{1});
    writer.Add('IMG ', 15, std::vector<uint8_t>{1}); // a palette stored as a picture
    writer.Add(kVideoListType, kVideoListId, EncodeVideoList(std::vector<TVideoEntry>{video}, true));
    writer.WriteFile(cd + "/Data/KESTREL.ELF");
    platform::WriteHostFileAtomic(cd + "/Data/WinRes/7000.avi", std::vector<uint8_t>{1});
    platform::ResourceSet program;
    // Only a bitmap has number 1021, so the cursor need with the same number must still be
    // reported.
    program.bitmaps[1021] = {1};
    program.data["CREDITS"] = {0};

    disc::TNeedList list("test");
    list.Picture(10, "a PCX picture");
    list.Picture(11, "an IMG picture");
    list.Picture(12, "a picture");
    list.Sound(13, "a sound");
    list.Sound(16, "a sound");
    list.Resource('PAL ', 14, "a palette");
    list.Resource('PAL ', 15, "a palette");
    list.CatalogueMovies(kVideoListId, "the catalogue");
    list.DiscFile("Data/WinRes/7000.avi", "a movie");
    list.DiscFile("Data/WinRes/7001.avi", "a movie");
    list.ProgramResource(disc::TNeedKind::ProgramBitmap, 1021, "a bitmap");
    list.ProgramResource(disc::TNeedKind::ProgramCursor, 1021, "a cursor");
    list.ProgramData("CREDITS", "the credits");
    list.ProgramData("README", "a text");

    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
    // Seven of the fourteen needs fail. An id found under another type is reported with "stored
    // as", while an absent one, such as sound 16, has no such ending. The comparison covers order
    // as well, so the reports must follow the order in which the needs were listed.
    const std::vector<std::string> expected = {
        "picture 12 (test: a picture) stored as 'WAVE'",
        "sound 16 (test: a sound)",
        "'PAL ' 15 (test: a palette) stored as 'IMG '",
        "file Data/WinRes/7005.avi (video 7005 of 'vib ' 7100 (test: the catalogue))",
        "file Data/WinRes/7001.avi (test: a movie)",
        "program CURSOR 1021 (test: a cursor)",
        "program RCDATA README (test: a text)",
    };
    EXPECT_EQ(disc::FindMissing(list.Needs(), {library.Get(), cd, &program}), expected);
}

// The lists come from the screens' tables: a few entries each list must hold, whatever else it does.
TEST(DiscNeedLists, ListTheIdsTheScreensTablesName) {
    struct Case {
        const char* screen;
        disc::TNeedKind kind;
        int32_t id;
    };
    // Kind and id go together: 6011 must be listed as a picture, and the same number under another
    // kind does not count.
    const Case cases[] = {
        {"main menu", disc::TNeedKind::Picture, 6011},
        {"main menu", disc::TNeedKind::Picture, 6014},
        {"main menu", disc::TNeedKind::Resource, 6000},
        {"start-up", disc::TNeedKind::ProgramBitmap, 1021},
        {"user roster", disc::TNeedKind::ProgramBitmap, 1012},
        {"game screens", disc::TNeedKind::CatalogueMovies, 7100},
        {"Mancala options panel", disc::TNeedKind::Sound, 15027},
        {"Gomoku options panel", disc::TNeedKind::Picture, 29189},
        {"Mancala save prompt", disc::TNeedKind::Picture, 22078},
        {"Nine Men's Morris characters", disc::TNeedKind::Resource, 12116},
        {"Nine Men's Morris characters", disc::TNeedKind::Resource, 13035},
        {"Nine Men's Morris characters", disc::TNeedKind::Resource, 13000},
        {"Mancala characters", disc::TNeedKind::Resource, 17054},
        {"Gomoku characters", disc::TNeedKind::Resource, 28041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " " << c.id);
        // Held once so that begin and end come from the same container.
        const auto& screens = disc::ScreenNeeds();
        const auto screen = std::find_if(screens.begin(), screens.end(),
                                         [&](const disc::TScreenNeeds& s) { return std::string(s.screen) == c.screen; });
        // Stops the test before the end iterator could be dereferenced when a screen has been
        // renamed or removed.
        ASSERT_NE(screen, screens.end());
        disc::TNeedList list(c.screen);
        screen->list(list);
        // Only presence is tested, so a screen's list can grow without a change here. A miss is
        // recorded and the remaining cases still run.
        EXPECT_TRUE(std::any_of(list.Needs().begin(), list.Needs().end(),
                                [&](const disc::TDiscNeed& need) { return need.kind == c.kind && need.id == c.id; }));
    }
}

} // namespace
