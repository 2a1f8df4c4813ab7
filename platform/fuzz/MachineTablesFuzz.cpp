// libFuzzer target for the machine's own tables: the first byte chooses the file the rest becomes,
// 0 the registry ("Registry.dat"), 1 the drive table ("drives.txt"), 2 the attribute store
// ("attributes.txt"), and the machine then reads it as the programs do. A damaged line may be
// reported (quietly here) and kept beside its file; the original must never be lost. Any crash,
// sanitizer report or escaped exception other than the table's own CFileException is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/HostFiles.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/testing/MemoryScratch.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;
platform::ScopedDamageSink* gQuiet = nullptr;

// Every key below the key, with its values, read through the registry calls.
void Walk(HKEY key, int depth) {
    DWORD subKeys = 0, values = 0;
    if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
        return;
    char name[300];
    for (DWORD i = 0; depth < 8 && i < subKeys && i < 64; ++i) {
        if (RegEnumKey(key, i, name, sizeof name) != ERROR_SUCCESS)
            continue;
        HKEY child = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            uint8_t data[64];
            DWORD size = sizeof data;
            DWORD type = 0;
            RegQueryValueEx(child, nullptr, nullptr, &type, data, &size);
            Walk(child, depth + 1);
            RegCloseKey(child);
        }
    }
}

void Registry(const std::vector<uint8_t>& bytes) {
    const std::string folder = gMachine->Root() + "/reg";
    platform::RemoveHostTree(folder);
    platform::MakeHostDirectories(folder);
    platform::SetRegistryFolder(folder);
    platform::WriteHostFileAtomic(folder + "/Registry.dat", bytes);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT})
        Walk(root, 0);
    // A write keeps the damaged file beside it, byte for byte.
    const DWORD one = 1;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueEx(key, "One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegCloseKey(key);
    }
    if (platform::HostPathExists(folder + "/Registry.dat.damaged") &&
        platform::ReadHostFile(folder + "/Registry.dat.damaged") != bytes)
        std::abort();
    platform::SetRegistryFolder("");
}

void DriveTable(const std::vector<uint8_t>& bytes) {
    const std::string root = gMachine->Root() + "/other";
    platform::RemoveHostTree(root);
    platform::MakeHostDirectories(root);
    platform::WriteHostFileAtomic(root + "/drives.txt", bytes);
    try {
        platform::Machine machine(root);
        for (const platform::DriveInfo& drive : machine.Drives()) {
            uint64_t freeBytes = 0, totalBytes = 0;
            machine.DriveSpace(drive.letter, &freeBytes, &totalBytes);
        }
    } catch (const CFileException&) {
        // a table that cannot be read stops the machine
    }
}

void AttributeStore(const std::vector<uint8_t>& bytes) {
    platform::WriteHostFileAtomic(gMachine->Root() + "/attributes.txt", bytes);
    GetFileAttributes("C:\\WINDOWS");
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile("C:\\*.*", &entry);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    SetFileAttributes("C:\\WINDOWS\\SYSTEM", FILE_ATTRIBUTE_HIDDEN);
    for (const std::string& name : platform::ListHostDirectory(gMachine->Root()))
        if (name.rfind("attributes.txt.damaged", 0) == 0)
            platform::RemoveHostFile(gMachine->Root() + "/" + name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
        gQuiet = new platform::ScopedDamageSink([](const std::string&) {});
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: Registry(bytes); break;
    case 1: DriveTable(bytes); break;
    default: AttributeStore(bytes); break;
    }
    return 0;
}
