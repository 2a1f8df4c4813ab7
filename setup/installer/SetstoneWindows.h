#pragma once
// The installer's real windows: the host that shows the background window with the splash
// picture, the destination, progress and final dialogs to the steps (CSetstoneHost).

#include "setup/installer/BackgroundWnd.h"
#include "setup/installer/InstallerDialogs.h"
#include "setup/installer/SetstoneApp.h"

#include <memory>

class CSetstoneWindows final : public CSetstoneHost {
public:
    CSetstoneWindows() = default;
    ~CSetstoneWindows() override;
    CSetstoneWindows(const CSetstoneWindows&) = delete; // owns the windows
    CSetstoneWindows& operator=(const CSetstoneWindows&) = delete;

    bool LoadSplashPicture(CSetstoneApp& app) override;
    void OpenBackgroundWindow(CSetstoneApp& app) override;
    bool RunDestinationDialog(CSetstoneApp& app, std::string* folder) override;
    void OpenProgressDialog(CSetstoneApp& app, const std::string& caption) override;
    void SetProgressStatus(const std::string& text) override;
    void FocusProgressDialog() override;
    void CloseProgressDialog() override;
    void PumpMessages() override;
    void RunFinalDialog(CSetstoneApp& app, const std::string& title, const std::string& text,
                        const std::vector<TFinalItem>& items) override;
    void DestroyWindows(CSetstoneApp& app) override;

    CBackgroundWnd* Background() { return mBackground.get(); }
    CProgressDlg* Progress() { return mProgress.get(); }

private:
    std::unique_ptr<CDIB> mSplash; // loaded, until the background window takes it
    std::unique_ptr<CBackgroundWnd> mBackground;
    std::unique_ptr<CProgressDlg> mProgress;
};
