/*
 * Shows one help topic in a scrolling pane: the text is measured once per topic and painted from
 * those measures. Show copies the topic, Layout wraps it into mBlocks, placed in the topic's own
 * rows, and sets mLimit, ScrollTo chooses the row at the pane's top, and Paint draws the blocks
 * that fall inside. Keys and the scroll bar both go through Proc to OnScroll. Attach must run
 * before Show, as it supplies the pane, the scroll bar and the line height.
 */
#include "platform/dialogs/HelpTopicText.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr int kPaneBorder = 2;
constexpr int kPaneScrollWidth = 16;
constexpr int kPaneMargin = 8;    // left and right of the text, and above and below it all
constexpr int kTitleGap = 8;      // below the title
constexpr int kParagraphGap = 6;  // below a paragraph
constexpr int kItemGap = 2;       // between two list items
constexpr int kBulletIndent = 14; // a list item's text, right of its bullet
// Shared by WrappedHeight and Paint: with different flags the text could wrap differently from its
// measured height. DT_NOPREFIX keeps '&' as a plain character.
constexpr UINT kPaneTextFormat = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX;
constexpr char kBullet[] = "\x95"; // Windows-1252's bullet

HFONT PaneFont(int pixels, bool bold) {
    LOGFONT lf;
    lf.lfHeight = -pixels;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The height of the text wrapped to the width in the font.
int WrappedHeight(HDC dc, HFONT font, const std::string& text, int width) {
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = {0, 0, std::max(1, width), 0};
    const int height = DrawText(dc, text.c_str(), -1, &r, kPaneTextFormat | DT_CALCRECT);
    SelectObject(dc, old);
    return height;
}

} // namespace

void HelpTopicText::FontDeleter::operator()(HFONT font) const { DeleteObject(font); }

HelpTopicText::HelpTopicText() : mBody(PaneFont(13, false)), mHeading(PaneFont(16, true)) {}

// The procedure set by Attach holds this object's address, so it must not stay on a living window.
HelpTopicText::~HelpTopicText() {
    // A pane that outlives its object is given back to the plain window procedure.
    if (mPane && IsWindow(mPane))
        SetWindowProc(mPane, DefWindowProc);
}

void HelpTopicText::RegisterWindowClass() {
    WNDCLASS wc;
    if (GetClassInfo(kHelpTopicTextClass, &wc))
        return;
    wc.lpszClassName = kHelpTopicTextClass;
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    ::RegisterClass(&wc);
}

void HelpTopicText::Attach(HWND pane) {
    mPane = pane;
    SetWindowProc(pane, [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return Proc(message, wParam, lParam); });
    RegisterDialogControlClasses();
    RECT r;
    GetClientRect(pane, &r);
    mScrollBar = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, r.right - kPaneBorder - kPaneScrollWidth,
                                kPaneBorder, kPaneScrollWidth, r.bottom - 2 * kPaneBorder, pane, kHelpTopicScrollBar, nullptr);
    TEXTMETRIC tm;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mBody.get());
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Never 0, since Layout and ScrollTo divide by it.
    mLine = std::max<int>(1, tm.tmHeight);
}

// The topic is copied, so a caller may pass a temporary. Layout comes before ScrollTo, which
// clamps to the new mLimit.
void HelpTopicText::Show(const HelpTopic& topic) {
    mTopic = topic;
    SetWindowText(mPane, topic.title.c_str());
    Layout();
    mPosition = -1; // so that the top is drawn whatever was shown before
    ScrollTo(0);
}

RECT HelpTopicText::TextArea() const {
    RECT r;
    GetClientRect(mPane, &r);
    return {kPaneBorder, kPaneBorder, r.right - kPaneBorder - kPaneScrollWidth, r.bottom - kPaneBorder};
}

void HelpTopicText::Layout() {
    mBlocks.clear();
    const RECT area = TextArea();
    const int width = area.right - area.left - 2 * kPaneMargin;
    HDC dc = CreateCompatibleDC(nullptr);
    int top = kPaneMargin;
    Block title{top, WrappedHeight(dc, mHeading.get(), mTopic.title, width), true, false, mTopic.title};
    mBlocks.push_back(title);
    top += title.height + kTitleGap;
    for (size_t i = 0; i < mTopic.paragraphs.size(); ++i) {
        const HelpParagraph& p = mTopic.paragraphs[i];
        // An item is measured 14 pixels narrower, the same width Paint gives it.
        Block block{top, WrappedHeight(dc, mBody.get(), p.text, width - (p.listItem ? kBulletIndent : 0)), false, p.listItem,
                    p.text};
        mBlocks.push_back(block);
        const bool itemFollows = p.listItem && i + 1 < mTopic.paragraphs.size() && mTopic.paragraphs[i + 1].listItem;
        top += block.height + (itemFollows ? kItemGap : kParagraphGap);
    }
    DeleteDC(dc);
    // The gap after the last paragraph gives way to the bottom margin. With a title 16 high and
    // one paragraph of 26, top ends at 8 + 16 + 8 + 26 + 6 = 64 and content is 66; in an area 50
    // high mLimit is 16, which with 13-pixel lines makes a scroll range of (16 + 12) / 13 = 2.
    const int content = top - kParagraphGap + kPaneMargin;
    mLimit = std::max(0, content - (area.bottom - area.top));
    // The bar counts lines, so that its 16-bit thumb positions reach the end of a long topic.
    SetScrollRange(mScrollBar, SB_CTL, 0, (mLimit + mLine - 1) / mLine, TRUE);
    EnableWindow(mScrollBar, mLimit > 0 ? TRUE : FALSE);
}

void HelpTopicText::ScrollTo(int position) {
    position = std::clamp(position, 0, mLimit);
    if (position == mPosition)
        return;
    mPosition = position;
    // Rounded up like the range, so the last row puts the bar at its end: row 16 with 13-pixel
    // lines is bar position 2.
    SetScrollPos(mScrollBar, SB_CTL, (position + mLine - 1) / mLine, TRUE);
    InvalidateRect(mPane, nullptr, TRUE);
}

void HelpTopicText::OnScroll(WORD code, int thumb) {
    const RECT area = TextArea();
    // A page keeps one line of the old view in sight: 130 rows with 13-pixel lines move by 117. A
    // very low pane still moves by one line.
    const int page = std::max(mLine, area.bottom - area.top - mLine);
    switch (code) {
    case SB_LINEUP: ScrollTo(mPosition - mLine); break;
    case SB_LINEDOWN: ScrollTo(mPosition + mLine); break;
    case SB_PAGEUP: ScrollTo(mPosition - page); break;
    case SB_PAGEDOWN: ScrollTo(mPosition + page); break;
    // The bar counts lines, so with 13-pixel lines position 2 asks for row 26, which ScrollTo
    // brings back to mLimit if that is less.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(thumb * mLine); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(mLimit); break;
    default: break;
    }
}

void HelpTopicText::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mPane, &ps);
    RECT client;
    GetClientRect(mPane, &client);
    const RECT area = TextArea();
    Fill(dc, area, GetSysColor(COLOR_WINDOW));
    SunkenBorder(dc, client);
    // Saved before the clip is narrowed, because the focus frame below lies outside that clip.
    const int saved = SaveDC(dc);
    // The text stays clear of the focus frame, one pixel inside the area.
    const RECT clip = Inset(area, 2);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int left = area.left + kPaneMargin;
    const int right = area.right - kPaneMargin;
    for (const Block& block : mBlocks) {
        // From topic row to client row: a block at 32 with mPosition 16 and area.top 2 is drawn at
        // 18.
        const int y = area.top + block.top - mPosition;
        if (y + block.height <= area.top || y >= area.bottom)
            continue;
        HGDIOBJ old = SelectObject(dc, block.title ? mHeading.get() : mBody.get());
        RECT r = {left + (block.listItem ? kBulletIndent : 0), y, right, y + block.height};
        DrawText(dc, block.text.c_str(), -1, &r, kPaneTextFormat);
        if (block.listItem) {
            RECT bullet = {left + 3, y, left + kBulletIndent, y + mLine};
            DrawText(dc, kBullet, -1, &bullet, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, old);
    }
    RestoreDC(dc, saved);
    if (GetFocus() == mPane)
        FocusRect(dc, Inset(area, 1));
    EndPaint(mPane, &ps);
}

LRESULT HelpTopicText::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Paint covers the background itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    // Without this the dialog would take the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Paint draws the focus frame, so gaining or losing the focus needs a repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(mPane, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != mPane)
            SetFocus(mPane);
        return 0;
    case WM_VSCROLL: OnScroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_UP: OnScroll(SB_LINEUP, 0); break;
        case VK_DOWN: OnScroll(SB_LINEDOWN, 0); break;
        case VK_PRIOR: OnScroll(SB_PAGEUP, 0); break;
        case VK_NEXT: OnScroll(SB_PAGEDOWN, 0); break;
        case VK_HOME: OnScroll(SB_TOP, 0); break;
        case VK_END: OnScroll(SB_BOTTOM, 0); break;
        default: break;
        }
        return 0;
    default: return DefWindowProc(mPane, message, wParam, lParam);
    }
}

} // namespace platform
