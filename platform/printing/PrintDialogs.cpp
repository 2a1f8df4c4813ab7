/*
 * Runs the print, print setup and preview dialogs as modal layer dialogs. PrintDlg fills a Choice
 * from the spooler and the caller's devMode, lets ChoiceProc edit it while the dialog runs, and
 * copies the result back once nothing can fail any more. ShowPrintPreview passes owner-draw
 * requests for the page area to DrawPage, which places the page with PreviewPageRect and stretches
 * it there as an 8-bit DIB with the page's own palette.
 */
#include "platform/printing/PrintDialogs.h"

#include "platform/dialogs/LayerDialogs.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <memory>

namespace print_dialogs {

// The state shared between PrintDlg and ChoiceProc: filled before the dialog opens, changed on OK,
// and read after it closes.
struct Choice {
    std::vector<platform::PrintDestination> destinations;
    std::string selected;
    bool landscape = false;
    // True for the setup template; the orientation radio buttons are set and read only then.
    bool setup = false;
};

// Fills the controls from choice at the start and writes them back on OK. Cancel ends the dialog
// without touching choice.
BOOL ChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Choice& choice) {
    switch (message) {
    case WM_INITDIALOG: {
        // Stays 0 when no name matches, so the first destination is then selected.
        int selectedIndex = 0;
        for (size_t i = 0; i < choice.destinations.size(); ++i) {
            const std::string& name = choice.destinations[i].name;
            // Strings go in by vector position and OK uses the combo's index to look the name up
            // again, so the combo must keep this order.
            SendDlgItemMessage(dialog, kPrinterCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (name == choice.selected)
                selectedIndex = static_cast<int>(i);
        }
        SendDlgItemMessage(dialog, kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(selectedIndex), 0);
        if (choice.setup)
            CheckRadioButton(dialog, kPortraitRadio, kLandscapeRadio, choice.landscape ? kLandscapeRadio : kPortraitRadio);
        (void)lParam;
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const LRESULT index = SendDlgItemMessage(dialog, kPrinterCombo, CB_GETCURSEL, 0, 0);
            // With nothing selected the index is negative, and the name chosen before the dialog
            // opened stays.
            if (index >= 0 && static_cast<size_t>(index) < choice.destinations.size())
                choice.selected = choice.destinations[static_cast<size_t>(index)].name;
            if (choice.setup)
                choice.landscape = IsDlgButtonChecked(dialog, kLandscapeRadio) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Paints the grey desk over the whole item, then the page on top; when the area is too small for a
// page, only the desk is drawn.
void DrawPage(const DRAWITEMSTRUCT& item, const platform::PrinterPage& page) {
    HDC dc = item.hDC;
    HBRUSH desk = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &item.rcItem, desk);
    DeleteObject(desk);
    const platform::Surface8& pixels = page.pixels;
    const RECT r = platform::PreviewPageRect(item.rcItem, pixels.Width(), pixels.Height());
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The page's own colours, matched to the screen through a palette of them.
    std::unique_ptr<uint8_t[]> infoBytes(new uint8_t[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)]());
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.get());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = pixels.Width();
    // A negative height marks the DIB as top-down, matching the copy below, which starts at row 0.
    info->bmiHeader.biHeight = -pixels.Height();
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = 256;
    // The colour table follows the header directly, which is why the buffer is sized as header
    // plus 256 entries.
    auto* table = reinterpret_cast<RGBQUAD*>(infoBytes.get() + sizeof(BITMAPINFOHEADER));
    std::unique_ptr<uint8_t[]> logBytes(new uint8_t[sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)]());
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(logBytes.get());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const platform::RGBColor& c = page.palette[static_cast<size_t>(i)];
        // RGBQUAD stores blue first while PALETTEENTRY stores red first, hence the two orders.
        table[i] = RGBQUAD{c.b, c.g, c.r, 0};
        logPalette->palPalEntry[i] = PALETTEENTRY{c.r, c.g, c.b, 0};
    }
    // The rows must be 4-byte aligned as a DIB's are.
    const int stride = (pixels.Width() + 3) & ~3;
    // One byte per pixel plus padding: a page 637 pixels wide gets rows of 640 bytes, and the
    // extra 3 stay zero.
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * pixels.Height());
    for (int y = 0; y < pixels.Height(); ++y)
        std::copy_n(pixels.Row(y), pixels.Width(), bits.data() + static_cast<size_t>(y) * stride);
    HPALETTE palette = CreatePalette(logPalette);
    // Selected as a background palette. If the palette could not be created, the picture is still
    // drawn, without this colour matching.
    HPALETTE previous = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
    if (palette)
        RealizePalette(dc);
    // This mode drops surplus rows and columns when shrinking instead of combining their pixels.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, pixels.Width(), pixels.Height(), bits.data(), info,
                  DIB_RGB_COLORS, SRCCOPY);
    if (palette) {
        // The palette must be out of the DC before it is deleted, so the previous one goes back
        // first.
        SelectPalette(dc, previous, TRUE);
        DeleteObject(palette);
    }
}

} // namespace print_dialogs

namespace platform {

// Tries the full width first and falls back to the full height when the page would be too tall. An
// area of 412 by 312 leaves 400 by 300 inside the margins; a page of 800 by 1000 would need height
// 500, so it becomes 240 by 300, at left 86, top 6, right 326, bottom 306. Without room or page
// size the rectangle is empty, which DrawPage tests for.
RECT PreviewPageRect(const RECT& area, int pageWidth, int pageHeight) {
    constexpr int kMargin = 6;
    const int w = area.right - area.left - 2 * kMargin;
    const int h = area.bottom - area.top - 2 * kMargin;
    if (w <= 0 || h <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return RECT{};
    int fw = w;
    int fh = MulDiv(w, pageHeight, pageWidth);
    if (fh > h) {
        fh = h;
        fw = MulDiv(h, pageWidth, pageHeight);
    }
    const int left = area.left + kMargin + (w - fw) / 2;
    const int top = area.top + kMargin + (h - fh) / 2;
    return RECT{left, top, left + fw, top + fh};
}

} // namespace platform

// The caller's structure is written only at the end, so a cancelled dialog or a failed DC leaves
// it as it was.
BOOL PrintDlg(PRINTDLG* pd) {
    if (!pd)
        return FALSE;
    platform::PrintSpooler& spooler = platform::CurrentPrintSpooler();
    print_dialogs::Choice choice;
    choice.destinations = spooler.Destinations();
    choice.setup = (pd->Flags & PD_PRINTSETUP) != 0;
    const std::string wanted = pd->devMode.dmDeviceName;
    const bool listed = std::any_of(choice.destinations.begin(), choice.destinations.end(),
                                    [&](const platform::PrintDestination& d) { return d.name == wanted; });
    // A named destination that the spooler no longer lists gives way to the default, as does any
    // name under PD_RETURNDEFAULT.
    choice.selected = listed && !(pd->Flags & PD_RETURNDEFAULT) ? wanted : spooler.DefaultDestination();
    // The plain Print dialog does not edit this, so the caller's orientation passes through it
    // unchanged.
    choice.landscape = !(pd->Flags & PD_RETURNDEFAULT) && pd->devMode.dmOrientation == DMORIENT_LANDSCAPE;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        const UINT id = choice.setup ? kPrintSetupDialogTemplate : kPrintDialogTemplate;
        // The lambda holds choice by reference, which works because the dialog is modal and ends
        // before choice goes out of scope.
        const INT_PTR answer = platform::RunLayerDialog(id, pd->hwndOwner, [&choice](HWND d, UINT m, WPARAM w, LPARAM l) {
            return print_dialogs::ChoiceProc(d, m, w, l, choice);
        });
        if (answer != IDOK)
            return FALSE;
    }
    // Starts from the caller's settings so that fields other than destination and orientation are
    // kept.
    DEVMODE mode = pd->devMode;
    mode.dmDeviceName = choice.selected;
    mode.dmOrientation = choice.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    HDC dc = nullptr;
    if (pd->Flags & PD_RETURNDC) {
        dc = CreatePrinterDC(mode.dmDeviceName.c_str(), &mode);
        if (!dc)
            return FALSE;
    }
    pd->devMode = mode;
    // Without PD_RETURNDC this stores null, replacing whatever handle the caller had in the field.
    pd->hDC = dc;
    return TRUE;
}

INT_PTR ShowPrintPreview(HWND owner, const std::vector<platform::PrinterPage>& pages) {
    if (pages.empty())
        return IDCANCEL;
    // The dialog draws from this reference each time it is repainted, so the caller's pages must
    // stay unchanged until the call returns.
    const platform::PrinterPage& page = pages.front();
    return platform::RunLayerDialog(kPrintPreviewTemplate, owner,
                                    [&page](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
                                        switch (message) {
                                        case WM_INITDIALOG: return TRUE;
                                        case WM_DRAWITEM: {
                                            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                                            // Draw requests for other controls are declined,
                                            // leaving them to the default handling.
                                            if (!item || item->CtlID != static_cast<UINT>(kPreviewPageArea))
                                                return FALSE;
                                            print_dialogs::DrawPage(*item, page);
                                            return TRUE;
                                        }
                                        case WM_COMMAND:
                                            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                                                // The command id is itself the result, so the caller
                                                // receives IDOK or IDCANCEL.
                                                EndDialog(dialog, LOWORD(wParam));
                                                return TRUE;
                                            }
                                            return FALSE;
                                        default: return FALSE;
                                        }
                                    });
}
