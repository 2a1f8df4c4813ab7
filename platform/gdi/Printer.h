#pragma once
// Printing through a printer device context, shaped after the Win32 print calls: a printer DC
// (CreateDC with the "WINSPOOL" driver and a destination's name), StartDoc, StartPage, drawing,
// EndPage, EndDoc, AbortDoc.
//
// Contract
// - Main thread only. A printer DC draws into the page begun by StartPage: an 8-bit page of the
//   destination's size in pixels (GetDeviceCaps HORZRES / VERTRES at LOGPIXELSX / LOGPIXELSY dots
//   per inch, width and height swapped in landscape) that starts white. Its pixels are
//   system-palette indices, as the screen's are, so colours match through the DC's selected palette
//   exactly as on the display; EndPage keeps the page with the system palette's colours of that
//   moment. Outside StartPage / EndPage drawing does nothing.
// - A printer DC answers RASTERCAPS without RC_PALETTE (the page is printed in colour, not through
//   a hardware palette), TECHNOLOGY DT_RASPRINTER and no escape (it needs no bands).
// - EndDoc hands the finished document to the print spooler (SetPrintSpooler) and answers what the
//   spooler answered; LastPrintOutcome keeps it. A preview DC (CreatePrintPreviewDC) keeps its
//   pages for PreviewPages instead, and EndDoc spools nothing.
// - Deleting a DC whose document was not ended aborts the document: nothing is spooled.
// - Without an installed spooler the layer uses a recording spooler (the headless sink): it keeps
//   every document's pages as 8-bit images for tests and offers "Save as PDF" and the queues a
//   test adds.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"
#include "platform/machine/SystemInfo.h" // DEVMODE: dmDeviceName, dmOrientation

#include <memory>
#include <string>
#include <vector>

inline constexpr int TECHNOLOGY = 2;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
// SP_ERROR: a print call that failed.
inline constexpr int SP_ERROR = -1;

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr; // not used
};

// A printer DC for the destination named by device (null or empty: the spooler's default),
// orientation from devMode (may be null: portrait). Null when the spooler knows no such
// destination. CreateDC(driver "WINSPOOL", device, output, devMode) makes the same.
HDC CreatePrinterDC(const char* device, const DEVMODE* devMode);
// A job number > 0, or SP_ERROR (not a printer DC, or a document already begun).
int StartDoc(HDC hdc, const DOCINFO* info);
// > 0, or SP_ERROR outside a document or inside a page.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// Spools the document (see the contract): > 0 when the spooler took it, SP_ERROR otherwise or
// when no page was printed.
int EndDoc(HDC hdc);
// Drops the document; > 0 when one was begun.
int AbortDoc(HDC hdc);

namespace platform {

// The name of the destination that keeps the document as a PDF file instead of printing it.
inline constexpr char kSaveAsPdfDestination[] = "Save as PDF";

struct PrintDestination {
    std::string name;
    // The printable page, portrait, in pixels at dpi.
    int pageWidth = 0;
    int pageHeight = 0;
    int dpi = 0;
};

struct PrinterPage {
    Surface8 pixels; // system-palette indices
    Palette256 palette;
};

struct PrintedDocument {
    std::string title;
    std::string destination;
    bool landscape = false;
    int dpi = 0;
    std::vector<PrinterPage> pages;
};

struct PrintOutcome {
    bool ok = false;
    bool savedToFile = false; // the document was kept as a file instead of printed
    std::string where;        // the queue it went to, or the host path of the file
    std::string error;        // why it failed, for the user
};

class PrintSpooler {
public:
    virtual ~PrintSpooler() = default;
    // The destinations the user may choose, kSaveAsPdfDestination among them.
    virtual std::vector<PrintDestination> Destinations() = 0;
    // The destination used when none is named.
    virtual std::string DefaultDestination() = 0;
    // Prints or keeps the finished document.
    virtual PrintOutcome Spool(const PrintedDocument& document) = 0;
};

// The headless sink: keeps every spooled document; its destinations are "Save as PDF" and the
// queues a test adds (the last one added is the default).
class RecordingPrintSpooler final : public PrintSpooler {
public:
    RecordingPrintSpooler();
    std::vector<PrintDestination> Destinations() override { return mDestinations; }
    std::string DefaultDestination() override { return mDefault; }
    PrintOutcome Spool(const PrintedDocument& document) override;

    void AddQueue(const PrintDestination& destination);
    // Every later Spool fails with this error (empty: succeeds again).
    void FailWith(std::string error) { mError = std::move(error); }
    const std::vector<PrintedDocument>& Documents() const { return mDocuments; }

private:
    std::vector<PrintDestination> mDestinations;
    std::string mDefault;
    std::string mError;
    std::vector<PrintedDocument> mDocuments;
};

// The page the recording spooler's destinations print on: 200 x 260 pixels at 25 dpi (8 by
// 10.4 inches), small enough for golden pictures.
inline constexpr int kRecordingPageWidth = 200;
inline constexpr int kRecordingPageHeight = 260;
inline constexpr int kRecordingPageDpi = 25;

// Installs the spooler (the layer owns it); returns nothing. Null puts back the recording one.
void SetPrintSpooler(std::unique_ptr<PrintSpooler> spooler);
PrintSpooler& CurrentPrintSpooler();
// The recording spooler when it is the current one, else null.
RecordingPrintSpooler* RecordingSpooler();
// What the last EndDoc's spooling answered.
const PrintOutcome& LastPrintOutcome();

// A printer DC whose pages are kept for PreviewPages, never spooled.
HDC CreatePrintPreviewDC(const char* device, const DEVMODE* devMode);
// The pages a preview DC has finished so far (null for other DCs).
const std::vector<PrinterPage>* PreviewPages(HDC hdc);

// The page's colours as 24-bit RGB rows (3 bytes per pixel, no padding), for writers.
std::vector<uint8_t> PageToRgb(const PrinterPage& page);

// Forgets the spooler and the last outcome (tests).
void ResetPrinting();

} // namespace platform
