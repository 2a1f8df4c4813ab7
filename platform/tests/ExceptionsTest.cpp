/*
 * Checks how operating system errors and damaged files turn into exceptions a caller can tell
 * apart and show to a person. A table pairs errno values with causes, then one error is thrown for
 * real to see that cause, number and file name arrive together. The wording tests walk the cause
 * enumerators of the file and archive classes by number, so they rely on the order in which those
 * enumerators are declared. They hold ErrorMessage, meant for the user, apart from what(), which
 * also names the file and the detail.
 */
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CauseCase {
    long osError;
    int cause;
};

// GoogleTest finds this overload by argument type and prints a failing pair readably instead of as
// raw bytes.
void PrintTo(const CauseCase& c, std::ostream* os) { *os << "errno " << c.osError << " -> cause " << c.cause; }

class OsErrorToCauseTest : public testing::TestWithParam<CauseCase> {};

TEST_P(OsErrorToCauseTest, MapsLinuxErrorsToTheMessageCauses) {
    EXPECT_EQ(CFileException::OsErrorToCause(GetParam().osError), GetParam().cause);
}

// Several errors may share one cause, as ENOSPC and EDQUOT do. An error number of 0 gives none,
// and EPROTO shows the fallback to generic.
INSTANTIATE_TEST_SUITE_P(
    Causes, OsErrorToCauseTest,
    testing::Values(CauseCase{ENOSPC, CFileException::diskFull}, CauseCase{EDQUOT, CFileException::diskFull},
                    CauseCase{EROFS, CFileException::lockViolation}, CauseCase{ENOENT, CFileException::fileNotFound},
                    CauseCase{EACCES, CFileException::accessDenied}, CauseCase{EPERM, CFileException::accessDenied},
                    CauseCase{ENOTDIR, CFileException::badPath}, CauseCase{EMFILE, CFileException::tooManyOpenFiles},
                    CauseCase{EIO, CFileException::hardIO}, CauseCase{0, CFileException::none},
                    CauseCase{EPROTO, CFileException::generic}));

TEST(FileExceptionTest, ThrowOsErrorCarriesCauseErrorAndName) {
    try {
        CFileException::ThrowOsError(ENOENT, "C:\\TSQ\\Missing.dat");
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "nothing thrown";
    } catch (const CException& e) {
        // Caught by its base class, the exception is cast by reference: a wrong type throws
        // std::bad_cast and fails the test, so no null check is needed.
        auto& file = dynamic_cast<const CFileException&>(e);
        EXPECT_EQ(file.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(file.m_lOsError, ENOENT);
        EXPECT_EQ(file.m_strFileName, "C:\\TSQ\\Missing.dat");
        EXPECT_NE(std::string(e.what()).find("Missing.dat"), std::string::npos);
    }
}

} // namespace

// What a reader's error says to the person at the computer: the file that ends early says so in
// the same words from either class, and no cause falls back to the words of another; the base
// class and a cause of none say nothing.
TEST(ExceptionWordsTest, EachCauseHasItsOwnPlainWords) {
    const std::string endsTooSoon = "the file ends too soon (it may have been cut short)";
    EXPECT_EQ(CFileException(CFileException::endOfFile).ErrorMessage(), endsTooSoon);
    EXPECT_EQ(CArchiveException(CArchiveException::endOfFile).ErrorMessage(), endsTooSoon);
    EXPECT_EQ(CArchiveException(CArchiveException::badIndex).ErrorMessage(),
              "the file holds values that make no sense (it is damaged)");
    EXPECT_EQ(CArchiveException(CArchiveException::badClass).ErrorMessage(), "the file is not the kind of file it should be");
    EXPECT_EQ(CFileException(CFileException::invalidFile).ErrorMessage(), "the file was not open");

    std::vector<std::string> fileWords;
    // The loops visit each number between the two named causes, so a cause added outside these
    // bounds is not checked until the bounds are moved.
    for (int cause = CFileException::generic; cause <= CFileException::endOfFile; ++cause)
        fileWords.push_back(CFileException(cause).ErrorMessage());
    // The archive's endOfFile is left out because it shares its sentence with the file class on
    // purpose and would be reported as a duplicate.
    for (int cause = CArchiveException::generic; cause <= CArchiveException::badSchema; ++cause)
        if (cause != CArchiveException::endOfFile)
            fileWords.push_back(CArchiveException(cause).ErrorMessage());
    // adjacent_find compares neighbours only, so equal sentences must first be sorted next to each
    // other.
    std::sort(fileWords.begin(), fileWords.end());
    EXPECT_EQ(std::adjacent_find(fileWords.begin(), fileWords.end()), fileWords.end()) << "two causes share their words";
    EXPECT_EQ(std::count(fileWords.begin(), fileWords.end(), std::string()), 0);

    EXPECT_EQ(CFileException(CFileException::none).ErrorMessage(), "");
    EXPECT_EQ(CArchiveException(CArchiveException::none).ErrorMessage(), "");
    EXPECT_EQ(CMemoryException().ErrorMessage(), "");
}

TEST(ArchiveExceptionTest, CarriesItsCauseAndFileAndNamesTheDetailInWhat) {
    const CArchiveException e(CArchiveException::badIndex, "C:\\TSQ\\Kid00000\\TSQMan.SAV", "level 11");
    EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    EXPECT_EQ(e.m_strFileName, "C:\\TSQ\\Kid00000\\TSQMan.SAV");
    // The text is put together as cause, colon, file name, then the detail in brackets. The cause
    // is worded differently from the ErrorMessage of the same badIndex.
    EXPECT_STREQ(e.what(), "a value out of range: C:\\TSQ\\Kid00000\\TSQMan.SAV (level 11)");
}
