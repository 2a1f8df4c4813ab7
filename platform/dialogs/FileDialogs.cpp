/*
 * Runs the open and save file dialogs on top of a shared dialog runner. RunFileDialog works on a
 * copy of the caller's structure; FileDialog parses the filter, picks the starting folder and
 * handles the dialog's messages. The current folder and patterns decide what the list shows, so
 * Fill has to follow each change to either. The OK button and a double click in the list both end
 * in Accept, which changes the pattern, opens a folder or closes the dialog with a path.
 */
#include "platform/dialogs/FileDialogs.h"

#include "platform/base/Resources.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/LayerDialogs.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct FileType {
    std::string name;
    std::vector<std::string> patterns;
};

// Splits "name|patterns|name|patterns" into types: "Text|*.txt;*.log|All|*.*" gives Text with two
// patterns and All with one. A name without a pattern part is dropped, and an empty name ends the
// list.
std::vector<FileType> ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // A closing '|' leaves nothing behind it and adds no part.
    if (start < filter.size())
        parts.push_back(filter.substr(start));
    std::vector<FileType> types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        FileType type{parts[i], {}};
        size_t from = 0;
        const std::string& list = parts[i + 1];
        // The exit is inside the loop, since the piece after the last ';' must be stored too.
        // Empty pieces are skipped.
        for (size_t semi = list.find(';');; semi = list.find(';', from)) {
            std::string pattern = list.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
            if (!pattern.empty())
                type.patterns.push_back(pattern);
            if (semi == std::string::npos)
                break;
            from = semi + 1;
        }
        types.push_back(std::move(type));
    }
    // The result is never empty, which lets the constructor call front().
    if (types.empty())
        types.push_back({"All files (*.*)", {"*.*"}});
    return types;
}

// Looks only for a colon in second place; names without one are joined to the current folder.
bool IsWholePath(const std::string& name) { return name.size() >= 2 && name[1] == ':'; }

// A root such as "C:\" already ends in a backslash and must not get a second one.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributes(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing path would pass for a folder if the
    // first test were left out.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\A\B" → "C:\A"; a drive's root stays as it is.
std::string Parent(const std::string& folder) {
    const size_t slash = folder.find_last_of('\\');
    if (slash == std::string::npos || slash < 2)
        return folder;
    // A backslash at index 2 belongs to the root and is kept: "C:\A" becomes "C:\", not "C:".
    return slash == 2 ? folder.substr(0, 3) : folder.substr(0, slash);
}

class FileDialog {
public:
    FileDialog(OPENFILENAME& ofn, bool save) : mOfn(ofn), mSave(save), mTypes(ParseFilter(ofn.filter)) {
        char current[260] = {};
        GetCurrentDirectory(sizeof current, current);
        mFolder = current;
        if (!ofn.file.empty()) {
            const std::string given = IsWholePath(ofn.file) ? ofn.file : Join(mFolder, ofn.file);
            const size_t slash = given.find_last_of('\\');
            // If the given folder does not exist, the dialog starts in the current directory but
            // still offers the file name.
            if (slash != std::string::npos && IsFolder(given.substr(0, slash)))
                mFolder = given.substr(0, slash == 2 ? 3 : slash);
            mInitialName = slash == std::string::npos ? given : given.substr(slash + 1);
        }
        // Matches the combo box, where WM_INITDIALOG selects entry 0.
        mPatterns = mTypes.front().patterns;
    }

    INT_PTR Run() {
        // The callback holds `this`, so the object must last until the dialog ends. The temporary
        // in RunFileDialog lives through the whole comparison.
        return platform::RunLayerDialog(
            mSave ? platform::kSaveFileDialog : platform::kOpenFileDialog, mOfn.hwndOwner,
            [this](HWND dialog, UINT message, WPARAM wParam, LPARAM) { return Proc(dialog, message, wParam); });
    }

private:
    // Returns TRUE for messages it has handled and FALSE for the rest.
    BOOL Proc(HWND dialog, UINT message, WPARAM wParam) {
        switch (message) {
        case WM_INITDIALOG:
            for (const FileType& type : mTypes)
                SendDlgItemMessage(dialog, platform::kFileTypeCombo, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(type.name.c_str()));
            SendDlgItemMessage(dialog, platform::kFileTypeCombo, CB_SETCURSEL, 0, 0);
            SetDlgItemText(dialog, platform::kFileNameEdit, mInitialName.c_str());
            Fill(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            if (id == IDOK) {
                Accept(dialog, GetWindowTextString(GetDlgItem(dialog, platform::kFileNameEdit)));
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if (id == platform::kFileTypeCombo && code == CBN_SELCHANGE) {
                const LRESULT index = SendDlgItemMessage(dialog, platform::kFileTypeCombo, CB_GETCURSEL, 0, 0);
                // With no selection the index is negative and the patterns stay as they are.
                if (index >= 0 && static_cast<size_t>(index) < mTypes.size())
                    mPatterns = mTypes[static_cast<size_t>(index)].patterns;
                Fill(dialog);
                return TRUE;
            }
            if (id == platform::kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
                const std::string item = SelectedItem(dialog);
                // Fill puts folder names in brackets, and this is how they are told from files
                // here.
                const bool folder = item.size() > 2 && item.front() == '[' && item.back() == ']';
                // A single click copies a file name to the edit field but does nothing for a
                // folder. A double click accepts the item, without its brackets if it is a folder.
                if (code == LBN_SELCHANGE && !folder)
                    SetDlgItemText(dialog, platform::kFileNameEdit, item.c_str());
                else if (code == LBN_DBLCLK)
                    Accept(dialog, folder ? item.substr(1, item.size() - 2) : item);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
        }
    }

    std::string SelectedItem(HWND dialog) const {
        const LRESULT index = SendDlgItemMessage(dialog, platform::kFileList, LB_GETCURSEL, 0, 0);
        if (index < 0)
            return {};
        const LRESULT length = SendDlgItemMessage(dialog, platform::kFileList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        // LB_GETTEXTLEN does not count the terminator, hence the extra byte; an error value counts
        // as length 0. A 5-character item gets 6 bytes and is cut back to 5 below.
        std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendDlgItemMessage(dialog, platform::kFileList, LB_GETTEXT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    void Fill(HWND dialog) {
        SetDlgItemText(dialog, platform::kFileFolderText, mFolder.c_str());
        SendDlgItemMessage(dialog, platform::kFileList, LB_RESETCONTENT, 0, 0);
        std::vector<std::string> folders;
        std::vector<std::string> files;
        WIN32_FIND_DATA data;
        // Folders are searched with "*.*" whatever the chosen type, so a filter like "*.txt" does
        // not hide them. "." is left out, while ".." stays as the way up.
        HANDLE find = FindFirstFile(Join(mFolder, "*.*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = data.cFileName;
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != ".")
                    folders.push_back("[" + name + "]");
            } while (FindNextFile(find, &data));
            FindClose(find);
        }
        for (const std::string& pattern : mPatterns) {
            find = FindFirstFile(Join(mFolder, pattern).c_str(), &data);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                const std::string name = data.cFileName;
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    std::find(files.begin(), files.end(), name) == files.end())
                    files.push_back(name);
            } while (FindNextFile(find, &data));
            FindClose(find);
        }
        for (const std::vector<std::string>* list : {&folders, &files})
            for (const std::string& item : *list)
                SendDlgItemMessage(dialog, platform::kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }

    // Decides what a typed or double-clicked name means. The order matters: wildcards are taken
    // before any path is built, and folders before the file checks. Returning without EndDialog
    // leaves the dialog open.
    void Accept(HWND dialog, std::string name) {
        const size_t first = name.find_first_not_of(' ');
        // Trims spaces at both ends: in "  a b " the first other character is at 2 and the last at
        // 4, so 3 characters remain.
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (name.empty())
            return;
        if (name.find_first_of("*?") != std::string::npos) {
            // The typed pattern replaces those of the chosen type until another type is picked.
            mPatterns = {name};
            Fill(dialog);
            return;
        }
        // ".." is resolved by text, so mFolder becomes the parent's path instead of growing by
        // "\..".
        std::string path = name == ".." ? Parent(mFolder) : IsWholePath(name) ? name : Join(mFolder, name);
        if (IsFolder(path)) {
            mFolder = path;
            SetDlgItemText(dialog, platform::kFileNameEdit, "");
            Fill(dialog);
            return;
        }
        const bool exists = IsFile(path);
        // Without OFN_FILEMUSTEXIST a name that does not exist is accepted, as saving a new file
        // needs.
        if ((mOfn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            const std::string text = path + "\nFile not found.\nPlease verify the correct file name was given.";
            MessageBox(dialog, text.c_str(), mSave ? "Save As" : "Open", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((mOfn.Flags & OFN_OVERWRITEPROMPT) && exists) {
            const std::string text = path + " already exists.\nDo you want to replace it?";
            if (MessageBox(dialog, text.c_str(), mSave ? "Save As" : "Open", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                return;
        }
        mOfn.file = path;
        EndDialog(dialog, IDOK);
    }

    // Refers to RunFileDialog's working copy, not to the caller's structure.
    OPENFILENAME& mOfn;
    bool mSave;
    std::vector<FileType> mTypes;
    // A copy of its own rather than an index into mTypes, because a typed wildcard can replace it.
    std::vector<std::string> mPatterns;
    std::string mFolder;
    std::string mInitialName;
};

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    if (!ofn)
        return FALSE;
    // On cancel the caller's structure stays untouched; on OK only the path is copied back.
    OPENFILENAME working = *ofn;
    if (FileDialog(working, save).Run() != IDOK)
        return FALSE;
    ofn->file = working.file;
    return TRUE;
}

} // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }

BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
