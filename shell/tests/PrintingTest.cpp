// Printing the current screen from the main frame: where the screen goes on the page, the Print
// command into the headless sink (golden page), keeping the page as a PDF in the documents folder
// when there is no print service, Print Setup's choice, and Print Preview opening and closing.

#include <gtest/gtest.h>

#include "engine/foundation/Dib.h"
#include "engine/stage/Scene.h"
#include "platform/base/HostFiles.h"
#include "platform/gdi/Printer.h"
#include "platform/printing/DesktopPrintSpooler.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"
#include "shell/MainFrame.h"
#include "support/ShellFixture.h"

namespace shell_printing_test {

namespace {

// Windows keeps the first and last ten entries of a 256-colour system palette for its static
// colours, so 10 is the first index a program can fill with a colour of its own.
constexpr int kStripeColours = 10; // palette entries 10 to 15 hold the picture's colours

// The constructor only prepares what the program will find at startup; a test calls Start itself
// and then drives the program by commands to the main frame. The recording spooler keeps finished
// documents in memory, so a test reads back a page's pixels and palette after the command has
// returned.
class ShellPrintingTest : public ShellTest {
protected:
    // Runs before Start, so the library, the module and both settings are already there when
    // InitInstance runs.
    ShellPrintingTest() {
        PlantLibrary();
        RegisterTestModule(kMainMenuModule);
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0);
    }
    // The order matters: the picture goes first, ExitInstance runs while the program and its world
    // still exist, and world outlives app because app was built on a reference to it. The null
    // check covers a Start that stopped before app was made.
    ~ShellPrintingTest() override {
        screen.reset();
        if (app)
            app->ExitInstance();
        app.reset();
        world.reset();
        platform::RemoveHostTree(scratch);
    }
    // Starts the program and makes a 64 x 48 screen picture of coloured stripes with a frame, the
    // newest drawing DIB, in an application palette of friendly colours.
    void Start() {
        // The world comes first because the program object takes a reference to it.
        world = std::make_unique<TGameWorld>();
        app = std::make_unique<TTestApp>(*world);
        ASSERT_TRUE(app->InitApplication() && app->InitInstance());
        session.DispatchPending();
        RGBQUAD colours[256] = {};
        // RGBQUAD lists blue, green, red: {60, 60, 200} is a red with R 200, G 60, B 60, the
        // colour the page is later checked for.
        const RGBQUAD friendly[] = {{60, 60, 200, 0},  {70, 190, 250, 0}, {90, 200, 110, 0},
                                    {230, 160, 70, 0}, {160, 80, 190, 0}, {40, 40, 40, 0}};
        for (int i = 0; i < 6; ++i)
            colours[kStripeColours + i] = friendly[i];
        app->SetPalette(colours, 256, 1);
        screen = CreateDrawDib({64, 48}, 8, kDibIdentity, &app->Palette());
        ASSERT_TRUE(screen && screen->IsValid());
        for (int y = 0; y < 48; ++y) {
            // In a bottom-up DIB the top row is stored last: y = 0 writes at 47 strides from the
            // start and y = 47 at the start itself.
            uint8_t* row = screen->Bits() + static_cast<ptrdiff_t>(screen->Stride()) * (47 - y); // bottom-up rows
            for (int x = 0; x < 64; ++x) {
                const bool frame = x < 2 || y < 2 || x >= 62 || y >= 46;
                // Inside the frame, x runs from 2 to 61 and x / 13 gives 0 to 4, so five stripes
                // use entries 10 to 14; for example x = 30 gives 30 / 13 = 2, entry 12. The
                // two-pixel frame uses entry 15, the dark grey.
                row[x] = static_cast<uint8_t>(kStripeColours + (frame ? 5 : x / 13));
            }
        }
    }
    HWND Main() const { return app->m_hMainWnd; }
    // SendMessage returns after the command is handled, including any modal dialog it runs. Dialog
    // scripts and message box answers must therefore be set up before this call.
    void Command(UINT id) { SendMessage(Main(), WM_COMMAND, id, 0); }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<TTestApp> app;
    std::unique_ptr<CDib> screen;
    // A folder on the host for files a test lets the program save; the destructor removes it with
    // its contents.
    std::string scratch = platform::MakeHostTempDirectory("tsq-shell-printing");
};

// The tests that compare pages and screens with golden pictures.
using ShellPrintingGolden = ShellPrintingTest;

// The first case by numbers: 5 % of 1000 x 800 is 50 and 40, leaving 900 x 720. Width limits the
// scale (900 / 640 is less than 720 / 480), so the height is 900 * 480 / 640 = 675. The spare 45
// is halved and rounded down to 22, giving top 40 + 22 = 62 and bottom 62 + 675 = 737.
TEST(PrintedScreenRect, InsetByFivePercentThenFittedToThePicture) {
    struct Case {
        const char* what;
        TRect page;
        TExtent picture;
        TRect expected;
    } cases[] = {
        {"640 x 480 screen on 1000 x 800", {0, 0, 1000, 800}, {640, 480}, {50, 62, 950, 737}},
        {"a picture of the inset's own shape", {0, 0, 1000, 800}, {900, 720}, {50, 40, 950, 760}},
        {"a tall picture centred across", {0, 0, 1000, 800}, {480, 640}, {230, 40, 770, 760}},
        {"a page that does not start at 0", {100, 200, 1100, 1000}, {640, 480}, {150, 262, 1050, 937}},
        {"5 % rounded down", {0, 0, 1019, 799}, {640, 480}, {50, 55, 969, 744}},
        {"no picture: the inset page", {0, 0, 1000, 800}, {0, 0}, {50, 40, 950, 760}},
    };
    for (const Case& c : cases) {
        const TRect r = PrintedScreenRect(c.page, c.picture);
        // Comparing the edges as vectors lets a failure print all four numbers of both rectangles,
        // with the case's text after them.
        EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int32_t>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.what;
    }
}

TEST_F(ShellPrintingGolden, PrintSendsTheScreenOnOnePageToTheSink) {
    Start();
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    sink->AddQueue({"office", platform::kRecordingPageWidth, platform::kRecordingPageHeight, platform::kRecordingPageDpi});
    platform::DialogScript script;
    // The step runs while Command is inside the modal dialog. It checks that the one queue is
    // already selected, then presses OK so that the command can go on.
    script.Then(kPrintDialogTemplate, [](HWND dialog) {
        EXPECT_EQ(platform::SelectedItemText(dialog, kPrinterCombo), "office");
        platform::ClickDlgItem(dialog, IDOK);
    });
    Command(kCmdPrint);
    // Without this check a Print command that never opened its dialog would leave the expectations
    // inside the step unrun.
    EXPECT_EQ(script.StepsLeft(), 0u);
    ASSERT_EQ(sink->Documents().size(), 1u);
    const platform::PrintedDocument& document = sink->Documents()[0];
    EXPECT_EQ(document.title, "Tessary");
    EXPECT_EQ(document.destination, "office");
    ASSERT_EQ(document.pages.size(), 1u);
    const platform::PrinterPage& page = document.pages[0];
    // Page pixels are palette indexes, so the colour is looked up in the page's own palette. This
    // point lies in the first stripe, entry 10, and its red shows that the application's colours
    // reached the page.
    EXPECT_EQ(page.palette[page.pixels.Get(30, 100)], (platform::RGBColor{200, 60, 60})) << "through the application palette";
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "printed-screen", page.pixels), "");
    EXPECT_TRUE(BoxTexts().empty()) << "a page sent to a queue needs no message";
}

// Calls the view's OnPrint directly on a printer DC, without the Print dialog, so that the list of
// live pictures can be emptied for just that call.
TEST_F(ShellPrintingTest, NothingIsDrawnWithoutAScreenPicture) {
    Start();
    HDC dc = CreateDC("WINSPOOL", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    StartDoc(dc, nullptr);
    StartPage(dc);
    CDC cdc;
    cdc.Attach(dc);
    CPrintInfo info;
    // The drawing area is the full page in device units; the five percent inset is not taken off
    // here.
    info.m_rectDraw = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    std::vector<CDibDraw*> live;
    // Swapping with an empty vector hides every live drawing DIB, the fixture's screen among them.
    // The second swap puts the same list back before the fixture frees its picture.
    std::swap(live, gLiveDrawDibs);
    app->View()->OnPrint(&cdc, &info);
    std::swap(live, gLiveDrawDibs);
    // A CDC deletes the DC it still holds when it is destroyed, so the handle is taken back here
    // and DeleteDC below is its one release.
    cdc.Detach();
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    const platform::PrinterPage& page = platform::RecordingSpooler()->Documents().at(0).pages.at(0);
    // Looks at one pixel in 49, on a grid seven apart both ways, and stops at the first that is
    // not white.
    for (int y = 0; y < page.pixels.Height(); y += 7)
        for (int x = 0; x < page.pixels.Width(); x += 7)
            ASSERT_EQ(page.palette[page.pixels.Get(x, y)], (platform::RGBColor{255, 255, 255})) << x << ", " << y;
}

TEST_F(ShellPrintingTest, WithoutPrintServiceThePageIsSavedInDocumentsAndTheUserToldWhere) {
    Start();
    // The print service's command runner is replaced by one that returns -1 for whatever it is
    // asked to run, which stands for a host without printing. The page then goes to the given
    // folder inside scratch, not to the user's own documents.
    platform::SetPrintSpooler(std::make_unique<platform::DesktopPrintSpooler>(
        platform::CupsPrintService([](const std::vector<std::string>&, std::string&) { return -1; }), scratch + "/Documents"));
    // Queued before the command, because the message box opens and waits for its answer while
    // Command is still running.
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    platform::DialogScript script;
    script.Then(kPrintDialogTemplate, [](HWND dialog) {
        // With no service there are no queues to list, so saving as PDF is the one choice left.
        EXPECT_EQ(platform::ListItemTexts(dialog, kPrinterCombo), (std::vector<std::string>{platform::kSaveAsPdfDestination}));
        platform::ClickDlgItem(dialog, IDOK);
    });
    Command(kCmdPrint);
    const std::string path = scratch + "/Documents/Tessary.pdf";
    ASSERT_TRUE(platform::HostPathExists(path));
    const std::vector<uint8_t> pdf = platform::ReadHostFile(path);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The page was saved as a PDF file:\n" + path}));
}

TEST_F(ShellPrintingTest, FailedPrintingIsReported) {
    Start();
    // The spooler's text is expected as the second line of the message, after the program's own
    // sentence.
    platform::RecordingSpooler()->FailWith("The printer is out of paper.");
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    platform::DialogScript script;
    script.Then(kPrintDialogTemplate, [](HWND dialog) { platform::ClickDlgItem(dialog, IDOK); });
    Command(kCmdPrint);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The page could not be printed.\nThe printer is out of paper."}));
}

// Setup picks something other than the office queue and portrait paper, so the later Print shows
// whether the choice was kept. Its dialog must come up with the PDF destination already selected.
TEST_F(ShellPrintingTest, PrintSetupChoiceHoldsForLaterPrints) {
    Start();
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    sink->AddQueue({"office", 300, 400, 50});
    platform::DialogScript script;
    script
        .Then(kPrintSetupDialogTemplate,
              [](HWND dialog) {
                  platform::SelectListItem(dialog, kPrinterCombo, platform::kSaveAsPdfDestination);
                  platform::ClickDlgItem(dialog, kLandscapeRadio);
                  platform::ClickDlgItem(dialog, IDOK);
              })
        .Then(kPrintDialogTemplate, [](HWND dialog) {
            EXPECT_EQ(platform::SelectedItemText(dialog, kPrinterCombo), platform::kSaveAsPdfDestination);
            platform::ClickDlgItem(dialog, IDOK);
        });
    Command(kCmdPrintSetup);
    // The choice is held in the application's device mode between the two commands.
    EXPECT_EQ(app->m_printerDevMode.dmDeviceName, platform::kSaveAsPdfDestination);
    EXPECT_EQ(app->m_printerDevMode.dmOrientation, DMORIENT_LANDSCAPE);
    session.Backend().ScriptMessageBoxAnswer(IDOK); // where the file went
    Command(kCmdPrint);
    // The saved page is recorded by the same sink, as its one document. Its width being the sink's
    // usual page height shows that the sheet was turned on its side.
    ASSERT_EQ(sink->Documents().size(), 1u);
    EXPECT_TRUE(sink->Documents()[0].landscape);
    EXPECT_EQ(sink->Documents()[0].pages.at(0).pixels.Width(), platform::kRecordingPageHeight);
}

TEST_F(ShellPrintingGolden, PreviewShowsThePageAndClosesWithoutPrinting) {
    Start();
    platform::RecordingPrintSpooler* sink = platform::RecordingSpooler();
    sink->AddQueue({"office", platform::kRecordingPageWidth, platform::kRecordingPageHeight, platform::kRecordingPageDpi});
    {
        // This script ends with the inner block, before the second script of the test is made.
        platform::DialogScript script;
        script.Then(kPrintPreviewTemplate, [&](HWND dialog) {
            EXPECT_TRUE(IsWindowVisible(dialog));
            EXPECT_EQ(platform::DlgItemText(dialog, IDOK), "&Print...");
            // WM_NULL asks for nothing; sending it is a plain round trip through the dialog's
            // window procedure before the pending messages are dispatched.
            SendMessage(dialog, WM_NULL, 0, 0);
            session.DispatchPending(); // painted
            RECT r;
            GetWindowRect(dialog, &r);
            // The picture is cut from the 640 x 480 screen, so the dialog has to lie wholly on it.
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 640 && r.bottom <= 480)
                << r.left << " " << r.top << " " << r.right << " " << r.bottom;
            EXPECT_EQ(
                platform::CompareWithGolden(__FILE__, "print-preview", platform::ScreenShot(r.left, r.top, r.right, r.bottom)),
                "");
            platform::ClickDlgItem(dialog, IDCANCEL);
        });
        Command(kCmdPrintPreview);
        EXPECT_EQ(script.StepsLeft(), 0u);
    }
    EXPECT_EQ(platform::FindOpenDialog(kPrintPreviewTemplate), nullptr);
    EXPECT_TRUE(sink->Documents().empty()) << "a preview prints nothing";

    // In the preview IDOK is the Print button, so the steps come in this order: the preview closes
    // by it, then the Print dialog opens. The count of one document at the end also covers the
    // cancelled preview, which added none.
    platform::DialogScript script;
    script.Then(kPrintPreviewTemplate, [](HWND dialog) { platform::ClickDlgItem(dialog, IDOK); })
        .Then(kPrintDialogTemplate, [](HWND dialog) { platform::ClickDlgItem(dialog, IDOK); });
    Command(kCmdPrintPreview);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(sink->Documents().size(), 1u) << "Print in the preview prints";
}

TEST_F(ShellPrintingTest, NoPreviewWhileADialogOfTheProgramIsOpen) {
    Start();
    WNDCLASS wc;
    wc.lpszClassName = "PrintTestOwned";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    // For a WS_POPUP window the parent argument names its owner, so this is a visible window owned
    // by the main frame. It is a plain window, not a dialog made from a template, and its presence
    // is enough to hold the preview back.
    HWND owned = CreateWindowEx(0, "PrintTestOwned", "open", WS_POPUP | WS_VISIBLE, 10, 10, 50, 20, Main(), 0, nullptr);
    ASSERT_NE(owned, nullptr);
    platform::DialogScript script; // any dialog opening would be a step too many
    Command(kCmdPrintPreview);
    EXPECT_TRUE(script.Opened().empty());
    DestroyWindow(owned);
}

} // namespace

} // namespace shell_printing_test
