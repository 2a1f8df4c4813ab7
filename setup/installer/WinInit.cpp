// The restart replacement file: WinInit.ini in the Windows folder, whose [rename] section Windows
// carries out before it starts.
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Profile.h"
#include "platform/machine/TextFile.h"

#include <cctype>
#include <vector>

namespace {

// A section header as the profile calls see it: the line trimmed of blanks begins with '[', and
// the name up to the first ']', trimmed of blanks, is "rename" in any letter case.
bool IsRenameHeader(const std::string& line) {
    const size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos || line[begin] != '[')
        return false;
    const size_t close = line.find(']', begin);
    if (close == std::string::npos)
        return false;
    const std::string inside = line.substr(begin + 1, close - begin - 1);
    const size_t b = inside.find_first_not_of(" \t\r");
    const size_t e = inside.find_last_not_of(" \t\r");
    const std::string name = b == std::string::npos ? std::string() : inside.substr(b, e - b + 1);
    if (name.size() != 6)
        return false;
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != "rename"[i])
            return false;
    return true;
}

} // namespace

void CSetstoneApp::AddWinInitDelete(const char* path) {
    const std::string file = WindowsDir() + "\\WinInit.ini";
    const std::string deleteLine = std::string("NUL=") + path;
    std::vector<std::string> lines;
    if (GetFileAttributes(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        std::vector<uint8_t> bytes;
        try {
            bytes = platform::ReadWholeFile(file);
        } catch (const CFileException&) {
            ShowMessage(kMessageError, LoadText(IDS_CANT_OPEN, file), 0);
            return;
        }
        lines = platform::SplitTextLines(bytes, true); // a Ctrl+Z ends a text file
    }
    // The newest delete line stands first in every [rename] section, before any move line.
    std::vector<std::string> out;
    bool found = false;
    for (const std::string& line : lines) {
        out.push_back(line);
        if (IsRenameHeader(line)) {
            out.push_back(deleteLine);
            found = true;
        }
    }
    if (!found) {
        out.push_back("[rename]");
        out.push_back(deleteLine);
    }
    std::string text;
    for (const std::string& line : out)
        text += line + "\r\n";
    // Written whole through a new file and a rename: the old file stays until the new one is there.
    try {
        platform::SafeSaveBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
    } catch (const CFileException&) {
        ShowMessage(kMessageError, LoadText(IDS_CANT_OPEN, file), 0);
    }
}

void CSetstoneApp::AddWinInitMove(const std::string& destination, const std::string& source) {
    const std::string file = WindowsDir() + "\\WinInit.ini";
    if (!WritePrivateProfileString("rename", destination.c_str(), source.c_str(), file.c_str()))
        ShowMessage(kMessageError, LoadText(IDS_CANT_OPEN, file), 0);
}
