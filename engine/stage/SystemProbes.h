#pragma once
// System probes: the Windows version class, memory, disk space, drives, the processor, the wave
// device, DirectSound and video playback, and the texts the System Information dialog shows.
// Every answer comes from the platform layer's facts (SystemInfo.h, Machine.h) and, for the media
// devices, from a media probe that the sound layer or a test may replace.
//
// Figures are computed in 64 bits (a machine may have far more than 4 GB); the calls whose
// interface is 32-bit saturate at 0xFFFFFFFF instead of wrapping. The probes raise nothing:
// failures give 0, the default texts, or empty outputs. Main thread only.

#include <cstdint>
#include <string>

#include "platform/base/Seam.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"

// Filled once by InitSystemInfo.
extern DWORD gVersionWord;
extern SYSTEM_INFO gSystemInfo;
extern OSVERSIONINFO gVersionInfo; // dwOSVersionInfoSize 0: the record is empty

// Fills the globals once per run; every probe calls it first.
void InitSystemInfo();
// Forgets the globals so that the next probe reads the platform's facts again (tests).
void ResetSystemProbes();

// The version classes of gVersionWord.
bool IsWindowsNT(); // bit 31 clear
bool IsWin32s();    // bit 31 set, major below 4
bool IsWindows95(); // bit 31 set, major 4 or more

// Memory kinds: 0 total physical + total page file; 1 available physical + available page file;
// 2 memory load (percent); 3 total physical; 4 available physical; 5 total page file; 6 available
// page file; any other kind 0.
DWORD QueryMemory(int kind);      // saturating at 0xFFFFFFFF
uint64_t QueryMemory64(int kind); // whole figures
// One reading; each non-null output receives its figure (the first two are the sums above).
void GetMemoryFigures(DWORD* total, DWORD* available, DWORD* load, DWORD* totalPhysical, DWORD* availablePhysical,
                      DWORD* totalPageFile, DWORD* availablePageFile);
void GetMemoryFigures64(uint64_t* total, uint64_t* available, DWORD* load, uint64_t* totalPhysical, uint64_t* availablePhysical,
                        uint64_t* totalPageFile, uint64_t* availablePageFile);

// Nonzero when that much memory can be had. NT and Windows 95 compare with QueryMemory(1); on
// Win32s blocks of 512 KB are allocated for real (at most 30, while the total is below bytes + 2 MB)
// and freed again.
int CanAllocate(uint64_t bytes);
// The block allocator CanAllocate uses on Win32s (tests count and refuse blocks); without both
// calls, the heap's. Returns the previous allocator.
using TProbeBlockAlloc = void* (*)(size_t bytes);
using TProbeBlockFree = void (*)(void* block);
struct TProbeBlockAllocator {
    TProbeBlockAlloc alloc = nullptr;
    TProbeBlockFree release = nullptr;
};
TProbeBlockAllocator SetProbeBlockAllocator(TProbeBlockAllocator allocator);
using ScopedProbeBlockAllocator = platform::ScopedSeam<&SetProbeBlockAllocator>;

// Nonzero only on Windows 95 with a usable DirectSound.
int IsDirectSoundPresent();
// Nonzero for the wave mapper (-1) or a device id below the device count whose capabilities can
// be read.
int IsWaveDeviceValid(int deviceId);

// Free and total bytes of "X:\" (letter 0: the current drive). 1 on success, 0 when the drive
// cannot be measured; each output may be null.
int GetDriveSpace(char letter, DWORD* freeBytes, DWORD* totalBytes); // saturating
int GetDriveSpace64(char letter, uint64_t* freeBytes, uint64_t* totalBytes);

// The letters A to Z that exist, in order. With a drive type other than 0, a letter is listed only
// when (its type equals driveType) equals match (1: only that type; 0: all others). Nonzero when
// at least one letter was listed.
int ListDriveLetters(std::string& out, UINT driveType, int match);

// The System Information dialog's texts.
std::string DescribeCpu();             // "386", "486", "Pentium", "686", else "Unknown"
std::string DescribeWindowsVersion();  // "v4.0, build #950", "NT v3.51, build #1057", "v3.10"
std::string DescribeScreenSize();      // "640 x 480"
std::string DescribeWin32sVersion();   // "Not applicable", "Not detected" or "v1.30, build #172"
std::string DescribeWaveDriver();      // "<product> v<major>.<minor>" or why not
std::string DescribeVideoForWindows(); // "Microsoft Video for Windows", "Not supported", "Not detected"
// The drive type's text ("Fixed", "CD-ROM", ...) for "X:\" (letter 0: the current drive); the type
// is stored in *type when given.
std::string DescribeDriveType(char letter, UINT* type = nullptr);

// Media devices as the probes see them.
constexpr UINT kMMSysErrNoError = 0;
constexpr UINT kMMSysErrBadDeviceId = 2;
constexpr UINT kMMSysErrNoDriver = 6;
constexpr UINT kMMSysErrNoMem = 7;

struct TWaveOutCapsInfo {
    std::string productName;
    DWORD driverVersion = 0; // high word major, low word minor
};

class TMediaProbe {
public:
    virtual ~TMediaProbe() = default;
    virtual UINT WaveOutDeviceCount() = 0;
    // An MMSYSERR code; fills caps on success.
    virtual UINT WaveOutCaps(UINT deviceId, TWaveOutCapsInfo& caps) = 0;
    // Whether a DirectSound object can be made on the default device.
    virtual bool DirectSoundAvailable() = 0;
    // Sends an MCI command string; false on an error, otherwise the reply.
    virtual bool MciCommand(const std::string& command, std::string& reply) = 0;
};

// Installs a media probe (not owned; null: the built-in one) and returns the previous one. The
// engine application installs the sound layer's (EngineHost.h).
TMediaProbe* SetMediaProbe(TMediaProbe* probe);
using ScopedMediaProbe = platform::ScopedSeam<&SetMediaProbe>;
