// libFuzzer target for help files: the reader the help viewer and the disc builder share, then the
// viewer itself on every file the reader accepts (opened through WinHelp on a scratch machine,
// scrolled to the end, searched for the first topic's first word, closed with Escape). Any crash,
// sanitizer report or escaped exception other than the reader's CFileException is a finding, as is
// a file read whole that breaks the format's promises (HelpFile.h).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/HostFiles.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/machine/Machine.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/MemoryScratch.h"
#include "platform/user/Input.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;
platform::HeadlessSession* gSession = nullptr;

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void CheckText(const std::string& text, size_t limit) {
    if (text.empty() || text.size() > limit || text.front() == ' ' || text.back() == ' ')
        std::abort();
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
}

void CheckPromises(const platform::HelpFile& file) {
    CheckText(file.title, platform::kHelpTitleMaxBytes);
    if (file.topics.empty() || file.topics.size() > platform::kHelpMaxTopics)
        std::abort();
    for (size_t i = 0; i < file.topics.size(); ++i) {
        const platform::HelpTopic& topic = file.topics[i];
        CheckText(topic.title, platform::kHelpTitleMaxBytes);
        if (topic.paragraphs.empty())
            std::abort();
        for (const platform::HelpParagraph& paragraph : topic.paragraphs)
            CheckText(paragraph.text, platform::kHelpFileMaxBytes);
        for (size_t j = 0; j < i; ++j)
            if (Lower(file.topics[j].title) == Lower(topic.title))
                std::abort();
    }
    // A topic is found by a word of its own title.
    const std::string& title = file.topics.front().title;
    const std::string word = title.substr(0, title.find(' '));
    const std::vector<size_t> found = platform::FindHelpTopics(file, word);
    if (found.empty() || found.front() != 0)
        std::abort();
}

void View(const std::vector<uint8_t>& bytes, const std::string& firstWord) {
    platform::WriteHostFileAtomic(gMachine->Get().HostPath("C:\\FUZZ.HLP"), bytes);
    platform::ScopedDialogOpenedHook hook([&](HWND viewer, UINT) {
        SetFocus(GetDlgItem(viewer, platform::kHelpTopicPane));
        platform::PressKey(VK_END);
        platform::PressKey(VK_NEXT);
        SetFocus(GetDlgItem(viewer, platform::kHelpFindEdit));
        for (char c : firstWord.substr(0, 8))
            if (std::isalnum(static_cast<unsigned char>(c)))
                platform::TypeText(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
        UpdateWindow(viewer);
        gSession->DispatchPending();
        platform::PressKey(VK_ESCAPE);
    });
    if (!WinHelp(nullptr, "C:\\FUZZ.HLP", HELP_INDEX, 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
        gSession = new platform::HeadlessSession;
    }
    const std::vector<uint8_t> bytes(data, data + size);
    platform::HelpFile file;
    try {
        file = platform::ParseHelpFile(bytes, "C:\\FUZZ.HLP");
    } catch (const CFileException& e) {
        if (e.m_cause != CFileException::invalidFile)
            std::abort();
        return 0;
    }
    CheckPromises(file);
    const std::string& title = file.topics.front().title;
    View(bytes, title.substr(0, title.find(' ')));
    return 0;
}
