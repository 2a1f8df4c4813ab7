/*
 * Checks the texts and figures that the system probes report on Windows version, memory,
 * processor, screen, sound, video and drives. The tests set made-up machine facts, or the fields
 * of a fake media object, then call a probe and compare its answer. The version word is kept after
 * its first reading, so a test that changes the version must reset the probes before asking again.
 * Memory and media answers follow a change at once.
 */
#include "engine/stage/SystemProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Answers from its public fields, which a test may change between two calls because the probes
// hold a pointer to this object.
class FakeMedia : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return count; }
    // Ignores the device number and fills in the caps even when the result reports a failure, so a
    // probe has to go by the result.
    UINT WaveOutCaps(UINT, TWaveOutCapsInfo& caps) override {
        caps = info;
        return result;
    }
    bool DirectSoundAvailable() override { return directSound; }
    bool MciCommand(const std::string& command, std::string& reply) override {
        lastCommand = command;
        reply = mciReply;
        return mciOk;
    }
    UINT count = 1;
    UINT result = kMMSysErrNoError;
    // The version's high word is 4 and its low word 2, shown as v4.2.
    TWaveOutCapsInfo info{"Sound Blaster 16", 0x00040002};
    bool directSound = true;
    bool mciOk = true;
    std::string mciReply = "true";
    std::string lastCommand;
};

class SystemProbesTest : public ::testing::Test {
protected:
    // Sets the version and makes the probes read it again.
    void Version(platform::WindowsClass kind, int major, int minor, int build) {
        platform::SetWindowsVersion(kind, major, minor, build);
        ResetSystemProbes();
    }
    FakeMedia media;
    // Declared after the fake it points to, so it is taken down first.
    ScopedMediaProbe installedMedia{&media};
};

TEST_F(SystemProbesTest, WindowsVersionTextsForEachClass) {
    using platform::WindowsClass;
    // Without the extended version call, NT loses its build part and Win32s is not detected. NT
    // shows its build whole, so 70000, which does not fit 16 bits, comes out unchanged.
    const struct {
        WindowsClass kind;
        int major, minor, build;
        bool hasVersionEx;
        const char* version;
        const char* win32s;
    } cases[] = {
        {WindowsClass::Windows95, 4, 0, 950, true, "v4.0, build #950", "Not applicable"},
        {WindowsClass::Windows95, 4, 10, 1998, true, "v4.10, build #1998", "Not applicable"},
        {WindowsClass::WindowsNT, 3, 51, 1057, true, "NT v3.51, build #1057", "Not applicable"},
        {WindowsClass::WindowsNT, 4, 0, 70000, true, "NT v4.0, build #70000", "Not applicable"},
        {WindowsClass::WindowsNT, 4, 0, 1381, false, "NT v4.0", "Not applicable"},
        {WindowsClass::Win32s, 3, 10, 166, true, "v3.10", "v1.30, build #166"},
        {WindowsClass::Win32s, 3, 11, 166, false, "v3.11", "Not detected"},
    };
    for (const auto& c : cases) {
        platform::SetWindowsVersion(c.kind, c.major, c.minor, c.build);
        // Set before the reset, so that the probes see the version and this flag together.
        platform::Facts().hasVersionEx = c.hasVersionEx;
        ResetSystemProbes();
        EXPECT_EQ(DescribeWindowsVersion(), c.version);
        EXPECT_EQ(DescribeWin32sVersion(), c.win32s) << c.version;
        EXPECT_EQ(IsWindowsNT(), c.kind == WindowsClass::WindowsNT) << c.version;
        EXPECT_EQ(IsWindows95(), c.kind == WindowsClass::Windows95) << c.version;
        EXPECT_EQ(IsWin32s(), c.kind == WindowsClass::Win32s) << c.version;
    }
}

TEST_F(SystemProbesTest, Windows95BuildPartDependsOnTheWholeBuildNumber) {
    // The record's build is tested whole; only its low word is shown.
    Version(platform::WindowsClass::Windows95, 4, 0, 0);
    // Version 4.0 fills the high word with 0x0400, so the record is not zero although the build in
    // its low word is, and the text still gets its build part.
    ASSERT_NE(platform::Facts().versionInfo.dwBuildNumber, 0u) << "the version sits in the high word";
    EXPECT_EQ(DescribeWindowsVersion(), "v4.0, build #0");
    platform::Facts().versionInfo.dwBuildNumber = 0;
    ResetSystemProbes();
    EXPECT_EQ(DescribeWindowsVersion(), "v4.0");
    platform::Facts().versionInfo.dwBuildNumber = 0x040A07CE; // 4.10, build 1998
    ResetSystemProbes();
    // 0x07CE is 1998. The 4.10 in the record's high word is not shown: the version text still says
    // 4.0, as set at the top.
    EXPECT_EQ(DescribeWindowsVersion(), "v4.0, build #1998");
}

TEST_F(SystemProbesTest, TheVersionWordIsReadOnce) {
    Version(platform::WindowsClass::WindowsNT, 4, 0, 1381);
    EXPECT_TRUE(IsWindowsNT());
    platform::SetWindowsVersion(platform::WindowsClass::Windows95); // not seen until reset
    EXPECT_TRUE(IsWindowsNT());
    ResetSystemProbes();
    EXPECT_TRUE(IsWindows95());
}

TEST_F(SystemProbesTest, MemoryFiguresAbove4GBSaturateOnly32BitAnswers) {
    const uint64_t GB = 1ull << 30;
    platform::SetMemoryFigures(6 * GB, 5 * GB, 8 * GB, 3 * GB);
    platform::Facts().memoryLoad = 37;
    // Kind 0 adds the two totals, 6 + 8, and kind 1 the two available figures, 5 + 3. Kind 6 is
    // the last figure on its own.
    EXPECT_EQ(QueryMemory64(0), 14 * GB);
    EXPECT_EQ(QueryMemory64(1), 8 * GB);
    EXPECT_EQ(QueryMemory64(6), 3 * GB);
    for (int kind : {0, 1, 3, 4, 5})
        EXPECT_EQ(QueryMemory(kind), 0xFFFFFFFFu) << kind;
    EXPECT_EQ(QueryMemory(6), DWORD(3 * GB)) << "a figure that fits is exact";
    EXPECT_EQ(QueryMemory(2), 37u);
    // Kinds outside 0 to 6 answer 0 and do not fail.
    EXPECT_EQ(QueryMemory(7), 0u);
    EXPECT_EQ(QueryMemory(-1), 0u);

    // Two figures that each fit 32 bits but whose sum does not: the sum saturates, never wraps.
    platform::SetMemoryFigures(3 * GB, 3 * GB, 2 * GB, 2 * GB);
    DWORD total = 0, available = 0, load = 0, physical = 0;
    // Figures that are not wanted may be passed as null.
    GetMemoryFigures(&total, &available, &load, &physical, nullptr, nullptr, nullptr);
    // 3 GB + 2 GB is 5 GB; cut to 32 bits it would read as 1 GB.
    EXPECT_EQ(total, 0xFFFFFFFFu);
    EXPECT_EQ(available, 0xFFFFFFFFu);
    EXPECT_EQ(physical, DWORD(3 * GB));
    EXPECT_EQ(CanAllocate(4 * GB), 1) << "5 GB available";
    // Asking for exactly the amount available is refused.
    EXPECT_EQ(CanAllocate(5 * GB), 0);

    platform::SetMemoryFigures(64 << 20, 16 << 20, 32 << 20, 8 << 20);
    EXPECT_EQ(QueryMemory(1), DWORD(24 << 20));
}

TEST_F(SystemProbesTest, Win32sTriesMemoryInBlocksAndFreesThemAll) {
    // Win32s makes CanAllocate try real blocks instead of going by the memory figures.
    Version(platform::WindowsClass::Win32s, 3, 10, 166);
    // Static because the two functions below capture nothing and could not reach plain locals.
    static int asked, live, limit;
    ScopedProbeBlockAllocator counting({
        [](size_t bytes) -> void* {
            EXPECT_EQ(bytes, 524288u);
            // Failed attempts are counted too, so asked can be one higher than the number of
            // blocks handed out.
            if (++asked > limit)
                return nullptr;
            ++live;
            // A small real block stands in for the half megabyte asked for, which keeps the test
            // cheap.
            return std::malloc(16);
        },
        [](void* block) {
            --live;
            std::free(block);
        },
    });
    // The number of blocks is the request plus a 2 MB margin, at most 30. When an attempt fails,
    // the blocks already had decide: 9 blocks are 4.5 MB, enough for 4 MB but not for 5.
    const struct {
        uint64_t bytes;
        int limit;
        int answer;
        int asked;
    } cases[] = {
        {20 << 20, 1000, 1, 30}, // 30 blocks asked (15 MB): yes, although short of 20 MB
        {1 << 20, 1000, 1, 6},   // 1 MB + 2 MB margin = 6 blocks
        {4 << 20, 9, 1, 10},     // the 10th fails, but 4.5 MB were had
        {5 << 20, 9, 0, 10},     // the failed 10th counts, 4.5 MB is short
        {20 << 20, 29, 1, 30},   // the 30th attempt fails, but 30 were asked
    };
    for (const auto& c : cases) {
        asked = live = 0;
        limit = c.limit;
        EXPECT_EQ(CanAllocate(c.bytes), c.answer) << c.bytes;
        EXPECT_EQ(asked, c.asked) << c.bytes;
        EXPECT_EQ(live, 0) << "every block freed again";
    }
}

TEST_F(SystemProbesTest, ProcessorAndScreenTexts) {
    const struct {
        DWORD type;
        const char* text;
    } cases[] = {{386, "386"}, {486, "486"}, {586, "Pentium"}, {686, "686"}, {8664, "Unknown"}};
    for (const auto& c : cases) {
        platform::Facts().processorType = c.type;
        // Makes the probes read the processor type just set.
        ResetSystemProbes();
        EXPECT_EQ(DescribeCpu(), c.text);
    }
    platform::Facts().screenWidth = 1024;
    platform::Facts().screenHeight = 768;
    EXPECT_EQ(DescribeScreenSize(), "1024 x 768");
}

TEST_F(SystemProbesTest, WaveDeviceDirectSoundAndVideoTexts) {
    EXPECT_EQ(DescribeWaveDriver(), "Sound Blaster 16 v4.2");
    const struct {
        UINT code;
        const char* text;
    } failures[] = {
        {2, "Unable to specify a device driver"}, {6, "Unable to locate a device driver"}, {7, "Not enough memory to find out"}};
    for (const auto& f : failures) {
        media.result = f.code;
        EXPECT_EQ(DescribeWaveDriver(), f.text);
    }

    media.count = 0;
    // Device -1 is the wave mapper, accepted even with a count of 0.
    EXPECT_EQ(IsWaveDeviceValid(-1), 1) << "the mapper is valid with no device";
    EXPECT_EQ(IsWaveDeviceValid(0), 0);
    media.count = 2;
    // The loop above left a failure code here, which would make each real device invalid.
    media.result = kMMSysErrNoError;
    EXPECT_EQ(IsWaveDeviceValid(1), 1);
    EXPECT_EQ(IsWaveDeviceValid(2), 0);
    EXPECT_EQ(IsWaveDeviceValid(-2), 0);
    // A number within the count is not enough: the device must also answer the caps query.
    media.result = kMMSysErrNoDriver;
    EXPECT_EQ(IsWaveDeviceValid(0), 0);

    EXPECT_EQ(IsDirectSoundPresent(), 1);
    media.directSound = false;
    EXPECT_EQ(IsDirectSoundPresent(), 0);
    media.directSound = true;
    Version(platform::WindowsClass::WindowsNT, 4, 0, 1381);
    EXPECT_EQ(IsDirectSoundPresent(), 0) << "only the Windows 95 class uses DirectSound";

    EXPECT_EQ(DescribeVideoForWindows(), "Microsoft Video for Windows");
    EXPECT_EQ(media.lastCommand, "capability avivideo can play wait");
    media.mciReply = "false";
    EXPECT_EQ(DescribeVideoForWindows(), "Not supported");
    media.mciOk = false;
    // A failed command outweighs its reply, while a command that works but replies false means
    // video is known and cannot play.
    EXPECT_EQ(DescribeVideoForWindows(), "Not detected");
}

TEST_F(SystemProbesTest, DrivesTypesAndSpace) {
    platform::ScopedTestMachine machine;
    const uint64_t GB = 1ull << 30;
    // Drive C is not mounted here, yet the lists below expect it, as a fixed drive that the test
    // machine brings along.
    machine.MountFolder('D', DRIVE_CDROM, "cd");
    machine.MountFolder('E', DRIVE_REMOVABLE, "floppy");
    machine.MountFolder('F', DRIVE_FIXED, "big", 5 * GB, 12 * GB);
    machine.MountFolder('G', DRIVE_FIXED, "small", 600 * 1024, 2 * GB);

    std::string letters;
    // With a last argument of 1 the list holds the drives of the given type; with 0 it holds the
    // others. Type 0 with 0 therefore leaves nothing out.
    EXPECT_EQ(ListDriveLetters(letters, DRIVE_CDROM, 1), 1);
    EXPECT_EQ(letters, "D");
    EXPECT_EQ(ListDriveLetters(letters, DRIVE_CDROM, 0), 1);
    EXPECT_EQ(letters, "CEFG");
    EXPECT_EQ(ListDriveLetters(letters, 0, 0), 1);
    EXPECT_EQ(letters, "CDEFG");
    // Finding none gives 0 and empties the string, so letters from an earlier call do not linger.
    EXPECT_EQ(ListDriveLetters(letters, DRIVE_RAMDISK, 1), 0);
    EXPECT_EQ(letters, "");

    UINT type = 0;
    EXPECT_EQ(DescribeDriveType('D', &type), "CD-ROM");
    EXPECT_EQ(type, DRIVE_CDROM);
    EXPECT_EQ(DescribeDriveType('E'), "Removable");
    EXPECT_EQ(DescribeDriveType('C'), "Fixed");
    EXPECT_EQ(DescribeDriveType(0), "Fixed") << "letter 0 is the current drive";
    EXPECT_EQ(DescribeDriveType('Q', &type), "Invalid");
    EXPECT_EQ(type, DRIVE_NO_ROOT_DIR);

    uint64_t free64 = 0, total64 = 0;
    ASSERT_EQ(GetDriveSpace64('F', &free64, &total64), 1);
    EXPECT_EQ(free64, 5 * GB);
    EXPECT_EQ(total64, 12 * GB);
    DWORD free32 = 0, total32 = 0;
    ASSERT_EQ(GetDriveSpace('F', &free32, &total32), 1);
    // 5 GB and 12 GB do not fit 32 bits and saturate, as the memory figures do.
    EXPECT_EQ(free32, 0xFFFFFFFFu);
    EXPECT_EQ(total32, 0xFFFFFFFFu);
    // The total may be null when just the free space is wanted; 600 KB fits and is exact.
    ASSERT_EQ(GetDriveSpace('G', &free32, nullptr), 1);
    EXPECT_EQ(free32, 600u * 1024);
    EXPECT_EQ(GetDriveSpace('Q', &free32, &total32), 0);
}

} // namespace
