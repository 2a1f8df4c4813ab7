/*
 * Routes each named read or write to a registry tree or a profile file, chosen by the store's kind
 * and by whether a registry key name is set. The id forms turn ids into texts through the
 * installed loader, then call the ByName forms, which pick the handler. Registry handlers open the
 * section key, do one operation and close it; only OpenAppKey passes a handle on to its caller.
 * The two names and the loader are globals shared by all stores, so they must be set before
 * settings are used.
 */
#include "engine/stage/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/ByteReader.h"
#include "platform/machine/Profile.h"

namespace {

std::string gRegistryKey;
std::string gProfileName;
TSettingsStore::StringLoader gLoader;

// Reads ask for the same rights as writes, because OpenPath may have to create keys on the way.
constexpr REGSAM kSectionAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE; // 0x2001F

// An empty std::function tests false, so without a loader each id counts as unknown instead of
// raising bad_function_call.
bool LoadText(uint32_t id, std::string& text) { return gLoader && gLoader(id, text); }

// Opens or creates one key under a parent; null on failure.
HKEY CreateKey(HKEY parent, const std::string& name) {
    HKEY key = nullptr;
    // RegCreateKeyEx opens a key that already exists, so repeating this for the same path leaves
    // its values alone.
    if (RegCreateKeyEx(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kSectionAccess, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

// root\Software\<registry key>\<profile name>[\<section>], created on the way; null on failure.
HKEY OpenPath(HKEY root, const std::string* section) {
    HKEY software = nullptr;
    if (RegOpenKeyEx(root, "Software", 0, kSectionAccess, &software) != ERROR_SUCCESS)
        return nullptr;
    HKEY company = CreateKey(software, gRegistryKey);
    // Each parent is closed as soon as its child has been tried, since an open child does not need
    // it. The caller gets one handle to close, or none on failure.
    RegCloseKey(software);
    if (!company)
        return nullptr;
    HKEY app = CreateKey(company, gProfileName);
    RegCloseKey(company);
    // Without a section the application key itself is the result; a failed creation leaves here as
    // null too.
    if (!app || !section)
        return app;
    HKEY key = CreateKey(app, *section);
    RegCloseKey(app);
    return key;
}

std::string IntText(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // int32_t.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// --- the handlers of each kind, by section and key texts ---------------------------------------

std::string RegistryGetString(HKEY root, const std::string& section, const std::string& key, const std::string& defaultValue) {
    HKEY sectionKey = OpenPath(root, &section);
    if (!sectionKey)
        return defaultValue;
    std::string value = TSettingsStore::ReadRegistryString(sectionKey, key.c_str(), defaultValue);
    RegCloseKey(sectionKey);
    return value;
}

int RegistryWriteString(HKEY root, const std::string& section, const char* key, const char* value) {
    // No key means removing the whole section. The path is opened without the section, so that it
    // is not created just to be deleted; a missing section makes RegDeleteKey fail and answers 0.
    if (!key) {
        HKEY app = OpenPath(root, nullptr);
        if (!app)
            return 0;
        const LONG rc = RegDeleteKey(app, section.c_str());
        RegCloseKey(app);
        return rc == ERROR_SUCCESS ? 1 : 0;
    }
    HKEY sectionKey = OpenPath(root, &section);
    if (!sectionKey)
        return 0;
    LONG rc;
    // The size of a REG_SZ counts its terminator: "on" is stored as 3 bytes. A null value deletes
    // the entry, and answers 0 if there was none.
    if (value)
        rc = RegSetValueEx(sectionKey, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
    else
        rc = RegDeleteValue(sectionKey, key);
    RegCloseKey(sectionKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int32_t RegistryGetInt(HKEY root, const std::string& section, const std::string& key, int32_t defaultValue) {
    HKEY sectionKey = OpenPath(root, &section);
    if (!sectionKey)
        return defaultValue;
    // size goes in as the room in data and comes back as the stored length. A longer value makes
    // the query fail with ERROR_MORE_DATA, so it ends in the default.
    DWORD type = 0, size = 4;
    uint8_t data[4] = {};
    const LONG rc = RegQueryValueEx(sectionKey, key.c_str(), nullptr, &type, data, &size);
    RegCloseKey(sectionKey);
    // Shorter data would leave bytes unset; another type holds no number.
    if (rc != ERROR_SUCCESS || size != 4 || type != REG_DWORD)
        return defaultValue;
    return platform::ByteReader(data, sizeof data, key).S32LE(); // REG_DWORD: little-endian
}

int RegistryWriteInt(HKEY root, const std::string& section, const std::string& key, int32_t value) {
    HKEY sectionKey = OpenPath(root, &section);
    if (!sectionKey)
        return 0;
    // Low byte first, the order RegistryGetInt reads back: 258 is stored as 02 01 00 00. Shifting
    // the unsigned copy keeps negative values well defined: -1 gives four FF bytes.
    const uint32_t v = uint32_t(value);
    const BYTE data[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    const LONG rc = RegSetValueEx(sectionKey, key.c_str(), 0, REG_DWORD, data, 4);
    RegCloseKey(sectionKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

std::string IniGetString(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& defaultValue) {
    return platform::ReadProfileString(section, key, defaultValue, file);
}

int IniWriteString(const std::string& file, const std::string& section, const char* key, const char* value) {
    // The profile call takes the nulls itself: a null key removes the section and a null value the
    // key, which matches RegistryWriteString.
    return WritePrivateProfileString(section.c_str(), key, value, file.c_str()) ? 1 : 0;
}

int32_t IniGetInt(const std::string& file, const std::string& section, const std::string& key, int32_t defaultValue) {
    // The call returns a UINT, and the cast restores a negative default: -1 comes back as
    // 4294967295 and ends as -1 again.
    return int32_t(GetPrivateProfileInt(section.c_str(), key.c_str(), defaultValue, file.c_str()));
}

} // namespace

// mKind is worked out from mRoot, so mRoot must stay declared before it: members are initialized
// in declaration order.
TSettingsStore::TSettingsStore(HKEY root)
        : mRoot(root ? root : HKEY_LOCAL_MACHINE), mKind(mRoot == HKEY_CURRENT_USER ? kApplicationProfile : kRegistry) {}

TSettingsStore::~TSettingsStore() { mDirty = 0; }

// Root and kind take effect even when the path is refused, so a caller that wants kind 2 must
// check the answer.
bool TSettingsStore::Init(int32_t kind, HKEY root, const char* iniPath) {
    mDirty = 0;
    mRead = 0;
    mIniPath[0] = '\0';
    bool accepted = true;
    if (iniPath) {
        const size_t length = std::strlen(iniPath);
        if (length < sizeof mIniPath)
            std::memcpy(mIniPath, iniPath, length + 1);
        else
            accepted = false; // a cut path would name another file
    }
    mRoot = root ? root : HKEY_LOCAL_MACHINE;
    // Kind 2 is kept under any root. Under HKEY_CURRENT_USER every other kind becomes 0; elsewhere
    // the kind is stored as given, and one outside the enum makes the ByName reads give their
    // default and writes answer 0.
    mKind = (kind == kPrivateIni || mRoot != HKEY_CURRENT_USER) ? kind : kApplicationProfile;
    return accepted;
}

void TSettingsStore::SetApplicationNames(const std::string& registryKey, const std::string& profileName) {
    gRegistryKey = registryKey;
    gProfileName = profileName;
}

bool TSettingsStore::LoadSettingText(uint32_t id, std::string& text) { return LoadText(id, text); }

// Hands back the loader it replaces, so that a scoped override can restore it.
TSettingsStore::StringLoader TSettingsStore::SetStringLoader(StringLoader loader) {
    return std::exchange(gLoader, std::move(loader));
}

std::string TSettingsStore::GetStringByName(const std::string& section, const std::string& key,
                                            const std::string& defaultValue) const {
    switch (mKind) {
    case kPrivateIni: return IniGetString(mIniPath, section, key, defaultValue);
    case kApplicationProfile:
    case kRegistry: {
        if (gRegistryKey.empty())
            return IniGetString(gProfileName, section, key, defaultValue);
        // The application profile is the registry under HKEY_CURRENT_USER.
        return RegistryGetString(mKind == kRegistry ? mRoot : HKEY_CURRENT_USER, section, key, defaultValue);
    }
    default: return defaultValue;
    }
}

int TSettingsStore::WriteStringByName(const std::string& section, const char* key, const char* value) {
    switch (mKind) {
    case kPrivateIni: return IniWriteString(mIniPath, section, key, value);
    case kApplicationProfile:
    case kRegistry:
        if (gRegistryKey.empty())
            return IniWriteString(gProfileName, section, key, value);
        return RegistryWriteString(mKind == kRegistry ? mRoot : HKEY_CURRENT_USER, section, key, value);
    default: return 0;
    }
}

int32_t TSettingsStore::GetIntByName(const std::string& section, const std::string& key, int32_t defaultValue) const {
    switch (mKind) {
    case kPrivateIni: return IniGetInt(mIniPath, section, key, defaultValue);
    case kApplicationProfile:
    case kRegistry:
        if (gRegistryKey.empty())
            return IniGetInt(gProfileName, section, key, defaultValue);
        return RegistryGetInt(mKind == kRegistry ? mRoot : HKEY_CURRENT_USER, section, key, defaultValue);
    default: return defaultValue;
    }
}

int TSettingsStore::WriteIntByName(const std::string& section, const std::string& key, int32_t value) {
    switch (mKind) {
    // INI files hold text, so the number is written as decimal digits. The temporary string lives
    // until the call has returned.
    case kPrivateIni: return IniWriteString(mIniPath, section, key.c_str(), IntText(value).c_str());
    case kApplicationProfile:
    case kRegistry:
        if (gRegistryKey.empty())
            return IniWriteString(gProfileName, section, key.c_str(), IntText(value).c_str());
        return RegistryWriteInt(mKind == kRegistry ? mRoot : HKEY_CURRENT_USER, section, key, value);
    default: return 0;
    }
}

std::string TSettingsStore::GetString(uint32_t sectionId, uint32_t keyId, const std::string& defaultValue) const {
    std::string section, key;
    // Both ids are resolved before the store is touched, so an unknown id creates no registry
    // keys.
    if (!LoadText(sectionId, section) || !LoadText(keyId, key))
        return defaultValue;
    return GetStringByName(section, key, defaultValue);
}

int TSettingsStore::WriteString(uint32_t sectionId, uint32_t keyId, const char* value) {
    std::string section, key;
    if (!LoadText(sectionId, section))
        return 0;
    // Tested before any lookup, because id 0 is a request and not a string. A nonzero id that
    // fails to load answers 0 below and so cannot remove the section by mistake.
    if (keyId == 0)
        return WriteStringByName(section, nullptr, nullptr);
    if (!LoadText(keyId, key))
        return 0;
    return WriteStringByName(section, key.c_str(), value);
}

int32_t TSettingsStore::GetInt(uint32_t sectionId, const char* key, int32_t defaultValue) const {
    std::string section;
    // A null key must stop here: GetIntByName takes a std::string, which cannot be built from
    // null.
    if (!key || !LoadText(sectionId, section))
        return defaultValue;
    return GetIntByName(section, key, defaultValue);
}

int TSettingsStore::WriteInt(uint32_t sectionId, const char* key, int32_t value) {
    std::string section;
    if (!key || !LoadText(sectionId, section))
        return 0;
    return WriteIntByName(section, key, value);
}

int TSettingsStore::HasValue(const char* section, const char* key) const {
    if (!section || !key)
        return 0;
    if (gRegistryKey.empty()) {
        if (gProfileName.empty())
            return 0;
        return platform::ReadProfileString(section, key, "", gProfileName).empty() ? 0 : 1;
    }
    const std::string sectionText = section;
    HKEY sectionKey = OpenPath(mRoot, &sectionText);
    if (!sectionKey)
        return 0;
    DWORD size = 0;
    // With no data buffer the query reports only whether the value exists, so any type and length
    // counts.
    const LONG rc = RegQueryValueEx(sectionKey, key, nullptr, nullptr, nullptr, &size);
    RegCloseKey(sectionKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

HKEY TSettingsStore::OpenAppKey() const {
    if (gRegistryKey.empty())
        return nullptr;
    HKEY software = nullptr;
    if (RegOpenKeyEx(mRoot, "Software", 0, kSectionAccess, &software) != ERROR_SUCCESS)
        return nullptr;
    HKEY company = CreateKey(software, gRegistryKey);
    RegCloseKey(software);
    return company;
}

bool TSettingsStore::RegistryTreeGone() const {
    if ((mKind != kRegistry && mKind != kApplicationProfile) || gRegistryKey.empty())
        return false;
    HKEY key = nullptr;
    // Opened by its full path and not through OpenPath, which would create the very keys being
    // looked for. Any failure to open counts as gone, denied access included.
    if (RegOpenKeyEx(mKind == kRegistry ? mRoot : HKEY_CURRENT_USER, ("Software\\" + gRegistryKey + "\\" + gProfileName).c_str(),
                     0, KEY_READ, &key) != ERROR_SUCCESS)
        return true;
    RegCloseKey(key);
    return false;
}

std::string TSettingsStore::ReadRegistryString(HKEY key, const char* valueName, const std::string& defaultValue) {
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return defaultValue;
    // References such as %NAME% in a REG_EXPAND_SZ are returned as stored, not expanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return defaultValue;
    // One more byte than stored: other programs store strings without their terminator.
    std::vector<char> buffer(size_t(size) + 1, '\0');
    // The value may change between the two queries. A longer one fails the second query and gives
    // the default, and the type is checked again. got leaves out the spare byte, which stays free
    // for the terminator.
    DWORD got = size;
    if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return defaultValue;
    // "abc" stored without a terminator gives got = 3, and the zero lands in the spare byte at
    // index 3. An empty value puts it at index 0.
    buffer[std::min<size_t>(got, size)] = '\0';
    return std::string(buffer.data()); // up to the first terminator
}
