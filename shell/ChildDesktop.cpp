/*
 * Finds another program's swap file on the machine's drives and reads from it the current child,
 * the list of children and the place of their folders. The functions that take a swap file path
 * begin with OpenDesktop, which decodes the file, checks the folder it names and chooses one of
 * two disk layouts. From there ReadList and the decoders produce the count or the records, while
 * MakeChildFolder produces a folder. The decoders work on bytes alone and touch no disk. Apart
 * from the replaceable clock nothing is kept between calls, so a later call sees the files as they
 * are then.
 */
#include "shell/ChildDesktop.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"
#include "shell/FileUtilities.h"

namespace {

// A static inside the function is made at first use, whatever the order in which other statics are
// initialised. While it is empty, Now uses the system time.
TWallClock& WallClock() {
    static TWallClock clock;
    return clock;
}

int64_t Now() {
    if (WallClock())
        return WallClock()();
    return static_cast<int64_t>(std::time(nullptr));
}

// No error boxes for drives without a disc while Nooktop's files are looked at.
class TQuietErrors {
public:
    // SetErrorMode replaces the mode and returns the former one, which the destructor restores.
    // Copying is barred because a copy would restore it a second time.
    TQuietErrors() : mPrevious(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~TQuietErrors() { SetErrorMode(mPrevious); }
    TQuietErrors(const TQuietErrors&) = delete;
    TQuietErrors& operator=(const TQuietErrors&) = delete;

private:
    UINT mPrevious;
};

// A zero-terminated text in a fixed field: up to the first zero byte or the field's end.
std::string FieldText(std::span<const uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), end);
}

// An empty path, one that is too long and a missing file all give null; a folder gives a status,
// so callers that need a file also ask IsFile.
std::optional<CFileStatus> StatusOf(const std::string& path) {
    CFileStatus status;
    if (path.empty() || path.size() > kMaxPathLength || !CFile::GetStatus(path.c_str(), status))
        return std::nullopt;
    return status;
}

bool IsFile(const CFileStatus& status) { return (status.m_attribute & FILE_ATTRIBUTE_DIRECTORY) == 0; }

// At most maxBytes from the start of the file, or null when it cannot be read.
std::optional<std::vector<uint8_t>> ReadStart(const std::string& path, uint64_t maxBytes) {
    if (path.empty() || path.size() > kMaxPathLength)
        return std::nullopt;
    try {
        CFile file;
        // Denies nothing to other programs, so the file can be read while its owner has it open
        // for writing, unless the owner itself denies reading.
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone))
            return std::nullopt;
        // A file shorter than maxBytes gives fewer bytes and is no failure, and an empty one gives
        // an empty vector. The decoders therefore check the size themselves.
        const uint64_t length = std::min<uint64_t>(file.GetLength(), maxBytes);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if (length > 0)
            file.ReadAll(bytes.data(), static_cast<UINT>(length));
        file.Close();
        return bytes;
    } catch (const CException&) {
        return std::nullopt;
    }
}

struct TDesktop {
    TSwapFileInfo info;
    TNooktopLayout layout;
};

// The swap file read and checked, with its layout; null when any of it is refused.
std::optional<TDesktop> OpenDesktop(const std::string& swapPath) {
    const auto bytes = ReadStart(swapPath, kSwapFileMinimumSize);
    if (!bytes)
        return std::nullopt;
    auto info = DecodeSwapFile(*bytes);
    // The folder name comes out of a file, so it is checked before any path is built from it.
    if (!info || !IsAcceptableDesktopFolder(info->folder))
        return std::nullopt;
    // Without the program its size is unknown, and the layout the older one.
    std::optional<uint64_t> programSize;
    if (const auto status = StatusOf(info->folder + kNooktopProgram); status && IsFile(*status))
        programSize = status->m_size;
    TDesktop desktop{*info, NooktopLayoutFor(*info, programSize)};
    return desktop;
}

// The child's folder in the layout, made when missing (only the child's own level: Nooktop's
// grown-up folder must be there already). Empty when it cannot be had.
std::string MakeChildFolder(const TNooktopLayout& layout, const TChildRecord& record) {
    // The id is written in decimal without padding: a grown-up folder of C:\X\GU1\, the prefix CH
    // and the id 7 give C:\X\GU1\CH7\.
    const std::string folder = layout.grownUpFolder + layout.childPrefix + std::to_string(unsigned(record.id)) + "\\";
    if (folder.size() > kMaxPathLength)
        return {};
    // The result of CreateDirectory is not looked at; the second FolderExists decides, so a folder
    // that appeared in the meantime counts too. The name is passed without its closing backslash.
    if (!FolderExists(folder))
        CreateDirectory(folder.substr(0, folder.size() - 1).c_str(), nullptr);
    return FolderExists(folder) ? folder : std::string();
}

// The list file's bytes needed for capacity records (all of a PUPILS.INF up to that).
std::optional<std::vector<uint8_t>> ReadList(const TNooktopLayout& layout, int32_t capacity) {
    const uint64_t records = static_cast<uint64_t>(std::clamp(capacity, 0, kMaxNooktopChildren));
    // The extra 2 bytes are the count at the head of a counted list; the other kind starts with
    // its first record.
    const uint64_t wanted = layout.countedList ? 2 + records * kChildRecordSize : records * kPupilRecordSize;
    return ReadStart(layout.listFile, wanted);
}

} // namespace

// Returns the clock that was set before, so a caller can put it back. An empty clock brings back
// the system time.
TWallClock SetNooktopClock(TWallClock clock) {
    TWallClock previous = std::move(WallClock());
    WallClock() = std::move(clock);
    return previous;
}

// Empty only when both names are; with one of them missing the separating space stays.
std::string ChildName(const TChildRecord& record) {
    if (record.firstName.empty() && record.secondName.empty())
        return {};
    return record.firstName + " " + record.secondName;
}

TChildRecord DecodeChildRecord(std::span<const uint8_t> bytes) {
    // The zeroed copy lets short input decode as empty names and id 0 instead of reading past its
    // end.
    uint8_t raw[kChildRecordSize] = {};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kChildRecordSize), raw);
    TChildRecord record;
    record.firstName = FieldText(std::span<const uint8_t>(raw, kChildNameSize));
    record.secondName = FieldText(std::span<const uint8_t>(raw + kChildNameSize, kChildNameSize));
    // Low byte first: 0x2C followed by 0x01 is 300.
    record.id = static_cast<uint16_t>(raw[32] | (raw[33] << 8));
    return record;
}

std::optional<TSwapFileInfo> DecodeSwapFile(std::span<const uint8_t> bytes) {
    // The offsets below are used without further checks, so this minimum size has to reach past
    // each of them.
    if (bytes.size() < kSwapFileMinimumSize)
        return std::nullopt;
    platform::ByteReader reader(bytes, kSwapFileName);
    TSwapFileInfo info;
    info.folder = FieldText(bytes.subspan(kSwapFolderOffset, kSwapFolderSize));
    // Later paths are made by plain joining, so the folder must end in a backslash. An empty one
    // stays empty, and IsAcceptableDesktopFolder then refuses it.
    if (!info.folder.empty() && info.folder.back() != '\\')
        info.folder += '\\';
    info.numberedGrownUp = bytes[kSwapLayoutFlagOffset] != 0;
    reader.Seek(kSwapGrownUpNumberOffset);
    info.grownUpNumber = reader.U16LE();
    // A number of 0 counts as 1, so the folder becomes GU1 and never GU0.
    if (info.grownUpNumber == 0)
        info.grownUpNumber = 1;
    info.currentChild = DecodeChildRecord(bytes.subspan(kSwapCurrentChildOffset, kChildRecordSize));
    return info;
}

// With grown-up number 2 the newer layout gives GU2\CHILDREN.INF and CH folders. The older one
// gives GU2\PUPILS.INF when the swap file's flag is set, else GROWNUP\PUPILS.INF, with PU folders
// in both cases. A program of exactly kOlderNooktopProgramSize is still the older one.
TNooktopLayout NooktopLayoutFor(const TSwapFileInfo& info, std::optional<uint64_t> programSize) {
    const bool newer = programSize && *programSize > kOlderNooktopProgramSize;
    const std::string numbered = "GU" + std::to_string(unsigned(info.grownUpNumber));
    TNooktopLayout layout;
    if (newer) {
        layout.grownUpFolder = info.folder + numbered + "\\";
        layout.listFile = layout.grownUpFolder + "CHILDREN.INF";
        layout.childPrefix = "CH";
        layout.countedList = true;
    } else {
        layout.grownUpFolder = info.folder + (info.numberedGrownUp ? numbered : std::string("GROWNUP")) + "\\";
        layout.listFile = layout.grownUpFolder + "PUPILS.INF";
        layout.childPrefix = "PU";
        layout.countedList = false;
    }
    return layout;
}

int32_t DecodeChildCount(std::span<const uint8_t> list, bool counted) {
    // Without a stored count the file's size gives it; an incomplete record at the end is dropped
    // by the division.
    if (!counted)
        return static_cast<int32_t>(std::min<size_t>(list.size() / kPupilRecordSize, size_t(kMaxNooktopChildren)));
    if (list.size() < 2)
        return -1;
    const int32_t count = list[0] | (list[1] << 8);
    // ReadChildCount passes at most kMaxNooktopChildren records, so a stored count above that
    // limit fails here as well.
    if (2 + size_t(count) * kChildRecordSize > list.size())
        return -1; // a count past its records: the list is damaged
    return count;
}

std::optional<std::vector<TChildRecord>> DecodeChildList(std::span<const uint8_t> list, bool counted, int32_t capacity) {
    std::vector<TChildRecord> records;
    const size_t stride = counted ? kChildRecordSize : kPupilRecordSize;
    size_t available;
    size_t start = 0;
    if (counted) {
        if (list.size() < 2)
            return std::nullopt;
        available = size_t(list[0] | (list[1] << 8));
        start = 2;
    } else {
        available = list.size() / kPupilRecordSize;
    }
    // A list longer than the capacity is no error: 12 records with a capacity of 5 give the first
    // 5, and only the bytes of those 5 have to be present. That matches what ReadList fetches for
    // the same capacity.
    const size_t wanted = std::min(available, size_t(std::clamp(capacity, 0, kMaxNooktopChildren)));
    if (start + wanted * stride > list.size())
        return std::nullopt; // the list ends before the records it promises
    records.reserve(wanted);
    // Both kinds of record are decoded from the start of their stride as a child record, so
    // kPupilRecordSize must not be smaller than kChildRecordSize, or the last subspan would pass
    // the end.
    for (size_t i = 0; i < wanted; ++i)
        records.push_back(DecodeChildRecord(list.subspan(start + i * stride, kChildRecordSize)));
    return records;
}

bool IsAcceptableDesktopFolder(const std::string& folder) {
    if (folder.size() < 3 || folder.size() > kMaxPathLength)
        return false;
    // Only a full path with a drive letter passes; relative and network share paths are refused.
    // The cast is needed because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(folder[0])) || folder[1] != ':' || (folder[2] != '\\' && folder[2] != '/'))
        return false;
    // No ".." component anywhere.
    size_t begin = 3;
    while (begin <= folder.size()) {
        size_t end = folder.find_first_of("\\/", begin);
        if (end == std::string::npos)
            end = folder.size();
        // Compares whole components: C:\A\..\B is refused, while C:\A..B is accepted.
        if (folder.compare(begin, end - begin, "..") == 0)
            return false;
        begin = end + 1;
    }
    return FolderExists(folder);
}

BOOL FindNooktopSwapFile(std::string& path) {
    path.clear();
    TQuietErrors quiet;
    char current[kMaxPathLength + 4] = {};
    GetCurrentDirectory(sizeof current, current);
    // The search begins at the current drive and wraps round: from D it runs D to Z, then A to C.
    // When the current folder has no drive letter, as on a network share, it begins at C.
    int start =
        std::isalpha(static_cast<unsigned char>(current[0])) ? std::toupper(static_cast<unsigned char>(current[0])) - 'A' : 2;
    for (int i = 0; i < 26; ++i) {
        const char letter = static_cast<char>('A' + (start + i) % 26);
        const std::string root = std::string(1, letter) + ":\\";
        const UINT type = GetDriveType(root.c_str());
        // Fixed, network and RAM drives remain.
        if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM || type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
            continue;
        const std::string candidate = root + kSwapFileName;
        const DWORD attributes = GetFileAttributes(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            path = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

// Only the first file the search meets is tested for its age; a stale one ends the call without a
// look at later drives.
BOOL GetRecentNooktopSwapFile(std::string& path) {
    path.clear();
    std::string found;
    if (!FindNooktopSwapFile(found))
        return FALSE;
    // The search's own TQuietErrors ended with its return, so reading the status needs another.
    TQuietErrors quiet;
    const auto status = StatusOf(found);
    if (!status)
        return FALSE;
    // With a limit of 30 seconds, a file written at 1000 is fresh up to 1030 and stale from 1031.
    const int64_t now = Now();
    // Stale when last written more than 30 seconds ago, or written "later" than now.
    if (status->m_mtime + kSwapFileFreshSeconds < now || status->m_mtime > now)
        return FALSE;
    path = found;
    return TRUE;
}

// Makes the same checks as the reading functions but creates no folder and does not look at the
// list file.
BOOL CanUseNooktopSwapFile(const std::string& swapPath) {
    TQuietErrors quiet;
    return OpenDesktop(swapPath) ? TRUE : FALSE;
}

BOOL ReadSwapFile(const std::string& swapPath, std::string& childName, std::string& childFolder) {
    childName.clear();
    childFolder.clear();
    TQuietErrors quiet;
    const auto desktop = OpenDesktop(swapPath);
    if (!desktop)
        return FALSE;
    // May create the child's folder on disk. It comes before the outputs are set, so a caller gets
    // both name and folder or two empty strings.
    const std::string folder = MakeChildFolder(desktop->layout, desktop->info.currentChild);
    if (folder.empty())
        return FALSE;
    childName = ChildName(desktop->info.currentChild);
    childFolder = folder;
    return TRUE;
}

// An empty list gives 0, while -1 means that the swap file or the list could not be used.
int32_t ReadChildCount(const std::string& swapPath) {
    TQuietErrors quiet;
    const auto desktop = OpenDesktop(swapPath);
    if (!desktop)
        return -1;
    // Asks for the largest list, because DecodeChildCount accepts a count only when the bytes of
    // all its records are there.
    const auto list = ReadList(desktop->layout, kMaxNooktopChildren);
    const int32_t count = list ? DecodeChildCount(*list, desktop->layout.countedList) : -1;
    if (count < 0)
        platform::DebugPrint("Error reading number of kids in list");
    return count;
}

BOOL ReadChildRecords(const std::string& swapPath, std::vector<TChildRecord>& records, int32_t capacity) {
    records.clear();
    TQuietErrors quiet;
    const auto desktop = OpenDesktop(swapPath);
    if (!desktop)
        return FALSE;
    const auto list = ReadList(desktop->layout, capacity);
    auto decoded = list ? DecodeChildList(*list, desktop->layout.countedList, capacity) : std::nullopt;
    if (!decoded) {
        platform::DebugPrint("Error reading kid's names");
        return FALSE;
    }
    // Handed over only after the whole list has decoded, so a failure leaves the caller's vector
    // empty and not partly filled.
    records = std::move(*decoded);
    return TRUE;
}

// Only the record's id matters for the path, and a missing folder is created, so even asking for
// it can change the disk.
BOOL GetChildFolder(const std::string& swapPath, const TChildRecord& record, std::string& folder) {
    folder.clear();
    TQuietErrors quiet;
    const auto desktop = OpenDesktop(swapPath);
    if (!desktop)
        return FALSE;
    folder = MakeChildFolder(desktop->layout, record);
    return folder.empty() ? FALSE : TRUE;
}
