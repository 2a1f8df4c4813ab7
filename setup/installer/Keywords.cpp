/*
 * Finds which script keyword a statement starts with by walking one fixed table from the top and
 * comparing prefixes. The match hands back the table entry, so the reader gets the code, the pass
 * rule and, from the keyword's length, the place where the value starts. Nothing here changes at
 * run time; the result depends only on the statement and the order of the rows.
 */
#include "setup/installer/Keywords.h"

#include <cctype>
#include <cstring>

// The row order decides matches: with InstallRun above InstallRunDX, "InstallRunDX a.exe" would
// run as InstallRun with the value "DX a.exe". The row count must equal kScriptKeywordCount, since
// a row left out would become a null keyword that the matcher reads through.
const ScriptKeyword kScriptKeywords[kScriptKeywordCount] = {
    {"SplashScreenTitle", kKwSplashScreenTitle, true},
    {"SplashScreenArtBmp", kKwSplashScreenArtBmp, true},
    {"SplashScreenArtPos", kKwSplashScreenArtPos, true},
    {"ProductName", kKwProductName, true},
    {"ProductVersion", kKwProductVersion, true},
    {"ProductExe", kKwProductExe, true},
    {"UninstallExe", kKwUninstallExe, true},
    {"ProductDir", kKwProductDir, true},
    {"UtilityDir", kKwUtilityDir, true},
    {"ProductSize", kKwProductSize, true},
    {"WelcomeDialogTitle", kKwWelcomeDialogTitle, true},
    {"WelcomeDialog", kKwWelcomeDialog, false},
    {"Disk", kKwDisk, false},
    {"File", kKwFile, false},
    {"NoOverinstall", kKwNoOverinstall, true},
    {"StartMenuRoot", kKwStartMenuRoot, false},
    {"StartMenu", kKwStartMenu, false},
    {"RegistryEntryHex", kKwRegistryEntryHex, false},
    {"RegistryEntry", kKwRegistryEntry, false},
    {"FinalText", kKwFinalText, true},
    {"FinalItem", kKwFinalItem, true},
    {"InstallRunMsg", kKwInstallRunMsg, false},
    {"InstallRunDX", kKwInstallRunDX, false},
    {"InstallRun", kKwInstallRun, false},
    {"InstallDelTree", kKwInstallDelTree, false},
    {"InstallErase", kKwInstallErase, false},
    {"InstallReboot", kKwInstallReboot, false},
    {"UninstallRunMsg", kKwUninstallRunMsg, false},
    {"UninstallRun", kKwUninstallRun, false},
    {"UninstallDelTree", kKwUninstallDelTree, false},
    {"UninstallErase", kKwUninstallErase, false},
    {"UninstallIniCopy", kKwUninstallIniCopy, false},
    {"UninstallIniEntry", kKwUninstallIniEntry, false},
    {"UninstallKillIniEntry", kKwUninstallKillIniEntry, false},
    {"UninstallRegistryEntry", kKwUninstallRegistryEntry, false},
};

namespace {
// Only the keyword's length is compared, so whatever follows it in the statement is left for the
// value.
bool BeginsWith(const char* statement, const char* keyword) {
    for (; *keyword; ++keyword, ++statement)
        if (std::tolower(static_cast<unsigned char>(*statement)) != std::tolower(static_cast<unsigned char>(*keyword)))
            return false; // the statement's terminator never equals a keyword letter
    return true;
}
} // namespace

// The returned pointer refers to the static table and stays valid for the whole run.
const ScriptKeyword* MatchKeyword(const char* statement) {
    for (const ScriptKeyword& entry : kScriptKeywords)
        if (BeginsWith(statement, entry.keyword))
            return &entry;
    return nullptr;
}
