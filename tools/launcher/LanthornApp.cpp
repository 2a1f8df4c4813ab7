/*
 * Starts a program from a disc that may be in any drive from C to Z. The command line is split
 * into three fields, the drives are searched for a marker file that fits the first, and the third
 * is run with the drive's letter filled in. While no drive fits, the user is asked for the disc by
 * the second field, and each Retry searches again. InitInstance does all of this before it
 * returns, and returns FALSE whatever the outcome.
 */
#include "tools/launcher/LanthornApp.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/machine/TextFile.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

namespace {

constexpr const char* kTempKey = "Software\\Corvane\\Temp Disable Autoplay";

// Ignores case and whatever follows the prefix; an empty prefix matches any line.
bool BeginsWith(const char* line, const std::string& prefix) { return strncasecmp(line, prefix.c_str(), prefix.size()) == 0; }

} // namespace

// Each field stands between two stars, with optional white space before it: "*AB* *My Disc*
// *~:\GO.EXE*" gives "AB", "My Disc" and "~:\GO.EXE". Text after the sixth star is ignored. On
// false, the fields already read stay filled in.
bool ParseLaunchRequest(const std::string& commandLine, TLaunchRequest* request) {
    std::string* fields[3] = {&request->productId, &request->discName, &request->commandLine};
    size_t pos = 0;
    for (std::string* field : fields) {
        while (pos < commandLine.size() && std::isspace(static_cast<unsigned char>(commandLine[pos])))
            ++pos;
        if (pos >= commandLine.size() || commandLine[pos] != '*')
            return false;
        const size_t close = commandLine.find('*', pos + 1);
        if (close == std::string::npos)
            return false;
        *field = commandLine.substr(pos + 1, close - pos - 1);
        pos = close + 1;
    }
    return true;
}

bool MarkerMatches(const std::string& markerPath, const std::string& productId) {
    platform::TextFile marker;
    if (!marker.Open(markerPath, "r"))
        return false;
    // Zeroed so that lines missing from a short file compare as empty strings.
    char lines[3][200] = {};
    for (auto& line : lines)
        if (!marker.Gets(line, sizeof line))
            break;
    marker.Close();
    if (!BeginsWith(lines[0], "Corvane"))
        return false;
    for (const auto& line : lines)
        if (BeginsWith(line, productId))
            return true;
    return false;
}

CLanthornApp::CLanthornApp(std::string commandLine) : mCommandLine(std::move(commandLine)) {}

BOOL CLanthornApp::InitInstance() {
    LaunchFromDisc();
    return FALSE;
}

void CLanthornApp::LaunchFromDisc() {
    if (mCommandLine.size() >= kLanthornCommandLineSize) {
        // Cutting it could start a different command from the one asked for.
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(nullptr,
                   ("The command line is longer than " + std::to_string(kLanthornCommandLineSize - 1) +
                    " characters; nothing was started.")
                       .c_str(),
                   "Sorry...", MB_ICONEXCLAMATION);
        return;
    }
    TLaunchRequest request;
    if (!ParseLaunchRequest(mCommandLine, &request))
        return;
    const DWORD drives = GetLogicalDrives();
    for (;;) {
        // Bit 0 stands for A, so the search begins at C and the lowest matching letter wins.
        for (int index = 2; index < 26; ++index) {
            if (!(drives & (1u << index)))
                continue;
            const char letter = static_cast<char>('A' + index);
            if (MarkerMatches(std::string(1, letter) + ":\\Version.txt", request.productId)) {
                StartFrom(letter, request.commandLine);
                return;
            }
        }
        // The key exists only while the prompt is up. Being volatile, it would not outlast a
        // restart if the delete below were never reached. Failure to create it does not stop the
        // prompt.
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kTempKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr) == ERROR_SUCCESS)
            RegCloseKey(key);
        const std::string text =
            "Please insert " + request.discName + " into any CD-ROM drive,\nthen press Enter or click on 'Retry'.";
        const int answer = MessageBox(nullptr, text.c_str(), "Problem Locating CD:", MB_RETRYCANCEL);
        RegDeleteKey(HKEY_LOCAL_MACHINE, kTempKey);
        if (answer != IDRETRY)
            return;
    }
}

void CLanthornApp::StartFrom(char drive, std::string commandLine) {
    // With drive D, "~:\GO.EXE" becomes "D:\GO.EXE".
    for (char& c : commandLine)
        if (c == '~')
            c = drive;
    STARTUPINFO startup;
    startup.cb = 68;
    PROCESS_INFORMATION info;
    // CreateProcess may write to the buffer it is given, so it gets a copy and the error text
    // below can still quote the command.
    std::string line = commandLine;
    if (CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        // Closing the handles leaves the new process running; nothing here waits for it.
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return;
    }
    // Read at once, before a later call can replace the error code.
    const DWORD error = GetLastError();
    char number[32];
    std::snprintf(number, sizeof number, "\n(Error # %lu)", static_cast<unsigned long>(error));
    const std::string text = "It seems you have loaded the proper CD, but I am unable\nto execute [" + commandLine +
                             "].\nPlease verify that the CD is not damaged and try again." + number;
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(nullptr, text.c_str(), "Sorry...", MB_ICONEXCLAMATION);
}
