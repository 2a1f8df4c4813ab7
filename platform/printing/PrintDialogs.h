#pragma once
// The print dialogs every program shares, shaped after the common dialog's PrintDlg: the Print
// dialog (choose the destination and print) and the Print Setup dialog (destination and
// orientation), each listing the print spooler's destinations ("Save as PDF" among them); and the
// Print Preview dialog that shows a printed page in the program before it is printed.
// The templates are the layer's own (ids below); a program's template of the same id takes their
// place. Main thread only.

#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Printer.h"

#include <vector>

inline constexpr UINT kPrintDialogTemplate = 1538;
inline constexpr UINT kPrintSetupDialogTemplate = 1539;
inline constexpr UINT kPrintPreviewTemplate = 1540;
// Controls of the print dialogs.
inline constexpr int kPrinterCombo = 1136;
inline constexpr int kPortraitRadio = 1056;
inline constexpr int kLandscapeRadio = 1057;
// The Print Preview's page area (an owner-drawn button that never takes the focus).
inline constexpr int kPreviewPageArea = 1100;

inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;

struct PRINTDLG {
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    // In: the destination to select (empty: the default) and the orientation; out: the choice.
    DEVMODE devMode;
    // Out, with PD_RETURNDC: a printer DC for the choice (the caller deletes it).
    HDC hDC = nullptr;
};

// The Print dialog, or with PD_PRINTSETUP the Print Setup dialog, modal over the owner. The
// destination named in devMode is selected (the spooler's default when it names none that is
// listed). OK writes the choice into devMode (and makes hDC with PD_RETURNDC) and answers TRUE;
// Cancel answers FALSE and changes nothing. PD_RETURNDEFAULT shows nothing: devMode takes the
// default destination (portrait). FALSE also when the dialog or the DC cannot be made.
BOOL PrintDlg(PRINTDLG* pd);

// Shows the first page in the Print Preview dialog over the owner, fitted to the page area:
// "&Print..." answers IDOK, "&Close" (or Esc) IDCANCEL. IDCANCEL at once without a page.
INT_PTR ShowPrintPreview(HWND owner, const std::vector<platform::PrinterPage>& pages);

namespace platform {
// Where the preview draws the page inside its area (client coordinates of the area): the page
// fitted to the area less a 6-pixel margin, keeping its shape, centred.
RECT PreviewPageRect(const RECT& area, int pageWidth, int pageHeight);
} // namespace platform
