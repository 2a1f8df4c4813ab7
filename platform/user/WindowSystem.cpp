// The window tree and the thread's message queue. Both live here because every queue decision
// (targeting input, WM_PAINT, filters by window) walks the tree.

#include "platform/user/Backend.h"
#include "platform/base/Clock.h"
#include "platform/user/Cursor.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Input.h"
#include "platform/user/SharedWindows.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Window {
    HWND handle = nullptr;
    std::string className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    WNDPROC proc;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // top first
    UINT_PTR id = 0;
    void* user = nullptr;
    std::vector<RECT> update;
    bool erase = false;
    bool destroying = false;
    bool iconic = false;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint32_t due;
    TIMERPROC callback;
};

struct LastClick {
    HWND hwnd = nullptr;
    UINT button = 0;
    uint32_t time = 0;
    POINT pt;
};

constexpr size_t kMaxUpdateRects = 32;
constexpr uintptr_t kDesktopHandle = 0x0F00;
constexpr uintptr_t kFirstHandle = 0x1000;
constexpr UINT_PTR kFirstThreadTimer = 0x7F00;

struct State {
    std::map<std::string, WNDCLASS> classes; // by lower-case name
    std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels; // top first
    uintptr_t nextHandle = kFirstHandle;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = kFirstThreadTimer;
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND lastActive = nullptr;
    bool appActive = false;
    uint8_t async[256] = {}; // 0x80 down, 0x01 pressed since last asked
    uint8_t sync[256] = {};  // 0x80 down, 0x01 toggled
    POINT cursorPos;
    DWORD lastTime = 0;
    POINT lastPt;
    LastClick lastClick;
    HCURSOR cursor = nullptr;
    int showCount = 0;
    std::string shownTitle;
    platform::InvalidateHook invalidateHook;
};

State& S() {
    static State state;
    return state;
}

// Posted messages may come from any thread.
std::mutex gPostMutex;
std::deque<MSG> gPosted;
const std::thread::id gMainThread = std::this_thread::get_id();

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Window* W(HWND h) {
    if (!h)
        return nullptr;
    auto& windows = S().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(h));
    return it == windows.end() ? nullptr : it->second.get();
}

bool IsChildWindow(const Window* w) { return (w->style & WS_CHILD) != 0; }

std::vector<HWND>& SiblingList(Window* w) {
    if (w->parent) {
        if (Window* p = W(w->parent))
            return p->children;
    }
    return S().topLevels;
}

HWND TopLevelOf(HWND h) {
    Window* w = W(h);
    while (w && IsChildWindow(w) && W(w->parent))
        w = W(w->parent);
    return w ? w->handle : nullptr;
}

HWND RootOwnerOf(HWND h) {
    h = TopLevelOf(h);
    Window* w = W(h);
    while (w && W(w->owner))
        w = W(w->owner);
    return w ? w->handle : nullptr;
}

bool IsDescendant(HWND parent, HWND h) {
    Window* w = W(h);
    while (w && IsChildWindow(w)) {
        if (w->parent == parent)
            return true;
        w = W(w->parent);
    }
    return false;
}

bool InTree(HWND root, HWND h) { return h == root || IsDescendant(root, h); }

LRESULT CallProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(h);
    if (!w || !w->proc)
        return 0;
    WNDPROC proc = w->proc; // the procedure may replace itself or destroy the window meanwhile
    return proc(h, message, wParam, lParam);
}

void InsertInZOrder(std::vector<HWND>& list, HWND h, bool topmost) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    auto pos = list.begin();
    if (!topmost) {
        while (pos != list.end()) {
            Window* w = W(*pos);
            if (!w || !(w->exStyle & WS_EX_TOPMOST))
                break;
            ++pos;
        }
    }
    list.insert(pos, h);
}

POINT ScreenOrigin(Window* w) {
    POINT p{w->rect.left, w->rect.top};
    while (IsChildWindow(w)) {
        Window* parent = W(w->parent);
        if (!parent)
            break;
        p.x += parent->rect.left;
        p.y += parent->rect.top;
        w = parent;
    }
    return p;
}

bool VisibleChain(Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!IsChildWindow(w))
            return true;
        w = W(w->parent);
    }
    return false;
}

void AddUpdate(Window* w, const RECT& rect, bool erase) {
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT r;
    if (!IntersectRect(&r, &rect, &client))
        return;
    if (w->update.size() >= kMaxUpdateRects) {
        RECT box = w->update.front();
        for (const RECT& u : w->update)
            UnionRect(&box, &box, &u);
        w->update.assign(1, box);
    }
    bool covered = false;
    for (const RECT& u : w->update) {
        if (u.left <= r.left && u.top <= r.top && u.right >= r.right && u.bottom >= r.bottom) {
            covered = true;
            break;
        }
    }
    if (!covered)
        w->update.push_back(r);
    w->erase = w->erase || erase;
    HWND h = w->handle;
    if (S().invalidateHook)
        S().invalidateHook(h, r);
}

void InvalidateTree(HWND h, bool erase) {
    Window* w = W(h);
    if (!w)
        return;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    AddUpdate(w, all, erase);
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        InvalidateTree(c, erase);
}

// Invalidates what a window's old area uncovered: on its parent, or on the top-level windows below.
void ExposeArea(Window* w, RECT area /* in the coordinates of w->rect */) {
    if (IsChildWindow(w)) {
        if (Window* parent = W(w->parent))
            AddUpdate(parent, area, true);
        return;
    }
    std::vector<HWND> tops = S().topLevels;
    for (HWND t : tops) {
        Window* other = W(t);
        if (!other || other == w || !(other->style & WS_VISIBLE))
            continue;
        RECT r = area;
        OffsetRect(&r, -other->rect.left, -other->rect.top);
        AddUpdate(other, r, true);
    }
}

// The backend shows the title of the first unowned top-level window still there.
void UpdateMainTitle() {
    State& s = S();
    const Window* main = nullptr;
    for (HWND t : s.topLevels) {
        const Window* w = W(t);
        bool older = !main || reinterpret_cast<uintptr_t>(t) < reinterpret_cast<uintptr_t>(main->handle);
        if (w && !w->owner && !w->destroying && older)
            main = w;
    }
    std::string title = main ? main->title : std::string();
    if (title == s.shownTitle || !platform::HasBackend())
        return;
    s.shownTitle = title;
    platform::CurrentBackend().SetWindowTitle(title);
}

void KillTimersOf(HWND h) {
    auto& timers = S().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                 timers.end());
}

bool MessageMatches(const MSG& m, HWND filter, UINT fmin, UINT fmax) {
    if (filter && !InTree(filter, m.hwnd))
        return false;
    if (fmin == 0 && fmax == 0)
        return true;
    return m.message >= fmin && m.message <= fmax;
}

bool RangeIncludes(UINT message, UINT fmin, UINT fmax) {
    return (fmin == 0 && fmax == 0) || (message >= fmin && message <= fmax);
}

HWND FindWindowToPaint(const std::vector<HWND>& list, HWND filter) {
    for (HWND h : list) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (!w->update.empty() && (!filter || InTree(filter, h)))
            return h;
        if (HWND c = FindWindowToPaint(w->children, filter))
            return c;
    }
    return nullptr;
}

bool TimerMatches(const Timer& t, HWND filter) { return !filter || (t.hwnd && InTree(filter, t.hwnd)); }

WPARAM MouseKeyFlags() {
    const State& s = S();
    WPARAM flags = 0;
    if (s.async[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
    if (s.async[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
    if (s.async[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
    if (s.async[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
    if (s.async[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
    return flags;
}

// The deepest visible descendant of a top-level window under a screen point (children in Z
// order, topmost first); with skipDisabled a disabled child leaves the point to its parent.
Window* DeepestChildAt(Window* w, POINT pt, bool skipDisabled) {
    POINT local{pt.x - w->rect.left, pt.y - w->rect.top};
    for (bool descended = true; descended;) {
        descended = false;
        for (HWND c : w->children) {
            Window* child = W(c);
            if (child && (child->style & WS_VISIBLE) && !(skipDisabled && (child->style & WS_DISABLED)) &&
                PtInRect(child->rect, local)) {
                local.x -= child->rect.left;
                local.y -= child->rect.top;
                w = child;
                descended = true;
                break;
            }
        }
    }
    return w;
}

// The deepest visible window under the point that takes mouse input; a disabled child passes the
// mouse to its parent, a disabled top-level window swallows it (a modal box's owner).
HWND MouseTargetAt(POINT pt, bool* swallowed) {
    *swallowed = false;
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(w->rect, pt))
            continue;
        if (w->style & WS_DISABLED) {
            *swallowed = true;
            return nullptr;
        }
        return DeepestChildAt(w, pt, /*skipDisabled=*/true)->handle;
    }
    return nullptr;
}

void QueueInput(const MSG& m) {
    auto& input = S().input;
    if (m.message == WM_MOUSEMOVE && !input.empty()) {
        MSG& last = input.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd && last.wParam == m.wParam) {
            last = m; // only the newest position of a run of moves matters
            return;
        }
    }
    input.push_back(m);
}

MSG MakeMouseMessage(HWND target, UINT message, POINT screenPt) {
    MSG m;
    m.hwnd = target;
    m.message = message;
    m.wParam = MouseKeyFlags();
    POINT client = screenPt;
    ScreenToClient(target, &client);
    m.lParam = MAKELPARAM(client.x, client.y);
    m.time = timeGetTime();
    m.pt = screenPt;
    return m;
}

void NoteRetrieved(const MSG& m) {
    State& s = S();
    s.lastTime = m.time;
    s.lastPt = m.pt;
    auto press = [&](int vk, bool down) {
        if (down) {
            s.sync[vk] = static_cast<uint8_t>(0x80 | ((s.sync[vk] & 1) ^ 1));
        } else {
            s.sync[vk] &= 0x01;
        }
    };
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: press(static_cast<int>(m.wParam & 0xFF), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: press(static_cast<int>(m.wParam & 0xFF), false); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
    default: break;
    }
}

uint32_t TimeToNextTimer(HWND filter) {
    uint32_t now = timeGetTime();
    uint32_t best = platform::kWaitForever;
    for (const Timer& t : S().timers) {
        if (!TimerMatches(t, filter))
            continue;
        int32_t left = static_cast<int32_t>(t.due - now);
        uint32_t wait = left <= 0 ? 0 : static_cast<uint32_t>(left);
        best = std::min(best, wait);
    }
    return best;
}

void ActivateAnotherThan(HWND leaving) {
    Window* w = W(leaving);
    HWND candidate = nullptr;
    if (w && w->owner) {
        Window* o = W(w->owner);
        if (o && !o->destroying && (o->style & WS_VISIBLE))
            candidate = o->handle;
    }
    if (!candidate) {
        for (HWND t : S().topLevels) {
            Window* other = W(t);
            if (other && t != leaving && !other->destroying && (other->style & WS_VISIBLE) &&
                !(other->style & WS_DISABLED) && RootOwnerOf(t) != leaving) {
                candidate = t;
                break;
            }
        }
    }
    if (candidate) {
        SetActiveWindow(candidate);
    } else {
        State& s = S();
        s.active = nullptr;
        SendMessage(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
        if (s.focus && InTree(leaving, TopLevelOf(s.focus)))
            SetFocus(nullptr);
    }
}

void DestroyTree(HWND h) {
    Window* w = W(h);
    if (!w)
        return;
    CallProc(h, WM_DESTROY, 0, 0);
    w = W(h);
    if (!w)
        return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (Window* child = W(c)) {
            child->destroying = true;
            DestroyTree(c);
        }
    }
    CallProc(h, WM_NCDESTROY, 0, 0);
    w = W(h);
    if (!w)
        return;
    State& s = S();
    std::vector<HWND>& siblings = SiblingList(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    KillTimersOf(h);
    if (s.capture == h) s.capture = nullptr;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    if (s.lastActive == h) s.lastActive = nullptr;
    if (s.lastClick.hwnd == h) s.lastClick = LastClick{};
    s.windows.erase(reinterpret_cast<uintptr_t>(h));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || wc->lpszClassName.empty())
        return 0;
    auto& classes = S().classes;
    std::string key = Lower(wc->lpszClassName);
    if (classes.count(key))
        return 0;
    classes[key] = *wc;
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL GetClassInfo(const char* className, WNDCLASS* out) {
    if (!className)
        return FALSE;
    auto& classes = S().classes;
    auto it = classes.find(Lower(className));
    if (it == classes.end())
        return FALSE;
    if (out)
        *out = it->second;
    return TRUE;
}

BOOL UnregisterClass(const char* className) {
    return className && S().classes.erase(Lower(className)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR id, void* createParams) {
    State& s = S();
    WNDCLASS wc;
    if (!GetClassInfo(className, &wc))
        return nullptr;
    Window* parentWindow = W(parent);
    if ((style & WS_CHILD) && !parentWindow)
        return nullptr;
    if (parent && !parentWindow)
        return nullptr;

    auto window = std::make_unique<Window>();
    HWND h = reinterpret_cast<HWND>(s.nextHandle++);
    window->handle = h;
    window->className = wc.lpszClassName;
    window->classStyle = wc.style;
    window->classCursor = wc.hCursor;
    window->proc = wc.lpfnWndProc;
    window->title = title ? title : "";
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    window->id = id;
    if (style & WS_CHILD) {
        window->parent = parent;
    } else if (parent) {
        window->owner = TopLevelOf(parent);
    }
    Window* raw = window.get();
    s.windows.emplace(reinterpret_cast<uintptr_t>(h), std::move(window));
    InsertInZOrder(SiblingList(raw), h, (exStyle & WS_EX_TOPMOST) != 0);

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parent;
    cs.id = id;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.lpszName = title ? title : "";
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    if (IsWindow(h) && CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    Window* w = W(h);
    if (!w)
        return nullptr;
    SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    if ((w = W(h)))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (IsWindow(h) && (style & WS_VISIBLE))
        ShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    if (!(style & WS_CHILD)) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return IsWindow(h) ? h : nullptr;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, UINT_PTR id, void* createParams) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, id, createParams);
}

BOOL DestroyWindow(HWND h) {
    Window* w = W(h);
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    const bool topLevel = !IsChildWindow(w);
    State& s = S();

    // Owned windows go first, as with the system.
    std::vector<HWND> owned;
    for (HWND t : s.topLevels)
        if (Window* o = W(t); o && o->owner == h)
            owned.push_back(t);
    for (HWND o : owned)
        DestroyWindow(o);

    if ((w = W(h)) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        ExposeArea(w, w->rect);
    }
    if (s.active == h)
        ActivateAnotherThan(h);
    if (s.focus && InTree(h, s.focus))
        SetFocus(nullptr);
    if (s.capture && InTree(h, s.capture))
        ReleaseCapture();
    DestroyTree(h);
    if (topLevel) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return TRUE;
}

BOOL IsWindow(HWND h) {
    if (platform::IsForeignWindow(h))
        return platform::ForeignWindowAlive(h) ? TRUE : FALSE;
    return W(h) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Procedures and data

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(h);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_PAINT: ValidateRect(h, nullptr); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR:
        if (IsChildWindow(w) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if ((w = W(h)) && LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && w->classCursor) {
            SetCursor(w->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (IsChildWindow(w) && w->parent) {
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return 1; // activate
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_DISABLED)) {
            HWND focus = GetFocus();
            if (!focus || TopLevelOf(focus) != h)
                SetFocus(h);
        }
        return 0;
    default: return 0;
    }
}

WNDPROC SetWindowProc(HWND h, WNDPROC proc) {
    Window* w = W(h);
    if (!w)
        return {};
    WNDPROC old = std::move(w->proc);
    w->proc = std::move(proc);
    return old;
}

WNDPROC GetWindowProc(HWND h) {
    Window* w = W(h);
    return w ? w->proc : WNDPROC{};
}

void* SetWindowUserData(HWND h, void* data) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    void* old = w->user;
    w->user = data;
    return old;
}

void* GetWindowUserData(HWND h) {
    Window* w = W(h);
    return w ? w->user : nullptr;
}

DWORD GetWindowStyle(HWND h) {
    Window* w = W(h);
    return w ? w->style : 0;
}

DWORD GetWindowExStyle(HWND h) {
    Window* w = W(h);
    return w ? w->exStyle : 0;
}

DWORD SetWindowStyle(HWND h, DWORD style) {
    Window* w = W(h);
    if (!w)
        return 0;
    constexpr DWORD kFixed = WS_VISIBLE | WS_DISABLED | WS_CHILD;
    DWORD old = w->style;
    w->style = (old & kFixed) | (style & ~kFixed);
    return old;
}

UINT_PTR GetDlgCtrlID(HWND h) {
    Window* w = W(h);
    return w && IsChildWindow(w) ? w->id : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* p = W(parent);
    if (!p)
        return nullptr;
    for (HWND c : p->children)
        if (Window* w = W(c); w && w->id == static_cast<UINT_PTR>(id))
            return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Tree

HWND GetParent(HWND h) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    return IsChildWindow(w) ? w->parent : w->owner;
}

HWND GetWindow(HWND h, UINT relation) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return IsChildWindow(w) ? nullptr : w->owner;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    const std::vector<HWND>& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), h);
    switch (relation) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND parent) {
    if (!parent || reinterpret_cast<uintptr_t>(parent) == kDesktopHandle)
        return S().topLevels.empty() ? nullptr : S().topLevels.front();
    Window* w = W(parent);
    return w && !w->children.empty() ? w->children.front() : nullptr;
}

BOOL IsChild(HWND parent, HWND h) { return W(parent) && IsDescendant(parent, h) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(kDesktopHandle); }

BOOL EnumWindows(const std::function<BOOL(HWND)>& fn) {
    std::vector<HWND> tops = S().topLevels;
    for (HWND t : tops)
        if (IsWindow(t) && !fn(t))
            return FALSE;
    return TRUE;
}

namespace {
bool EnumTree(HWND parent, const std::function<BOOL(HWND)>& fn) {
    Window* w = W(parent);
    if (!w)
        return true;
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (!IsWindow(c))
            continue;
        if (!fn(c) || !EnumTree(c, fn))
            return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, const std::function<BOOL(HWND)>& fn) { return EnumTree(parent, fn) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------------------------
// Text

BOOL SetWindowText(HWND h, const char* text) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    w->title = text ? text : "";
    if (!IsChildWindow(w)) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return TRUE;
}

int GetWindowText(HWND h, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    std::string text = GetWindowTextString(h);
    int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

std::string GetWindowTextString(HWND h) {
    Window* w = W(h);
    return w ? w->title : std::string();
}

int GetClassName(HWND h, char* buffer, int size) {
    Window* w = W(h);
    if (!w || !buffer || size <= 0)
        return 0;
    int n = std::min<int>(static_cast<int>(w->className.size()), size - 1);
    std::memcpy(buffer, w->className.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

HWND FindWindow(const char* className, const char* title) {
    std::string cls = className ? Lower(className) : std::string();
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        if (!w || w->destroying)
            continue;
        if (!cls.empty() && Lower(w->className) != cls)
            continue;
        if (title && *title && w->title != title)
            continue;
        return t;
    }
    return platform::FindForeignWindow(className, title);
}

// ---------------------------------------------------------------------------------------------
// Visibility and state

BOOL ShowWindow(HWND h, int command) {
    if (platform::IsForeignWindow(h))
        return command != SW_HIDE && platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    Window* w = W(h);
    if (!w)
        return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
        w->iconic = true;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED)
        w->iconic = false;
    if (show != was) {
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = W(h)))
            return was ? TRUE : FALSE;
        if (show)
            InvalidateTree(h, true);
        else
            ExposeArea(w, w->rect);
    }
    if (!(w = W(h)))
        return was ? TRUE : FALSE;
    bool activating = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                      command == SW_SHOWMAXIMIZED;
    if (show && activating && !IsChildWindow(w) && !(w->style & WS_DISABLED))
        SetActiveWindow(h);
    else if (!show && !IsChildWindow(w) && S().active == h)
        ActivateAnotherThan(h);
    else if (!show && S().focus && InTree(h, S().focus))
        SetFocus(nullptr);
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND h) { return VisibleChain(W(h)) ? TRUE : FALSE; }

BOOL IsIconic(HWND h) {
    Window* w = W(h);
    return w && w->iconic ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (S().focus && InTree(h, S().focus))
            SetFocus(nullptr);
        if (S().capture && InTree(h, S().capture))
            ReleaseCapture();
    }
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = W(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND h, RECT* out) {
    if (!out)
        return FALSE;
    if (reinterpret_cast<uintptr_t>(h) == kDesktopHandle) {
        *out = RECT{0, 0, 640, 480};
        return TRUE;
    }
    Window* w = W(h);
    if (!w)
        return FALSE;
    POINT o = ScreenOrigin(w);
    *out = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* out) {
    RECT r;
    if (!out || !GetWindowRect(h, &r))
        return FALSE;
    *out = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt) {
    RECT r;
    if (!pt || !GetWindowRect(h, &r))
        return FALSE;
    pt->x += r.left;
    pt->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
    RECT r;
    if (!pt || !GetWindowRect(h, &r))
        return FALSE;
    pt->x -= r.left;
    pt->y -= r.top;
    return TRUE;
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    WINDOWPOS pos;
    pos.hwnd = h;
    pos.hwndInsertAfter = insertAfter;
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, width);
    pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, height);
    pos.flags = flags;
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = W(h)))
        return FALSE;
    flags = pos.flags;

    RECT old = w->rect;
    RECT now{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    w->rect = now;

    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingList(w);
        if (pos.hwndInsertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            InsertInZOrder(list, h, true);
        } else if (pos.hwndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            InsertInZOrder(list, h, false);
        } else if (pos.hwndInsertAfter == HWND_TOP) {
            InsertInZOrder(list, h, (w->exStyle & WS_EX_TOPMOST) != 0);
        } else if (pos.hwndInsertAfter == HWND_BOTTOM) {
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
            list.push_back(h);
        } else if (pos.hwndInsertAfter != h) {
            auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
            if (it != list.end()) {
                list.erase(std::remove(list.begin(), list.end(), h), list.end());
                it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
                list.insert(it + 1, h);
            }
        }
    }
    if (!(flags & SWP_NOREDRAW) && (moved || sized || !(flags & SWP_NOZORDER)) && (w->style & WS_VISIBLE)) {
        ExposeArea(w, old);
        InvalidateTree(h, true);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    if ((w = W(h)) && !(flags & SWP_NOACTIVATE) && !IsChildWindow(w) && (w->style & WS_VISIBLE) &&
        !(flags & SWP_HIDEWINDOW))
        SetActiveWindow(h);
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (moved && (w = W(h)))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (sized && (w = W(h)))
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND h) {
    if (platform::IsForeignWindow(h))
        return platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WindowFromPoint(POINT pt) {
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(w->rect, pt))
            continue;
        return DeepestChildAt(w, pt, /*skipDisabled=*/false)->handle;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Activation

HWND SetActiveWindow(HWND h) {
    State& s = S();
    HWND previous = s.active;
    HWND top = TopLevelOf(h);
    if (!top || top == s.active)
        return previous;
    if (!s.appActive) {
        s.appActive = true;
        std::vector<HWND> tops = s.topLevels;
        for (HWND t : tops)
            SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
    }
    s.active = top;
    s.lastActive = top;
    if (IsWindow(previous))
        SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    if (IsWindow(top) && s.active == top)
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND GetActiveWindow() { return S().active; }

BOOL SetForegroundWindow(HWND h) {
    if (platform::IsForeignWindow(h))
        return platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    HWND top = TopLevelOf(h);
    if (!top)
        return FALSE;
    BringWindowToTop(top);
    SetActiveWindow(top);
    return TRUE;
}

HWND GetForegroundWindow() { return S().appActive ? S().active : nullptr; }

// ---------------------------------------------------------------------------------------------
// Update area

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    AddUpdate(w, rect ? *rect : all, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update.clear();
        w->erase = false;
        return TRUE;
    }
    // Rectangles entirely inside the validated one go; others stay whole (a safe over-estimate).
    auto inside = [&](const RECT& u) {
        return u.left >= rect->left && u.top >= rect->top && u.right <= rect->right && u.bottom <= rect->bottom;
    };
    w->update.erase(std::remove_if(w->update.begin(), w->update.end(), inside), w->update.end());
    if (w->update.empty())
        w->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* out, BOOL /*erase*/) {
    Window* w = W(h);
    RECT box{};
    if (w)
        for (const RECT& u : w->update)
            UnionRect(&box, &box, &u);
    if (out)
        *out = box;
    return IsRectEmpty(box) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND h) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    if (!w->update.empty() && VisibleChain(w))
        SendMessage(h, WM_PAINT, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Cursor

namespace {
constexpr UINT kFirstSystemCursor = 32512;
constexpr UINT kLastSystemCursor = 32700;

void ShowCursorShape() {
    if (!platform::HasBackend())
        return;
    State& s = S();
    const platform::CursorImage* image = s.showCount >= 0 ? platform::CursorImageOf(s.cursor) : nullptr;
    if (image)
        platform::CurrentBackend().SetCursorImage(*image);
    else
        platform::CurrentBackend().SetCursorShape(s.showCount >= 0 ? platform::CursorId(s.cursor) : 0);
}
} // namespace

HCURSOR LoadCursor(void* instance, UINT cursorId) {
    if (!instance && cursorId >= kFirstSystemCursor && cursorId <= kLastSystemCursor)
        return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursorId));
    if (instance || cursorId < 32001)
        return platform::CursorResource(cursorId);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    if (old != cursor)
        ShowCursorShape();
    return old;
}

HCURSOR GetCursor() { return S().cursor; }

int ShowCursor(BOOL show) {
    State& s = S();
    bool wasShown = s.showCount >= 0;
    s.showCount += show ? 1 : -1;
    if (wasShown != (s.showCount >= 0))
        ShowCursorShape();
    return s.showCount;
}

// ---------------------------------------------------------------------------------------------
// Queue

BOOL PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    bool mainThread = std::this_thread::get_id() == gMainThread;
    if (h && mainThread && !IsWindow(h))
        return FALSE;
    MSG m;
    m.hwnd = h;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    m.pt = mainThread ? S().cursorPos : POINT{};
    {
        std::lock_guard<std::mutex> lock(gPostMutex);
        gPosted.push_back(m);
    }
    if (!mainThread && platform::HasBackend())
        platform::CurrentBackend().Wake();
    return TRUE;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) { return CallProc(h, message, wParam, lParam); }

void PostQuitMessage(int exitCode) {
    S().quit = true;
    S().quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND filter, UINT fmin, UINT fmax, UINT removeFlags) {
    platform::CurrentBackend().PumpEvents();
    if (HWND raise = platform::TakeRaiseRequest()) {
        // Another copy of a program asked for this window to come to the front.
        platform::CurrentBackend().RaiseWindow();
        ShowWindow(raise, SW_RESTORE);
        SetForegroundWindow(raise);
    }
    State& s = S();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (filter && !IsWindow(filter))
        return FALSE; // nothing can belong to a window that is gone
    MSG found;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(gPostMutex);
        for (auto it = gPosted.begin(); it != gPosted.end();) {
            if (it->hwnd && !IsWindow(it->hwnd)) {
                it = gPosted.erase(it); // its window is gone
                continue;
            }
            if (MessageMatches(*it, filter, fmin, fmax)) {
                found = *it;
                have = true;
                if (remove)
                    gPosted.erase(it);
                break;
            }
            ++it;
        }
    }
    if (!have) {
        for (auto it = s.input.begin(); it != s.input.end();) {
            if (!IsWindow(it->hwnd)) {
                it = s.input.erase(it);
                continue;
            }
            if (MessageMatches(*it, filter, fmin, fmax)) {
                found = *it;
                have = true;
                if (remove)
                    s.input.erase(it);
                break;
            }
            ++it;
        }
        if (have && remove) {
            NoteRetrieved(found);
            bool mouse = found.message >= WM_MOUSEFIRST && found.message <= WM_MOUSELAST;
            if (mouse && !s.capture)
                SendMessage(found.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(found.hwnd),
                            MAKELPARAM(HTCLIENT, static_cast<int>(found.message)));
            *msg = found;
            return TRUE;
        }
    }
    if (!have && s.quit) {
        bool postedEmpty;
        {
            std::lock_guard<std::mutex> lock(gPostMutex);
            postedEmpty = gPosted.empty();
        }
        if (postedEmpty) {
            found = MSG{};
            found.message = WM_QUIT;
            found.wParam = static_cast<WPARAM>(s.quitCode);
            found.time = timeGetTime();
            found.pt = s.cursorPos;
            have = true;
            if (remove)
                s.quit = false;
        }
    }
    if (!have && RangeIncludes(WM_PAINT, fmin, fmax)) {
        if (HWND p = FindWindowToPaint(s.topLevels, filter)) {
            found = MSG{};
            found.hwnd = p;
            found.message = WM_PAINT;
            found.time = timeGetTime();
            found.pt = s.cursorPos;
            have = true;
        }
    }
    if (!have && RangeIncludes(WM_TIMER, fmin, fmax)) {
        uint32_t now = timeGetTime();
        Timer* best = nullptr;
        for (Timer& t : s.timers) {
            if (!TimerMatches(t, filter) || !platform::TimeReached(now, t.due))
                continue;
            if (!best || static_cast<int32_t>(t.due - best->due) < 0)
                best = &t;
        }
        if (best) {
            found = MSG{};
            found.hwnd = best->hwnd;
            found.message = WM_TIMER;
            found.wParam = best->id;
            found.lParam = reinterpret_cast<LPARAM>(best->callback);
            found.time = now;
            found.pt = s.cursorPos;
            have = true;
            if (remove)
                best->due = now + best->period;
        }
    }
    if (!have)
        return FALSE;
    if (remove) {
        s.lastTime = found.time;
        s.lastPt = found.pt;
    }
    *msg = found;
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND filter, UINT fmin, UINT fmax) {
    for (;;) {
        if (PeekMessage(msg, filter, fmin, fmax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        platform::CurrentBackend().WaitEvents(TimeToNextTimer(filter));
    }
}

BOOL WaitMessage() {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
        return TRUE;
    platform::CurrentBackend().WaitEvents(TimeToNextTimer(nullptr));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
        for (const Timer& t : S().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.callback == callback) {
                callback(msg->hwnd, WM_TIMER, msg->wParam, timeGetTime());
                return 0;
            }
        }
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN))
        return FALSE;
    int vk = static_cast<int>(msg->wParam & 0xFF);
    const State& s = S();
    bool shift = (s.sync[VK_SHIFT] & 0x80) != 0;
    bool caps = (s.sync[VK_CAPITAL] & 0x01) != 0;
    int ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = (shift != caps) ? vk : vk - 'A' + 'a';
    else if (vk >= '0' && vk <= '9' && !shift)
        ch = vk;
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        ch = '0' + (vk - VK_NUMPAD0);
    else if (vk == VK_SPACE)
        ch = ' ';
    else if (vk == VK_RETURN)
        ch = '\r';
    else if (vk == VK_BACK)
        ch = '\b';
    else if (vk == VK_ESCAPE)
        ch = 0x1B;
    else if (vk == VK_TAB)
        ch = '\t';
    if (!ch)
        return FALSE;
    MSG m = *msg;
    m.message = WM_CHAR;
    m.wParam = static_cast<WPARAM>(ch);
    std::lock_guard<std::mutex> lock(gPostMutex);
    gPosted.push_front(m);
    return TRUE;
}

DWORD GetMessageTime() { return S().lastTime; }
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELPARAM(S().lastPt.x, S().lastPt.y)); }

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT periodMs, TIMERPROC callback) {
    State& s = S();
    if (h && !IsWindow(h))
        return 0;
    if (!h)
        id = s.nextThreadTimer++;
    UINT period = std::max<UINT>(periodMs, 1);
    uint32_t due = timeGetTime() + period;
    for (Timer& t : s.timers) {
        if (t.hwnd == h && t.id == id) {
            t.period = period;
            t.due = due;
            t.callback = callback;
            return id;
        }
    }
    s.timers.push_back(Timer{h, id, period, due, callback});
    return id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Capture, focus, keys, mouse

HWND SetCapture(HWND h) {
    State& s = S();
    HWND old = s.capture;
    if (!IsWindow(h))
        return old;
    s.capture = h;
    if (old && old != h && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return old;
}

BOOL ReleaseCapture() {
    State& s = S();
    HWND old = s.capture;
    s.capture = nullptr;
    if (old && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return S().capture; }

HWND SetFocus(HWND h) {
    State& s = S();
    HWND previous = s.focus;
    if (h && !IsWindow(h))
        return nullptr;
    if (h == previous)
        return previous;
    if (h) {
        HWND top = TopLevelOf(h);
        if (top != s.active)
            SetActiveWindow(top); // may move the focus itself
    }
    HWND old = s.focus;
    if (old == h)
        return previous;
    s.focus = h;
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (h && s.focus == h && IsWindow(h))
        SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus() { return S().focus; }

int16_t GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    uint8_t& state = S().async[vk];
    int16_t result = static_cast<int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
    state &= 0x80;
    return result;
}

int16_t GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    uint8_t state = S().sync[vk];
    return static_cast<int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt)
        return FALSE;
    *pt = S().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    S().cursorPos = POINT{x, y};
    if (platform::HasBackend())
        platform::CurrentBackend().WarpMouse(x, y);
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    platform::CurrentBackend().Beep(type);
    return TRUE;
}

namespace platform {

// ---------------------------------------------------------------------------------------------
// Input from the backends

void InputMouseMove(int x, int y) {
    State& s = S();
    s.cursorPos = POINT{x, y};
    bool swallowed = false;
    HWND target = s.capture ? s.capture : MouseTargetAt(s.cursorPos, &swallowed);
    if (!target)
        return;
    QueueInput(MakeMouseMessage(target, WM_MOUSEMOVE, s.cursorPos));
}

void InputMouseButton(MouseButton button, bool down, int x, int y) {
    State& s = S();
    s.cursorPos = POINT{x, y};
    int vk = button == MouseButton::Left ? VK_LBUTTON : button == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
    if (down)
        s.async[vk] = 0x81;
    else
        s.async[vk] &= 0x01;
    UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    UINT message = down ? base : base + 1;
    bool swallowed = false;
    HWND target = s.capture ? s.capture : MouseTargetAt(s.cursorPos, &swallowed);
    if (!target) {
        if (swallowed && down)
            MessageBeep(0);
        return;
    }
    if (down && !s.capture) {
        HWND top = TopLevelOf(target);
        if (top != s.active) {
            LRESULT how = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                      MAKELPARAM(HTCLIENT, static_cast<int>(message)));
            if (how == 1 || how == 2)
                SetActiveWindow(top);
            if (how == 2 || how == 4 || !IsWindow(target))
                return; // the click only activated
        }
    }
    if (down) {
        Window* w = W(target);
        uint32_t now = timeGetTime();
        const LastClick& last = s.lastClick;
        bool dbl = w && (w->classStyle & CS_DBLCLKS) && last.hwnd == target && last.button == base &&
                   now - last.time <= kDoubleClickMs && std::abs(last.pt.x - x) <= 2 && std::abs(last.pt.y - y) <= 2;
        if (dbl) {
            message = base + 2;
            s.lastClick = LastClick{};
        } else {
            s.lastClick = LastClick{target, base, now, POINT{x, y}};
        }
    }
    QueueInput(MakeMouseMessage(target, message, s.cursorPos));
}

void InputKey(int vk, bool down) {
    if (vk <= 0 || vk > 255)
        return;
    State& s = S();
    bool wasDown = (s.async[vk] & 0x80) != 0;
    if (down)
        s.async[vk] = 0x81;
    else
        s.async[vk] &= 0x01;
    HWND target = s.focus ? s.focus : s.active;
    if (!target)
        return;
    bool sys = vk == VK_MENU || (s.async[VK_MENU] & 0x80);
    MSG m;
    m.hwnd = target;
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<WPARAM>(vk);
    uint32_t flags = 1; // repeat count
    if (down && wasDown)
        flags |= 0x40000000u;
    if (!down)
        flags |= 0xC0000000u;
    if (sys && vk != VK_MENU)
        flags |= 0x20000000u;
    m.lParam = static_cast<LPARAM>(static_cast<int32_t>(flags));
    m.time = timeGetTime();
    m.pt = s.cursorPos;
    QueueInput(m);
}

void InputAppActive(bool active) {
    State& s = S();
    if (active == s.appActive)
        return;
    if (active) {
        HWND target = IsWindow(s.lastActive) ? s.lastActive : nullptr;
        if (!target) {
            for (HWND t : s.topLevels)
                if (Window* w = W(t); w && (w->style & WS_VISIBLE)) {
                    target = t;
                    break;
                }
        }
        if (target) {
            SetActiveWindow(target);
        } else {
            s.appActive = true;
            std::vector<HWND> tops = s.topLevels;
            for (HWND t : tops)
                SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
        }
        return;
    }
    HWND old = s.active;
    s.active = nullptr;
    if (IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    s.appActive = false;
    std::vector<HWND> tops = s.topLevels;
    for (HWND t : tops)
        SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
    if (s.focus)
        SetFocus(nullptr);
    for (int vk = 0; vk < 256; ++vk)
        s.async[vk] &= 0x01; // keys released elsewhere never come back to us
}

void InputCloseRequest() {
    State& s = S();
    HWND target = s.active ? RootOwnerOf(s.active) : nullptr;
    if (!target) {
        for (HWND t : s.topLevels)
            if (Window* w = W(t); w && !w->owner) {
                target = t;
                break;
            }
    }
    if (target)
        PostMessage(target, WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Layer extras

std::vector<RECT> GetUpdateRects(HWND h) {
    Window* w = W(h);
    return w ? w->update : std::vector<RECT>{};
}

BOOL TakeUpdateArea(HWND h, RECT* paintRect, BOOL* erase, std::vector<RECT>* rects) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    RECT box{};
    for (const RECT& u : w->update)
        UnionRect(&box, &box, &u);
    if (paintRect)
        *paintRect = box;
    if (erase)
        *erase = w->erase ? TRUE : FALSE;
    if (rects)
        *rects = w->update;
    bool had = !w->update.empty();
    w->update.clear();
    w->erase = false;
    return had ? TRUE : FALSE;
}

InvalidateHook SetInvalidateHook(InvalidateHook hook) {
    InvalidateHook old = std::move(S().invalidateHook);
    S().invalidateHook = std::move(hook);
    return old;
}

uint32_t TimeToNextTimer(HWND filter) { return ::TimeToNextTimer(filter); }

UINT CursorId(HCURSOR cursor) {
    auto value = reinterpret_cast<uintptr_t>(cursor);
    return value >= kFirstSystemCursor && value <= kLastSystemCursor ? static_cast<UINT>(value) : 0;
}

void ResetWindowSystem() {
    State& s = S();
    uintptr_t nextHandle = s.nextHandle; // handles stay unique for the whole run
    s = State{};
    s.nextHandle = nextHandle;
    std::lock_guard<std::mutex> lock(gPostMutex);
    gPosted.clear();
}

} // namespace platform
