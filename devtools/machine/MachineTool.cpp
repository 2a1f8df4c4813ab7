// Shows and changes the drive table of the machine the programs see (TSQ_MACHINE_ROOT), so the run
// command or a person can mount a stand-in disc as the CD-ROM drive:
//   tsq_machine show
//   tsq_machine mount <letter> <fixed|removable|cdrom|network|ram|none> <host folder> [<free> <total>] [<label>]
//   tsq_machine unmount <letter>
//   tsq_machine start <link file>     (starts a shortcut's program, as the desktop entries do)
//   tsq_machine reg set <key> <name> <dword|sz> <value>
//   tsq_machine reg get <key> [<name>] (prints the value; exit 3 when the key or value is absent)
// Each command may be led by "--machine <root>": that machine's folder instead of TSQ_MACHINE_ROOT's
// (a desktop entry names the machine that made it); the folder must hold a machine already.
// Keys are written whole from their root, e.g. HKEY_LOCAL_MACHINE\SOFTWARE\Corvane\Tessary.
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/machine/ShellLink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs one command on a machine's drive table, registry or shortcuts. main first settles which
// machine is meant, setting machineRoot before it calls CurrentMachine, then picks the command by
// its word and hands reg on to Registry. The drive type words live here alone: show prints them
// and mount reads them back through TypeFromName. Wrong arguments end in Usage with status 2,
// other failures give 1, and reg get gives 3 for something absent.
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

// Compares against TypeName's own words, so any type that show prints can be given to mount.
// DRIVE_NO_ROOT_DIR has no case there and matches through the default, "none". *type is left
// untouched when nothing matches.
bool TypeFromName(const std::string& name, UINT* type) {
    for (UINT t : {DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_REMOTE, DRIVE_RAMDISK, DRIVE_NO_ROOT_DIR}) {
        if (name == TypeName(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

// The whole text has to be consumed: "12x" stops at the x and is refused, and empty text is
// refused by the first test. *out is written only on success, so a caller's initial value survives
// a refusal.
bool Figure(const char* text, uint64_t* out) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (!*text || *end)
        return false;
    *out = value;
    return true;
}

// A status of its own, so a script can tell an absent key or value from a failure (1) or wrong
// usage (2).
constexpr int kAbsent = 3;

// The root of a key written whole ("HKEY_LOCAL_MACHINE\\SOFTWARE\\..."), and the rest of it.
bool SplitKey(const std::string& path, HKEY* root, std::string* rest) {
    static const struct {
        const char* name;
        HKEY key;
    } kRoots[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                  {"HKEY_USERS", HKEY_USERS}};
    // Without a backslash find gives npos and head is the whole path, which leaves the rest empty:
    // the key is then the root itself.
    const std::string head = path.substr(0, path.find('\\'));
    for (const auto& r : kRoots) {
        // The whole first part must match, including case, so a name that merely begins with a
        // root's name is refused.
        if (head == r.name) {
            *root = r.key;
            *rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string();
            return true;
        }
    }
    return false;
}

// Declared ahead because Registry calls it before its definition.
int Usage(const char* why);

// Expects argv as main leaves it after dropping --machine: verb at 2, key at 3, then for set the
// name at 4, type at 5 and value at 6.
int Registry(int argc, char** argv) {
    const std::string verb = argc > 2 ? argv[2] : "";
    HKEY root = nullptr;
    std::string subKey;
    if (argc < 4 || !SplitKey(argv[3], &root, &subKey))
        return Usage("reg needs set or get and a key from its root, e.g. HKEY_LOCAL_MACHINE\\SOFTWARE");
    HKEY key = nullptr;
    if (verb == "set" && argc == 7) {
        const std::string type = argv[5];
        DWORD number = 0;
        uint64_t figure = 0;
        if (type == "dword") {
            // The range is checked in 64 bits before narrowing; otherwise 4294967296 would be
            // stored as 0.
            if (!Figure(argv[6], &figure) || figure > 0xFFFFFFFFu)
                return Usage("a dword value is a whole number below 2^32");
            number = DWORD(figure);
        } else if (type != "sz") {
            return Usage("the value type is dword or sz");
        }
        // Opens the key if it exists and creates it if not. The type and number are checked first,
        // so a bad value leaves no new key behind.
        if (RegCreateKeyEx(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            throw CException("cannot create the key " + std::string(argv[3]));
        // A REG_SZ size counts the closing null: "abc" is stored as 4 bytes.
        const LONG stored =
            type == "dword"
                ? RegSetValueEx(key, argv[4], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number)
                : RegSetValueEx(key, argv[4], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[6]), DWORD(std::strlen(argv[6]) + 1));
        // Closed before the result is examined, so the handle is released on the throwing path
        // too.
        RegCloseKey(key);
        if (stored != ERROR_SUCCESS)
            throw CException("cannot store the value " + std::string(argv[4]));
        return 0;
    }
    if (verb == "get" && (argc == 4 || argc == 5)) {
        if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return kAbsent;
        // Without a name only the key's presence is asked: nothing is printed and the status is
        // the answer.
        if (argc == 4) {
            RegCloseKey(key);
            return 0;
        }
        DWORD type = 0, size = 0;
        // The first query passes no buffer and only learns the size; the second fills a string of
        // that size. A failure in either one counts as absent.
        LONG found = RegQueryValueEx(key, argv[4], nullptr, &type, nullptr, &size);
        std::string data(size, '\0');
        if (found == ERROR_SUCCESS)
            found = RegQueryValueEx(key, argv[4], nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        RegCloseKey(key);
        if (found != ERROR_SUCCESS)
            return kAbsent;
        // A dword of the wrong size falls through to the text branch. memcpy is used because the
        // bytes sit in a char buffer.
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            std::printf("%lu\n", static_cast<unsigned long>(number));
        } else {
            // Going through c_str() cuts the text at the first null, which drops the stored
            // terminator.
            std::printf("%s\n", std::string(data.c_str()).c_str());
        }
        return 0;
    }
    return Usage("reg set <key> <name> <dword|sz> <value>, or reg get <key> [<name>]");
}

int Usage(const char* why) {
    std::fprintf(stderr, "tsq_machine: %s\n", why);
    std::fprintf(stderr, "usage: tsq_machine [--machine <root folder>] <command>, the command one of\n"
                         "       tsq_machine show\n"
                         "       tsq_machine mount <letter> <fixed|removable|cdrom|network|ram|none> <folder> "
                         "[<free bytes> <total bytes>] [<label>]\n"
                         "       tsq_machine unmount <letter>\n"
                         "       tsq_machine start <link file>\n"
                         "       tsq_machine reg set <key> <name> <dword|sz> <value>\n"
                         "       tsq_machine reg get <key> [<name>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Recognised only as the first argument, ahead of the command.
    if (argc > 1 && std::strcmp(argv[1], "--machine") == 0) {
        if (argc < 3 || !*argv[2])
            return Usage("--machine needs the machine's root folder");
        // A machine that is gone is not made again empty under its old name.
        if (!platform::HostPathExists(std::string(argv[2]) + "/drives.txt")) {
            std::fprintf(stderr, "tsq_machine: there is no machine in %s (its drive table drives.txt is missing)\n", argv[2]);
            return 1;
        }
        platform::Settings().machineRoot = argv[2];
        // Moves the program name into the slot that becomes argv[0]. "tsq_machine --machine R
        // show" goes from argc 4 to 2, with show at argv[1], so the code below needs no second
        // layout.
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    if (argc < 2)
        return Usage("no command given");
    try {
        platform::Machine& machine = platform::CurrentMachine();
        std::string command = argv[1];
        if (command == "show" && argc == 2) {
            std::printf("machine root: %s\n", machine.Root().c_str());
            for (const platform::DriveInfo& d : machine.Drives()) {
                uint64_t freeBytes = 0, totalBytes = 0;
                // A false result is shown as a drive without a disc, and the two figures are not
                // printed.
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
            // The two figures count only as a pair. With "100 200 GAME" after the folder, next
            // becomes 7 and GAME is the label; with "100" alone, next stays 5 and 100 is the
            // label.
            if (argc >= 7 && Figure(argv[5], &freeBytes) && Figure(argv[6], &totalBytes)) {
                drive.freeBytes = freeBytes;
                drive.totalBytes = totalBytes;
                next = 7;
            }
            if (argc > next)
                drive.label = argv[next++];
            // next is now past the label, so anything left is surplus. A number followed by a word
            // ends here too: the number was taken as the label.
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
            // The host's command line is UTF-8 (a desktop entry's Exec line); a link named in the
            // machine's code page already is taken as it stands.
            const std::string link = platform::AnsiFromUtf8(argv[2]).value_or(argv[2]);
            PROCESS_INFORMATION info;
            if (!platform::StartShellLink(link, &info)) {
                // Prints the name as it was typed, not the converted link.
                std::fprintf(stderr, "tsq_machine: cannot start %s (error %lu)\n", argv[2],
                             static_cast<unsigned long>(GetLastError()));
                return 1;
            }
            // Closing these handles does not end the started program; the tool returns without
            // waiting for it.
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
            return 0;
        }
        if (command == "reg")
            return Registry(argc, argv);
        return Usage("unknown command (show, mount, unmount, start or reg)");
    } catch (const CException& e) {
        std::fprintf(stderr, "tsq_machine: %s\n", e.what());
        return 1;
    }
}
