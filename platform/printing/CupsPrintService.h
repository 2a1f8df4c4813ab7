#pragma once
// The system's print service, reached through its command-line programs: lpstat lists the queues
// and the default one, lp sends a file to a queue. Every program runs with an argument vector, never
// through a shell, and a queue name that could read as an option or a path is refused before any
// program runs. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Runs a host program (arguments[0] found on PATH) and gathers its standard output; answers its
// exit status, -1 when it could not run, kHostProgramTimedOut (HostFiles.h) when it did not end in
// time. RunHostProgram with the service's time-out by default; tests script it.
using HostProgramRunner = std::function<int(const std::vector<std::string>& arguments, std::string& output)>;

// How long lp and lpstat may take: a print service that hangs is given up on, with a print error,
// and the program goes on.
inline constexpr int kPrintServiceTimeoutMs = 5000;

class CupsPrintService {
public:
    explicit CupsPrintService(HostProgramRunner runner = {}, int timeoutMilliseconds = kPrintServiceTimeoutMs);

    // The queues ("lpstat -e"; where the service lacks it, the queues "lpstat -a" does not call
    // "not accepting"), in the service's order, names IsSafeQueueName refuses left out. Empty when
    // the service is missing or has none.
    std::vector<std::string> Queues();
    // The default queue (the name after the colon of "lpstat -d"), or empty.
    std::string DefaultQueue();
    // Sends the file to the queue with the title ("lp -d QUEUE -t TITLE -- FILE"). False, with
    // the reason in error, when the queue name is refused, lp fails or does not answer in time.
    bool Submit(const std::string& queue, const std::string& hostFile, const std::string& title, std::string* error);

    // A queue name the service could have made: 1 to 127 printable characters, none of them a
    // blank, '/', '\\', '#' or a quote, and not beginning with '-'.
    static bool IsSafeQueueName(const std::string& name);

private:
    HostProgramRunner mRunner;
};

} // namespace platform
