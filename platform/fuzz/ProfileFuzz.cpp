// libFuzzer target for the INI files and the restart: the first byte chooses what the rest becomes,
// 0 a private INI file read and written through the profile calls, 1 WinInit.ini carried out by a
// simulated restart, 2 the restart record ("restarts.txt"). Any crash, sanitizer report or escaped
// exception is a finding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"
#include "platform/machine/Restart.h"
#include "platform/testing/MemoryScratch.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;

void Ini(const std::vector<uint8_t>& bytes) {
    platform::WriteHostFileAtomic(gMachine->Get().HostPath("C:\\FUZZ.INI"), bytes);
    char buffer[512];
    GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "C:\\FUZZ.INI");
    // Every section's keys and values, as far as the buffers hold them.
    for (const char* section = buffer; *section && section < buffer + sizeof buffer; section += std::strlen(section) + 1) {
        char keys[512];
        GetPrivateProfileString(section, nullptr, "", keys, sizeof keys, "C:\\FUZZ.INI");
        for (const char* key = keys; *key && key < keys + sizeof keys; key += std::strlen(key) + 1) {
            char value[256];
            GetPrivateProfileString(section, key, "", value, sizeof value, "C:\\FUZZ.INI");
        }
    }
    GetPrivateProfileInt("windows", "load", 0, "C:\\FUZZ.INI");
    WritePrivateProfileString("Fuzz", "key", "value", "C:\\FUZZ.INI");
    WritePrivateProfileString("windows", nullptr, nullptr, "C:\\FUZZ.INI");
}

void WinInit(const std::vector<uint8_t>& bytes) {
    // A fresh drive each time: the lines may move or delete anything on it.
    const std::string drive = gMachine->Get().HostPath("C:\\");
    platform::RemoveHostTree(drive);
    platform::MakeHostDirectories(drive + "/WINDOWS/SYSTEM");
    platform::RemoveHostFile(gMachine->Root() + "/restarts.txt");
    CreateDirectory("C:\\T", nullptr);
    platform::SafeSaveBytes("C:\\T\\A.DLL", {'a'});
    platform::SafeSaveBytes("C:\\T\\B.TMP", {'b'});
    platform::WriteHostFileAtomic(gMachine->Get().HostPath("C:\\WINDOWS\\WinInit.ini"), bytes);
    platform::SimulateRestart();
}

void Record(const std::vector<uint8_t>& bytes) {
    platform::WriteHostFileAtomic(gMachine->Root() + "/restarts.txt", bytes);
    platform::RestartCount();
    platform::RestartRecord();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: Ini(bytes); break;
    case 1: WinInit(bytes); break;
    default: Record(bytes); break;
    }
    return 0;
}
