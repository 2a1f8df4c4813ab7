#pragma once
// Clearstone, the uninstaller: the installer's application run with a driver that reads the
// installed copy of Product.Dat once from top to bottom and undoes every line whose keyword it
// knows, then lowers "Uninstaller Count", schedules its own deletion when the count reaches 0 and
// offers a restart.
//
// Contract
// - The command line is one folder in double quotes: the folder of the installed Product.Dat. A
//   lone quote, an empty folder, a missing script and a script or folder that other users of the
//   machine may write are refused before anything is changed.
// - "Installed" means the product key with its "Install Path" value exists; a product whose
//   program file is already gone can still be removed.
// - Removal forgives what is already gone. Counts (the uninstaller's and the shared files') never
//   drop below 0.
// - Registry lines remove whole keys only inside HKEY_LOCAL_MACHINE\Software\Corvane, pruning
//   emptied parents up to that key and never above it. Outside it only the line's value goes, and
//   its key only when left with no values and no subkeys.
// - Files, folders, Start Menu entries and folders are deleted only on full paths that pass the
//   installer's delete guard (CDeleteGuard); a drive's root and Windows' own folders (the
//   Windows, system, temporary and program-files folders, the Start Menu and its Programs folder)
//   are never pruned. [InstallDir] is the product's own: the folder above the one its "Install
//   Path" names, not the maker's "Default Home".
// - No window of its own: every message box is ownerless. Main thread only.

#include "setup/installer/SetstoneApp.h"

#include <cstdint>
#include <string>

class CClearstoneApp : public CSetstoneApp {
public:
    // `commandLine` is the text after the program's name.
    explicit CClearstoneApp(std::string commandLine);

    BOOL InitInstance() override;
    void RunUninstall();
    // Locates, copies and opens the script (pass 0) or rewinds it (pass 1), then reads and
    // dispatches its statements; pass 0 ends at the first WelcomeDialog.
    BOOL RunScriptPass(int pass);
    // The matched keyword's code, or -1; `statement` lies at the start of a kStatementSize buffer.
    int DispatchStatement(char* statement, int pass);
    void FinishUninstall();
    void AskRestartAfterUninstall();

    // The undo steps; each takes the statement's value (changed in place).
    void UndoFile(char* value);
    void UndoStartMenu(char* value);
    void UndoRegistryEntry(char* value);
    void UndoRegistryEntryHex(char* value);
    void DoUninstallRegistryEntry(char* value);
    void DoUninstallIniCopy(char* value);
    void DoUninstallKillIniEntry(char* value);
    void DoUninstallIniEntry(char* value);

    // Removes one installed file (flags "D": a shared file whose count is lowered first) and the
    // folders it leaves empty.
    void UninstallFile(const std::string& path, const std::string& flags);
    // Deletes one Start Menu link (with its desktop entry) and its emptied folders.
    void RemoveShortcut(const std::string& linkFile);
    // Removes the registry entry of a RegistryEntry, RegistryEntryHex or UninstallRegistryEntry
    // line (see the contract); `name` may be empty.
    void DeleteEmptyRegistryKeys(const std::string& key, const std::string& name);

    // The [InstallDir] of the installed product: the parent of its folder as "Install Path" (or
    // else the command line) names it; empty when neither ends with the product's folder name.
    std::string InstalledFolder() const;

    // Whether the folder is one of Windows' own (CSetstoneApp::IsProtectedFolder), which are never
    // pruned.
    bool IsSystemFolder(const std::string& folder) const;

private:
    void RunUninstallAction(int code, char* value);
    void PruneEmptyFolders(std::string folder);
};

// The key path HKEY_LOCAL_MACHINE\Software\<key> of a script's registry line and whether the key
// lies inside Software\Corvane (the maker's key itself included).
struct TScriptKeyPath {
    std::string path;
    bool insideMaker = false;
};
TScriptKeyPath ScriptKeyPath(const std::string& key);
