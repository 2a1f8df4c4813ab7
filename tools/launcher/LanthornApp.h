#pragma once
// Lanthorn, the disc launcher: finds the product's disc in any drive from C: to Z: by its marker
// file Version.txt and starts a command line from it, asking for the disc (Retry, Cancel) while
// none is found.
//
// Contract
// - Command line: three fields, each enclosed in asterisks: the product id, the disc's name and
//   the command line to start, in which every '~' stands for the disc's drive letter. Fewer than
//   three complete fields end the program silently; a command line longer than 511 characters is
//   refused with a message and nothing is started.
// - The marker matches when its first line begins with "Corvane" and one of its first three lines
//   begins with the product id (both compared without regard to case). The lowest drive letter
//   wins; the drives are those present when the search began (a drive attached later is never
//   searched, even after Retry).
// - While the question is up, the volatile key HKEY_LOCAL_MACHINE\Software\Corvane\Temp Disable
//   Autoplay exists, so that an installer started by the disc's AutoPlay now does nothing; it is
//   deleted again whatever the answer.
// - The program is started without waiting for it. No window and no message loop: the whole work
//   happens in InitInstance. Main thread only.

#include "platform/classlib/WinApp.h"

#include <cstddef>
#include <string>

// The launcher's command-line limit: 511 characters.
inline constexpr size_t kLanthornCommandLineSize = 512;

// The three fields of the command line; false when fewer than three are complete.
struct TLaunchRequest {
    std::string productId;
    std::string discName;
    std::string commandLine;
};
bool ParseLaunchRequest(const std::string& commandLine, TLaunchRequest* request);

// Whether the marker file's text names the maker and the product (see the contract): only the
// first three lines, each read 199 characters at a time, count.
bool MarkerMatches(const std::string& markerPath, const std::string& productId);

class CLanthornApp : public CWinApp {
public:
    // `commandLine` is the text after the program's name.
    explicit CLanthornApp(std::string commandLine);

    BOOL InitInstance() override;
    void LaunchFromDisc();

private:
    // Starts the command line from the drive; reports a failed start.
    void StartFrom(char drive, std::string commandLine);

    std::string mCommandLine;
};
