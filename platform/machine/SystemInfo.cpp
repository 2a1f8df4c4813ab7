/*
 * Answers the Win32 questions about version, memory, screen and processor from one shared
 * SystemFacts record instead of a real Windows. Facts builds the record on first use from the
 * host's memory and the configured Windows version; the setters change it, and the global API
 * functions read it. Memory is special: it is refreshed from the host at each query until
 * SetMemoryFigures fixes it. The version word is the master for telling the kinds of Windows
 * apart, since CurrentWindowsClass decodes it again rather than keeping the kind.
 */
#include "platform/machine/SystemInfo.h"

#include "platform/base/Settings.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/sysinfo.h>

namespace platform {
namespace {

// The four figures into the facts, with the load they make.
void AssignMemory(SystemFacts& f, const MemoryFigures& m) {
    f.totalPhys = m.totalPhys;
    f.availPhys = m.availPhys;
    f.totalPageFile = m.totalPageFile;
    f.availPageFile = m.availPageFile;
    // The load is the used share in percent: 16 MB available of 64 MB is 25 percent free, so the
    // load is 75. The cap keeps the subtraction from going below zero when more is available than
    // the total, and a zero total skips the division.
    f.memoryLoad = f.totalPhys ? static_cast<DWORD>(100 - std::min<uint64_t>(100, f.availPhys * 100 / f.totalPhys)) : 0;
}

// The four memory figures of the host, read anew.
void ReadHostMemory(SystemFacts& f) {
    std::ifstream file("/proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    // A file that cannot be opened leaves the text empty, which the parser answers with no
    // figures, leading to the fallbacks below.
    std::optional<MemoryFigures> m = MemoryFiguresFromMemInfo(text.str());
    if (!m) {
        struct sysinfo info {};
        if (::sysinfo(&info) == 0 && info.totalram) {
            // sysinfo counts in units of mem_unit bytes; zero is treated as one so the figures do
            // not vanish.
            const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
            m = MemoryFigures{uint64_t(info.totalram) * unit, uint64_t(info.freeram + info.bufferram) * unit,
                              uint64_t(info.totalram + info.totalswap) * unit, uint64_t(info.freeram + info.freeswap) * unit};
        } else {
            // Fixed figures when the host tells nothing: 64 MB of memory with half free, and 96 MB
            // of page file with half free. They keep m filled for the dereference below.
            m = MemoryFigures{64ull << 20, 32ull << 20, 96ull << 20, 48ull << 20};
        }
    }
    AssignMemory(f, *m);
}

SystemFacts MakeDefaults() {
    SystemFacts f;
    ReadHostMemory(f);
    return f;
}

// Any value not matched here, an empty one included, selects Windows 95.
WindowsClass ClassFromSetting(const std::string& value) {
    if (value == "nt" || value == "NT")
        return WindowsClass::WindowsNT;
    if (value == "win32s" || value == "Win32s")
        return WindowsClass::Win32s;
    return WindowsClass::Windows95;
}

} // namespace

SystemFacts& Facts() {
    static SystemFacts facts = MakeDefaults();
    static bool versionSet = false;
    // The version is set outside the static's initializer because SetWindowsVersion calls Facts,
    // and re-entering a static that is still being initialized is undefined. The flag has to be
    // raised before the call, or the two functions would recurse without end.
    if (!versionSet) {
        versionSet = true; // SetWindowsVersion comes back here
        SetWindowsVersion(ClassFromSetting(Settings().windowsVersion));
    }
    return facts;
}

void ResetSystemInfo() {
    // Replaces the whole record, dropping fixed memory figures and display changes too. The
    // version must be applied again afterwards because the fresh defaults do not have the
    // configured one.
    Facts() = MakeDefaults();
    SetWindowsVersion(ClassFromSetting(Settings().windowsVersion));
}

void SetWindowsVersion(WindowsClass kind, int major, int minor, int build) {
    SystemFacts& f = Facts();
    f.hasChangeDisplaySettings = kind == WindowsClass::Windows95;
    // The major number sits in the low byte and the minor above it: 4.0 gives 0x0004 and 3.10
    // gives 0x0A03.
    const DWORD versionBytes = static_cast<DWORD>((major & 0xFF) | ((minor & 0xFF) << 8));
    f.versionInfo = OSVERSIONINFO{};
    f.hasVersionEx = true;
    switch (kind) {
    case WindowsClass::WindowsNT:
        // A clear top bit marks NT, so the build is masked to 15 bits to stay out of it. Build
        // 1381 of 4.0 gives 0x05650004.
        f.versionWord = versionBytes | (static_cast<DWORD>(build & 0x7FFF) << 16);
        f.versionInfo.dwMajorVersion = static_cast<DWORD>(major);
        f.versionInfo.dwMinorVersion = static_cast<DWORD>(minor);
        f.versionInfo.dwBuildNumber = static_cast<DWORD>(build);
        f.versionInfo.dwPlatformId = VER_PLATFORM_WIN32_NT;
        break;
    case WindowsClass::Windows95:
        // The two top bits are set and the build is limited to the 14 below them: 4.0 build 950
        // gives 0xC3B60004. The record's build number for the same version is 0x040003B6.
        f.versionWord = 0xC0000000u | versionBytes | (static_cast<DWORD>(build & 0x3FFF) << 16);
        f.versionInfo.dwMajorVersion = static_cast<DWORD>(major);
        f.versionInfo.dwMinorVersion = static_cast<DWORD>(minor);
        // The record's build carries the version in its high word and the build in its low word.
        f.versionInfo.dwBuildNumber = (static_cast<DWORD>(versionBytes & 0xFF) << 24) | (static_cast<DWORD>(minor & 0xFF) << 16) |
                                      static_cast<DWORD>(build & 0xFFFF);
        f.versionInfo.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
        break;
    case WindowsClass::Win32s:
        // The word describes the underlying Windows 3.x; the record, when the call exists, Win32s.
        f.versionWord = 0x80000000u | versionBytes;
        f.versionInfo.dwMajorVersion = 1;
        f.versionInfo.dwMinorVersion = 30;
        f.versionInfo.dwBuildNumber = static_cast<DWORD>(build);
        f.versionInfo.dwPlatformId = VER_PLATFORM_WIN32s;
        break;
    }
}

void SetWindowsVersion(WindowsClass kind) {
    switch (kind) {
    case WindowsClass::Windows95: SetWindowsVersion(kind, 4, 0, 950); break;
    case WindowsClass::WindowsNT: SetWindowsVersion(kind, 4, 0, 1381); break;
    case WindowsClass::Win32s: SetWindowsVersion(kind, 3, 10, 166); break;
    }
}

// Reverses the encoding in SetWindowsVersion: NT is known by the clear top bit, and a major number
// below 4 separates Win32s from Windows 95. A Windows95 kind set with major 3 would therefore be
// reported as Win32s.
WindowsClass CurrentWindowsClass() {
    DWORD word = GetVersion();
    if (!(word & 0x80000000u))
        return WindowsClass::WindowsNT;
    return LOBYTE(word) < 4 ? WindowsClass::Win32s : WindowsClass::Windows95;
}

std::optional<MemoryFigures> MemoryFiguresFromMemInfo(const std::string& text) {
    std::map<std::string, uint64_t> kb;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream value(line.substr(colon + 1));
        uint64_t number = 0;
        // Keyed by the text before the colon, with the number as read: "MemTotal: 65536 kB" stores
        // 65536, which field turns into 67108864 bytes. Lines without a number are skipped.
        if (value >> number)
            kb[line.substr(0, colon)] = number;
    }
    auto field = [&](const char* name) -> std::optional<uint64_t> {
        auto it = kb.find(name);
        return it == kb.end() ? std::nullopt : std::optional<uint64_t>(it->second << 10);
    };
    const std::optional<uint64_t> total = field("MemTotal");
    // Without a total nothing else is usable, so the caller is told to look elsewhere.
    if (!total || *total == 0)
        return std::nullopt;
    MemoryFigures m{};
    m.totalPhys = *total;
    // Kernels that do not report MemAvailable get an estimate: free memory plus the buffers and
    // cache that could be given back.
    if (const auto available = field("MemAvailable"))
        m.availPhys = *available;
    else
        m.availPhys = field("MemFree").value_or(0) + field("Buffers").value_or(0) + field("Cached").value_or(0);
    m.availPhys = std::min(m.availPhys, m.totalPhys);
    const uint64_t swap = field("SwapTotal").value_or(0);
    m.totalPageFile = field("CommitLimit").value_or(m.totalPhys + swap);
    // Without Committed_AS, used memory plus used swap stands in for it. With 64 MB total, 16
    // available, 32 of swap and 20 of it free, that is 48 + 12 = 60 MB, leaving 36 of a 96 MB
    // limit.
    const uint64_t committed =
        field("Committed_AS").value_or(m.totalPhys - m.availPhys + swap - field("SwapFree").value_or(swap));
    // Commitments may exceed the limit when the host overcommits; the test keeps the unsigned
    // difference from wrapping to a huge value.
    m.availPageFile = m.totalPageFile > committed ? m.totalPageFile - committed : 0;
    return m;
}

void SetMemoryFigures(uint64_t totalPhys, uint64_t availPhys, uint64_t totalPageFile, uint64_t availPageFile) {
    SystemFacts& f = Facts();
    // Without this the next CurrentMemoryFacts call would overwrite the fixed figures with the
    // host's.
    f.memoryFromHost = false;
    AssignMemory(f, MemoryFigures{totalPhys, availPhys, totalPageFile, availPageFile});
}

// The result refers to the shared record, so a later call or setter changes the figures seen
// through it.
const SystemFacts& CurrentMemoryFacts() {
    SystemFacts& f = Facts();
    if (f.memoryFromHost)
        ReadHostMemory(f);
    return f;
}

int DisplayBitsPerPixel() { return Facts().displayBitsPerPixel; }
void SetDisplayBitsPerPixel(int bits) { Facts().displayBitsPerPixel = bits; }

} // namespace platform

DWORD GetVersion() { return platform::Facts().versionWord; }

BOOL GetVersionEx(OSVERSIONINFO* info) {
    const platform::SystemFacts& f = platform::Facts();
    // The caller must fill in the size field before the call; any other size is refused and the
    // record stays untouched.
    if (!info || !f.hasVersionEx || info->dwOSVersionInfoSize != 148)
        return FALSE;
    *info = f.versionInfo;
    return TRUE;
}

namespace {
// Caps instead of truncating: 8 GB would otherwise lose its upper bits and be reported as 0.
DWORD Clamp32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }
constexpr uint64_t kVirtualSpace = 0x7FFE0000ull; // a 32-bit program's 2 GB user space
} // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status)
        return;
    const platform::SystemFacts& f = platform::CurrentMemoryFacts();
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = f.memoryLoad;
    status->dwTotalPhys = Clamp32(f.totalPhys);
    status->dwAvailPhys = Clamp32(f.availPhys);
    status->dwTotalPageFile = Clamp32(f.totalPageFile);
    status->dwAvailPageFile = Clamp32(f.availPageFile);
    status->dwTotalVirtual = Clamp32(kVirtualSpace);
    status->dwAvailVirtual = Clamp32(kVirtualSpace);
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status)
        return FALSE;
    const platform::SystemFacts& f = platform::CurrentMemoryFacts();
    status->dwLength = sizeof(MEMORYSTATUSEX);
    status->dwMemoryLoad = f.memoryLoad;
    // The 64-bit fields take the figures unclamped, so totals above 4 GB show here in full.
    status->ullTotalPhys = f.totalPhys;
    status->ullAvailPhys = f.availPhys;
    status->ullTotalPageFile = f.totalPageFile;
    status->ullAvailPageFile = f.availPageFile;
    status->ullTotalVirtual = kVirtualSpace;
    status->ullAvailVirtual = kVirtualSpace;
    return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (!info)
        return;
    *info = SYSTEM_INFO{};
    info->dwProcessorType = platform::Facts().processorType;
}

int GetSystemMetrics(int index) {
    const platform::SystemFacts& f = platform::Facts();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return f.screenWidth;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return f.screenHeight;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

// The mode is only remembered, so that callers can save and restore it; nothing here acts on it.
UINT SetErrorMode(UINT mode) {
    static UINT current = 0;
    UINT previous = current;
    current = mode;
    return previous;
}

LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags) {
    platform::SystemFacts& f = platform::Facts();
    if (!f.hasChangeDisplaySettings)
        return DISP_CHANGE_FAILED;
    // A null mode means going back to the stored registry size, so these values serve as the
    // start.
    int width = f.registryWidth;
    int height = f.registryHeight;
    if (mode) {
        // The colour depth cannot be changed: a request passes only if it omits the depth, gives 0
        // or names the current one.
        if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != 0 &&
            static_cast<int>(mode->dmBitsPerPel) != f.displayBitsPerPixel)
            return DISP_CHANGE_BADMODE;
        // A dimension not flagged keeps its current value, and the pair must then be a listed
        // mode: asking only for width 640 on an 800 by 600 screen tests 640 by 600.
        width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : f.screenWidth;
        height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : f.screenHeight;
        bool known =
            std::find(f.displayModes.begin(), f.displayModes.end(), std::make_pair(width, height)) != f.displayModes.end();
        if (!known)
            return DISP_CHANGE_BADMODE;
    }
    // Placed after the checks and before any change, so a test gives the real verdict without side
    // effects.
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    // Setting the size already in use succeeds but does not count as a mode change.
    if (width != f.screenWidth || height != f.screenHeight) {
        f.screenWidth = width;
        f.screenHeight = height;
        ++f.displayModeChanges;
    }
    // A temporary change leaves the registry size alone, which is what lets a later call with a
    // null mode undo it.
    if (!mode || (flags & CDS_UPDATEREGISTRY)) {
        f.registryWidth = width;
        f.registryHeight = height;
    }
    return DISP_CHANGE_SUCCESSFUL;
}
