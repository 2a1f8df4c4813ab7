/*
 * Maps Windows paths and drive letters onto host folders and answers the drive, disk and directory
 * calls from that mapping. The drive list lives in a text table under the machine's root; queries
 * reload it when the file's stamp has changed, and mounting or unmounting reloads, edits and
 * writes it back. A path goes through FullPath, which makes it absolute and checks its names, then
 * HostPath, which finds the drive, then ResolveOnDrive, which matches the names on the host disk
 * without regard to case. The free functions at the end work on the one current machine, which
 * CurrentMachine makes at its first use.
 */
#include "platform/machine/Machine.h"

#include "platform/base/CodePage.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/OwnLines.h"
#include "platform/machine/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// The longest full path allowed, without the terminating null, so that it fits a buffer of 260
// chars.
constexpr size_t kMaxPath = 259;

struct TypeName {
    UINT type;
    const char* name;
};
// Both directions use this table, so a type written by SaveTable reads back as the same type. The
// names must be in lower case, because TypeFromName lowers only the word it looks up.
constexpr TypeName kTypeNames[] = {
    {DRIVE_FIXED, "fixed"},    {DRIVE_REMOVABLE, "removable"}, {DRIVE_CDROM, "cdrom"},
    {DRIVE_REMOTE, "network"}, {DRIVE_RAMDISK, "ram"},         {DRIVE_NO_ROOT_DIR, "none"},
};

std::string MachineLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Folding works one byte at a time, so both names must be in the machine's single-byte code page,
// not in UTF-8.
bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && MachineLower(a) == MachineLower(b); }

std::optional<UINT> TypeFromName(const std::string& name) {
    for (const TypeName& t : kTypeNames)
        if (MachineLower(name) == t.name)
            return t.type;
    return std::nullopt;
}

const char* NameOfType(UINT type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return t.name;
    return "none";
}

// For these types a missing host folder means an empty drive, which HostPath reports as hardIO
// instead of badPath.
bool DriveNeedsDisc(UINT type) { return type == DRIVE_CDROM || type == DRIVE_REMOVABLE; }

// Resolves links and dots so that paths can be compared as text. A path that does not exist comes
// back unchanged, so a new folder must be created before its canonical form is asked for.
std::string CanonicalHost(const std::string& hostPath) {
    char buffer[PATH_MAX];
    if (::realpath(hostPath.c_str(), buffer))
        return buffer;
    return hostPath;
}

bool InsideFolder(const std::string& path, const std::string& folder) {
    if (path == folder)
        return true;
    // The slash keeps a sibling out: /m/CD begins with /m/C but not with /m/C/.
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

[[noreturn]] void Refuse(int cause, const std::string& path, const std::string& why) {
    throw CFileException(cause, -1, path, why);
}

// Slashes need no check here: FullPath has turned them into backslashes and split the path at
// those before it asks.
bool BadNameChar(char c) { return static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c) != nullptr; }

std::vector<std::string> SplitComponents(const std::string& s, char separator = '\\') {
    std::vector<std::string> parts;
    std::string part;
    for (char c : s) {
        if (c == separator) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string DefaultRoot() {
    std::string data = EnvironmentValue("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = EnvironmentValue("HOME", "/tmp");
        data = home + "/.local/share";
    }
    return data + "/tessary/machine";
}

// Reads one line of the drive table into `drive` (left empty for a blank or comment line);
// answers what is wrong with a damaged line, or null.
const char* ReadDriveLine(std::string line, const std::string& root, std::optional<DriveInfo>& drive) {
    // The cut comes before quotes are looked at, so a '#' inside quotes starts a comment as well;
    // MountDrive refuses names that hold one.
    if (auto hash = line.find('#'); hash != std::string::npos)
        line.erase(hash);
    // Words split at blanks; a word in double quotes may hold blanks.
    std::vector<std::string> f;
    for (size_t i = 0; i < line.size();) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return "unclosed quote";
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
        }
        f.push_back(word);
    }
    if (f.empty())
        return nullptr;
    // A quoted empty word can get this far, and front() below must not be called on an empty
    // folder.
    if (f.size() < 3 || f[2].empty() || f[0].size() != 1 || !std::isalpha(static_cast<unsigned char>(f[0][0])))
        return "expected <letter> <type> <folder>";
    DriveInfo d;
    d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0][0])));
    auto type = TypeFromName(f[1]);
    if (!type)
        return "unknown drive type";
    d.type = *type;
    d.hostFolder = f[2].front() == '/' ? f[2] : root + "/" + f[2];
    size_t next = 3;
    // Figures are read only when both words are there: in "D cdrom disc GAME" the fourth word is
    // the label, in "D cdrom disc - - GAME" the sixth is. A '-' leaves the figure empty, and
    // DriveSpace then asks the host.
    if (f.size() >= 5) {
        for (std::optional<uint64_t>* figure : {&d.freeBytes, &d.totalBytes}) {
            const std::string& s = f[next++];
            if (s == "-")
                continue;
            // strtoull would accept leading blanks and a sign, so -1 would become a huge figure;
            // hence the digits are checked first. Overflow shows only in errno, which must be
            // cleared before the call.
            if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return "space figures are decimal numbers or '-'";
            errno = 0;
            unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
            if (errno == ERANGE)
                return "space figure too large";
            *figure = static_cast<uint64_t>(v);
        }
    }
    if (f.size() > next)
        d.label = f[next];
    drive = std::move(d);
    return nullptr;
}

int gDiscPressings = 0; // ScopedDiscPressing objects alive

std::unique_ptr<Machine>& CurrentSlot() {
    static std::unique_ptr<Machine> machine;
    return machine;
}

} // namespace

// The root is created before it is made canonical, since realpath fails on a missing folder. Every
// drive starts in its root folder.
Machine::Machine(std::string rootFolder) : mRoot(std::move(rootFolder)) {
    while (mRoot.size() > 1 && mRoot.back() == '/')
        mRoot.pop_back();
    MakeHostDirectories(mRoot);
    mRoot = CanonicalHost(mRoot);
    for (std::string& folder : mCurrentFolders)
        folder = "\\";
    LoadTable();
}

std::string Machine::TablePath() const { return mRoot + "/drives.txt"; }

// Empty when the table is missing or cannot be examined. Size and inode stand beside the time so
// that a replacement within one clock tick can still show.
std::optional<Machine::TableStamp> Machine::TableStampNow() const {
    struct stat st;
    if (::stat(TablePath().c_str(), &st) != 0)
        return std::nullopt;
    return TableStamp{static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec),
                      static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_ino)};
}

void Machine::LoadTable() const {
    const std::string table = TablePath();
    // Only a missing table brings up the default drive C; one that exists but lists no drive
    // leaves the machine without drives.
    if (!HostPathExists(table)) {
        DriveInfo c;
        c.letter = 'C';
        c.type = DRIVE_FIXED;
        c.hostFolder = mRoot + "/C";
        MakeHostDirectories(c.hostFolder + "/WINDOWS/SYSTEM"); // the folders every program may ask for
        mDrives = {c};
        SaveTable();
        return;
    }
    // Stamped before it is read: a change made while it is read shows at the next drive query.
    const std::optional<TableStamp> stamp = TableStampNow();
    // A table that cannot be read stops the machine rather than being written over; a damaged
    // line is reported and loses only itself, and the damaged table is kept beside it.
    const std::vector<uint8_t> bytes = ReadOwnFile(table);
    std::vector<DriveInfo> drives;
    const std::vector<DamagedLine> damage = ReadOwnLines(bytes, [&](OwnLine& line) {
        std::optional<DriveInfo> drive;
        if (const char* why = ReadDriveLine(line.Text(), mRoot, drive)) {
            line.Damaged(why);
            return;
        }
        if (!drive)
            return;
        // A later line for the same letter replaces the earlier one, so a letter stands in the
        // list once.
        drives.erase(std::remove_if(drives.begin(), drives.end(), [&](const DriveInfo& o) { return o.letter == drive->letter; }),
                     drives.end());
        drives.push_back(*drive);
    });
    // The members change only after the reading. When ReadOwnFile throws, the previous drives are
    // still in place, and RefreshTable counts on that.
    mDrives = std::move(drives);
    mTableStamp = stamp;
    mTableWritable = damage.empty() || !ReportDamagedFile(table, bytes, damage).empty();
}

// Picks up a table changed on disk by another program. A reload replaces mDrives and so ends the
// life of pointers that Drive gave out. After a failed read the new stamp is stored all the same,
// so the same file is not tried again until it changes.
void Machine::RefreshTable() const {
    const std::optional<TableStamp> now = TableStampNow();
    if (!now || now == mTableStamp)
        return; // unchanged; or gone, when the drives stay as they were (a new one is made only at start)
    try {
        LoadTable();
    } catch (const CFileException&) {
        // Reported as it was read. The drives stay as last read, and the table is not written over
        // until it can be read again.
        mTableStamp = now;
        mTableWritable = false;
    }
}

// Writes the whole list, so MountDrive and UnmountDrive refresh it first. Folders under the root
// are stored relative to it, /m/C as C for the root /m, and ReadDriveLine puts the root back; the
// table therefore still fits when the whole machine folder is moved.
void Machine::SaveTable() const {
    auto word = [](const std::string& text) {
        bool blank = std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        return blank ? "\"" + text + "\"" : text;
    };
    std::ostringstream out;
    out << "# letter type folder [free-bytes total-bytes] [label]\n";
    for (const DriveInfo& d : mDrives) {
        std::string folder = d.hostFolder;
        if (folder.compare(0, mRoot.size() + 1, mRoot + "/") == 0)
            folder = folder.substr(mRoot.size() + 1);
        out << d.letter << ' ' << NameOfType(d.type) << ' ' << word(folder);
        // The two figures are written together, with '-' for a missing one. One alone would be
        // misread: "D cdrom disc 100" has four words, so 100 would be taken for the label.
        if (d.freeBytes || d.totalBytes || !d.label.empty()) {
            out << ' ' << (d.freeBytes ? std::to_string(*d.freeBytes) : "-") << ' '
                << (d.totalBytes ? std::to_string(*d.totalBytes) : "-");
        }
        if (!d.label.empty())
            out << ' ' << word(d.label);
        out << '\n';
    }
    std::string text = out.str();
    if (!mTableWritable)
        throw CFileException(CFileException::accessDenied, -1, TablePath(),
                             "a table that could not be read, or kept when damaged, is not written over");
    WriteHostFileAtomic(TablePath(), text.data(), text.size());
    // Stamped again so that this write is not taken for another program's change and read back at
    // the next query.
    mTableStamp = TableStampNow();
}

// The pointer goes into mDrives and holds only until the table is reloaded or changed, so use it
// before asking for a drive again. Null means that the letter is not in the table; a drive of type
// DRIVE_NO_ROOT_DIR is returned, and callers must check for it.
const DriveInfo* Machine::Drive(char letter) const {
    RefreshTable();
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const DriveInfo& d : mDrives)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

// Returns a copy, which stays valid across later reloads. WindowsPathOf relies on the letter
// order.
std::vector<DriveInfo> Machine::Drives() const {
    RefreshTable();
    std::vector<DriveInfo> drives = mDrives;
    std::sort(drives.begin(), drives.end(), [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
    return drives;
}

void Machine::MountDrive(DriveInfo drive) {
    drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive.letter)));
    if (drive.letter < 'A' || drive.letter > 'Z')
        throw CFileException(CFileException::badPath, -1, std::string(1, drive.letter) + ":");
    // The table has no escapes: a quote would end a quoted word early, '#' would start a comment
    // and a line break would start a new entry.
    const char* kUnwritable = "\"#\n";
    if (drive.hostFolder.find_first_of(kUnwritable) != std::string::npos ||
        drive.label.find_first_of(kUnwritable) != std::string::npos)
        throw CFileException(CFileException::badPath, -1, drive.hostFolder,
                             "the drive table cannot hold '\"', '#' or line breaks");
    if (drive.hostFolder.empty() || drive.hostFolder.front() != '/')
        drive.hostFolder = mRoot + "/" + drive.hostFolder;
    RefreshTable(); // what another program changed meanwhile is kept
    // Folders of CD-ROM and removable drives are not made, because a missing folder is how an
    // empty drive shows.
    if (drive.type == DRIVE_FIXED || drive.type == DRIVE_REMOTE || drive.type == DRIVE_RAMDISK)
        MakeHostDirectories(drive.hostFolder);
    mDrives.erase(std::remove_if(mDrives.begin(), mDrives.end(), [&](const DriveInfo& o) { return o.letter == drive.letter; }),
                  mDrives.end());
    mDrives.push_back(std::move(drive));
    SaveTable();
}

// A letter that is not mounted is no error; the table is written again all the same.
void Machine::UnmountDrive(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    RefreshTable();
    mDrives.erase(std::remove_if(mDrives.begin(), mDrives.end(), [&](const DriveInfo& o) { return o.letter == letter; }),
                  mDrives.end());
    SaveTable();
}

// A figure from the table wins over the host disk's, each on its own: with only freeBytes set, the
// total comes from statvfs. Either output may be null, and on failure neither is written.
bool Machine::DriveSpace(char letter, uint64_t* freeBytes, uint64_t* totalBytes) const {
    const DriveInfo* d = Drive(letter);
    if (!d || d->type == DRIVE_NO_ROOT_DIR)
        return false;
    uint64_t freeFigure = 0;
    uint64_t totalFigure = 0;
    if (!d->freeBytes || !d->totalBytes) {
        struct statvfs st {};
        if (!HostIsDirectory(d->hostFolder) || ::statvfs(d->hostFolder.c_str(), &st) != 0)
            return false;
        // f_bavail counts the blocks open to ordinary users, and f_frsize is the unit of both
        // block counts.
        freeFigure = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
        totalFigure = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
    } else if (DriveNeedsDisc(d->type) && !HostIsDirectory(d->hostFolder)) {
        return false; // no disc in the drive
    }
    if (freeBytes)
        *freeBytes = d->freeBytes.value_or(freeFigure);
    if (totalBytes)
        *totalBytes = d->totalBytes.value_or(totalFigure);
    return true;
}

// Makes a path absolute without looking at the disk. With drive C current in \WINDOWS,
// ..\GAMES/A.DAT becomes C:\GAMES\A.DAT, and an empty path gives the current folder itself. The
// caller's letter case is kept, apart from the drive letter.
std::string Machine::FullPath(const std::string& windowsPath) const {
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        Refuse(CFileException::badPath, windowsPath, "network paths are not supported");
    char drive = mCurrentDrive;
    std::string rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(path[0])))
            Refuse(CFileException::badPath, windowsPath, "bad drive letter");
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        rest = path.substr(2);
    }
    std::vector<std::string> parts;
    // Each drive has its own current folder, so D:A.DAT, which has no backslash after the colon,
    // starts from the one of D even while C is current.
    if (rest.empty() || rest[0] != '\\')
        parts = SplitComponents(mCurrentFolders[drive - 'A']);
    for (const std::string& part : SplitComponents(rest)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // Going above the root is refused, not ignored as Windows would do, so ".." cannot
            // climb out of the drive's folder.
            if (parts.empty())
                Refuse(CFileException::badPath, windowsPath, "leaves its drive");
            parts.pop_back();
            continue;
        }
        std::string name = part;
        // The system drops trailing dots and spaces from names.
        while (!name.empty() && (name.back() == '.' || name.back() == ' '))
            name.pop_back();
        // A name of three dots is empty by now and is refused, and so is a second colon, as in
        // C:\A:B.
        if (name.empty() || std::any_of(name.begin(), name.end(), BadNameChar))
            Refuse(CFileException::badPath, windowsPath, "bad file name");
        parts.push_back(name);
    }
    std::string full(1, drive);
    full += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            full += '\\';
        full += parts[i];
    }
    if (full.size() > kMaxPath)
        Refuse(CFileException::badPath, windowsPath, "path too long");
    return full;
}

// Host names are UTF-8 while machine names are Windows-1252: the single byte E9 becomes C3 A9. The
// path serves only the error.
std::string HostNameOf(const std::string& machineName, const std::string& path) {
    std::optional<std::string> name = Utf8FromAnsi(machineName);
    if (!name)
        Refuse(CFileException::badPath, path,
               "the name \"" + machineName + "\" holds a byte that is no character of the machine's code page (Windows-1252)");
    return *name;
}

// Empty for a UTF-8 name with a character outside the code page; ResolveOnDrive then passes over
// the entry, and WindowsPathOf refuses the path.
std::optional<std::string> MachineNameOf(const std::string& hostName) {
    if (!IsUtf8(hostName))
        return hostName; // kept in the code page by an older machine
    return AnsiFromUtf8(hostName);
}

// Follows the names down from the drive's canonical folder, taking the host's own spelling where
// one matches. From the first name that does not exist, the rest is appended as asked, so a path
// to a new file resolves too: with a host folder named windows, WINDOWS\new.txt gives
// windows/new.txt.
std::string Machine::ResolveOnDrive(const DriveInfo& drive, const std::vector<std::string>& parts,
                                    const std::string& path) const {
    std::string driveRoot = CanonicalHost(drive.hostFolder);
    std::string host = driveRoot;
    bool exists = true;
    for (const std::string& part : parts) {
        const std::string hostName = HostNameOf(part, path);
        std::string chosen = hostName;
        if (exists) {
            struct stat st;
            // An exact spelling wins without a search of the folder. lstat does not follow links,
            // so a dangling link counts as existing and reaches the link check below.
            if (::lstat((host + "/" + hostName).c_str(), &st) != 0) {
                chosen.clear();
                if (DIR* dir = ::opendir(host.c_str())) {
                    std::vector<std::string> matches;
                    while (dirent* entry = ::readdir(dir)) {
                        std::string name = entry->d_name;
                        if (name == "." || name == "..")
                            continue;
                        if (std::optional<std::string> machineName = MachineNameOf(name);
                            machineName && SameName(*machineName, part))
                            matches.push_back(name);
                    }
                    ::closedir(dir);
                    if (!matches.empty()) {
                        std::sort(matches.begin(), matches.end());
                        chosen = matches.front(); // deterministic when names differ only by case
                    }
                }
                if (chosen.empty()) {
                    chosen = hostName;
                    exists = false;
                }
            }
        }
        host += "/" + chosen;
        if (exists) {
            struct stat st;
            // Each link is checked as it is met, before the walk goes through it. A target inside
            // the drive is allowed and the link's own path is kept; a target that is missing or
            // outside is refused.
            if (::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                char target[PATH_MAX];
                if (!::realpath(host.c_str(), target) || !InsideFolder(target, driveRoot))
                    Refuse(CFileException::accessDenied, host, "a link leads outside its drive");
            }
        }
    }
    return host;
}

// The drive's folder must be present, but the file need not be. Dropping the first three
// characters removes the "C:\", so a drive's root gives no parts and resolves to the host folder
// itself.
std::string Machine::HostPath(const std::string& windowsPath) const {
    std::string full = FullPath(windowsPath);
    const DriveInfo* drive = Drive(full[0]);
    if (!drive || drive->type == DRIVE_NO_ROOT_DIR)
        Refuse(CFileException::badPath, windowsPath, "no such drive");
    if (!HostIsDirectory(drive->hostFolder)) {
        if (DriveNeedsDisc(drive->type))
            Refuse(CFileException::hardIO, windowsPath, "no disc in the drive");
        Refuse(CFileException::badPath, windowsPath, "the drive's folder is missing");
    }
    return ResolveOnDrive(*drive, SplitComponents(full.substr(3)), full);
}

// The count holds for the whole process, so one living ScopedDiscPressing lifts the protection
// from every CD-ROM drive. A missing drive is not called protected; HostPath refuses it.
bool Machine::IsWriteProtected(const std::string& windowsPath) const {
    const DriveInfo* drive = Drive(FullPath(windowsPath)[0]);
    return drive && drive->type == DRIVE_CDROM && gDiscPressings == 0;
}

// A counter and not a flag, so that with nested objects the protection returns only when the last
// one goes.
ScopedDiscPressing::ScopedDiscPressing() { ++gDiscPressings; }
ScopedDiscPressing::~ScopedDiscPressing() { --gDiscPressings; }

// HostPath runs first, so a missing drive or an absent disc is reported as such before write
// protection is.
std::string Machine::HostPathForChange(const std::string& windowsPath) const {
    std::string host = HostPath(windowsPath);
    if (IsWriteProtected(windowsPath))
        throw CFileException(CFileException::lockViolation, EROFS, FullPath(windowsPath), "the disc is write-protected");
    return host;
}

// True for a link at any step below the drive's folder, even one that stays inside the drive and
// that HostPath accepts. Links above that folder do not count, as its path is already canonical.
bool Machine::PathHasLink(const std::string& windowsPath) const {
    const std::string host = HostPath(windowsPath);
    const DriveInfo* drive = Drive(FullPath(windowsPath)[0]);
    const std::string driveRoot = CanonicalHost(drive->hostFolder);
    // HostPath builds the path from the drive's canonical folder, one component at a time.
    if (host.compare(0, driveRoot.size(), driveRoot) != 0)
        return true;
    std::string walked = driveRoot;
    size_t pos = driveRoot.size();
    // For the drive folder /m/C and the path /m/C/A/B.TXT, the walk tests /m/C/A and then
    // /m/C/A/B.TXT.
    while (pos < host.size()) {
        size_t next = host.find('/', pos + 1);
        if (next == std::string::npos)
            next = host.size();
        walked = host.substr(0, next);
        struct stat st;
        if (::lstat(walked.c_str(), &st) != 0)
            return false; // the rest does not exist yet
        if (S_ISLNK(st.st_mode))
            return true;
        pos = next;
    }
    return false;
}

bool Machine::IsPerUserMachine() const { return mRoot == CanonicalHost(DefaultRoot()); }

// The reverse of HostPath; empty when the path lies on no drive. The first drive in letter order
// that contains the path wins, so when D's folder lies inside C's, a file on D gets a C path.
std::string Machine::WindowsPathOf(const std::string& hostPath) const {
    std::string canonical = CanonicalHost(hostPath);
    for (const DriveInfo& d : Drives()) {
        std::string root = CanonicalHost(d.hostFolder);
        if (!InsideFolder(canonical, root))
            continue;
        std::string windowsPath = std::string(1, d.letter) + ":";
        for (const std::string& hostName : SplitComponents(canonical.substr(root.size()), '/')) {
            std::optional<std::string> name = MachineNameOf(hostName);
            if (!name)
                Refuse(CFileException::badPath, hostPath,
                       "the name \"" + hostName + "\" holds a character the machine's code page (Windows-1252) cannot hold");
            windowsPath += "\\" + *name;
        }
        // A bare "C:" would mean the drive's current folder, so the root gets its backslash.
        return windowsPath.size() == 2 ? windowsPath + "\\" : windowsPath;
    }
    return {};
}

std::string Machine::CurrentDirectory() const {
    const std::string& folder = mCurrentFolders[mCurrentDrive - 'A'];
    return std::string(1, mCurrentDrive) + ":" + folder;
}

// Everything that can refuse comes before the members change, so a failed call leaves the current
// folder as it was. The folder is kept without its letter, as \WINDOWS, in the caller's spelling.
void Machine::SetCurrentDirectory(const std::string& windowsPath) {
    std::string full = FullPath(windowsPath);
    std::string host = HostPath(full);
    if (!HostIsDirectory(host))
        Refuse(CFileException::badPath, windowsPath, "no such folder");
    mCurrentDrive = full[0];
    mCurrentFolders[mCurrentDrive - 'A'] = full.substr(2);
}

// The machine is kept until SetCurrentMachine puts another in the slot. When its constructor
// throws, the slot stays empty and the next call tries again.
Machine& CurrentMachine() {
    std::unique_ptr<Machine>& slot = CurrentSlot();
    if (!slot) {
        // A test run never touches the real per-user machine by accident.
        if (Settings().machineRoot.empty() && Settings().backend == "headless")
            throw CNotSupportedException("no machine for this headless run: use platform::ScopedTestMachine "
                                         "or set TSQ_MACHINE_ROOT");
        std::string root = Settings().machineRoot.empty() ? DefaultRoot() : Settings().machineRoot;
        slot = std::make_unique<Machine>(root);
        // A program started by another one on this machine learns where it was started from.
        if (!Settings().moduleFile.empty())
            slot->SetModuleFileName(Settings().moduleFile);
        if (!Settings().currentDirectory.empty()) {
            try {
                slot->SetCurrentDirectory(Settings().currentDirectory);
            } catch (const CFileException&) {
                // A folder that went away meanwhile: the program starts in the drive's root.
            }
        }
    }
    return *slot;
}

// The caller owns the returned previous machine; dropping it leaves earlier references from
// CurrentMachine dangling. After a null argument, the next CurrentMachine call builds a new one.
std::unique_ptr<Machine> SetCurrentMachine(std::unique_ptr<Machine> machine) {
    return std::exchange(CurrentSlot(), std::move(machine));
}

ScopedTestMachine::ScopedTestMachine() : mRoot(MakeHostTempDirectory("tsq-machine")) {
    auto machine = std::make_unique<Machine>(mRoot);
    // A plain pointer for MountFolder; the slot owns the machine from the next line on.
    mMachine = machine.get();
    mPrevious = SetCurrentMachine(std::move(machine));
}

ScopedTestMachine::~ScopedTestMachine() {
    // The test machine is returned here and destroyed at once, before its folder tree is removed.
    SetCurrentMachine(std::move(mPrevious));
    RemoveHostTree(mRoot);
}

std::string ScopedTestMachine::MountFolder(char letter, UINT type, const std::string& folderName,
                                           std::optional<uint64_t> freeBytes, std::optional<uint64_t> totalBytes,
                                           const std::string& label) {
    DriveInfo d;
    d.letter = letter;
    d.type = type;
    d.hostFolder = mRoot + "/" + folderName;
    d.freeBytes = freeBytes;
    d.totalBytes = totalBytes;
    d.label = label;
    // MountDrive makes no folder for a CD-ROM or removable drive, so it is made here and the drive
    // starts with a disc in it. Removing the returned folder empties the drive.
    MakeHostDirectories(d.hostFolder);
    mMachine->MountDrive(d);
    return d.hostFolder;
}

} // namespace platform

// ---------------------------------------------------------------------------------------------

namespace {

// The drive letter of a root argument ("X:\", "X:", null for the current drive); 0 when bad.
char RootLetter(const char* root) {
    if (!root || !*root)
        return platform::CurrentMachine().CurrentDrive();
    // Only the first two characters count, so C:\WINDOWS gives C as well. root[1] is read only
    // after root[0] proved to be a letter, which keeps the read inside the string.
    if (!std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':')
        return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
}

// Returns the length without the null when the text fits; otherwise writes nothing and returns the
// size needed, null included. C:\WINDOWS has 10 characters, so size 11 returns 10 and size 10
// returns 11.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size) {
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

} // namespace

// Bit 0 stands for A, so drives C and D give 4 + 8 = 12. A CD-ROM drive without a disc is counted
// too.
DWORD GetLogicalDrives() {
    DWORD mask = 0;
    for (const platform::DriveInfo& d : platform::CurrentMachine().Drives())
        if (d.type != DRIVE_NO_ROOT_DIR)
            mask |= 1u << (d.letter - 'A');
    return mask;
}

// The type comes from the table alone, so a CD-ROM drive without a disc still answers DRIVE_CDROM.
UINT GetDriveType(const char* root) {
    char letter = RootLetter(root);
    if (!letter)
        return DRIVE_NO_ROOT_DIR;
    const platform::DriveInfo* d = platform::CurrentMachine().Drive(letter);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                      DWORD* totalClusters) {
    char letter = RootLetter(root);
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    if (!letter || !platform::CurrentMachine().DriveSpace(letter, &freeBytes, &totalBytes))
        return FALSE;
    // A cluster is 64 * 512 = 32768 bytes and counts stop at 65535, so at most 2147450880 bytes,
    // just under 2 GB, can be reported. Larger figures need GetDiskFreeSpaceEx.
    constexpr uint64_t kClusterBytes = 64 * 512;
    constexpr uint64_t kMaxClusters = 65535;
    if (sectorsPerCluster)
        *sectorsPerCluster = 64;
    if (bytesPerSector)
        *bytesPerSector = 512;
    if (freeClusters)
        *freeClusters = static_cast<DWORD>(std::min(freeBytes / kClusterBytes, kMaxClusters));
    if (totalClusters)
        *totalClusters = static_cast<DWORD>(std::min(totalBytes / kClusterBytes, kMaxClusters));
    return TRUE;
}

BOOL GetDiskFreeSpaceEx(const char* root, uint64_t* freeToCaller, uint64_t* totalBytes, uint64_t* totalFree) {
    char letter = RootLetter(root);
    uint64_t freeFigure = 0;
    uint64_t totalFigure = 0;
    if (!letter || !platform::CurrentMachine().DriveSpace(letter, &freeFigure, &totalFigure))
        return FALSE;
    if (freeToCaller)
        *freeToCaller = freeFigure;
    if (totalBytes)
        *totalBytes = totalFigure;
    if (totalFree)
        *totalFree = freeFigure;
    return TRUE;
}

BOOL GetVolumeInformation(const char* root, char* labelBuffer, DWORD labelSize, DWORD* serialNumber, DWORD* maxComponentLength,
                          DWORD* fileSystemFlags, char* fileSystemName, DWORD fileSystemNameSize) {
    char letter = RootLetter(root);
    const platform::DriveInfo* d = letter ? platform::CurrentMachine().Drive(letter) : nullptr;
    // Unlike GetDriveType, this fails for an empty drive.
    if (!d || d->type == DRIVE_NO_ROOT_DIR || !platform::HostIsDirectory(d->hostFolder))
        return FALSE;
    if (labelBuffer && labelSize) {
        // A result above the buffer size means that the label did not fit; the buffer then gets an
        // empty string, and the call still succeeds.
        if (CopyOut(d->label, labelBuffer, labelSize) > labelSize)
            labelBuffer[0] = '\0';
    }
    // Differs by drive letter and stays the same between runs: C has the code 0x43, which gives
    // 0x19960043.
    if (serialNumber)
        *serialNumber = 0x1996'0000u | static_cast<DWORD>(d->letter);
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = 0;
    if (fileSystemName && fileSystemNameSize) {
        const char* fs = d->type == DRIVE_CDROM ? "CDFS" : "FAT";
        if (CopyOut(fs, fileSystemName, fileSystemNameSize) > fileSystemNameSize)
            fileSystemName[0] = '\0';
    }
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer) {
    return CopyOut(platform::CurrentMachine().CurrentDirectory(), buffer, size);
}

BOOL SetCurrentDirectory(const char* path) {
    if (!path)
        return FALSE;
    try {
        platform::CurrentMachine().SetCurrentDirectory(path);
        return TRUE;
    } catch (const CFileException&) {
        return FALSE;
    }
}

UINT GetWindowsDirectory(char* buffer, UINT size) { return CopyOut("C:\\WINDOWS", buffer, size); }

UINT GetSystemDirectory(char* buffer, UINT size) {
    bool nt = platform::CurrentWindowsClass() == platform::WindowsClass::WindowsNT;
    return CopyOut(nt ? "C:\\WINDOWS\\SYSTEM32" : "C:\\WINDOWS\\SYSTEM", buffer, size);
}

DWORD GetModuleFileName(void* /*module*/, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    std::string path = platform::CurrentMachine().ModuleFileName();
    DWORD n = std::min<DWORD>(static_cast<DWORD>(path.size()), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return n;
}
