/*
 * Reads and writes INI-style profile files for the Win32 profile calls and for two string-based
 * helpers. ProfilePath first turns the file name into a Windows path or refuses it. IniFile then
 * loads the whole file as lines, and lookups and edits work on those lines by index. A change is
 * written back as a whole file by Save. Nothing is kept between calls, so a run of writes loads
 * and saves the file once per change. The results reach the caller's buffer through CopyText for
 * one value and CopyList for a list of names.
 */
#include "platform/machine/Profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace {

// Compared with >=, so the longest accepted path has 259 characters, which leaves room for a
// terminator.
constexpr size_t kMaxPath = 260;

// Section and key names match without regard to case. The size test must come first because
// std::equal reads as many characters from b as a has. The casts keep bytes above 0x7F from
// reaching tolower as negative values, which is undefined.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // The first search found a character to keep, so the search from the end finds one too and the
    // length is at least 1.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// One file as lines; the parsing is redone on each call so that other programs' writes are seen.
class IniFile {
public:
    // Splits at LF and drops one CR before it, so both line end styles load alike. A last line
    // without a line end is kept, and a final line end adds no empty line: "a=1\r\n" gives one
    // line.
    explicit IniFile(std::string path) : mPath(std::move(path)) {
        try {
            const std::vector<uint8_t> bytes = platform::ReadWholeFile(mPath);
            std::string text(bytes.begin(), bytes.end());
            size_t pos = 0;
            while (pos < text.size()) {
                size_t end = text.find('\n', pos);
                if (end == std::string::npos)
                    end = text.size();
                std::string line = text.substr(pos, end - pos);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                mLines.push_back(std::move(line));
                pos = end + 1;
            }
        } catch (const CFileException&) {
            // a missing file is an empty profile
        }
    }

    // Text after the first ']' is ignored, so "[Setup] note" is the section "Setup". Blanks inside
    // the brackets are trimmed as well. Callers that only need to know where a section stops pass
    // null for the name.
    static bool IsSection(const std::string& line, std::string* name) {
        const std::string t = Trim(line);
        if (t.size() < 2 || t[0] != '[')
            return false;
        const size_t close = t.find(']');
        if (close == std::string::npos)
            return false;
        if (name)
            *name = Trim(t.substr(1, close - 1));
        return true;
    }

    static bool IsEntry(const std::string& line, std::string* key, std::string* value) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '[')
            return false;
        // Splits at the first '=', so "path=a=b" has the key "path" and the value "a=b". A line
        // without '=' is no entry and is skipped by lookups and key lists, yet it stays in the
        // file.
        const size_t eq = t.find('=');
        if (eq == std::string::npos)
            return false;
        if (key)
            *key = Trim(t.substr(0, eq));
        if (value) {
            std::string v = Trim(t.substr(eq + 1));
            // One pair of quotes is removed after trimming, which lets a quoted value keep its
            // outer blanks. The size test leaves a lone quote as it is.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            *value = v;
        }
        return true;
    }

    // [begin, end) of the section's lines after its header; begin = npos when absent.
    std::pair<size_t, size_t> Section(const std::string& section) const {
        // The first section with a matching name wins; a later one with the same name is not
        // searched for keys.
        for (size_t i = 0; i < mLines.size(); ++i) {
            std::string name;
            if (IsSection(mLines[i], &name) && SameText(name, section)) {
                size_t end = i + 1;
                while (end < mLines.size() && !IsSection(mLines[end], nullptr))
                    ++end;
                // The first index is at least 1, since a header stands before it. DeleteSection
                // relies on this when it steps back to the header. An empty section gives two
                // equal indexes.
                return {i + 1, end};
            }
        }
        return {std::string::npos, 0};
    }

    // Returns an index into mLines, good only until a line is inserted or erased. Of duplicate
    // keys the first is found, so reading, replacing and deleting all act on the same line.
    size_t FindKey(const std::string& section, const std::string& key) const {
        const auto [begin, end] = Section(section);
        if (begin == std::string::npos)
            return std::string::npos;
        for (size_t i = begin; i < end; ++i) {
            std::string k;
            if (IsEntry(mLines[i], &k, nullptr) && SameText(k, key))
                return i;
        }
        return std::string::npos;
    }

    // "key=" counts as found with an empty value, so callers do not fall back to their default for
    // it. When the key is absent, value is left untouched.
    bool Get(const std::string& section, const std::string& key, std::string& value) const {
        const size_t at = FindKey(section, key);
        return at != std::string::npos && IsEntry(mLines[at], nullptr, &value);
    }

    std::vector<std::string> SectionNames() const {
        std::vector<std::string> names;
        for (const auto& line : mLines) {
            std::string name;
            if (IsSection(line, &name))
                names.push_back(name);
        }
        return names;
    }

    std::vector<std::string> KeyNames(const std::string& section) const {
        std::vector<std::string> keys;
        const auto [begin, end] = Section(section);
        if (begin == std::string::npos)
            return keys;
        for (size_t i = begin; i < end; ++i) {
            std::string k;
            if (IsEntry(mLines[i], &k, nullptr))
                keys.push_back(k);
        }
        return keys;
    }

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        const std::string line = key + "=" + value;
        const size_t at = FindKey(section, key);
        if (at != std::string::npos) {
            // The whole line is replaced in place, so the key takes the caller's spelling and the
            // entry keeps its position.
            mLines[at] = line;
            return;
        }
        auto [begin, end] = Section(section);
        if (begin == std::string::npos) {
            // Puts one blank line before a new section unless the file is empty or already ends in
            // a blank line.
            if (!mLines.empty() && !Trim(mLines.back()).empty())
                mLines.push_back("");
            mLines.push_back("[" + section + "]");
            mLines.push_back(line);
            return;
        }
        // After the section's last entry, before any blank lines that separate it from the next.
        size_t insert = end;
        // For the lines "[A]", "x=1", "", "[B]" the range is 1 to 3; the loop steps back to 2, so
        // the new entry lands right under "x=1". In an empty section it stops at begin, directly
        // below the header.
        while (insert > begin && Trim(mLines[insert - 1]).empty())
            --insert;
        mLines.insert(mLines.begin() + std::ptrdiff_t(insert), line);
    }

    bool DeleteKey(const std::string& section, const std::string& key) {
        const size_t at = FindKey(section, key);
        if (at == std::string::npos)
            return false;
        mLines.erase(mLines.begin() + std::ptrdiff_t(at));
        return true;
    }

    bool DeleteSection(const std::string& section) {
        const auto [begin, end] = Section(section);
        if (begin == std::string::npos)
            return false;
        // Starts at begin - 1 to take the header too, and runs up to the next header, so comments
        // and blank lines inside the section go with it.
        mLines.erase(mLines.begin() + std::ptrdiff_t(begin - 1), mLines.begin() + std::ptrdiff_t(end));
        return true;
    }

    // Every line is written with CR LF, so a file that used bare LF is converted on its first
    // change.
    bool Save() const {
        std::string text;
        for (const auto& line : mLines)
            text += line + "\r\n";
        try {
            platform::SafeSaveBytes(mPath, std::vector<uint8_t>(text.begin(), text.end()));
            return true;
        } catch (const CFileException& e) {
            platform::DebugPrint("profile: cannot write %s: %s\n", mPath.c_str(), e.what());
            SetLastError(platform::LastErrorFor(e.m_cause));
            return false;
        } catch (const CException& e) {
            platform::DebugPrint("profile: cannot write %s: %s\n", mPath.c_str(), e.what());
            return false;
        }
    }

private:
    std::string mPath;
    // All lines without their line ends, including comments, blank lines and unrecognised text, so
    // that a save carries over whatever was not edited.
    std::vector<std::string> mLines;
};

// Copies text with a terminator into a buffer of `size`; the characters copied.
DWORD CopyText(const std::string& text, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    // One byte is kept for the terminator: "hello" into a size of 4 stores "hel" and returns 3. A
    // result of size - 1 therefore may mean the text was cut.
    const DWORD n = DWORD(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// Copies names, each terminated, plus a final terminator; cut lists end with two terminators.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    // A single byte holds only one terminator, and size - 2 further down would wrap around.
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD used = 0;
    for (const auto& name : names) {
        if (used + name.size() + 1 > size - 1) {
            // Cut: fill what fits and end with two terminators, as the system does.
            const DWORD room = size - 2 - used;
            std::memcpy(buffer + used, name.data(), std::min<size_t>(room, name.size()));
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.c_str(), name.size() + 1);
        used += DWORD(name.size() + 1);
    }
    buffer[used] = '\0';
    // The count includes each name's terminator but not the final one: "a" and "bc" in a large
    // enough buffer return 5.
    return used;
}

} // namespace

namespace platform {

namespace {

// The Windows path a profile file name stands for: names without a folder are in C:\WINDOWS.
// Empty when refused (260 characters or more, or empty).
std::string ProfilePath(const std::string& fileName) {
    if (fileName.empty() || fileName.size() >= kMaxPath)
        return {};
    const bool hasFolder = fileName.find_first_of("\\/:") != std::string::npos;
    const std::string path = hasFolder ? fileName : "C:\\WINDOWS\\" + fileName;
    // Checked again because the added folder is 11 characters long: a bare name of 249 characters
    // passes the first test but makes a path of 260.
    return path.size() >= kMaxPath ? std::string() : path;
}

} // namespace

// Unlike GetPrivateProfileString, this returns the value uncut and the default with its trailing
// spaces intact.
std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                              const std::string& fileName) {
    const std::string path = ProfilePath(fileName);
    if (path.empty())
        return defaultValue;
    std::string value;
    return IniFile(path).Get(section, key, value) ? value : defaultValue;
}

bool ProfileHasKey(const std::string& section, const std::string& key, const std::string& fileName) {
    const std::string path = ProfilePath(fileName);
    return !path.empty() && IniFile(path).FindKey(section, key) != std::string::npos;
}

} // namespace platform

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const char* fileName) {
    std::string fallback = defaultValue ? defaultValue : "";
    // Only trailing spaces of the default are dropped; tabs stay. Values from the file were
    // already trimmed by IsEntry.
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    const std::string path = platform::ProfilePath(fileName ? fileName : "");
    if (path.empty())
        return CopyText(fallback, buffer, size);
    const IniFile file(path);
    // A null section lists the section names whatever the key is. It must be tested before the
    // key, because KeyNames needs a real string. Neither list uses the default: an absent section
    // gives an empty list.
    if (!section)
        return CopyList(file.SectionNames(), buffer, size);
    if (!key)
        return CopyList(file.KeyNames(section), buffer, size);
    std::string value;
    return CopyText(file.Get(section, key, value) ? value : fallback, buffer, size);
}

// The default is used only when the key cannot be found. A value that does not begin with a number
// gives 0, and "12abc" gives 12.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
    const std::string path = platform::ProfilePath(fileName ? fileName : "");
    std::string value;
    if (path.empty() || !section || !key || !IniFile(path).Get(section, key, value))
        return UINT(defaultValue);
    const char* p = value.c_str();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t number = 0;
    // Stops once the number exceeds 32 bits, so a long run of digits cannot overflow the 64-bit
    // sum. The result is then capped at 0xFFFFFFFF.
    while (*p >= '0' && *p <= '9' && number <= 0xFFFFFFFFll) {
        number = number * 10 + (*p - '0');
        ++p;
    }
    const uint32_t magnitude = uint32_t(std::min<int64_t>(number, 0xFFFFFFFFll));
    // Negative numbers come back in two's complement: "-5" gives 0xFFFFFFFB, which is -5 again
    // when cast to int.
    return negative ? UINT(0u - magnitude) : UINT(magnitude);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section && !key && !value)
        return TRUE; // flushing: every write is already on disk
    const std::string path = platform::ProfilePath(fileName ? fileName : "");
    if (path.empty() || !section)
        return FALSE;
    IniFile file(path);
    if (!key) {
        // Deleting something that is not there succeeds without a save, so it neither creates nor
        // rewrites the file.
        if (!file.DeleteSection(section))
            return TRUE;
    } else if (!value) {
        if (!file.DeleteKey(section, key))
            return TRUE;
    } else {
        // A line holds one value: line breaks would make the next lines entries of their own.
        std::string text = value;
        // Each character is replaced on its own, so a CR LF pair becomes two blanks.
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::replace(text.begin(), text.end(), '\r', ' ');
        file.Set(section, key, text);
    }
    return file.Save() ? TRUE : FALSE;
}

// The name has no folder, so ProfilePath places it in C:\WINDOWS; null arguments and sizes behave
// as in the private call.
DWORD GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
