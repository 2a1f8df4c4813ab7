#pragma once
// The game's main frame, view and document: the engine's frame and view with the display choices
// of the program settings, the View menu's module switching, Cover Desktop, Refresh, the
// grown-up's section command and a typed phrase that shows a hidden picture. The document holds
// nothing. Main thread only.

#include <cstdint>
#include <string>

#include "engine/stage/MainFrame.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Menu.h"

class TProgramSettings;

inline constexpr int32_t kFrameBackgroundBitmap = 1016;
inline constexpr int32_t kHiddenPictureBitmap = 1082;
// The phrase that shows the hidden picture, typed exactly.
inline constexpr char kHiddenPicturePhrase[] = "&Ask me about the bird!";
inline constexpr size_t kTypedCharsKept = 31;

class CWDoc {
public:
    static constexpr int kSchema = 1;
};

class CWMainFrame : public CWXMainFrame {
public:
    // With the settings read: the frame keeps its menu bar only with Full Access on and Full Screen
    // off; its full access and (forced) full screen come from the settings, and the display mode
    // switch from Display Resolution Switcher.
    explicit CWMainFrame(TProgramSettings& settings);
    ~CWMainFrame() override;
    // The settings read again: full access, the kept menu bar, the display switch and, when it
    // changed, the full-screen state (forced) follow them; the bar shows or goes accordingly.
    void ApplyDisplaySettings();

    int32_t BackgroundBitmapId() override { return kFrameBackgroundBitmap; }
    // Candidate 1 is 640 x 480, unless the screen already is.
    int GetDisplayModeCandidate(int index, SIZE& size, int& bitsPerPixel) override;
    UINT TimerPeriod() override { return 25; }

    // Shows the frame: -1 becomes SW_SHOWNORMAL (hidden) or SW_RESTORE (minimized); any other
    // command is shown with and the frame put on top without activating it.
    void ActivateFrame(int command);
    // The menu bar (menu 1000) and the accelerators are the frame's; the bar shows only while the
    // frame keeps it.
    void LoadMenus();
    bool KeepsMenuBar() const { return mKeepMenuBar; }
    HMENU Menu() const { return mMenu; }
    HACCEL Accelerators() const { return mAccelerators; }

    // The View menu's module items: the world goes to the module.
    void OnModuleCommand(UINT id);
    // Toggles full screen (not forced) with Full Access; the setting follows and is marked dirty.
    void OnCoverDesktop();
    // The grown-up's section: the Adult Options dialog over the game, whose board is suspended
    // while it runs (nothing happens while a modal pane is open) and resumed on every way out.
    // When nobody is signed in afterwards the main menu asks for a user.
    void OnParentSection();
    // The toolbar and the status bar: strips along the top (below the menu bar) and the bottom of
    // the frame, shown outside full screen unless the View menu hid them; the View menu's items
    // toggle them and are checked while they show.
    void OnControlBarCommand(UINT command);
    bool ShowsControlBar(UINT command) const;
    // Checks and greys the items of a popup before it shows.
    void OnInitMenuPopup(HMENU popup);
    // The frame's commands, then the view's, then the application's; TRUE when handled.
    BOOL OnCommand(UINT id);
    // Whether some command target handles the command.
    bool HandlesCommand(UINT id) const;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaletteChanged(HWND changer);
    // The desktop session is ending (WM_QUERYENDSESSION): the class library's answer (yes) and
    // then the world's CanClose, so a game in progress is offered for saving as when the child
    // leaves, and "stay" keeps the program and the session going.
    BOOL OnQueryEndSession();

private:
    void LayOutControlBars();

    static constexpr UINT_PTR kToolBarId = 0xE800;   // the class library's toolbar id
    static constexpr UINT_PTR kStatusBarId = 0xE801; // and status bar id, both control bars
    static constexpr int kToolBarHeight = 26;
    static constexpr int kStatusBarHeight = 20;

    TProgramSettings& mSettings;
    HWND mToolBar = nullptr;
    HWND mStatusBar = nullptr;
    bool mShowToolBar = true;
    bool mShowStatusBar = true;
    bool mKeepMenuBar = false;
    HMENU mMenu = nullptr;
    HACCEL mAccelerators = nullptr;
};

// Where the printed screen goes on a page: the page shrunk on every side by 5 % of its width and
// height (rounded down), then fitted to the picture's shape and centred. An empty page or picture
// leaves the shrunk page.
TRect PrintedScreenRect(const TRect& page, TExtent picture);

class CWView : public CWXView {
public:
    // The current screen prints on one page.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    // Draws the current screen bitmap (the newest drawing DIB) into PrintedScreenRect of the page,
    // stretched colour on colour through the application palette. Nothing without a bitmap.
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    // Print preview, only while no dialog of the program is open.
    void OnFilePrintPreview() override;
    // The print job's name, and the name of a page kept as a file.
    std::string PrintTitle() const override { return "Tessary"; }
    // Re-realizes the application palette and lets the frame size the view again.
    void OnActivateView();
    // The current screen's root pane and the view are invalidated; nothing without a screen.
    void OnRefresh();
    // The typed phrase: each character joins the kept characters; when they end with the phrase,
    // the hidden picture shows (a splash window over the main window for one to five seconds).
    void OnTypedChar(char c);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The characters typed into the view, at most kTypedCharsKept, oldest first.
const std::string& TypedChars();
void ResetTypedChars();
