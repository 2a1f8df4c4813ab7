// The Help menus' information dialogs driven headless: System Information's lines from a machine
// whose figures the test sets (memory, display, processor, sound, drives), Refresh, the drive box
// that stops at a refused line; About's logo, its credits on a click, its route to System
// Information; and the pictures of both.

#include <gtest/gtest.h>

#include "engine/foundation/GdiHelpers.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"
#include "shell/InfoDialogs.h"
#include "support/ShellFixture.h"
#include "support/UserDialogFixture.h"

namespace info_dialogs_test {

// Drives the System Information and About dialogs through scripted steps and compares their texts,
// drive lines and pictures with what the planted machine figures must give. The fixture plants
// those figures and installs the fake sound probe and the logo; a test then fills a DialogScript
// and only afterwards opens the modal dialog, which runs until a step closes it. Zero steps left
// at the end proves that the expected dialogs opened. Refresh and the credits are exercised from
// inside a step, while the dialog is still up.
constexpr uint64_t kMB = 1048576;

// A sound card and video driver as the media probe reports them.
class FakeMedia : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return 1; }
    // The device number is ignored because a single device is reported. The version holds the
    // major number in its high word and the minor one in its low word, so 0x00010002 appears as
    // v1.2.
    UINT WaveOutCaps(UINT, TWaveOutCapsInfo& caps) override {
        caps.productName = "Test Wave";
        caps.driverVersion = 0x00010002;
        return kMMSysErrNoError;
    }
    bool DirectSoundAvailable() override { return directSound; }
    bool MciCommand(const std::string&, std::string& reply) override {
        reply = "true";
        return true;
    }
    // Public so that a test can change it between dialogs; it decides whether the sound line ends
    // in (DS).
    bool directSound = true;
};

// The logo: 64 x 32 pixels in two colours, so its placement shows in a picture.
HBITMAP LogoLoader(int32_t id) {
    if (id != kAboutLogoBitmap)
        return nullptr;
    std::vector<uint8_t> bits(64 * 32);
    // Draws squares of 8 x 8 pixels: (0, 0) gives 0 + 0, even, colour 12; (8, 0) gives 1 + 0, odd,
    // colour 4; (8, 8) gives 1 + 1, colour 12 again.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            bits[size_t(y) * 64 + size_t(x)] = (x / 8 + y / 8) % 2 ? 4 : 12;
    return CreateBitmap(64, 32, 1, 8, bits.data());
}

class InfoDialogsTest : public ShellTest {
protected:
    // The members at the end of the class are built before this body runs, so the fake probe and
    // the logo loader are already in place when the probes are reset below.
    InfoDialogsTest() {
        // Total comes before available, first for physical memory, then for the page file: 16 MB
        // with 4 MB free, and no page file.
        platform::SetMemoryFigures(16 * kMB, 4 * kMB, 0, 0);
        platform::Facts().processorType = PROCESSOR_INTEL_PENTIUM;
        platform::SetDisplayBitsPerPixel(8);
        ResetSystemProbes();
        // Drive C with fixed figures; D a CD-ROM (no figures shown); E a fixed drive.
        platform::DriveInfo c = *machine->Drive('C');
        c.freeBytes = 300 * kMB;
        c.totalBytes = 1000 * kMB;
        machine->MountDrive(c);
        Mount('D', DRIVE_CDROM, "cd");
        Mount('E', DRIVE_FIXED, "e", 512 * kMB, 512 * kMB);
    }
    void Mount(char letter, UINT type, const char* folder, std::optional<uint64_t> free = {},
               std::optional<uint64_t> total = {}) {
        platform::DriveInfo drive;
        drive.letter = letter;
        drive.type = type;
        // The folder lies beside drive C's host folder rather than in it, so the files of one
        // drive do not turn up on the other.
        drive.hostFolder = machine->HostPath("C:\\") + "/../" + folder;
        drive.freeBytes = free;
        drive.totalBytes = total;
        platform::MakeHostDirectories(drive.hostFolder);
        machine->MountDrive(drive);
    }
    // Runs System Information; `step` acts on it before it is closed.
    void RunSystemInfo(const std::function<void(HWND)>& step) {
        platform::DialogScript script;
        script.Then(kSystemInfoDialog, [&](HWND d) {
            step(d);
            ServeDialogInput(d);
            platform::ClickDlgItem(d, IDCANCEL);
        });
        CSystemInfoDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(script.StepsLeft(), 0u);
    }

    FakeMedia media;
    // Holds a pointer to media, so it must stay declared after it: built later and destroyed
    // earlier.
    ScopedMediaProbe probe{&media};
    ScopedBitmapResourceLoader logo{&LogoLoader};
};

// The used share is 100 less the rounded free share. 5120 of 8192 MB is 62.5 % free, taken as 63,
// hence 37 % used; rounding the used 37.5 % itself would give 38.
TEST(FormatMemoryLine, FiguresAndTheUsedShare) {
    struct Case {
        uint64_t available, total;
        const char* line;
    } cases[] = {
        {4 * kMB, 16 * kMB, "4.0 / 16.0 MB (75% used)"},
        {16 * kMB, 16 * kMB, "16.0 / 16.0 MB (0% used)"},
        {0, 16 * kMB, "0.0 / 16.0 MB (100% used)"},
        {0, 0, "0.0 / 0.0 MB (0% used)"},                                            // no page file: nothing divided by zero
        {5120 * kMB, 8192 * kMB, "5120.0 / 8192.0 MB (37% used)"},                   // 62.5 % free rounds up
        {uint64_t(24) << 30, uint64_t(64) << 30, "24576.0 / 65536.0 MB (62% used)"}, // beyond 32 bits; 37.5 % free rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMemoryLine(c.available, c.total), c.line);
}

TEST_F(InfoDialogsTest, SystemInformationShowsTheMachinesFigures) {
    RunSystemInfo([](HWND d) {
        // Items 8036, 8037 and 8038 hold physical memory, page file and the sum of both. With no
        // page file the sum equals the first line. The 256 colours are 2 to the power of the 8
        // bits per pixel.
        const std::pair<int, const char*> expected[] = {
            {8042, "Intel Pentium"},
            {8043, "v4.0, build #950"},
            {8044, "Not applicable"},
            {8036, "4.0 / 16.0 MB (75% used)"},
            {8037, "0.0 / 0.0 MB (0% used)"},
            {8038, "4.0 / 16.0 MB (75% used)"},
            {8039, "75%"},
            {8040, "640 x 480 pixels"},
            {8041, "256"},
            {8045, "Test Wave v1.2 (DS)"},
            {8046, "Microsoft Video for Windows"},
        };
        for (const auto& [id, text] : expected)
            EXPECT_EQ(platform::DlgItemText(d, id), text) << id;
        EXPECT_EQ(platform::ListItemTexts(d, kSystemInfoDrives),
                  (std::vector<std::string>{"C: <Fixed> 300.0 / 1000.0 MB (70% used)", "D: <CD-ROM>",
                                            "E: <Fixed> 512.0 / 512.0 MB (0% used)"}));
        EXPECT_EQ(platform::SelectedItemText(d, kSystemInfoDrives), "C: <Fixed> 300.0 / 1000.0 MB (70% used)");
    });
}

TEST_F(InfoDialogsTest, ColoursAndSoundFollowTheDisplayAndDirectSound) {
    struct Case {
        int bits;
        bool directSound;
        const char* colours;
        const char* sound;
    } cases[] = {
        {8, false, "256", "Test Wave v1.2"},
        {16, true, "65536", "Test Wave v1.2 (DS)"},
        {32, true, "4294967296", "Test Wave v1.2 (DS)"}, // more than an int holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        platform::SetDisplayBitsPerPixel(c.bits);
        media.directSound = c.directSound;
        ResetSystemProbes();
        RunSystemInfo([&](HWND d) {
            EXPECT_EQ(platform::DlgItemText(d, 8041), c.colours);
            EXPECT_EQ(platform::DlgItemText(d, 8045), c.sound);
        });
    }
}

TEST_F(InfoDialogsTest, TheDriveBoxSelectsTheCurrentDriveAndStopsAtARefusedLine) {
    ASSERT_TRUE(SetCurrentDirectory("e:\\"));
    RunSystemInfo(
        [](HWND d) { EXPECT_EQ(platform::SelectedItemText(d, kSystemInfoDrives), "E: <Fixed> 512.0 / 512.0 MB (0% used)"); });
    // A box that takes two lines: E's line is refused, so the first line is selected.
    const int previous = platform::SetListItemCapacity(2);
    // The current drive is still E, but it has no line to select now, so the box falls back to C.
    RunSystemInfo([](HWND d) {
        EXPECT_EQ(platform::ListItemTexts(d, kSystemInfoDrives),
                  (std::vector<std::string>{"C: <Fixed> 300.0 / 1000.0 MB (70% used)", "D: <CD-ROM>"}));
        EXPECT_EQ(platform::SelectedItemText(d, kSystemInfoDrives), "C: <Fixed> 300.0 / 1000.0 MB (70% used)");
    });
    // The capacity is set for the platform and not for one dialog, so it is put back; a failed
    // EXPECT does not leave the test early, so this line is still reached.
    platform::SetListItemCapacity(previous);
}

TEST_F(InfoDialogsTest, RefreshReadsTheMachineAgain) {
    RunSystemInfo([&](HWND d) {
        platform::SetMemoryFigures(32 * kMB, 8 * kMB, 64 * kMB, 32 * kMB);
        Mount('F', DRIVE_REMOTE, "net", 10 * kMB, 40 * kMB);
        EXPECT_EQ(platform::DlgItemText(d, 8036), "4.0 / 16.0 MB (75% used)") << "until Refresh";
        platform::ClickDlgItem(d, kSystemInfoRefresh);
        ServeDialogInput(d);
        EXPECT_EQ(platform::DlgItemText(d, 8036), "8.0 / 32.0 MB (75% used)");
        EXPECT_EQ(platform::DlgItemText(d, 8037), "32.0 / 64.0 MB (50% used)");
        // The sums: 8 + 32 MB free of 32 + 64 MB. 40 of 96 is 41.7 % free, rounded to 42, which
        // leaves 58 % used.
        EXPECT_EQ(platform::DlgItemText(d, 8038), "40.0 / 96.0 MB (58% used)");
        EXPECT_EQ(platform::ListItemTexts(d, kSystemInfoDrives).back(), "F: <Network> 10.0 / 40.0 MB (75% used)");
        EXPECT_NE(platform::RequireDialog(kSystemInfoDialog), nullptr) << "Refresh keeps the dialog open";
    });
}

// Presses a key from inside the credits' own loop once it has shown the credits area.
bool gAreaShown = false;
// A timer procedure has no place for a test's own data, so the result goes out through gAreaShown.
// The credits' loop calls it while the click is still being handled.
void StopCredits(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer repeats until killed; having no window, it is known only by the id passed in here.
    KillTimer(nullptr, id);
    HWND about = platform::RequireDialog(kAboutDialog);
    gAreaShown = IsWindowVisible(GetDlgItem(about, kAboutCreditsArea)) != FALSE;
    platform::InputKey(VK_SPACE, true);
    platform::InputKey(VK_SPACE, false);
}

TEST_F(InfoDialogsTest, AClickOnAboutScrollsTheCreditsUntilAKey) {
    gAreaShown = false;
    platform::DialogScript script;
    script.Then(kAboutDialog, [&](HWND d) {
        HWND area = GetDlgItem(d, kAboutCreditsArea);
        EXPECT_FALSE(IsWindowVisible(area)) << "hidden until the credits run";
        // A click on the dialog beside its Close button.
        RECT close;
        GetWindowRect(GetDlgItem(d, IDOK), &close);
        // Must be set before the click: handling the click enters the credits' loop, and the key
        // sent by this timer is what ends it. The wait of 20 steps gives the credits time to run.
        SetTimer(nullptr, 0, 20 * kAboutCreditsStepDelay, StopCredits);
        const uint32_t start = session.Now();
        // Only the press is sent here. The release follows after the credits have ended, so it is
        // the key, not the button, that stops them.
        platform::InputMouseButton(platform::MouseButton::Left, true, close.left - 30, (close.top + close.bottom) / 2);
        ServeDialogInput(d);
        EXPECT_TRUE(gAreaShown);
        EXPECT_GE(session.Now() - start, 20 * kAboutCreditsStepDelay) << "the credits ran until the key";
        EXPECT_FALSE(IsWindowVisible(area)) << "hidden again";
        platform::InputMouseButton(platform::MouseButton::Left, false, close.left - 30, (close.top + close.bottom) / 2);
        ServeDialogInput(d);
        platform::ClickDlgItem(d, IDOK);
    });
    RunAboutDialog();
    EXPECT_EQ(script.StepsLeft(), 0u);
}

TEST_F(InfoDialogsTest, AboutsSystemInformationCommandGoesToTheApplication) {
    TGameWorld world;
    TTestApp app(world);
    platform::DialogScript script;
    script
        .Then(kAboutDialog,
              [](HWND d) {
                  // SendMessage returns only after System Information has been closed, so the
                  // second step runs inside this one and About's own button is clicked last.
                  SendMessage(d, WM_COMMAND, kCmdSystemInformation, 0);
                  platform::ClickDlgItem(d, IDOK);
              })
        .Then(kSystemInfoDialog, [](HWND d) {
            EXPECT_NE(platform::RequireDialog(kAboutDialog), nullptr) << "System Information opens over About";
            EXPECT_EQ(platform::DlgItemText(d, 8036), "4.0 / 16.0 MB (75% used)");
            platform::ClickDlgItem(d, IDCANCEL);
        });
    RunAboutDialog();
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{kAboutDialog, kSystemInfoDialog}));
}

class InfoDialogsGolden : public InfoDialogsTest {};

TEST_F(InfoDialogsGolden, AboutAndSystemInformation) {
    const auto shoot = [&](const char* name, int close) {
        // The name and the closing button are captured by value because the step runs after shoot
        // has returned.
        return [this, name, close](HWND d) {
            UpdateWindow(d);
            session.DispatchPending();
            RECT r;
            GetWindowRect(d, &r);
            EXPECT_EQ(platform::CompareWithGolden(__FILE__, name, platform::ScreenShot(r.left, r.top, r.right, r.bottom)), "");
            platform::ClickDlgItem(d, close);
        };
    };
    platform::DialogScript script;
    script.Then(kAboutDialog, shoot("about", IDOK)).Then(kSystemInfoDialog, shoot("system-information", IDCANCEL));
    RunAboutDialog();
    RunSystemInfoDialog();
    EXPECT_EQ(script.StepsLeft(), 0u);
}

} // namespace info_dialogs_test
