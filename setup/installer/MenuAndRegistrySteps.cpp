// The Start Menu and registry-entry steps.
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/ShellLink.h"

namespace {

// The buffers of a registry or Start Menu line hold 256 bytes: a longer field is refused whole.
constexpr size_t kFieldBytes = 256;

// A field of exactly 256 characters still passes; 257 is refused.
bool TooLong(std::initializer_list<const std::string*> fields) {
    for (const std::string* field : fields)
        if (field->size() > kFieldBytes)
            return true;
    return false;
}

} // namespace

// Sets the folder that the StartMenu statements after it put their links in, so it has to stand
// before them in the script. A later StartMenuRoot redirects the links that follow.
void CSetstoneApp::DoStartMenuRoot(char* value) {
    mStartMenuFolder = MakerStartMenuGroup() + "\\" + value;
    MakeFolderPath(mStartMenuFolder.c_str());
}

void CSetstoneApp::DoStartMenu(char* value) {
    std::vector<std::string> fields = CutFields(value, 5);
    const std::string description = Trimmed(fields[0]);
    const std::string target = Trimmed(fields[1]);
    const std::string linkName = Trimmed(fields[2]);
    const std::string icon = Trimmed(fields[3]);
    // Arguments count only when an icon is given: a line with a blank icon field loses its fifth
    // field.
    const std::string arguments = icon.empty() ? std::string() : Trimmed(fields[4]);
    // Without an earlier StartMenuRoot there is no folder for the link, and the line is passed
    // over silently.
    if (mStartMenuFolder.empty())
        return;
    // A line that is too long costs only this shortcut: it is reported, with the link name cut to
    // 64 characters, and the script goes on. The registry steps below end the run instead.
    if (TooLong({&description, &target, &linkName, &icon, &arguments})) {
        ShowMessage(kMessageError, LoadText(IDS_START_MENU_LINE_TOO_LONG, linkName.substr(0, 64)), 0);
        return;
    }
    CreateShortcut(description, target, mStartMenuFolder + "\\" + linkName + ".lnk", icon, arguments);
}

void CSetstoneApp::CreateShortcut(const std::string& description, const std::string& target, const std::string& linkFile,
                                  const std::string& icon, const std::string& arguments) {
    platform::ShellLink link;
    link.target = target;
    link.description = description;
    link.iconPath = icon;
    link.iconIndex = 0;
    link.arguments = arguments;
    try {
        platform::SaveShellLink(linkFile, link);
    } catch (const CFileException&) {
        // A shortcut that cannot be made is simply missing.
    }
}

void CSetstoneApp::DoRegistryEntry(char* value) {
    SetStatus(IDS_MAKING_REGISTRY_ENTRY);
    std::vector<std::string> fields = CutFields(value, 3);
    const std::string key = Trimmed(fields[0]);
    const std::string name = Trimmed(fields[1]);
    // Text without a name is dropped here, so a line with only a key writes neither.
    const std::string text = name.empty() ? std::string() : Trimmed(fields[2]);
    if (TooLong({&key, &name, &text}))
        FatalExit(LoadText(IDS_REGISTRY_LINE_TOO_LONG, key.substr(0, 128)));
    // Null and empty mean different things to the write: a blank name goes as null. The text is
    // judged before trimming, so an empty third field goes as null while one holding only blanks
    // still goes as a string.
    const bool hasName = !fields[1].empty() && fields[1].find_first_not_of(" \t") != std::string::npos;
    const bool hasText = hasName && !fields[2].empty();
    WriteRegistryString(key.c_str(), hasName ? name.c_str() : nullptr, hasText ? text.c_str() : nullptr);
}

void CSetstoneApp::DoRegistryEntryHex(char* value) {
    SetStatus(IDS_MAKING_REGISTRY_ENTRY);
    std::vector<std::string> fields = CutFields(value, 3);
    const std::string key = Trimmed(fields[0]);
    const std::string name = Trimmed(fields[1]);
    const std::string digits = Trimmed(fields[2]);
    // The extra byte makes excess visible: data of 257 bytes gives a count of 257, which the check
    // below refuses, where a buffer of 256 could not tell a full field from an overlong one.
    unsigned char bytes[kFieldBytes + 1];
    const size_t count = ParseHexBytes(bytes, sizeof bytes, digits.c_str());
    if (TooLong({&key, &name}) || count > kFieldBytes)
        FatalExit(LoadText(IDS_REGISTRY_LINE_TOO_LONG, key.substr(0, 128)));
    // Unlike the string form, the data is written even without a name, and no digits give a count
    // of 0.
    const bool hasName = !name.empty();
    WriteRegistryBinary(key.c_str(), hasName ? name.c_str() : nullptr, bytes, static_cast<DWORD>(count));
}
