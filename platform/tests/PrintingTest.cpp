// Printing: the printer DC and its pages, the headless sink, the PDF writer, the desktop spooler
// over a scripted print service (queues, lp's argument vector, the documents folder) and the print
// dialogs.

#include "platform/gdi/Printer.h"

#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/printing/CupsPrintService.h"
#include "platform/printing/DesktopPrintSpooler.h"
#include "platform/printing/PdfWriter.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace printing_test {

namespace {

using platform::PrintDestination;
using platform::PrintedDocument;
using platform::PrinterPage;

// A page of the size, white, with a block of one colour index.
PrinterPage Page(int width, int height) {
    // Pixels hold palette indexes, not colours, so both indexes drawn here, 255 for the paper and
    // 1 for the block, need their palette entries set below.
    PrinterPage page;
    page.pixels = platform::Surface8(width, height);
    page.pixels.Fill(255);
    page.pixels.FillRect(width / 4, height / 4, width / 2, height / 2, 1);
    page.palette[255] = {255, 255, 255};
    page.palette[1] = {200, 30, 40};
    return page;
}

PrintedDocument Document(int pages, const std::string& destination, const std::string& title = "Tessary") {
    PrintedDocument document;
    document.title = title;
    document.destination = destination;
    document.dpi = platform::kDesktopPageDpi;
    for (int i = 0; i < pages; ++i)
        document.pages.push_back(Page(platform::kDesktopPageWidth, platform::kDesktopPageHeight));
    return document;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

int PdfPageCount(const std::string& pdf) {
    // The word boundary after Page keeps a /Type /Pages tree node out of the count. The search
    // runs over the raw bytes, so it finds page objects only where they stand as plain text.
    static const std::regex page(R"(/Type\s*/Page\b(?!s))");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The numbers of every /MediaBox in the file.
std::vector<std::vector<double>> MediaBoxes(const std::string& pdf) {
    // The groups are left, bottom, right and top, as PDF orders a rectangle, so the width is the
    // third number less the first and the height the fourth less the second.
    static const std::regex box(R"(/MediaBox\s*\[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])");
    std::vector<std::vector<double>> boxes;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
        boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return boxes;
}

// A print service that answers from a script and records every program it was asked to run.
struct ScriptedService {
    std::string names;  // lpstat -e's output; it fails when empty (an older service)
    std::string queues; // lpstat -a's output; lpstat fails when empty
    std::string defaultLine = "no system default destination";
    int lpStatus = 0;
    std::vector<std::vector<std::string>> runs;
    std::string submittedBytes; // the file lp was given, as it was when lp ran

    // The service holds a pointer to this object, so the script must stay in place and outlive
    // every spooler built on it. A field changed later takes effect at the next run, as when a
    // test sets lpStatus halfway through.
    platform::CupsPrintService Service() {
        return platform::CupsPrintService([this](const std::vector<std::string>& arguments, std::string& output) {
            runs.push_back(arguments);
            output.clear();
            if (arguments[0] == "lpstat" && arguments[1] == "-e") {
                output = names;
                return names.empty() ? 1 : 0;
            }
            if (arguments[0] == "lpstat" && arguments[1] == "-a") {
                output = queues;
                return queues.empty() ? 1 : 0;
            }
            if (arguments[0] == "lpstat" && arguments[1] == "-d") {
                output = defaultLine + "\n";
                return 0;
            }
            if (arguments[0] == "lp") {
                // Read during the run, because the spooler removes the file once lp has ended. The
                // path is lp's last argument.
                submittedBytes = Text(platform::ReadHostFile(arguments.back()));
                return lpStatus;
            }
            return -1;
        });
    }
};

// The destructor body runs before the members are destroyed, so the scratch folder is removed
// while the session still exists and after the test's own spoolers are gone.
class PrintingTest : public testing::Test {
protected:
    platform::HeadlessSession session;
    std::string scratch = platform::MakeHostTempDirectory("tsq-printing-test");
    ~PrintingTest() override { platform::RemoveHostTree(scratch); }
};

TEST_F(PrintingTest, PrinterDcPrintsPagesOfTheDestinationIntoTheSink) {
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    ASSERT_NE(sink, nullptr);
    DEVMODE landscape;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    // No mode at all means portrait, and landscape swaps width and height. The array is read again
    // by index after the loop, so the documents must reach the sink in this order.
    struct Case {
        const DEVMODE* mode;
        int width, height;
    } cases[] = {{nullptr, platform::kRecordingPageWidth, platform::kRecordingPageHeight},
                 {&landscape, platform::kRecordingPageHeight, platform::kRecordingPageWidth}};
    for (const Case& c : cases) {
        HDC dc = CreateDC("WINSPOOL", platform::kSaveAsPdfDestination, nullptr, c.mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), platform::kRecordingPageDpi);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
        DOCINFO doc;
        doc.lpszDocName = "Board";
        ASSERT_GT(StartDoc(dc, &doc), 0);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        const RECT before{0, 0, 10, 10};
        EXPECT_EQ(FillRect(dc, &before, red), 0) << "no page begun: nothing to draw on";
        ASSERT_GT(StartPage(dc), 0);
        // Right and bottom lie outside a RECT, so the block covers x 10 to 29 and y 20 to 39. Of
        // the pixels checked below, (15, 25) is inside, (9, 25) is one to the left, and (30, 40)
        // is just past the lower right corner.
        const RECT block{10, 20, 30, 40};
        FillRect(dc, &block, red);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteObject(red);
        DeleteDC(dc);
    }
    ASSERT_EQ(sink->Documents().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const PrintedDocument& document = sink->Documents()[i];
        EXPECT_EQ(document.title, "Board");
        EXPECT_EQ(document.landscape, i == 1);
        ASSERT_EQ(document.pages.size(), 1u);
        const PrinterPage& page = document.pages[0];
        EXPECT_EQ(page.pixels.Width(), cases[i].width);
        EXPECT_EQ(page.pixels.Height(), cases[i].height);
        EXPECT_EQ(page.palette[page.pixels.Get(15, 25)], (platform::RGBColor{255, 0, 0}));
        EXPECT_EQ(page.palette[page.pixels.Get(9, 25)], (platform::RGBColor{255, 255, 255})) << "the page starts white";
        EXPECT_EQ(page.palette[page.pixels.Get(30, 40)], (platform::RGBColor{255, 255, 255}));
    }
    EXPECT_TRUE(platform::LastPrintOutcome().ok);
    EXPECT_TRUE(platform::LastPrintOutcome().savedToFile);
}

TEST_F(PrintingTest, UnfinishedOrEmptyDocumentsAreNotSpooled) {
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    EXPECT_EQ(CreateDC("WINSPOOL", "no such printer", nullptr, nullptr), nullptr);

    HDC dc = CreateDC("WINSPOOL", nullptr, nullptr, nullptr); // the default destination
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "a page outside a document";
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR) << "one document at a time";
    // The failed EndDoc still closes the document: the next StartDoc succeeds on the same DC,
    // which the rule of one document at a time would otherwise forbid.
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no page printed";
    EXPECT_FALSE(platform::LastPrintOutcome().ok);

    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    DeleteDC(dc); // gone mid-page: aborted
    EXPECT_TRUE(sink->Documents().empty());

    // The failure is expected at EndDoc, so the results of the calls before it are not checked.
    // The text set here must come back unchanged.
    sink->FailWith("The printer is out of paper.");
    dc = CreateDC("WINSPOOL", nullptr, nullptr, nullptr);
    StartDoc(dc, nullptr);
    StartPage(dc);
    EndPage(dc);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(platform::LastPrintOutcome().error, "The printer is out of paper.");
    DeleteDC(dc);
}

// A preview DC takes the same calls as a printer DC, but its pages stay with it. They are read
// after EndDoc and before DeleteDC, and the sink must stay empty.
TEST_F(PrintingTest, PreviewDcKeepsItsPagesAndSpoolsNothing) {
    HDC dc = platform::CreatePrintPreviewDC(nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    StartDoc(dc, nullptr);
    StartPage(dc);
    EndPage(dc);
    StartPage(dc);
    EndPage(dc);
    EXPECT_GT(EndDoc(dc), 0);
    ASSERT_NE(platform::PreviewPages(dc), nullptr);
    EXPECT_EQ(platform::PreviewPages(dc)->size(), 2u);
    EXPECT_TRUE(platform::RecordingSpooler()->Documents().empty());
    DeleteDC(dc);
}

TEST_F(PrintingTest, PdfHasOnePageOfThePrintedSizePerPage) {
    // A point is 1/72 inch, so 595.2 by 841.92 points is about 8.27 by 11.69 inches, an upright A4
    // page.
    struct Case {
        int pages;
        bool landscape;
        double width, height; // points
    } cases[] = {{1, false, 595.2, 841.92}, {3, false, 595.2, 841.92}, {2, true, 841.92, 595.2}};
    for (const Case& c : cases) {
        // It starts without pages and gets them below in the case's shape. Its landscape flag is
        // left alone, so the PDF's page size has to follow from the pixels and the dpi.
        PrintedDocument document = Document(0, platform::kSaveAsPdfDestination);
        for (int i = 0; i < c.pages; ++i)
            document.pages.push_back(c.landscape ? Page(platform::kDesktopPageHeight, platform::kDesktopPageWidth)
                                                 : Page(platform::kDesktopPageWidth, platform::kDesktopPageHeight));
        const std::string pdf = Text(platform::EncodePdf(document));
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        EXPECT_EQ(PdfPageCount(pdf), c.pages);
        const auto boxes = MediaBoxes(pdf);
        ASSERT_FALSE(boxes.empty());
        // PDF lets a page inherit its box from the page tree, so the number of boxes may differ
        // from the number of pages. There must be at least one, and each must have the right size.
        for (const auto& b : boxes) {
            EXPECT_NEAR(b[2] - b[0], c.width, 0.01);
            EXPECT_NEAR(b[3] - b[1], c.height, 0.01);
        }
    }
    EXPECT_THROW(platform::EncodePdf(Document(0, platform::kSaveAsPdfDestination)), CFileException);
}

TEST_F(PrintingTest, WithoutPrintServiceThePdfIsKeptInDocumentsUnderANewName) {
    ScriptedService script; // lpstat fails: no print service
    platform::DesktopPrintSpooler spooler(script.Service(), scratch + "/Documents");
    const auto destinations = spooler.Destinations();
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0].name, platform::kSaveAsPdfDestination);
    EXPECT_EQ(spooler.DefaultDestination(), platform::kSaveAsPdfDestination);

    // Two prints with one title must not overwrite each other: the second finds Tessary.pdf taken
    // and gets (2) before the extension. The scratch folder starts empty, so the spooler also has
    // to make Documents.
    const char* expected[] = {"/Documents/Tessary.pdf", "/Documents/Tessary (2).pdf"};
    for (const char* name : expected) {
        const platform::PrintOutcome outcome = spooler.Spool(Document(1, platform::kSaveAsPdfDestination));
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_TRUE(outcome.savedToFile);
        EXPECT_EQ(outcome.where, scratch + name);
        EXPECT_EQ(PdfPageCount(Text(platform::ReadHostFile(outcome.where))), 1);
    }
    for (const auto& run : script.runs)
        EXPECT_NE(run[0], "lp") << "nothing goes to a print service that is not there";
}

TEST_F(PrintingTest, QueueGetsTheFileThroughLpArgumentsAndTheFileIsRemoved) {
    ScriptedService script;
    // The names field stays empty, so the queues come from these -a lines. Only office and home
    // pass: bad/name has a slash, -oevil would read as an option of lp, and lab is not accepting.
    script.queues = "office accepting requests since Mon 01 Jan\n"
                    "bad/name accepting requests since Mon 01 Jan\n"
                    "-oevil accepting requests since Mon 01 Jan\n"
                    "lab not accepting requests since Mon 01 Jan -\n"
                    "home accepting requests since Mon 01 Jan\n";
    script.defaultLine = "system default destination: home";
    platform::DesktopPrintSpooler spooler(script.Service(), scratch + "/Documents");
    std::vector<std::string> names;
    for (const PrintDestination& d : spooler.Destinations())
        names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"office", "home", platform::kSaveAsPdfDestination}));
    EXPECT_EQ(spooler.DefaultDestination(), "home");
    EXPECT_EQ(script.runs.size(), 3u) << "-e, -a and -d once for both questions";

    // The title holds shell characters and a line end on purpose. The arguments reach lp as a
    // vector, so the semicolon stays plain text, while the trailing line end is dropped.
    const platform::PrintOutcome outcome = spooler.Spool(Document(1, "office", "Tessary; rm -rf ~\n"));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_FALSE(outcome.savedToFile);
    EXPECT_EQ(outcome.where, "office");
    // This refers into runs, and the next Spool adds to that vector and may move its contents, so
    // lp must not be used after it. The arguments are the six checked below and then the file,
    // with -- ending the options before it.
    const std::vector<std::string>& lp = script.runs.back();
    ASSERT_EQ(lp.size(), 7u);
    EXPECT_EQ((std::vector<std::string>(lp.begin(), lp.begin() + 6)),
              (std::vector<std::string>{"lp", "-d", "office", "-t", "Tessary; rm -rf ~", "--"}));
    EXPECT_EQ(script.submittedBytes.rfind("%PDF-", 0), 0u);
    EXPECT_FALSE(platform::HostPathExists(lp.back())) << "the spooled copy is removed";
    EXPECT_FALSE(platform::HostPathExists(scratch + "/Documents")) << "nothing kept in documents";

    script.lpStatus = 2;
    const platform::PrintOutcome refused = spooler.Spool(Document(1, "office"));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("lp ended with 2"), std::string::npos) << refused.error;
}

TEST_F(PrintingTest, QueuesAndDefaultInAnyLanguage) {
    // An empty text for -e or -a makes that call fail. In the German row -e fails, so the queues
    // come from -a: the akzeptiert line counts, the "not accepting" one does not, and office is
    // still found behind a label that is not English.
    struct Case {
        const char* what;
        const char* names;
        const char* accepting;
        const char* defaultLine;
        std::vector<std::string> queues;
        std::string chosen;
    } cases[] = {
        {"names from -e", "office\nhome\n-oevil\n", "", "system default destination: office", {"office", "home"}, "office"},
        {"German -a and -d",
         "",
         "office akzeptiert Anfragen seit Mo\nlab not accepting requests\n",
         "Standardziel: office",
         {"office"},
         "office"},
        {"no default: the first queue", "lab\nhome\n", "", "no system default destination", {"lab", "home"}, "lab"},
        {"a default that is no queue", "lab\n", "", "system default destination: gone", {"lab"}, "lab"},
        {"no queue at all", "", "", "system default destination: office", {}, platform::kSaveAsPdfDestination},
    };
    for (const Case& c : cases) {
        // A spooler keeps the queue list it has asked for, so each case needs a new one with its
        // own script.
        ScriptedService script;
        script.names = c.names;
        script.queues = c.accepting;
        script.defaultLine = c.defaultLine;
        platform::DesktopPrintSpooler spooler(script.Service(), scratch);
        std::vector<std::string> queues;
        for (const PrintDestination& d : spooler.Destinations())
            if (d.name != platform::kSaveAsPdfDestination)
                queues.push_back(d.name);
        EXPECT_EQ(queues, c.queues) << c.what;
        // The default that -d names counts only if it is in the queue list. With gone named and
        // lab listed the answer is lab; with no queue it is the PDF entry, though -d says office.
        EXPECT_EQ(spooler.DefaultDestination(), c.chosen) << c.what;
    }
}

TEST_F(PrintingTest, UnsafeQueueNameNeverReachesLp) {
    ScriptedService script;
    std::string error;
    // A leading dash would turn the name into an option of lp; a slash, a blank, a quote and an
    // empty name are refused as well. The empty run list at the end proves that the refusal comes
    // before any program is run.
    for (const char* name : {"-oevil", "a/b", "two words", "", "quote\"d"}) {
        EXPECT_FALSE(script.Service().Submit(name, "/tmp/x.pdf", "t", &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(script.runs.empty());
}

// A folder of stand-in programs found first on PATH while it lives; the folder goes with it.
class StandInPrograms {
public:
    // The folder member is declared before mOldPath, so it exists by now. The old PATH stays
    // behind it, so the scripts still find sleep. PATH belongs to the whole process, so objects of
    // this class may be nested but must not overlap otherwise.
    StandInPrograms() : mOldPath(::getenv("PATH") ? ::getenv("PATH") : "") {
        ::setenv("PATH", (folder + ":" + mOldPath).c_str(), 1);
    }
    ~StandInPrograms() {
        ::setenv("PATH", mOldPath.c_str(), 1);
        platform::RemoveHostTree(folder);
    }
    StandInPrograms(const StandInPrograms&) = delete; // restores PATH once
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    // A shell script of that name in the folder, executable.
    void Add(const std::string& name, const std::string& script) {
        const std::string text = "#!/bin/sh\n" + script;
        platform::WriteHostFileAtomic(folder + "/" + name, text.data(), text.size());
        // A script can be started directly only with its execute bits set. A failed ASSERT leaves
        // just this function, so the calling test would go on without the program.
        ASSERT_EQ(::chmod((folder + "/" + name).c_str(), 0755), 0);
    }

    const std::string folder = platform::MakeHostTempDirectory("tsq-stand-in");

private:
    std::string mOldPath;
};

// A print service that hangs: lp and lpstat are given up on after the time-out, with everything they
// started, and the print fails with a clear error instead of hanging the program.
TEST_F(PrintingTest, AHungPrintServiceIsGivenUpOnAfterItsTimeOut) {
    StandInPrograms programs;
    // The sleep runs in the background while the shell waits for it, so ending the shell alone
    // would leave the sleep running.
    for (const char* name : {"lp", "lpstat"})
        programs.Add(name, "sleep 30 &\nwait\n");
    platform::CupsPrintService service({}, 300);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(service.Submit("office", "/tmp/x.pdf", "t", &error));
    EXPECT_EQ(error, "The print service did not answer in time; nothing was printed.");
    EXPECT_TRUE(service.Queues().empty());
    EXPECT_EQ(service.DefaultQueue(), "");
    const auto took = std::chrono::steady_clock::now() - start;
    // Several programs run here one after another, each cut off at its own time-out. One left to
    // its sleep would take 30 seconds, so a bound of 10 tells the two apart even on a slow
    // machine.
    EXPECT_LT(took, std::chrono::seconds(10)) << "each program is stopped at its time-out";
}

// A process as /proc shows it.
struct HostProcess {
    int pid = 0;
    char state = '?';
    int group = 0;
    std::string commandLine; // arguments joined by blanks
};

// Reads to the end of the stream instead of asking for a size, since /proc files report a size of
// 0. A file that cannot be opened gives an empty string, as for a process that has just ended.
std::string ProcText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every process of the machine that is still running: a zombie has ended, whatever reaps it.
std::vector<HostProcess> RunningProcesses() {
    std::vector<HostProcess> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = ProcText(entry.path().string() + "/stat");
        // A process named "a) b" shows as "812 (a) b) S 1 812", so only the search from the right
        // finds the bracket that ends the name.
        const size_t close = stat.rfind(')'); // the name in brackets may hold anything
        if (close == std::string::npos)
            continue; // gone meanwhile
        HostProcess process;
        process.pid = std::stoi(name);
        int parent = 0;
        // State, parent and group follow the bracket in this order; the parent is read only to get
        // to the group.
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &process.state, &parent, &process.group) != 3)
            continue;
        if (process.state == 'Z' || process.state == 'X')
            continue;
        process.commandLine = ProcText(entry.path().string() + "/cmdline");
        // The kernel separates the arguments with zero bytes; as blanks they print properly in a
        // failure message.
        std::replace(process.commandLine.begin(), process.commandLine.end(), '\0', ' ');
        found.push_back(process);
    }
    return found;
}

// lp stands in for a print service that hangs with a child of its own, itself waiting for a
// process it started. At the time-out the print fails, and nothing of what lp started survives:
// neither the group lp led nor any process of the stand-ins' folder, whatever lp was doing.
TEST_F(PrintingTest, APrintServiceGivenUpOnLeavesNoProcessBehind) {
    struct Case {
        const char* what;
        const char* lpEnd; // after starting its child
    };
    // In the second case lp is gone before the time-out, yet the service still waits, because the
    // child holds lp's output open. Stopping lp's own process would then achieve nothing, so its
    // whole group has to be ended.
    const Case cases[] = {
        {"lp waits for its child", "wait\n"},
        {"lp has ended, its child keeps lp's output open", "exit 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrograms programs;
        const std::string pids = programs.folder + "/pids";
        // Each records its process id; the child's sleep is the process that would hang on.
        programs.Add("hanging-child", "echo $$ >>'" + pids + "'\nsleep 1000 &\necho $! >>'" + pids + "'\nwait\n");
        // In the shell $$ is its own process id and $! that of the program it last put in the
        // background. Here lp writes its id before it starts the child, so it comes first in the
        // file, and the group check below depends on that.
        programs.Add("lp", "echo $$ >>'" + pids + "'\n'" + programs.folder + "/hanging-child' &\n" + c.lpEnd);
        // Long enough for the stand-ins to start on a loaded machine.
        platform::DesktopPrintSpooler spooler(platform::CupsPrintService({}, 1000), scratch + "/Documents");

        const platform::PrintOutcome outcome = spooler.Spool(Document(1, "office"));

        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, "The print service did not answer in time; nothing was printed.");
        std::istringstream recorded(ProcText(pids));
        // Fewer than three ids would mean that the time-out struck before everything had started,
        // and then finding no survivors would prove nothing.
        std::vector<int> started{std::istream_iterator<int>(recorded), std::istream_iterator<int>()};
        ASSERT_EQ(started.size(), 3u) << "lp, its child and the child's sleep all started";
        const int group = started.front(); // lp led a group of its own
        // Neither test is enough alone. The sleep's command line does not hold the folder's path,
        // so only its group gives it away; a script that had moved to another group is found by
        // that path.
        auto survivors = [&] {
            std::vector<HostProcess> left;
            for (const HostProcess& p : RunningProcesses())
                if (p.group == group || p.commandLine.find(programs.folder) != std::string::npos)
                    left.push_back(p);
            return left;
        };
        // A process killed an instant ago may still be on its way out; the sleep would last 1000 s.
        std::vector<HostProcess> left = survivors();
        // At most 200 rounds of 10 ms make about 2 seconds, far short of the sleep's 1000, so a
        // sleep that vanishes in this time was killed and did not simply finish.
        for (int i = 0; i < 200 && !left.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            left = survivors();
        }
        std::vector<std::string> named;
        for (const HostProcess& p : left) {
            named.push_back(std::to_string(p.pid) + " " + p.state + " group " + std::to_string(p.group) + ": " + p.commandLine);
            ::kill(p.pid, SIGKILL); // a failing run leaves nothing running either
        }
        EXPECT_EQ(named, std::vector<std::string>{});
    }
}

TEST_F(PrintingTest, FileNamesAndDocumentsFolder) {
    // Each of the nine special characters in the second title becomes an underscore, and so does a
    // line end. The third title would give .._.._etc_passwd, but leading dots are dropped. Where
    // nothing is left, as with three dots, the name is Printout.
    struct NameCase {
        const char* title;
        const char* file;
    } names[] = {{"Tessary", "Tessary.pdf"},
                 {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.pdf"},
                 {"../../etc/passwd", "_.._etc_passwd.pdf"},
                 {"...", "Printout.pdf"},
                 {"", "Printout.pdf"},
                 {"Line\nbreak", "Line_break.pdf"}};
    for (const NameCase& c : names)
        EXPECT_EQ(platform::PdfFileNameFor(c.title), c.file) << c.title;
    // The limit is 64 bytes before the extension, not 64 characters. In the second check 63 x's
    // and a two-byte letter make 65, so the cut would fall inside the letter; it is dropped whole
    // and 63 x's remain.
    EXPECT_EQ(platform::PdfFileNameFor(std::string(100, 'x')), std::string(64, 'x') + ".pdf");
    EXPECT_EQ(platform::PdfFileNameFor(std::string(63, 'x') + "\xC3\xA9z"), std::string(63, 'x') + ".pdf")
        << "a character cut in two is left out";

    // $HOME stands for the home folder passed in, not that of the user running the test. An empty
    // result means no usable setting: the line is missing or its path is not absolute.
    struct DirsCase {
        const char* text;
        const char* folder;
    } dirs[] = {{"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/ann/Docs"},
                {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/data/papers\"\n", "/data/papers"},
                {"XDG_DOCUMENTS_DIR=\"relative/dir\"\n", ""},
                {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""}};
    for (const DirsCase& c : dirs)
        EXPECT_EQ(platform::DocumentsFolderFromUserDirs(c.text, "/home/ann"), c.folder) << c.text;
}

TEST_F(PrintingTest, PrintSetupChoosesAQueueAndOrientation) {
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    // Both queues have the same upright page, 300 wide and 400 high, so a width of 400 can come
    // only from landscape.
    sink->AddQueue({"office", 300, 400, 50});
    sink->AddQueue({"home", 300, 400, 50});
    {
        platform::DialogScript script;
        // PrintDlg returns only when the dialog is closed, so the steps must be set up before the
        // call and must end with a button that closes it.
        script.Then(kPrintSetupDialogTemplate, [](HWND dialog) {
            EXPECT_EQ(platform::ListItemTexts(dialog, kPrinterCombo),
                      (std::vector<std::string>{platform::kSaveAsPdfDestination, "office", "home"}));
            EXPECT_EQ(platform::SelectedItemText(dialog, kPrinterCombo), "home") << "the default first";
            EXPECT_EQ(IsDlgButtonChecked(dialog, kPortraitRadio), BST_CHECKED);
            platform::SelectListItem(dialog, kPrinterCombo, "office");
            platform::ClickDlgItem(dialog, kLandscapeRadio);
            platform::ClickDlgItem(dialog, IDOK);
        });
        PRINTDLG pd;
        // PD_RETURNDC also asks for a DC of the chosen printer, which the caller owns and has to
        // delete.
        pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
        ASSERT_TRUE(PrintDlg(&pd));
        EXPECT_EQ(pd.devMode.dmDeviceName, "office");
        EXPECT_EQ(pd.devMode.dmOrientation, DMORIENT_LANDSCAPE);
        ASSERT_NE(pd.hDC, nullptr);
        EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 400) << "landscape on office's page";
        DeleteDC(pd.hDC);
    }
    {
        platform::DialogScript script;
        script.Then(kPrintSetupDialogTemplate, [](HWND dialog) {
            EXPECT_EQ(platform::SelectedItemText(dialog, kPrinterCombo), "office") << "the current choice";
            EXPECT_EQ(IsDlgButtonChecked(dialog, kLandscapeRadio), BST_CHECKED);
            platform::SelectListItem(dialog, kPrinterCombo, "home");
            platform::ClickDlgItem(dialog, IDCANCEL);
        });
        PRINTDLG pd;
        pd.Flags = PD_PRINTSETUP;
        // The structure carries the choice both ways: the dialog starts from what is set here, and
        // Cancel must leave it alone although home was picked in between.
        pd.devMode.dmDeviceName = "office";
        pd.devMode.dmOrientation = DMORIENT_LANDSCAPE;
        EXPECT_FALSE(PrintDlg(&pd));
        EXPECT_EQ(pd.devMode.dmDeviceName, "office") << "Cancel changes nothing";
    }
}

TEST_F(PrintingTest, PreviewPageFitsTheAreaKeepingItsShape) {
    // A border of 6 pixels stays free on each side, so an area of 212 by 312 leaves exactly 200 by
    // 300. In an area 312 wide the page is still 200 across and starts at (312 - 200) / 2 = 56. An
    // area of 10 has no room beside 12 of border, and like a page without width it gives the zero
    // rectangle.
    struct Case {
        RECT area;
        int width, height;
        RECT expected;
    } cases[] = {
        {{0, 0, 212, 312}, 200, 300, {6, 6, 206, 306}},     // exact
        {{0, 0, 312, 312}, 200, 300, {56, 6, 256, 306}},    // too wide: centred across
        {{0, 0, 212, 412}, 200, 300, {6, 56, 206, 356}},    // too tall: centred down
        {{10, 20, 222, 332}, 200, 300, {16, 26, 216, 326}}, // offset area
        {{0, 0, 10, 10}, 200, 300, {0, 0, 0, 0}},           // no room
        {{0, 0, 212, 312}, 0, 300, {0, 0, 0, 0}},           // no page
    };
    for (const Case& c : cases) {
        const RECT r = platform::PreviewPageRect(c.area, c.width, c.height);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
}

} // namespace

} // namespace printing_test
