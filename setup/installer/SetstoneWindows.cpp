/*
 * Puts the requests of the setup steps on screen. The splash picture is loaded first, then handed
 * to the background window, whose palette the destination dialog borrows. The background window
 * and progress dialog live in owning pointers between calls, while the destination and final
 * dialogs last only for their modal call.
 */
#include "setup/installer/SetstoneWindows.h"

#include "platform/user/Messages.h"

CSetstoneWindows::~CSetstoneWindows() {
    mProgress.reset();
    mBackground.reset();
}

bool CSetstoneWindows::LoadSplashPicture(CSetstoneApp& app) {
    mSplash = std::make_unique<CDIB>();
    return mSplash->Load(app.SplashScreenArtBmp());
}

void CSetstoneWindows::OpenBackgroundWindow(CSetstoneApp& app) {
    mBackground = std::make_unique<CBackgroundWnd>();
    app.SetMainWindow(mBackground->GetSafeHwnd());
    // AddImage gets a picture even when none was loaded or an earlier call has moved it away: an
    // empty CDIB stands in. mSplash is null again after the move.
    if (!mSplash)
        mSplash = std::make_unique<CDIB>();
    mBackground->AddImage(app.SplashX(), app.SplashY(), std::move(mSplash));
    ShowWindow(mBackground->GetSafeHwnd(), SW_SHOW);
    SetWindowText(mBackground->GetSafeHwnd(), app.SplashScreenTitle().c_str());
    UpdateWindow(mBackground->GetSafeHwnd());
}

bool CSetstoneWindows::RunDestinationDialog(CSetstoneApp& app, std::string* folder) {
    CDestinationDlg dialog(nullptr);
    dialog.SetPalette(mBackground ? mBackground->GetPalette() : nullptr);
    dialog.SetInfo(app.WelcomeDialogTitle(), app.ProductName(), app.ProductVersion(), app.ProductDir(), app.ProductExe(),
                   app.InstallDir(), app.ProductSize());
    dialog.SetInstalledFiles(app.FilesBelowInstallDir());
    if (dialog.DoModal() != IDOK)
        return false;
    *folder = dialog.GetFolder();
    return true;
}

void CSetstoneWindows::OpenProgressDialog(CSetstoneApp&, const std::string& caption) {
    mProgress = std::make_unique<CProgressDlg>(nullptr);
    mProgress->SetText(caption);
    SetFocus(mProgress->GetSafeHwnd());
}

void CSetstoneWindows::SetProgressStatus(const std::string& text) {
    if (mProgress)
        mProgress->SetStatus(text);
}

void CSetstoneWindows::FocusProgressDialog() {
    if (mProgress)
        SetFocus(mProgress->GetSafeHwnd());
}

void CSetstoneWindows::CloseProgressDialog() { mProgress.reset(); }

void CSetstoneWindows::PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken the quit message off the queue, so it is posted again with its exit
        // code for an outer loop to find. Return at once: another PeekMessage here would fetch the
        // same quit again, without end.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void CSetstoneWindows::RunFinalDialog(CSetstoneApp& app, const std::string& title, const std::string& text,
                                      const std::vector<TFinalItem>& items) {
    CFinalDlg dialog(nullptr);
    dialog.SetPictureFolder(app.ScriptFolder());
    dialog.SetText(title, text);
    for (const TFinalItem& item : items)
        dialog.AddItem(item.text, item.caption, item.commandLine, item.closes);
    dialog.DoModal();
}

void CSetstoneWindows::DestroyWindows(CSetstoneApp& app) {
    mProgress.reset();
    mBackground.reset();
    mSplash.reset();
    // The application was given the background window's handle, which must not outlive that
    // window.
    app.SetMainWindow(nullptr);
}
