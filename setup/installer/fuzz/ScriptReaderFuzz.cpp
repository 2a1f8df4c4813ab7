// libFuzzer target for the installation script reader and its steps: each input is Product.Dat on
// a scratch machine, and Setstone runs it through both passes (statements, keywords, macros,
// header values and every step) with a host that shows no windows and a launcher that starts
// nothing; the first message boxes are answered with OK. A box the input asks more of (a question,
// or more boxes than answered) ends that input. Any crash, sanitizer report or other escaped
// exception is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/MemoryScratch.h"
#include "platform/user/MessageBox.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"

namespace {

class QuietHost final : public CSetstoneHost {
public:
    bool LoadSplashPicture(CSetstoneApp&) override { return true; }
    void OpenBackgroundWindow(CSetstoneApp&) override {}
    bool RunDestinationDialog(CSetstoneApp& app, std::string* folder) override {
        *folder = app.InstallDir();
        return true;
    }
    void OpenProgressDialog(CSetstoneApp&, const std::string&) override {}
    void SetProgressStatus(const std::string&) override {}
    void FocusProgressDialog() override {}
    void CloseProgressDialog() override {}
    void PumpMessages() override {}
    void RunFinalDialog(CSetstoneApp&, const std::string&, const std::string&, const std::vector<TFinalItem>&) override {}
    void DestroyWindows(CSetstoneApp&) override {}
};

platform::ScopedTestMachine* gMachine = nullptr;

void Prepare() {
    platform::PutScratchFilesInMemory();
    gMachine = new platform::ScopedTestMachine;
    gMachine->MountFolder('D', DRIVE_CDROM, "disc");
    platform::ScopedDiscPressing pressing;
    CreateDirectory("D:\\Crvsetup", nullptr);
    gMachine->Get().SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
}

} // namespace

// Each input starts from a fresh C: drive and registry: what earlier inputs installed would
// otherwise pile up and make every later run slower.
void Reset() {
    const std::string root = gMachine->Root();
    for (const char* file : {"Registry.dat", "Registry.vol", "attributes.txt", "restarts.txt"})
        platform::RemoveHostFile(root + "/" + file);
    const std::string drive = gMachine->Get().HostPath("C:\\");
    platform::RemoveHostTree(drive);
    platform::MakeHostDirectories(drive + "/WINDOWS/SYSTEM");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gMachine)
        Prepare();
    Reset();
    {
        platform::ScopedDiscPressing pressing; // the disc is laid out before the run reads it
        // Written without the safe save's flush to disk, which would make every run slow.
        CFile script("D:\\Crvsetup\\Product.Dat", CFile::modeWrite | CFile::modeCreate);
        script.Write(data, static_cast<UINT>(size));
        script.Close();
    }
    platform::HeadlessSession session;
    for (int i = 0; i < 4; ++i)
        session.Backend().ScriptMessageBoxAnswer(IDOK);
    platform::ScopedProcessLauncher launcher;
    QuietHost host;
    try {
        CSetstoneApp app(host, "");
        app.Run();
    } catch (const platform::HeadlessScriptError&) {
        // the input asked for a box the run did not answer
    }

    // The hex reader of the registry lines over the same bytes.
    std::string text(reinterpret_cast<const char*>(data), size);
    unsigned char bytes[256];
    ParseHexBytes(bytes, sizeof bytes, text.c_str());
    return 0;
}
