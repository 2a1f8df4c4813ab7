#pragma once
// The line reader every readable disc source goes through: lines with their numbers, '#' comments,
// words and quoted texts, key=value options, and errors that name the file and the line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace disc {

// Where a source line came from, for messages: "disc/menu/content.txt:12".
struct TSourcePlace {
    std::string file;
    int32_t line = 0;
    std::string Text() const { return file + ":" + std::to_string(line); }
};

// Throws CUserException "<file>:<line>: <message>".
[[noreturn]] void Fail(const TSourcePlace& place, const std::string& message);

// One line cut into words. A word in double quotes keeps its spaces (\" and \\ inside it);
// an unquoted '#' starts a comment. `key=value` words are kept as words too: Options() sorts them.
struct TSourceLine {
    TSourcePlace place;
    std::vector<std::string> words;
    std::vector<bool> quoted; // per word
};

// The non-empty lines of a text, each cut into words (a quote left open is an error).
std::vector<TSourceLine> SplitSource(const std::string& text, const std::string& fileName);

// A decimal integer (optional sign) that fits 32 bits, or the error naming what was expected.
int32_t ParseInt(const TSourcePlace& place, const std::string& word, const std::string& what);

// The key=value words from index `first` on: keys must be among `allowed` and given once;
// a word without '=' is an error.
std::map<std::string, std::string> Options(const TSourceLine& line, size_t first, const std::vector<std::string>& allowed);

} // namespace disc
