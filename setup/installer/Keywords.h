#pragma once
// The keyword table of the installation script, shared by the installer and the uninstaller.
// A statement takes the first entry whose keyword it begins with (compared without regard to
// case, no separator needed), so every keyword that begins with another stands before it.

#include <cstddef>

// The keywords' codes. They are not the table positions.
enum ScriptKeywordCode : int {
    kKwSplashScreenTitle = 0,
    kKwSplashScreenArtBmp = 1,
    kKwSplashScreenArtPos = 2,
    kKwProductName = 3,
    kKwProductVersion = 4,
    kKwProductExe = 5,
    kKwUninstallExe = 6,
    kKwProductDir = 7,
    kKwUtilityDir = 8,
    kKwProductSize = 9,
    kKwWelcomeDialog = 10,
    kKwWelcomeDialogTitle = 11,
    kKwDisk = 12,
    kKwFile = 13,
    kKwNoOverinstall = 14,
    kKwStartMenuRoot = 15,
    kKwStartMenu = 16,
    kKwRegistryEntryHex = 17,
    kKwRegistryEntry = 18,
    kKwFinalText = 19,
    kKwFinalItem = 20,
    kKwInstallRunMsg = 21,
    kKwInstallRunDX = 22,
    kKwInstallRun = 23,
    kKwInstallDelTree = 24,
    kKwInstallErase = 25,
    kKwInstallReboot = 26,
    kKwUninstallDelTree = 27,
    kKwUninstallErase = 28,
    kKwUninstallIniCopy = 29,
    kKwUninstallIniEntry = 30,
    kKwUninstallKillIniEntry = 31,
    kKwUninstallRunMsg = 32,
    kKwUninstallRun = 33,
    kKwUninstallRegistryEntry = 34,
};

struct ScriptKeyword {
    const char* keyword;
    int code;
    bool header; // header keywords act in both passes, the others only in the installation pass
};

inline constexpr size_t kScriptKeywordCount = 35;
extern const ScriptKeyword kScriptKeywords[kScriptKeywordCount];

// The first entry the statement begins with, or null.
const ScriptKeyword* MatchKeyword(const char* statement);
