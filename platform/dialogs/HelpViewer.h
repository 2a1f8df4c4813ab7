#pragma once
// The help service (the system's WinHelp): a help file (HelpFile.h) shown in a window of its own,
// the help viewer, modal over the window that asked.
//
// The viewer is the layer's dialog template kHelpViewerTemplate (a program's template of the same
// id takes its place), captioned with the file's title, with a close box at the right end of its
// caption: at the left a "Find:" box above the list of the file's topics in the file's order, at
// the right the chosen topic's text in a pane that scrolls (HelpTopicText.h).
// - It opens with the first topic shown and the focus in the Find box, so that typing searches at
//   once: the list keeps the topics that hold every word typed (FindHelpTopics) and the first of
//   them is shown; when no topic does, the pane says so.
// - A topic chosen in the list (a click, the arrow keys) is shown at once; Enter, or a
//   double-click on a topic, moves the focus to its text, where the arrow and page keys scroll.
// - Escape, the close box or the system menu's Close (Alt+Space) closes it.
// Like every modal dialog it says "box <caption>" on the test channel once painted and
// "box-closed <caption>" when it goes.
//
// WinHelp commands (data is not used by either):
// - HELP_INDEX: the help file's topics. A file that cannot be read is not shown: the box "Help"
//   names the file and says that it is missing, damaged or unreadable (the reader's reason goes to
//   the trace).
// - HELP_HELPONHELP: how to use the viewer, from the layer's own help text; the file is not read.
// The answer is TRUE once the viewer has closed, or the box about the file has been answered (the
// user has been told); FALSE, showing nothing, for any other command or HELP_INDEX without a
// file. The viewer's owner is the active window (a dialog that asked for help gets the focus back
// when the viewer closes), else `window`. Main thread only.

#include "platform/base/WinTypes.h"

inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);

namespace platform {

inline constexpr UINT kHelpViewerTemplate = 1541;
// The viewer's controls; the close box is the dialog's IDCANCEL button.
inline constexpr int kHelpFindEdit = 1152;
inline constexpr int kHelpTopicList = 1120;
inline constexpr int kHelpTopicPane = 1200;

// The caption of the box that says a help file cannot be shown.
inline constexpr char kHelpBoxCaption[] = "Help";

} // namespace platform
