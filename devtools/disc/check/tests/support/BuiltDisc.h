#pragma once
// The disc the build made, as the programs see it: mounted as the CD-ROM drive D: of a test machine,
// its resource library opened.

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/RefPtr.h"
#include "platform/machine/Machine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace built_disc {

// Mounts the built disc as the CD-ROM drive D: with its label.
inline void Mount(platform::Machine& machine) {
    platform::DriveInfo cd;
    cd.letter = 'D';
    cd.type = DRIVE_CDROM;
    cd.hostFolder = TSQ_DISC_DIR;
    cd.label = "TESSARY";
    machine.MountDrive(cd);
}

// Mounts the built disc as D: and opens D:\Data\KESTREL.ELF (a CFileException when it is missing).
inline TRefPtr<TElfLibrary> MountAndOpen(platform::Machine& machine) {
    Mount(machine);
    return TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
}

// One resource of the library, whole.
inline std::vector<uint8_t> ResourceBytes(TElfLibrary& library, uint32_t type, int32_t id) {
    std::unique_ptr<TResourceHandle> handle(library.OpenResource(type, id));
    TLockGuard guard(handle.get());
    const uint8_t* data = static_cast<const uint8_t*>(handle->Data());
    return std::vector<uint8_t>(data, data + handle->Size());
}

} // namespace built_disc
