/*
 * Finds print queues and submits files by running lpstat and lp through mRunner and reading their
 * exit status and output. Queues and DefaultQueue split that output into lines and pass each name
 * through IsSafeQueueName; Submit checks its queue again, since a caller may give it any string. A
 * program that fails leads to an empty answer or an error text, and no answer is kept between
 * calls.
 */
#include "platform/printing/CupsPrintService.h"

#include "platform/base/HostFiles.h"

#include <sstream>

namespace cups_print_service {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Titles go into an argument of their own; control characters are left out so a title shows as
// one line in the queue.
std::string CleanTitle(const std::string& title) {
    std::string clean;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise count as
    // negative and be dropped.
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            clean += c;
    return clean.empty() ? std::string("Untitled") : clean.substr(0, 255);
}

} // namespace cups_print_service

namespace platform {

CupsPrintService::CupsPrintService(HostProgramRunner runner, int timeoutMilliseconds) : mRunner(std::move(runner)) {
    // The time-out is bound into this default runner only; a runner passed in has to limit its own
    // time.
    if (!mRunner)
        mRunner = [timeoutMilliseconds](const std::vector<std::string>& arguments, std::string& output) {
            return RunHostProgram(arguments, output, timeoutMilliseconds);
        };
}

bool CupsPrintService::IsSafeQueueName(const std::string& name) {
    if (name.empty() || name.size() > 127 || name[0] == '-')
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '#' || c == '"' || c == '\'')
            return false;
    }
    return true;
}

std::vector<std::string> CupsPrintService::Queues() {
    std::string output;
    std::vector<std::string> queues;
    // "lpstat -e" names the destinations one per line, in no language; older services only know
    // "lpstat -a": "<queue> accepting requests since ..." (in English only when the user's
    // language is).
    if (mRunner({"lpstat", "-e"}, output) == 0) {
        // Success settles the answer even when no queue is listed; "lpstat -a" is tried only after
        // a failure.
        for (const std::string& line : cups_print_service::Lines(output))
            if (IsSafeQueueName(line))
                queues.push_back(line);
        return queues;
    }
    if (mRunner({"lpstat", "-a"}, output) != 0)
        return {};
    for (const std::string& line : cups_print_service::Lines(output)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const std::string name = line.substr(0, blank);
        // In "Laser not accepting requests" blank is 5 and the five characters from there are "
        // not ", so the queue is left out.
        if (line.compare(blank, 5, " not ") == 0 || !IsSafeQueueName(name))
            continue;
        queues.push_back(name);
    }
    return queues;
}

std::string CupsPrintService::DefaultQueue() {
    std::string output;
    if (mRunner({"lpstat", "-d"}, output) != 0)
        return {};
    // "system default destination: NAME", in the user's language: the name follows the colon.
    for (const std::string& line : cups_print_service::Lines(output)) {
        // Searched from the end, because an accepted name holds no blank and so cannot contain ":
        // " itself.
        const size_t colon = line.rfind(": ");
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(colon + 2);
        return IsSafeQueueName(name) ? name : std::string();
    }
    return {};
}

bool CupsPrintService::Submit(const std::string& queue, const std::string& hostFile, const std::string& title,
                              std::string* error) {
    if (!IsSafeQueueName(queue)) {
        if (error)
            *error = "The printer name \"" + queue + "\" is not one the print service uses.";
        return false;
    }
    std::string output;
    // "--" ends the options, so a file path beginning with '-' is still taken as a file.
    const int status = mRunner({"lp", "-d", queue, "-t", cups_print_service::CleanTitle(title), "--", hostFile}, output);
    if (status == 0)
        return true;
    if (error)
        *error = status == kHostProgramTimedOut ? "The print service did not answer in time; nothing was printed."
                 : status < 0                   ? "The print service could not be reached."
                              : "The print service refused the page (lp ended with " + std::to_string(status) + ").";
    return false;
}

} // namespace platform
