/*
 * Replays the file changes waiting in WinInit.ini and keeps a text log that doubles as the restart
 * counter. SimulateRestart frees the files in use, works through the ini lines, sets the ini aside
 * as a backup, clears the volatile registry keys and last appends its report to the log.
 * RestartCount derives its number by rereading that log, so the layout of the log's lines is part
 * of the logic.
 */
#include "platform/machine/Restart.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace platform {
namespace {

std::string RecordPath() { return CurrentMachine().Root() + "/restarts.txt"; }

// The carriage return is in the set because getline leaves it on lines that end in CR LF. A line
// of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string RestartLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A read-only file cannot be deleted, so its attributes are reset first.
bool RemoveFile(const std::string& path) {
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFile(path.c_str()) != FALSE;
}

std::vector<std::string> RenameLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!t.empty() && t.front() == '[') {
            // Any other header switches collecting off again, and a later [rename] section adds to
            // the same list.
            inside = RestartLower(t) == "[rename]";
            continue;
        }
        if (inside && !t.empty() && t.front() != ';')
            lines.push_back(t);
    }
    return lines;
}

} // namespace

RestartReport SimulateRestart() {
    RestartReport report;
    // Taken before this run's own heading is appended: a log with two headings gives number 3.
    report.number = RestartCount() + 1;
    FreeAllFilesInUse(); // nothing runs yet when the waiting changes are made
    const std::string winInit = "C:\\WINDOWS\\WinInit.ini";
    if (FileExists(winInit)) {
        std::vector<uint8_t> bytes;
        try {
            // If this throws, bytes stays empty and the loop below has no lines to carry out.
            bytes = ReadWholeFile(winInit);
        } catch (const CFileException& e) {
            report.actions.push_back(std::string("failed: ") + e.what());
        }
        for (const std::string& line : RenameLines(std::string(bytes.begin(), bytes.end()))) {
            // The first '=' splits the line: "C:\A.DLL=C:\B.TMP" moves B.TMP to A.DLL. Without
            // one, the whole line lands in destination and is reported as failed.
            size_t eq = line.find('=');
            std::string destination = Trim(line.substr(0, eq));
            std::string source = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
            if (eq == std::string::npos || source.empty()) {
                report.actions.push_back("failed: " + line + " (not a [rename] line)");
            } else if (RestartLower(destination) == "nul") {
                report.actions.push_back(RemoveFile(source) ? "deleted " + source : "failed: delete " + source);
            } else if (!FileExists(source)) {
                report.actions.push_back("failed: move " + source + " (missing) to " + destination);
            } else {
                // MoveFile does not replace an existing file, so the old one has to go first.
                if (FileExists(destination))
                    RemoveFile(destination);
                bool moved = MoveFile(source.c_str(), destination.c_str()) != FALSE;
                report.actions.push_back((moved ? "moved " : "failed: move ") + source + " to " + destination);
            }
        }
        const std::string backup = "C:\\WINDOWS\\WinInit.bak";
        if (FileExists(backup))
            RemoveFile(backup);
        if (!MoveFile(winInit.c_str(), backup.c_str()))
            report.actions.push_back("failed: rename " + winInit);
    }
    ClearVolatileRegistry();

    std::string record;
    if (HostPathExists(RecordPath())) {
        std::vector<uint8_t> old = ReadHostFile(RecordPath());
        record.assign(old.begin(), old.end());
    }
    // Headings start at the margin and actions are indented, which keeps RestartCount from
    // counting an action as a restart.
    record += "restart " + std::to_string(report.number) + "\n";
    for (const std::string& action : report.actions)
        record += "  " + action + "\n";
    WriteHostFileAtomic(RecordPath(), record.data(), record.size());
    return report;
}

int RestartCount() {
    std::string record = RestartRecord();
    int count = 0;
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("restart ", 0) == 0)
            ++count;
    return count;
}

std::string RestartRecord() {
    if (!HostPathExists(RecordPath()))
        return {};
    std::vector<uint8_t> bytes = ReadHostFile(RecordPath());
    return std::string(bytes.begin(), bytes.end());
}

} // namespace platform
