#pragma once
// The class library's printing commands, as a view and the application carry them:
// - CPrintView: a view's printing hooks (OnPreparePrinting, OnBeginPrinting, OnPrint,
//   OnEndPrinting) and the File Print and Print Preview commands that drive them. Print asks
//   for the destination in the Print dialog, prints every page of the range into a printer DC and
//   tells the user where a page kept as a PDF file went, or why printing failed. Print Preview
//   prints the pages into a preview DC, shows them, and prints for real when the user asks to.
// - The application's printer (CWinApp::PrinterDevMode) is what Print Setup chose: the
//   destination (empty: the spooler's default) and the orientation. Print and Print Preview start
//   from it; the Print dialog's choice holds for that print only.
// Main thread only.

#include "platform/gdi/Printer.h"
#include "platform/printing/PrintDialogs.h"

#include <string>

class CDC;

struct CPrintInfo {
    bool m_bPreview = false;
    UINT m_nCurPage = 1;
    // The page's printable area, device units, for OnPrint.
    RECT m_rectDraw{};
    // The destination and orientation printed to.
    DEVMODE m_devMode;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

class CPrintView {
public:
    virtual ~CPrintView() = default;

    // Base: DoPreparePrinting. FALSE cancels the command.
    virtual BOOL OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
    virtual void OnBeginPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}
    // Draws page info->m_nCurPage into info->m_rectDraw of the printer DC.
    virtual void OnPrint(CDC* dc, CPrintInfo* info) = 0;
    virtual void OnEndPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}

    // Takes the application's printer; outside a preview the Print dialog then asks for the
    // destination. FALSE when the user cancelled or the destination cannot print.
    BOOL DoPreparePrinting(CPrintInfo* info);
    // File Print (see above).
    void OnFilePrint();
    // File Print Preview (see above).
    virtual void OnFilePrintPreview();

    // The name the print service shows for the job (the application's name).
    virtual std::string PrintTitle() const;
};

// Print Setup: the Print Setup dialog over the main window; OK makes its choice the application's
// printer.
void AfxFilePrintSetup();
