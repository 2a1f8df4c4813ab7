// The thread's message queue: posted messages (from any thread), input, WM_QUIT, and the WM_PAINT
// and WM_TIMER made when asked for.

#include "platform/user/WindowSystemInternal.h"

#include "platform/base/Clock.h"
#include "platform/user/Backend.h"

#include <mutex>
#include <thread>

using namespace platform::user;

namespace {

// Posted messages may come from any thread.
std::mutex gPostMutex;
// Guarded by gPostMutex. Input, timers and the quit request live in the shared State instead and
// are used here without a lock, so code that other threads can reach must stay with this queue.
std::deque<MSG> gPosted;
const std::thread::id gMainThread = std::this_thread::get_id();

// A filter window also admits messages for windows in its tree. A range of 0 to 0 means no limit;
// otherwise both ends are included.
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

// Depth first and parent before children, so a window paints before what lies inside it. A hidden
// window ends the search of its whole subtree, even if a child has something to update. The filter
// does not stop the descent, because the filter window may sit deeper down.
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

// Keeps the key state that GetKeyState reads as of the input retrieved last.
void NoteRetrieved(const MSG& m) {
    State& s = S();
    // Bit 0x80 is "held" and bit 0x01 flips at each press, which is how a lock key keeps its
    // state. From 0x00, press gives 0x81, release 0x01, the next press 0x80 and release 0x00.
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

} // namespace

namespace platform::user {

// Drops posted messages only; waiting input and a pending quit stay.
void ClearPostedMessages() {
    std::lock_guard<std::mutex> lock(gPostMutex);
    gPosted.clear();
}

} // namespace platform::user

// A null window is accepted. From another thread the handle is not checked here; PeekMessage
// discards the message later if its window is gone. Such a message also carries the point (0, 0),
// since the cursor position belongs to the main thread's state.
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
    // The main thread may be sleeping in GetMessage's WaitEvents and would not notice the new
    // message by itself.
    if (!mainThread && platform::HasBackend())
        platform::CurrentBackend().Wake();
    return TRUE;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) { return CallProc(h, message, wParam, lParam); }

// Sets a flag rather than queueing a message, so PeekMessage can hold WM_QUIT back until the
// posted messages are used up. A second call before then replaces the exit code.
void PostQuitMessage(int exitCode) {
    S().quit = true;
    S().quitCode = exitCode;
}

// Sources are tried in a fixed order: posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER. A later
// one is reached only when the earlier ones have no match. Without PM_REMOVE the found message
// stays where it is, though entries for destroyed windows are still erased on the way.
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
        // Key state and WM_SETCURSOR follow only a real removal, so peeking at the same input
        // twice does not flip a toggle bit. The message is already copied and erased and the post
        // lock released, because the window procedure may post or peek again.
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
    // WM_QUIT ignores the window filter and the range. Any posted message left, even one the
    // filter rejected, keeps it waiting.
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
    // Nothing is taken off a queue here: the window is found again at each call until its update
    // region is empty.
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
            // The signed difference keeps the order right when the 32-bit clock wraps: due
            // 0x00000005 against 0xFFFFFFF0 gives +21, so it counts as later.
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
            // Counted from now, not from the missed due time, so late ticks merge into one. With a
            // period of 50 and due at 1000, retrieval at 1120 gives one message and the next due
            // time 1170.
            if (remove)
                best->due = now + best->period;
        }
    }
    if (!have)
        return FALSE;
    *msg = found;
    return TRUE;
}

// The session end is looked at before each try, also after a wait. The wait is bounded by the next
// matching timer, since a timer message exists only once PeekMessage finds it due.
BOOL GetMessage(MSG* msg, HWND filter, UINT fmin, UINT fmax) {
    for (;;) {
        platform::RunRequestedSessionEnd();
        if (PeekMessage(msg, filter, fmin, fmax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        platform::CurrentBackend().WaitEvents(platform::TimeToNextTimer(filter));
    }
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    // The timer is looked up again because it may have been killed since its message was
    // retrieved; then the callback is not run. Timers without a window pass here too, ahead of the
    // null check below. Returning straight after the callback matters, as it may change the list
    // being walked.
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

namespace {

// The keys that type a character other than a letter: unshifted and shifted.
struct KeyCharacters {
    int vk;
    char plain;
    char shifted;
};
constexpr KeyCharacters kKeyCharacters[] = {
    {'0', '0', ')'},           {'1', '1', '!'},       {'2', '2', '@'},         {'3', '3', '#'},          {'4', '4', '$'},
    {'5', '5', '%'},           {'6', '6', '^'},       {'7', '7', '&'},         {'8', '8', '*'},          {'9', '9', '('},
    {VK_SPACE, ' ', ' '},      {VK_OEM_1, ';', ':'},  {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},  {VK_OEM_3, '`', '~'},    {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
};

} // namespace

// The layout is fixed. Letter keys carry capital codes, so 'C' (67) unshifted gives 67 - 65 + 97 =
// 99, 'c'. The number pad ignores shift, and 0 means the key types nothing.
char platform::CharacterOfKey(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<char>('0' + (vk - VK_NUMPAD0));
    for (const KeyCharacters& k : kKeyCharacters)
        if (k.vk == vk)
            return shift ? k.shifted : k.plain;
    return 0;
}

// The reverse lookup: '!' gives key '1' with shift. Digits resolve to the top row, not the number
// pad, and space to unshifted because plain is compared first. On false the outputs are left
// untouched.
bool platform::KeyOfCharacter(char ch, int* vk, bool* shift) {
    if (ch >= 'a' && ch <= 'z') {
        *vk = ch - 'a' + 'A';
        *shift = false;
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        *vk = ch;
        *shift = true;
        return true;
    }
    for (const KeyCharacters& k : kKeyCharacters) {
        if (k.plain == ch || k.shifted == ch) {
            *vk = k.vk;
            *shift = k.plain != ch;
            return true;
        }
    }
    return false;
}

// Uses the key state as of the last retrieved input, so it belongs right after the retrieval of
// this key.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN))
        return FALSE;
    int vk = static_cast<int>(msg->wParam & 0xFF);
    const State& s = S();
    bool shift = (s.sync[VK_SHIFT] & 0x80) != 0;
    // Caps Lock counts by its toggle bit and affects letters only; shift and Caps Lock together
    // cancel out to a small letter.
    bool caps = (s.sync[VK_CAPITAL] & 0x01) != 0;
    int ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = platform::CharacterOfKey(vk, shift != caps);
    else if (vk == VK_RETURN)
        ch = '\r';
    else if (vk == VK_BACK)
        ch = '\b';
    else if (vk == VK_ESCAPE)
        ch = 0x1B;
    else if (vk == VK_TAB)
        ch = '\t';
    else
        ch = static_cast<unsigned char>(platform::CharacterOfKey(vk, shift));
    if (!ch)
        return FALSE;
    MSG m = *msg;
    m.message = WM_CHAR;
    m.wParam = static_cast<WPARAM>(ch);
    std::lock_guard<std::mutex> lock(gPostMutex);
    // Put at the front so the character is retrieved before messages posted earlier and before the
    // next key.
    gPosted.push_front(m);
    return TRUE;
}
