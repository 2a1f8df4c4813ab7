/*
 * Turns each printed document into a PDF and either keeps it in the documents folder or hands it
 * to a print queue, depending on the destination's name. Destinations and DefaultDestination offer
 * the names, both from one briefly cached answer of the print service; Spool takes a name back and
 * chooses SaveToDocuments or SendToQueue. A CFileException raised on either path ends in Spool as
 * the outcome's error text. The documents folder is worked out once, when the spooler is
 * installed.
 */
#include "platform/printing/DesktopPrintSpooler.h"

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/printing/PdfWriter.h"

#include <memory>
#include <sstream>

namespace desktop_print_spooler {

platform::PrintDestination Destination(const std::string& name) {
    return {name, platform::kDesktopPageWidth, platform::kDesktopPageHeight, platform::kDesktopPageDpi};
}

std::string TrimQuotes(std::string value) {
    // The size test keeps a lone quote, which is both front and back, from being cut.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace desktop_print_spooler

namespace platform {

std::string DocumentsFolderFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    static constexpr char kKey[] = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(kKey, 0) != 0)
            continue;
        // sizeof counts the terminating null, hence the - 1.
        const std::string value = desktop_print_spooler::TrimQuotes(line.substr(sizeof kKey - 1));
        // substr(5) drops "$HOME" but keeps the slash: with home /home/user, "$HOME/Papers" gives
        // /home/user/Papers. With an empty home such a value is not used.
        if (value.rfind("$HOME/", 0) == 0 && !home.empty())
            return home + value.substr(5);
        if (value == "$HOME")
            return home;
        if (!value.empty() && value[0] == '/')
            return value;
        return {}; // anything else is not a folder the file may name
    }
    return {};
}

std::string UserDocumentsFolder() {
    const std::string chosen = EnvironmentValue("TSQ_DOCUMENTS_DIR");
    if (!chosen.empty())
        return chosen;
    const std::string home = EnvironmentValue("HOME", "/tmp");
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    const std::string userDirs = config + "/user-dirs.dirs";
    if (HostPathExists(userDirs)) {
        try {
            const std::vector<uint8_t> bytes = ReadHostFile(userDirs);
            const std::string folder = DocumentsFolderFromUserDirs(std::string(bytes.begin(), bytes.end()), home);
            if (!folder.empty())
                return folder;
        } catch (const CFileException&) {
            // an unreadable file leaves the usual folder
        }
    }
    return home + "/Documents";
}

std::string PdfFileNameFor(const std::string& title) {
    std::string name;
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7F || std::string("\\/:*?\"<>|").find(c) != std::string::npos;
        name += refused ? '_' : c;
    }
    const size_t first = name.find_first_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (name.size() > 64) {
        // name[cut] is the first byte left out; while it is a continuation byte, the cut would
        // split a character. With 22 three-byte characters, 66 bytes, cut moves from 64 to 63 and
        // 21 whole characters remain.
        size_t cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // never half a UTF-8 character
        name.resize(cut);
    }
    // Done after the cut, which can leave a blank or dot at the end.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return (name.empty() ? std::string("Printout") : name) + ".pdf";
}

DesktopPrintSpooler::DesktopPrintSpooler(CupsPrintService service, std::string documentsFolder)
        : mService(std::move(service)), mDocuments(std::move(documentsFolder)) {}

// The reference is to mAnswer itself, which a later call may overwrite, so callers use it before
// asking again.
const DesktopPrintSpooler::ServiceAnswer& DesktopPrintSpooler::AskService() {
    const uint32_t now = timeGetTime();
    // Unsigned subtraction keeps the age right when timeGetTime wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms. An empty answer is cached as well, so a missing service is not asked at every call.
    if (!mAnswer.asked || now - mAnswer.at >= kServiceAnswerMs) {
        mAnswer.queues = mService.Queues();
        mAnswer.preferred = mAnswer.queues.empty() ? std::string() : mService.DefaultQueue();
        mAnswer.at = now;
        mAnswer.asked = true;
    }
    return mAnswer;
}

std::vector<PrintDestination> DesktopPrintSpooler::Destinations() {
    std::vector<PrintDestination> destinations;
    for (const std::string& queue : AskService().queues)
        destinations.push_back(desktop_print_spooler::Destination(queue));
    destinations.push_back(desktop_print_spooler::Destination(kSaveAsPdfDestination));
    return destinations;
}

std::string DesktopPrintSpooler::DefaultDestination() {
    const ServiceAnswer& answer = AskService();
    if (answer.queues.empty())
        return kSaveAsPdfDestination;
    // The service's default counts only when it is in the list, since Queues may have left it out;
    // otherwise the first queue stands in.
    for (const std::string& queue : answer.queues)
        if (queue == answer.preferred)
            return queue;
    return answer.queues.front();
}

PrintOutcome DesktopPrintSpooler::Spool(const PrintedDocument& document) {
    try {
        if (document.destination == kSaveAsPdfDestination)
            return SaveToDocuments(document);
        return SendToQueue(document);
    } catch (const CFileException& e) {
        PrintOutcome outcome;
        outcome.error = e.what();
        return outcome;
    }
}

PrintOutcome DesktopPrintSpooler::SaveToDocuments(const PrintedDocument& document) {
    PrintOutcome outcome;
    if (mDocuments.empty()) {
        outcome.error = "There is no documents folder to keep the page in.";
        return outcome;
    }
    MakeHostDirectories(mDocuments);
    const std::string name = PdfFileNameFor(document.title);
    // PdfFileNameFor always ends the name in ".pdf", so four characters come off.
    const std::string stem = name.substr(0, name.size() - 4);
    std::string path = mDocuments + "/" + name;
    // A new name every time: an earlier printout is never replaced.
    for (int n = 2; HostPathExists(path); ++n) {
        // n runs from 2 to 999, so with the plain name 999 names are tried: Report.pdf, Report
        // (2).pdf and on to Report (999).pdf.
        if (n > 999) {
            outcome.error = "The documents folder already holds too many printouts named \"" + name + "\".";
            return outcome;
        }
        path = mDocuments + "/" + stem + " (" + std::to_string(n) + ").pdf";
    }
    SavePdf(path, document);
    outcome.ok = true;
    outcome.savedToFile = true;
    outcome.where = path;
    return outcome;
}

PrintOutcome DesktopPrintSpooler::SendToQueue(const PrintedDocument& document) {
    PrintOutcome outcome;
    const std::string folder = MakeHostTempDirectory("tsq-print");
    const std::string path = folder + "/" + PdfFileNameFor(document.title);
    try {
        SavePdf(path, document);
        std::string error;
        outcome.ok = mService.Submit(document.destination, path, document.title, &error);
        outcome.where = document.destination;
        outcome.error = error;
    } catch (...) {
        // Removed here as well, or a failed PDF would leave the folder behind; the exception then
        // goes on to Spool.
        RemoveHostTree(folder);
        throw;
    }
    // lp has copied the file into the queue by the time it returns.
    RemoveHostTree(folder);
    return outcome;
}

void InstallDesktopPrintSpooler() {
    SetPrintSpooler(std::make_unique<DesktopPrintSpooler>(CupsPrintService(), UserDocumentsFolder()));
}

} // namespace platform
