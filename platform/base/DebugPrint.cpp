/*
 * Formats printf-style lines into a fixed buffer and hands them to one shared sink, or to standard
 * error when none is set. Both print functions just gather their arguments for Emit, which does
 * nothing while tracing is off.
 */
#include "platform/base/DebugPrint.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform {
namespace {

bool InitialTraceSetting() {
    const char* value = std::getenv("TSQ_DEBUG");
    // Unset, empty and exactly "0" mean off; any other value, even "00", turns tracing on.
    return value && *value && std::strcmp(value, "0") != 0;
}

std::atomic<bool> gTraceEnabled{InitialTraceSetting()};

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

void Emit(TraceChannel channel, const char* format, va_list args) {
    // One switch covers all channels; the channel itself is only passed on to the sink.
    if (!gTraceEnabled)
        return;
    char buffer[1024];
    // A longer line is cut to 1023 characters and the closing NUL.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    // The computer players' worker traces too: one line at a time reaches the sink.
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    if (Sink())
        Sink()(channel, buffer);
    else
        std::fprintf(stderr, "%s\n", buffer);
}

} // namespace

void DebugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(TraceChannel::General, format, args);
    va_end(args);
}

void DebugPrintOn(TraceChannel channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(channel, format, args);
    va_end(args);
}

void SetTraceEnabled(bool enabled) { gTraceEnabled = enabled; }
bool IsTraceEnabled() { return gTraceEnabled; }

TraceSink SetTraceSink(TraceSink sink) { return std::exchange(Sink(), std::move(sink)); }

void ResetTracing() {
    gTraceEnabled = InitialTraceSetting();
    Sink() = nullptr;
}

} // namespace platform
