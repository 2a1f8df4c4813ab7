#pragma once
// Help files: the topics the help viewer (HelpViewer.h) shows, kept in a plain text format of our
// own. A help file is outside data: whatever its bytes, reading it either gives a whole help file
// or throws CFileException, never more than the limits below.
//
// The format, line by line (lines end in LF or CR LF; the text is Windows-1252, as the layer's
// fonts draw it; a tab counts as a space, any other control character damages the file):
//
//     TSQ-HELP 1                      the first line, exactly
//     @title Tessary Help             the viewer's caption; once, before the first topic
//     @topic Playing Mancala          starts a topic: its title, as the topic list shows it
//     Text of the topic. Lines that   the lines of a paragraph run together, joined by a space;
//     follow each other make one      a blank line ends the paragraph
//     paragraph.
//
//     - A list item: its own          a line beginning "- " starts a list item, drawn with a
//       paragraph, with a bullet.     bullet; the lines after it (up to a blank line, the next
//                                     item or the next topic) belong to it
//
// A line beginning with '@' is a statement (@title or @topic); no text line begins with '@'.
// Spaces at both ends of every line are dropped. Damaged: a first line other than the mark, a
// title missing, given twice or after a topic, text before the first topic, an unknown statement,
// an empty title, a topic without text, two topics of the same title (letter case aside), no topic
// at all, or any limit passed: the file kHelpFileMaxBytes, a line kHelpLineMaxBytes, a title
// kHelpTitleMaxBytes, the topics kHelpMaxTopics.

#include "platform/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr size_t kHelpFileMaxBytes = 256 * 1024;
inline constexpr size_t kHelpLineMaxBytes = 1000;
inline constexpr size_t kHelpTitleMaxBytes = 60;
inline constexpr size_t kHelpMaxTopics = 200;

struct HelpParagraph {
    bool listItem = false;
    std::string text; // one line: the source lines joined by single spaces
    bool operator==(const HelpParagraph&) const = default;
};

struct HelpTopic {
    std::string title;
    std::vector<HelpParagraph> paragraphs; // at least one
    bool operator==(const HelpTopic&) const = default;
};

struct HelpFile {
    std::string title;
    std::vector<HelpTopic> topics; // at least one, in the file's order
};

// The help file in the bytes; `path` names it in the exception. Throws CFileException invalidFile
// for damage, its detail naming the line ("line 12: a topic needs a title").
HelpFile ParseHelpFile(const std::vector<uint8_t>& bytes, const std::string& path);
// Reads the file at a Windows path of the machine: CFileException as CFile throws it (fileNotFound
// for a missing file), or as ParseHelpFile does.
HelpFile ReadHelpFile(const std::string& path);

// The indices of the topics that hold every word of `words` (split at spaces) in their title or
// text, letter case aside, in the file's order; every topic for no words.
std::vector<size_t> FindHelpTopics(const HelpFile& file, const std::string& words);

} // namespace platform
