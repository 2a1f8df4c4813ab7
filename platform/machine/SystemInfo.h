#pragma once
// Facts about the machine the programs believe they run on: the Windows version, memory, the
// display's colours and size, the processor. Every fact is a setting: the defaults describe a
// Windows 95 class machine with a 256-colour 640x480 display and the host's memory; the
// TSQ_WINDOWS_VERSION setting (95 | nt | win32s) picks the version class; tests set any fact.
// Main thread only.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The version word: low byte major, next byte minor; bit 31 set on Windows 95 and Win32s (then the
// high word's other bits hold build data), clear on NT (then the high word is the build).
DWORD GetVersion();

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = 148;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
// FALSE when the machine has no such call (see SystemFacts::hasVersionEx) or the size is not 148.
BOOL GetVersionEx(OSVERSIONINFO* info);

// Memory figures in bytes (load in percent). The 32-bit record answers 0xFFFFFFFF for a figure
// that does not fit, as the system does on large machines; the 64-bit one answers whole figures.
struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;
    DWORD dwTotalPageFile = 0;
    DWORD dwAvailPageFile = 0;
    DWORD dwTotalVirtual = 0;
    DWORD dwAvailVirtual = 0;
};
struct MEMORYSTATUSEX {
    DWORD dwLength = sizeof(MEMORYSTATUSEX);
    DWORD dwMemoryLoad = 0;
    uint64_t ullTotalPhys = 0;
    uint64_t ullAvailPhys = 0;
    uint64_t ullTotalPageFile = 0;
    uint64_t ullAvailPageFile = 0;
    uint64_t ullTotalVirtual = 0;
    uint64_t ullAvailVirtual = 0;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

inline constexpr DWORD PROCESSOR_INTEL_386 = 386;
inline constexpr DWORD PROCESSOR_INTEL_486 = 486;
inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
struct SYSTEM_INFO {
    DWORD dwPageSize = 4096;
    DWORD dwNumberOfProcessors = 1;
    DWORD dwProcessorType = PROCESSOR_INTEL_PENTIUM;
};
void GetSystemInfo(SYSTEM_INFO* info);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
// Screen size from the facts; fixed answers for the rest (no non-client areas exist here).
int GetSystemMetrics(int index);

// Display modes. The screen the programs see has a desktop mode (the facts' registry size) and may
// be switched to another size while a program runs; the SDL window keeps showing the 640x480
// screen, scaled. Only the sizes in the facts' mode list with 8 bits (or 0: keep) are accepted.
struct DEVMODE {
    DWORD dmSize = 148;
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    // Printers (platform/gdi/Printer.h): the destination (empty: the default) and the orientation.
    std::string dmDeviceName;
    short dmOrientation = 1;
};
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
// null mode: back to the desktop mode. CDS_TEST only checks. Fails with DISP_CHANGE_FAILED when
// the machine has no such call (SystemFacts::hasChangeDisplaySettings, false on NT and Win32s).
LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags);

// Error-mode flags: accepted and remembered; nothing here shows system error boxes anyway.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Returns the previous mode.
UINT SetErrorMode(UINT mode);

namespace platform {

enum class WindowsClass { Windows95, WindowsNT, Win32s };

struct SystemFacts {
    DWORD versionWord = 0;
    bool hasVersionEx = true;
    OSVERSIONINFO versionInfo;
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    DWORD memoryLoad = 0;
    bool memoryFromHost = true;  // the figures are the host's, read again at each question
    int displayBitsPerPixel = 8; // 256 colours
    int screenWidth = 640;
    int screenHeight = 480;
    DWORD processorType = PROCESSOR_INTEL_PENTIUM;
    // Display modes: the desktop's own size, the sizes that can be switched to, whether the call
    // exists, and how many switches happened (tests read it).
    int registryWidth = 640;
    int registryHeight = 480;
    std::vector<std::pair<int, int>> displayModes{{640, 480}, {800, 600}, {1024, 768}};
    bool hasChangeDisplaySettings = true;
    int displayModeChanges = 0;
};

// The facts as they stand; tests change fields directly.
SystemFacts& Facts();
// Back to the defaults (the version class from the TSQ_WINDOWS_VERSION setting; memory from the
// host).
void ResetSystemInfo();
// Sets the version word and the version record for a class with the given numbers
// (build: NT build number; for Windows 95 the low 16 bits of the record's build).
void SetWindowsVersion(WindowsClass kind, int major, int minor, int build);
// The class's usual numbers: Windows 95 4.0 build 950, NT 4.0 build 1381, Win32s 1.30 on 3.10.
void SetWindowsVersion(WindowsClass kind);
// The class of the current version word (bit 31 and the major version).
WindowsClass CurrentWindowsClass();
// Memory in bytes. Physical: installed, and what can be had without swapping. Page file: what the
// system lets programs commit in all (memory and swap), and what is left of it.
struct MemoryFigures {
    uint64_t totalPhys;
    uint64_t availPhys;
    uint64_t totalPageFile;
    uint64_t availPageFile;
};
// The host's figures from the text of /proc/meminfo: MemTotal and MemAvailable (else MemFree +
// Buffers + Cached); the kernel's commit limit and what Committed_AS leaves of it (else memory and
// swap together, less what is in use). Nothing when the text has no MemTotal.
std::optional<MemoryFigures> MemoryFiguresFromMemInfo(const std::string& text);
// The facts with the host's memory figures read again, unless a test has set them.
const SystemFacts& CurrentMemoryFacts();
// Sets all four memory figures: total physical, available physical, total and available page file
// (the host's figures are no longer read).
void SetMemoryFigures(uint64_t totalPhys, uint64_t availPhys, uint64_t totalPageFile, uint64_t availPageFile);
// Colours the display shows: 2^bits (256 for 8 bits; bits > 8 report as "more than 256").
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int bits);

} // namespace platform
