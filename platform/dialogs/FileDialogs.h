#pragma once
// The open-file and save-file dialogs (the common dialogs' GetOpenFileName and GetSaveFileName),
// the layer's own templates 1536 "Open" and 1537 "Save As": a "File name:" edit; a list of the
// current folder's subfolders ("[name]", and "[..]" below a drive's root) and of its files that
// match the chosen type; "Files of type:" with the filter's types; OK and Cancel.
//
// - The filter is written as the class library writes it: "Name|*.A;*.B|Other|*.*||", pairs of a
//   shown name and patterns separated by ';'.
// - A click on a file puts its name in the edit; a double-click on a folder opens it, on a file
//   chooses it. OK with a name that holds '*' or '?' shows the files matching it; a folder's name
//   opens the folder; any other name is the choice, taken from the current folder unless it is a
//   whole path ("C:\..."). With OFN_FILEMUSTEXIST a file that does not exist is refused with a
//   message and the dialog stays; with OFN_OVERWRITEPROMPT an existing one is asked about (Yes
//   chooses it). The current folder is the file's own folder when one is given, else the
//   process's current folder.
// - TRUE with the whole path in file; FALSE on Cancel (file unchanged).
// Main thread only.

#include "platform/base/WinTypes.h"
#include "platform/user/Window.h"

#include <string>

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    std::string filter; // "Name|patterns|...||"
    std::string file;   // in: an initial name or path (may be empty); out: the chosen path
    DWORD Flags = 0;
};

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

namespace platform {

inline constexpr UINT kOpenFileDialog = 1536;
inline constexpr UINT kSaveFileDialog = 1537;
inline constexpr int kFileNameEdit = 1152;
inline constexpr int kFileList = 1120;
inline constexpr int kFileTypeCombo = 1136;
inline constexpr int kFileFolderText = 1088;

} // namespace platform
