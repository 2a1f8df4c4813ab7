/*
 * Runs printing as a small state machine held in the PrinterState of each printer DC. StartDoc
 * opens a document, StartPage supplies a fresh 8-bit surface, PrinterTargetOf exposes it for
 * drawing, EndPage moves it into the page list with a copy of the system palette, and EndDoc
 * passes the list to the current spooler or leaves it in place for a preview. The spooler and the
 * last outcome are shared by all printer DCs. A call made out of order answers SP_ERROR and
 * changes nothing.
 */
#include "platform/gdi/Printer.h"

#include "platform/gdi/Display.h"
#include "platform/gdi/GdiInternal.h"

#include <utility>

namespace platform::gdi {

// inPage implies inDocument: StartPage needs an open document, and EndDoc and AbortDoc leave both
// flags false.
struct PrinterState {
    PrintDestination destination;
    bool landscape = false;
    bool preview = false;
    bool inDocument = false;
    bool inPage = false;
    std::string title;
    Surface8 page;
    std::vector<PrinterPage> pages;

    // Destinations give their size in portrait, so landscape swaps the sides: a 200 x 260 page
    // becomes 260 wide and 200 high.
    int Width() const { return landscape ? destination.pageHeight : destination.pageWidth; }
    int Height() const { return landscape ? destination.pageWidth : destination.pageHeight; }
};

// The target points straight into the page's pixels, so it must not be used after EndPage or
// AbortDoc, which take that storage away. Outside a page *out is left untouched.
bool PrinterTargetOf(DC& dc, Target* out) {
    PrinterState* p = dc.printer.get();
    if (!p || !p->inPage)
        return false;
    Target t;
    t.width = p->page.Width();
    t.height = p->page.Height();
    t.bpp = 8;
    t.device = true;
    t.row0 = p->page.Pixels();
    t.step = p->page.Pitch();
    *out = t;
    return true;
}

RECT PrinterBounds(const DC& dc) {
    const PrinterState* p = dc.printer.get();
    return p ? RECT{0, 0, p->Width(), p->Height()} : RECT{};
}

int PrinterDeviceCaps(const DC& dc, int index) {
    const PrinterState* p = dc.printer.get();
    if (!p)
        return 0;
    switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES:
    case PHYSICALWIDTH: return p->Width();
    case VERTRES:
    case PHYSICALHEIGHT: return p->Height();
    case LOGPIXELSX:
    case LOGPIXELSY: return p->destination.dpi;
    // Callers are told of a 24-bit device although the page holds 8-bit indices; -1 for NUMCOLORS
    // is the Win32 answer for devices deeper than 8 bits.
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case COLORRES: return 24;
    default: return 0;
    }
}

} // namespace platform::gdi

namespace printer_dc {

using namespace platform;
using namespace platform::gdi;

struct Globals {
    std::unique_ptr<PrintSpooler> spooler;
    PrintOutcome last;
};

Globals& State() {
    static Globals globals;
    return globals;
}

// Null for unknown handles and for DCs of other kinds, so the print calls reject both with one
// test.
PrinterState* PrinterOf(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc && dc->kind == DCKind::Printer ? dc->printer.get() : nullptr;
}

// The name is taken from device, then from devMode, then from the spooler's default; the first one
// that is not empty wins.
HDC MakePrinterDC(const char* device, const DEVMODE* devMode, bool preview) {
    std::string name = device ? device : "";
    if (name.empty() && devMode)
        name = devMode->dmDeviceName;
    PrintSpooler& spooler = CurrentPrintSpooler();
    if (name.empty())
        name = spooler.DefaultDestination();
    // Names must match exactly, and the first match decides: if its size or dpi is not positive
    // the result is null, without trying later entries. The destination is copied into the state,
    // so queues added afterwards do not affect this DC.
    for (const PrintDestination& d : spooler.Destinations()) {
        if (d.name != name)
            continue;
        if (d.pageWidth <= 0 || d.pageHeight <= 0 || d.dpi <= 0)
            return nullptr;
        auto state = std::make_shared<PrinterState>();
        state->destination = d;
        state->landscape = devMode && devMode->dmOrientation == DMORIENT_LANDSCAPE;
        state->preview = preview;
        auto dc = std::make_unique<DC>();
        dc->kind = DCKind::Printer;
        dc->printer = std::move(state);
        return AddPrinterDC(std::move(dc));
    }
    return nullptr;
}

} // namespace printer_dc

HDC CreatePrinterDC(const char* device, const DEVMODE* devMode) { return printer_dc::MakePrinterDC(device, devMode, false); }

int StartDoc(HDC hdc, const DOCINFO* info) {
    platform::gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    if (!p || p->inDocument)
        return SP_ERROR;
    p->inDocument = true;
    p->title = info && info->lpszDocName ? info->lpszDocName : "";
    // A preview DC still holds the pages of its previous document here, because EndDoc leaves them
    // for PreviewPages.
    p->pages.clear();
    // One counter serves all printer DCs, previews included; it is raised before it is returned,
    // so the first job is 1.
    static int jobs = 0;
    return ++jobs;
}

int StartPage(HDC hdc) {
    platform::gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    if (!p || !p->inDocument || p->inPage)
        return SP_ERROR;
    p->page = platform::Surface8(p->Width(), p->Height());
    const PALETTEENTRY white{255, 255, 255, 0};
    // A new surface holds index 0 everywhere, so white has to be looked up in the system palette
    // and filled in.
    p->page.Fill(platform::gdi::NearestSystemIndex(white));
    p->inPage = true;
    return 1;
}

int EndPage(HDC hdc) {
    platform::gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    if (!p || !p->inPage)
        return SP_ERROR;
    platform::PrinterPage page;
    page.pixels = std::move(p->page);
    // The colours are copied now, so a later palette change does not recolour pages already
    // finished.
    const auto& system = platform::SystemPalette();
    for (size_t i = 0; i < system.size(); ++i)
        page.palette[i] = platform::RGBColor{system[i].peRed, system[i].peGreen, system[i].peBlue};
    p->pages.push_back(std::move(page));
    // The move took the pixel storage but left the old width, height and pitch numbers behind; an
    // empty surface brings them back in step.
    p->page = platform::Surface8();
    p->inPage = false;
    return 1;
}

int EndDoc(HDC hdc) {
    platform::gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    if (!p || !p->inDocument)
        return SP_ERROR;
    // A page still open is finished and kept as the document's last page.
    if (p->inPage)
        EndPage(hdc);
    // Cleared before the outcome is known, so the DC accepts a new StartDoc even when spooling
    // fails.
    p->inDocument = false;
    if (p->preview)
        return 1;
    platform::PrintOutcome& last = printer_dc::State().last;
    // Reset first, so a failure here cannot show results of an earlier job. Previews return above
    // and leave the last outcome alone.
    last = platform::PrintOutcome{};
    if (p->pages.empty()) {
        last.error = "There was nothing to print.";
        return SP_ERROR;
    }
    platform::PrintedDocument document;
    document.title = p->title;
    document.destination = p->destination.name;
    document.landscape = p->landscape;
    document.dpi = p->destination.dpi;
    document.pages = std::move(p->pages);
    p->pages.clear();
    last = platform::CurrentPrintSpooler().Spool(document);
    return last.ok ? 1 : SP_ERROR;
}

// Drops finished pages as well as the open one. The last outcome is not touched, so it still
// describes the previous EndDoc that was not a preview.
int AbortDoc(HDC hdc) {
    platform::gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    if (!p || !p->inDocument)
        return SP_ERROR;
    p->inDocument = false;
    p->inPage = false;
    p->pages.clear();
    p->page = platform::Surface8();
    return 1;
}

namespace platform {

RecordingPrintSpooler::RecordingPrintSpooler() {
    mDestinations.push_back({kSaveAsPdfDestination, kRecordingPageWidth, kRecordingPageHeight, kRecordingPageDpi});
    mDefault = kSaveAsPdfDestination;
}

void RecordingPrintSpooler::AddQueue(const PrintDestination& destination) {
    mDestinations.push_back(destination);
    mDefault = destination.name;
}

PrintOutcome RecordingPrintSpooler::Spool(const PrintedDocument& document) {
    PrintOutcome outcome;
    // Tested before the document is stored, so a forced failure leaves Documents() unchanged.
    if (!mError.empty()) {
        outcome.error = mError;
        return outcome;
    }
    mDocuments.push_back(document);
    outcome.ok = true;
    outcome.savedToFile = document.destination == kSaveAsPdfDestination;
    outcome.where = outcome.savedToFile ? "recorded.pdf" : document.destination;
    return outcome;
}

void SetPrintSpooler(std::unique_ptr<PrintSpooler> spooler) { printer_dc::State().spooler = std::move(spooler); }

// The recording spooler is made on demand, so after a null SetPrintSpooler or ResetPrinting the
// next call starts one with no documents. The reference lasts until the spooler is replaced or
// reset.
PrintSpooler& CurrentPrintSpooler() {
    auto& slot = printer_dc::State().spooler;
    if (!slot)
        slot = std::make_unique<RecordingPrintSpooler>();
    return *slot;
}

RecordingPrintSpooler* RecordingSpooler() { return dynamic_cast<RecordingPrintSpooler*>(&CurrentPrintSpooler()); }

const PrintOutcome& LastPrintOutcome() { return printer_dc::State().last; }

HDC CreatePrintPreviewDC(const char* device, const DEVMODE* devMode) { return printer_dc::MakePrinterDC(device, devMode, true); }

// Points at the live list: EndPage adds to it and the next StartDoc empties it.
const std::vector<PrinterPage>* PreviewPages(HDC hdc) {
    gdi::PrinterState* p = printer_dc::PrinterOf(hdc);
    return p && p->preview ? &p->pages : nullptr;
}

std::vector<uint8_t> PageToRgb(const PrinterPage& page) {
    const Surface8& s = page.pixels;
    // Widened to size_t before multiplying, so the product is not computed in int. A 200 x 260
    // page takes 156000 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(s.Width()) * s.Height() * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < s.Height(); ++y) {
        // Rows are fetched one by one because the surface may have padding after each, which must
        // not reach the output.
        const uint8_t* row = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            const RGBColor& c = page.palette[row[x]];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return rgb;
}

void ResetPrinting() {
    printer_dc::State().spooler.reset();
    printer_dc::State().last = PrintOutcome{};
}

} // namespace platform
