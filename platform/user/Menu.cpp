// Menus, the menu bar and its popups, and accelerator tables.

#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"
#include "platform/user/WindowSystemInternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace platform::user;

namespace {

struct MenuItem {
    UINT flags = 0;
    // Stays 0 for popups and separators; those are reached by position, not by command.
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr; // owned
};

// Pointers from Find and Locate lead into this storage. Appending to the menu or destroying it
// makes them stale, so code that sends a message in between has to look the item up again.
struct Menu {
    std::vector<MenuItem> items;
};

constexpr char kBarClass[] = "TsqMenuBar";
constexpr char kPopupClass[] = "TsqMenuPopup";
// ShowPopup, PaintPopup and PopupItemAt all lay rows out with these heights plus 2 pixels at the
// top and bottom, and must agree: three items and a separator make 4 + 3 * 18 + 8 = 66 pixels.
constexpr int kPopupItemHeight = 18;
constexpr int kPopupSeparatorHeight = 8;
constexpr int kTitlePadding = 8;

struct MenuState {
    // Keyed by handle value, so a destroyed or unknown handle is simply not found and is never
    // followed as a pointer.
    std::unordered_map<uintptr_t, std::unique_ptr<Menu>> menus;
    std::map<HWND, HMENU> bars;                   // a window's bar menu
    std::map<HWND, HMENU> systemMenus;            // a window's system menu, once asked for
    std::map<UINT, std::unique_ptr<char>> tables; // accelerator tables handed out, by id (a handle each)
    // At most one popup shows at a time. ShowPopup fills these four fields together and
    // CloseMenuPopup clears them together.
    HWND popupWindow = nullptr;
    HWND popupOwner = nullptr;
    HMENU popupMenu = nullptr;
    bool popupIsSystemMenu = false; // its choice comes as WM_SYSCOMMAND
};

MenuState& M() {
    static MenuState state;
    return state;
}

Menu* Find(HMENU h) {
    auto it = M().menus.find(reinterpret_cast<uintptr_t>(h));
    return it == M().menus.end() ? nullptr : it->second.get();
}

// Handles are numbers drawn from the window system's shared counter, not addresses of the menus.
HMENU NewMenu() {
    HMENU h = reinterpret_cast<HMENU>(S().nextHandle++);
    M().menus.emplace(reinterpret_cast<uintptr_t>(h), std::make_unique<Menu>());
    return h;
}

// The item by command (searching popups, depth first) or by position; *holder is its menu and
// *position its place there.
MenuItem* Locate(HMENU h, UINT item, UINT flags, HMENU* holder = nullptr, int* position = nullptr) {
    Menu* menu = Find(h);
    if (!menu)
        return nullptr;
    // A position counts only within h itself and can name a popup or a separator; nested popups
    // are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (holder)
            *holder = h;
        if (position)
            *position = static_cast<int>(item);
        return &menu->items[item];
    }
    // A command never matches a popup entry itself, only what lies inside it, and the first match
    // wins when an id occurs twice. When nothing matches, holder and position are left unwritten.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& it = menu->items[i];
        if (it.popup) {
            if (MenuItem* inner = Locate(it.popup, item, flags, holder, position))
                return inner;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            if (holder)
                *holder = h;
            if (position)
                *position = static_cast<int>(i);
            return &it;
        }
    }
    return nullptr;
}

void Build(HMENU h, const std::vector<platform::MenuItemTemplate>& items) {
    for (const platform::MenuItemTemplate& t : items) {
        if (t.flags & MF_POPUP) {
            // The popup is filled before it is attached. AppendMenu takes its handle in place of
            // an id and refuses one that does not exist yet.
            HMENU popup = CreatePopupMenu();
            Build(popup, t.items);
            AppendMenu(h, t.flags, reinterpret_cast<UINT_PTR>(popup), t.text.c_str());
        } else {
            AppendMenu(h, t.flags, t.id, t.text.c_str());
        }
    }
}

// The text as the menu shows it: without mnemonic marks ("&&" is one '&'), and the key shown
// after a tab split off.
std::string Shown(const std::string& text, std::string* keyText = nullptr) {
    // "&Save && E&xit\tCtrl+S" gives "Save & Exit" with the key text "Ctrl+S". A single mark at
    // the very end is kept, and without a tab the whole text is the label.
    std::string out;
    const size_t tab = text.find('\t');
    const std::string label = text.substr(0, tab);
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size())
            ++i;
        out += label[i];
    }
    if (keyText)
        *keyText = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    return out;
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The bar titles' left and right edges, in bar coordinates.
std::vector<std::pair<int, int>> TitleSpans(HWND bar, HMENU menu) {
    std::vector<std::pair<int, int>> spans;
    Menu* m = Find(menu);
    if (!m)
        return spans;
    HDC dc = GetDC(bar);
    int x = 0;
    for (const MenuItem& item : m->items) {
        // Painting, click testing and popup placement all use these spans, so they agree on where
        // a title is. Text widths of 30 and 40 give 0 to 46 and 46 to 102, the right edge
        // belonging to the next title.
        const int w = TextWidth(dc, Shown(item.text)) + 2 * kTitlePadding;
        spans.emplace_back(x, x + w);
        x += w;
    }
    ReleaseDC(bar, dc);
    return spans;
}

// A popup entry counts as usable too unless it is greyed or disabled; callers that need a command
// test for popups themselves.
bool Usable(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// Gives the owner its chance to grey, check or rebuild items before they are shown or chosen. Both
// messages are sent at once and their handlers may change the menus, so callers look items up
// again afterwards.
void InitPopup(HWND hwnd, HMENU bar, HMENU popup, int position) {
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
}

// The item index of the popup under a point of the popup window, or -1.
int PopupItemAt(HMENU popup, int y) {
    Menu* m = Find(popup);
    if (!m)
        return -1;
    // Rows start below the 2-pixel edge: the first item covers y 2 to 19 and the second 20 to 37,
    // so y = 30 gives index 1. A separator is returned like any row, and the caller rejects it.
    int top = 2;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const int h = (m->items[i].flags & MF_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
        if (y >= top && y < top + h)
            return static_cast<int>(i);
        top += h;
    }
    return -1;
}

void PaintPopup(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // Filling all in black and then all but the outermost pixel in grey leaves a one-pixel frame.
    FillColour(dc, r, RGB(0, 0, 0));
    FillColour(dc, RECT{1, 1, r.right - 1, r.bottom - 1}, RGB(192, 192, 192));
    SetBkMode(dc, TRANSPARENT);
    if (Menu* m = Find(M().popupMenu)) {
        // The rows advance exactly as in PopupItemAt; a change to one alone would make clicks pick
        // a different item from the one drawn.
        int top = 2;
        for (const MenuItem& item : m->items) {
            if (item.flags & MF_SEPARATOR) {
                FillColour(dc, RECT{4, top + 3, r.right - 4, top + 4}, RGB(128, 128, 128));
                top += kPopupSeparatorHeight;
                continue;
            }
            std::string keyText;
            const std::string label = Shown(item.text, &keyText);
            SetTextColor(dc, (item.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(128, 128, 128) : RGB(0, 0, 0));
            RECT line{18, top, r.right - 8, top + kPopupItemHeight};
            // Shown has already resolved the mnemonic marks, so DT_NOPREFIX keeps a remaining '&'
            // from being read as one again.
            DrawText(dc, label.c_str(), -1, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (!keyText.empty())
                DrawText(dc, keyText.c_str(), -1, &line, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (item.flags & MF_CHECKED) // a small square before a checked item
                FillColour(dc, RECT{6, top + 6, 12, top + 12}, RGB(0, 0, 0));
            if (item.popup)
                DrawText(dc, ">", -1, &line, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            top += kPopupItemHeight;
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintPopup(hwnd); return 0;
    case WM_LBUTTONDOWN: {
        // With the capture held, clicks outside arrive here as well, left of or above the popup
        // with negative coordinates; the signed casts turn 0xFFFB back into -5.
        POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        RECT r;
        GetClientRect(hwnd, &r);
        HWND owner = M().popupOwner;
        HMENU popup = M().popupMenu;
        if (!PtInRect(r, pt)) {
            platform::CloseMenuPopup();
            return 0;
        }
        const int index = PopupItemAt(popup, pt.y);
        Menu* m = Find(popup);
        if (index < 0 || !m || m->items[static_cast<size_t>(index)].popup)
            return 0;
        // The item is copied, and the owner and the system-menu flag are read, before
        // CloseMenuPopup wipes the shared state.
        const MenuItem item = m->items[static_cast<size_t>(index)];
        if (!Usable(item))
            return 0;
        const bool system = M().popupIsSystemMenu;
        platform::CloseMenuPopup();
        // Posted, so the command runs from the message loop after the popup window is gone. The
        // high word stays 0, which marks a menu choice as opposed to an accelerator.
        PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, item.id, 0);
        return 0;
    }
    // Keys are directed to the popup while it shows, so those other than Escape end here without
    // effect.
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE))
            platform::CloseMenuPopup();
        return 0;
    case WM_MOUSEACTIVATE: return 3; // MA_NOACTIVATE: the owner stays active
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void PaintBar(HWND bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT r;
    GetClientRect(bar, &r);
    FillColour(dc, r, RGB(192, 192, 192));
    FillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, RGB(128, 128, 128));
    SetBkMode(dc, TRANSPARENT);
    HWND owner = GetParent(bar);
    // The menu is found through the parent window, so a bar whose owner has no entry paints only
    // its background.
    auto it = M().bars.find(owner);
    if (it != M().bars.end()) {
        Menu* m = Find(it->second);
        const auto spans = TitleSpans(bar, it->second);
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            const MenuItem& item = m->items[i];
            SetTextColor(dc, (item.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(128, 128, 128) : RGB(0, 0, 0));
            // One pixel short of the bar's height, which leaves the grey line along the bottom
            // uncovered.
            RECT title{spans[i].first, 0, spans[i].second, kMenuBarHeight - 1};
            const std::string shown = Shown(item.text);
            DrawText(dc, shown.c_str(), -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    EndPaint(bar, &ps);
}

LRESULT BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintBar(bar); return 0;
    case WM_LBUTTONDOWN: {
        HWND owner = GetParent(bar);
        auto it = M().bars.find(owner);
        if (it == M().bars.end())
            return 0;
        const int x = static_cast<int16_t>(LOWORD(lParam));
        const auto spans = TitleSpans(bar, it->second);
        for (size_t i = 0; i < spans.size(); ++i) {
            if (x >= spans[i].first && x < spans[i].second) {
                // Worked out before CloseMenuPopup clears the fields it compares. A click on the
                // title whose popup is showing then only closes it, while another title closes the
                // old popup and opens its own.
                const bool wasOpen =
                    M().popupWindow && M().popupOwner == owner && M().popupMenu == GetSubMenu(it->second, int(i));
                platform::CloseMenuPopup();
                if (!wasOpen)
                    platform::OpenMenuPopup(owner, static_cast<int>(i));
                return 0;
            }
        }
        return 0;
    }
    case WM_MOUSEACTIVATE: return 3;
    default: return DefWindowProc(bar, message, wParam, lParam);
    }
}

// A class already registered under the name is used as it stands; the procedure passed in counts
// only for the first registration.
bool EnsureClass(const char* name, WNDPROC proc) {
    WNDCLASS existing;
    if (GetClassInfo(name, &existing))
        return true;
    WNDCLASS wc;
    wc.lpfnWndProc = std::move(proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

void DestroyMenuTree(HMENU h);

// Shows a popup of the owner's with its top-left corner at a screen point; the popup window takes
// every click until it goes. False when the window cannot be made.
bool ShowPopup(HWND owner, HMENU popup, POINT origin, bool systemMenu) {
    if (!EnsureClass(kPopupClass, PopupProc))
        return false;
    Menu* m = Find(popup);
    if (!m)
        return false;
    HDC dc = GetDC(owner);
    // Width starts at a minimum of 60 and height at the two 2-pixel edges. The extra 48 holds the
    // check-mark column, the right margin and a gap before the key text: a label of 50 with a key
    // text of 30 needs 128.
    int width = 60, height = 4;
    for (const MenuItem& item : m->items) {
        std::string keyText;
        const std::string label = Shown(item.text, &keyText);
        width = std::max(width, TextWidth(dc, label) + TextWidth(dc, keyText) + 48);
        height += (item.flags & MF_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
    }
    ReleaseDC(owner, dc);
    MenuState& s = M();
    // The fields are filled before the window is created because its procedure reads them, and
    // emptied again if creation fails. Callers close an earlier popup first, since its window
    // handle would be overwritten here.
    s.popupOwner = owner;
    s.popupMenu = popup;
    s.popupIsSystemMenu = systemMenu;
    s.popupWindow =
        CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP, origin.x, origin.y, width, height, owner, 0, nullptr);
    if (!s.popupWindow) {
        s.popupOwner = nullptr;
        s.popupMenu = nullptr;
        s.popupIsSystemMenu = false;
        return false;
    }
    // Shown without activation, so the owner's title and focus stay as they are.
    ShowWindow(s.popupWindow, SW_SHOWNA);
    // Every click goes to the popup while it shows: one outside it takes it away.
    SetCapture(s.popupWindow);
    return true;
}

// The menu leaves the table before its popups are visited, so one reached a second time is no
// longer found and the recursion ends even if menus contain each other.
void DestroyMenuTree(HMENU h) {
    auto it = M().menus.find(reinterpret_cast<uintptr_t>(h));
    if (it == M().menus.end())
        return;
    std::unique_ptr<Menu> menu = std::move(it->second);
    M().menus.erase(it);
    for (MenuItem& item : menu->items) {
        if (item.popup)
            DestroyMenuTree(item.popup);
    }
}

} // namespace

namespace platform::user {

// The popup goes first because it paints from a menu that may be destroyed below. Each map entry
// is erased before its menu, so no window is left pointing at a dead handle; the bar's child
// window is not touched here.
void ForgetWindowMenu(HWND hwnd) {
    MenuState& m = M();
    if (m.popupOwner == hwnd)
        platform::CloseMenuPopup();
    if (auto system = m.systemMenus.find(hwnd); system != m.systemMenus.end()) {
        HMENU menu = system->second;
        m.systemMenus.erase(system);
        DestroyMenuTree(menu);
    }
    auto it = m.bars.find(hwnd);
    if (it == m.bars.end())
        return;
    HMENU menu = it->second;
    m.bars.erase(it);
    DestroyMenuTree(menu);
}

// Only forgets the menus and handles: unlike CloseMenuPopup it destroys no window and releases no
// capture.
void ResetMenus() {
    MenuState& m = M();
    m.menus.clear();
    m.bars.clear();
    m.systemMenus.clear();
    m.tables.clear();
    m.popupWindow = nullptr;
    m.popupOwner = nullptr;
    m.popupMenu = nullptr;
}

} // namespace platform::user

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
    if (!Find(menu))
        return FALSE;
    // A menu serving as a window's bar takes the bar's child window with it, found by its fixed
    // control id.
    for (auto it = M().bars.begin(); it != M().bars.end(); ++it) {
        if (it->second == menu) {
            DestroyWindow(GetDlgItem(it->first, static_cast<int>(kMenuBarId)));
            M().bars.erase(it);
            break;
        }
    }
    // Closed while the menu still exists, as the popup window draws its rows from it.
    if (M().popupMenu == menu)
        platform::CloseMenuPopup();
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text) {
    Menu* m = Find(menu);
    if (!m)
        return FALSE;
    MenuItem item;
    // Only bits that describe the item are stored; lookup bits such as MF_BYPOSITION are dropped.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_SEPARATOR) {
        // A separator keeps no other state, so MF_SEPARATOR with MF_GRAYED is stored as
        // MF_SEPARATOR alone.
        item.flags = MF_SEPARATOR;
    } else if (flags & MF_POPUP) {
        HMENU popup = reinterpret_cast<HMENU>(idOrPopup);
        // A menu inside itself would make Locate recurse without end. On success the popup belongs
        // to this menu and is destroyed with it; on FALSE it stays with the caller.
        if (!Find(popup) || popup == menu)
            return FALSE;
        item.popup = popup;
        item.flags &= ~MF_CHECKED;
    } else {
        // Ids are cut to the 16 bits that the low word of WM_COMMAND can carry: 0x12345 is stored
        // as 0x2345.
        item.id = static_cast<UINT>(idOrPopup & 0xFFFF);
    }
    item.text = text ? text : "";
    m->items.push_back(std::move(item));
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<size_t>(position)];
    // A popup has no command and answers as a bad position does, while a separator answers 0.
    return item.popup ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    return m->items[static_cast<size_t>(position)].popup;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT state = it->flags;
    // The number of entries in a popup goes above the flag byte, capped at 255 to fit 8 bits: a
    // greyed popup with 3 entries gives 0x0311.
    if (it->popup)
        state |= static_cast<UINT>(std::min(GetMenuItemCount(it->popup), 255)) << 8;
    return state;
}

std::string GetMenuStringText(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    return it ? it->text : std::string();
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: a buffer of 5 receives "Opti" from "Options" and the
    // call returns 4.
    const size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD previous = it->flags & MF_CHECKED;
    // Popups and separators cannot be checked; for them the call changes nothing and still reports
    // the old state.
    if (!it->popup && !(it->flags & MF_SEPARATOR))
        it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    // Whatever popup is showing is repainted, without working out whether it holds the item, but
    // only on a real change.
    if (previous != (it->flags & MF_CHECKED) && M().popupWindow)
        InvalidateRect(M().popupWindow, nullptr, FALSE);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    // -1 tells a missing item from one that was enabled before, which answers 0. As with checks,
    // only a showing popup is repainted; a changed bar title needs DrawMenuBar.
    if (!it)
        return -1;
    const UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (previous != (it->flags & (MF_GRAYED | MF_DISABLED)) && M().popupWindow)
        InvalidateRect(M().popupWindow, nullptr, FALSE);
    return static_cast<BOOL>(previous);
}

HMENU LoadMenu(void*, UINT id) {
    const std::vector<platform::MenuItemTemplate>* items = platform::FindMenuTemplate(id);
    if (!items)
        return nullptr;
    // Every call builds a separate menu from the template, so changes to one copy do not reach
    // another.
    HMENU menu = CreateMenu();
    Build(menu, *items);
    return menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = W(hwnd);
    // Child windows cannot have a bar, and a handle that is not a live menu is refused before
    // anything changes.
    if (!w || IsChildWindow(w) || (menu && !Find(menu)))
        return FALSE;
    MenuState& m = M();
    // A popup still showing belongs to the bar being replaced.
    if (m.popupOwner == hwnd)
        platform::CloseMenuPopup();
    HWND bar = GetDlgItem(hwnd, static_cast<int>(kMenuBarId));
    if (!menu) {
        // The window merely lets go of its menu: neither removing nor replacing a bar destroys the
        // old one, which stays valid for the caller to reuse or destroy.
        m.bars.erase(hwnd);
        if (bar)
            DestroyWindow(bar);
        return TRUE;
    }
    // Entered before the bar window is made, because painting and clicks find the menu through
    // this map.
    m.bars[hwnd] = menu;
    if (!bar) {
        if (!EnsureClass(kBarClass, BarProc))
            return FALSE;
        // As wide as any screen: the owner's client area clips it.
        bar = CreateWindowEx(0, kBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 4096, kMenuBarHeight, hwnd, kMenuBarId, nullptr);
        if (!bar) {
            m.bars.erase(hwnd);
            return FALSE;
        }
    }
    // Above the owner's other children.
    SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A bar window that existed before still shows the old titles until it is repainted.
    InvalidateRect(bar, nullptr, FALSE);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd))
        return nullptr;
    MenuState& m = M();
    auto it = m.systemMenus.find(hwnd);
    if (revert) {
        // Reverting throws the window's copy away and returns null; the next plain call builds a
        // fresh one.
        if (it != m.systemMenus.end()) {
            HMENU menu = it->second;
            m.systemMenus.erase(it);
            DestroyMenuTree(menu);
        }
        return nullptr;
    }
    if (it != m.systemMenus.end())
        return it->second;
    // Made on first request and kept, so later calls return the same handle with the program's
    // changes still in it.
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    m.systemMenus.emplace(hwnd, menu);
    return menu;
}

HMENU GetMenu(HWND hwnd) {
    auto it = M().bars.find(hwnd);
    return it == M().bars.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND hwnd) {
    HWND bar = GetDlgItem(hwnd, static_cast<int>(kMenuBarId));
    if (!bar || !GetMenu(hwnd))
        return FALSE;
    return InvalidateRect(bar, nullptr, FALSE);
}

HACCEL LoadAccelerators(void*, UINT id) {
    if (!platform::FindAcceleratorTable(id))
        return nullptr;
    // The slot stays in the map, so loading the same id again gives the same handle.
    auto& slot = M().tables[id];
    if (!slot) // the handle is the address of a byte that stands for the table's id
        slot = std::make_unique<char>(0);
    return reinterpret_cast<HACCEL>(slot.get());
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !table || !IsWindow(hwnd) || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const std::vector<platform::AcceleratorEntry>* entries = nullptr;
    // The handle is only compared with the known addresses and never read through, so an unknown
    // one finds no table and the key is left alone.
    for (const auto& [id, handle] : M().tables) {
        if (reinterpret_cast<HACCEL>(handle.get()) == table)
            entries = platform::FindAcceleratorTable(id);
    }
    if (!entries)
        return FALSE;
    // Uses the sync state from GetKeyState, not the async one that changes as soon as input
    // arrives.
    uint8_t held = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) & 0x8000)
        held |= FALT;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        held |= FSHIFT;
    for (const platform::AcceleratorEntry& entry : *entries) {
        // The modifiers must match exactly: with Ctrl and Shift held, an entry for Ctrl alone does
        // not fire.
        if (entry.key != msg->wParam || entry.modifiers != held)
            continue;
        HMENU bar = GetMenu(hwnd);
        HMENU holder = nullptr;
        int position = 0;
        // When the command is also on the menu bar, the owner updates its items first, so a
        // command it greys just now is not run. A command found on no menu skips this and is sent
        // directly.
        if (bar && Locate(bar, entry.command, MF_BYCOMMAND, &holder, &position)) {
            // The popup that holds the command is initialised as if it dropped down.
            Menu* top = Find(bar);
            // The search gave the innermost popup, but the message wants the title's place on the
            // bar: for a command nested under the third title this becomes 2.
            int topPosition = 0;
            for (size_t i = 0; top && i < top->items.size(); ++i) {
                if (top->items[i].popup && Locate(top->items[i].popup, entry.command, MF_BYCOMMAND))
                    topPosition = static_cast<int>(i);
            }
            if (holder == bar)
                SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
            else
                InitPopup(hwnd, bar, holder, topPosition);
            // Looked up afresh because the handlers may have changed the menu. A greyed or
            // vanished command still returns TRUE, so the key is used up and not typed as well.
            MenuItem* item = Locate(bar, entry.command, MF_BYCOMMAND);
            if (!item || !Usable(*item))
                return TRUE;
        }
        // The 1 in the high word marks an accelerator. It is sent, not posted, so the command has
        // finished when this returns.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(entry.command, 1), 0);
        return TRUE;
    }
    return FALSE;
}

namespace platform {

BOOL ChooseMenuCommand(HWND hwnd, UINT command) {
    HMENU bar = GetMenu(hwnd);
    Menu* top = Find(bar);
    if (!top)
        return FALSE;
    // The bar's entries are tried in order and the first that is or contains the command decides;
    // later duplicates are not considered.
    for (size_t i = 0; i < top->items.size(); ++i) {
        const MenuItem& entry = top->items[i];
        if (!entry.popup) {
            if (entry.id == command && !(entry.flags & MF_SEPARATOR)) {
                // A command on the bar itself drops nothing down.
                SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
                MenuItem* item = Locate(bar, command, MF_BYCOMMAND);
                if (!item || !Usable(*item))
                    return FALSE;
                return PostMessage(hwnd, WM_COMMAND, command, 0);
            }
            continue;
        }
        HMENU holder = nullptr;
        if (!Locate(entry.popup, command, MF_BYCOMMAND, &holder))
            continue;
        InitPopup(hwnd, bar, entry.popup, static_cast<int>(i));
        // Only the popup that directly holds the command gets this second message; levels between
        // it and the top one get none.
        if (holder != entry.popup) // a nested popup drops down after its parent
            SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(holder), 0);
        // The search is repeated because the handlers may have greyed or removed the item. Unlike
        // TranslateAccelerator, an unusable command answers FALSE.
        MenuItem* item = Locate(entry.popup, command, MF_BYCOMMAND);
        if (!item || !Usable(*item))
            return FALSE;
        return PostMessage(hwnd, WM_COMMAND, command, 0);
    }
    return FALSE;
}

HMENU OpenMenuPopup(HWND hwnd, int position) {
    HMENU bar = GetMenu(hwnd);
    HMENU popup = GetSubMenu(bar, position);
    if (!popup)
        return nullptr;
    // The old popup goes before the owner's handlers run, so they find no menu showing.
    CloseMenuPopup();
    InitPopup(hwnd, bar, popup, position);
    if (!Find(popup) || GetMenu(hwnd) != bar)
        return nullptr; // the owner changed its menu while initialising it
    HWND barWindow = GetDlgItem(hwnd, static_cast<int>(kMenuBarId));
    // The popup hangs from the left edge of its title, just below the bar: with titles at 0 to 46
    // and 46 to 102, position 1 starts at x = 46. This is in bar coordinates until ClientToScreen
    // converts it.
    POINT origin{0, kMenuBarHeight};
    if (barWindow) {
        const auto spans = TitleSpans(barWindow, bar);
        if (static_cast<size_t>(position) < spans.size())
            origin.x = spans[static_cast<size_t>(position)].first;
        ClientToScreen(barWindow, &origin);
    } else {
        ClientToScreen(hwnd, &origin);
    }
    return ShowPopup(hwnd, popup, origin, false) ? popup : nullptr;
}

HMENU OpenSystemMenu(HWND hwnd, POINT screen) {
    // Only a window with the WS_SYSMENU style has a system menu to show.
    if (!IsWindow(hwnd) || !(GetWindowStyle(hwnd) & WS_SYSMENU))
        return nullptr;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    CloseMenuPopup();
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // TRUE in the high word tells the owner that this is its system menu and not one from the bar.
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    // Either handler may have destroyed the menu or the window itself, so both are checked before
    // the popup is built on them.
    if (!Find(menu) || !IsWindow(hwnd))
        return nullptr;
    return ShowPopup(hwnd, menu, screen, true) ? menu : nullptr;
}

void CloseMenuPopup() {
    MenuState& s = M();
    // The handle is set aside and the state cleared before the window is destroyed, so a call that
    // comes back here during destruction finds nothing to close. With no popup showing, the whole
    // call has no effect.
    HWND window = s.popupWindow;
    s.popupWindow = nullptr;
    s.popupOwner = nullptr;
    s.popupMenu = nullptr;
    s.popupIsSystemMenu = false;
    if (window) {
        // The capture is released only if the popup still holds it; one taken over by another
        // window stays.
        if (GetCapture() == window)
            ReleaseCapture();
        DestroyWindow(window);
    }
}

HWND MenuPopupWindow() { return M().popupWindow; }

} // namespace platform
