#include "platform/backends/sdl/ProgramBackend.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/FilesInUse.h"
#include "platform/user/Backend.h"
#include "platform/user/ProgramMachine.h"
#include "platform/user/SharedWindows.h"

namespace platform {

bool StartProgramBackend(std::string* error) {
    RegisterSdlBackend();
    RegisterHeadlessBackend(); // TSQ_BACKEND=headless runs a program without a window
    try {
        StartBackend();
        // The machine before the windows are shared through it: one that cannot be used is told
        // in a box of this program's own.
        if (!StartProgramMachine(error))
            return false;
        ShareTopLevelWindows(true); // so a second copy can find this one
        HoldProgramFile();          // so no program deletes or replaces this one's file meanwhile
        return true;
    } catch (const CException& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

} // namespace platform
