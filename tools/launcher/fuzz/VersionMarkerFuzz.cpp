// libFuzzer target for the launcher's reading of a disc's "Version.txt" and of its command line:
// the input is the marker file on a CD-ROM drive, checked against a product id, and also the
// command line of a launch request. Any crash, sanitizer report or escaped exception is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/testing/MemoryScratch.h"
#include "tools/launcher/LanthornApp.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
        gMachine->MountFolder('D', DRIVE_CDROM, "disc");
    }
    platform::WriteHostFileAtomic(gMachine->Root() + "/disc/Version.txt", data, size);
    MarkerMatches("D:\\Version.txt", "Tessary");
    MarkerMatches("D:\\Version.txt", "");
    TLaunchRequest request;
    ParseLaunchRequest(std::string(reinterpret_cast<const char*>(data), size), &request);
    return 0;
}
