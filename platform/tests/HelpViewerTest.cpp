// The help service: the help file reader (the format, its damage and its limits, the search) and
// the viewer that WinHelp shows, driven headless: its list, the topic shown, finding, scrolling,
// closing by Escape and by the close box, its own How to Use Help, the box for a missing or
// damaged file, and its picture.

#include "platform/dialogs/HelpViewer.h"

#include "platform/base/HostFiles.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpTopicText.h"
#include "platform/machine/Machine.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace help_viewer_test {

// Exercises help files at two levels: ParseHelpFile and FindHelpTopics on bytes in memory, then
// WinHelp with a headless session and a test machine. FixtureText supplies the same four topics to
// both levels, and the viewer fixture plants it on disk before each test. A viewer test registers
// its step in a DialogScript before it calls WinHelp; the step runs while the viewer is open and
// must close it so that the call returns. Keys and clicks are only queued, so the checks on their
// effect come after Serve.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Four topics; the third is long enough to scroll a good way.
std::string FixtureText() {
    // The first topic covers the layout rules: adjacent lines form one paragraph, a blank line
    // ends it, "- " starts an item and an indented line continues that item. The wording matters
    // to the search tests too: "lines" must occur in Stones and in the long story, and "item" only
    // in the first topic.
    std::string text = "TSQ-HELP 1\r\n@title Fixture Help\r\n"
                       "@topic Getting started\r\nWelcome to the fixture. It has four topics\r\nand this one comes first.\r\n\r\n"
                       "- One item.\r\n- Another item, with a\r\n  second line.\r\n"
                       "@topic Stones\r\nStones are put on the crossings of the lines.\r\n"
                       "@topic A long story\r\n";
    // The blank line after each paragraph keeps the thirty apart. With the closing sentence added
    // below they make the 31 paragraphs that the format test counts.
    for (int i = 1; i <= 30; ++i)
        text += "Paragraph " + std::to_string(i) +
                " of the long story, which runs over several lines of the pane when it "
                "is drawn at the pane's width.\r\n\r\n";
    text += "The end of the story.\r\n@topic Keys\r\nPress\tEscape to close.\r\n";
    return text;
}

TEST(HelpFileFormat, TopicsParagraphsAndItemsAsWritten) {
    const platform::HelpFile file = platform::ParseHelpFile(Bytes(FixtureText()), "FIXTURE.HLP");
    EXPECT_EQ(file.title, "Fixture Help");
    ASSERT_EQ(file.topics.size(), 4u);
    EXPECT_EQ(file.topics[0].title, "Getting started");
    const std::vector<platform::HelpParagraph> first = {
        {false, "Welcome to the fixture. It has four topics and this one comes first."},
        {true, "One item."},
        {true, "Another item, with a second line."},
    };
    // Wrapped lines are joined with a single space and the indent is dropped, so "with a" and "
    // second line." become "with a second line."
    EXPECT_EQ(file.topics[0].paragraphs, first);
    EXPECT_EQ(file.topics[2].paragraphs.size(), 31u);
    EXPECT_EQ(file.topics[3].paragraphs, (std::vector<platform::HelpParagraph>{{false, "Press Escape to close."}}))
        << "a tab is a space";
}

// One malformed file with the message it must produce. The text is a C string, so a case cannot
// contain a zero byte: the conversion to std::string would stop there.
struct Damage {
    const char* text;
    const char* detail; // what the exception's text ends with
};

class HelpFileDamage : public testing::TestWithParam<Damage> {};

TEST_P(HelpFileDamage, IsRefusedNamingTheFileAndTheLine) {
    try {
        platform::ParseHelpFile(Bytes(GetParam().text), "D:\\TSQ\\TSQ4.HLP");
        // Reached only when the parser returns normally. Without it, a damaged file that was
        // accepted would pass the test unnoticed.
        ADD_FAILURE() << "read: " << GetParam().text;
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
        EXPECT_EQ(e.m_strFileName, "D:\\TSQ\\TSQ4.HLP");
        const std::string what = e.what();
        const std::string detail = GetParam().detail;
        // Only the tail is compared, so the words before the detail may vary. std::min keeps the
        // start from wrapping below zero: a 10-character message against a 30-character detail
        // starts at 0 and fails as a plain mismatch, where substr would otherwise throw
        // std::out_of_range.
        EXPECT_EQ(what.substr(what.size() - std::min(what.size(), detail.size())), detail) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HelpFileDamage,
    testing::Values(Damage{"", "(damaged help file: it does not begin with the line \"TSQ-HELP 1\")"},
                    Damage{"TSQ-HELP 2\n@title T\n@topic A\ntext\n",
                           "(damaged help file: it does not begin with the line \"TSQ-HELP 1\")"},
                    Damage{"TSQ-HELP 1\n@topic A\ntext\n", "(line 2: a topic before the file's title)"},
                    Damage{"TSQ-HELP 1\n@title T\n@title U\n", "(line 3: a second title)"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic A\ntext\n@title U\n", "(line 5: a second title)"},
                    Damage{"TSQ-HELP 1\n@title   \n", "(line 2: the file needs a title)"},
                    Damage{"TSQ-HELP 1\n@title T\ntext\n", "(line 3: text before the first topic)"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic\ntext\n", "(line 3: a topic needs a title)"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic A\n@topic B\ntext\n", "(line 3: the topic \"A\" has no text)"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic A\ntext\n@topic B\n", "(line 5: the topic \"B\" has no text)"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic Mills\na\n@topic MILLS\nb\n", "(line 5: a second topic \"MILLS\")"},
                    Damage{"TSQ-HELP 1\n@title T\n@picture x.bmp\n", "(line 3: an unknown statement \"@picture\")"},
                    Damage{"TSQ-HELP 1\n@title T\n@topic A\nbell \a here\n", "(line 4: a control character)"},
                    Damage{"TSQ-HELP 1\n@title T\n", "(damaged help file: it has no topic)"},
                    Damage{"TSQ-HELP 1\n\n", "(damaged help file: it has no title)"}),
    [](const testing::TestParamInfo<Damage>& info) { return "Case" + std::to_string(info.index); });

TEST(HelpFileLimits, EachLimitHoldsAtItsEdgeAndRefusesOneMore) {
    // Builds a valid file with exact sizes. Each title ends in a four-digit number from 1000 up,
    // which keeps titles unique, as duplicates are refused, and equal in length up to 9000 topics.
    // A titleLength of 10 gives "xxxxxx1000"; one below 4 would wrap the subtraction.
    const auto file = [](size_t topics, size_t titleLength, size_t lineLength) {
        std::string text = "TSQ-HELP 1\n@title T\n";
        for (size_t i = 0; i < topics; ++i)
            text += "@topic " + std::string(titleLength - 4, 'x') + std::to_string(1000 + i) + "\n" +
                    std::string(lineLength, 'y') + "\n";
        return Bytes(text);
    };
    using platform::kHelpLineMaxBytes;
    using platform::kHelpMaxTopics;
    using platform::kHelpTitleMaxBytes;
    // All three limits are reached in the same file, so the file they add up to must also stay
    // within kHelpFileMaxBytes. The calls after it go over one limit at a time with the other
    // sizes small.
    EXPECT_EQ(platform::ParseHelpFile(file(kHelpMaxTopics, kHelpTitleMaxBytes, kHelpLineMaxBytes), "F").topics.size(),
              kHelpMaxTopics);
    EXPECT_THROW(platform::ParseHelpFile(file(kHelpMaxTopics + 1, 10, 10), "F"), CFileException);
    EXPECT_THROW(platform::ParseHelpFile(file(1, kHelpTitleMaxBytes + 1, 10), "F"), CFileException);
    EXPECT_THROW(platform::ParseHelpFile(file(1, 10, kHelpLineMaxBytes + 1), "F"), CFileException);
    std::vector<uint8_t> big = file(1, 10, 10);
    big.resize(platform::kHelpFileMaxBytes + 1, ' ');
    EXPECT_THROW(platform::ParseHelpFile(big, "F"), CFileException) << "one byte past the file's limit";
}

TEST(HelpFileSearch, KeepsTheTopicsHoldingEveryWordInAnyCase) {
    const platform::HelpFile file = platform::ParseHelpFile(Bytes(FixtureText()), "F");
    struct Case {
        const char* words;
        std::vector<size_t> found;
    };
    // Results are topic indexes in file order. A blank query keeps every topic, and further words
    // narrow the result: "story" and "stones" each occur somewhere, but no topic has both.
    // "ESCAPE" and "item" are found in body text, not in a title.
    for (const Case& c :
         {Case{"", {0, 1, 2, 3}}, Case{"  ", {0, 1, 2, 3}}, Case{"stones", {1}}, Case{"ESCAPE", {3}}, Case{"story end", {2}},
          Case{"story stones", {}}, Case{"item", {0}}, Case{"lines", {1, 2}}, Case{"zebra", {}}})
        EXPECT_EQ(platform::FindHelpTopics(file, c.words), c.found) << '"' << c.words << '"';
}

class HelpViewerTest : public testing::Test {
protected:
    HelpViewerTest() {
        // The directory has to exist before Plant writes into it. The members are already built
        // when this body runs, so machine can map the path here.
        platform::MakeHostDirectories(machine->HostPath("C:\\HELP"));
        Plant(kPath, FixtureText());
    }
    // Takes a path as the emulated machine sees it and writes to the host file behind it, so
    // WinHelp can later be given the same path.
    void Plant(const std::string& path, const std::string& text) {
        platform::WriteHostFileAtomic(machine->HostPath(path), text.data(), text.size());
    }
    // Lets the viewer take the input queued so far, as its loop would, and paint.
    void Serve(HWND viewer) {
        // Input goes first so that the paint shows its result; whatever is still pending is
        // dispatched last.
        platform::ServeDialogInput(viewer);
        UpdateWindow(viewer);
        session.DispatchPending();
    }
    static HWND Pane(HWND viewer) { return GetDlgItem(viewer, platform::kHelpTopicPane); }
    // The tests read the pane's window text, which is the title of the topic shown, or "No topic
    // found" when the search leaves none.
    static std::string Shown(HWND viewer) { return GetWindowTextString(Pane(viewer)); }
    // The scroll bar is a child of the pane, not of the viewer, so the lookup takes two steps.
    static HWND Bar(HWND viewer) { return GetDlgItem(Pane(viewer), platform::kHelpTopicScrollBar); }

    static constexpr const char* kPath = "C:\\HELP\\FIXTURE.HLP";
    // Order matters: the session is built before the machine and destroyed after it.
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
};

TEST_F(HelpViewerTest, OpensAtTheTopicListWithTheFirstTopicAndFindsAsYouType) {
    platform::DialogScript script;
    script.Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
        EXPECT_EQ(GetWindowTextString(viewer), "Fixture Help");
        EXPECT_EQ(platform::ListItemTexts(viewer, platform::kHelpTopicList),
                  (std::vector<std::string>{"Getting started", "Stones", "A long story", "Keys"}));
        EXPECT_EQ(platform::SelectedItemText(viewer, platform::kHelpTopicList), "Getting started");
        EXPECT_EQ(Shown(viewer), "Getting started");
        EXPECT_EQ(GetFocus(), GetDlgItem(viewer, platform::kHelpFindEdit)) << "typing searches at once";

        platform::SelectListItem(viewer, platform::kHelpTopicList, "Keys");
        Serve(viewer);
        EXPECT_EQ(Shown(viewer), "Keys") << "a click on a topic shows it";
        // The key goes to the window with the focus, by now the list. Up from Keys, index 3,
        // selects A long story, index 2.
        platform::PressKey(VK_UP);
        Serve(viewer);
        EXPECT_EQ(Shown(viewer), "A long story") << "so does the arrow key";

        // The arrow key left the focus in the list, and typed text would go there too.
        SetFocus(GetDlgItem(viewer, platform::kHelpFindEdit));
        platform::TypeText("lines");
        Serve(viewer);
        EXPECT_EQ(platform::ListItemTexts(viewer, platform::kHelpTopicList),
                  (std::vector<std::string>{"Stones", "A long story"}));
        // A long story was on show and still matches, yet the viewer moves to the first match
        // instead of keeping it.
        EXPECT_EQ(Shown(viewer), "Stones") << "the first topic found";
        // The text is appended, so the query becomes "lines zebra". Both words must match, which
        // empties the list.
        platform::TypeText(" zebra");
        Serve(viewer);
        EXPECT_TRUE(platform::ListItemTexts(viewer, platform::kHelpTopicList).empty());
        EXPECT_EQ(Shown(viewer), "No topic found");

        platform::PressKey(VK_ESCAPE);
    });
    EXPECT_TRUE(WinHelp(nullptr, kPath, HELP_INDEX, 0));
    // The checks above live in the step, so if the viewer never opened they would be skipped
    // silently. No steps left proves that they ran.
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(platform::FindOpenDialog(platform::kHelpViewerTemplate), nullptr) << "Escape closed it";
    EXPECT_TRUE(session.Backend().MessageBoxCalls().empty());
}

TEST_F(HelpViewerTest, TopicTextScrollsByKeysAndItsBarAndShowsEachNewTopicFromItsTop) {
    platform::DialogScript script;
    script.Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
        int low = 0, high = 0;
        // A text that fits is expressed as a range ending at 0 together with a disabled bar.
        GetScrollRange(Bar(viewer), SB_CTL, &low, &high);
        EXPECT_EQ(high, 0) << "the first topic fits";
        EXPECT_FALSE(IsWindowEnabled(Bar(viewer)));

        platform::SelectListItem(viewer, platform::kHelpTopicList, "A long story");
        // Return in the list moves the focus to the pane, so the scrolling keys that follow reach
        // the text.
        platform::PressKey(VK_RETURN); // to the text
        Serve(viewer);
        EXPECT_EQ(GetFocus(), Pane(viewer));
        GetScrollRange(Bar(viewer), SB_CTL, &low, &high);
        // The later checks need this room: a page must move more than 10 lines and still stop
        // short of the end.
        ASSERT_GT(high, 20) << "a long topic scrolls a good way";
        EXPECT_TRUE(IsWindowEnabled(Bar(viewer)));

        struct Step {
            int key;
            int position; // -1: the end
        };
        // Positions count lines and are held at both ends. Down, Down, Up gives 1, 2, 1; End goes
        // to high and another Down stays there; Home returns to 0 and another Up stays there.
        for (const Step& step : {Step{VK_DOWN, 1}, Step{VK_DOWN, 2}, Step{VK_UP, 1}, Step{VK_END, -1}, Step{VK_DOWN, -1},
                                 Step{VK_HOME, 0}, Step{VK_UP, 0}}) {
            platform::PressKey(step.key);
            Serve(viewer);
            EXPECT_EQ(GetScrollPos(Bar(viewer), SB_CTL), step.position < 0 ? high : step.position) << "key " << step.key;
        }
        // The last step left the text at 0, so the position after Page Down is the size of a page.
        platform::PressKey(VK_NEXT);
        Serve(viewer);
        const int page = GetScrollPos(Bar(viewer), SB_CTL);
        EXPECT_GT(page, 10) << "a page is many lines";
        EXPECT_LT(page, high);

        // The bar's own arrow: a click on its lower end.
        RECT bar;
        GetWindowRect(Bar(viewer), &bar);
        // The rectangle is in screen coordinates and its bottom is exclusive, so 3 above it lies
        // inside the lower arrow. One click moves one line, which needs page to be below high.
        session.Click((bar.left + bar.right) / 2, bar.bottom - 3);
        Serve(viewer);
        EXPECT_EQ(GetScrollPos(Bar(viewer), SB_CTL), page + 1);

        platform::SelectListItem(viewer, platform::kHelpTopicList, "Keys");
        Serve(viewer);
        EXPECT_EQ(GetScrollPos(Bar(viewer), SB_CTL), 0) << "a new topic from its top";
        platform::ClickDlgItem(viewer, IDCANCEL); // the close box
    });
    EXPECT_TRUE(WinHelp(nullptr, kPath, HELP_INDEX, 0));
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(platform::FindOpenDialog(platform::kHelpViewerTemplate), nullptr) << "the close box closed it";
}

TEST_F(HelpViewerTest, HowToUseHelpNeedsNoFile) {
    platform::DialogScript script;
    script.Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
        EXPECT_EQ(GetWindowTextString(viewer), "How to Use Help");
        EXPECT_EQ(platform::ListItemTexts(viewer, platform::kHelpTopicList),
                  (std::vector<std::string>{"Finding a topic", "Reading a topic", "Closing Help"}));
        platform::PressKey(VK_ESCAPE);
    });
    // NONE.HLP is never planted. With HELP_INDEX the same path brings up the "cannot be found"
    // box, so the absence of a box here shows that this command works without the file.
    EXPECT_TRUE(WinHelp(nullptr, "C:\\HELP\\NONE.HLP", HELP_HELPONHELP, 0));
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_TRUE(session.Backend().MessageBoxCalls().empty()) << "the help file is not read";
}

TEST_F(HelpViewerTest, AFileThatCannotBeShownIsNamedInABoxAndNoViewerOpens) {
    // The two files fail at different points: this one has a valid first line but a topic without
    // text, the other fails at its first line. The user sees the same wording for both, without
    // the parser's detail.
    Plant("C:\\HELP\\BROKEN.HLP", "TSQ-HELP 1\n@title Broken\n@topic Empty\n");
    Plant("C:\\HELP\\OTHER.HLP", "{\\rtf1 a file of another kind}");
    struct Case {
        const char* path;
        const char* text;
    };
    for (const Case& c : {Case{"C:\\HELP\\NONE.HLP", "The help file C:\\HELP\\NONE.HLP cannot be found."},
                          Case{"Q:\\TSQ\\TSQ4.HLP", "The help file Q:\\TSQ\\TSQ4.HLP cannot be found."},
                          Case{"C:\\HELP\\BROKEN.HLP", "The help file C:\\HELP\\BROKEN.HLP is damaged and cannot be shown."},
                          Case{"C:\\HELP\\OTHER.HLP", "The help file C:\\HELP\\OTHER.HLP is damaged and cannot be shown."}}) {
        // The answer is queued beforehand because the box opens and closes inside the WinHelp
        // call.
        session.Backend().ScriptMessageBoxAnswer(IDOK);
        platform::DialogScript none; // a viewer opening would fail the call: no step is scripted
        // The call counts as handled once the user has been told, so it returns TRUE although no
        // viewer opens.
        EXPECT_TRUE(WinHelp(nullptr, c.path, HELP_INDEX, 0)) << c.path;
        // An assertion rather than an expectation, since back() on an empty list is undefined.
        ASSERT_FALSE(session.Backend().MessageBoxCalls().empty());
        const auto& box = session.Backend().MessageBoxCalls().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, platform::kHelpBoxCaption);
        EXPECT_EQ(box.flags, MB_OK | MB_ICONEXCLAMATION);
    }
    // The calls accumulate over the loop, so four means exactly one box for each path.
    EXPECT_EQ(session.Backend().MessageBoxCalls().size(), 4u);
}

TEST_F(HelpViewerTest, OtherCommandsAndNoFileAreRefusedShowingNothing) {
    platform::DialogScript none;
    // The file at kPath is valid, so the refusal comes from the command alone. Unlike a missing
    // file, a refused request returns FALSE and shows no box.
    EXPECT_FALSE(WinHelp(nullptr, kPath, 0x0001 /* a topic by its context number */, 7));
    EXPECT_FALSE(WinHelp(nullptr, "", HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(nullptr, nullptr, HELP_INDEX, 0));
    EXPECT_TRUE(session.Backend().MessageBoxCalls().empty());
}

// Adds nothing to the fixture; it gives the picture test a suite name of its own, so it can be
// filtered separately.
class HelpViewerGolden : public HelpViewerTest {};

TEST_F(HelpViewerGolden, ListTopicAndScrolledText) {
    // Serves the viewer before capturing, so queued input is applied and painted first. Only the
    // viewer's own rectangle is taken from the screen. An empty string from CompareWithGolden
    // means a match; any other text appears in the failure.
    const auto shoot = [&](HWND viewer, const char* name) {
        Serve(viewer);
        RECT r;
        GetWindowRect(viewer, &r);
        EXPECT_EQ(platform::CompareWithGolden(__FILE__, name, platform::ScreenShot(r.left, r.top, r.right, r.bottom)), "");
    };
    platform::DialogScript script;
    script.Then(platform::kHelpViewerTemplate, [&](HWND viewer) {
        shoot(viewer, "help-viewer");
        platform::SelectListItem(viewer, platform::kHelpTopicList, "A long story");
        platform::PressKey(VK_TAB); // to the text, which takes the next key
        // Handles the Tab now, so the focus is in the pane before Page Down is queued. The Page
        // Down itself is served inside shoot.
        Serve(viewer);
        platform::PressKey(VK_NEXT);
        shoot(viewer, "help-viewer-scrolled");
        platform::PressKey(VK_ESCAPE);
    });
    EXPECT_TRUE(WinHelp(nullptr, kPath, HELP_INDEX, 0));
    EXPECT_EQ(script.StepsLeft(), 0u);
}

} // namespace help_viewer_test
