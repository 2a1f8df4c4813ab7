/*
 * Answers where a file should be installed and installs it, comparing version stamps so that an
 * older or different file does not silently replace an existing one. The two global calls at the
 * end forward to the current VersionFunctions object, which is the built-in one unless a
 * replacement is set. The built-in install writes a temporary copy into the destination folder,
 * compares stamps, clears the destination and then renames the copy. Stamps come from program
 * files with the emulated-executable mark or from small text files, which this code both parses
 * and writes.
 */
#include "platform/machine/Version.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr const char* kLibraryMark = "TSQ-LIBRARY 1";
constexpr size_t kMaxStampBytes = 4096;

std::string VersionLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty folder gives the bare name, and a root such as "C:\" does not get a second backslash.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Compares full paths without regard to case, so a relative and an absolute spelling of one folder
// match. When a path cannot be resolved, the texts are compared as given.
bool SameFolder(const std::string& a, const std::string& b) {
    try {
        return VersionLower(CurrentMachine().FullPath(a)) == VersionLower(CurrentMachine().FullPath(b));
    } catch (const CFileException&) {
        return VersionLower(a) == VersionLower(b);
    }
}

bool ParseNumbers(const std::string& text, uint16_t out[4]) {
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t value = 0;
        size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
            // Checking after each digit keeps the value far from 32-bit overflow however long the
            // digits run; 65535 passes and 65536 fails.
            if (value > 0xFFFF)
                return false;
            ++pos;
        }
        if (pos == start)
            return false;
        out[i] = static_cast<uint16_t>(value);
        if (i < 3 && (pos >= text.size() || text[pos++] != '.'))
            return false;
    }
    return pos == text.size();
}

// Strict by design of its checks: an unknown key, a repeated key, a line without a space or a
// malformed value rejects the whole text. Empty lines and lines starting with '#' are skipped.
// Only the version line is required; without a type line the stamp counts as a DLL, and language
// and code page keep the defaults of VersionStamp.
std::optional<VersionStamp> ParseLibraryStandIn(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines = platform::SplitTextLines(bytes);
    if (lines.empty() || lines[0] != kLibraryMark)
        return std::nullopt;
    VersionStamp stamp;
    stamp.type = VFT_DLL;
    bool seen[4] = {false, false, false, false};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty() || l[0] == '#')
            continue;
        size_t blank = l.find(' ');
        if (blank == std::string::npos)
            return std::nullopt;
        const std::string key = l.substr(0, blank);
        const std::string value = l.substr(blank + 1);
        int slot = key == "version" ? 0 : key == "type" ? 1 : key == "language" ? 2 : key == "codepage" ? 3 : -1;
        if (slot < 0 || seen[slot])
            return std::nullopt;
        seen[slot] = true;
        if (slot == 0) {
            if (!ParseNumbers(value, stamp.version))
                return std::nullopt;
        } else if (slot == 1) {
            if (value == "dll")
                stamp.type = VFT_DLL;
            else if (value == "drv")
                stamp.type = VFT_DRV;
            else if (value == "font")
                stamp.type = VFT_FONT;
            else
                return std::nullopt;
        } else if (slot == 2) {
            // Exactly four hex digits, so "0409" becomes 0x0409. The check also ensures that stoul
            // cannot throw and that the result fits 16 bits.
            if (value.size() != 4 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                return std::nullopt;
            stamp.language = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
        } else {
            // Five digits can still exceed 16 bits, as 99999 does, hence the range check after the
            // conversion.
            if (value.empty() || value.size() > 5 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                return std::nullopt;
            unsigned long page = std::stoul(value);
            if (page > 0xFFFF)
                return std::nullopt;
            stamp.codePage = static_cast<uint16_t>(page);
        }
    }
    if (!seen[0])
        return std::nullopt;
    return stamp;
}

// The length is the buffer's size on entry and the size needed on return, terminator included: a
// text of 6 characters needs 7. Nothing is copied when it does not fit, but the needed size is
// still reported, so a caller can ask with a null buffer first.
bool CopyOut(const std::string& text, char* buffer, UINT* length) {
    const UINT needed = static_cast<UINT>(text.size() + 1);
    if (!buffer || !length || *length < needed) {
        if (length)
            *length = needed;
        return false;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return true;
}

bool Older(const uint16_t a[4], const uint16_t b[4]) {
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

class MachineVersion final : public VersionFunctions {
public:
    DWORD FindFile(DWORD flags, const char* fileName, const char* windowsDir, const char* appDir, char* curDir, UINT* curDirLen,
                   char* destDir, UINT* destDirLen) override {
        const std::string name = fileName ? fileName : "";
        const std::string windows = windowsDir ? windowsDir : "";
        const std::string app = appDir ? appDir : "";
        const bool shared = (flags & VFFF_ISSHAREDFILE) != 0;
        char system[260] = {};
        GetSystemDirectory(system, sizeof system);
        // A shared file belongs in the system folder and is also looked for in the Windows and
        // application folders, in that order. A private file is looked for in the application
        // folder alone.
        const std::string recommended = shared ? std::string(system) : app;
        std::vector<std::string> places = {recommended};
        if (shared) {
            places.push_back(windows);
            places.push_back(app);
        }
        std::string current;
        for (const std::string& place : places) {
            if (!place.empty() && !name.empty() && FileExists(Join(place, name))) {
                current = place;
                break;
            }
        }
        DWORD result = 0;
        if (!current.empty() && !SameFolder(current, recommended))
            result |= VFF_CURNEDEST;
        if (!current.empty() && IsFileInUse(Join(current, name)))
            result |= VFF_FILEINUSE;
        // A file found nowhere gives an empty current folder, which still needs one byte for its
        // terminator.
        bool fits = CopyOut(current, curDir, curDirLen);
        // CopyOut stands before the && so that it runs even when the first text did not fit;
        // otherwise the caller would not learn the second size.
        fits = CopyOut(recommended, destDir, destDirLen) && fits;
        if (!fits)
            result |= VFF_BUFFTOOSMALL;
        return result;
    }

    DWORD InstallFile(DWORD flags, const char* srcFileName, const char* destFileName, const char* srcDir, const char* destDir,
                      const char* curDir, char* tmpFile, UINT* tmpFileLen) override {
        const std::string source = Join(srcDir ? srcDir : "", srcFileName ? srcFileName : "");
        const std::string folder = destDir ? destDir : "";
        const std::string destination = Join(folder, destFileName ? destFileName : "");
        // Without a current folder, the copy to compare with and replace is the one in the
        // destination folder.
        const std::string current = curDir && *curDir ? std::string(curDir) : folder;
        const std::string existing = Join(current, destFileName ? destFileName : "");

        std::vector<uint8_t> bytes;
        try {
            if (!FileExists(source))
                return VIF_CANNOTREADSRC;
            bytes = ReadWholeFile(source);
        } catch (const CFileException&) {
            return VIF_CANNOTREADSRC;
        }

        // The temporary copy in the destination folder.
        if (!FolderExists(folder))
            return VIF_CANNOTCREATE;
        uint64_t freeBytes = 0;
        uint64_t totalBytes = 0;
        try {
            const std::string full = CurrentMachine().FullPath(folder);
            // When the drive's space cannot be told, the install goes on, and a full disk is then
            // reported by the save below.
            if (CurrentMachine().DriveSpace(full[0], &freeBytes, &totalBytes) && freeBytes < bytes.size())
                return VIF_OUTOFSPACE;
        } catch (const CFileException&) {
            return VIF_CANNOTCREATE;
        }
        char temp[260] = {};
        // The temporary file is made in the destination folder itself, so the last step is a
        // rename there and not a second copy of the data.
        if (GetTempFileName(folder.c_str(), "VER", 0, temp) == 0)
            return GetLastError() == ERROR_ACCESS_DENIED ? VIF_ACCESSVIOLATION : VIF_CANNOTCREATE;
        const std::string tempPath = temp;
        try {
            SafeSaveBytes(tempPath, bytes);
        } catch (const CFileException& e) {
            DeleteFile(tempPath.c_str());
            if (e.m_cause == CFileException::diskFull)
                return VIF_OUTOFSPACE;
            return e.m_cause == CFileException::accessDenied ? VIF_ACCESSVIOLATION : VIF_CANNOTCREATE;
        }
        // If there were no backslash, rfind's npos plus 1 would wrap to 0 and the whole text would
        // be kept.
        const std::string tempName = tempPath.substr(tempPath.rfind('\\') + 1);
        // The name is handed over before the checks below because their failures leave the
        // temporary file in place, marked by VIF_TEMPFILE, for the caller to use or delete. If the
        // name does not fit, the caller could not find the file, so it is deleted here.
        if (!CopyOut(tempName, tmpFile, tmpFileLen)) {
            DeleteFile(tempPath.c_str());
            return VIF_BUFFTOOSMALL;
        }

        // Forcing skips only this comparison; the in-use and read-only checks on the destination
        // still apply.
        if (!(flags & VIFF_FORCEINSTALL) && FileExists(existing)) {
            std::optional<VersionStamp> theirs;
            std::optional<VersionStamp> ours;
            try {
                theirs = ReadVersionStamp(existing);
                ours = ReadVersionStamp(tempPath);
            } catch (const CFileException&) {
                return VIF_CANNOTREADDST | VIF_TEMPFILE;
            }
            DWORD mismatch = 0;
            // Differences are gathered so that the caller sees all of them at once. If either file
            // has no stamp there is nothing to compare, and the install proceeds.
            if (theirs && ours) {
                if (Older(ours->version, theirs->version))
                    mismatch |= VIF_SRCOLD;
                if (ours->type != theirs->type)
                    mismatch |= VIF_DIFFTYPE;
                if (ours->language != theirs->language)
                    mismatch |= VIF_DIFFLANG;
                if (ours->codePage != theirs->codePage)
                    mismatch |= VIF_DIFFCODEPG;
            }
            if (mismatch)
                return mismatch | VIF_MISMATCH | VIF_TEMPFILE;
        }

        if (FileExists(destination)) {
            if (IsFileInUse(destination))
                return VIF_FILEINUSE | VIF_TEMPFILE;
            if (GetFileAttributes(destination.c_str()) & FILE_ATTRIBUTE_READONLY)
                return VIF_WRITEPROT | VIF_TEMPFILE;
            // The old file has to go first because MoveFile does not replace an existing one. The
            // error code is read right after the failed call, before another call can change it.
            if (!DeleteFile(destination.c_str()))
                return (GetLastError() == ERROR_SHARING_VIOLATION ? VIF_SHARINGVIOLATION : VIF_CANNOTDELETE) | VIF_TEMPFILE;
        }
        if (!MoveFile(tempPath.c_str(), destination.c_str()))
            return (GetLastError() == ERROR_SHARING_VIOLATION ? VIF_SHARINGVIOLATION : VIF_CANNOTRENAME) | VIF_TEMPFILE;

        // Removes the old copy when it lay in another folder, and only once the new file is in
        // place. The attributes are reset first because a read-only file cannot be deleted. A
        // failure here carries no VIF_TEMPFILE, since the temporary file has already been renamed.
        if (!(flags & VIFF_DONTDELETEOLD) && !SameFolder(current, folder) && FileExists(existing)) {
            SetFileAttributes(existing.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFile(existing.c_str()))
                return VIF_CANNOTDELETECUR;
        }
        return 0;
    }
};

MachineVersion gMachineVersion;
// Null means the built-in functions. The pointer is not owned, so a replacement must outlive its
// use here.
VersionFunctions* gVersion = nullptr;

VersionFunctions& Current() { return gVersion ? *gVersion : gMachineVersion; }

} // namespace

// Gives nothing for a file without a usable stamp, but lets CFileException through when the file
// cannot be opened or read; InstallFile relies on that difference.
std::optional<VersionStamp> ReadVersionStamp(const std::string& windowsPath) {
    CFile file(windowsPath.c_str(), CFile::modeRead);
    // One byte beyond the limit is asked for so that a longer file shows itself: 4096 bytes are
    // parsed, 4097 are not.
    std::vector<uint8_t> bytes(kMaxStampBytes + 1);
    bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    if (bytes.size() > kMaxStampBytes)
        return std::nullopt; // stamped files are small; anything longer is data
    if (HasEmulatedExecutableMark(bytes)) {
        try {
            EmulatedExecutable exe = ParseEmulatedExecutable(bytes, windowsPath);
            VersionStamp stamp;
            std::memcpy(stamp.version, exe.version, sizeof stamp.version);
            stamp.type = VFT_APP;
            return stamp;
        } catch (const CFileException&) {
            return std::nullopt; // a damaged program file carries no stamp
        }
    }
    return ParseLibraryStandIn(bytes);
}

// Writes the form that ParseLibraryStandIn reads back. Any type other than driver or font is
// written as "dll", so a VFT_APP stamp returns as VFT_DLL.
void WriteLibraryStandIn(const std::string& windowsPath, const VersionStamp& stamp) {
    const char* type = stamp.type == VFT_DRV ? "drv" : stamp.type == VFT_FONT ? "font" : "dll";
    char text[256];
    // With 16-bit values the longest text is 90 characters, well within the buffer. The %04X pads
    // the language to the four digits the parser insists on.
    std::snprintf(text, sizeof text, "%s\r\nversion %u.%u.%u.%u\r\ntype %s\r\nlanguage %04X\r\ncodepage %u\r\n", kLibraryMark,
                  stamp.version[0], stamp.version[1], stamp.version[2], stamp.version[3], type, stamp.language, stamp.codePage);
    SafeSaveBytes(windowsPath, std::vector<uint8_t>(text, text + std::strlen(text)));
}

// Gives the built-in functions even while a replacement is set.
VersionFunctions& MachineVersionFunctions() { return gMachineVersion; }

// Returns the previous pointer, null if the built-in functions were in use; passing it back later
// restores that state.
VersionFunctions* SetVersionFunctions(VersionFunctions* functions) {
    VersionFunctions* previous = gVersion;
    gVersion = functions;
    return previous;
}

} // namespace platform

DWORD VerFindFile(DWORD flags, const char* fileName, const char* windowsDir, const char* appDir, char* curDir, UINT* curDirLen,
                  char* destDir, UINT* destDirLen) {
    return platform::Current().FindFile(flags, fileName, windowsDir, appDir, curDir, curDirLen, destDir, destDirLen);
}

DWORD VerInstallFile(DWORD flags, const char* srcFileName, const char* destFileName, const char* srcDir, const char* destDir,
                     const char* curDir, char* tmpFile, UINT* tmpFileLen) {
    return platform::Current().InstallFile(flags, srcFileName, destFileName, srcDir, destDir, curDir, tmpFile, tmpFileLen);
}
