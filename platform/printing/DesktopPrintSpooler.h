#pragma once
// The print spooler of the real programs: each printed document becomes a PDF file. Sent to one
// of the print service's queues, the file goes through lp and is removed afterwards; with "Save as
// PDF" (the default when the service has no queue) it is kept in the user's documents folder under
// a new name, and the outcome says where. Main thread only.
//
// Pages are A4 at 150 dots per inch (1240 x 1754 pixels), for every destination.

#include "platform/gdi/Printer.h"
#include "platform/printing/CupsPrintService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kDesktopPageWidth = 1240;
inline constexpr int kDesktopPageHeight = 1754;
inline constexpr int kDesktopPageDpi = 150;

// The user's documents folder: the setting TSQ_DOCUMENTS_DIR when set, else XDG_DOCUMENTS_DIR of
// the XDG user-dirs file ($XDG_CONFIG_HOME, or ~/.config, /user-dirs.dirs), else ~/Documents.
std::string UserDocumentsFolder();
// The folder's value in a user-dirs file's text ("$HOME/..." or an absolute path), or empty.
std::string DocumentsFolderFromUserDirs(const std::string& text, const std::string& home);
// A file name for the title, kept to the machine's rules for names: no character a Windows path
// refuses (\ / : * ? " < > | and control characters become '_'), no leading dots or blanks, at
// most 64 bytes before ".pdf" (cut between UTF-8 characters); "Printout" when nothing is left.
std::string PdfFileNameFor(const std::string& title);

class DesktopPrintSpooler final : public PrintSpooler {
public:
    DesktopPrintSpooler(CupsPrintService service, std::string documentsFolder);

    std::vector<PrintDestination> Destinations() override;
    std::string DefaultDestination() override;
    PrintOutcome Spool(const PrintedDocument& document) override;

private:
    // What the service said of its queues; asked again when older than kServiceAnswerMs, so one
    // print (dialog, DC, spooling) asks once.
    struct ServiceAnswer {
        bool asked = false;
        uint32_t at = 0;
        std::vector<std::string> queues;
        std::string preferred;
    };
    static constexpr uint32_t kServiceAnswerMs = 5000;
    const ServiceAnswer& AskService();
    PrintOutcome SaveToDocuments(const PrintedDocument& document);
    PrintOutcome SendToQueue(const PrintedDocument& document);

    CupsPrintService mService;
    std::string mDocuments;
    ServiceAnswer mAnswer;
};

// Installs a DesktopPrintSpooler over the system's print service and the user's documents folder.
void InstallDesktopPrintSpooler();

} // namespace platform
