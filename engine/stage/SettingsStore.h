#pragma once
// Named settings in one of three places: the application profile, a registry tree under a root
// key, or a private INI file. String settings name section and key by string-table ids; integer
// settings name the section by id and the key by its text. The registry layout is
// root\Software\<registry key>\<profile name>\<section>, value <key>, with the application's
// registry key and profile name (Corvane and Tessary for the game); without a registry key the
// registry kind falls back to the profile file named by the profile name.
//
// Nothing here raises: reads give their default, writes answer 0, presence tests answer 0. Reading
// or testing in the registry creates the missing keys of the path. Reads are careful with what
// another program may have stored: an int read accepts only a 4-byte REG_DWORD; a string read
// accepts REG_SZ or REG_EXPAND_SZ of any length, with or without its terminator. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Seam.h"
#include "platform/machine/Registry.h"

class TSettingsStore {
public:
    enum Kind : int32_t { kApplicationProfile = 0, kRegistry = 1, kPrivateIni = 2 };

    // Root null means HKEY_LOCAL_MACHINE; kind 0 under HKEY_CURRENT_USER, else 1.
    explicit TSettingsStore(HKEY root = nullptr);
    virtual ~TSettingsStore();
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    virtual void Reset() { mDirty = 0; }
    virtual void Read() {
        mDirty = 0;
        mRead = 1;
    }

    // Clears dirty and read; copies the path (null: empty; 260 characters or more: refused, the
    // path stays empty and the call answers false). The registry kind under HKEY_CURRENT_USER is
    // the application profile.
    bool Init(int32_t kind, HKEY root, const char* iniPath);

    std::string GetString(uint32_t sectionId, uint32_t keyId, const std::string& defaultValue) const;
    // Key id 0 stands for no key: the whole section is removed. A null value removes the key.
    int WriteString(uint32_t sectionId, uint32_t keyId, const char* value);
    int32_t GetInt(uint32_t sectionId, const char* key, int32_t defaultValue) const;
    int WriteInt(uint32_t sectionId, const char* key, int32_t value);

    // The same by section and key texts (what the id forms call after loading the texts).
    std::string GetStringByName(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int WriteStringByName(const std::string& section, const char* key, const char* value);
    int32_t GetIntByName(const std::string& section, const std::string& key, int32_t defaultValue) const;
    int WriteIntByName(const std::string& section, const std::string& key, int32_t value);

    // 1 when a value is stored under the key, whatever the kind (see the header comment).
    int HasValue(const char* section, const char* key) const;
    // root\Software\<registry key>, created when missing, open for reading, writing values and
    // creating subkeys; null without a registry key or on failure. The caller closes it.
    HKEY OpenAppKey() const;
    // Whether the store keeps its settings in the registry and their tree, root\Software\<registry
    // key>\<profile name>, is missing; creates nothing.
    bool RegistryTreeGone() const;
    // The value as text, or the default.
    static std::string ReadRegistryString(HKEY key, const char* valueName, const std::string& defaultValue);

    int32_t GetKind() const { return mKind; }
    HKEY GetRoot() const { return mRoot; }
    const char* GetIniPath() const { return mIniPath; }
    bool IsDirty() const { return mDirty != 0; }
    bool IsRead() const { return mRead != 0; }

    // The application's names (the class library's registry key and profile name); the shell sets
    // them at start-up. An empty registry key selects the profile-file fallback.
    static void SetApplicationNames(const std::string& registryKey, const std::string& profileName);
    // The string table that section and key ids are loaded from: false when the id is unknown.
    // Installed by the engine application (EngineHost.h); without one no id is known. Returns the
    // previous loader.
    using StringLoader = std::function<bool(uint32_t id, std::string& text)>;
    static StringLoader SetStringLoader(StringLoader loader);
    // The text of a string id through the installed loader; false when it cannot be loaded.
    static bool LoadSettingText(uint32_t id, std::string& text);

protected:
    void SetDirty(bool dirty) { mDirty = dirty ? 1 : 0; }

private:
    HKEY mRoot;
    char mIniPath[260] = {};
    int32_t mKind;
    int32_t mDirty = 0;
    int32_t mRead = 0;
};

using ScopedStringLoader = platform::ScopedSeam<&TSettingsStore::SetStringLoader>;
