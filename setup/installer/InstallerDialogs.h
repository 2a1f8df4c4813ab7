#pragma once
// The installer's dialogs, made from its dialog templates: the destination dialog (102) that asks
// where to install and checks the answer, the modeless progress dialog (133) and the final dialog
// (130) with up to five item buttons.
//
// Contract
// - Main thread only. Every failed check of the destination dialog shows its own box and keeps
//   the dialog open; nothing is created before the user agrees.
// - The destination is used as the system reads it: no "." or ".." names, no doubled separators,
//   '/' as '\', no blanks or dots at the ends of names (the drive letter as typed). A folder that
//   would leave its drive, that is too long for the files installed in it, or where a file stands
//   in place of it or of one of the installation's folders below it, is refused before anything is
//   made.
// - Free space is compared in 64 bits; a negative product size (unknown) asks nothing about space.
// - While the platform has no edit control in dialogs, the destination dialog offers its default
//   folder unchanged (the folder field is missing and the default is taken as typed).

#include "setup/installer/BmpBtn.h"

#include "platform/classlib/GdiClasses.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/user/Messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Template and control ids.
inline constexpr UINT IDD_DESTINATION = 102;
inline constexpr UINT IDD_FINAL = 130;
inline constexpr UINT IDD_PROGRESS = 133;
inline constexpr int IDC_FOLDER = 1000;
inline constexpr int IDC_DIVIDER = 1006;
inline constexpr int IDC_NOT_INSTALLED = 1008;
inline constexpr int IDC_FINAL_TEXT = 1010;
inline constexpr int IDC_STATUS = 1013;
inline constexpr int IDC_PROGRESS_ICON = 1014;
inline constexpr int IDC_FIRST_ITEM = 200;

// Centres the window on its owner, or on the screen without one.
void CenterWindow(HWND hwnd);

class CDestinationDlg {
public:
    explicit CDestinationDlg(HWND parent = nullptr) : mParent(parent) {}
    CDestinationDlg(const CDestinationDlg&) = delete; // the dialog's procedure points at this object
    CDestinationDlg& operator=(const CDestinationDlg&) = delete;

    // The background window's palette, realised while the dialog is active; may be null.
    void SetPalette(CPalette* palette) { mPalette = palette; }
    void SetInfo(const std::string& title, const std::string& productName, const std::string& version,
                 const std::string& productFolder, const std::string& programName, const std::string& defaultFolder,
                 int32_t size);
    // The files the installation puts below the chosen folder, each as the path after it
    // ("\Tessary\TSQ.EXE"); none by default.
    void SetInstalledFiles(std::vector<std::string> files) { mInstalledFiles = std::move(files); }
    // IDOK with a checked folder, IDCANCEL, or -1 without the template.
    INT_PTR DoModal();
    const std::string& GetFolder() const { return mFolder; }
    HWND GetSafeHwnd() const { return mHwnd; }

    // The checks of the Install button on the typed text, in order, each failure with its box;
    // true with the chosen folder set.
    bool CheckFolder(const std::string& typed);

    static bool IsValidPath(const std::string& text);
    // Groups of three digits from the right, separated by ",".
    static std::string AddThousandsSeparators(const std::string& number);

private:
    BOOL DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnOK();
    UINT RealizeBackgroundPalette(bool asBackground);
    int Box(UINT textId, UINT captionId, UINT flags, const std::string& arg1 = {}, const std::string& arg2 = {});
    // Whether the installed files fit below the path and no file stands where the path or one of
    // their folders belongs; a refusal shows its box.
    bool RoomForFiles(const std::string& path);

    HWND mParent;
    HWND mHwnd = nullptr;
    CPalette* mPalette = nullptr;
    std::string mTitle;
    std::string mProductName;
    std::string mVersion;
    std::string mProductFolder;
    std::string mProgramName;
    int32_t mSize = -1;
    std::string mFolder;
    std::string mDefaultFolder;
    std::vector<std::string> mInstalledFiles;
};

class CProgressDlg {
public:
    // Creates the modeless window at once, centred.
    explicit CProgressDlg(HWND parent = nullptr);
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete; // the dialog's procedure points at this object
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    HWND GetSafeHwnd() const { return mHwnd; }
    // The window title.
    void SetText(const std::string& caption);
    // Shows the status text, then lets the messages waiting in the queue run.
    void SetStatus(const std::string& text);

private:
    HWND mHwnd = nullptr;
    std::string mCaption;
};

class CFinalDlg {
public:
    static constexpr int kMaxItems = 5;

    explicit CFinalDlg(HWND parent = nullptr) : mParent(parent) {}
    ~CFinalDlg();
    CFinalDlg(const CFinalDlg&) = delete; // the dialog's procedure points at this object
    CFinalDlg& operator=(const CFinalDlg&) = delete;

    void SetText(const std::string& caption, const std::string& finalText);
    // Where the items' pictures (named by their button captions) are looked for; empty, the
    // default: the current folder.
    void SetPictureFolder(const std::string& folder) { mPictureFolder = folder; }
    // Items past the fifth are ignored.
    void AddItem(const std::string& text, const std::string& buttonCaption, const std::string& commandLine, bool close);
    // Starts the item's program (maximised, unchecked); an item with its close flag ends the dialog.
    void RunItem(int index);
    INT_PTR DoModal();
    HWND GetSafeHwnd() const { return mHwnd; }
    int ItemCount() const { return mCount; }

private:
    BOOL DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();

    HWND mParent;
    HWND mHwnd = nullptr;
    std::string mCaption;
    std::string mFinalText;
    std::string mPictureFolder;
    std::array<std::string, kMaxItems> mTexts;
    std::array<std::string, kMaxItems> mCaptions;
    std::array<std::string, kMaxItems> mCommandLines;
    int16_t mCount = 0;
    std::array<bool, kMaxItems> mCloses = {};
    std::array<HWND, kMaxItems> mStatics = {};
};
