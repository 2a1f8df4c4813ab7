// The application's start-up on a scratch machine: the checks and their messages in order, the
// disc search, the sound device, the report of exceptions, a running copy, and a start-up that
// reaches the message loop and shows the main menu module.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/foundation/GdiHelpers.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/MainFrame.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Splash.h"
#include "framework/DamagedSave.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/RealTime.h"
#include "platform/user/MessageBox.h"
#include "platform/user/SharedWindows.h"
#include "platform/user/Window.h"
#include "shell/MainFrame.h"
#include "support/ShellFixture.h"

namespace {

// Base of the tests in which a world and an application are made by hand. StartUp gives FALSE as
// soon as one of its two stages fails, and the message boxes then tell at which check that was.
class ApplicationTest : public ShellTest {
protected:
    // The start-up as the program runs it; TRUE when the message loop would run.
    BOOL StartUp(CWApp& app) { return app.InitApplication() && app.InitInstance(); }
    // Queues answers for the boxes to come, in the order in which they will open. They must be
    // queued before the call that shows the box.
    void Answer(std::initializer_list<int> answers) {
        for (int a : answers)
            session.Backend().ScriptMessageBoxAnswer(a);
    }
};

TEST_F(ApplicationTest, ExceptionsAreReportedByClassAndFileCause) {
    TGameWorld world;
    CWApp app(world);
    struct Case {
        std::function<void()> raise;
        uint32_t message; // 0: no box
    };
    // The exceptions are really thrown and not just constructed, so ReportException gets them as a
    // handler would: by a base reference behind which the class must be recognised.
    std::vector<Case> cases = {
        {[] { throw CAppException(kMsgNeedsColours); }, kMsgNeedsColours},
        {[] { throw CMemoryException("x"); }, kMsgOutOfMemory},
        {[] { throw CResourceException("x"); }, kMsgMissingResource},
        {[] { throw CNotSupportedException("x"); }, kMsgNotSupported},
        {[] { throw CUserException("x"); }, kMsgInternalError},
        {[] { throw CException("x"); }, kMsgUnknownError},
        {[] { throw CAppException(9999); }, kMsgUnknownError}, // a message the program lacks
    };
    // Causes 1 to 14 have the messages 1058 to 1071, which is 1057 + cause. Cause 15 shares
    // message 1058 with cause 1, and cause 0 stands for no error and shows nothing.
    for (int cause = 0; cause <= 15; ++cause)
        cases.push_back({[cause] { throw CFileException(cause); }, cause == 0    ? 0u
                                                                   : cause == 15 ? 1058u
                                                                                 : 1057u + uint32_t(cause)});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The backend keeps the boxes of earlier cases, so a case is judged by how many are added.
        const size_t before = session.Backend().MessageBoxCalls().size();
        // An answer is queued just where a box is due; one left over would be taken by the box of
        // the next case.
        if (cases[i].message)
            Answer({IDOK});
        try {
            cases[i].raise();
        } catch (CException& e) {
            app.ReportException(&e, 0);
        }
        const auto& calls = session.Backend().MessageBoxCalls();
        if (!cases[i].message) {
            EXPECT_EQ(calls.size(), before) << "a file error without a cause shows nothing";
            continue;
        }
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().text, Text(cases[i].message));
        EXPECT_EQ(calls.back().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(calls.back().caption, "TSQ");
    }
    // With its argument: the number in place of %1.
    Answer({IDOK});
    // 1024 takes the place of %1 in the message, and the KB after it belongs to the text.
    CAppException shortBy = CAppException::WithNumber(kMsgNotEnoughMemoryShort, 1024);
    app.ReportException(&shortBy, 0);
    EXPECT_EQ(BoxTexts().back(), "There is not enough memory to launch the application (1024KB short).\nClose other "
                                 "applications and/or increase virtual memory, then try again.");
    // A damaged saved game: its own words, not the message of the reading's file cause.
    Answer({IDOK});
    TDamagedSaveException damaged(CFileException(CFileException::endOfFile, -1, "C:\\TSQ\\Kid00000\\TSQGom.SAV"),
                                  "C:\\TSQ\\Kid00000\\TSQGom.SAV", {"C:\\TSQ\\Kid00000\\TSQGom.BAD", false});
    app.ReportException(&damaged, 0);
    EXPECT_EQ(BoxTexts().back(), "The saved game could not be read because the file ends too soon (it may have been cut "
                                 "short). It has been put aside as C:\\TSQ\\Kid00000\\TSQGom.BAD.");
    EXPECT_EQ(session.Backend().MessageBoxCalls().back().caption, "TSQ");
}

TEST_F(ApplicationTest, MemoryBelowSevenMegabytesEndsTheStartUpWithTheShortfall) {
    struct Case {
        uint64_t available;
        const char* shown; // the first message: the shortfall, or the disc prompt of the next step
    } cases[] = {
        {0x600000, "(1024KB short)"},
        {0x6FFFFF, "(1KB short)"},
        {0x700000, "Please insert the CD-ROM."},
        {0x140000000ull, "Please insert the CD-ROM."}, // above 4 GB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        // The memory is given in two parts, and the start-up has to add them. The second part is
        // the rest and not another half, so that the odd 0x6FFFFF loses no byte.
        platform::SetMemoryFigures(0x10000000, c.available / 2, 0x10000000, c.available - c.available / 2);
        // The probes remember what they found; without this the case would be judged by the
        // figures of the one before.
        ResetSystemProbes();
        TGameWorld world;
        CWApp app(world);
        const size_t before = BoxTexts().size();
        // A case with enough memory goes on to the disc prompt, where Cancel ends it. StartUp is
        // therefore FALSE throughout, and the text of the box tells the cases apart.
        Answer({c.available < 0x700000 ? IDOK : IDCANCEL});
        EXPECT_FALSE(StartUp(app));
        ASSERT_EQ(BoxTexts().size(), before + 1);
        // 0x600000 is 0x100000 bytes below the limit of 0x700000, which is 1024 KB. 0x6FFFFF lacks
        // a single byte and still shows 1 KB, so the shortfall is rounded up.
        EXPECT_NE(BoxTexts().back().find(c.shown), std::string::npos) << BoxTexts().back();
    }
    // On Win32s the memory is tried for real, and its message has no number.
    platform::SetWindowsVersion(platform::WindowsClass::Win32s);
    platform::SetMemoryFigures(0x300000, 0x100000, 0x100000, 0x100000);
    ResetSystemProbes();
    // Refuses the blocks it is asked for, which stands for a machine without free memory. Nothing
    // is handed out, so the function that frees has nothing to do.
    ScopedProbeBlockAllocator refusing(TProbeBlockAllocator{[](size_t) -> void* { return nullptr; }, [](void*) {}});
    TGameWorld world;
    CWApp app(world);
    Answer({IDOK});
    EXPECT_FALSE(StartUp(app));
    EXPECT_EQ(BoxTexts().back(), Text(kMsgNotEnoughMemory));
}

TEST_F(ApplicationTest, DiskWithLessThanHalfAMegabyteFreeEndsTheStartUp) {
    struct Case {
        std::optional<uint64_t> freeBytes; // none: a drive that cannot be measured
        // The limit is 0x80000 bytes, which is 512 KB: exactly that much passes, one byte less
        // does not. A drive that cannot be measured passes too.
        bool refused;
    } cases[] = {{0x7FFFF, true}, {0x80000, false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBytes.value_or(0));
        // Mounts C again with the free space of this case, in place of what the previous case left
        // there.
        machine.MountFolder('C', DRIVE_FIXED, "C", c.freeBytes, c.freeBytes ? std::optional<uint64_t>(0x10000000) : std::nullopt);
        if (!c.freeBytes)
            machine->SetModuleFileName("Q:\\TSQ\\TSQ.EXE"); // a drive the machine does not have
        TGameWorld world;
        CWApp app(world);
        Answer({c.refused ? IDOK : IDCANCEL});
        EXPECT_FALSE(StartUp(app));
        // The box for the disc as the last one shows that the disk check was passed, because the
        // disc is sought after it.
        EXPECT_EQ(BoxTexts().back(), c.refused ? Text(kMsgNoDiskSpace) : Text(kMsgInsertCd));
    }
}

TEST_F(ApplicationTest, DiscIsSoughtUnderTheResourcePathThenOnEveryDriveThatIsNotRemovable) {
    machine.MountFolder('A', DRIVE_REMOVABLE, "A");
    machine.MountFolder('D', DRIVE_FIXED, "D");
    machine.MountFolder('E', DRIVE_CDROM, "E");
    struct Case {
        const char* resourcePath; // the "Resource Path" setting; null: the default C:
        // The drive that gets the library in this case. The other drives are mounted all the same
        // but hold no Data folder.
        char libraryOn;           // 0: nowhere
        std::vector<int> answers;
        bool found;
        const char* storedAtExit; // "Resource Path" as written when the application ends
        size_t prompts;
    } cases[] = {
        {nullptr, 'C', {}, true, "C:", 0},
        {"", 'D', {}, true, "D:", 0},               // "\Data\" gets a drive, then the search finds D
        {nullptr, 'E', {}, true, "E:", 0},          // a later drive
        {nullptr, 'A', {IDCANCEL}, false, "C:", 1}, // a removable drive is never searched
        {nullptr, 0, {IDRETRY, IDCANCEL}, false, "C:", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.libraryOn ? c.libraryOn : '-'));
        platform::ScopedDiscPressing pressing; // the last case's disc is taken away
        // Removes the library of the previous case from the four drives, or the search could end
        // at the wrong one.
        for (char drive : {'A', 'C', 'D', 'E'})
            DeleteFolderTree(std::string(1, drive) + ":\\Data");
        // Planted anew for each case, because the application of the previous one wrote the drive
        // it had found to the same setting.
        PlantSetting("1.0", "Resource Path", c.resourcePath ? c.resourcePath : "C:");
        if (c.libraryOn)
            PlantLibrary(c.libraryOn);
        {
            TGameWorld world;
            CWApp app(world);
            // CheckForCD is called without the rest of the start-up, so the test has to read the
            // settings itself.
            app.Settings().Reset();
            app.Settings().Read();
            const size_t before = BoxTexts().size();
            for (int a : c.answers)
                Answer({a});
            EXPECT_EQ(app.CheckForCD(), c.found ? TRUE : FALSE);
            // The help file follows the drive where the library was found. When it was found
            // nowhere, the path keeps the drive of the setting, as in the last two cases.
            EXPECT_EQ(app.m_pszHelpFilePath, std::string(c.storedAtExit) + "\\TSQ\\TSQ4.HLP")
                << "the help file on the disc's drive";
            EXPECT_EQ(BoxTexts().size() - before, c.prompts);
            if (c.prompts) {
                EXPECT_EQ(BoxTexts().back(), Text(kMsgInsertCd));
                EXPECT_EQ(session.Backend().MessageBoxCalls().back().flags & MB_TYPEMASK, MB_RETRYCANCEL);
            }
        }
        // Read after the inner block has ended, since the settings are written when the
        // application goes.
        EXPECT_EQ(StoredString("1.0", "Resource Path"), c.storedAtExit);
    }
}

// The observer plays the person at the machine: it puts the library on E while the first box is
// open, so the search that follows the Retry has something to find.
TEST_F(ApplicationTest, RetryFindsTheDiscInsertedWhileThePromptWasUp) {
    machine.MountFolder('E', DRIVE_CDROM, "E");
    PlantSetting("1.0", "Resource Path", "C:");
    int prompts = 0;
    session.Backend().SetMessageBoxObserver([&](const auto&) {
        // Counting here also shows that the box came up just once; the library is planted on the
        // first call and not again.
        if (++prompts == 1)
            PlantLibrary('E'); // the disc goes in while the box is up
    });
    Answer({IDRETRY});
    {
        TGameWorld world;
        CWApp app(world);
        app.Settings().Reset();
        app.Settings().Read();
        EXPECT_EQ(app.CheckForCD(), TRUE);
        EXPECT_EQ(prompts, 1) << "one Retry, then the search finds the library";
        EXPECT_EQ(BoxTexts().back(), Text(kMsgInsertCd));
    }
    // The observer refers to the local `prompts`, so it is taken away before that variable goes.
    session.Backend().SetMessageBoxObserver(nullptr);
    EXPECT_EQ(StoredString("1.0", "Resource Path"), "E:") << "the drive that held it, written at exit";
}

TEST_F(ApplicationTest, SoundDeviceFallsBackToEightBitsAndToSilenceWithTheRightWarning) {
    struct Case {
        bool card;
        bool sixteenBits;
        bool refuseStart;
        int32_t soundSal;
        // The sample width expected in gSoundFormat afterwards.
        uint16_t bits;
        uint32_t warning;
        const char* device;
    } cases[] = {
        {true, true, false, 4, 16, 0, "CCrvnSound"},
        {true, false, false, 4, 8, 0, "CCrvnSound"},
        {false, true, false, 4, 16, kMsgNoSoundDevice, "CNoSound"}, // no driver: the silent device
        {true, true, true, 4, 16, kMsgNoSoundDevice, "CNoSound"},   // the card cannot start: the open fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        card.sixteenBits = c.sixteenBits;
        card.refuseStart = c.refuseStart;
        // Null takes the card away for this case. The switches on `card` set just before count
        // when it is there.
        platform::ScopedAudioOutput none(c.card ? &card : nullptr);
        PlantSetting("Special", "Sound SAL", c.soundSal);
        // Both flags start at 1, so the zeros found below must have been set by StartSound.
        gFormatFromSample = 1;
        gSkipToWaveData = 1;
        TGameWorld world;
        CWApp app(world);
        app.Settings().Reset();
        app.Settings().Read();
        if (c.warning)
            Answer({IDOK});
        // Falling back to eight bits counts as success and gives no warning. Falling back to the
        // silent device gives FALSE, though the program can go on with it.
        EXPECT_EQ(app.StartSound(), c.warning ? FALSE : TRUE);
        EXPECT_EQ(app.SoundWarning(), c.warning);
        ASSERT_NE(app.SoundDevice(), nullptr) << "start-up goes on with a device in the slot";
        EXPECT_STREQ(app.SoundDevice()->ClassName(), c.device);
        // The format is filled in without a working device too: the silent cases keep 16 bits, and
        // just the card without sixteen bits brings it down to 8.
        EXPECT_EQ(gSoundFormat.wBitsPerSample, c.bits);
        EXPECT_EQ(gSoundFormat.nSamplesPerSec, 22050u);
        EXPECT_EQ(gSoundFormat.nChannels, 1);
        EXPECT_EQ(gFormatFromSample, 0);
        EXPECT_EQ(gSkipToWaveData, 0);
        if (c.warning) {
            EXPECT_EQ(BoxTexts().back(), Text(c.warning));
            // An information sign and not the exclamation mark of ReportException, since missing
            // sound does not end the start-up.
            EXPECT_EQ(session.Backend().MessageBoxCalls().back().flags & MB_ICONMASK, MB_ICONINFORMATION);
        }
    }
}

TEST_F(ApplicationTest, DeviceInUseByAnotherProgramGivesItsOwnWarning) {
    // Another stream holds the card.
    HWAVEOUT other = nullptr;
    // Plain PCM, mono, 8 bits: a block is 1 byte, so the 22050 samples of a second are 22050
    // bytes.
    WAVEFORMATEX format{};
    format.wFormatTag = 1;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = 22050;
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, nullptr, 0, 0), MMSYSERR_NOERROR);
    PlantSetting("Special", "Sound SAL", 4);
    TGameWorld world;
    CWApp app(world);
    app.Settings().Reset();
    app.Settings().Read();
    Answer({IDOK});
    EXPECT_FALSE(app.StartSound());
    EXPECT_EQ(app.SoundWarning(), kMsgSoundInUse);
    EXPECT_STREQ(app.SoundDevice()->ClassName(), "CNoSound");
    // The stream is held until StartSound has been tried and checked; closed earlier, it would
    // leave the card free and there would be no warning.
    waveOutClose(other);
}

TEST_F(ApplicationTest, RunningCopyIsRaisedAndTheNewOneEndsSilently) {
    WNDCLASS wc;
    wc.lpszClassName = "Other";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    RegisterClass(&wc);
    // The class is not that of the main frame, so the running copy can be recognised by its window
    // title alone.
    HWND first = CreateWindow("Other", kMainWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    HWND above = CreateWindow("Other", "above", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    // Makes sure that the later window really lies on top. Otherwise the last check would pass
    // without anything having been raised.
    ASSERT_EQ(GetWindow(first, GW_HWNDFIRST), above);
    TGameWorld world;
    CWApp app(world);
    EXPECT_FALSE(app.InitApplication());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(GetWindow(first, GW_HWNDFIRST), first);
}

TEST_F(ApplicationTest, SecondProcessRaisesTheFirstAndEndsSilently) {
    // The running copy: its main window, until something raises it.
    platform::TestChildProcess first([this] {
        // Lets the two processes see each other's main windows; both have to turn it on.
        platform::ShareTopLevelWindows(true);
        WNDCLASS wc;
        wc.lpszClassName = kMainFrameClassName;
        wc.lpfnWndProc = DefWindowProc;
        RegisterClass(&wc);
        CreateWindow(kMainFrameClassName, kMainWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        // Waits up to 400 times 10 ms, about 4 seconds of real time, and stops as soon as the
        // window has been raised. The session's own clock is moved on by 300 in each round, as it
        // is separate from the real one.
        for (int i = 0; i < 400 && session.Backend().RaiseCount() == 0; ++i) {
            session.Clock().Advance(300);
            session.DispatchPending();
            platform::WaitRealMs(10);
        }
        // The exit code carries the result to the parent: 0 for raised exactly once, 2 for never
        // or more than once.
        const int code = session.Backend().RaiseCount() == 1 ? 0 : 2;
        platform::ShareTopLevelWindows(false);
        return code;
    });
    ASSERT_TRUE(first.Started());
    platform::ShareTopLevelWindows(true);
    // The window of the other process takes a while to appear. InitApplication must not run before
    // that, or it would find no running copy and go on.
    for (int i = 0; i < 400 && !FindWindow(nullptr, kMainWindowTitle); ++i)
        platform::WaitRealMs(10);
    TGameWorld world;
    CWApp app(world);
    EXPECT_FALSE(app.InitApplication());
    EXPECT_TRUE(BoxTexts().empty());
    // Wait also holds the test until the other process has ended, before the sharing is turned off
    // here.
    EXPECT_EQ(first.Wait(), 0) << "the running copy was not raised";
    platform::ShareTopLevelWindows(false);
}

TEST_F(ApplicationTest, VersionAndColourChecksComeBeforeAnythingElse) {
    // The cases come in pairs on both sides of a limit: NT needs more than 3.10 and passes with
    // 3.50, Win32s passes with 3.10, and 4 bits per pixel are too few.
    struct Case {
        platform::WindowsClass windows;
        int major, minor;
        int bits;
        uint32_t message; // 0: passes
    } cases[] = {
        {platform::WindowsClass::WindowsNT, 3, 10, 8, kMsgWindowsVersion}, {platform::WindowsClass::WindowsNT, 3, 50, 8, 0},
        {platform::WindowsClass::Win32s, 3, 0, 8, kMsgWindowsVersion},     {platform::WindowsClass::Win32s, 3, 10, 8, 0},
        {platform::WindowsClass::Windows95, 4, 0, 4, kMsgNeedsColours},    {platform::WindowsClass::Windows95, 4, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        platform::SetWindowsVersion(c.windows, c.major, c.minor, 1000);
        platform::SetDisplayBitsPerPixel(c.bits);
        ResetSystemProbes();
        TGameWorld world;
        CWApp app(world);
        if (c.message)
            Answer({IDOK});
        // Just the first stage is run. No library is planted, so a full start-up would stop at the
        // disc prompt even where the checks pass.
        EXPECT_EQ(app.InitApplication(), c.message ? FALSE : TRUE);
        if (c.message) {
            EXPECT_EQ(BoxTexts().back(), Text(c.message));
        }
    }
}

TEST_F(ApplicationTest, StartUpReachesTheLoopShowsTheMainMenuAndWritesTheSettingsAtTheEnd) {
    PlantLibrary();
    // A test module takes the place of the real main menu and counts in `made` how often it is
    // created.
    RegisterTestModule(kMainMenuModule);
    PlantSetting("1.0", "Resource Path", "C:");
    {
        // The world is made in the outer block and the application in the inner one, so the
        // application goes first, as in the program.
        TGameWorld world;
        {
            TTestApp app(world);
            app.bitmaps = {kSplashBitmap};
            ASSERT_TRUE(StartUp(app)) << (BoxTexts().empty() ? "" : BoxTexts().back());
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(GetWindowTextString(app.m_hMainWnd), kMainWindowTitle);
            EXPECT_TRUE(IsWindowVisible(app.m_hMainWnd));
            ASSERT_NE(app.Splash(), nullptr) << "the splash picture shows over the frame";
            EXPECT_EQ(app.Splash()->BitmapId(), kSplashBitmap);
            EXPECT_EQ(app.m_pszHelpFilePath, "C:\\TSQ\\TSQ4.HLP");
            EXPECT_EQ(LibraryCount(), 1);
            // The first screen is expected after the waiting messages have been served, not
            // directly after StartUp.
            session.DispatchPending();
            ASSERT_NE(gCurrentActivity, nullptr);
            EXPECT_EQ(gCurrentActivity->Code(), kMainMenuModule);
            EXPECT_EQ(made, 1);

            // The splash closes itself after its second.
            session.RunFor(1500);
            EXPECT_EQ(app.Splash(), nullptr);

            // File Exit asks the world, which ends the loop.
            PostMessage(app.m_hMainWnd, WM_COMMAND, kCmdExit, 0);
            session.DispatchPending();
            EXPECT_TRUE(session.QuitSeen());
            EXPECT_FALSE(IsWindow(app.m_hMainWnd));
            app.ExitInstance();
            EXPECT_EQ(LibraryCount(), 0) << "the world ended with the application";
            // Changes the stored value behind the application's back. If "C:" is found there
            // later, it can only have been written after this line, when the application ended.
            PlantSetting("1.0", "Resource Path", "X:");
        }
        // The settings were written when the application went, the world still standing.
        EXPECT_EQ(StoredString("1.0", "Resource Path"), "C:");
    }
}

TEST_F(ApplicationTest, LibraryThatCannotBeOpenedIsReportedAndEndsTheStartUp) {
    ASSERT_TRUE(CreateFolderTree("C:\\Data"));
    // The file exists, so the disc check is content, but its 40 bytes are no library and opening
    // it fails.
    platform::WriteHostFileAtomic(machine->HostPath("C:\\Data\\KESTREL.ELF"), std::vector<uint8_t>(40, 0xEE));
    RegisterTestModule(kMainMenuModule);
    TGameWorld world;
    CWApp app(world);
    Answer({IDOK});
    EXPECT_FALSE(StartUp(app));
    ASSERT_EQ(BoxTexts().size(), 1u);
    // 1071 is 1057 + 14, the message of a file error whose cause is an early end of file.
    EXPECT_EQ(BoxTexts().back(), Text(1071)) << "the library reader's own failure (its end came too soon), not an unknown one";
    EXPECT_EQ(made, 0) << "no main menu over a missing library";
}

// Cancel at the prompt ends the start-up and leaves behind what main needs for its line on the
// error output: that the disc is missing, and the path that was sought.
TEST_F(ApplicationTest, MissingDiscEndsTheStartUpAndNamesTheFile) {
    TGameWorld world;
    CWApp app(world);
    Answer({IDCANCEL});
    EXPECT_FALSE(StartUp(app));
    EXPECT_TRUE(app.DiscMissing());
    EXPECT_EQ(app.MissingLibraryPath(), "C:\\Data\\KESTREL.ELF");
    EXPECT_EQ(app.m_hMainWnd, nullptr) << "no window before the disc is found";
}

// Contents and Search for Help open the help file of this version of Windows at its topic list
// (TSQ4.HLP on Windows 95, TSQ3.HLP on the others, on the drive of the resource path); How to Use
// Help opens the viewer's own help.
TEST_F(ApplicationTest, HelpCommandsShowTheHelpFileOfThisWindowsVersion) {
    PlantLibrary();
    RegisterTestModule(kMainMenuModule);
    ASSERT_TRUE(CreateFolderTree("C:\\TSQ"));
    // The two files differ in their title, so the caption of the viewer tells which one was
    // opened.
    for (const auto& [name, title] : {std::pair{"TSQ4.HLP", "Help of Windows 95"}, std::pair{"TSQ3.HLP", "Help of the others"}}) {
        const std::string text = std::string("TSQ-HELP 1\n@title ") + title + "\n@topic Mills\nThree in a row.\n";
        platform::WriteHostFileAtomic(machine->HostPath(std::string("C:\\TSQ\\") + name), text.data(), text.size());
    }
    for (const auto& [windows, title] : {std::pair{platform::WindowsClass::Windows95, "Help of Windows 95"},
                                         std::pair{platform::WindowsClass::WindowsNT, "Help of the others"}}) {
        SCOPED_TRACE(title);
        platform::SetWindowsVersion(windows);
        // The version has been changed, and the remembered one must go before the next application
        // picks its help file.
        ResetSystemProbes();
        TGameWorld world;
        CWApp app(world);
        ASSERT_TRUE(StartUp(app));
        const size_t boxes = BoxTexts().size();
        std::vector<std::string> captions;
        platform::DialogScript script;
        // One step for each of the three commands below; a viewer stays open until its step
        // presses Escape.
        for (int i = 0; i < 3; ++i)
            script.Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
                captions.push_back(GetWindowTextString(viewer));
                EXPECT_EQ(GetFocus(), GetDlgItem(viewer, platform::kHelpFindEdit)) << "at the topic list, ready to search";
                platform::PressKey(VK_ESCAPE);
            });
        // OnCommand returns after the viewer has closed, so the captions are collected in the
        // order of the commands.
        for (UINT command : {kCmdHelpContents, kCmdHelpSearch, kCmdHelpUsing})
            EXPECT_TRUE(app.OnCommand(command));
        EXPECT_EQ(captions, (std::vector<std::string>{title, title, "How to Use Help"}));
        EXPECT_EQ(BoxTexts().size(), boxes) << "no box on the way";
        // Ends this application before the next pass starts another for the other version of
        // Windows.
        app.ExitInstance();
    }
}

TEST_F(ApplicationTest, MissingHelpFileIsNamedInABox) {
    PlantLibrary();
    RegisterTestModule(kMainMenuModule);
    TGameWorld world;
    CWApp app(world);
    ASSERT_TRUE(StartUp(app));
    // No help file is planted, so both commands end in a box, and each needs an answer of its own.
    for (UINT command : {kCmdHelpContents, kCmdHelpSearch}) {
        Answer({IDOK});
        EXPECT_TRUE(app.OnCommand(command));
        EXPECT_EQ(BoxTexts().back(), "The help file C:\\TSQ\\TSQ4.HLP cannot be found.")
            << "the help service's own box, not the class library's \"Failed to launch help.\"";
    }
    app.ExitInstance();
}

TEST_F(ApplicationTest, ResourceScriptHoldsTheProgramsTextsMenuAndKeys) {
    // Parses the script a second time and compares, which shows that the shared set holds the
    // script's strings unchanged.
    const platform::ResourceSet again = platform::ParseResourceScript(TsqResourceScript(), "again", TsqResourceScriptFiles());
    EXPECT_EQ(again.strings, TsqResources().strings);
    EXPECT_EQ(Text(1005), "TSQKID.INI");
    EXPECT_EQ(Text(1006), "Guest");
    EXPECT_EQ(Text(1022), "UserInfo");
    EXPECT_EQ(Text(1023), "Name");
    EXPECT_EQ(Text(1048), "An unknown error has occured.");
    EXPECT_EQ(Text(1069), "The operation could not be completed because of a file is locked.");
    EXPECT_EQ(Text(1067), "The operation could not be completed because of a hardware error.\nPlease make sure that the CD-ROM "
                          "is properly inserted.");
    // The numbers from 1022 to 1077 are filled but for three gaps. A new string in a gap, or one
    // taken out, has to be entered here as well.
    for (uint32_t id = 1022; id <= 1077; ++id) {
        const bool absent = id == 1046 || id == 1047 || id == 1052;
        EXPECT_EQ(platform::FindResourceString(id, nullptr), !absent) << id;
    }
    HMENU menu = LoadMenu(nullptr, kMainMenuResource);
    ASSERT_NE(menu, nullptr);
    // The text after the tab is the key shown at the right of the entry, and the ampersand marks
    // the letter underlined in the menu.
    EXPECT_EQ(GetMenuStringText(menu, kCmdMainMenu, MF_BYCOMMAND), "MainMen&u\tCtrl+Shift+F5");
    EXPECT_EQ(GetMenuStringText(menu, kCmdParentSection, MF_BYCOMMAND), "&Adult Section...\tCtrl+Shift+A");
    EXPECT_EQ(GetMenuStringText(menu, kCmdResetSettings, MF_BYCOMMAND), "Re&set");
    DestroyMenu(menu);
    const std::vector<platform::AcceleratorEntry>* keys = platform::FindAcceleratorTable(kMainMenuResource);
    ASSERT_NE(keys, nullptr);
    int parentKeys = 0;
    // The comparison counts as 0 or 1, so this adds up the keys that lead to the command.
    for (const auto& key : *keys)
        parentKeys += key.command == kCmdParentSection;
    EXPECT_EQ(parentKeys, 2) << "Ctrl+Shift+A and Ctrl+Alt+A";
}

TEST_F(ApplicationTest, ProgramCarriesItsPicturesIconsCursorSoundsAndCredits) {
    TGameWorld world;
    CWApp app(world);
    // While this stands, the engine's LoadBitmapResource asks this application for its pictures.
    const ScopedEngineHost host(&app);
    // Bitmaps reach the engine's loader through the application.
    struct Picture {
        int32_t id;
        LONG width, height; // 0: any size
    } pictures[] = {{1011, 27, 16}, {1012, 27, 16}, {1016, 0, 0}, {1021, 0, 0}, {1079, 0, 0}, {1082, 0, 0}};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.id);
        CBitmap bitmap;
        // Attach takes over the handle, so the bitmap is freed at the end of each pass.
        ASSERT_TRUE(bitmap.Attach(LoadBitmapResource(p.id)));
        BITMAP info{};
        ASSERT_GT(bitmap.GetBitmap(&info), 0);
        EXPECT_GT(info.bmWidth, 0);
        EXPECT_GT(info.bmHeight, 0);
        if (p.width) {
            EXPECT_EQ(info.bmWidth, p.width);
            EXPECT_EQ(info.bmHeight, p.height);
        }
    }
    // A number without a bitmap gives null and throws nothing.
    EXPECT_EQ(LoadBitmapResource(1013), nullptr);
    for (UINT icon : {1000u, 1014u}) {
        ASSERT_NE(platform::FindIcon(icon), nullptr) << icon;
        EXPECT_EQ(platform::FindIcon(icon)->width, 32);
    }
    EXPECT_NE(LoadCursor(nullptr, 1081), nullptr) << "the thinking cursor";
    // The volume test sounds are 22,050 Hz mono at the two output widths, ready for the device.
    for (const auto& [id, bits] : {std::pair<UINT, uint16_t>{1019, 16}, {1080, 8}}) {
        const std::vector<uint8_t>* wave = platform::FindWaveResource(id);
        ASSERT_NE(wave, nullptr) << id;
        // The header of a plain wave file takes 44 bytes, so anything longer holds samples too.
        ASSERT_GT(wave->size(), 44u);
        // Wave files store the low byte first; this puts two bytes together whatever the byte
        // order of the machine.
        const auto u16 = [&](size_t at) { return uint16_t((*wave)[at] | (*wave)[at + 1] << 8); };
        EXPECT_EQ(u16(22), 1) << "mono";
        // The rate is a 32-bit field at offset 24, read as two halves. The channels are at 22 and
        // the bits per sample at 34.
        EXPECT_EQ(u16(24) | uint32_t{u16(26)} << 16, 22050u);
        EXPECT_EQ(u16(34), bits);
    }
    // The credits end with a zero byte; the scroller's text stops there.
    const std::optional<std::string> credits = TCreditsScroller::LoadText("CREDITS");
    ASSERT_TRUE(credits.has_value());
    EXPECT_EQ(credits->find('\0'), std::string::npos);
    EXPECT_TRUE(credits->ends_with("Thank you for playing!\n"));
    // The resource is one byte longer than the text: the closing zero, which LoadText leaves out.
    EXPECT_EQ(platform::FindResourceData("CREDITS")->size(), credits->size() + 1);
}

} // namespace
