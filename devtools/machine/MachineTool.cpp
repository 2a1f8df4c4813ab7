// Shows and changes the drive table of the machine the programs see (TSQ_MACHINE_ROOT), so the run
// command or a person can mount a stand-in disc as the CD-ROM drive:
//   tsq_machine show
//   tsq_machine mount <letter> <fixed|removable|cdrom|network|ram|none> <host folder> [<free> <total>] [<label>]
//   tsq_machine unmount <letter>
//   tsq_machine start <link file>     (starts a shortcut's program, as the desktop entries do)
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/ShellLink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* TypeName(UINT type) {
    switch (type) {
    case DRIVE_FIXED: return "fixed";
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_CDROM: return "cdrom";
    case DRIVE_REMOTE: return "network";
    case DRIVE_RAMDISK: return "ram";
    default: return "none";
    }
}

bool TypeFromName(const std::string& name, UINT* type) {
    for (UINT t : {DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_REMOTE, DRIVE_RAMDISK, DRIVE_NO_ROOT_DIR}) {
        if (name == TypeName(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

bool Figure(const char* text, uint64_t* out) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (!*text || *end)
        return false;
    *out = value;
    return true;
}

int Usage(const char* why) {
    std::fprintf(stderr, "tsq_machine: %s\n", why);
    std::fprintf(stderr, "usage: tsq_machine show\n"
                         "       tsq_machine mount <letter> <fixed|removable|cdrom|network|ram|none> <folder> "
                         "[<free bytes> <total bytes>] [<label>]\n"
                         "       tsq_machine unmount <letter>\n"
                         "       tsq_machine start <link file>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage("no command given");
    try {
        platform::Machine& machine = platform::CurrentMachine();
        std::string command = argv[1];
        if (command == "show" && argc == 2) {
            std::printf("machine root: %s\n", machine.Root().c_str());
            for (const platform::DriveInfo& d : machine.Drives()) {
                uint64_t freeBytes = 0, totalBytes = 0;
                bool measured = machine.DriveSpace(d.letter, &freeBytes, &totalBytes);
                std::printf("%c: %-9s %s", d.letter, TypeName(d.type), d.hostFolder.c_str());
                if (measured)
                    std::printf("  free %llu of %llu bytes", static_cast<unsigned long long>(freeBytes),
                                static_cast<unsigned long long>(totalBytes));
                else
                    std::printf("  (no disc)");
                if (!d.label.empty())
                    std::printf("  label %s", d.label.c_str());
                std::printf("\n");
            }
            return 0;
        }
        if (command == "show")
            return Usage("show takes no arguments");
        if (command == "mount") {
            if (argc < 5)
                return Usage("mount needs a drive letter, a drive type and a folder");
            if (std::strlen(argv[2]) != 1)
                return Usage("the drive letter is one letter, e.g. D");
            platform::DriveInfo drive;
            drive.letter = argv[2][0];
            if (!TypeFromName(argv[3], &drive.type))
                return Usage("unknown drive type (fixed, removable, cdrom, network, ram or none)");
            drive.hostFolder = argv[4];
            int next = 5;
            uint64_t freeBytes = 0, totalBytes = 0;
            if (argc >= 7 && Figure(argv[5], &freeBytes) && Figure(argv[6], &totalBytes)) {
                drive.freeBytes = freeBytes;
                drive.totalBytes = totalBytes;
                next = 7;
            }
            if (argc > next)
                drive.label = argv[next++];
            if (argc > next)
                return Usage("too many arguments after the label (the space figures are two whole numbers)");
            machine.MountDrive(drive);
            return 0;
        }
        if (command == "unmount") {
            if (argc != 3 || std::strlen(argv[2]) != 1)
                return Usage("unmount takes one drive letter");
            machine.UnmountDrive(argv[2][0]);
            return 0;
        }
        if (command == "start") {
            if (argc != 3)
                return Usage("start takes one link file, e.g. \"C:\\WINDOWS\\Start Menu\\Programs\\Play.lnk\"");
            PROCESS_INFORMATION info;
            if (!platform::StartShellLink(argv[2], &info)) {
                std::fprintf(stderr, "tsq_machine: cannot start %s (error %lu)\n", argv[2],
                             static_cast<unsigned long>(GetLastError()));
                return 1;
            }
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
            return 0;
        }
        return Usage("unknown command (show, mount, unmount or start)");
    } catch (const CException& e) {
        std::fprintf(stderr, "tsq_machine: %s\n", e.what());
        return 1;
    }
}
