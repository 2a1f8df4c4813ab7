#pragma once
// A scratch machine for the uninstaller's tests: the installer's fixture (drive C:, the disc in
// D:, scripted message boxes and process starts) with an installed product whose Product.Dat the
// test writes, and Clearstone started from the product's folder.

#include "setup/installer/tests/support/InstallerFixture.h"
#include "setup/uninstaller/ClearstoneApp.h"

#include <string>
#include <vector>

class UninstallerTest : public InstallerTest {
public:
    // The installed product's folder and Clearstone's command line for it.
    static constexpr const char* kFolder = "C:\\Corvane\\Tessary";
    static constexpr const char* kCommandLine = "\"C:\\Corvane\\Tessary\"";

    UninstallerTest();
    // Writes the installed script (the header of the sample product, then `body`) and the product
    // key with its "Install Path".
    void Install(const std::string& body);
    // Runs Clearstone once; answers its exit code.
    int RunClearstone(const std::string& commandLine = kCommandLine);
    // The answers of a confirmed removal that declines the restart: Yes, No, OK.
    void AnswerConfirmedRun();
    bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The count value's first four bytes as a number, or -1 when the value is missing.
    long long Count(const std::string& key, const char* name);
    void SetCount(const std::string& key, const char* name, uint32_t count);
    std::vector<std::string> BoxTexts();
    // Starts a Start Menu shortcut as its desktop entry does and answers what it started: the
    // program's name, with its emulated path and arguments.
    platform::ProcessStart StartShortcut(const std::string& link);
    // A registry value under HKEY_LOCAL_MACHINE as text, or "(missing)".
    std::string Text(const std::string& key, const char* name);
};
