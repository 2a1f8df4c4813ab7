/*
 * Reports damaged or unreadable files once each and keeps a copy of damaged bytes beside the
 * original. ReportDamagedFile makes or finds the copy first, then writes the report unless the
 * same file with the same bytes was reported before. Its answer, the copy's path or an empty
 * string, tells the caller whether the contents are preserved. Reports go to the installed sink,
 * or to stderr without one. One mutex covers the copying, the record of past reports and the sink.
 */
#include "platform/machine/DamageReport.h"

#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <set>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

std::mutex gMutex;
std::set<std::string> gReported; // file + digest of its bytes, or file + why

DamageSink& Sink() {
    static DamageSink sink;
    return sink;
}

// Runs with gMutex held, so a sink must not call back into the reporting functions: the mutex is
// not recursive.
void Emit(const std::string& report) {
    if (Sink())
        Sink()(report);
    else
        std::fprintf(stderr, "%s", report.c_str());
}

// Tells contents apart within one run; std::hash values are not meant to be stored.
std::string Digest(const std::vector<uint8_t>& bytes) {
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
}

// Writes the bytes to a new file (never through a link); false when it exists or cannot be made.
bool WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteHostDescriptor(fd, bytes.data(), bytes.size());
    // The call stands before `&& ok` so that fsync and close run even after a failed write.
    // Otherwise the descriptor would leak.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A partial file would take up a copy's name without holding the bytes.
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// Tries ".damaged", then ".damaged-2" up to ".damaged-999". A copy with the same bytes is reused,
// so repeated loads of one damaged file do not pile up copies.
std::string KeepCopy(const std::string& hostFile, const std::vector<uint8_t>& bytes) {
    for (int n = 1; n < 1000; ++n) {
        const std::string copy = hostFile + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (HostPathExists(copy)) {
            try {
                if (ReadHostFile(copy) == bytes)
                    return copy;
            } catch (const std::exception&) {
                // an unreadable copy is someone else's: the next name
            }
            continue;
        }
        if (WriteNewFile(copy, bytes))
            return copy;
        // EEXIST means the name was taken after the check above, so the next number is tried.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

std::string ReportDamagedFile(const std::string& hostFile, const std::vector<uint8_t>& bytes,
                              const std::vector<DamagedLine>& damage) {
    if (damage.empty())
        return {};
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string copy = KeepCopy(hostFile, bytes);
    // The copy is settled before this test because the caller needs its path even when the report
    // is a repeat.
    if (!gReported.insert(hostFile + "\n" + Digest(bytes)).second)
        return copy;
    constexpr size_t kMostLines = 10;
    std::string report;
    for (size_t i = 0; i < damage.size() && i < kMostLines; ++i) {
        report += hostFile;
        if (damage[i].line > 0)
            report += " line " + std::to_string(damage[i].line);
        report += ": " + damage[i].why + "\n";
    }
    // 13 damaged lines give ten entries and "3 more damaged lines".
    if (damage.size() > kMostLines)
        report += hostFile + ": " + std::to_string(damage.size() - kMostLines) + " more damaged lines\n";
    report += copy.empty() ? hostFile + ": the damaged file could not be copied\n"
                           : hostFile + ": the damaged file is kept as " + copy + "\n";
    Emit(report);
    return copy;
}

// Reports the failure and passes it on, so the caller still has to handle the exception.
std::vector<uint8_t> ReadOwnFile(const std::string& hostFile) {
    try {
        return ReadHostFile(hostFile);
    } catch (const CFileException& e) {
        ReportUnreadableFile(hostFile, e.what());
        throw;
    }
}

void ReportUnreadableFile(const std::string& hostFile, const std::string& why) {
    std::lock_guard<std::mutex> lock(gMutex);
    // The reason is part of the key, so a file that later fails differently is reported again.
    if (!gReported.insert(hostFile + "\n" + why).second)
        return;
    Emit(hostFile + ": cannot be read (" + why + "); it is left as it is and not written\n");
}

DamageSink SetDamageSink(DamageSink sink) {
    std::lock_guard<std::mutex> lock(gMutex);
    // A test's sink sees every report of its own run.
    gReported.clear();
    // Returns the previous sink so that the caller can put it back; an empty one restores stderr.
    return std::exchange(Sink(), std::move(sink));
}

} // namespace platform
