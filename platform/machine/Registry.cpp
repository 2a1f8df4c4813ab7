/*
 * Keeps a registry in the manner of the Win32 calls in two text files, one for lasting keys and
 * one for keys that live until the host restarts. A call that looks at keys turns its handle into
 * a root and path, opens a RegSession, and finds the key in the RegTree which that session has
 * just read from disk. Changes are made in that tree and reach the disk only through Commit;
 * leaving early drops them. The session holds the lock file from before reading until its
 * destructor, so a read, change and write count as one step between processes. No tree outlives a
 * call: between calls only the folder setting and the handle table stay in memory, both under
 * gStateMutex.
 */
#include "platform/machine/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/Machine.h"
#include "platform/machine/OwnLines.h"

namespace {

constexpr const char* kMainFile = "Registry.dat";
constexpr const char* kVolatileFile = "Registry.vol";
constexpr const char* kLockFile = "Registry.lock";
// The first tab-separated field of line one must equal this exactly. In the volatile file a second
// field follows with the boot id.
constexpr const char* kMainMagic = "TSQREG 1";
constexpr const char* kVolatileMagic = "TSQVOL 1";

// The position is the root's number everywhere: a predefined handle is 0x80000000 plus it, and
// Seed uses 1 and 2 directly. The names are also the first part of the key paths in the files, so
// changing one makes existing lines unknown.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG"};
constexpr int kRootCount = 6;

// The size test comes first because std::equal walks b for as long as a lasts. The casts are
// needed since std::tolower is undefined for negative char values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A value with an empty name is the key's unnamed value, the one reached by passing a null name.
// The type is a plain number here; the data is not checked against it.
struct RegValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

struct RegKey {
    std::string name;
    // Decides which of the two files SaveKey writes the key to.
    bool isVolatile = false;
    std::vector<RegValue> values;
    std::vector<std::unique_ptr<RegKey>> subkeys; // creation order: RegEnumKey's order

    // The first match in creation order, or null. The pointer belongs to the tree and stays good
    // while siblings are added, because the keys are held by unique_ptr.
    RegKey* Child(const std::string& n) const {
        for (const auto& k : subkeys)
            if (SameName(k->name, n))
                return k.get();
        return nullptr;
    }
    // Unlike Child, this points into the vector itself, so adding or erasing a value makes the
    // pointer stale.
    RegValue* Value(const std::string& n) {
        for (auto& v : values)
            if (SameName(v.name, n))
                return &v;
        return nullptr;
    }
};

using Path = std::vector<std::string>;

// Empty parts vanish, so "\Software\\Foo\" gives Software and Foo. Null or empty text gives an
// empty path, which callers take as the key itself.
Path SplitPath(const char* text) {
    Path parts;
    if (!text)
        return parts;
    std::string part;
    // No end condition here: the terminator has to go through the body once to push the last part.
    for (const char* p = text;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return parts;
}

// --- the files -----------------------------------------------------------------------------

std::string Escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up are not taken for control characters and the shift
    // gives a digit index of 0 to 15.
    for (unsigned char c : s) {
        // Tabs and line ends would break the line format, and a bare '%' would be read back as an
        // escape. A tab becomes "%09" and "50%" becomes "50%25"; bytes from 0x80 up pass
        // unchanged.
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Lower case is accepted too, although Escape and ToHex write upper case; -1 means not a hex
// digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses Escape. On false, out may hold the part decoded so far and must not be used.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must exist: "%41" has size 3 and passes at i = 0, while "%4" has size 2 and
        // fails.
        if (i + 2 >= s.size())
            return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
        // Skips the two digits; the loop's own step skips the '%'.
        i += 2;
    }
    return true;
}

// Two digits a byte, high half first: the bytes 10 and 255 give "0AFF". Empty data gives an empty
// field, which FromHex accepts.
std::string ToHex(const std::vector<uint8_t>& data) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// An odd length or a foreign character rejects the whole field, so a value is never loaded with
// part of its data.
bool FromHex(const std::string& s, std::vector<uint8_t>& out) {
    out.clear();
    if (s.size() % 2)
        return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

// Gives at least one field even for an empty line, so ParseLines may read fields[0] unchecked. A
// trailing tab yields an empty last field, which keeps a value without data at its four fields.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Reads a whole file (a plain file only); false with the error when it cannot.
bool ReadWholeFile(const std::string& path, std::string& out, CFileException* error = nullptr) {
    out.clear();
    try {
        const std::vector<uint8_t> bytes = platform::ReadHostFile(path);
        out.assign(bytes.begin(), bytes.end());
        return true;
    } catch (const CFileException& e) {
        if (error)
            *error = e;
        return false;
    }
}

// Writes the text to a new temporary file beside the target (a fresh name made with O_EXCL, so a
// link planted there is never written through), flushes it and renames it into place, so readers
// see the old or the new file whole.
bool ReplaceFile(const std::string& path, const std::string& text) {
    try {
        platform::WriteHostFileAtomic(path, text.data(), text.size());
        return true;
    } catch (const CFileException& e) {
        platform::DebugPrint("registry: cannot write %s: %s\n", path.c_str(), e.what());
        return false;
    }
}

// The kernel draws a new id at each start of the host, so comparing it tells whether the volatile
// file is from the present run.
std::string HostBootId() {
    std::string id;
    if (!ReadWholeFile("/proc/sys/kernel/random/boot_id", id))
        return "unknown";
    // The file ends in a newline, which would split the volatile file's first line and never match
    // the stamp read back.
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

std::mutex gStateMutex; // guards the folder setting and the handle table
std::string gFolder;

// --- the tree as one call sees it --------------------------------------------------------------

class RegTree {
public:
    RegTree() {
        for (int i = 0; i < kRootCount; ++i)
            mRoots[i].name = kRootNames[i];
    }

    // The index is not checked; it must be from 0 to kRootCount - 1.
    RegKey* Root(int index) { return &mRoots[index]; }

    // An empty path gives the root itself. Nothing is created, and null means that some part of
    // the path is absent.
    RegKey* Find(int root, const Path& path) {
        RegKey* key = &mRoots[root];
        for (const auto& part : path) {
            key = key->Child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    // Reads both files; answers the damaged lines of each (the main file's, the volatile file's).
    void Load(const std::string& mainText, const std::string& volatileText, const std::string& bootId,
              std::vector<platform::DamagedLine>* mainDamage, std::vector<platform::DamagedLine>* volatileDamage) {
        // The main file has to come first: a volatile key is kept only if its parent is already in
        // the tree. It also means that, under one parent, volatile subkeys are listed after the
        // lasting ones.
        ParseLines(mainText, kMainMagic, false, "", mainDamage);
        ParseLines(volatileText, kVolatileMagic, true, bootId, volatileDamage);
    }

    std::string SaveMain() const {
        std::string out = std::string(kMainMagic) + "\n";
        for (int i = 0; i < kRootCount; ++i)
            SaveKey(out, mRoots[i], kRootNames[i], false);
        return out;
    }

    // The stamp lets a later Load tell whether these keys still count. The file is written even
    // with no volatile keys, and then holds just this line.
    std::string SaveVolatile(const std::string& bootId) const {
        std::string out = std::string(kVolatileMagic) + "\t" + bootId + "\n";
        for (int i = 0; i < kRootCount; ++i)
            SaveKey(out, mRoots[i], kRootNames[i], true);
        return out;
    }

private:
    // Writes a key, then its values, then its subkeys. KeyLine needs that order for the volatile
    // file, where a parent must be read before its child. The walk for the volatile file also
    // passes through lasting keys, without writing them, since volatile ones may lie below.
    static void SaveKey(std::string& out, const RegKey& key, const std::string& path, bool volatileFile) {
        if (key.isVolatile == volatileFile && !path.empty()) {
            out += "K\t" + Escape(path) + "\n";
            // A value of type 4 named Size with the bytes 1 0 0 0 becomes V, 4, Size and 01000000,
            // with tabs between.
            for (const auto& v : key.values)
                out += "V\t" + std::to_string(v.type) + "\t" + Escape(v.name) + "\t" + ToHex(v.data) + "\n";
        }
        for (const auto& child : key.subkeys) {
            // A volatile key's whole subtree is volatile; the main file stops there.
            if (!volatileFile && child->isVolatile)
                continue;
            SaveKey(out, *child, path + "\\" + child->name, volatileFile);
        }
    }

    // Matched exactly, unlike other key names, because SaveKey writes the names straight from the
    // table.
    int RootIndex(const std::string& name) const {
        for (int i = 0; i < kRootCount; ++i)
            if (name == kRootNames[i])
                return i;
        return -1;
    }

    // A damaged line loses only itself: it is skipped and reported, and the lines after it are
    // read as usual (values after a damaged key line have no key to go to and are reported too).
    // A byte-order mark and line ends of CR LF are read as the plain text they stand for.
    void ParseLines(const std::string& text, const char* magic, bool volatileFile, const std::string& bootId,
                    std::vector<platform::DamagedLine>* damage) {
        // The key that value lines belong to; it changes with each key line.
        RegKey* current = nullptr;
        bool keyKnown = false; // no key line yet, or the last one was read
        *damage = platform::ReadOwnLines(text, [&](platform::OwnLine& own) {
            const std::string& line = own.Text();
            const auto fields = SplitTabs(line);
            if (own.Number() == 1) {
                if (fields[0] == magic) {
                    if (volatileFile && (fields.size() < 2 || fields[1] != bootId))
                        own.EndReading(); // written before the machine last started
                    return;
                }
                own.Damaged(std::string("the first line is not \"") + magic + "\"");
                if (volatileFile) {
                    own.EndReading(); // no boot stamp: volatile keys of an unknown start are not kept
                    return;
                }
                // If the header was lost and line one is already a key or value, it is still read
                // below, so that only the header is missed.
                if (fields[0] != "K" && fields[0] != "V")
                    return;
            }
            if (fields[0] == "K" && fields.size() == 2) {
                // Set even when the path is bad: null keeps the values that follow from landing in
                // the key before.
                current = KeyLine(fields[1], volatileFile);
                keyKnown = current != nullptr;
                if (!current)
                    own.Damaged("a key line with a damaged or unknown key path");
            } else if (fields[0] == "V" && fields.size() == 4) {
                if (!current) {
                    own.Damaged(keyKnown ? "a value before any key" : "a value of a damaged key line");
                    return;
                }
                RegValue value;
                char* endNumber = nullptr;
                // strtoul reports overflow through errno alone and does not clear it on success,
                // so an old ERANGE would condemn a good number.
                errno = 0;
                const unsigned long type = std::strtoul(fields[1].c_str(), &endNumber, 10);
                // The empty test is needed because strtoul reads "" as 0 with nothing left over.
                // The upper limit matters where unsigned long has 64 bits: 4294967296 parses but
                // does not fit a DWORD.
                if (fields[1].empty() || !endNumber || *endNumber || errno == ERANGE || type > 0xFFFFFFFFul ||
                    !Unescape(fields[2], value.name) || !FromHex(fields[3], value.data)) {
                    own.Damaged("a damaged value line");
                    return;
                }
                value.type = DWORD(type);
                // When a name comes twice in a key, the later line wins and takes the earlier
                // one's place.
                if (RegValue* old = current->Value(value.name))
                    *old = std::move(value);
                else
                    current->values.push_back(std::move(value));
            } else if (!line.empty()) {
                own.Damaged("not a key or value line");
            }
        });
    }

    // Finds the key of a path and makes what is missing. In the main file, missing parents are
    // made as well; in the volatile file only the last part may be. Null means a bad escape, an
    // unknown root or a missing volatile parent.
    RegKey* KeyLine(const std::string& escapedPath, bool volatileFile) {
        std::string text;
        if (!Unescape(escapedPath, text))
            return nullptr;
        Path path = SplitPath(text.c_str());
        if (path.empty())
            return nullptr; // a root alone is a key too: values may sit directly under it
        const int root = RootIndex(path[0]);
        if (root < 0)
            return nullptr;
        RegKey* key = &mRoots[root];
        // Part 0 is the root's name, already turned into an index.
        for (size_t i = 1; i < path.size(); ++i) {
            RegKey* child = key->Child(path[i]);
            if (!child) {
                // A volatile key whose parent is gone (deleted while it lived) is dropped with it.
                if (volatileFile && i + 1 < path.size())
                    return nullptr;
                auto made = std::make_unique<RegKey>();
                made->name = path[i];
                made->isVolatile = volatileFile || key->isVolatile;
                // Taken before the move, which leaves made empty.
                child = made.get();
                key->subkeys.push_back(std::move(made));
            }
            key = child;
        }
        return key;
    }

    RegKey mRoots[kRootCount];
};

// One call's view of the registry: the files read under the lock; Commit writes them back. A
// registry file that exists and cannot be read is never written: Commit fails. A damaged one is
// read line by line, reported, and kept beside itself before it is written again.
class RegSession {
public:
    // Writers lock exclusively and create the folder, readers share the lock. A failed mkdir, as
    // when the folder exists, is not looked at; a folder that is really missing shows when the
    // lock file is opened.
    explicit RegSession(bool write) {
        mFolder = platform::RegistryFolder();
        if (write)
            ::mkdir(mFolder.c_str(), 0755);
        // The lock file is never a link: a planted one leaves the registry unwritable, not the
        // link's target truncated or locked. Nor is it waited for: a pipe or device planted there
        // is opened without blocking and refused.
        const std::string lockPath = mFolder + "/" + kLockFile;
        mLockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (mLockFd >= 0) {
            // Asks about the opened descriptor rather than the path, so the file tested is the one
            // that gets locked.
            struct stat st;
            if (::fstat(mLockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(mLockFd);
                // -1 makes Commit fail and leaves the destructor nothing to close; reading goes on
                // without the lock.
                mLockFd = -1;
            }
        }
        if (mLockFd >= 0) {
            // Waits for the other holders and starts again if a signal interrupts. Each session
            // opens its own descriptor, so a thread that opens a second session while its write
            // session lives would wait on itself.
            while (::flock(mLockFd, write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {}
        } else if (errno != ENOENT || write) {
            // A reader that finds no folder stays silent, since a registry not yet written is a
            // normal state.
            platform::ReportUnreadableFile(lockPath, "the lock file is not a plain file; the registry is not written");
        }
        mBootId = HostBootId();
        std::string mainText, volatileText;
        const bool exists = ReadFile(kMainFile, mainText);
        const bool volatileRead = ReadFile(kVolatileFile, volatileText);
        // Comes after both reads, because either may set mUnreadable. A file that exists but
        // cannot be read must not pass for a new machine. In a read session the seeded keys are
        // seen but not stored; the next Commit writes them.
        if (!exists && !mUnreadable)
            Seed();
        std::vector<platform::DamagedLine> mainDamage, volatileDamage;
        mTree.Load(mainText, volatileRead ? volatileText : std::string(), mBootId, &mainDamage, &volatileDamage);
        // Done in read sessions too, so damage is reported by the first call that meets it.
        mKept = Keep(kMainFile, mainText, mainDamage) && Keep(kVolatileFile, volatileText, volatileDamage);
    }
    ~RegSession() {
        if (mLockFd >= 0) {
            ::flock(mLockFd, LOCK_UN);
            ::close(mLockFd);
        }
    }
    RegSession(const RegSession&) = delete;
    RegSession& operator=(const RegSession&) = delete;

    RegTree& Tree() { return mTree; }

    // Writes both files whole from the tree, the volatile one only after the main one succeeded.
    // It must run while the session lives, as the lock is what keeps other writers out.
    bool Commit() {
        if (mLockFd < 0 || mUnreadable || !mKept)
            return false;
        return ReplaceFile(mFolder + "/" + kMainFile, mTree.SaveMain()) &&
               ReplaceFile(mFolder + "/" + kVolatileFile, mTree.SaveVolatile(mBootId));
    }

private:
    // A new machine has the system's own software keys, so HKLM\Software is never empty and the
    // current user has a Software key.
    void Seed() {
        RegKey* key = mTree.Root(2);
        // Each pass hands back the key just made, so the names nest into one path under root 2,
        // HKEY_LOCAL_MACHINE.
        for (const char* name : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"})
            key = AddChild(key, name);
        AddChild(mTree.Root(1), "Software");
    }
    // Does not look for an existing child of that name; Seed runs on a tree that is still empty.
    static RegKey* AddChild(RegKey* parent, const char* name) {
        auto child = std::make_unique<RegKey>();
        child->name = name;
        RegKey* made = child.get();
        parent->subkeys.push_back(std::move(child));
        return made;
    }

    // Reads one of the files; false when it is missing or unreadable (then noted and reported).
    bool ReadFile(const char* name, std::string& text) {
        const std::string path = mFolder + "/" + name;
        CFileException error;
        if (ReadWholeFile(path, text, &error))
            return true;
        // A missing file is normal. With other errors the contents are unknown, and writing would
        // replace them with a tree that never held them, so mUnreadable blocks Commit.
        if (error.m_lOsError != ENOENT) {
            mUnreadable = true;
            platform::ReportUnreadableFile(path, error.what());
        }
        return false;
    }
    // Reports damage and keeps the damaged bytes beside the file; false when they could not be kept.
    bool Keep(const char* name, const std::string& text, const std::vector<platform::DamagedLine>& damage) {
        if (damage.empty())
            return true;
        const std::string path = mFolder + "/" + name;
        // An empty answer counts as "no copy was kept", which makes Commit refuse to overwrite the
        // damaged original.
        return !platform::ReportDamagedFile(path, std::vector<uint8_t>(text.begin(), text.end()), damage).empty();
    }

    std::string mFolder;
    std::string mBootId;
    int mLockFd = -1;
    bool mUnreadable = false; // a file exists that could not be read: nothing is written
    bool mKept = true;        // every damaged file is kept beside itself
    RegTree mTree;
};

// --- handles ---------------------------------------------------------------------------------

struct OpenKey {
    // A handle stores where the key is, not a pointer to it. The key is looked up again in each
    // call's fresh tree, so one deleted meanwhile, even by another process, gives
    // ERROR_KEY_DELETED.
    int root = 0;
    Path path;
    // What the opener asked for; later calls on the handle test its bits.
    REGSAM access = KEY_ALL_ACCESS;
    bool isVolatile = false;
};

std::map<uintptr_t, OpenKey> gHandles;
// Goes up by 4 for each handle, 0x1000, 0x1004 and so on, and closed numbers are not handed out
// again, so a stale handle does not reach another key.
uintptr_t gNextHandle = 0x1000;

int PredefinedIndex(HKEY key) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(key);
    // 0x80000002 gives 2, HKEY_LOCAL_MACHINE. 0x80000004, HKEY_PERFORMANCE_DATA, is left out and
    // so is treated as an ordinary handle number.
    if (v >= 0x80000000u && v < 0x80000000u + kRootCount && v != 0x80000004u)
        return int(v - 0x80000000u);
    return -1;
}

// Hands out a copy, so the caller goes on without the mutex and a RegCloseKey on another thread
// cannot pull the entry away. Predefined roots have an empty path and full access, and need no
// table entry.
bool Resolve(HKEY key, OpenKey& out) {
    const int predefined = PredefinedIndex(key);
    if (predefined >= 0) {
        out = OpenKey{predefined, {}, KEY_ALL_ACCESS, false};
        return true;
    }
    std::lock_guard<std::mutex> lock(gStateMutex);
    const auto it = gHandles.find(reinterpret_cast<uintptr_t>(key));
    if (it == gHandles.end())
        return false;
    out = it->second;
    return true;
}

HKEY NewHandle(const OpenKey& open) {
    std::lock_guard<std::mutex> lock(gStateMutex);
    const uintptr_t value = gNextHandle;
    gNextHandle += 4;
    gHandles[value] = open;
    return reinterpret_cast<HKEY>(value);
}

// A null or empty subKey gives the base path unchanged, which is how a call names the handle's own
// key.
Path Joined(const Path& base, const char* subKey) {
    Path path = base;
    for (auto& part : SplitPath(subKey))
        path.push_back(std::move(part));
    return path;
}

// Copies a name with its terminator into a buffer of `size` characters.
LONG CopyName(const std::string& name, char* out, DWORD size) {
    // The terminator must fit too: "Software" needs a size of 9. When it does not fit, nothing is
    // copied, not even a part.
    if (!out || name.size() + 1 > size)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

} // namespace

namespace platform {

// Takes effect with the next session; one already open keeps its folder. An empty string goes back
// to the machine's root. Open handles stay and are then looked up in the new folder.
void SetRegistryFolder(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(gStateMutex);
    gFolder = hostFolder;
}

std::string RegistryFolder() {
    {
        // The inner block releases the mutex before CurrentMachine is called.
        std::lock_guard<std::mutex> lock(gStateMutex);
        if (!gFolder.empty())
            return gFolder;
    }
    return CurrentMachine().Root();
}

void ClearVolatileRegistry() {
    // Held for its exclusive lock alone, so the file is not removed in the middle of another call.
    // It is not committed, as that would write the volatile keys back.
    RegSession session(true);
    const std::string path = RegistryFolder() + "/" + kVolatileFile;
    ::unlink(path.c_str());
}

} // namespace platform

// An empty subKey gives a second, independent handle to the same key. The result is null on
// failure once the pointer itself has passed.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base))
        return ERROR_INVALID_HANDLE;
    OpenKey open{base.root, Joined(base.path, subKey), access, false};
    RegSession session(false);
    RegKey* found = session.Tree().Find(open.root, open.path);
    // The condition is the whole "or" expression: with a root as base, or a base key that still
    // exists, only the subkey is missing; otherwise the base itself was deleted.
    if (!found)
        return base.path.empty() || session.Tree().Find(base.root, base.path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    open.isVolatile = found->isVolatile;
    *result = NewHandle(open);
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY key, const char* subKey, PHKEY result) { return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result); }

// Opens the path and makes the missing parts on the way. The class, security and reserved
// arguments are ignored.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD options, REGSAM access, void*, PHKEY result,
                    DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base))
        return ERROR_INVALID_HANDLE;
    const bool makeVolatile = (options & REG_OPTION_VOLATILE) != 0;
    RegSession session(true);
    RegKey* node = session.Tree().Find(base.root, base.path);
    if (!node)
        return ERROR_KEY_DELETED;
    bool created = false;
    for (const auto& part : SplitPath(subKey)) {
        RegKey* child = node->Child(part);
        if (!child) {
            // Tested only when a part is missing, so a handle without this right can still open
            // existing keys here.
            if (!(base.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            // A lasting key below a volatile one could not be stored, as the main file stops at
            // volatile keys.
            if (node->isVolatile && !makeVolatile)
                return ERROR_CHILD_MUST_BE_VOLATILE;
            auto made = std::make_unique<RegKey>();
            made->name = part;
            // Applies to each part made on the way: creating A\B as volatile with A missing makes
            // both volatile. Keys already there keep their kind.
            made->isVolatile = makeVolatile;
            child = made.get();
            node->subkeys.push_back(std::move(made));
            created = true;
        }
        node = child;
    }
    // If all parts existed, nothing is written, so opening works even where the registry cannot be
    // written.
    if (created && !session.Commit())
        return ERROR_CANTWRITE;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(OpenKey{base.root, Joined(base.path, subKey), access, node->isVolatile});
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY key, const char* subKey, PHKEY result) {
    return RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

// Predefined roots can be closed any number of times without effect. Closing another handle twice
// gives ERROR_INVALID_HANDLE; the key itself is untouched.
LONG RegCloseKey(HKEY key) {
    if (PredefinedIndex(key) >= 0)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gHandles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// With data null this only reports type and size. For a value of 12 bytes and a buffer of 8, it
// returns ERROR_MORE_DATA, leaves the buffer alone and sets *dataSize to 12, so the caller can try
// again.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    RegSession session(false);
    RegKey* node = session.Tree().Find(open.root, open.path);
    if (!node)
        return ERROR_KEY_DELETED;
    RegValue* value = node->Value(name ? name : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const DWORD size = DWORD(value->data.size());
    LONG rc = ERROR_SUCCESS;
    if (data) {
        if (*dataSize < size)
            rc = ERROR_MORE_DATA;
        else if (size)
            std::memcpy(data, value->data.data(), size);
    }
    // Only now, because the comparison above still needed the caller's buffer size.
    if (dataSize)
        *dataSize = size;
    return rc;
}

// Stores the bytes exactly as given: no terminator is added and the type is not checked. Null data
// with size 0 stores an empty value.
LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    RegSession session(true);
    RegKey* node = session.Tree().Find(open.root, open.path);
    if (!node)
        return ERROR_KEY_DELETED;
    RegValue value;
    value.name = name ? name : "";
    value.type = type;
    if (dataSize)
        value.data.assign(data, data + dataSize);
    // Replacing keeps the value's place in the list but takes over the new spelling of its name.
    if (RegValue* old = node->Value(value.name))
        *old = std::move(value);
    else
        node->values.push_back(std::move(value));
    return session.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValue(HKEY key, const char* name) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    RegSession session(true);
    RegKey* node = session.Tree().Find(open.root, open.path);
    if (!node)
        return ERROR_KEY_DELETED;
    const std::string wanted = name ? name : "";
    const auto it =
        std::find_if(node->values.begin(), node->values.end(), [&](const RegValue& v) { return SameName(v.name, wanted); });
    // Returns before Commit, so a missing value leaves the files unwritten.
    if (it == node->values.end())
        return ERROR_FILE_NOT_FOUND;
    node->values.erase(it);
    return session.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    const Path relative = SplitPath(subKey);
    // A key cannot be deleted through its own handle, nor can a root be. This also ensures that
    // full has a last part for the lines below.
    if (relative.empty())
        return ERROR_INVALID_PARAMETER;
    const Path full = Joined(open.path, subKey);
    RegSession session(true);
    // Everything but the last part: a handle on Software with "A\B" looks up Software\A here and
    // then removes B from it.
    RegKey* parent = session.Tree().Find(open.root, Path(full.begin(), full.end() - 1));
    if (!parent)
        return ERROR_FILE_NOT_FOUND;
    const auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                                 [&](const auto& k) { return SameName(k->name, full.back()); });
    if (it == parent->subkeys.end())
        return ERROR_FILE_NOT_FOUND;
    // Takes the whole subtree along, volatile keys included. Handles open below it stay in the
    // table and answer ERROR_KEY_DELETED.
    parent->subkeys.erase(it);
    return session.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Callers count up from 0 until ERROR_NO_MORE_ITEMS. Each call reads the files anew, so deleting a
// subkey moves the later ones down by one; a loop that deletes as it goes should keep asking for
// the same index.
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    RegSession session(false);
    RegKey* node = session.Tree().Find(open.root, open.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (index >= node->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    return CopyName(node->subkeys[index]->name, name, nameSize);
}

// Each output pointer may be null. No class is ever stored, so its name is empty and its lengths
// are 0.
LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* maxClassLen,
                     DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen, void*, void*) {
    OpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    RegSession session(false);
    RegKey* node = session.Tree().Find(open.root, open.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (keyClass && classSize && *classSize)
        keyClass[0] = '\0';
    if (classSize)
        *classSize = 0;
    if (maxClassLen)
        *maxClassLen = 0;
    // Lengths leave out the terminator: for "Software" the answer is 8, while RegEnumKey needs a
    // buffer of 9. They stay 0 when there are no subkeys or values.
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const auto& k : node->subkeys)
        longestKey = std::max(longestKey, DWORD(k->name.size()));
    for (const auto& v : node->values) {
        longestName = std::max(longestName, DWORD(v.name.size()));
        longestData = std::max(longestData, DWORD(v.data.size()));
    }
    if (subKeys)
        *subKeys = DWORD(node->subkeys.size());
    if (maxSubKeyLen)
        *maxSubKeyLen = longestKey;
    if (values)
        *values = DWORD(node->values.size());
    if (maxValueNameLen)
        *maxValueNameLen = longestName;
    if (maxValueLen)
        *maxValueLen = longestData;
    return ERROR_SUCCESS;
}
