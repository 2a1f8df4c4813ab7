#pragma once
// The ids of the setup programs' string table (Setstone.resources); the installer and the
// uninstaller share it.

#include "platform/base/WinTypes.h"

inline constexpr UINT IDS_LOAD_FILE_FAILED = 59142;
inline constexpr UINT IDS_SAVE_FILE_FAILED = 59144;
inline constexpr UINT IDS_OPEN_FILE_FAILED = 59145;
inline constexpr UINT IDS_LOAD_FILE_FAILED_PLAIN = 59146;
inline constexpr UINT IDS_COLON_TAIL = 59149;
inline constexpr UINT IDS_PROBLEM = 59150;
inline constexpr UINT IDS_BAD_DRIVE = 59151;
inline constexpr UINT IDS_PLEASE_VERIFY = 59152;
inline constexpr UINT IDS_SPACE_NEEDED = 59153;
inline constexpr UINT IDS_SPACE_FREE = 59154;
inline constexpr UINT IDS_ALREADY_INSTALLED = 59155;
inline constexpr UINT IDS_CREATE_PATH = 59156;
inline constexpr UINT IDS_CANNOT_CREATE_PATH = 59157;
inline constexpr UINT IDS_NOT_WINDOWS_95 = 59161;
inline constexpr UINT IDS_NOT_INSTALLED = 59162;
inline constexpr UINT IDS_CONFIRM_UNINSTALL = 59163;
inline constexpr UINT IDS_COULD_NOT_RUN = 59165;
inline constexpr UINT IDS_OFFER_NOOKTOP = 59166;
inline constexpr UINT IDS_CANT_OPEN = 59169;
inline constexpr UINT IDS_UNABLE_TO_OPEN = 59170;
inline constexpr UINT IDS_CANNOT_DELETE_SHORTCUT = 59171;
inline constexpr UINT IDS_INSERT_DISK = 59173;
inline constexpr UINT IDS_SHARED_FILE_UNUSED = 59175;
inline constexpr UINT IDS_CANNOT_REMOVE_FOLDER = 59176;
inline constexpr UINT IDS_FILE_IN_USE = 59180;
inline constexpr UINT IDS_CANNOT_SET_ATTRIBUTES = 59181;
inline constexpr UINT IDS_COULD_NOT_EXECUTE = 59182;
inline constexpr UINT IDS_CONTINUE_INSTALLATION = 59189;
inline constexpr UINT IDS_DIRECTX_FAILED = 59190;
inline constexpr UINT IDS_CANNOT_DELETE_FILE = 59192;
inline constexpr UINT IDS_RESTART_FLOPPY = 59199;
inline constexpr UINT IDS_RESTART = 59200;
inline constexpr UINT IDS_RESTART_AFTER_UNINSTALL = 59201;
inline constexpr UINT IDS_FLOPPY_IN_DRIVE = 59202;
inline constexpr UINT IDS_FLOPPY_NOT_REMOVED = 59203;
inline constexpr UINT IDS_UNINSTALL_COMPLETE = 59204;
inline constexpr UINT IDS_COULD_NOT_OPEN_SCRIPT = 59205;
inline constexpr UINT IDS_NOOKTOP_VALUE_FAILED = 59206;
inline constexpr UINT IDS_USE_ADD_REMOVE = 59207;
inline constexpr UINT IDS_CANNOT_COPY = 59208;
inline constexpr UINT IDS_CANNOT_READ_SCRIPT = 59209;
inline constexpr UINT IDS_KEY_FAILED = 59211;
inline constexpr UINT IDS_VALUE_FAILED = 59212;
inline constexpr UINT IDS_NO_VOLUME_INFO = 59213;
inline constexpr UINT IDS_SETUP_CANCELLED = 59214;
inline constexpr UINT IDS_UNABLE_TO_INSTALL = 59215;
inline constexpr UINT IDS_UNKNOWN_INSTALL_ERROR = 59216;
inline constexpr UINT IDS_OUT_OF_DISK_SPACE = 59217;
inline constexpr UINT IDS_ACCESS_VIOLATION = 59218;
inline constexpr UINT IDS_SHARING_VIOLATION = 59219;
inline constexpr UINT IDS_CANNOT_CREATE = 59220;
inline constexpr UINT IDS_CANNOT_DELETE = 59221;
inline constexpr UINT IDS_CANNOT_RENAME = 59222;
inline constexpr UINT IDS_OUT_OF_MEMORY = 59223;
inline constexpr UINT IDS_CANNOT_READ = 59224;
inline constexpr UINT IDS_INSTALLING_CAPTION = 59225;
inline constexpr UINT IDS_INSTALLING_FILE = 59226;
inline constexpr UINT IDS_MAKING_REGISTRY_ENTRY = 59227;
inline constexpr UINT IDS_RUNNING_EXECUTABLE = 59228;
// Our own: a statement of the script that does not fit the statement buffer.
inline constexpr UINT IDS_STATEMENT_TOO_LONG = 59240;
inline constexpr UINT IDS_EXPANSION_TOO_LONG = 59241;
// Our own: a restart that failed, a delete the guard refused, registry and Start Menu lines too
// long for their buffers.
inline constexpr UINT IDS_RESTART_FAILED = 59242;
inline constexpr UINT IDS_DELETE_REFUSED = 59243;
inline constexpr UINT IDS_REGISTRY_LINE_TOO_LONG = 59244;
inline constexpr UINT IDS_START_MENU_LINE_TOO_LONG = 59245;
// Our own: an installed script, or its folder, that other users may write.
inline constexpr UINT IDS_SCRIPT_NOT_PRIVATE = 59246;
// Our own: a destination too long for the files installed in it, a file where one of its folders
// belongs, and a script that holds bytes no script holds.
inline constexpr UINT IDS_PATH_TOO_LONG_FOR_FILES = 59247;
inline constexpr UINT IDS_FILE_IN_PLACE_OF_FOLDER = 59248;
inline constexpr UINT IDS_SCRIPT_DAMAGED = 59249;

// The setup programs' icon.
inline constexpr UINT IDI_SETUP = 128;
