#pragma once
// The media control interface as the video layer uses it: one device type, "avivideo", which
// plays the movie files of AviFile.h into a window, with their sound through the wave output.
//
// Contract
// - Main thread only. Commands take a device id from MCI_OPEN; an unknown id answers
//   MCIERR_INVALID_DEVICE_ID, an unknown command MCIERR_UNRECOGNIZED_COMMAND.
// - MCI_OPEN reads and checks the whole file: a file that does not exist (or cannot be read)
//   answers MCIERR_FILE_NOT_FOUND, a damaged one MCIERR_INVALID_FILE; another device type than
//   "avivideo" MCIERR_INVALID_DEVICE_NAME. With MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS the device
//   makes its video window as a hidden child of the given parent (style from dwStyle), the
//   parent's first child; otherwise it makes a hidden popup window of its own. MCI_WINDOW with
//   MCI_ANIM_WINDOW_HWND draws into the given window instead (null: back to its own window).
// - The picture is drawn with StretchDIBits into the video window at the destination rectangle
//   (MCI_PUT; by default the movie's size at 0, 0) through the palette given by MCI_SETVIDEO
//   (MCI_DGV_SETVIDEO_PALHANDLE; none: a palette of the movie's own colours), which MCI_REALIZE
//   realizes in a DC of the video window (MCI_ANIM_REALIZE_BKGD: in the background). A palette of
//   the movie's own holds the movie's colour table; when the table is short, colours it keeps in
//   the entries the display reserves for the static colours are repeated in free middle entries,
//   where a foreground realization can show them. Every picture drawn realizes
//   that palette again, in the foreground when MCI_REALIZE asked for it (a playing movie takes the
//   system palette back from a window that realized another one meanwhile), else in the
//   background (its colours matched to the system palette as it stands).
// - MCI_UPDATE with MCI_DGV_UPDATE_HDC draws the frame last shown (before any play: the frame at
//   the position) into the given DC at the destination rectangle, for the owner of the window to
//   repaint a movie that its own drawing covered; a frame that cannot be decoded answers
//   MCIERR_INVALID_FILE.
// - MCI_PLAY draws the frame at the position at once, then the frame that the clock says is due on
//   every timer tick (a thread timer of the message queue, so frames advance with the virtual clock
//   in tests, and only while messages are dispatched). At the end (or MCI_TO) the device stops.
//   Sound plays through the wave output from the matching position while one can be opened; when
//   the output is taken (the sound device holds it) the movie plays silently.
// - Notification: a command with MCI_NOTIFY posts MM_MCINOTIFY (wParam the code, lParam the device
//   id) to dwCallback when it ends: MCI_NOTIFY_SUCCESSFUL at a play's end, MCI_NOTIFY_ABORTED when a
//   stop, seek or close ends it, MCI_NOTIFY_SUPERSEDED when another command with MCI_NOTIFY replaces
//   it, MCI_NOTIFY_FAILURE when a frame cannot be decoded (the device then stops). Other commands
//   with MCI_NOTIFY are answered MCI_NOTIFY_SUCCESSFUL at once.
// - MCI_SEEK stops a play (position MCI_SEEK_TO_START, MCI_SEEK_TO_END or MCI_TO); it draws
//   nothing. MCI_STATUS answers MCI_STATUS_MODE, MCI_STATUS_POSITION and MCI_STATUS_LENGTH in
//   frames. MCI_WHERE answers the source (the movie's size) or the destination rectangle.
// - Rectangles in MCI_PUT and MCI_WHERE hold x, y, width and height in left, top, right, bottom.
// - mciSendString knows the one question the system probes ask.

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mmsystem/WaveOut.h"

#include <string>

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// Commands.
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_SEEK = 0x0807;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_STATUS = 0x0814;
inline constexpr UINT MCI_REALIZE = 0x0840;
inline constexpr UINT MCI_WINDOW = 0x0841;
inline constexpr UINT MCI_PUT = 0x0842;
inline constexpr UINT MCI_WHERE = 0x0843;
inline constexpr UINT MCI_UPDATE = 0x0854;
inline constexpr UINT MCI_SETVIDEO = 0x0873;

inline constexpr UINT MM_MCINOTIFY = 0x3B9;

// Notification codes.
inline constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
inline constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
inline constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
inline constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Flags.
inline constexpr DWORD MCI_NOTIFY = 0x00000001;
inline constexpr DWORD MCI_WAIT = 0x00000002;
inline constexpr DWORD MCI_FROM = 0x00000004;
inline constexpr DWORD MCI_TO = 0x00000008;
inline constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
inline constexpr DWORD MCI_ANIM_OPEN_WS = 0x00010000;
inline constexpr DWORD MCI_ANIM_OPEN_PARENT = 0x00020000;
inline constexpr DWORD MCI_ANIM_WINDOW_HWND = 0x00010000;
inline constexpr DWORD MCI_ANIM_RECT = 0x00010000;
inline constexpr DWORD MCI_ANIM_PUT_DESTINATION = 0x00040000;
inline constexpr DWORD MCI_ANIM_WHERE_SOURCE = 0x00020000;
inline constexpr DWORD MCI_ANIM_WHERE_DESTINATION = 0x00040000;
inline constexpr DWORD MCI_ANIM_REALIZE_NORM = 0x00010000;
inline constexpr DWORD MCI_ANIM_REALIZE_BKGD = 0x00020000;
inline constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
inline constexpr DWORD MCI_SEEK_TO_END = 0x00000200;
inline constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
inline constexpr DWORD MCI_DGV_SETVIDEO_ITEM = 0x00100000;
inline constexpr DWORD MCI_DGV_SETVIDEO_VALUE = 0x01000000;
inline constexpr DWORD MCI_DGV_UPDATE_HDC = 0x00020000;

// Items.
inline constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
inline constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
inline constexpr DWORD MCI_STATUS_MODE = 0x00000004;
inline constexpr DWORD MCI_MODE_STOP = 525;
inline constexpr DWORD MCI_MODE_PLAY = 526;
inline constexpr DWORD MCI_DGV_SETVIDEO_PALHANDLE = 0x00004000;

// Errors.
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 264;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 296;
inline constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
inline constexpr MCIERROR MCIERR_FILENAME_REQUIRED = 304;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = 306;

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

struct MCI_ANIM_OPEN_PARMS {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0; // out
    const char* lpstrDeviceType = nullptr;
    const char* lpstrElementName = nullptr;
    const char* lpstrAlias = nullptr;
    DWORD dwStyle = 0;
    HWND hWndParent = nullptr;
};

struct MCI_ANIM_WINDOW_PARMS {
    DWORD_PTR dwCallback = 0;
    HWND hWnd = nullptr;
    UINT nCmdShow = 0;
    const char* lpstrText = nullptr;
};

struct MCI_ANIM_RECT_PARMS {
    DWORD_PTR dwCallback = 0;
    RECT rc; // x, y, width, height
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTo = 0;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwReturn = 0; // out
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_DGV_SETVIDEO_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwItem = 0;
    DWORD dwValue = 0; // for MCI_DGV_SETVIDEO_PALHANDLE: the HPALETTE
    DWORD dwOver = 0;
    const char* lpstrAlgorithm = nullptr;
    const char* lpstrQuality = nullptr;
    DWORD dwSourceNumber = 0;
    // The palette itself: a handle does not fit in the 32-bit value word here.
    HPALETTE hPalette = nullptr;
};

struct MCI_DGV_UPDATE_PARMS {
    DWORD_PTR dwCallback = 0;
    RECT rc{}; // not used: the DC's clipping limits the drawing
    HDC hDC = nullptr;
};

// `param` points at the command's parameter block (may be null for MCI_STOP and MCI_CLOSE).
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, void* param);
// Answers "capability avivideo can play wait" with "true"; any other string is
// MCIERR_UNRECOGNIZED_COMMAND. The reply is cut to `size` - 1 characters.
MCIERROR mciSendString(const char* command, char* reply, UINT size, HWND callback);

// The class of the video windows the device makes.
inline constexpr char kMciVideoWindowClass[] = "TsqVideoWindow";

namespace platform {
// Closes every open device without notifications (tests; before the window system is reset).
void ResetMci();
// Open devices, for tests that check none is left behind.
int OpenMciDeviceCount();
} // namespace platform
