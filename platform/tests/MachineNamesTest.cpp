// The machine's file and folder names: Windows-1252 on the machine, UTF-8 on the host.

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

class MachineNamesTest : public testing::Test {
protected:
    std::string C(const std::string& rest) { return machine.Root() + "/C" + rest; }
    std::set<std::string> Found(const char* pattern) {
        std::set<std::string> found;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(pattern, &data);
        if (find == INVALID_HANDLE_VALUE)
            return found;
        do
            found.insert(data.cFileName);
        while (FindNextFile(find, &data));
        FindClose(find);
        return found;
    }

    platform::ScopedTestMachine machine;
};

// What a program makes with an accented name is named in UTF-8 on the host, so the host's file
// managers show it as the program does; the program finds it again under its own name.
TEST_F(MachineNamesTest, NamesTheProgramMakesAreUtf8OnTheHost) {
    ASSERT_TRUE(CreateDirectory("C:\\Spiele f\xFCr Kinder", nullptr));
    platform::SafeSaveBytes("C:\\Spiele f\xFCr Kinder\\Zo\xEB.sav", {1, 2, 3});
    EXPECT_TRUE(platform::HostIsDirectory(C("/Spiele für Kinder")));
    EXPECT_EQ(platform::ReadHostFile(C("/Spiele für Kinder/Zoë.sav")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(platform::ListHostDirectory(C("")), (std::vector<std::string>{"Spiele für Kinder", "WINDOWS"}));

    EXPECT_EQ(machine->HostPath("c:\\SPIELE F\xFCR KINDER\\zo\xEB.SAV"), C("/Spiele für Kinder/Zoë.sav"))
        << "found again without regard to case";
    EXPECT_EQ(machine->WindowsPathOf(C("/Spiele für Kinder/Zoë.sav")), "C:\\Spiele f\xFCr Kinder\\Zo\xEB.sav");
    EXPECT_EQ(Found("C:\\Spiele f\xFCr Kinder\\*.sav"), (std::set<std::string>{"Zo\xEB.sav"}));
}

// A name an older machine kept in the code page as it stands (not UTF-8) still opens and lists
// under its machine name; a UTF-8 name with a character the code page cannot hold is out of the
// machine's reach: listings leave it out and naming its host path is refused with the reason.
TEST_F(MachineNamesTest, CodePageNamesStillOpenAndNamesBeyondItAreLeftOut) {
    platform::MakeHostDirectories(C("/Alt f\xFCr Kinder"));
    platform::WriteHostFileAtomic(C("/Alt f\xFCr Kinder/J\xFCrgen.sav"), "old", 3);
    platform::WriteHostFileAtomic(C("/Alt f\xFCr Kinder/Łódź.sav"), "new", 3);

    EXPECT_EQ(machine->HostPath("C:\\alt F\xFCR kinder\\j\xFCrgen.sav"), C("/Alt f\xFCr Kinder/J\xFCrgen.sav"));
    EXPECT_EQ(platform::ReadWholeFile("C:\\Alt f\xFCr Kinder\\J\xFCrgen.sav"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Found("C:\\Alt f\xFCr Kinder\\*.*"), (std::set<std::string>{".", "..", "J\xFCrgen.sav"}));
    EXPECT_EQ(machine->WindowsPathOf(C("/Alt f\xFCr Kinder")), "C:\\Alt f\xFCr Kinder");
    try {
        machine->WindowsPathOf(C("/Alt f\xFCr Kinder/Łódź.sav"));
        FAIL() << "a name beyond the code page was given a machine path";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badPath);
        EXPECT_NE(std::string(e.what()).find("\"Łódź.sav\" holds a character the machine's code page (Windows-1252) cannot hold"),
                  std::string::npos)
            << e.what();
    }
}

// A machine name with a byte the code page gives no character has no host name: refused with
// the reason, and nothing is made.
TEST_F(MachineNamesTest, MachineNamesWithoutACharacterAreRefused) {
    try {
        machine->HostPath("C:\\Games\\Bad\x81Name");
        FAIL() << "a byte without a character was given a host name";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badPath);
        EXPECT_EQ(e.m_strFileName, "C:\\Games\\Bad\x81Name");
        EXPECT_NE(std::string(e.what()).find("no character of the machine's code page (Windows-1252)"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(CreateDirectory("C:\\Bad\x9DName", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(platform::ListHostDirectory(C("")), (std::vector<std::string>{"WINDOWS"}));
}

} // namespace
