/*
 * Checks the emulated Windows machine through its path lookup, its drive table in drives.txt and
 * the Win32-style calls that rest on both. The fixture's tests work on a machine whose root is a
 * host folder, with drive C kept in its C subfolder. Calls such as GetDriveType name no machine
 * and act on the current one, while the tests about loading build further platform::Machine
 * objects over a root and so see what is on disk. Damage reports are gathered by a sink, which
 * must be in place before the call that reports.
 */
#include "platform/machine/Machine.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Registry.h"
#include "platform/tests/support/NamedPipe.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture object for each test, so drives mounted or folders changed in
// one test do not carry over to the next through this member.
class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests ask for these names in other letter cases and expect exactly this spelling
        // back, so a change here must be matched in their expected paths.
        platform::MakeHostDirectories(machine.Root() + "/C/Program Files/Tessary");
        platform::WriteHostFileAtomic(machine.Root() + "/C/Program Files/Tessary/KESTREL.ELF", "elf", 3);
    }
    // The argument starts with a slash or is empty: C("/escape") gives the root followed by
    // /C/escape, and C("") gives the drive's own folder with no slash at the end.
    std::string C(const std::string& rest) { return machine.Root() + "/C" + rest; }

    // The dot reaches the guard's own helpers, such as Root and MountFolder; the arrow reaches the
    // machine it holds. While the guard lives, its machine is the current one.
    platform::ScopedTestMachine machine;
};

TEST_F(MachineTest, ResolvesWindowsPathsCaseInsensitively) {
    struct Case {
        const char* path;
        std::string host;
    };
    // Parts that exist come back in their spelling on disk, and parts that do not exist keep the
    // caller's: "C:\program files\Missing\Deeper\x.dat" becomes /Program
    // Files/Missing/Deeper/x.dat. A path without a drive letter resolves on C, where the current
    // directory starts at the root.
    const Case cases[] = {
        {"C:\\PROGRAM FILES\\tessary\\kestrel.elf", C("/Program Files/Tessary/KESTREL.ELF")},
        {"c:/program files/TESSARY/Kestrel.Elf", C("/Program Files/Tessary/KESTREL.ELF")},
        {"C:\\Program Files\\.\\Tessary\\..\\Tessary\\KESTREL.ELF", C("/Program Files/Tessary/KESTREL.ELF")},
        {"C:\\program files\\tessary\\New Save.sav", C("/Program Files/Tessary/New Save.sav")},
        {"C:\\program files\\Missing\\Deeper\\x.dat", C("/Program Files/Missing/Deeper/x.dat")},
        {"C:\\", C("")},
        {"\\program files", C("/Program Files")},
        {"program files\\TESSARY", C("/Program Files/Tessary")},
        {"C:\\WINDOWS\\Trailing dots...", C("/WINDOWS/Trailing dots")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(machine->HostPath(c.path), c.host) << c.path;

    machine->SetCurrentDirectory("c:\\Program Files\\TESSARY");
    // The drive letter is raised, but the rest stays as the caller wrote it: TESSARY is not
    // corrected to the Tessary on disk. HostPath, in contrast, answers in the disk's spelling.
    EXPECT_EQ(machine->CurrentDirectory(), "C:\\Program Files\\TESSARY");
    EXPECT_EQ(machine->HostPath("kestrel.elf"), C("/Program Files/Tessary/KESTREL.ELF"));
    EXPECT_EQ(machine->HostPath("..\\Tessary"), C("/Program Files/Tessary"));
    EXPECT_EQ(machine->FullPath("C:sub"), "C:\\Program Files\\TESSARY\\sub") << "drive-relative";
    // The current directory has to exist, whereas HostPath accepts names that are not there yet.
    EXPECT_THROW(machine->SetCurrentDirectory("C:\\Nowhere"), CFileException);
}

TEST_F(MachineTest, RefusesPathsThatLeaveTheirDriveOrAreMalformed) {
    struct Case {
        const char* path;
        int cause;
    };
    // Climbing is judged step by step: in "C:\WINDOWS\..\..\etc\passwd" the first ".." returns to
    // the drive's root and the second would leave it. A lone ".." fails because the current
    // directory is still C:\. Q is a letter with no drive mounted, and 1 is no drive letter.
    const Case cases[] = {
        {"C:\\..\\secret", CFileException::badPath},
        {"C:\\WINDOWS\\..\\..\\etc\\passwd", CFileException::badPath},
        {"..", CFileException::badPath},
        {"\\\\server\\share\\file", CFileException::badPath},
        {"C:\\bad|name.txt", CFileException::badPath},
        {"C:\\what?.txt", CFileException::badPath},
        {"Q:\\nothing", CFileException::badPath},
        {"1:\\x", CFileException::badPath},
    };
    for (const Case& c : cases) {
        try {
            machine->HostPath(c.path);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.path << ": " << e.what();
        }
    }
    // This name holds no forbidden character, so its length of 300 is the reason for the refusal.
    std::string longName(300, 'a');
    EXPECT_THROW(machine->HostPath("C:\\" + longName), CFileException);
}

TEST_F(MachineTest, RefusesLinksThatLeadOutOfTheDrive) {
    std::string outside = platform::MakeHostTempDirectory("tsq-outside");
    platform::WriteHostFileAtomic(outside + "/secret.txt", "s", 1);
    // Two links in the same drive, one leading outside and one to a folder inside, show that a
    // link is judged by where it leads and not refused for being a link.
    ASSERT_EQ(::symlink(outside.c_str(), C("/escape").c_str()), 0);
    ASSERT_EQ(::symlink(C("/Program Files").c_str(), C("/inside").c_str()), 0);
    try {
        machine->HostPath("C:\\ESCAPE\\secret.txt");
        ADD_FAILURE() << "a link out of the drive was followed";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    // The same refusal reaches callers in different forms: HostPath throws, FileExists answers
    // false, and CFile::Open returns false with the cause in the error object.
    EXPECT_FALSE(platform::FileExists("C:\\escape\\secret.txt"));
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open("C:\\escape\\secret.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // The answer keeps the link's own name, /inside, instead of the folder it points to, while the
    // part below it still takes the disk's spelling.
    EXPECT_EQ(machine->HostPath("C:\\inside\\tessary"), C("/inside/Tessary")) << "links within the drive are fine";
    platform::RemoveHostTree(outside);
}

TEST_F(MachineTest, DriveTypesAndSpaceComeFromTheTable) {
    const uint64_t big = 10ull << 30; // more than 32 bits can hold
    machine.MountFolder('D', DRIVE_CDROM, "disc", 0, 650ull << 20, "TESSARY");
    // Free and total differ by 4096 bytes, so an answer that mixed up the two figures would be
    // noticed.
    machine.MountFolder('E', DRIVE_FIXED, "big", big - 4096, big);
    machine.MountFolder('A', DRIVE_REMOVABLE, "floppy");

    struct Case {
        const char* root;
        UINT type;
    };
    // The letter may be in either case and the backslash may be left out. A null root means the
    // drive of the current directory, here C.
    const Case cases[] = {{"C:\\", DRIVE_FIXED},       {"d:\\", DRIVE_CDROM},     {"A:", DRIVE_REMOVABLE}, {"E:\\", DRIVE_FIXED},
                          {"Z:\\", DRIVE_NO_ROOT_DIR}, {"?:", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDriveType(c.root), c.type) << (c.root ? c.root : "(current)");
    // Bit 0 is A, bit 1 is B and so on, so drives A, C, D and E give 1 + 4 + 8 + 16 = 29.
    EXPECT_EQ(GetLogicalDrives(), (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4));

    uint64_t freeBytes = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx("E:\\", &freeBytes, &total, nullptr));
    EXPECT_EQ(total, big);
    EXPECT_EQ(freeBytes, big - 4096);
    DWORD spc = 0, bps = 0, freeClusters = 0, totalClusters = 0;
    ASSERT_TRUE(GetDiskFreeSpace("E:\\", &spc, &bps, &freeClusters, &totalClusters));
    // The 32-bit result is deliberate. Unlimited figures for this disk would wrap to
    // 2,147,479,552, which also passes the next check, so the 64-bit check of the total is needed
    // as well.
    uint32_t product = spc * bps * freeClusters; // the way old callers multiply
    EXPECT_GT(product, 0x7F000000u) << "large disks report about 2 GB, never a wrapped figure";
    // The cast comes first so that the whole product is worked out in 64 bits; a 32-bit product
    // could never exceed the limit.
    EXPECT_LE(static_cast<uint64_t>(spc) * bps * totalClusters, 0xFFFFFFFFull);
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &freeBytes, &total, nullptr)) << "measured from the host";
    EXPECT_GT(total, 0u);

    char label[32];
    ASSERT_TRUE(GetVolumeInformation("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "TESSARY");

    // An empty CD-ROM drive (its folder gone) reads as no disc.
    platform::RemoveHostTree(machine.Root() + "/disc");
    // The type comes from the table and so outlives the folder. Space and paths need the folder
    // itself, and its absence gives hardIO, unlike the badPath of a letter that was never mounted.
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
    EXPECT_FALSE(GetDiskFreeSpaceEx("D:\\", &freeBytes, &total, nullptr));
    try {
        machine->HostPath("D:\\Version.txt");
        ADD_FAILURE() << "no disc, yet resolved";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
    }
}

TEST_F(MachineTest, DriveTableRoundTripsAndRejectsDamage) {
    // The free figure is left unknown while the total is given: unknown must come back as unknown
    // and not as zero.
    machine.MountFolder('D', DRIVE_CDROM, "disc", std::nullopt, 123456789012ull, "LABEL");
    machine.MountFolder('F', DRIVE_REMOTE, "shared folder", std::nullopt, std::nullopt, "Two words");
    {
        // A second machine over the same root knows the drives from the written table, so this
        // tests both the writing and the reading. The folder and label with spaces must survive as
        // single fields.
        platform::Machine reread(machine.Root());
        ASSERT_NE(reread.Drive('F'), nullptr);
        EXPECT_EQ(reread.Drive('F')->hostFolder, machine.Root() + "/shared folder");
        EXPECT_EQ(reread.Drive('F')->label, "Two words");
        const platform::DriveInfo* d = reread.Drive('d');
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, DRIVE_CDROM);
        EXPECT_EQ(d->hostFolder, machine.Root() + "/disc");
        EXPECT_FALSE(d->freeBytes.has_value());
        EXPECT_EQ(d->totalBytes.value_or(0), 123456789012ull);
        EXPECT_EQ(d->label, "LABEL");
    }
    // A damaged line loses only itself: it is reported with the file and its number, the good
    // lines are read, and the damaged table is kept beside it before the table is written again.
    const char* damaged[] = {
        "C fixed\n",                             // no folder
        "C floppy C\n",                          // unknown type
        "CC fixed C\n",                          // not a letter
        "C fixed C 12x 100\n",                   // bad figure
        "C fixed C 99999999999999999999999 1\n", // too large
        "C fixed \"unclosed\n",                  // a quote that never ends
    };
    for (const char* line : damaged) {
        SCOPED_TRACE(line);
        const std::string root = platform::MakeHostTempDirectory("tsq-table");
        const std::string text = std::string("E fixed E\n") + line + "G fixed G\n";
        const std::string table = root + "/drives.txt";
        platform::WriteHostFileAtomic(table, text.data(), text.size());
        std::string reports;
        {
            // The table is read inside the constructor, so the sink has to be in place before the
            // machine is built.
            platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
            platform::Machine bad(root);
            EXPECT_NE(bad.Drive('E'), nullptr);
            EXPECT_NE(bad.Drive('G'), nullptr) << "the lines after the damaged one are read";
            EXPECT_EQ(bad.Drive('C'), nullptr);
            EXPECT_NE(reports.find(table + " line 2: "), std::string::npos) << reports;
            // Mounting a drive makes the machine write its table again, which is when the original
            // text would be lost without the copy checked below.
            bad.MountDrive(platform::DriveInfo{'H', DRIVE_FIXED, "H", {}, {}, {}});
        }
        const std::vector<uint8_t> kept = platform::ReadHostFile(table + ".damaged");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text) << "the original bytes are still on disk";
        platform::RemoveHostTree(root);
    }
}

TEST_F(MachineTest, AnUnreadableDriveTableIsNeverWrittenOver) {
    const std::string root = platform::MakeHostTempDirectory("tsq-table");
    platform::MakeHostDirectories(root + "/drives.txt"); // a folder cannot be read as the table
    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    // The constructor throws, so no machine exists that could later write a table here; the report
    // still arrives before the exception does.
    EXPECT_THROW(platform::Machine unreadable(root), CFileException);
    EXPECT_TRUE(platform::HostIsDirectory(root + "/drives.txt"));
    EXPECT_NE(reports.find(root + "/drives.txt: cannot be read"), std::string::npos) << reports;
    platform::RemoveHostTree(root);
}

// A table saved by an editor, with a byte-order mark and CR LF line ends, reads as the plain text.
TEST_F(MachineTest, ADriveTableWithAByteOrderMarkAndCrLfIsRead) {
    const std::string root = platform::MakeHostTempDirectory("tsq-table");
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the C of "C fixed" would become part of \xBF.
    const std::string text = "\xEF\xBB\xBF"
                             "C fixed C\r\nD cdrom disc 0 100 \"A LABEL\"\r\n";
    platform::WriteHostFileAtomic(root + "/drives.txt", text.data(), text.size());
    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    {
        platform::Machine edited(root);
        ASSERT_NE(edited.Drive('C'), nullptr);
        ASSERT_NE(edited.Drive('D'), nullptr);
        EXPECT_EQ(edited.Drive('D')->label, "A LABEL");
    }
    // Neither the mark nor the carriage returns count as damage, so nothing is reported.
    EXPECT_EQ(reports, "");
    platform::RemoveHostTree(root);
}

// Another program (the machine tool mounting a disc) changes the table while this machine runs:
// the next drive query reads it again, however soon and even at the same size; this machine's own
// change keeps the other's. A table that cannot be read then leaves the drives as they were and is
// not written over until it can be read again.
TEST_F(MachineTest, ATableChangedByAnotherProgramIsReadAtTheNextDriveQuery) {
    const std::string root = machine.Root();
    const std::string table = root + "/drives.txt";
    for (const char* disc : {"discA", "discB"}) {
        platform::MakeHostDirectories(root + "/" + disc);
        platform::WriteHostFileAtomic(root + "/" + disc + "/Version.txt", disc, 5);
    }
    // A separate machine over the same root plays the other program. It is gone when the call
    // returns, and the fixture's machine learns of the change from the table on disk.
    auto mountElsewhere = [&](char letter, UINT type, const std::string& folder) {
        platform::Machine tool(root);
        tool.MountDrive(platform::DriveInfo{letter, type, folder, {}, {}, {}});
    };
    // Asking before the change makes sure the machine has already read a table without D, so the
    // next answer shows that it read again.
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_NO_ROOT_DIR);
    mountElsewhere('D', DRIVE_CDROM, "discA");
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
    EXPECT_NE(GetLogicalDrives() & (1u << 3), 0u);
    EXPECT_EQ(machine->HostPath("D:\\VERSION.TXT"), root + "/discA/Version.txt");
    mountElsewhere('D', DRIVE_CDROM, "discB"); // a table of the same size, written at once
    EXPECT_EQ(machine->HostPath("D:\\VERSION.TXT"), root + "/discB/Version.txt");

    mountElsewhere('E', DRIVE_FIXED, "E");
    // No query comes between the two mounts, so mounting F must itself take in E from the disk
    // before it writes; writing the drives as last read would drop E.
    machine.MountFolder('F', DRIVE_FIXED, "F");
    {
        platform::Machine reread(root);
        EXPECT_NE(reread.Drive('E'), nullptr) << "the other program's drive was written over";
        EXPECT_NE(reread.Drive('F'), nullptr);
    }

    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    // The good table is moved aside and a folder takes its name, which makes the table unreadable
    // while its contents are kept for later.
    ASSERT_EQ(std::rename(table.c_str(), (root + "/drives.saved").c_str()), 0);
    platform::MakeHostDirectories(table);
    EXPECT_EQ(GetDriveType("E:\\"), DRIVE_FIXED) << "the drives as last read";
    EXPECT_NE(reports.find(table + ": cannot be read"), std::string::npos) << reports;
    EXPECT_THROW(machine.MountFolder('G', DRIVE_FIXED, "G"), CFileException);
    EXPECT_TRUE(platform::HostIsDirectory(table));
    // The folder has to go first, since a file cannot be renamed over a folder.
    platform::RemoveHostTree(table);
    ASSERT_EQ(std::rename((root + "/drives.saved").c_str(), table.c_str()), 0);
    machine.MountFolder('G', DRIVE_FIXED, "G");
    EXPECT_EQ(GetDriveType("G:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType("E:\\"), DRIVE_FIXED);
}

// The machine's own files, each made a pipe: each is refused at once as a file that cannot be read,
// reported, and left as it is; nothing waits for the pipe's other end.
TEST_F(MachineTest, ItsOwnFilesThatArePipesAreRefusedWithoutWaiting) {
    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    {
        const std::string root = platform::MakeHostTempDirectory("tsq-table");
        {
            // Opening a pipe to read normally waits until someone opens it to write, so a plain
            // open would hang here. Waited has to be asked while the pipe object is still in
            // scope.
            ScopedNamedPipe pipe(root + "/drives.txt");
            EXPECT_THROW(platform::Machine piped(root), CFileException);
            EXPECT_FALSE(pipe.Waited());
        }
        EXPECT_NE(reports.find(root + "/drives.txt: cannot be read"), std::string::npos) << reports;
        platform::RemoveHostTree(root);
    }
    // The file has to exist, so that the failure below comes from the attributes file and not from
    // a missing target.
    platform::SafeSaveBytes("C:\\A.TXT", {'a'});
    {
        ScopedNamedPipe pipe(machine.Root() + "/attributes.txt");
        EXPECT_FALSE(SetFileAttributes("C:\\A.TXT", FILE_ATTRIBUTE_HIDDEN));
        EXPECT_FALSE(pipe.Waited());
    }
    EXPECT_NE(reports.find(machine.Root() + "/attributes.txt: cannot be read"), std::string::npos) << reports;
    {
        // The registry folder is set apart from the fixture, so it is pointed at this machine for
        // the block and set again before the block ends.
        platform::SetRegistryFolder(machine.Root());
        ScopedNamedPipe pipe(machine.Root() + "/Registry.dat");
        HKEY key = nullptr;
        EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Piped", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_FALSE(pipe.Waited());
        platform::SetRegistryFolder("");
    }
    EXPECT_NE(reports.find(machine.Root() + "/Registry.dat: cannot be read"), std::string::npos) << reports;
}

TEST_F(MachineTest, WindowsFoldersAndModulePath) {
    char buffer[260];
    // The count leaves out the closing null: "C:\WINDOWS" has 10 characters. When the buffer is
    // too small the answer includes it, hence 11 below.
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_TRUE(platform::FolderExists(buffer));
    GetSystemDirectory(buffer, sizeof buffer);
    EXPECT_TRUE(platform::FolderExists(buffer));
    EXPECT_EQ(GetWindowsDirectory(buffer, 5), 11u) << "too small: the size needed";
    // This program file was never created, so a module name need not exist on disk. As with the
    // current directory, just the drive letter is raised.
    machine->SetModuleFileName("c:\\program files\\tessary\\tsq.exe");
    GetModuleFileName(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\program files\\tessary\\tsq.exe");
    EXPECT_EQ(machine->WindowsPathOf(C("/Program Files")), "C:\\Program Files");
}

// A plain TEST is used because the fixture would already have made a machine current.
TEST(MachineGuardTest, HeadlessRunsNeverUseThePerUserMachine) {
    // Settings hands out a reference to shared settings, so a copy is kept here and put back at
    // the end for the tests that follow.
    platform::LayerSettings saved = platform::Settings();
    platform::Settings().backend = "headless";
    platform::Settings().machineRoot.clear();
    platform::SetCurrentMachine(nullptr);
    EXPECT_THROW(platform::CurrentMachine(), CNotSupportedException);
    {
        platform::ScopedTestMachine machine;
        // The guard makes its machine current when built and puts back the previous state when it
        // ends, which here is no machine at all.
        EXPECT_EQ(&platform::CurrentMachine(), &machine.Get());
    }
    EXPECT_THROW(platform::CurrentMachine(), CNotSupportedException) << "restored to none";
    platform::Settings() = saved;
}

} // namespace
