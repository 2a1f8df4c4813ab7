#pragma once
// Program resources: the string table, icons, bitmaps, cursors, sounds, data, dialogs, menus,
// accelerators and version block a program carries. They are
// written in a readable resource script that the build compiles into the program
// (cmake/TsqResources.cmake: tsq_resources), and parsed when the program installs them.
//
// The resource script, line by line ('#' at a line's start begins a comment; blank lines skipped):
//
//     STRINGTABLE
//       59161 "You are not running under Windows 95!"
//     END
//     ICON 128
//       COLOR . none
//       COLOR k 000000
//       ROW .kk.
//       ROW k..k
//     END
//     VERSIONINFO
//       FILEVERSION 1,0,0,1
//       PRODUCTVERSION 1,0,0,1
//       VALUE CompanyName "Corvane"
//     END
//     RCDATA CREDITS
//       "First line\n"
//       "Second line\n"
//     END
//     RCDATA README "readme.txt"
//     ICON 1000 "program.ico"
//     BITMAP 1016 "tile.bmp"
//     BITMAP Play "play.bmp"
//     CURSOR 1081 "busy.cur"
//     WAVE 1019 "test.wav"
//     DIALOG 1002
//       RECT 0 0 186 95
//       STYLE 0x90C80080
//       CAPTION "Choose User"
//       FONT 8 "MS Sans Serif"
//       MENU 1018
//       CONTROL Static -1 "&Name:" 0x50000000 7 7 60 8
//       CONTROL Button 1 "OK" 0x50010001 129 7 50 14
//     END
//     MENU 1000
//       POPUP "&File"
//         MENUITEM "&Print...\tCtrl+P" 57607
//         MENUITEM SEPARATOR
//         MENUITEM "E&xit" 57665
//       END
//       POPUP "&View"
//         MENUITEM "&Cover Desktop" 5007 CHECKED GRAYED
//         POPUP "Pre&ferences"
//           MENUITEM "Re&set" 5015
//         END
//       END
//     END
//     ACCELERATORS 1000
//       57607 Ctrl+P
//       5008 Ctrl+Shift+F8
//     END
//
// - Strings: an id (0 to 65535) and a quoted text. In a text, \n is a line break, \t a tab, \\ a
//   backslash and \" a quote; any other backslash is refused, so every literal backslash is
//   written twice. Each id once.
// - Icons: COLOR gives one character a colour (six hex digits RRGGBB, or "none" for transparent);
//   each ROW is one line of pixels from the top, all rows as long as the first, at most 256 by 256.
// - The version block: FILEVERSION and PRODUCTVERSION as four numbers 0 to 65535, most
//   significant first; VALUE lines give the string table's name and quoted text.
// - Data (RT_RCDATA): a name (compared without regard to case) and quoted texts whose bytes are
//   joined as they stand, with nothing added (no line breaks, no terminating zero).
// - By file: a data name, icon, bitmap, cursor or wave id (a bitmap may have a name instead: one
//   that is not all digits, compared without regard to case) and the quoted name of a file the build
//   compiled in beside the script (tsq_resources' FILES folder); its bytes are taken whole. An icon
//   file is an .ico (its first image is the icon), a bitmap a .bmp, a cursor a .cur or .ani, a wave
//   a RIFF WAVE file. Each id of a kind once; a file that was not compiled in, or that is not of its
//   kind, is refused.
// - Dialog templates: an id and, in any order, RECT x y cx cy (the dialog's place and size in
//   dialog units, required), STYLE (window style bits, as 0x hex or decimal; default
//   WS_POPUP|WS_CAPTION|WS_SYSMENU), CAPTION (quoted), FONT (point size and quoted face; default
//   8 "MS Sans Serif"), MENU (a menu id) and one CONTROL line per control, in tab order: the window
//   class (a name such as Button, Static, Edit, ListBox, ComboBox, ScrollBar), the control id
//   (-1 or 0 to 65535), a quoted text, the style bits and x y cx cy in dialog units. Dialog units
//   become pixels by the dialog font's average character size (platform/dialogs/Dialogs.h).
// - Menus: an id and the bar's items, each a MENUITEM (a quoted text, a command id 0 to 65535 and
//   any of GRAYED, DISABLED, CHECKED), a MENUITEM SEPARATOR or a POPUP (a quoted text, any of
//   GRAYED and DISABLED, then its own items up to its END); popups nest. platform/user/Menu.h
//   makes menus of them.
// - Accelerator tables: an id and one line per key: the command id and the key, written as the
//   menus show it: Ctrl+, Alt+ and Shift+ in any order before one key (a letter, a digit, F1 to
//   F12, Esc, Enter, Tab, Space, Back, Insert, Delete, Home, End, PageUp, PageDown, Left, Up, Right,
//   Down). A key given twice in one table is refused.
// A script that breaks a rule is refused with CResourceException naming the script, the line and
// the fault. Main thread only.

#include "platform/base/IconFile.h"
#include "platform/base/Seam.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct VersionBlock {
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    std::vector<std::pair<std::string, std::string>> values; // in script order
};

struct DialogControl {
    std::string className;
    int id = 0; // -1 for a control no one asks for by id
    std::string text;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct DialogTemplate {
    DWORD style = 0;
    std::string caption;
    int pointSize = 8;
    std::string faceName = "MS Sans Serif";
    UINT menu = 0;                    // 0: none
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::vector<DialogControl> controls;
};

// A menu item's state bits as the menu calls use them (platform/user/Menu.h).
inline constexpr UINT kMenuItemGrayed = 0x0001;
inline constexpr UINT kMenuItemDisabled = 0x0002;
inline constexpr UINT kMenuItemChecked = 0x0008;
inline constexpr UINT kMenuItemPopup = 0x0010;
inline constexpr UINT kMenuItemSeparator = 0x0800;

struct MenuItemTemplate {
    UINT flags = 0; // kMenuItem… bits
    UINT id = 0;    // the command; 0 for a popup or a separator
    std::string text;
    std::vector<MenuItemTemplate> items; // a popup's
};

// Modifier bits of an accelerator: the keys that must be held, exactly.
inline constexpr uint8_t kAccelShift = 0x04;
inline constexpr uint8_t kAccelControl = 0x08;
inline constexpr uint8_t kAccelAlt = 0x10;

struct AcceleratorEntry {
    uint8_t modifiers = 0; // kAccel… bits
    uint16_t key = 0;      // a virtual key code
    uint16_t command = 0;
};

struct ResourceSet {
    std::map<UINT, std::string> strings;
    std::map<UINT, IconImage> icons;
    std::map<UINT, std::vector<uint8_t>> bitmaps;             // whole .bmp files
    std::map<std::string, std::vector<uint8_t>> namedBitmaps; // by upper-case name
    std::map<UINT, std::vector<uint8_t>> cursors;             // whole .cur or .ani files
    std::map<UINT, std::vector<uint8_t>> waves;               // whole RIFF WAVE files
    bool hasVersion = false;
    VersionBlock version;
    std::map<std::string, std::vector<uint8_t>> data; // by upper-case name
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, std::vector<MenuItemTemplate>> menus; // the bar's items
    std::map<UINT, std::vector<AcceleratorEntry>> accelerators;
};

// A file the build compiled in beside a script, under the name the script gives it.
struct ResourceFile {
    std::string_view name;
    std::span<const uint8_t> bytes;
};

// Parses a resource script with the files its by-file entries name; `name` names it in errors.
ResourceSet ParseResourceScript(std::string_view text, const std::string& name, std::span<const ResourceFile> files = {});

// Installs the resources every LoadString and lookup below reads (the caller keeps ownership;
// null: none). Returns the previous ones.
const ResourceSet* SetProgramResources(const ResourceSet* resources);
const ResourceSet* ProgramResources();
using ScopedProgramResources = ScopedSeam<&SetProgramResources>;

// The string, or false when the program has none with that id.
bool FindResourceString(UINT id, std::string* text);
const IconImage* FindIcon(UINT id);
// The whole file of the bitmap, cursor or wave resource, or null.
const std::vector<uint8_t>* FindBitmapResource(UINT id);
const std::vector<uint8_t>* FindBitmapResource(std::string name);
const std::vector<uint8_t>* FindCursorResource(UINT id);
const std::vector<uint8_t>* FindWaveResource(UINT id);
const VersionBlock* ProgramVersion();
// The program's template, else one the layer itself brings (platform/dialogs/LayerDialogs.h).
const DialogTemplate* FindDialogTemplate(UINT id);
// A template of the layer's own dialogs (platform/dialogs/LayerDialogs.h), found when the program
// has none of that id. The layer's templates are constant data: they stay for the rest of the run.
void RegisterLayerDialogTemplate(UINT id, const DialogTemplate& dialogTemplate);
const std::vector<MenuItemTemplate>* FindMenuTemplate(UINT id);
const std::vector<AcceleratorEntry>* FindAcceleratorTable(UINT id);
// The accelerator key written as the scripts write it ("Ctrl+Shift+F5"); false for an unknown
// key or modifier.
bool ParseAcceleratorKey(std::string_view text, uint8_t* modifiers, uint16_t* key);
// The bytes of the data resource of that name, or null.
const std::vector<uint8_t>* FindResourceData(std::string name);

} // namespace platform

// Copies string `id` into the buffer, cut to size - 1 characters and terminated; returns the
// characters copied, 0 when there is no such string. The instance is accepted and not used.
int LoadString(void* instance, UINT id, char* buffer, int bufferSize);
