/*
 * Implements the list box, the combo box and the combo's dropped list as window procedures over
 * state kept per window handle. ListProc and ComboProc first offer each message to ItemMessage,
 * which works on an ItemList; what it does not take is handled as painting, focus, keys or mouse.
 * Opening a combo creates a ComboLBox window that also runs ListProc, on a copy of the items; it
 * holds the mouse capture and reports a choice through kComboChoose, while the keyboard stays with
 * the combo box. CloseUp destroys that list and settles the selection.
 */
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kDefaultCapacity = 32767;
constexpr int kScrollWidth = 16;
constexpr int kDropButton = 16;
// Caps a dropped list at eight rows, however many items it has or however tall the template made
// it.
constexpr int kMaxDropItems = 8;
// Private messages between a combo box and its dropped list.
constexpr UINT kComboChoose = WM_USER + 0x7F0; // wParam: the item clicked, or -1 to close unchanged

// One limit for list boxes and combo boxes alike. It is checked only when an item is added or
// inserted, so lowering it removes nothing.
int gCapacity = kDefaultCapacity;

struct Item {
    std::string text;
    // The caller's own value for the item; it is stored and handed back, and not interpreted here.
    UINT_PTR data = 0;
};

// Orders byte by byte in lower case; when one text begins the other, the shorter comes first, so
// "Ab" sorts before "abc". The casts to unsigned char are needed because tolower is undefined for
// negative char values.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// An empty prefix matches every text. The length test comes first so that the loop cannot read
// past the end of the text.
bool StartsNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsNoCase(a, b); }

// The items of a list box or combo box and the messages that keep them (the LB_ and CB_ numbers
// are mapped onto the same operations).
struct ItemList {
    std::vector<Item> items;
    // -1 when nothing is selected. Add, Insert and Delete shift it so that it stays on the same
    // item while positions move.
    int selected = -1;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    // Answers the index the item landed at, or LB_ERRSPACE when the list is full. The binary
    // search for a sorted list relies on the items already being in LessNoCase order; upper_bound
    // puts a new item after those that compare equal.
    LRESULT Add(const char* text, bool sorted) {
        if (Count() >= gCapacity)
            return LB_ERRSPACE;
        Item item{text ? text : "", 0};
        auto at = items.end();
        if (sorted)
            at = std::upper_bound(items.begin(), items.end(), item,
                                  [](const Item& a, const Item& b) { return LessNoCase(a.text, b.text); });
        // Taken before the insertion, which may invalidate the iterator.
        const int index = static_cast<int>(at - items.begin());
        items.insert(at, std::move(item));
        // An item placed at or before the selected one pushes it down: with 2 selected, an
        // insertion at 2 makes it 3.
        if (selected >= index)
            ++selected;
        return index;
    }
    LRESULT Insert(int index, const char* text) {
        if (Count() >= gCapacity)
            return LB_ERRSPACE;
        if (index < 0 || index > Count())
            index = index < 0 ? Count() : index;
        items.insert(items.begin() + index, Item{text ? text : "", 0});
        if (selected >= index)
            ++selected;
        return index;
    }
    LRESULT Delete(int index) {
        if (!Valid(index))
            return LB_ERR;
        items.erase(items.begin() + index);
        // Deleting the selected item leaves nothing selected. Deleting one above it moves the
        // selection up: with 3 selected, deleting 1 makes it 2.
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
        return Count();
    }
    // After `after` (-1: from the top) and round.
    int Find(int after, const char* text, bool exact) const {
        const std::string wanted = text ? text : "";
        const int n = Count();
        if (n == 0)
            return -1;
        // A starting point outside the list counts as -1, which begins the search at item 0.
        const int start = after < -1 || after >= n ? -1 : after;
        // Visits each item once and the starting item last. With 4 items and `after` 2 the order
        // is 3, 0, 1, 2, so a sole match at the start is still found.
        for (int step = 1; step <= n; ++step) {
            const int i = (start + step) % n;
            if (exact ? EqualNoCase(items[static_cast<size_t>(i)].text, wanted)
                      : StartsNoCase(items[static_cast<size_t>(i)].text, wanted))
                return i;
        }
        return -1;
    }
    // The next item after the selection that begins with the letter.
    int FindLetter(char letter) const {
        // Searching from the selection makes repeated presses of one letter walk through its items
        // and wrap round.
        const char s[2] = {letter, 0};
        return Find(selected, s, false);
    }
};

struct ListState {
    HFONT font = nullptr;
    ItemList list;
    // The first item shown. ClampTop keeps it in range after the items or the selection change.
    int top = 0;
    HWND combo = nullptr; // the combo box this list was dropped from
    // Set while losing the mouse capture should cancel the drop. CloseUp clears it before it
    // releases the capture itself, so that its own release is not taken for a cancel.
    bool capturedForCombo = false;
};

struct ComboState {
    HFONT font = nullptr;
    ItemList list;
    // Measured in WM_CREATE, before WM_SETFONT shrinks the box to one line.
    int dropHeight = 0; // the height the template gave: the dropped list's extent
    HWND dropped = nullptr;
    // What CloseUp goes back to on a cancel, and what it compares a choice with to decide whether
    // the selection changed.
    int selectedBeforeDrop = -1;
};

// The first access for a window creates its state and WM_NCDESTROY removes it. A std::map keeps
// references valid while other entries come and go, which the procedures need: DropDown adds a
// list's state while it holds a reference to the combo's.
std::map<HWND, ListState>& Lists() {
    static std::map<HWND, ListState> lists;
    return lists;
}
std::map<HWND, ComboState>& Combos() {
    static std::map<HWND, ComboState> combos;
    return combos;
}

// Without a font the memory DC's own default is measured. The answer is at least 1 because
// VisibleItems and ItemAt divide by it.
int FontHeight(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    return std::max<int>(1, tm.tmHeight);
}

// The answer of the item messages both controls take; `handled` false for other messages.
LRESULT ItemMessage(ItemList& list, bool sorted, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    // Goes through a signed type so that -1 passed as WPARAM arrives as -1, which the searches
    // take as "from the top".
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
    case LB_ADDSTRING:
    case CB_ADDSTRING: return list.Add(reinterpret_cast<const char*>(lParam), sorted);
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: return list.Insert(index, reinterpret_cast<const char*>(lParam));
    case LB_DELETESTRING:
    case CB_DELETESTRING: return list.Delete(index);
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        list.items.clear();
        list.selected = -1;
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT: return list.Count();
    case LB_GETCURSEL:
    case CB_GETCURSEL: return list.selected;
    case LB_SETCURSEL:
    // An index outside the list, -1 included, clears the selection and still answers LB_ERR.
    case CB_SETCURSEL: list.selected = list.Valid(index) ? index : -1; return list.Valid(index) ? index : LB_ERR;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        if (!list.Valid(index))
            return LB_ERR;
        // The caller's buffer must hold the text and its terminating zero, as no size is passed.
        // With a null buffer only the length is answered.
        if (lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), list.items[static_cast<size_t>(index)].text.c_str(),
                        list.items[static_cast<size_t>(index)].text.size() + 1);
        return static_cast<LRESULT>(list.items[static_cast<size_t>(index)].text.size());
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
        return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETITEMDATA:
    case CB_GETITEMDATA: return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (!list.Valid(index))
            return LB_ERR;
        list.items[static_cast<size_t>(index)].data = static_cast<UINT_PTR>(lParam);
        return TRUE;
    case LB_FINDSTRING:
    case CB_FINDSTRING: return list.Find(index, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT: return list.Find(index, reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        const int found = list.Find(index, reinterpret_cast<const char*>(lParam), false);
        // Without a match the old selection stays and -1 is answered.
        if (found >= 0)
            list.selected = found;
        return found;
    }
    default: *handled = false; return 0;
    }
}

// --- List box --------------------------------------------------------------------------------

int Border(HWND hwnd) { return (GetWindowStyle(hwnd) & WS_BORDER) ? 2 : 0; }
int ItemHeight(HWND hwnd) { return FontHeight(Lists()[hwnd].font); }

// Counts whole rows only, and at least one. A client height of 81 with a border of 2 and rows of
// 13 gives (81 - 4) / 13 = 5.
int VisibleItems(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom - 2 * Border(hwnd)) / ItemHeight(hwnd));
}

// The bar is drawn inside the client area and only when the items do not all fit, so painting,
// item rectangles and mouse handling must each ask here first.
bool HasScrollBar(HWND hwnd) { return (GetWindowStyle(hwnd) & WS_VSCROLL) && Lists()[hwnd].list.Count() > VisibleItems(hwnd); }

void ClampTop(HWND hwnd) {
    ListState& s = Lists()[hwnd];
    // The last full page is the furthest scroll: 20 items with 5 visible let top run from 0 to 15.
    // When everything fits, top is 0.
    s.top = std::clamp(s.top, 0, std::max(0, s.list.Count() - VisibleItems(hwnd)));
}

// Scrolls only as far as needed. With 5 rows visible from item 0, showing item 9 sets top to 9 - 5
// + 1 = 5, so it becomes the last row. A negative index changes nothing.
void ShowItem(HWND hwnd, int index) {
    ListState& s = Lists()[hwnd];
    if (index < 0)
        return;
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + VisibleItems(hwnd))
        s.top = index - VisibleItems(hwnd) + 1;
    ClampTop(hwnd);
}

// Gives the strip at the right edge whether or not a bar is shown; callers check HasScrollBar.
RECT ScrollArea(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    const int b = Border(hwnd);
    return {r.right - b - kScrollWidth, r.top + b, r.right - b, r.bottom - b};
}

void PaintList(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ListState& s = Lists()[hwnd];
    ClampTop(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd);
    Fill(dc, r, GetSysColor(COLOR_WINDOW));
    const int b = Border(hwnd);
    if (b)
        SunkenBorder(dc, r);
    const bool scroll = HasScrollBar(hwnd);
    const int right = r.right - b - (scroll ? kScrollWidth : 0);
    const int h = ItemHeight(hwnd);
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // A dropped list does not take the focus, so the focus of its combo box counts as its own.
    const bool focused = GetFocus() == hwnd || (s.combo && GetFocus() == s.combo);
    for (int i = s.top, row = 0; i < s.list.Count() && row < VisibleItems(hwnd); ++i, ++row) {
        RECT item = {b, b + row * h, right, b + (row + 1) * h};
        const bool selected = i == s.list.selected;
        if (selected)
            Fill(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled   ? GetSysColor(COLOR_GRAYTEXT)
                         : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : GetSysColor(COLOR_WINDOWTEXT));
        RECT text = {item.left + 2, item.top, item.right, item.bottom};
        DrawText(dc, s.list.items[static_cast<size_t>(i)].text.c_str(), -1, &text,
                 DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && focused)
            FocusRect(dc, item);
    }
    if (old)
        SelectObject(dc, old);
    if (scroll) {
        const RECT area = ScrollArea(hwnd);
        // The track: a fine check of face and highlight.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                SetPixel(dc, x, y, (x + y) % 2 ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
        ArrowButton(dc, {area.left, area.top, area.right, area.top + kScrollWidth}, 2, false, enabled);
        ArrowButton(dc, {area.left, area.bottom - kScrollWidth, area.right, area.bottom}, 3, false, enabled);
        const int track = area.bottom - area.top - 2 * kScrollWidth;
        const int range = s.list.Count() - VisibleItems(hwnd);
        // The thumb's share of the track is the visible share of the items, but at least 8 pixels.
        // A track of 45 with 5 of 20 items visible gives 45 * 5 / 20 = 11; at top 5 of a range of
        // 15 it starts (45 - 11) * 5 / 15 = 11 below the arrow.
        const int thumb = std::max(8, track * VisibleItems(hwnd) / std::max(1, s.list.Count()));
        const int y = area.top + kScrollWidth + (range > 0 ? (track - thumb) * s.top / range : 0);
        RECT t = {area.left, y, area.right, y + thumb};
        Fill(dc, t, GetSysColor(COLOR_BTNFACE));
        Edge(dc, t, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        Edge(dc, Inset(t, 1), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    EndPaint(hwnd, &ps);
}

// List boxes without LBS_NOTIFY stay silent towards their parent.
void NotifyList(HWND hwnd, WORD code) {
    if (GetWindowStyle(hwnd) & LBS_NOTIFY)
        Notify(hwnd, code);
}

// The user moved the selection.
void UserSelect(HWND hwnd, int index) {
    ListState& s = Lists()[hwnd];
    if (!s.list.Valid(index))
        return;
    ShowItem(hwnd, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (index == s.list.selected)
        return;
    // Stored before the notification, so that a parent asking for LB_GETCURSEL in answer gets the
    // new item.
    s.list.selected = index;
    if (!s.combo)
        NotifyList(hwnd, LBN_SELCHANGE);
}

int ItemAt(HWND hwnd, int y) {
    const ListState& s = Lists()[hwnd];
    const int row = (y - Border(hwnd)) / ItemHeight(hwnd);
    // The test of y is needed besides the row: division rounds towards zero, so a point just above
    // the first row would otherwise count as row 0.
    if (y < Border(hwnd) || row >= VisibleItems(hwnd))
        return -1;
    const int i = s.top + row;
    return s.list.Valid(i) ? i : -1;
}

void ListKey(HWND hwnd, int key) {
    ListState& s = Lists()[hwnd];
    const int n = s.list.Count();
    if (n == 0)
        return;
    // One row less than a page, so that an item of the old page stays in view.
    const int page = std::max(1, VisibleItems(hwnd) - 1);
    const int at = s.list.selected;
    switch (key) {
    case VK_UP: UserSelect(hwnd, at < 0 ? 0 : std::max(0, at - 1)); break;
    case VK_DOWN: UserSelect(hwnd, at < 0 ? 0 : std::min(n - 1, at + 1)); break;
    case VK_HOME: UserSelect(hwnd, 0); break;
    case VK_END: UserSelect(hwnd, n - 1); break;
    case VK_PRIOR: UserSelect(hwnd, std::max(0, at - page)); break;
    // With nothing selected, paging down counts from item 0.
    case VK_NEXT: UserSelect(hwnd, std::min(n - 1, std::max(0, at) + page)); break;
    default: break;
    }
}

void Scroll(HWND hwnd, int by) {
    Lists()[hwnd].top += by;
    ClampTop(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState& s = Lists()[hwnd];
    bool handled = false;
    const LRESULT answer = ItemMessage(s.list, (GetWindowStyle(hwnd) & LBS_SORT) != 0, message, wParam, lParam, &handled);
    if (handled) {
        // A selection set by the program is scrolled into view as one made by the user is.
        if (message == LB_SETCURSEL || message == LB_SELECTSTRING)
            ShowItem(hwnd, s.list.selected);
        if (message == LB_RESETCONTENT)
            s.top = 0;
        // Needed after every item message, since a deletion can leave top beyond the last full
        // page.
        ClampTop(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return answer;
    }
    switch (message) {
    // The reference s is dead after this, so nothing may use it before returning.
    case WM_NCDESTROY: Lists().erase(hwnd); return 0;
    case WM_SETFONT: s.font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT: PaintList(hwnd); return 0;
    // PaintList fills the whole client area itself, so no separate erasing is wanted.
    case WM_ERASEBKGND: return TRUE;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyList(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyList(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: ListKey(hwnd, static_cast<int>(wParam)); return 0;
    case WM_CHAR: {
        const int ch = static_cast<int>(wParam & 0xFF);
        if (ch > ' ')
            UserSelect(hwnd, s.list.FindLetter(static_cast<char>(ch)));
        return 0;
    }
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
        // 0 is let through for an empty list, where no index is valid.
        if (!s.list.Valid(static_cast<int>(wParam)) && wParam != 0)
            return LB_ERR;
        s.top = static_cast<int>(wParam);
        ClampTop(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd);
    // The rectangle may lie outside the window when the item is scrolled away. With border 2, row
    // height 13 and top 5, item 7 runs from 2 + 2 * 13 = 28 to 41.
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        if (!s.list.Valid(i) || !lParam)
            return LB_ERR;
        RECT r;
        GetClientRect(hwnd, &r);
        const int b = Border(hwnd), h = ItemHeight(hwnd);
        *reinterpret_cast<RECT*>(lParam) = {b, b + (i - s.top) * h, r.right - b - (HasScrollBar(hwnd) ? kScrollWidth : 0),
                                            b + (i - s.top + 1) * h};
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s.combo) { // a dropped list: a press outside it closes it unchanged
            RECT r;
            GetClientRect(hwnd, &r);
            // With the capture held, presses anywhere arrive here in this window's coordinates.
            // The message makes CloseUp destroy this window and its state, so s must not be used
            // after it.
            if (p.x < 0 || p.y < 0 || p.x >= r.right || p.y >= r.bottom)
                SendMessage(s.combo, kComboChoose, static_cast<WPARAM>(-1), 0);
            return 0;
        }
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        if (HasScrollBar(hwnd) && p.x >= ScrollArea(hwnd).left) {
            const RECT area = ScrollArea(hwnd);
            if (p.y < area.top + kScrollWidth)
                Scroll(hwnd, -1);
            else if (p.y >= area.bottom - kScrollWidth)
                Scroll(hwnd, 1);
            else
                Scroll(hwnd, p.y < (area.top + area.bottom) / 2 ? -VisibleItems(hwnd) : VisibleItems(hwnd));
            return 0;
        }
        const int i = ItemAt(hwnd, p.y);
        if (i < 0)
            return 0;
        UserSelect(hwnd, i);
        // The first press has already selected the item; the second only adds LBN_DBLCLK.
        if (message == WM_LBUTTONDBLCLK)
            NotifyList(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.combo) { // the item under the mouse is the one a release takes
            const int i = ItemAt(hwnd, GET_Y_LPARAM(lParam));
            if (i >= 0 && i != s.list.selected) {
                s.list.selected = i;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.combo) {
            const int i = ItemAt(hwnd, GET_Y_LPARAM(lParam));
            RECT r;
            GetClientRect(hwnd, &r);
            const int x = GET_X_LPARAM(lParam);
            // ItemAt looks at y alone, so x is tested here. The release of the click that opened
            // the list falls above it, over the box, and gives -1, which keeps the list open.
            // After the send this window's state is gone.
            if (i >= 0 && x >= 0 && x < r.right)
                SendMessage(s.combo, kComboChoose, static_cast<WPARAM>(i), 0);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the drop is cancelled. The message is posted rather
        // than sent, so that the list is not destroyed while it is still handling this one.
        if (s.combo && s.capturedForCombo && reinterpret_cast<HWND>(lParam) != hwnd) {
            s.capturedForCombo = false;
            PostMessage(s.combo, kComboChoose, static_cast<WPARAM>(-1), 0);
        }
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// --- Combo box -------------------------------------------------------------------------------

int FieldHeight(const ComboState& s) { return FontHeight(s.font) + 6; }

void PaintCombo(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ComboState& s = Combos()[hwnd];
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    Fill(dc, r, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    SunkenBorder(dc, r);
    const RECT button = {r.right - 2 - kDropButton, 2, r.right - 2, r.bottom - 2};
    ArrowButton(dc, button, 3, s.dropped != nullptr, enabled);
    RECT field = {3, 3, button.left - 1, r.bottom - 3};
    // While the list is open the highlight is shown there, not in the field.
    if (focused && !s.dropped)
        Fill(dc, field, GetSysColor(COLOR_HIGHLIGHT));
    if (s.list.Valid(s.list.selected)) {
        HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled                ? GetSysColor(COLOR_GRAYTEXT)
                         : focused && !s.dropped ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                 : GetSysColor(COLOR_WINDOWTEXT));
        RECT text = {field.left + 2, field.top, field.right, field.bottom};
        DrawText(dc, s.list.items[static_cast<size_t>(s.list.selected)].text.c_str(), -1, &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old)
            SelectObject(dc, old);
    }
    if (focused && !s.dropped)
        FocusRect(dc, field);
    EndPaint(hwnd, &ps);
}

// Closes the list and settles the selection; `chosen` -1 cancels. If keys moved the selection from
// 2 to 4, Escape puts back 2 without a word, while Enter passes 4 and sends CBN_SELCHANGE.
// CBN_CLOSEUP comes before that notification.
void CloseUp(HWND hwnd, int chosen) {
    ComboState& s = Combos()[hwnd];
    if (!s.dropped)
        return;
    HWND list = s.dropped;
    // Cleared first, so that a call arriving while the list is being torn down finds nothing to
    // close.
    s.dropped = nullptr;
    // Must come before ReleaseCapture, or the list's WM_CAPTURECHANGED would post a cancel.
    Lists()[list].capturedForCombo = false;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_CLOSEUP);
    if (chosen >= 0 && s.list.Valid(chosen) && chosen != s.selectedBeforeDrop) {
        s.list.selected = chosen;
        Notify(hwnd, CBN_SELCHANGE);
    } else {
        s.list.selected = s.selectedBeforeDrop;
    }
}

void DropDown(HWND hwnd) {
    ComboState& s = Combos()[hwnd];
    if (s.dropped || !IsWindowEnabled(hwnd))
        return;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // Comes before the rows are counted and the items copied, because what the parent adds to the
    // box after the copy does not reach the dropped list.
    Notify(hwnd, CBN_DROPDOWN);
    RECT r;
    GetWindowRect(hwnd, &r);
    const int h = FontHeight(s.font);
    const int rows = std::clamp(s.list.Count(), 1, kMaxDropItems);
    // Takes the template's height less the box, up to eight rows, but never less than the counted
    // rows need. With rows of 13, 3 items, a template height of 100 and a box of 19 this is
    // max(43, min(81, 108)) = 81. The 4 is the list's two borders.
    const int height = std::max(rows * h + 4, std::min(s.dropHeight - (r.bottom - r.top), kMaxDropItems * h + 4));
    HWND list = CreateWindowEx(WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER | WS_VSCROLL, r.left, r.bottom,
                               r.right - r.left, height, GetParent(hwnd), 0, nullptr);
    if (!list)
        return;
    ListState& ls = Lists()[list];
    ls.font = s.font;
    ls.list = s.list;
    ls.combo = hwnd;
    s.dropped = list;
    s.selectedBeforeDrop = s.list.selected;
    ShowItem(list, s.list.selected);
    // Shown without activation, so that the focus and the keys stay with the combo box.
    ShowWindow(list, SW_SHOWNA);
    SetCapture(list);
    // Set only once the list has the capture; from here on losing it closes the list.
    ls.capturedForCombo = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The user moved the selection of the closed box (or of the dropped list, by keys).
void ComboSelect(HWND hwnd, int index) {
    ComboState& s = Combos()[hwnd];
    if (!s.list.Valid(index) || index == s.list.selected)
        return;
    // With the list open, the box and the list's copy move together and no CBN_SELCHANGE is sent;
    // CloseUp sends it once if the final choice differs from the one before the drop.
    if (s.dropped) {
        Lists()[s.dropped].list.selected = index;
        ShowItem(s.dropped, index);
        InvalidateRect(s.dropped, nullptr, TRUE);
        s.list.selected = index;
        return;
    }
    s.list.selected = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_SELCHANGE);
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState& s = Combos()[hwnd];
    bool handled = false;
    const LRESULT answer = ItemMessage(s.list, (GetWindowStyle(hwnd) & CBS_SORT) != 0, message, wParam, lParam, &handled);
    if (handled) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return answer == LB_ERR ? CB_ERR : answer;
    }
    switch (message) {
    case WM_CREATE: {
        RECT r;
        GetClientRect(hwnd, &r);
        // The client height is still the template's here. WM_SETFONT later cuts the box down to
        // one line, so it cannot be read afterwards.
        s.dropHeight = r.bottom;
        return 0;
    }
    case WM_NCDESTROY: {
        // Copied out because erasing the state makes s unusable.
        HWND dropped = s.dropped;
        Combos().erase(hwnd);
        if (dropped)
            DestroyWindow(dropped);
        return 0;
    }
    case WM_SETFONT: { // the box is one line of its font high
        s.font = reinterpret_cast<HFONT>(wParam);
        RECT r;
        GetClientRect(hwnd, &r);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER);
        return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT: PaintCombo(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    // While the list is open every key is claimed, so that Enter and Escape close the list instead
    // of pressing the dialog's default or cancel button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the box cancels an open list, and does so before the parent hears CBN_KILLFOCUS.
        CloseUp(hwnd, -1);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s.dropped)
            CloseUp(hwnd, -1);
        else
            DropDown(hwnd);
        return 0;
    case WM_KEYDOWN: {
        const int key = static_cast<int>(wParam);
        const int n = s.list.Count();
        // VK_F1 + 3 is F4. Like Alt+Down it opens the list, or closes it and keeps the current
        // selection.
        if (key == VK_F1 + 3 || (key == VK_DOWN && (GetKeyState(VK_MENU) & 0x8000))) {
            if (s.dropped)
                CloseUp(hwnd, s.list.selected);
            else
                DropDown(hwnd);
            return 0;
        }
        if (s.dropped && key == VK_RETURN) {
            CloseUp(hwnd, s.list.selected);
            return 0;
        }
        if (s.dropped && key == VK_ESCAPE) {
            CloseUp(hwnd, -1);
            return 0;
        }
        // Stands after the opening and closing keys, which must work for an empty box too.
        if (n == 0)
            return 0;
        const int at = s.list.selected;
        if (key == VK_UP || key == VK_LEFT)
            ComboSelect(hwnd, at < 0 ? 0 : std::max(0, at - 1));
        else if (key == VK_DOWN || key == VK_RIGHT)
            ComboSelect(hwnd, at < 0 ? 0 : std::min(n - 1, at + 1));
        else if (key == VK_HOME)
            ComboSelect(hwnd, 0);
        else if (key == VK_END)
            ComboSelect(hwnd, n - 1);
        return 0;
    }
    // Alt+Down normally arrives as a system key. Other system keys go on to the default handling,
    // which the menus depend on.
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_DOWN)) {
            if (s.dropped)
                CloseUp(hwnd, s.list.selected);
            else
                DropDown(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR: {
        const int ch = static_cast<int>(wParam & 0xFF);
        if (ch > ' ')
            ComboSelect(hwnd, s.list.FindLetter(static_cast<char>(ch)));
        return 0;
    }
    case kComboChoose: CloseUp(hwnd, static_cast<int>(static_cast<intptr_t>(wParam))); return 0;
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(hwnd);
        else
            CloseUp(hwnd, -1);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped != nullptr;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void Register(const char* name, WNDPROC proc, UINT style) {
    WNDCLASS wc;
    // A class already registered under the name is left in place, which also makes repeated calls
    // harmless.
    if (GetClassInfo(name, &wc))
        return;
    wc.style = style;
    wc.lpszClassName = name;
    wc.lpfnWndProc = std::move(proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

} // namespace

void RegisterListClasses() {
    // Only the plain list box asks for double clicks, which it reports as LBN_DBLCLK. In the other
    // two classes a quick second press arrives as an ordinary one.
    Register("ListBox", ListProc, CS_DBLCLKS);
    Register("ComboLBox", ListProc, 0);
    Register("ComboBox", ComboProc, 0);
}

// Forgets the state of every control without destroying windows. It must not run from inside one
// of the procedures, which hold references into these maps.
void ResetListControls() {
    Lists().clear();
    Combos().clear();
    gCapacity = kDefaultCapacity;
}

int SetListItemCapacity(int capacity) {
    const int previous = gCapacity;
    // A negative capacity counts as 0, with which every addition answers LB_ERRSPACE. The previous
    // value is returned so that a caller can restore it.
    gCapacity = std::max(0, capacity);
    return previous;
}

int ListItemCapacity() { return gCapacity; }

} // namespace platform
