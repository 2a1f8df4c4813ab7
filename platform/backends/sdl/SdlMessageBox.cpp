// The message box drawn over the last frame in the window's own colours, so it never disturbs the
// program's palette; it runs its own loop until a button is chosen.

#include "platform/backends/sdl/SdlBackendImpl.h"
#include "platform/base/TestChannel.h"
#include "platform/gdi/Screen.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cctype>

namespace platform::sdl {
namespace {

constexpr uint32_t kFace = 0xFFC0C0C0u;
constexpr uint32_t kShadow = 0xFF808080u;
constexpr uint32_t kLight = 0xFFFFFFFFu;
constexpr uint32_t kDark = 0xFF000000u;
constexpr uint32_t kTitle = 0xFF000080u;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMargin = 12;
constexpr int kTitleHeight = 18;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 380;

const char* ButtonLabel(int answer) {
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

void FillRect(Argb t, int x, int y, int w, int h, uint32_t colour) {
    for (int row = std::max(0, y); row < std::min(t.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(t.width, x + w); ++col)
            t.pixels[row * t.pitch + col] = colour;
}

// A raised (or, pressed, sunken) 3-D edge around (x, y, w, h).
void Edge(Argb t, int x, int y, int w, int h, bool sunken) {
    uint32_t topLeft = sunken ? kDark : kLight;
    uint32_t bottomRight = sunken ? kLight : kDark;
    FillRect(t, x, y, w, 1, topLeft);
    FillRect(t, x, y, 1, h, topLeft);
    FillRect(t, x, y + h - 1, w, 1, bottomRight);
    FillRect(t, x + w - 1, y, 1, h, bottomRight);
    FillRect(t, x + 1, y + h - 2, w - 2, 1, kShadow);
    FillRect(t, x + w - 2, y + 1, 1, h - 2, kShadow);
}

void Disc(Argb t, int cx, int cy, int radius, uint32_t colour) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                FillRect(t, cx + dx, cy + dy, 1, 1, colour);
}

struct Layout {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::string> lines;
    bool icon = false;
    int textX = 0, textY = 0;
    int buttonsY = 0;
    std::vector<SDL_Rect> buttons;
};

} // namespace

int SdlBackend::ShowMessageBox(HWND /*owner*/, const std::string& text, const std::string& caption, UINT flags) {
    int answers[3] = {};
    const int count = MessageBoxButtons(flags, answers);
    if (count == 0)
        return 0;
    BoxText body(14);
    BoxText title(13, true);

    Layout l;
    l.icon = (flags & MB_ICONMASK) != 0;
    const int iconSpace = l.icon ? kIconSize + kMargin : 0;
    // A word too long for the usual width (a long path) widens the box up to the screen's width
    // before it is broken.
    const int widest = kScreenWidth - 8 - 2 * kMargin - iconSpace;
    l.lines = body.Wrap(text, body.WidestWord(text) > kMaxTextWidth ? widest : kMaxTextWidth);
    int textWidth = 0;
    for (const std::string& line : l.lines)
        textWidth = std::max(textWidth, body.Width(line));
    const int textHeight = static_cast<int>(l.lines.size()) * body.LineHeight();
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    l.w = std::max({iconSpace + textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin, title.Width(caption) + 40, 160});
    l.w = std::min(l.w, kScreenWidth - 8);
    const int contentHeight = std::max(textHeight, l.icon ? kIconSize : 0);
    l.h = kTitleHeight + 3 + kMargin + contentHeight + kMargin + kButtonHeight + kMargin;
    l.x = (kScreenWidth - l.w) / 2;
    l.y = (kScreenHeight - l.h) / 2;
    l.textX = l.x + kMargin + iconSpace;
    l.textY = l.y + kTitleHeight + 3 + kMargin + (contentHeight - textHeight) / 2;
    l.buttonsY = l.y + l.h - kMargin - kButtonHeight;
    for (int i = 0; i < count; ++i)
        l.buttons.push_back(
            SDL_Rect{l.x + (l.w - buttonsWidth) / 2 + i * (kButtonWidth + kButtonGap), l.buttonsY, kButtonWidth, kButtonHeight});

    int focus = static_cast<int>(std::find(answers, answers + count, MessageBoxDefaultAnswer(flags)) - answers);
    int pressed = -1;
    const UINT icon = flags & MB_ICONMASK;

    auto draw = [&](Argb t) {
        FillRect(t, l.x, l.y, l.w, l.h, kFace);
        Edge(t, l.x, l.y, l.w, l.h, false);
        FillRect(t, l.x + 3, l.y + 3, l.w - 6, kTitleHeight, kTitle);
        title.Draw(t, l.x + 6, l.y + 3 + title.Ascent() + 2, caption, kLight);
        if (l.icon) {
            int cx = l.x + kMargin + kIconSize / 2;
            int cy = l.y + kTitleHeight + 3 + kMargin + contentHeight / 2;
            uint32_t colour = icon == MB_ICONHAND ? 0xFFFF0000u : icon == MB_ICONEXCLAMATION ? 0xFFFFFF00u : 0xFF0000FFu;
            const char* mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONQUESTION ? "?" : icon == MB_ICONEXCLAMATION ? "!" : "i";
            Disc(t, cx, cy, kIconSize / 2, kDark);
            Disc(t, cx, cy, kIconSize / 2 - 1, colour);
            uint32_t ink = icon == MB_ICONEXCLAMATION ? kDark : kLight;
            title.Draw(t, cx - title.Width(mark) / 2, cy + title.Ascent() / 2, mark, ink);
        }
        int baseline = l.textY + body.Ascent();
        for (const std::string& line : l.lines) {
            body.Draw(t, l.textX, baseline, line, kDark);
            baseline += body.LineHeight();
        }
        for (int i = 0; i < count; ++i) {
            const SDL_Rect& r = l.buttons[static_cast<size_t>(i)];
            FillRect(t, r.x, r.y, r.w, r.h, kFace);
            if (i == focus) {
                FillRect(t, r.x - 1, r.y - 1, r.w + 2, r.h + 2, kDark);
                FillRect(t, r.x, r.y, r.w, r.h, kFace);
            }
            Edge(t, r.x, r.y, r.w, r.h, i == pressed);
            const char* label = ButtonLabel(answers[i]);
            int offset = i == pressed ? 1 : 0;
            body.Draw(t, r.x + (r.w - body.Width(label)) / 2 + offset, r.y + (r.h + body.Ascent()) / 2 - 1 + offset, label,
                      kDark);
        }
    };

    auto buttonAt = [&](int x, int y) {
        SDL_Point p{x, y};
        for (int i = 0; i < count; ++i)
            if (SDL_PointInRect(&p, &l.buttons[static_cast<size_t>(i)]))
                return i;
        return -1;
    };

    // Undo the box's hold on the window whatever way the loop ends.
    struct Hold {
        SdlBackend& self;
        ~Hold() {
            self.mOverlay = nullptr;
            self.mInBox = false;
            self.Show();
            self.LogFrameEvent("box-end");
            TestSay("box-closed %s", caption.c_str());
        }
        const std::string& caption;
    } hold{*this, caption};
    LogFrameEvent("box");
    mInBox = true;
    mOverlay = draw;
    Show();
    TestSay("box %s", caption.c_str());

    int answer = 0;
    while (answer == 0) {
        // The desktop session ends (SIGTERM, SIGHUP): the box closes, and the program's next
        // GetMessage ends the session for it (MessageBox.h). The signal's wake-up ends the wait below.
        if (mSignals && mSignals->TakeSessionEnd()) {
            InputSessionEnd();
            answer = MessageBoxSessionEndAnswer(flags);
            break;
        }
        SDL_Event event;
        bool changed = false;
        while (answer == 0 && SDL_PollEvent(&event)) {
            SayInput(event);
            switch (event.type) {
            case SDL_QUIT: answer = MessageBoxCancelAnswer(flags); break;
            case SDL_WINDOWEVENT: changed = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    pressed = buttonAt(event.button.x, event.button.y);
                    if (pressed >= 0)
                        focus = pressed;
                    changed = true;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    if (pressed >= 0 && buttonAt(event.button.x, event.button.y) == pressed)
                        answer = answers[pressed];
                    pressed = -1;
                    changed = true;
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
                    answer = answers[focus];
                } else if (key == SDLK_ESCAPE) {
                    answer = MessageBoxCancelAnswer(flags);
                } else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_TAB) {
                    bool back = key == SDLK_LEFT || (key == SDLK_TAB && (event.key.keysym.mod & KMOD_SHIFT));
                    focus = (focus + (back ? count - 1 : 1)) % count;
                    changed = true;
                } else if (key >= SDLK_a && key <= SDLK_z) {
                    for (int i = 0; i < count; ++i)
                        if (std::tolower(static_cast<unsigned char>(ButtonLabel(answers[i])[0])) == key)
                            answer = answers[i];
                }
                break;
            }
            default: break;
            }
        }
        if (changed)
            Show();
        if (answer != 0)
            break;
        // The program goes on meanwhile: its timers, paints and posted messages are served.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                answer = MessageBoxCancelAnswer(flags) ? MessageBoxCancelAnswer(flags) : MessageBoxDefaultAnswer(flags);
                break;
            }
            DispatchMessage(&msg);
        }
        if (answer == 0)
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(TimeToNextTimer(nullptr), 100)));
    }
    return answer;
}

} // namespace platform::sdl
