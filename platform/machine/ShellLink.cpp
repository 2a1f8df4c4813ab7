/*
 * Stores shortcuts as small keyed text files, starts their targets and mirrors those in the Start
 * Menu as desktop entries on the host. SaveShellLink checks the values, writes the link and then
 * its entry; ReadShellLink parses the same format strictly, and StartShellLink builds a process
 * from the result. DesktopEntryPath decides both whether a link has an entry and what it is
 * called, so saving and deleting agree on the file without storing a mapping. The only state held
 * here is the installed entry folder, which overrides the settings and environment.
 */
#include "platform/machine/ShellLink.h"

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/TextFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Written and compared as the exact first line, so changing it makes every link saved earlier read
// as damaged.
constexpr const char* kShellLinkMark = "TSQ-LINK 1";
constexpr size_t kMaxLinkBytes = 4096;

std::string gEntryFolder; // empty: the default rule

[[noreturn]] void ShellLinkDamaged(const std::string& path, const std::string& why) {
    throw CFileException(CFileException::invalidFile, -1, path, "damaged link file: " + why);
}

std::string ShellLinkLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The link's path relative to the Start Menu folder, or empty when it lies outside.
std::string StartMenuRelative(const std::string& linkPath) {
    char windows[260] = {};
    GetWindowsDirectory(windows, sizeof windows);
    // The closing backslash keeps a sibling such as "Start Menu Old" from matching as a prefix.
    const std::string menu = std::string(windows) + "\\Start Menu\\";
    std::string full;
    try {
        full = CurrentMachine().FullPath(linkPath);
    } catch (const CFileException&) {
        // A path the machine cannot resolve counts as lying outside the menu, so it simply gets no
        // entry.
        return {};
    }
    // Lowering works byte by byte and keeps the length, so menu.size() is also the right cut in
    // the original spelling returned below.
    if (ShellLinkLower(full).compare(0, menu.size(), ShellLinkLower(menu)) != 0)
        return {};
    return full.substr(menu.size());
}

// A desktop entry's string value: the machine's text in UTF-8, as desktop entries are read, with
// backslash, line breaks and tabs escaped.
std::string EntryString(const std::string& ansi) {
    const std::string text = Utf8FromAnsi(ansi).value_or(ansi); // the machine refuses names it cannot convert
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of an Exec line: quoted, with the characters the desktop-entry format reserves inside
// quotes escaped, '%' doubled, then escaped once more as a string value.
std::string ExecArgument(const std::string& argument) {
    // Two layers of escaping add up: a backslash is doubled here and doubled again by EntryString,
    // so C:\A ends up as "C:\\\\A" in the file. Both layers are needed because the reader undoes
    // the string escapes first and the quoting second.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EntryString(quoted);
}

void WriteDesktopEntry(const std::string& linkPath, const ShellLink& link) {
    const std::string entry = DesktopEntryPath(linkPath);
    // An empty path means that entries are off or the link is outside the Start Menu; the link
    // itself is still valid.
    if (entry.empty())
        return;
    const std::string full = CurrentMachine().FullPath(linkPath);
    std::string name = full.substr(full.rfind('\\') + 1);
    // The length test leaves a file called just ".lnk" its name, since cutting it would leave
    // nothing to show.
    if (ShellLinkLower(name).size() > 4 && ShellLinkLower(name).compare(name.size() - 4, 4, ".lnk") == 0)
        name.erase(name.size() - 4);
    // A desktop menu lists every program together: the program group tells whose "Settings" it is.
    const std::string relative = StartMenuRelative(linkPath);
    const size_t last = relative.rfind('\\');
    // Finds the folder directly around the link. For "Programs\Tessary\Settings.lnk" last is 16
    // and before is 8, which gives the group "Tessary" and the name "Tessary Settings". With a
    // single backslash, as in "Programs\Settings.lnk", there is no group. The test for last == 0
    // keeps last - 1 from wrapping around.
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos : relative.rfind('\\', last - 1);
    if (last != std::string::npos && before != std::string::npos) {
        const std::string group = relative.substr(before + 1, last - before - 1);
        // A name that already contains the group, such as "Tessary Help", is left alone so the
        // group does not appear twice.
        if (ShellLinkLower(name).find(ShellLinkLower(group)) == std::string::npos)
            name = group + " " + name;
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryString(name) + "\n";
    if (!link.description.empty())
        text += "Comment=" + EntryString(link.description) + "\n";
    // The entry names its machine: the desktop starts it without TSQ_MACHINE_ROOT.
    text += "Exec=" + ExecArgument(LinuxProgramFolder() + "/tsq_machine") + " --machine " +
            ExecArgument(CurrentMachine().Root()) + " start " + ExecArgument(full) + "\n";
    text += "Categories=Game;\nTerminal=false\nX-Tessary-Link=" + EntryString(full) + "\n";
    MakeHostDirectories(entry.substr(0, entry.rfind('/')));
    WriteHostFileAtomic(entry, text.data(), text.size());
}

// The file holds one value per line, so a break inside a value would make its remainder read back
// as a separate key.
void Check(const std::string& path, const std::string& value, const char* key) {
    if (value.find_first_of("\r\n") != std::string::npos)
        throw CFileException(CFileException::invalidFile, -1, path, std::string("a link's ") + key + " holds a line break");
}

} // namespace

void SaveShellLink(const std::string& linkPath, const ShellLink& link) {
    Check(linkPath, link.target, "target");
    Check(linkPath, link.description, "description");
    Check(linkPath, link.iconPath, "icon");
    Check(linkPath, link.arguments, "arguments");
    Check(linkPath, link.workingFolder, "folder");
    if (link.target.empty())
        throw CFileException(CFileException::invalidFile, -1, linkPath, "a link needs a target");
    std::string text = std::string(kShellLinkMark) + "\r\ntarget " + link.target + "\r\n";
    if (!link.description.empty())
        text += "description " + link.description + "\r\n";
    // The index is stored only together with a path; without a path it is dropped and reads back
    // as 0.
    if (!link.iconPath.empty())
        text += "icon " + link.iconPath + "," + std::to_string(link.iconIndex) + "\r\n";
    if (!link.arguments.empty())
        text += "arguments " + link.arguments + "\r\n";
    if (!link.workingFolder.empty())
        text += "folder " + link.workingFolder + "\r\n";
    // The limit covers the mark, keys and line ends too, and matches the reader's, so a saved link
    // is never refused for its length.
    if (text.size() > kMaxLinkBytes)
        throw CFileException(CFileException::invalidFile, -1, linkPath, "a link file is at most 4096 bytes");
    // The link goes first: if saving it throws, no desktop entry is left pointing at a link that
    // was not written.
    SafeSaveBytes(linkPath, std::vector<uint8_t>(text.begin(), text.end()));
    WriteDesktopEntry(linkPath, link);
}

ShellLink ReadShellLink(const std::string& linkPath) {
    CFile file(linkPath.c_str(), CFile::modeRead);
    // One byte more than allowed is requested, so an oversized file shows itself by filling the
    // buffer to 4097 without being read whole.
    std::vector<uint8_t> bytes(kMaxLinkBytes + 1);
    bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    if (bytes.size() > kMaxLinkBytes)
        ShellLinkDamaged(linkPath, "longer than 4096 bytes");
    std::vector<std::string> lines = platform::SplitTextLines(bytes);
    if (lines.empty() || lines[0] != kShellLinkMark)
        ShellLinkDamaged(linkPath, "it does not begin with the line \"TSQ-LINK 1\"");
    ShellLink link;
    std::vector<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty())
            continue;
        // Only the first blank separates key and value, so paths may contain blanks. A key without
        // a blank gets an empty value, and for "target" that fails the check after the loop.
        const size_t blank = l.find(' ');
        const std::string key = l.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : l.substr(blank + 1);
        for (const std::string& k : seen)
            if (k == key)
                ShellLinkDamaged(linkPath, "a second \"" + key + "\"");
        // Keys are remembered even when their value is empty, so a repeat is caught where testing
        // the link's fields would miss it.
        seen.push_back(key);
        if (key == "target") {
            link.target = value;
        } else if (key == "description") {
            link.description = value;
        } else if (key == "icon") {
            // The last comma is the separator because a path may hold commas: "C:\A,B\X.EXE,2"
            // gives the path "C:\A,B\X.EXE" and index 2. Without a comma the whole value is the
            // path and the index stays 0.
            const size_t comma = value.rfind(',');
            link.iconPath = value.substr(0, comma);
            if (comma != std::string::npos) {
                char* end = nullptr;
                link.iconIndex = static_cast<int>(std::strtol(value.c_str() + comma + 1, &end, 10));
                // strtol stops at the first character it cannot use, so anything left over, as in
                // "2x", is rejected.
                if (*end)
                    ShellLinkDamaged(linkPath, "the icon index is not a number");
            }
        } else if (key == "arguments") {
            link.arguments = value;
        } else if (key == "folder") {
            link.workingFolder = value;
        } else {
            ShellLinkDamaged(linkPath, "unknown key \"" + key.substr(0, 32) + "\"");
        }
    }
    if (link.target.empty())
        ShellLinkDamaged(linkPath, "no target");
    return link;
}

BOOL StartShellLink(const std::string& linkPath, PROCESS_INFORMATION* info) {
    ShellLink link;
    try {
        link = ReadShellLink(linkPath);
    } catch (const CFileException& e) {
        // Exceptions become last-error codes here: a damaged link reports a bad format, while
        // every other cause is reported as file not found.
        SetLastError(e.m_cause == CFileException::invalidFile ? ERROR_BAD_EXE_FORMAT : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string folder = link.workingFolder;
    if (folder.empty()) {
        folder = link.target.substr(0, link.target.rfind('\\'));
        // For "C:\A.EXE" the cut leaves "C:", which means the drive's current folder; the
        // backslash makes it the root.
        if (folder.size() == 2)
            folder += '\\';
    }
    // The quotes keep a target path with blanks together as the first argument. The string is a
    // local, non-const one because CreateProcess takes a writable command line.
    std::string commandLine = "\"" + link.target + "\"";
    if (!link.arguments.empty())
        commandLine += " " + link.arguments;
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    return CreateProcess(link.target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                         info);
}

BOOL DeleteShellLink(const std::string& linkPath) {
    const std::string entry = DesktopEntryPath(linkPath);
    BOOL deleted = DeleteFile(linkPath.c_str());
    // The entry also goes when the delete failed but the link no longer exists, which clears an
    // entry left behind by a link removed some other way. If the link is still there, its entry
    // stays.
    if (!entry.empty() && (deleted || GetFileAttributes(linkPath.c_str()) == INVALID_FILE_ATTRIBUTES))
        ::unlink(entry.c_str());
    return deleted;
}

// An explicit folder wins even for a headless backend or another machine. Otherwise dataHome is
// preferred to home: with only home set to "/home/u" the answer is
// "/home/u/.local/share/applications", and with neither it falls under /tmp.
std::string ChooseDesktopEntryFolder(const DesktopEntryPlace& place) {
    if (!place.explicitFolder.empty())
        return place.explicitFolder;
    if (place.headless || !place.perUserMachine)
        return {};
    const std::string data =
        !place.dataHome.empty() ? place.dataHome : (place.home.empty() ? "/tmp" : place.home) + "/.local/share";
    return data + "/applications";
}

std::string DesktopEntryFolder() {
    if (!gEntryFolder.empty())
        return gEntryFolder;
    DesktopEntryPlace place;
    place.explicitFolder = Settings().desktopEntries;
    place.headless = Settings().backend == "headless";
    // The machine is consulted only when the backend is not headless, as the answer could not
    // matter otherwise.
    place.perUserMachine = !place.headless && CurrentMachine().IsPerUserMachine();
    place.dataHome = EnvironmentValue("XDG_DATA_HOME");
    place.home = EnvironmentValue("HOME");
    return ChooseDesktopEntryFolder(place);
}

std::string DesktopEntryPath(const std::string& linkPath) {
    const std::string folder = DesktopEntryFolder();
    const std::string relative = StartMenuRelative(linkPath);
    if (folder.empty() || relative.empty())
        return {};
    // One file per link: the path below the Start Menu folder in lower case (Windows names ignore
    // case), letters and digits as they are, a space as '-', a backslash as '.', any other
    // character as '_' and its two hex digits; so two links never share an entry.
    std::string name = "tessary-";
    for (char c : ShellLinkLower(relative)) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (c == ' ')
            name += '-';
        else if (c == '\\')
            name += '.';
        else {
            // Room for the underscore, two digits and the terminator; the unsigned cast keeps high
            // bytes to two digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", static_cast<unsigned char>(c));
            name += hex;
        }
    }
    return folder + "/" + name + ".desktop";
}

// Returning the old folder lets a caller put it back afterwards.
std::string SetDesktopEntryFolder(std::string hostFolder) {
    std::string previous = std::move(gEntryFolder);
    gEntryFolder = std::move(hostFolder);
    return previous;
}

} // namespace platform
