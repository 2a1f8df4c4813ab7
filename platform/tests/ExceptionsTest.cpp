#include "platform/base/Exceptions.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct CauseCase {
    long osError;
    int cause;
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << "errno " << c.osError << " -> cause " << c.cause; }

class OsErrorToCauseTest : public testing::TestWithParam<CauseCase> {};

TEST_P(OsErrorToCauseTest, MapsLinuxErrorsToTheMessageCauses) {
    EXPECT_EQ(CFileException::OsErrorToCause(GetParam().osError), GetParam().cause);
}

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
        FAIL() << "nothing thrown";
    } catch (const CException& e) {
        auto& file = dynamic_cast<const CFileException&>(e);
        EXPECT_EQ(file.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(file.m_lOsError, ENOENT);
        EXPECT_EQ(file.m_strFileName, "C:\\TSQ\\Missing.dat");
        EXPECT_NE(std::string(e.what()).find("Missing.dat"), std::string::npos);
    }
}

} // namespace
