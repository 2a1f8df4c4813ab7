// libFuzzer target for the installation script reader: each input is Product.Dat on a scratch
// machine, and Setstone reads it through both passes (statements, keywords, macros and header
// values) with a host that runs no steps; every message box is answered. Any crash, sanitizer
// report or escaped exception is a finding.

#include <cstddef>
#include <cstdint>

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/MessageBox.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"

namespace {

class QuietHost final : public CSetstoneHost {
public:
    void RunStep(CSetstoneApp&, int, char*) override {}
    void OfferNooktopEntry(CSetstoneApp&) override {}
    void ShowFinalDialog(CSetstoneApp&) override {}
    void AskRestart(CSetstoneApp&) override {}
    void DestroyWindows(CSetstoneApp&) override {}
};

platform::ScopedTestMachine* gMachine = nullptr;

void Prepare() {
    gMachine = new platform::ScopedTestMachine;
    gMachine->MountFolder('D', DRIVE_CDROM, "disc");
    CreateDirectory("D:\\Crvsetup", nullptr);
    gMachine->Get().SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gMachine)
        Prepare();
    {
        // Written without the safe save's flush to disk, which would make every run slow.
        CFile script("D:\\Crvsetup\\Product.Dat", CFile::modeWrite | CFile::modeCreate);
        script.Write(data, static_cast<UINT>(size));
        script.Close();
    }
    platform::HeadlessSession session;
    for (int i = 0; i < 4; ++i)
        session.Backend().ScriptMessageBoxAnswer(IDOK);
    QuietHost host;
    CSetstoneApp app(host, "");
    app.Run();

    // The hex reader of the registry lines over the same bytes.
    std::string text(reinterpret_cast<const char*>(data), size);
    unsigned char bytes[256];
    ParseHexBytes(bytes, sizeof bytes, text.c_str());
    return 0;
}
