/*
 * Sets up an installed product, runs the uninstaller on it and reads back what the run left
 * behind. A test first calls Install, then queues the answers for the message boxes, and only then
 * runs Clearstone, which takes them in that order. The remaining helpers read or prepare registry
 * values, box texts and shortcut starts.
 */
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/ShellLink.h"

UninstallerTest::UninstallerTest() { machine->SetModuleFileName("C:\\Corvane\\Tessary\\Clearstone.exe"); }

void UninstallerTest::Install(const std::string& body) {
    WriteFile(std::string(kFolder) + "\\Product.Dat", "ProductName Tessary;\r\nProductVersion 1.0;\r\nProductExe TSQ;\r\n"
                                                      "UninstallExe Clearstone.exe;\r\nProductDir Tessary;\r\n"
                                                      "WelcomeDialog;\r\n" +
                                                          body);
    SetText("Software\\Corvane\\Tessary\\1.0", "Install Path", std::string(kFolder) + "\\TSQ.EXE");
}

int UninstallerTest::RunClearstone(const std::string& commandLine) { return CClearstoneApp(commandLine).Run(); }

void UninstallerTest::AnswerConfirmedRun() {
    Answer(IDYES);
    Answer(IDNO);
    Answer(IDOK);
}

// The bytes are taken lowest first, and a shorter value is padded with zeros. The last byte is
// widened to unsigned before its shift, so FF FF FF FF gives 4294967295 and cannot be confused
// with the -1 of a missing value.
long long UninstallerTest::Count(const std::string& key, const char* name) {
    DWORD type = 0;
    std::vector<uint8_t> data;
    if (!ReadValue(key, name, &type, &data))
        return -1;
    data.resize(std::max<size_t>(data.size(), 4));
    return static_cast<long long>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
}

void UninstallerTest::SetCount(const std::string& key, const char* name, uint32_t count) {
    // Lowest byte first, as Count reads it: 258 is stored as 02 01 00 00.
    SetValue(key, name, REG_BINARY,
             {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count >> 16),
              static_cast<uint8_t>(count >> 24)});
}

std::vector<std::string> UninstallerTest::BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : Boxes())
        texts.push_back(box.text);
    return texts;
}

platform::ProcessStart UninstallerTest::StartShortcut(const std::string& link) {
    PROCESS_INFORMATION info;
    // A failed start is recorded without stopping the test; with no start on record the answer is
    // an empty ProcessStart.
    EXPECT_TRUE(platform::StartShellLink(link, &info)) << link;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return launcher->Starts().empty() ? platform::ProcessStart{} : launcher->Starts().back();
}

std::string UninstallerTest::Text(const std::string& key, const char* name) {
    DWORD type = 0;
    std::vector<uint8_t> data;
    return ReadValue(key, name, &type, &data) ? std::string(data.begin(), data.end()) : "(missing)";
}
