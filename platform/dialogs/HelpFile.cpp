/*
 * Turns the bytes of a help file into titled topics and searches them by word. ReadHelpFile loads
 * the bytes and hands them to ParseHelpFile, which goes through the lines once, adding text to the
 * latest topic. Damage leaves by an exception from HelpFileDamaged, so a HelpFile that is returned
 * has passed the checks. FindHelpTopics works on that result and answers with indices into its
 * topics.
 */
#include "platform/dialogs/HelpFile.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/TextFile.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr const char* kHelpFileMark = "TSQ-HELP 1";

[[noreturn]] void HelpFileDamaged(const std::string& path, size_t line, const std::string& why) {
    throw CFileException(CFileException::invalidFile, -1, path,
                         line ? "line " + std::to_string(line) + ": " + why : "damaged help file: " + why);
}

std::string HelpTrimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces must leave here, as substr would throw on npos. Otherwise "  ab "
    // has first 2 and last 3, so 3 - 2 + 1 = 2 characters are kept.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string HelpLower(std::string text) {
    // tolower takes an unsigned char's value, and a Windows-1252 letter above 0x7F may be negative
    // as a plain char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The title of a statement line: checked for length and emptiness.
std::string StatementTitle(const std::string& path, size_t number, const std::string& value, const char* what) {
    const std::string title = HelpTrimmed(value);
    if (title.empty())
        HelpFileDamaged(path, number, std::string(what) + " needs a title");
    if (title.size() > kHelpTitleMaxBytes)
        HelpFileDamaged(path, number,
                        std::string(what) + "'s title is longer than " + std::to_string(kHelpTitleMaxBytes) + " characters");
    return title;
}

} // namespace

HelpFile ParseHelpFile(const std::vector<uint8_t>& bytes, const std::string& path) {
    if (bytes.size() > kHelpFileMaxBytes)
        HelpFileDamaged(path, 0, "longer than " + std::to_string(kHelpFileMaxBytes / 1024) + " KB");
    std::vector<std::string> lines = SplitTextLines(bytes);
    if (lines.empty() || lines[0] != kHelpFileMark)
        HelpFileDamaged(path, 0, std::string("it does not begin with the line \"") + kHelpFileMark + "\"");
    HelpFile file;
    bool titled = false;
    bool inParagraph = false; // the last line added text that the next line may continue
    // The line of the latest @topic: a topic without text is noticed further down but reported
    // where it starts.
    size_t topicLine = 0;
    const auto endTopic = [&] {
        if (!file.topics.empty() && file.topics.back().paragraphs.empty())
            HelpFileDamaged(path, topicLine, "the topic \"" + file.topics.back().title + "\" has no text");
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t number = i + 1;
        std::string line = lines[i];
        if (line.size() > kHelpLineMaxBytes)
            HelpFileDamaged(path, number, "longer than " + std::to_string(kHelpLineMaxBytes) + " characters");
        // Tabs turn into spaces before the trimming, so a line of tabs counts as blank. The cast
        // keeps bytes from 0x80 up, such as accented letters, from looking negative and being
        // refused as control characters.
        for (char& c : line) {
            if (c == '\t')
                c = ' ';
            else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                HelpFileDamaged(path, number, "a control character");
        }
        line = HelpTrimmed(line);
        if (line.empty()) {
            inParagraph = false;
            continue;
        }
        if (line[0] == '@') {
            // Without this, text right after a new @topic would be joined to paragraphs.back() of
            // a topic that has no paragraph yet.
            inParagraph = false;
            const size_t blank = line.find(' ');
            const std::string word = line.substr(0, blank);
            const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            if (word == "@title") {
                if (titled)
                    HelpFileDamaged(path, number, "a second title");
                if (!file.topics.empty())
                    HelpFileDamaged(path, number, "the title comes after a topic");
                file.title = StatementTitle(path, number, value, "the file");
                titled = true;
            } else if (word == "@topic") {
                if (!titled)
                    HelpFileDamaged(path, number, "a topic before the file's title");
                // Checks the topic before this one, so it must run before the new topic is pushed
                // and before topicLine changes.
                endTopic();
                if (file.topics.size() == kHelpMaxTopics)
                    HelpFileDamaged(path, number, "more than " + std::to_string(kHelpMaxTopics) + " topics");
                HelpTopic topic;
                topic.title = StatementTitle(path, number, value, "a topic");
                for (const HelpTopic& other : file.topics)
                    if (HelpLower(other.title) == HelpLower(topic.title))
                        HelpFileDamaged(path, number, "a second topic \"" + topic.title + "\"");
                file.topics.push_back(std::move(topic));
                topicLine = number;
            } else {
                HelpFileDamaged(path, number, "an unknown statement \"" + word + "\"");
            }
            continue;
        }
        if (file.topics.empty())
            HelpFileDamaged(path, number, "text before the first topic");
        std::vector<HelpParagraph>& paragraphs = file.topics.back().paragraphs;
        // The line is already trimmed, so a lone "- " has become "-" and is plain text, as is
        // "-5"; an item has text after its dash.
        const bool item = line.size() >= 2 && line[0] == '-' && line[1] == ' ';
        if (item)
            paragraphs.push_back({true, HelpTrimmed(line.substr(2))});
        else if (inParagraph)
            paragraphs.back().text += " " + line;
        else
            paragraphs.push_back({false, line});
        // Set after an item too: "- Up" followed by "and Down" gives the one item "Up and Down".
        inParagraph = true;
    }
    if (!titled)
        HelpFileDamaged(path, 0, "it has no title");
    if (file.topics.empty())
        HelpFileDamaged(path, 0, "it has no topic");
    endTopic();
    return file;
}

HelpFile ReadHelpFile(const std::string& path) {
    CFile file(path.c_str(), CFile::modeRead);
    // One byte more than a help file may hold tells a file that is too long.
    std::vector<uint8_t> bytes(kHelpFileMaxBytes + 1);
    // Cut to the count read, or the zero bytes left over would be parsed as text. A file past the
    // limit gives 262145 bytes here, one more than ParseHelpFile allows.
    bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    return ParseHelpFile(bytes, path);
}

std::vector<size_t> FindHelpTopics(const HelpFile& file, const std::string& words) {
    std::vector<std::string> wanted;
    const std::string lower = HelpLower(words);
    for (size_t at = 0; at < lower.size();) {
        // The last word ends at the end of the string; two spaces in a row make an empty word,
        // which is skipped.
        const size_t end = std::min(lower.find(' ', at), lower.size());
        if (end > at)
            wanted.push_back(lower.substr(at, end - at));
        at = end + 1;
    }
    std::vector<size_t> found;
    for (size_t i = 0; i < file.topics.size(); ++i) {
        const HelpTopic& topic = file.topics[i];
        // Title and paragraphs are joined by line feeds so that a typed word cannot match across
        // two of them. Words match anywhere inside: "scroll" finds "scrolling".
        std::string text = HelpLower(topic.title);
        for (const HelpParagraph& paragraph : topic.paragraphs)
            text += "\n" + HelpLower(paragraph.text);
        // Stays true when there are no words, which gives every topic.
        bool all = true;
        for (const std::string& word : wanted)
            all = all && text.find(word) != std::string::npos;
        if (all)
            found.push_back(i);
    }
    return found;
}

} // namespace platform
