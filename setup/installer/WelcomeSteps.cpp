// The welcome, disk, final and child-desktop steps: what the user sees of an installation.
#include "setup/installer/InstallPaths.h"
#include "setup/installer/Keywords.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/user/MessageBox.h"

#include <cctype>
#include <cstring>
#include <strings.h>

// Text is dropped unless the progress dialog is up, that is between DoWelcomeDialog and
// ShowFinalDialog.
void CSetstoneApp::SetStatus(UINT id, const std::string& arg) {
    if (mProgressOpen)
        mHost.SetProgressStatus(LoadText(id, arg));
}

std::string CSetstoneApp::Expanded(const std::string& text) {
    char buffer[kStatementSize] = {};
    // copy adds no terminator; the zeroed buffer and the byte held back supply it. Text longer
    // than kStatementSize - 1 is cut before its macros are expanded in place.
    text.copy(buffer, sizeof buffer - 1);
    ExpandMacros(buffer, sizeof buffer);
    return buffer;
}

// Reads the script copy on its own, ahead of the File steps, to list what will be installed below
// the folder the user is about to choose. The list is empty if there is no copy or it cannot be
// opened.
std::vector<std::string> CSetstoneApp::ReadFilesBelowInstallDir() {
    static const std::string kToken = "[InstallDir]";
    platform::TextFile script;
    if (mScriptCopyName.empty() || !script.Open(mScriptCopyName, "r"))
        return {};
    std::vector<std::string> files;
    bool welcomed = false; // File lines before the welcome step install into the folder offered
    char statement[kStatementSize];
    while (ReadStatementFrom(script, statement, sizeof statement)) {
        const ScriptKeyword* entry = MatchKeyword(statement);
        welcomed = welcomed || (entry && entry->code == kKwWelcomeDialog);
        if (!welcomed || !entry || entry->code != kKwFile)
            continue;
        const std::vector<std::string> fields = CutFields(statement + std::strlen(entry->keyword), 2);
        const std::string destination = Trimmed(fields[1]);
        // The token must open the destination, in this exact letter case; files bound for other
        // places do not depend on the user's choice.
        if (destination.compare(0, kToken.size(), kToken) != 0)
            continue;
        std::string folder, name, sourceFolder, sourceName;
        // The token is cut off before expansion because the folder is not chosen yet:
        // "[InstallDir]\Data\a.dat" goes on as "\Data\a.dat", so the entries stay relative.
        SplitPathName(Expanded(destination.substr(kToken.size())).c_str(), &folder, &name);
        SplitPathName(Expanded(Trimmed(fields[0])).c_str(), &sourceFolder, &sourceName);
        // The File step also writes the source's name and the in-use name into the folder.
        std::string longest = name;
        // One entry stands for all three names, so it carries the longest; on a tie the
        // destination's own name stays.
        for (const std::string& other : {sourceName, InUseName(name)})
            if (other.size() > longest.size())
                longest = other;
        files.push_back(folder + "\\" + longest);
    }
    return files;
}

void CSetstoneApp::DoWelcomeDialog(char*) {
    // The list must be ready before the destination dialog opens, since the host passes it on to
    // that dialog.
    mFilesBelowInstallDir = ReadFilesBelowInstallDir();
    if (!mHost.LoadSplashPicture(*this))
        ShowMessage(kMessageError, LoadText(IDS_UNABLE_TO_OPEN, mSplashScreenArtBmp), 0);
    mHost.OpenBackgroundWindow(*this);
    std::string folder;
    // EndRun must not return here: the lines below would take the empty folder as the user's
    // choice.
    if (!mHost.RunDestinationDialog(*this, &folder))
        EndRun(0);
    mHost.OpenProgressDialog(*this, LoadText(IDS_INSTALLING_CAPTION, mProductName));
    mProgressOpen = true;
    mInstallDir = folder;
    WriteRegistryString((std::string("\\") + kMakerName).c_str(), "Default Home", mInstallDir.c_str());
}

// Holds the script until the disc with the wanted volume label is in the source drive, asking
// again after each OK; Cancel ends the setup.
void CSetstoneApp::DoDisk(char* value) {
    std::vector<std::string> fields = CutFields(value, 2);
    const std::string label = Trimmed(fields[0]);
    const std::string diskName = Trimmed(fields[1]);
    const std::string root = mSourceDrive + "\\";
    const std::string prompt = LoadText(IDS_INSERT_DISK, diskName, mSourceDrive);
    for (;;) {
        char volume[13] = {};
        if (GetVolumeInformation(root.c_str(), volume, sizeof volume, nullptr, nullptr, nullptr, nullptr, 0)) {
            if (strcasecmp(volume, label.c_str()) == 0)
                return;
        } else if (GetDriveType(root.c_str()) == DRIVE_NO_ROOT_DIR) {
            // Only a drive that does not exist is fatal. An existing drive that cannot be read,
            // such as an empty one, falls through to the prompt.
            FatalExit(LoadText(IDS_NO_VOLUME_INFO, root));
        }
        // A wrong disc, or none in the drive.
        if (ShowMessage(kMessagePlain, prompt, MB_OKCANCEL) != IDOK)
            FatalExit(LoadText(IDS_SETUP_CANCELLED));
        if (mProgressOpen)
            mHost.FocusProgressDialog();
    }
}

void CSetstoneApp::OfferNooktopEntry() {
    HKEY key = nullptr;
    // The key's presence decides whether the question is asked at all; if it cannot be opened with
    // full access, the offer is silently left out.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, (kMakerKey + "\\Nooktop\\AddApp").c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    if (ShowMessage(kMessagePlain, LoadText(IDS_OFFER_NOOKTOP, mProductName), MB_YESNO) == IDYES) {
        const std::string program = mInstallDir + "\\" + mProductDir + "\\" + mProductExe + ".exe";
        if (RegSetValueEx(key, mProductName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(program.data()),
                          static_cast<DWORD>(program.size())) != ERROR_SUCCESS) {
            // Closed here because FatalExit ends the run before the close below is reached.
            RegCloseKey(key);
            FatalExit(LoadText(IDS_NOOKTOP_VALUE_FAILED));
        }
    }
    RegCloseKey(key);
}

void CSetstoneApp::ShowFinalDialog() {
    if (mProgressOpen) {
        mHost.CloseProgressDialog();
        // Cleared with the dialog, so that later SetStatus and DoDisk calls leave the closed
        // window alone.
        mProgressOpen = false;
    }
    std::vector<TFinalItem> items;
    for (size_t i = 0; i < mFinalItemCount; ++i) {
        // Cut at ',' only: caption, command line, text, flags.
        std::vector<std::string> fields;
        const std::string& value = mFinalItems[i];
        size_t pos = 0;
        // Quotes do not protect a comma, so one inside the text starts the next field. Whatever
        // follows a fourth comma is dropped.
        while (fields.size() < 4) {
            const size_t comma = value.find(',', pos);
            if (pos > value.size())
                break;
            fields.push_back(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        // Pads a short item so that the indexes below exist: "Read me, notepad.exe" gets an empty
        // text and no flags, and so does not close the dialog.
        fields.resize(4);
        TFinalItem item;
        item.caption = Trimmed(fields[0]);
        item.commandLine = Trimmed(fields[1]);
        item.text = QuotesTrimmed(fields[2]);
        std::string flags = fields[3];
        for (char& c : flags)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A K anywhere in the flags counts, in either letter case; other letters are ignored.
        item.closes = flags.find('K') != std::string::npos;
        items.push_back(item);
    }
    mHost.RunFinalDialog(*this, mWelcomeDialogTitle, mFinalText, items);
}
