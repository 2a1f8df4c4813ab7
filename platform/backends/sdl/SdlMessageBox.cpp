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

// Where the box and its parts stand in the window.
struct BoxLayout {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::string> lines;
    UINT icon = 0; // the MB_ICON... bits; 0: none
    int contentHeight = 0;
    int textX = 0, textY = 0;
    std::vector<SDL_Rect> buttons;
};

// The box centred in the window: the text wrapped beside the icon, the buttons centred below.
BoxLayout LayOutBox(const BoxText& body, const BoxText& title, const std::string& text, const std::string& caption, UINT flags,
                    int count) {
    BoxLayout l;
    l.icon = flags & MB_ICONMASK;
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
    l.contentHeight = std::max(textHeight, l.icon ? kIconSize : 0);
    l.h = kTitleHeight + 3 + kMargin + l.contentHeight + kMargin + kButtonHeight + kMargin;
    l.x = (kScreenWidth - l.w) / 2;
    l.y = (kScreenHeight - l.h) / 2;
    l.textX = l.x + kMargin + iconSpace;
    l.textY = l.y + kTitleHeight + 3 + kMargin + (l.contentHeight - textHeight) / 2;
    const int buttonsY = l.y + l.h - kMargin - kButtonHeight;
    for (int i = 0; i < count; ++i)
        l.buttons.push_back(
            SDL_Rect{l.x + (l.w - buttonsWidth) / 2 + i * (kButtonWidth + kButtonGap), buttonsY, kButtonWidth, kButtonHeight});
    return l;
}

} // namespace

// A message box drawn over the window: its buttons, where everything stands, and what the user
// has done to it so far.
class DrawnMessageBox {
public:
    DrawnMessageBox(const std::string& text, const std::string& caption, UINT flags)
            : mCaption(caption), mFlags(flags), mCount(MessageBoxButtons(flags, mAnswers)), mBody(14), mTitle(13, true),
              mLayout(LayOutBox(mBody, mTitle, text, caption, flags, mCount)),
              mFocus(static_cast<int>(std::find(mAnswers, mAnswers + mCount, MessageBoxDefaultAnswer(flags)) - mAnswers)) {}

    // The button chosen (IDOK ...), 0 while none is.
    int Answer() const { return mAnswer; }
    // The session ends: the answer that changes nothing.
    void EndSession() { mAnswer = MessageBoxSessionEndAnswer(mFlags); }
    // The program quits while the box is up: the box ends as Cancel, else as its default button.
    void Quit() { mAnswer = MessageBoxCancelAnswer(mFlags) ? MessageBoxCancelAnswer(mFlags) : MessageBoxDefaultAnswer(mFlags); }

    void Paint(Argb t) const {
        const BoxLayout& l = mLayout;
        FillRect(t, l.x, l.y, l.w, l.h, kFace);
        Edge(t, l.x, l.y, l.w, l.h, false);
        FillRect(t, l.x + 3, l.y + 3, l.w - 6, kTitleHeight, kTitle);
        mTitle.Draw(t, l.x + 6, l.y + 3 + mTitle.Ascent() + 2, mCaption, kLight);
        if (l.icon)
            PaintIcon(t);
        int baseline = l.textY + mBody.Ascent();
        for (const std::string& line : l.lines) {
            mBody.Draw(t, l.textX, baseline, line, kDark);
            baseline += mBody.LineHeight();
        }
        for (int i = 0; i < mCount; ++i)
            PaintButton(t, i);
    }

    // Takes one event of the window's; true when the box must be shown again.
    bool Take(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: mAnswer = MessageBoxCancelAnswer(mFlags); return false;
        case SDL_WINDOWEVENT: return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT)
                return false;
            mPressed = ButtonAt(event.button.x, event.button.y);
            if (mPressed >= 0)
                mFocus = mPressed;
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT)
                return false;
            if (mPressed >= 0 && ButtonAt(event.button.x, event.button.y) == mPressed)
                mAnswer = mAnswers[mPressed];
            mPressed = -1;
            return true;
        case SDL_KEYDOWN: return TakeKey(event.key.keysym);
        default: return false;
        }
    }

private:
    void PaintIcon(Argb t) const {
        const BoxLayout& l = mLayout;
        const int cx = l.x + kMargin + kIconSize / 2;
        const int cy = l.y + kTitleHeight + 3 + kMargin + l.contentHeight / 2;
        const uint32_t colour = l.icon == MB_ICONHAND ? 0xFFFF0000u : l.icon == MB_ICONEXCLAMATION ? 0xFFFFFF00u : 0xFF0000FFu;
        const char* mark = l.icon == MB_ICONHAND          ? "X"
                           : l.icon == MB_ICONQUESTION    ? "?"
                           : l.icon == MB_ICONEXCLAMATION ? "!"
                                                          : "i";
        Disc(t, cx, cy, kIconSize / 2, kDark);
        Disc(t, cx, cy, kIconSize / 2 - 1, colour);
        const uint32_t ink = l.icon == MB_ICONEXCLAMATION ? kDark : kLight;
        mTitle.Draw(t, cx - mTitle.Width(mark) / 2, cy + mTitle.Ascent() / 2, mark, ink);
    }

    void PaintButton(Argb t, int i) const {
        const SDL_Rect& r = mLayout.buttons[static_cast<size_t>(i)];
        FillRect(t, r.x, r.y, r.w, r.h, kFace);
        if (i == mFocus) {
            FillRect(t, r.x - 1, r.y - 1, r.w + 2, r.h + 2, kDark);
            FillRect(t, r.x, r.y, r.w, r.h, kFace);
        }
        Edge(t, r.x, r.y, r.w, r.h, i == mPressed);
        const char* label = ButtonLabel(mAnswers[i]);
        const int offset = i == mPressed ? 1 : 0;
        mBody.Draw(t, r.x + (r.w - mBody.Width(label)) / 2 + offset, r.y + (r.h + mBody.Ascent()) / 2 - 1 + offset, label, kDark);
    }

    int ButtonAt(int x, int y) const {
        const SDL_Point p{x, y};
        for (int i = 0; i < mCount; ++i)
            if (SDL_PointInRect(&p, &mLayout.buttons[static_cast<size_t>(i)]))
                return i;
        return -1;
    }

    // Enter, Space and Esc answer; the arrows and Tab move the focus; a letter chooses the button
    // whose label starts with it.
    bool TakeKey(const SDL_Keysym& keysym) {
        const SDL_Keycode key = keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
            mAnswer = mAnswers[mFocus];
        } else if (key == SDLK_ESCAPE) {
            mAnswer = MessageBoxCancelAnswer(mFlags);
        } else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_TAB) {
            const bool back = key == SDLK_LEFT || (key == SDLK_TAB && (keysym.mod & KMOD_SHIFT));
            mFocus = (mFocus + (back ? mCount - 1 : 1)) % mCount;
            return true;
        } else if (key >= SDLK_a && key <= SDLK_z) {
            for (int i = 0; i < mCount; ++i)
                if (std::tolower(static_cast<unsigned char>(ButtonLabel(mAnswers[i])[0])) == key)
                    mAnswer = mAnswers[i];
        }
        return false;
    }

    std::string mCaption;
    UINT mFlags;
    int mAnswers[3] = {};
    int mCount;
    BoxText mBody;
    BoxText mTitle;
    BoxLayout mLayout;
    int mFocus;
    int mPressed = -1;
    int mAnswer = 0;
};

int SdlBackend::ShowMessageBox(HWND /*owner*/, const std::string& text, const std::string& caption, UINT flags) {
    int answers[3] = {};
    if (MessageBoxButtons(flags, answers) == 0)
        return 0;
    DrawnMessageBox box(text, caption, flags);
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
    mOverlay = [&box](Argb t) { box.Paint(t); };
    Show();
    TestSay("box %s", caption.c_str());
    return RunMessageBox(box);
}

int SdlBackend::RunMessageBox(DrawnMessageBox& box) {
    for (;;) {
        // The desktop session ends (SIGTERM, SIGHUP): the box closes, and the program's next
        // GetMessage ends the session for it (MessageBox.h). The signal's wake-up ends the wait below.
        if (mSignals && mSignals->TakeSessionEnd()) {
            InputSessionEnd();
            box.EndSession();
            return box.Answer();
        }
        SDL_Event event;
        bool changed = false;
        while (box.Answer() == 0 && SDL_PollEvent(&event)) {
            SayInput(event);
            changed = box.Take(event) || changed;
        }
        if (changed)
            Show();
        if (box.Answer() != 0)
            return box.Answer();
        // The program goes on meanwhile: its timers, paints and posted messages are served.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                box.Quit();
                return box.Answer();
            }
            DispatchMessage(&msg);
        }
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(TimeToNextTimer(nullptr), 100)));
    }
}

} // namespace platform::sdl
