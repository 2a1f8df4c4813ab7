#include "platform/machine/FilesInUse.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/Machine.h"

namespace platform {

bool SetFileInUse(const std::string& windowsPath, bool inUse) {
    std::string host;
    try {
        host = CurrentMachine().HostPath(windowsPath);
    } catch (const CFileException&) {
        return false;
    }
    if (inUse)
        CurrentMachine().FilesInUse().insert(host);
    else
        CurrentMachine().FilesInUse().erase(host);
    return true;
}

bool IsFileInUse(const std::string& windowsPath) {
    try {
        return IsHostFileInUse(CurrentMachine().HostPath(windowsPath));
    } catch (const CFileException&) {
        return false;
    }
}

bool IsHostFileInUse(const std::string& hostPath) { return CurrentMachine().FilesInUse().count(hostPath) != 0; }

void FreeAllFilesInUse() { CurrentMachine().FilesInUse().clear(); }

} // namespace platform
