#pragma once
// The programs' single trace routine. Silent unless the debug setting is on; a test can swap the
// sink to read what was traced. Channels group traces by subsystem so one can be turned on alone.

#include "platform/base/Seam.h"

#include <functional>
#include <string>

namespace platform {

enum class TraceChannel { General, Sound, Events, Palette, Resources, Ai, Setup };

// Prints one line (printf-style) when tracing is enabled for the channel.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintOn(TraceChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tracing is off in the shipped program; the setting TSQ_DEBUG=1 (or a test) turns it on.
void SetTraceEnabled(bool enabled);
bool IsTraceEnabled();

// Where traced lines go; empty: standard error.
using TraceSink = std::function<void(TraceChannel, const std::string&)>;
// Replaces where traces go and returns the previous sink.
TraceSink SetTraceSink(TraceSink sink);
using ScopedTraceSink = ScopedSeam<&SetTraceSink>;

// Tracing as the program starts: on or off as the setting says, into standard error (tests).
void ResetTracing();

} // namespace platform
