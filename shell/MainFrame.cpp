/*
 * Runs the game's window: it routes menu commands, keeps the menu bar and the two strips in step
 * with the full-screen state, and lets the view print, refresh and watch typed characters. A
 * command goes to the frame's own handlers first, then to the active view or the application, and
 * the menu's enabled and checked marks are worked out from the same command tests. Display choices
 * are read from the program settings, and toggling full screen writes the new state back.
 * Visibility of the bars depends on that state, so it has to be settled before menus and bars are
 * laid out.
 */
#include "shell/MainFrame.h"

#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/App.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Splash.h"
#include "engine/stage/SystemProbes.h"
#include "framework/Board.h"
#include "framework/GameModule.h"
#include "shell/AdultOptions.h"
#include "shell/Application.h"
#include "shell/GameWorld.h"
#include "shell/MainMenu.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"

#include <utility>

namespace {

// Shared by all views and kept until ResetTypedChars, so a phrase may be spread over several
// screens.
std::string gTypedChars;

// Returns 0 for a command that is not a module's. The callers use that as their test, so no module
// code may be 0.
uint32_t ModuleOfCommand(UINT id) {
    switch (id) {
    case kCmdMainMenu: return kMainMenuModule;
    case kCmdGomoku: return kGomokuModule;
    case kCmdMancala: return kMancalaModule;
    case kCmdNineMenMorris: return kMorrisModule;
    default: return 0;
    }
}

// Exit is included so that its menu item stays enabled, although WindowProc leaves carrying it out
// to the base class.
bool IsFrameCommand(UINT id) {
    return ModuleOfCommand(id) != 0 || id == kCmdCoverDesktop || id == kCmdParentSection || id == kCmdExit || id == kCmdToolbar ||
           id == kCmdStatusBar;
}

constexpr char kControlBarClass[] = "TsqControlBar";

// The frame's two control bars are plain strips of the dialog face: the program puts no buttons on
// the toolbar and no texts in the status bar.
LRESULT ControlBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(bar, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT r;
    GetClientRect(bar, &r);
    // The area is taken by value so that the temporary rectangles below have an address to hand to
    // FillRect.
    const auto fill = [dc](RECT area, int colour) {
        HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    };
    fill(r, COLOR_BTNFACE);
    // The edge lines go over the face, one pixel each: on a bar 26 high, row 0 is light and row 25
    // is dark.
    fill(RECT{r.left, r.top, r.right, r.top + 1}, COLOR_BTNHIGHLIGHT);
    fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, COLOR_BTNSHADOW);
    EndPaint(bar, &ps);
    return 0;
}

HWND MakeControlBar(HWND frame, UINT_PTR id) {
    WNDCLASS existing;
    // Both bars share one window class, so only the first call registers it.
    if (!GetClassInfo(kControlBarClass, &existing)) {
        WNDCLASS wc;
        wc.lpszClassName = kControlBarClass;
        wc.lpfnWndProc = ControlBarProc;
        RegisterClass(&wc);
    }
    // Created hidden and without a size. LayOutControlBars gives the bar its place and decides
    // whether it shows.
    return CreateWindow(kControlBarClass, "", WS_CHILD, 0, 0, 0, 0, frame, id, nullptr);
}

bool IsViewCommand(UINT id) { return id == kCmdRefresh || id == kCmdPrint || id == kCmdPrintPreview; }

} // namespace

const std::string& TypedChars() { return gTypedChars; }

void ResetTypedChars() { gTypedChars.clear(); }

// --- CWMainFrame -------------------------------------------------------------------------------

CWMainFrame::CWMainFrame(TProgramSettings& settings) : mSettings(settings) {
    // Full access on and full screen off keeps the bar; every other pairing leaves it to
    // LoadMenus, which then shows it only outside full screen.
    mKeepMenuBar = settings.GetFullAccess() && !settings.GetFullScreen();
    SetFullAccess(settings.GetFullAccess() != 0);
    SetFullScreen(settings.GetFullScreen(), 1);
    SetAutoSwitching(settings.GetDisplayResolutionSwitcher() != 0);
}

void CWMainFrame::ApplyDisplaySettings() {
    mKeepMenuBar = mSettings.GetFullAccess() && !mSettings.GetFullScreen();
    SetFullAccess(mSettings.GetFullAccess() != 0);
    SetAutoSwitching(mSettings.GetDisplayResolutionSwitcher() != 0);
    // The frame moves only when the state changes: reading the same settings again leaves it be.
    if (IsFullScreen() != (mSettings.GetFullScreen() != 0))
        SetFullScreen(mSettings.GetFullScreen(), 1);
    // LoadMenus reads both mKeepMenuBar and the full-screen state, so it runs after they are
    // updated. Before the window exists there is no bar to change.
    if (Window())
        LoadMenus();
}

CWMainFrame::~CWMainFrame() {
    // The bar's menu goes with the window; a menu not on the bar is the frame's to destroy.
    if (mMenu && IsMenu(mMenu) && GetMenu(Window()) != mMenu)
        DestroyMenu(mMenu);
}

int CWMainFrame::GetDisplayModeCandidate(int index, SIZE& size, int& bitsPerPixel) {
    // The size comes in as the present one and goes out as the candidate. Index 1 on an 800 x 600
    // screen yields 640 x 480 and 1; on a 640 x 480 screen, or for another index, the result is 0
    // and the arguments stay untouched.
    if (index != 1 || (size.cx == 640 && size.cy == 480))
        return 0;
    size = SIZE{640, 480};
    bitsPerPixel = 0;
    return 1;
}

int CWMainFrame::OnCreate(CREATESTRUCT* cs) {
    // A failed base creation is passed on before any child window is made.
    if (CWXMainFrame::OnCreate(cs) == -1)
        return -1;
    mToolBar = MakeControlBar(Window(), kToolBarId);
    mStatusBar = MakeControlBar(Window(), kStatusBarId);
    // The constructor set this state before there was a window, so it is applied again now that
    // one exists.
    SetFullScreen(mSettings.GetFullScreen(), 1);
    LayOutControlBars();
    return 0;
}

void CWMainFrame::LayOutControlBars() {
    if (!Window())
        return;
    RECT client;
    GetClientRect(Window(), &client);
    // Without a menu the toolbar starts at the very top; with one it is moved down by the menu's
    // height.
    const int top = GetMenu(Window()) ? kMenuBarHeight : 0;
    for (const auto& [bar, wanted] : {std::pair{mToolBar, mShowToolBar}, std::pair{mStatusBar, mShowStatusBar}}) {
        if (!bar)
            continue;
        const int height = bar == mToolBar ? kToolBarHeight : kStatusBarHeight;
        // The status bar is measured up from the bottom: in a client area 480 high it starts at
        // 480 - 20 = 460.
        const int y = bar == mToolBar ? top : client.bottom - height;
        // Full screen hides the bars without changing what the user wanted, so they return by
        // themselves when it ends. The bars are placed without taking the activation.
        SetWindowPos(bar, HWND_TOP, 0, y, client.right, height,
                     SWP_NOACTIVATE | (wanted && !IsFullScreen() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
}

bool CWMainFrame::ShowsControlBar(UINT command) const {
    // A command other than the two bar commands finds no bar and gives false.
    HWND bar = command == kCmdToolbar ? mToolBar : command == kCmdStatusBar ? mStatusBar : nullptr;
    return bar && IsWindowVisible(bar);
}

void CWMainFrame::OnControlBarCommand(UINT command) {
    HWND bar = command == kCmdToolbar ? mToolBar : mStatusBar;
    if (!bar)
        return;
    bool& wanted = command == kCmdToolbar ? mShowToolBar : mShowStatusBar;
    // The toggle goes by what is on the screen, not by the remembered wish, so the command visibly
    // changes the bar. The result is then remembered for later layouts.
    wanted = !IsWindowVisible(bar);
    ShowWindow(bar, wanted ? SW_SHOW : SW_HIDE);
}

void CWMainFrame::LoadMenus() {
    // The menu and accelerators are loaded once and kept while the bar is hidden, so this can be
    // called after each change of state.
    if (!mMenu)
        mMenu = LoadMenu(nullptr, kMainMenuResource);
    if (!mAccelerators)
        mAccelerators = LoadAccelerators(nullptr, kMainMenuResource);
    // The bar shows while the frame keeps it or is not full screen.
    const bool show = mMenu && (mKeepMenuBar || !IsFullScreen());
    // The window is touched only when its menu differs from the one wanted.
    if (show && GetMenu(Window()) != mMenu)
        SetMenu(Window(), mMenu);
    else if (!show && GetMenu(Window()))
        SetMenu(Window(), nullptr);
    // Showing or removing the menu moves the toolbar's top edge, so the bars are placed again.
    LayOutControlBars();
}

void CWMainFrame::ActivateFrame(int command) {
    HWND window = Window();
    if (!window)
        return;
    // The original command is kept because -1 may be replaced below, and the last step applies
    // only to a command the caller gave.
    const int given = command;
    // A window that is visible and not minimized keeps -1, so the ShowWindow call below is skipped
    // and it is only brought forward.
    if (command == -1) {
        if (!IsWindowVisible(window))
            command = SW_SHOWNORMAL;
        else if (IsIconic(window))
            command = SW_RESTORE;
    }
    if (command != -1)
        ShowWindow(window, command);
    BringWindowToTop(window);
    SetActiveWindow(window);
    if (given != -1) {
        // The given command is applied once more after the activation, so that the frame ends in
        // the state the caller asked for.
        ShowWindow(window, given);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void CWMainFrame::OnModuleCommand(UINT id) {
    const uint32_t code = ModuleOfCommand(id);
    if (code && gGameWorld)
        gGameWorld->GoToActivity(code);
}

void CWMainFrame::OnCoverDesktop() {
    if (!HasFullAccess())
        return;
    SetFullScreen(IsFullScreen() ? 0 : 1, 0);
    // The state is read back after the switch, so the setting records what the frame reached
    // rather than what was requested.
    mSettings.SetFullScreen(IsFullScreen() ? 1 : 0);
    LoadMenus();
}

void CWMainFrame::OnParentSection() {
    if (!gCurrentActivity)
        return;
    // On the main menu there is no game to halt, so the dialog opens without the steps below.
    const bool inGame = gCurrentActivity->Code() != kMainMenuModule;
    CBoard* board = nullptr;
    if (inGame) {
        if (gModalPane)
            return; // a save prompt or an options panel is open
        // Movies are stopped before the board is suspended, and both happen before the dialog
        // starts its own message handling.
        if (TGameModule* game = CurrentGameModule())
            game->StopMovies(0);
        board = CurrentBoard();
        if (board)
            board->SuspendEverything();
    }
    // The board is resumed on the exception path too, and then the exception travels on to the
    // caller. Without this a failing dialog would leave the game suspended.
    try {
        RunAdultOptionsDialog();
    } catch (...) {
        // The game goes on whatever became of the dialog.
        if (board && board == CurrentBoard())
            board->ResumeEverything();
        throw;
    }
    // The dialog may have led to a different board or none. The old pointer is only compared with
    // the current one, and is used only when they are the same.
    if (board && board == CurrentBoard())
        board->ResumeEverything();
    // This follows the resuming, since it may leave the game: the main menu shows its user caption
    // in place, while another activity is exchanged for the main menu.
    if (gUserRoster && !gUserRoster->IsSignedIn()) {
        // The signed-in user was removed: somebody signs in again on the main menu.
        if (auto* menu = dynamic_cast<TMainMenuModule*>(gCurrentActivity))
            menu->ShowUserCaption();
        else if (gGameWorld)
            gGameWorld->GoToActivity(kMainMenuModule);
    }
}

// Must agree with OnCommand: a command carried out there but unknown here would be greyed in the
// menus.
bool CWMainFrame::HandlesCommand(UINT id) const {
    if (IsFrameCommand(id) || IsViewCommand(id))
        return true;
    const CWApp* app = GameApp();
    return app && app->HandlesCommand(id);
}

void CWMainFrame::OnInitMenuPopup(HMENU popup) {
    // The count is -1 for an invalid menu, and the loop then does not run.
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        if (id == static_cast<UINT>(-1) || id == 0)
            continue; // a popup or a separator
        bool enabled = HandlesCommand(id);
        bool checked = false;
        // A module's item is checked while that module is the current activity, so without an
        // activity none of them is.
        if (const uint32_t code = ModuleOfCommand(id)) {
            checked = gCurrentActivity && gCurrentActivity->Code() == code;
        } else if (id == kCmdToolbar || id == kCmdStatusBar) {
            // A bar's item is greyed only when its window could not be created; being hidden just
            // clears the check mark.
            enabled = (id == kCmdToolbar ? mToolBar : mStatusBar) != nullptr;
            checked = ShowsControlBar(id);
        } else if (id == kCmdCoverDesktop) {
            enabled = HasFullAccess();
            checked = IsFullScreen();
        }
        // Items are addressed by position, matching the loop index, so two items with the same
        // command are each updated.
        EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

BOOL CWMainFrame::OnCommand(UINT id) {
    if (const uint32_t code = ModuleOfCommand(id); code) {
        OnModuleCommand(id);
        return TRUE;
    }
    switch (id) {
    case kCmdCoverDesktop: OnCoverDesktop(); return TRUE;
    case kCmdToolbar:
    case kCmdStatusBar: OnControlBarCommand(id); return TRUE;
    case kCmdParentSection: OnParentSection(); return TRUE;
    case kCmdRefresh:
        // Without an active view of this class nothing happens, yet the command counts as handled
        // and is not offered to the application. The two print commands work likewise.
        if (auto* view = dynamic_cast<CWView*>(ActiveView()))
            view->OnRefresh();
        return TRUE;
    case kCmdPrint:
        if (auto* view = dynamic_cast<CWView*>(ActiveView()))
            view->OnFilePrint();
        return TRUE;
    case kCmdPrintPreview:
        if (auto* view = dynamic_cast<CWView*>(ActiveView()))
            view->OnFilePrintPreview();
        return TRUE;
    default: break;
    }
    CWApp* app = GameApp();
    return app && app->OnCommand(id);
}

void CWMainFrame::OnPaletteChanged(HWND changer) {
    // Realizing the frame's own palette sends this message again, so answering its own change
    // could go round without end.
    if (changer == Window())
        return;
    if (IsWin32s()) {
        char name[64] = {};
        GetClassName(changer, name, sizeof name);
        // This tests for a prefix: a class named AVIWnd32 matches, but one with AVIWnd further
        // inside its name does not.
        if (std::string(name).rfind("AVIWnd", 0) == 0)
            return; // a video window realises its own palette
    } else if (IsWindow(changer)) {
        return; // a window of this program
    }
    OnQueryNewPalette();
}

BOOL CWMainFrame::OnQueryEndSession() {
    // The class library's answer is yes (the document never changes); then the world's, which
    // asks the current screen: a game in progress offers to be saved as when the child leaves.
    return gGameWorld && !gGameWorld->CanClose() ? FALSE : TRUE;
}

LRESULT CWMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Exit skips OnCommand and reaches the base class, as does any command nobody here
        // handled.
        if (id != kCmdExit && OnCommand(id))
            return 0;
        break;
    }
    case WM_INITMENUPOPUP: OnInitMenuPopup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_SIZE: {
        // The base class handles the new size first, and the bars are then fitted to the resulting
        // client area.
        const LRESULT result = CWXMainFrame::WindowProc(message, wParam, lParam);
        LayOutControlBars();
        return result;
    }
    case WM_PALETTECHANGED: OnPaletteChanged(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            // The view is given its turn on any activation, by mouse or otherwise, and the message
            // still goes on to the base class afterwards.
            if (auto* view = dynamic_cast<CWView*>(ActiveView()))
                view->OnActivateView();
        }
        break;
    default: break;
    }
    return CWXMainFrame::WindowProc(message, wParam, lParam);
}

// --- CWView ------------------------------------------------------------------------------------

void CWView::OnActivateView() {
    if (auto* app = dynamic_cast<CBaseApp*>(AfxGetApp()))
        app->RealizeAppPalette(1);
    CWApp* app = GameApp();
    CWMainFrame* frame = app ? app->Frame() : nullptr;
    // The frame gives the view its size again from the screen's size; before the first screen
    // there is none to give, and the view keeps its own.
    if (!Window() || !frame || frame->Window() != GetParent(Window()) || CBaseSDIMainFrame::StoredViewSize().x <= 0)
        return;
    // The view is shrunk to 0 x 0 where it stands, and RecalcLayout then gives it its size. The
    // checks above matter because without that second step the view would stay empty.
    SetWindowPos(Window(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    frame->RecalcLayout(0);
}

TRect PrintedScreenRect(const TRect& page, TExtent picture) {
    TRect rect = page;
    // A page of 2000 x 3000 loses 100 on the left and right and 150 at the top and bottom, leaving
    // 1800 x 2700. A 640 x 480 picture then takes 1800 x 1350 of it.
    const int32_t dx = page.Width() / 20;
    const int32_t dy = page.Height() / 20;
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
    FitRectToAspect(rect, picture.x, picture.y);
    return rect;
}

BOOL CWView::OnPreparePrinting(CPrintInfo* info) {
    // The page range is set before the printing is prepared, so that the preparation already knows
    // there is a single page.
    info->SetMinPage(1);
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CWView::OnPrint(CDC* dc, CPrintInfo* info) {
    if (!dc || !info || gLiveDrawDibs.empty())
        return;
    CDibDraw* screen = gLiveDrawDibs.back(); // the newest drawing DIB is the screen's back buffer
    // An empty bitmap has no shape to fit the page to, so it prints nothing.
    if (!screen->IsValid() || screen->Width() <= 0 || screen->Height() <= 0)
        return;
    const RECT& page = info->m_rectDraw;
    const TRect rect =
        PrintedScreenRect(TRect(page.left, page.top, page.right, page.bottom), {screen->Width(), screen->Height()});
    auto* app = dynamic_cast<CBaseApp*>(AfxGetApp());
    CPalette* palette = app ? &app->Palette() : nullptr;
    // This mode drops surplus rows and columns instead of combining their colours. The old mode is
    // put back below because the device context belongs to the caller.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    screen->DrawBanded(dc, palette, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, screen->Width(), screen->Height(), 0);
    dc->SetStretchBltMode(oldMode);
}

void CWView::OnFilePrintPreview() {
    auto* app = dynamic_cast<CBaseApp*>(AfxGetApp());
    if (app && app->HasOwnedWindow())
        return; // a dialog of the program is open
    CWXView::OnFilePrintPreview();
}

void CWView::OnRefresh() {
    if (!gCurrentActivity)
        return;
    // The pane is marked so that the screen's content is drawn again; the window is marked below
    // so that the result is shown, without erasing the background first.
    if (TPane* root = gCurrentActivity->RootPane())
        root->Invalidate(root->Area(), 1);
    if (Window())
        InvalidateRect(Window(), nullptr, FALSE);
}

void CWView::OnTypedChar(char c) {
    // Dropping the oldest character before adding one keeps the text within kTypedCharsKept. That
    // limit must not be smaller than the phrase, or the phrase could never match.
    if (gTypedChars.size() >= kTypedCharsKept)
        gTypedChars.erase(0, 1);
    gTypedChars += c;
    const std::string phrase = kHiddenPicturePhrase;
    // Only the end is compared: with 31 characters kept and a phrase of 23, the comparison starts
    // at index 8. Capitals and punctuation count, and the length test comes first so that the
    // subtraction cannot wrap below zero.
    if (gTypedChars.size() < phrase.size() || gTypedChars.compare(gTypedChars.size() - phrase.size(), phrase.size(), phrase) != 0)
        return;
    CWinApp* app = AfxGetApp();
    HWND main = app ? app->m_hMainWnd : nullptr;
    auto* splash = new CSplashWnd;
    // Once shown, the window deletes itself, so no pointer is kept. It is deleted by hand only
    // when Create fails.
    splash->SetAutoDelete(true);
    if (!splash->Create(main, kHiddenPictureBitmap, 1000, 5000)) {
        delete splash; // no picture: nothing shows
        return;
    }
    // Paints the picture at once instead of waiting for the next paint message.
    UpdateWindow(splash->Window());
}

LRESULT CWView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class sees each character first, and its result is returned whatever the phrase
    // check does.
    const LRESULT result = CWXView::WindowProc(message, wParam, lParam);
    if (message == WM_CHAR)
        OnTypedChar(static_cast<char>(wParam));
    return result;
}
