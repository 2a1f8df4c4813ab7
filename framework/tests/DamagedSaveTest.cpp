// A damaged saved game set aside: the names it takes beside earlier ones, which are never replaced,
// what becomes of it when no name is free or it cannot be moved, which errors count as damaged
// bytes, and what the grown-up is told.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/DamagedSave.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kSave = "C:\\TSQ\\Kid00000\\TSQMan.SAV";

class DamagedSave : public testing::Test {
protected:
    DamagedSave() {
        CreateDirectory("C:\\TSQ", nullptr);
        CreateDirectory("C:\\TSQ\\Kid00000", nullptr);
    }
    platform::ScopedTestMachine machine;
};

// The first damaged file takes .BAD, later ones the first free number from 2; what is there stays
// as it was.
TEST_F(DamagedSave, EachDamagedFileTakesTheFirstFreeNameAndEarlierOnesStay) {
    struct Case {
        const char* name;
        std::vector<std::string> earlier; // already aside
        std::string aside;
    } cases[] = {
        {"the first", {}, "C:\\TSQ\\Kid00000\\TSQMan.BAD"},
        {"the second", {"C:\\TSQ\\Kid00000\\TSQMan.BAD"}, "C:\\TSQ\\Kid00000\\TSQMan-2.BAD"},
        {"the third", {"C:\\TSQ\\Kid00000\\TSQMan.BAD", "C:\\TSQ\\Kid00000\\TSQMan-2.BAD"}, "C:\\TSQ\\Kid00000\\TSQMan-3.BAD"},
        {"a gap is filled",
         {"C:\\TSQ\\Kid00000\\TSQMan.BAD", "C:\\TSQ\\Kid00000\\TSQMan-3.BAD"},
         "C:\\TSQ\\Kid00000\\TSQMan-2.BAD"},
        {"another game's do not count", {"C:\\TSQ\\Kid00000\\TSQGom.BAD"}, "C:\\TSQ\\Kid00000\\TSQMan.BAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"TSQMan.BAD", "TSQMan-2.BAD", "TSQMan-3.BAD", "TSQGom.BAD"})
            DeleteFile((std::string("C:\\TSQ\\Kid00000\\") + name).c_str());
        for (size_t i = 0; i < c.earlier.size(); ++i)
            platform::SafeSaveBytes(c.earlier[i], Bytes{uint8_t(i), 0xEE});
        const Bytes damaged{1, 0, 2, 0, 0xAB};
        platform::SafeSaveBytes(kSave, damaged);

        const TDamagedSaveFate fate = SetDamagedSaveAside(kSave);
        EXPECT_EQ(fate.asidePath, c.aside);
        EXPECT_FALSE(fate.deleted);
        EXPECT_FALSE(platform::FileExists(kSave));
        EXPECT_EQ(platform::ReadWholeFile(c.aside), damaged);
        for (size_t i = 0; i < c.earlier.size(); ++i)
            EXPECT_EQ(platform::ReadWholeFile(c.earlier[i]), (Bytes{uint8_t(i), 0xEE})) << c.earlier[i];
    }
}

TEST_F(DamagedSave, OnlyTheLastExtensionIsReplaced) {
    CreateDirectory("C:\\A.B", nullptr);
    for (const auto& [save, aside] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\A.B\\SAVED", "C:\\A.B\\SAVED.BAD"}, {"C:\\A.B\\TSQ.GOM.SAV", "C:\\A.B\\TSQ.GOM.BAD"}}) {
        platform::SafeSaveBytes(save, Bytes{7});
        EXPECT_EQ(SetDamagedSaveAside(save).asidePath, aside);
        EXPECT_TRUE(platform::FileExists(aside));
    }
}

// With every name taken the file is deleted, so that it is not read again; a file that can be
// neither moved nor deleted (the running system holds it) is left, and the fate says so.
TEST_F(DamagedSave, WithoutAFreeNameTheFileIsDeletedAndOneHeldOpenIsLeft) {
    platform::SafeSaveBytes("C:\\TSQ\\Kid00000\\TSQMan.BAD", Bytes{1});
    for (int n = 2; n <= kMostDamagedSavesKept; ++n)
        platform::SafeSaveBytes("C:\\TSQ\\Kid00000\\TSQMan-" + std::to_string(n) + ".BAD", Bytes{uint8_t(n)});
    platform::SafeSaveBytes(kSave, Bytes{0xAB});
    TDamagedSaveFate fate = SetDamagedSaveAside(kSave);
    EXPECT_EQ(fate.asidePath, "");
    EXPECT_TRUE(fate.deleted);
    EXPECT_FALSE(platform::FileExists(kSave));
    EXPECT_FALSE(platform::FileExists("C:\\TSQ\\Kid00000\\TSQMan-100.BAD"));
    EXPECT_EQ(platform::ReadWholeFile("C:\\TSQ\\Kid00000\\TSQMan-99.BAD"), Bytes{99});

    DeleteFile("C:\\TSQ\\Kid00000\\TSQMan.BAD");
    platform::SafeSaveBytes(kSave, Bytes{0xAB});
    ASSERT_TRUE(platform::SetFileInUse(kSave, true));
    fate = SetDamagedSaveAside(kSave);
    platform::SetFileInUse(kSave, false);
    EXPECT_EQ(fate.asidePath, "");
    EXPECT_FALSE(fate.deleted);
    EXPECT_TRUE(platform::FileExists(kSave));
    EXPECT_FALSE(platform::FileExists("C:\\TSQ\\Kid00000\\TSQMan.BAD")) << "a name was free, but the move failed";
}

TEST(DamagedSaveContent, OnlyErrorsAboutTheBytesCountAsDamage) {
    EXPECT_TRUE(IsDamagedSaveContent(CFileException(CFileException::endOfFile)));
    EXPECT_TRUE(IsDamagedSaveContent(CArchiveException(CArchiveException::badIndex)));
    EXPECT_TRUE(IsDamagedSaveContent(CArchiveException(CArchiveException::badClass)));
    EXPECT_FALSE(IsDamagedSaveContent(CFileException(CFileException::accessDenied)));
    EXPECT_FALSE(IsDamagedSaveContent(CFileException(CFileException::hardIO)));
    EXPECT_FALSE(IsDamagedSaveContent(CFileException(CFileException::invalidFile)));
    EXPECT_FALSE(IsDamagedSaveContent(CMemoryException()));
    EXPECT_FALSE(IsDamagedSaveContent(CNotSupportedException()));
}

// The grown-up reads that the saved game could not be read, the reading's own error in plain words
// and what became of the file.
TEST(DamagedSaveMessage, SaysWhatTheReadingFoundAndWhereTheFileWent) {
    const CFileException cutShort(CFileException::endOfFile, -1, kSave);
    const CArchiveException notASave(CArchiveException::badClass, kSave, "byte-order header");
    const CArchiveException refused(CArchiveException::badIndex, kSave, "level 11");
    const struct {
        const char* name;
        const CException& reading;
        TDamagedSaveFate fate;
        std::string message;
    } cases[] = {
        {"cut short",
         cutShort,
         {"C:\\TSQ\\Kid00000\\TSQMan.BAD", false},
         "The saved game could not be read because the file ends too soon (it may have been cut short). It has been put "
         "aside as C:\\TSQ\\Kid00000\\TSQMan.BAD."},
        {"not a saved game",
         notASave,
         {"C:\\TSQ\\Kid00000\\TSQMan-2.BAD", false},
         "The saved game could not be read because the file is not the kind of file it should be. It has been put aside "
         "as C:\\TSQ\\Kid00000\\TSQMan-2.BAD."},
        {"refused value, deleted",
         refused,
         {"", true},
         "The saved game could not be read because the file holds values that make no sense (it is damaged). It could "
         "not be put aside, so it has been deleted."},
        {"left in place",
         cutShort,
         {"", false},
         "The saved game could not be read because the file ends too soon (it may have been cut short). It could not "
         "be put aside or deleted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TDamagedSaveException e(c.reading, kSave, c.fate);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.SavePath(), kSave);
        EXPECT_NE(std::string(e.what()).find(c.reading.what()), std::string::npos) << "the trace keeps the detail";
    }
}

} // namespace
