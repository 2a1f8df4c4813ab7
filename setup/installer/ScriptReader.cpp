/*
 * Reads the installation script and carries it out in two passes. Pass 0 locates the script,
 * copies it to the temporary folder, checks and opens the copy, and acts on header statements up
 * to the welcome dialog; pass 1 rewinds the same copy and acts on all of it, so pass 0 has to come
 * first. In both, each statement is joined from its lines, matched to a keyword, has its macros
 * expanded and goes to the step for its code. Macro values are members that earlier statements
 * set, so the order of the script matters.
 */
#include "setup/installer/Keywords.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/user/Messages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Gives the drive part in upper case, "d:\setup" becoming "D:"; a shorter text is returned whole.
std::string UpperTwo(const std::string& text) {
    std::string head = text.substr(0, 2);
    for (char& c : head)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head;
}

// Compares as many characters as letters holds. A text that ends early differs at its terminator,
// so nothing beyond it is read.
bool SameLetters(const char* text, const char* letters) {
    for (; *letters; ++letters, ++text)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*letters)))
            return false;
    return true;
}

// True for a folder as well as a file.
bool PathExists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The number of the first line that holds a byte no script holds (a NUL, another control
// character but the white space ones, DEL), or 0 when there is none. Only what the reader reads
// counts: nothing from a Ctrl+Z on.
int FirstDamagedLine(const std::vector<uint8_t>& bytes) {
    int line = 1;
    for (const uint8_t byte : bytes) {
        // Tested first because 0x1A is itself a control character and would otherwise count as
        // damage.
        if (byte == 0x1A)
            return 0;
        if (byte == '\n')
            ++line;
        else if ((byte < 0x20 && !std::isspace(byte)) || byte == 0x7F)
            return line;
    }
    return 0;
}

// The start of a statement for a message.
std::string Excerpt(const char* text) {
    // A text of exactly 80 characters is shown whole; from 81 on it is cut and gets the dots.
    std::string excerpt(text, strnlen(text, 80));
    return std::strlen(text) > 80 ? excerpt + "..." : excerpt;
}

} // namespace

// FALSE comes only from pass 0, when the copy of the script could not be opened. A script that
// ends without a welcome dialog is still TRUE.
BOOL CSetstoneApp::RunScriptPass(int pass) {
    if (pass == 0) {
        // A command line with no quote at either end names the setup folder; otherwise the folder
        // comes from the program's own path.
        if (!mCommandLine.empty() && mCommandLine.front() != '"' && mCommandLine.back() != '"') {
            // TrimQuotes works in place, so it needs a writable copy with a terminator.
            std::vector<char> line(mCommandLine.begin(), mCommandLine.end());
            line.push_back('\0');
            TrimQuotes(line.data());
            mSetupDir = line.data();
            mSourceDrive = UpperTwo(mSetupDir);
        } else {
            char path[260];
            GetModuleFileName(nullptr, path, sizeof path);
            mSourceDrive = UpperTwo(path);
            if (char* slash = std::strrchr(path, '\\'))
                *slash = '\0';
            // Started from the disc's setup folder, the script lies in the folder above it.
            for (size_t i = std::strlen(path); i-- > 1;) {
                // The search runs from the end, so the deepest match counts:
                // "D:\Crvsetup\Setup.exe" has lost its file name by now, and "D:\Crvsetup" is cut
                // to "D:".
                if (path[i] == '\\' && SameLetters(path + i + 1, "Crvsetup")) {
                    path[i] = '\0';
                    break;
                }
            }
            mSetupDir = path;
        }
        std::string script;
        for (const std::string& candidate :
             {mSetupDir + "\\Product.Dat", mSetupDir + "\\Crvsetup\\Product.Dat", mSourceDrive + "\\Crvsetup\\Product.Dat"}) {
            // The first candidate found wins, so a script in the setup folder goes before one in a
            // subfolder or at the drive's root.
            if (PathExists(candidate)) {
                script = candidate;
                break;
            }
        }
        if (script.empty())
            FatalExit(LoadText(IDS_COULD_NOT_OPEN_SCRIPT));
        // This is the folder of the original script, not of the temporary copy that is read from
        // here on.
        mScriptFolder = script.substr(0, script.find_last_of('\\'));
        if (!OpenScriptCopy(script))
            return FALSE;
    } else {
        // Reading the same copy again means both passes see the same text, even if the original's
        // disk has been changed.
        mScript.Rewind();
    }
    char statement[kStatementSize];
    while (ReadStatement(statement, sizeof statement)) {
        int code = DispatchStatement(statement, pass);
        // The welcome dialog is not a header keyword, so pass 0 has not run it but only stops at
        // it. The statements after it are first seen in pass 1.
        if (pass == 0 && code == kKwWelcomeDialog)
            return TRUE;
    }
    return TRUE;
}

// False means that the copy was made but could not be opened, which has been reported; the other
// failures here end the run.
bool CSetstoneApp::OpenScriptCopy(const std::string& script) {
    RemoveStaleScriptCopies();
    char copy[260] = {};
    // With 0 as its number, GetTempFileName creates the file to reserve the name, so the copy
    // below has to be allowed to overwrite it.
    if (GetTempFileName(mTempDir.c_str(), "PDT", 0, copy) != 0) {
        mScriptCopyName = copy;
        // The hold marks the copy as in use: RemoveStaleScriptCopies passes over held files, so
        // another running installer leaves this one alone.
        mScriptCopyHold = platform::FileHold(copy);
    }
    if (mScriptCopyName.empty() || !CopyFile(script.c_str(), copy, FALSE))
        FatalExit(LoadText(IDS_CANNOT_COPY, script, copy));
    // The reader cuts statements at a NUL and takes binary garbage for text, so such a script
    // would run with statements silently lost: it is refused before any of them runs.
    std::vector<uint8_t> bytes;
    try {
        // After a failed read the bytes stay empty, the damage check finds nothing and the open
        // below reports the trouble.
        bytes = platform::ReadWholeFile(mScriptCopyName);
    } catch (const CFileException&) {
        // reported when the copy is opened
    }
    if (const int line = FirstDamagedLine(bytes))
        FatalExit(LoadText(IDS_SCRIPT_DAMAGED, script, std::to_string(line)));
    if (!mScript.Open(mScriptCopyName, "r")) {
        ShowMessage(kMessageError, LoadText(IDS_CANT_OPEN, mScriptCopyName), 0);
        return false;
    }
    return true;
}

void CSetstoneApp::RemoveStaleScriptCopies() {
    if (mTempDir.empty())
        return;
    std::string folder = mTempDir;
    if (folder.back() != '\\')
        folder += '\\';
    // Names are collected first and deleted after the search is closed, so the deletes cannot
    // disturb the listing.
    std::vector<std::string> stale;
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile((folder + "PDT*.TMP").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string path = folder + entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !platform::IsFileHeld(path))
            stale.push_back(path);
    } while (FindNextFile(find, &entry));
    FindClose(find);
    for (const std::string& path : stale) {
        // A copy takes over the attributes of its source, and a script from a disc is read-only,
        // which DeleteFile would refuse. A file that still cannot be deleted is left without a
        // message.
        SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFile(path.c_str());
    }
}

// Takes the line piece by piece until one ends in a newline. The end of the file also ends it
// quietly; a read error ends the run.
void CSetstoneApp::SkipRestOfLine(platform::TextFile& script) {
    char piece[kLineSize];
    while (script.Gets(piece, sizeof piece)) {
        size_t n = std::strlen(piece);
        if (n > 0 && piece[n - 1] == '\n')
            return;
    }
    if (script.Error())
        FatalExit(LoadText(IDS_CANNOT_READ_SCRIPT));
}

char* CSetstoneApp::ReadStatement(char* buffer, size_t size) { return ReadStatementFrom(mScript, buffer, size); }

// Builds one statement in buffer, joining its trimmed lines with single blanks: "File a.txt, #
// note" and "b.txt;" give "File a.txt, b.txt". Null means the file has ended.
char* CSetstoneApp::ReadStatementFrom(platform::TextFile& script, char* buffer, size_t size) {
    buffer[0] = '\0';
    size_t length = 0;
    // Kept across lines, so inside an open quote a ';' or '#' on a later line is still plain text.
    bool quoted = false;
    for (;;) {
        char line[kLineSize];
        if (!script.Gets(line, sizeof line)) {
            if (script.Error())
                FatalExit(LoadText(IDS_CANNOT_READ_SCRIPT));
            return nullptr; // a statement begun and not ended by ';' is dropped
        }
        const size_t read = std::strlen(line);
        // The file's last line may also lack a newline; skipping its rest then just meets the end
        // of the file.
        const bool wholeLine = read > 0 && line[read - 1] == '\n';
        bool complete = false;
        bool cut = false;
        for (size_t i = 0; i < read; ++i) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else if (!quoted && (line[i] == ';' || line[i] == '#')) {
                // Whichever of ';' and '#' comes first outside quotes cuts the line. With "A b; C
                // d;" only "A b" is kept, so a line holds at most one statement end.
                complete = line[i] == ';';
                cut = true;
                line[i] = '\0';
                break;
            }
        }
        // A cut in a piece of a longer line drops the rest of that line, so the tail of a comment
        // never runs as a statement of its own.
        if (cut && !wholeLine)
            SkipRestOfLine(script);
        TrimWhitespace(line);
        if (line[0]) {
            const size_t add = std::strlen(line) + (length ? 1 : 0);
            // The sum counts the joining blank and the terminator: 10 characters held and 5 more
            // need 10 + 6 + 1 = 17 bytes.
            if (length + add + 1 > size) {
                buffer[std::min(length, size - 1)] = '\0';
                FatalExit(LoadText(IDS_STATEMENT_TOO_LONG, Excerpt(buffer)));
            }
            if (length)
                buffer[length++] = ' ';
            std::memcpy(buffer + length, line, std::strlen(line) + 1);
            length += std::strlen(line);
        }
        // A ';' with nothing before it is no statement, and reading goes on.
        if (complete && length > 0)
            return buffer;
    }
}

BOOL CSetstoneApp::CloseScript() {
    mScript.Close();
    return TRUE;
}

// Returns the keyword's code whether or not the statement was acted on, which lets pass 0 stop at
// the welcome dialog. An unknown statement gives -1 and is passed over silently.
int CSetstoneApp::DispatchStatement(char* statement, int pass) {
    const ScriptKeyword* entry = MatchKeyword(statement);
    if (!entry)
        return -1;
    char* value = statement + std::strlen(entry->keyword);
    TrimWhitespace(value);
    // The value is expanded inside the statement's own buffer, so its room is what is left behind
    // the keyword: for "File", at most kStatementSize - 4. The statement must therefore lie in a
    // buffer of kStatementSize bytes.
    ExpandMacros(value, kStatementSize - static_cast<size_t>(value - statement));
    if (pass == 1 || entry->header)
        RunAction(entry->code, value, pass);
    return entry->code;
}

void CSetstoneApp::ExpandMacros(char* text, size_t capacity) {
    char windowsDir[256] = {};
    char systemDir[256] = {};
    char tempDir[260] = {};
    // These calls return the size they need when the buffer is too small; the macro is then
    // treated as empty.
    if (GetWindowsDirectory(windowsDir, sizeof windowsDir) >= sizeof windowsDir)
        windowsDir[0] = '\0';
    if (GetSystemDirectory(systemDir, sizeof systemDir) >= sizeof systemDir)
        systemDir[0] = '\0';
    if (GetTempPath(sizeof tempDir, tempDir) >= sizeof tempDir)
        tempDir[0] = '\0';
    const struct {
        const char* token;
        std::string value;
    } macros[] = {
        {"[InstallDir]", mInstallDir},
        {"[SourceDrive]", mSourceDrive},
        {"[WindowsDir]", windowsDir},
        {"[SystemDir]", systemDir},
        {"[TempDir]", tempDir},
        {"[ProductVersion]", mProductVersion},
        {"[ProductName]", mProductName},
        {"[ProductDir]", mProductDir},
        {"[UtilityDir]", mUtilityDir},
        {"[ProductExe]", mProductExe},
        {"[UninstallExe]", mUninstallExe},
        {"[SetupDir]", mSetupDir},
    };
    // Taken before the replacements, so the message quotes what the script says and not a
    // half-expanded text.
    const std::string before = Excerpt(text);
    // Reset for each statement, as the delete guards ask it about the statement being run.
    mEmptyMacro = false;
    // All tokens are looked for before the first replacement, because afterwards an empty value
    // leaves no trace in the text. Tokens match only in the exact case written here.
    for (const auto& macro : macros) {
        if (macro.value.empty() && std::strstr(text, macro.token))
            mEmptyMacro = true;
    }
    // Replacements follow the table's order, so a token inside an inserted value is expanded too
    // when its row comes later.
    for (const auto& macro : macros)
        if (!ReplaceAll(text, capacity, macro.token, macro.value.c_str()))
            FatalExit(LoadText(IDS_EXPANSION_TOO_LONG, before));
}

void CSetstoneApp::RunAction(int code, char* value, int pass) {
    switch (code) {
    case kKwSplashScreenTitle: SetSplashScreenTitle(value); break;
    case kKwSplashScreenArtBmp: SetSplashScreenArtBmp(value); break;
    case kKwSplashScreenArtPos: SetSplashScreenArtPos(value); break;
    case kKwProductName: SetProductName(value); break;
    case kKwProductVersion: SetProductVersion(value); break;
    case kKwProductExe: SetProductExe(value); break;
    case kKwUninstallExe: SetUninstallExe(value); break;
    case kKwProductDir: SetProductDir(value); break;
    case kKwUtilityDir: SetUtilityDir(value); break;
    case kKwProductSize: SetProductSize(value); break;
    case kKwWelcomeDialogTitle: SetWelcomeDialogTitle(value); break;
    // Accepted, but without any effect here.
    case kKwNoOverinstall: break;
    case kKwFinalText:
        // FinalText is a header keyword and can come through in both passes; the offer belongs to
        // the installation pass alone.
        if (pass == 1)
            OfferNooktopEntry();
        DoFinalText(value);
        break;
    case kKwFinalItem: DoFinalItem(value); break;
    case kKwWelcomeDialog: DoWelcomeDialog(value); break;
    case kKwDisk: DoDisk(value); break;
    case kKwFile: DoFile(value); break;
    case kKwStartMenuRoot: DoStartMenuRoot(value); break;
    case kKwStartMenu: DoStartMenu(value); break;
    case kKwRegistryEntryHex: DoRegistryEntryHex(value); break;
    case kKwRegistryEntry: DoRegistryEntry(value); break;
    case kKwInstallRunMsg: DoInstallRunMsg(value); break;
    case kKwInstallRunDX: DoInstallRunDX(value); break;
    case kKwInstallRun: DoInstallRun(value); break;
    case kKwInstallDelTree: DoInstallDelTree(value); break;
    case kKwInstallErase: DoInstallErase(value); break;
    case kKwInstallReboot: DoInstallReboot(value); break;
    default: break; // the uninstaller's keywords
    }
}

void CSetstoneApp::SetSplashScreenArtPos(const char* value) {
    int x = 0;
    int y = 0;
    // Both numbers are needed: "40, 25" sets the position, while "40" alone leaves the earlier one
    // in place.
    if (std::sscanf(value, "%d, %d", &x, &y) == 2) {
        mSplashX = static_cast<int16_t>(x);
        mSplashY = static_cast<int16_t>(y);
    }
}

void CSetstoneApp::SetProductSize(const char* value) {
    // atoi's reading, without its undefined overflow: a number past 32 bits stops at the limit.
    long long size = std::strtoll(value, nullptr, 10);
    // "3000000000" is stored as 2147483647, and text without a leading number as 0.
    mProductSize = static_cast<int32_t>(std::clamp<long long>(size, INT32_MIN, INT32_MAX));
}

// A later FinalText replaces the earlier one.
void CSetstoneApp::DoFinalText(char* value) { mFinalText = TrimQuotes(value); }

// Items keep the script's order, and the count never passes the array's end.
void CSetstoneApp::DoFinalItem(char* value) {
    // The final dialog shows five; more than ten are not kept.
    if (mFinalItemCount < kMaxFinalItems)
        mFinalItems[mFinalItemCount++] = TrimQuotes(value);
}
