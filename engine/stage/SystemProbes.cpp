/*
 * Answers questions about the machine from two sources: the version word, the version record and
 * the processor facts are read once into three globals, while memory, disk and drive figures are
 * read afresh at each call. The probes fill the globals themselves, so callers may ask in any
 * order. Figures are worked out by the 64-bit functions, and the 32-bit ones call them and clamp
 * the result. Wave, DirectSound and video questions go through Media(), and the trial allocation
 * through BlockAllocator(); both fall back to a built-in when nothing is installed.
 */
#include "engine/stage/SystemProbes.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

DWORD gVersionWord = 0;
SYSTEM_INFO gSystemInfo;
OSVERSIONINFO gVersionInfo;

namespace {

// Set once the globals are filled. Resetting clears only this flag, so the globals keep their old
// values until the next probe refills them.
bool gInitialised = false;

// 5 GB (5368709120) becomes 0xFFFFFFFF, where a plain cast would wrap it to 1 GB.
DWORD Saturate(uint64_t value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(value); }

// Text beyond 255 characters is cut off by snprintf. The arguments pass through C varargs, so a
// std::string must be given as c_str().
std::string Format(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The layer's own audio and video: one wave output device and the video player, until the sound
// layer installs a probe over its devices.
class TBuiltInMediaProbe final : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return 1; }
    // With a device count of 1 only id 0 is accepted; for other ids caps stays untouched. The
    // version reads as 1.0, major in the high word.
    UINT WaveOutCaps(UINT deviceId, TWaveOutCapsInfo& caps) override {
        if (deviceId >= WaveOutDeviceCount())
            return kMMSysErrBadDeviceId;
        caps.productName = "Tessary Wave Output";
        caps.driverVersion = 0x00010000;
        return kMMSysErrNoError;
    }
    bool DirectSoundAvailable() override { return true; }
    // Matches the whole string exactly, so it must stay the same as the command
    // DescribeVideoForWindows sends.
    bool MciCommand(const std::string& command, std::string& reply) override {
        if (command == "capability avivideo can play wait") {
            reply = "true";
            return true;
        }
        return false;
    }
};

TBuiltInMediaProbe gBuiltInMedia;
TMediaProbe* gInstalledMedia = nullptr;

// Looked up at every use, so a newly installed probe takes effect at the next question.
TMediaProbe& Media() { return gInstalledMedia ? *gInstalledMedia : gBuiltInMedia; }

// Must not throw: CanAllocate takes a null block as the sign that memory has run out.
void* HeapBlock(size_t bytes) { return ::operator new(bytes, std::nothrow); }
void FreeHeapBlock(void* block) { ::operator delete(block); }
TProbeBlockAllocator gBlockAllocator;

// Uses the installed calls only as a pair. With one of them missing, both come from the heap, so a
// block is not freed by a different allocator than the one that made it.
TProbeBlockAllocator BlockAllocator() {
    return gBlockAllocator.alloc && gBlockAllocator.release ? gBlockAllocator : TProbeBlockAllocator{HeapBlock, FreeHeapBlock};
}

struct MemoryReading {
    uint64_t totalPhys, availPhys, totalPage, availPage;
    DWORD load;
};

// A failed reading gives zeros throughout, which the memory probes pass on as figures of 0.
MemoryReading ReadMemory() {
    MEMORYSTATUSEX status;
    if (!GlobalMemoryStatusEx(&status))
        return {};
    return {status.ullTotalPhys, status.ullAvailPhys, status.ullTotalPageFile, status.ullAvailPageFile, status.dwMemoryLoad};
}

// 'C' gives "C:\". Letter 0 gives no root, which the callers turn into a null pointer to ask about
// the current drive.
std::string RootOf(char letter) {
    if (letter == 0)
        return {};
    return std::string(1, letter) + ":\\";
}

} // namespace

void InitSystemInfo() {
    if (gInitialised)
        return;
    gVersionWord = GetVersion();
    GetSystemInfo(&gSystemInfo);
    gVersionInfo = OSVERSIONINFO{};
    // GetVersionEx expects the size field to be set before the call.
    gVersionInfo.dwOSVersionInfoSize = 148;
    if (!GetVersionEx(&gVersionInfo))
        gVersionInfo.dwOSVersionInfoSize = 0; // marks the record as empty
    gInitialised = true;
}

void ResetSystemProbes() { gInitialised = false; }

// GetVersion keeps the platform flag in bit 31, the major version in the low byte and the minor in
// the next. 0x80000A03 is thus 3.10 with the flag set, which IsWin32s accepts; 0x80000004 is 4.0,
// which IsWindows95 accepts.
bool IsWindowsNT() {
    InitSystemInfo();
    return (gVersionWord & 0x80000000u) == 0;
}

bool IsWin32s() {
    InitSystemInfo();
    return (gVersionWord & 0x80000000u) != 0 && (gVersionWord & 0xFF) < 4;
}

bool IsWindows95() {
    InitSystemInfo();
    return (gVersionWord & 0x80000000u) != 0 && (gVersionWord & 0xFF) >= 4;
}

uint64_t QueryMemory64(int kind) {
    InitSystemInfo();
    const MemoryReading m = ReadMemory();
    switch (kind) {
    case 0: return m.totalPhys + m.totalPage;
    case 1: return m.availPhys + m.availPage;
    case 2: return m.load;
    case 3: return m.totalPhys;
    case 4: return m.availPhys;
    case 5: return m.totalPage;
    case 6: return m.availPage;
    default: return 0;
    }
}

DWORD QueryMemory(int kind) { return Saturate(QueryMemory64(kind)); }

void GetMemoryFigures64(uint64_t* total, uint64_t* available, DWORD* load, uint64_t* totalPhysical, uint64_t* availablePhysical,
                        uint64_t* totalPageFile, uint64_t* availablePageFile) {
    InitSystemInfo();
    const MemoryReading m = ReadMemory();
    if (total)
        *total = m.totalPhys + m.totalPage;
    if (available)
        *available = m.availPhys + m.availPage;
    if (load)
        *load = m.load;
    if (totalPhysical)
        *totalPhysical = m.totalPhys;
    if (availablePhysical)
        *availablePhysical = m.availPhys;
    if (totalPageFile)
        *totalPageFile = m.totalPage;
    if (availablePageFile)
        *availablePageFile = m.availPage;
}

// The load is a DWORD already, so it travels outside the array. The order of figures must match
// that of outputs: index 2 is total physical memory, not the load.
void GetMemoryFigures(DWORD* total, DWORD* available, DWORD* load, DWORD* totalPhysical, DWORD* availablePhysical,
                      DWORD* totalPageFile, DWORD* availablePageFile) {
    uint64_t figures[6];
    DWORD loadFigure = 0;
    GetMemoryFigures64(&figures[0], &figures[1], &loadFigure, &figures[2], &figures[3], &figures[4], &figures[5]);
    DWORD* outputs[6] = {total, available, totalPhysical, availablePhysical, totalPageFile, availablePageFile};
    for (int i = 0; i < 6; ++i)
        if (outputs[i])
            *outputs[i] = Saturate(figures[i]);
    if (load)
        *load = loadFigure;
}

TProbeBlockAllocator SetProbeBlockAllocator(TProbeBlockAllocator allocator) { return std::exchange(gBlockAllocator, allocator); }

// Off Win32s the request must be strictly below the available sum. On Win32s, 1 MB makes the loop
// aim for 3 MB, that is six blocks, but two blocks are enough for a yes. Thirty blocks make 15 MB,
// so a larger request is answered by whether the loop got that far.
int CanAllocate(uint64_t bytes) {
    if (!IsWin32s())
        return bytes < QueryMemory64(1) ? 1 : 0;
    constexpr uint64_t kBlock = 524288;
    constexpr int kMaxBlocks = 30;
    // Copied once, so the blocks are released by the same pair that allocated them.
    const TProbeBlockAllocator allocator = BlockAllocator();
    std::vector<void*> blocks;
    uint64_t total = 0;
    int asked = 0;
    while (total < bytes + 2097152 && asked < kMaxBlocks) {
        ++asked;
        void* block = allocator.alloc(kBlock);
        if (!block)
            break;
        blocks.push_back(block);
        total += kBlock;
    }
    const int answer = (total >= bytes || asked == kMaxBlocks) ? 1 : 0;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        allocator.release(*it);
    return answer;
}

int IsDirectSoundPresent() {
    if (!IsWindows95())
        return 0;
    return Media().DirectSoundAvailable() ? 1 : 0;
}

// The mapper's -1 is tested before the range check, and negative ids before the cast, which would
// turn them into huge unsigned values.
int IsWaveDeviceValid(int deviceId) {
    InitSystemInfo();
    if (deviceId == -1)
        return 1;
    if (deviceId < 0 || UINT(deviceId) >= Media().WaveOutDeviceCount())
        return 0;
    TWaveOutCapsInfo caps;
    return Media().WaveOutCaps(UINT(deviceId), caps) == kMMSysErrNoError ? 1 : 0;
}

int GetDriveSpace64(char letter, uint64_t* freeBytes, uint64_t* totalBytes) {
    InitSystemInfo();
    const std::string root = RootOf(letter);
    uint64_t freeToCaller = 0, total = 0, totalFree = 0;
    if (!GetDiskFreeSpaceEx(root.empty() ? nullptr : root.c_str(), &freeToCaller, &total, &totalFree))
        return 0;
    // Reports the free bytes of the whole volume, not the share open to the caller, which a quota
    // may lower. On failure the outputs are left untouched.
    if (freeBytes)
        *freeBytes = totalFree;
    if (totalBytes)
        *totalBytes = total;
    return 1;
}

int GetDriveSpace(char letter, DWORD* freeBytes, DWORD* totalBytes) {
    uint64_t freeFigure = 0, totalFigure = 0;
    if (!GetDriveSpace64(letter, &freeFigure, &totalFigure))
        return 0;
    if (freeBytes)
        *freeBytes = Saturate(freeFigure);
    if (totalBytes)
        *totalBytes = Saturate(totalFigure);
    return 1;
}

// Bit 0 of the drive mask is A, so a mask of 0xD lists "ACD". Type 5 with match 0 lists every
// drive but the CD-ROMs.
int ListDriveLetters(std::string& out, UINT driveType, int match) {
    InitSystemInfo();
    out.clear();
    try {
        const DWORD drives = GetLogicalDrives();
        for (int i = 0; i < 26; ++i) {
            if (!(drives & (1u << i)))
                continue;
            const char letter = char('A' + i);
            if (driveType != 0) {
                const std::string root = RootOf(letter);
                const bool same = GetDriveType(root.c_str()) == driveType;
                // Any nonzero match counts as 1, so the comparison holds for callers that pass
                // other true values.
                if (int(same) != (match ? 1 : 0))
                    continue;
            }
            out += letter;
        }
    } catch (...) {
        // answer from the letters listed so far
    }
    return out.empty() ? 0 : 1;
}

std::string DescribeCpu() {
    InitSystemInfo();
    switch (gSystemInfo.dwProcessorType) {
    case 386: return "386";
    case 486: return "486";
    case 586: return "Pentium";
    case 686: return "686";
    default: return "Unknown";
    }
}

// Version word 0x80000004 with build number 0x040003B6 gives "v4.0, build #950", since 0x3B6 is
// 950. On Win32s, or when the version record is empty, the build is left out.
std::string DescribeWindowsVersion() {
    InitSystemInfo();
    const bool nt = IsWindowsNT();
    std::string text = Format("%sv%d.%d", nt ? "NT " : "", int(gVersionWord & 0xFF), int((gVersionWord >> 8) & 0xFF));
    if (nt || IsWindows95()) {
        const DWORD build = gVersionInfo.dwOSVersionInfoSize ? gVersionInfo.dwBuildNumber : 0;
        // Windows 95 keeps the version in the high word, so only the low word is shown there.
        if (build != 0)
            text += Format(", build #%u", unsigned(nt ? build : build & 0xFFFF));
    }
    return text;
}

std::string DescribeScreenSize() {
    InitSystemInfo();
    return Format("%d x %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// Takes the numbers from the version record, not from the version word that DescribeWindowsVersion
// prints.
std::string DescribeWin32sVersion() {
    InitSystemInfo();
    if (!IsWin32s())
        return "Not applicable";
    if (gVersionInfo.dwOSVersionInfoSize == 0)
        return "Not detected";
    return Format("v%d.%d, build #%d", int(gVersionInfo.dwMajorVersion), int(gVersionInfo.dwMinorVersion),
                  int(gVersionInfo.dwBuildNumber));
}

// Asks about device 0 only. A driver version of 0x00010000 prints as v1.0.
std::string DescribeWaveDriver() {
    InitSystemInfo();
    TWaveOutCapsInfo caps;
    const UINT result = Media().WaveOutCaps(0, caps);
    switch (result) {
    case kMMSysErrNoError:
        return Format("%s v%d.%d", caps.productName.c_str(), int(caps.driverVersion >> 16), int(caps.driverVersion & 0xFFFF));
    case kMMSysErrBadDeviceId: return "Unable to specify a device driver";
    case kMMSysErrNoMem: return "Not enough memory to find out";
    default: return "Unable to locate a device driver"; // no driver, or any other failure
    }
}

std::string DescribeVideoForWindows() {
    InitSystemInfo();
    std::string reply;
    if (!Media().MciCommand("capability avivideo can play wait", reply))
        return "Not detected";
    // The cut can only shorten the reply. The test after it looks at the first letter alone and is
    // case-sensitive; an empty reply means not supported.
    reply.resize(std::min<size_t>(reply.size(), 31)); // the reply buffer holds 32 characters
    return !reply.empty() && reply[0] == 't' ? "Microsoft Video for Windows" : "Not supported";
}

std::string DescribeDriveType(char letter, UINT* type) {
    InitSystemInfo();
    const std::string root = RootOf(letter);
    const UINT kind = GetDriveType(root.empty() ? nullptr : root.c_str());
    // The raw type is stored even when the text is "Invalid" or "Undefined".
    if (type)
        *type = kind;
    switch (kind) {
    case 1: return "Invalid";
    case 2: return "Removable";
    case 3: return "Fixed";
    case 4: return "Network";
    case 5: return "CD-ROM";
    case 6: return "RAM";
    default: return "Undefined";
    }
}

// The caller must keep the probe alive while it is installed, and can put the returned one back
// afterwards.
TMediaProbe* SetMediaProbe(TMediaProbe* probe) { return std::exchange(gInstalledMedia, probe); }
