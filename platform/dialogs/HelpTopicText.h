#pragma once
// The help viewer's topic pane (HelpViewer.h): a control that shows one help topic, its title in
// bold above its paragraphs and list items, each word-wrapped to the pane's width, on the window
// colour inside a sunken border. It scrolls by pixel rows with a ScrollBar control of its own at
// its right edge: Up and Down (and the bar's arrows) scroll one line of text, Page Up and Page
// Down (and the bar's track) the pane's height less one line, Home and End to the ends, and the
// bar's thumb drags. A click gives the pane the focus, which it shows with a dotted frame.
//
// The pane is a template control of the class kHelpTopicTextClass, taken over by an object that
// lives as long as the dialog that holds it. Main thread only.

#include "platform/dialogs/HelpFile.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr char kHelpTopicTextClass[] = "HelpTopicText";
// The pane's scroll bar, a child of the pane.
inline constexpr int kHelpTopicScrollBar = 1;

class HelpTopicText {
public:
    HelpTopicText();
    ~HelpTopicText();
    HelpTopicText(const HelpTopicText&) = delete; // the window calls back into this object
    HelpTopicText& operator=(const HelpTopicText&) = delete;

    // Registers the window class (a dialog template names it) unless it exists.
    static void RegisterWindowClass();
    // Takes the control window over: its messages come here from now on, and its scroll bar is
    // made. The window must not outlive the object.
    void Attach(HWND pane);
    // Shows the topic from its top; the pane's window text becomes the topic's title.
    void Show(const HelpTopic& topic);
    // The pixel row of the topic shown at the pane's top, and the highest it can be (0 when the
    // topic fits).
    int Position() const { return mPosition; }
    int Limit() const { return mLimit; }

private:
    struct Block {
        int top = 0; // in the topic's own rows
        int height = 0;
        bool title = false;
        bool listItem = false;
        std::string text;
    };
    struct FontDeleter {
        void operator()(HFONT font) const;
    };
    using Font = std::unique_ptr<HFONT__, FontDeleter>;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);
    RECT TextArea() const; // the client rows the text is drawn in
    void Layout();
    void ScrollTo(int position);
    void OnScroll(WORD code, int thumb);
    void Paint();

    HWND mPane = nullptr;
    HWND mScrollBar = nullptr;
    Font mBody;
    Font mHeading;
    HelpTopic mTopic;
    std::vector<Block> mBlocks;
    int mPosition = 0;
    int mLimit = 0;
    int mLine = 1; // the body font's line height
};

} // namespace platform
