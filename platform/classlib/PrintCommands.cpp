/*
 * Runs a view's print and preview commands and the printer setup dialog. Print and preview share
 * one path: OnPreparePrinting settles the destination, a DC is made for it, and PrintPages drives
 * the view's hooks page by page between StartDoc and EndDoc. They differ in the DC and in what
 * follows: a message about the outcome, or the kept pages shown on screen. Setup alone writes the
 * application's printer, which both commands read afresh each time.
 */
#include "platform/classlib/PrintCommands.h"

#include "platform/classlib/GdiClasses.h"
#include "platform/classlib/WinApp.h"

namespace print_commands {

HWND Owner() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hMainWnd : nullptr;
}

DEVMODE ApplicationPrinter() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_printerDevMode : DEVMODE{};
}

// Prints the range of pages into the DC: true when every call of the document succeeded.
bool PrintPages(CPrintView& view, HDC hdc, CPrintInfo& info, const std::string& title) {
    // The caller owns hdc and deletes it, so the CDC only borrows the handle; the guard detaches
    // it on every way out, including the early return and an exception from a hook.
    CDC dc;
    dc.Attach(hdc);
    struct Detach {
        CDC& dc;
        ~Detach() { dc.Detach(); }
    } detach{dc};
    DOCINFO doc;
    doc.lpszDocName = title.c_str();
    if (StartDoc(hdc, &doc) <= 0)
        return false;
    try {
        view.OnBeginPrinting(&dc, &info);
        // Both ends are included: 2 to 4 prints three pages. The maximum is read again before each
        // page, so a view can end the job early by calling SetMaxPage from OnPrint.
        for (UINT page = info.GetMinPage(); page <= info.GetMaxPage(); ++page) {
            info.m_nCurPage = page;
            // Set anew for each page because OnPrint may change the rectangle, for instance to
            // take off margins.
            info.m_rectDraw = RECT{0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES)};
            if (StartPage(hdc) <= 0)
                break;
            view.OnPrint(&dc, &info);
            EndPage(hdc);
        }
        view.OnEndPrinting(&dc, &info);
    } catch (...) {
        AbortDoc(hdc); // nothing half printed goes out
        throw;
    }
    return EndDoc(hdc) > 0;
}

void TellOutcome(bool printed) {
    const platform::PrintOutcome& outcome = platform::LastPrintOutcome();
    if (printed && outcome.savedToFile)
        AfxMessageBox("The page was saved as a PDF file:\n" + outcome.where, MB_OK | MB_ICONINFORMATION);
    else if (!printed)
        AfxMessageBox("The page could not be printed." + (outcome.error.empty() ? std::string() : "\n" + outcome.error),
                      MB_OK | MB_ICONEXCLAMATION);
}

} // namespace print_commands

std::string CPrintView::PrintTitle() const {
    CWinApp* app = AfxGetApp();
    return app && !app->m_pszAppName.empty() ? app->m_pszAppName : std::string("Printout");
}

BOOL CPrintView::DoPreparePrinting(CPrintInfo* info) {
    if (!info)
        return FALSE;
    // Comes before the preview test so that a preview, which asks nothing, still gets the chosen
    // orientation.
    info->m_devMode = print_commands::ApplicationPrinter();
    if (info->m_bPreview)
        return TRUE;
    PRINTDLG pd;
    pd.hwndOwner = print_commands::Owner();
    pd.devMode = info->m_devMode;
    if (!PrintDlg(&pd))
        return FALSE;
    info->m_devMode = pd.devMode;
    return TRUE;
}

void CPrintView::OnFilePrint() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    HDC hdc = CreatePrinterDC(info.m_devMode.dmDeviceName.c_str(), &info.m_devMode);
    if (!hdc) {
        AfxMessageBox("The page could not be printed.\nThe printer \"" + info.m_devMode.dmDeviceName + "\" is not available.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    struct Delete {
        HDC dc;
        ~Delete() { DeleteDC(dc); }
    } remove{hdc};
    // PrintPages has finished the job before TellOutcome reads the last outcome; the DC is deleted
    // after the message box closes.
    print_commands::TellOutcome(print_commands::PrintPages(*this, hdc, info, PrintTitle()));
}

void CPrintView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info))
        return;
    std::vector<platform::PrinterPage> pages;
    {
        HDC hdc = platform::CreatePrintPreviewDC(info.m_devMode.dmDeviceName.c_str(), &info.m_devMode);
        if (!hdc)
            hdc = platform::CreatePrintPreviewDC(nullptr, &info.m_devMode); // a printer gone since setup
        if (!hdc)
            return;
        struct Delete {
            HDC dc;
            ~Delete() { DeleteDC(dc); }
        } remove{hdc};
        print_commands::PrintPages(*this, hdc, info, PrintTitle());
        // The pages are copied while their DC still exists; the end of this block deletes it
        // before the preview is shown.
        if (const auto* kept = platform::PreviewPages(hdc))
            pages = *kept;
    }
    // OnFilePrint starts with a fresh CPrintInfo, so the Print dialog appears and the pages are
    // drawn again for the printer.
    if (ShowPrintPreview(print_commands::Owner(), pages) == IDOK)
        OnFilePrint();
}

void AfxFilePrintSetup() {
    CWinApp* app = AfxGetApp();
    PRINTDLG pd;
    pd.hwndOwner = print_commands::Owner();
    pd.Flags = PD_PRINTSETUP;
    if (app)
        pd.devMode = app->m_printerDevMode;
    if (PrintDlg(&pd) && app)
        app->m_printerDevMode = pd.devMode;
}
