/*
 * Cuts source text into lines of words, then turns single words into numbers or key=value maps.
 * SplitSource runs first and stamps each kept line with its file and number. ParseInt and Options
 * take that place or line along, so a fault found later still names its source. Faults leave
 * through Fail as an exception, and no state is kept between calls.
 */
#include "devtools/disc/DiscText.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace disc {

void Fail(const TSourcePlace& place, const std::string& message) { throw CUserException(place.Text() + ": " + message); }

std::vector<TSourceLine> SplitSource(const std::string& text, const std::string& fileName) {
    std::vector<TSourceLine> lines;
    int32_t number = 0;
    size_t start = 0;
    // An end at text.size() still counts as a line, so "a\n" yields "a" and an empty second line,
    // which is dropped for having no words.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        TSourceLine line;
        line.place = {fileName, number};
        size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                std::string word;
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    // Other backslashes stay as they stand: \n in a quoted text remains two
                    // characters.
                    if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
                        word += raw[i + 1];
                        i += 2;
                    } else if (raw[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        word += raw[i++];
                    }
                }
                if (!closed)
                    Fail(line.place, "a quoted text is not closed");
                line.words.push_back(word);
                line.quoted.push_back(true);
            } else {
                const size_t from = i;
                // A quote inside an unquoted word does not open a text: key="a b" becomes the two
                // words key="a and b".
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '#')
                    ++i;
                line.words.push_back(raw.substr(from, i - from));
                line.quoted.push_back(false);
            }
        }
        if (!line.words.empty())
            lines.push_back(std::move(line));
        if (end == text.size())
            break;
    }
    return lines;
}

int32_t ParseInt(const TSourcePlace& place, const std::string& word, const std::string& what) {
    if (word.empty())
        Fail(place, what + " is missing");
    // strtoll reports overflow through errno but does not clear it on success. A value such as
    // 3000000000 passes strtoll and is caught by the 32-bit range test.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        Fail(place, what + " \"" + word + "\" is not a 32-bit decimal number");
    return int32_t(value);
}

std::map<std::string, std::string> Options(const TSourceLine& line, size_t first, const std::vector<std::string>& allowed) {
    std::map<std::string, std::string> options;
    for (size_t i = first; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        const size_t eq = word.find('=');
        if (eq == std::string::npos || line.quoted[i])
            Fail(line.place, "\"" + word + "\" is not of the form key=value");
        // The first '=' divides the word, so a=b=c gives the value "b=c", and "a=" an empty one.
        const std::string key = word.substr(0, eq);
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            std::string list;
            for (const std::string& a : allowed)
                list += (list.empty() ? "" : ", ") + a;
            Fail(line.place,
                 "unknown key \"" + key + "\"" + (list.empty() ? " (this line takes none)" : " (known: " + list + ")"));
        }
        // emplace leaves an existing key alone and returns false, which reveals the duplicate.
        if (!options.emplace(key, word.substr(eq + 1)).second)
            Fail(line.place, "key \"" + key + "\" is given twice");
    }
    return options;
}

} // namespace disc
