#pragma once
// The link to the child desktop Nooktop. While Nooktop runs it keeps a swap file "X:\NOOKTOP.SWP"
// in the root of a hard disk with its own folder and the child signed in on it, and it keeps its
// lists of children under its own folder. These calls find a fresh swap file, read the current
// child and the child list, and give each child a folder of its own inside Nooktop's tree, where
// the game keeps the child's INI file, preferences and saved games. Nothing of Nooktop's is ever
// written; only the child folders are created.
//
// Contract
// - Nooktop's files are outside input. Every field is read bounded: names are at most 16 bytes
//   and end at the first zero byte, the folder at most 128. A swap file shorter than its last
//   field is refused. The desktop folder is accepted only when it is absolute, has no ".."
//   component and exists.
// - The layout follows the size of NOOKTOP.EXE in the desktop folder: 256,000 bytes or less the
//   older layout (grown-up folder "GROWNUP", or "GU<n>" with the layout flag; list "PUPILS.INF" of
//   2142-byte records; child folders "PU<id>"), larger the newer one ("GU<n>", "CHILDREN.INF" with
//   a 16-bit count, "CH<id>"). When the program cannot be found (no file of that name there) its
//   size is unknown and the older layout is used: the desktop is not refused for it.
// - Counts are checked against the list file's length: a "CHILDREN.INF" that is too short for its
//   count counts as unreadable (-1, no children).
// - A swap file is fresh while its modification time lies between 30 seconds ago and now; one in
//   the future is stale.
// - Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Seam.h"
#include "platform/base/WinTypes.h"

inline constexpr char kSwapFileName[] = "NOOKTOP.SWP";
inline constexpr char kNooktopProgram[] = "NOOKTOP.EXE";
inline constexpr size_t kChildRecordSize = 34;
inline constexpr size_t kChildNameSize = 16;
inline constexpr size_t kPupilRecordSize = 2142;
inline constexpr size_t kSwapFolderOffset = 0;
inline constexpr size_t kSwapFolderSize = 128;
inline constexpr size_t kSwapLayoutFlagOffset = 138;
inline constexpr size_t kSwapGrownUpNumberOffset = 170;
inline constexpr size_t kSwapCurrentChildOffset = 2247;
inline constexpr size_t kSwapFileMinimumSize = kSwapCurrentChildOffset + kChildRecordSize;
inline constexpr uint64_t kOlderNooktopProgramSize = 256000;
inline constexpr int64_t kSwapFileFreshSeconds = 30;
// The most children a list is read for.
inline constexpr int32_t kMaxNooktopChildren = 65535;

// One child of Nooktop: the same 34 bytes in the swap file and in both list files.
struct TChildRecord {
    std::string firstName;
    std::string secondName;
    uint16_t id = 0;
};

// "first second" as the game names the child; empty when both names are.
std::string ChildName(const TChildRecord& record);

// What the game reads of the swap file.
struct TSwapFileInfo {
    std::string folder; // as stored, a backslash added when it has none at its end
    bool numberedGrownUp = false;
    uint16_t grownUpNumber = 1; // 0 stored counts as 1
    TChildRecord currentChild;
};

// Where a layout keeps its children.
struct TNooktopLayout {
    std::string grownUpFolder; // <desktop folder><GROWNUP or GU<n>>\ .
    std::string listFile;      // <grown-up folder>PUPILS.INF or CHILDREN.INF
    std::string childPrefix;   // "PU" or "CH"
    bool countedList = false;  // CHILDREN.INF: a 16-bit count first
};

// Decoders of the bytes (no files): null or -1 for what they refuse.
TChildRecord DecodeChildRecord(std::span<const uint8_t> bytes); // the first 34 bytes; shorter is zero-padded
std::optional<TSwapFileInfo> DecodeSwapFile(std::span<const uint8_t> bytes);
TNooktopLayout NooktopLayoutFor(const TSwapFileInfo& info, std::optional<uint64_t> programSize);
// The count a list of that length and start holds, or -1.
int32_t DecodeChildCount(std::span<const uint8_t> list, bool counted);
// At most capacity records of the list (and at most its count); null when the list is damaged.
std::optional<std::vector<TChildRecord>> DecodeChildList(std::span<const uint8_t> list, bool counted, int32_t capacity);
// Whether a stored desktop folder may be used: absolute, no "..", an existing folder.
bool IsAcceptableDesktopFolder(const std::string& folder);

// Finds "X:\NOOKTOP.SWP" starting with the current drive on to Z, then from A, each drive once,
// skipping removable, CD-ROM and unknown drives. FALSE with the path empty when none has it.
BOOL FindNooktopSwapFile(std::string& path);
// The swap file when it is fresh; FALSE (path empty) when there is none or it is stale.
BOOL GetRecentNooktopSwapFile(std::string& path);
// Whether the swap file names a desktop the game can use: the file reads, and its folder is
// accepted (absolute, no "..", existing). The roster enters Nooktop mode only then.
BOOL CanUseNooktopSwapFile(const std::string& swapPath);
// The current child's whole name and folder (ending with a backslash; created when missing).
// FALSE when the swap file or its folder is refused or the child folder cannot be made.
BOOL ReadSwapFile(const std::string& swapPath, std::string& childName, std::string& childFolder);
// The number of children in the layout's list file, or -1 when it cannot be read or is damaged.
int32_t ReadChildCount(const std::string& swapPath);
// At most capacity child records of the list into records; FALSE (records empty) when the list
// cannot be read or is damaged.
BOOL ReadChildRecords(const std::string& swapPath, std::vector<TChildRecord>& records, int32_t capacity);
// The folder of a child of the list (ending with a backslash), created when missing.
BOOL GetChildFolder(const std::string& swapPath, const TChildRecord& record, std::string& folder);

// The wall clock the freshness test compares with, in seconds since 1970 (UTC). Null: the
// system's. Returns the previous one.
using TWallClock = std::function<int64_t()>;
TWallClock SetNooktopClock(TWallClock clock);
using ScopedNooktopClock = platform::ScopedSeam<&SetNooktopClock>;
