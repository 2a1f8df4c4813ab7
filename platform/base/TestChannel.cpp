#include "platform/base/TestChannel.h"

#include "platform/base/Settings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

struct Channel {
    std::mutex lock;
    TestChannelSink sink;
    int fd = -1;
    bool opened = false; // the file was looked for
    void Close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        opened = false;
    }
};

Channel& TheChannel() {
    static auto* channel = new Channel; // never destroyed: lines may come while the program ends
    return *channel;
}

// Whether there is anywhere to say things, decided once for the file and again for each sink.
std::atomic<int> gOn{-1}; // -1 not decided yet

bool Decide() {
    Channel& channel = TheChannel();
    const std::lock_guard<std::mutex> hold(channel.lock);
    if (!channel.opened) {
        channel.opened = true;
        const std::string& path = Settings().testChannelPath;
        if (!path.empty())
            channel.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    const bool on = channel.sink || channel.fd >= 0;
    gOn = on ? 1 : 0;
    return on;
}

} // namespace

bool TestChannelOn() {
    const int on = gOn.load(std::memory_order_relaxed);
    return on < 0 ? Decide() : on != 0;
}

void TestSay(const char* format, ...) {
    if (!TestChannelOn())
        return;
    char words[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(words, sizeof words, format, args);
    va_end(args);
    Channel& channel = TheChannel();
    const std::lock_guard<std::mutex> hold(channel.lock);
    if (channel.sink) {
        channel.sink(words);
        return;
    }
    if (channel.fd < 0)
        return;
    using namespace std::chrono;
    const long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    char line[640];
    int length = std::snprintf(line, sizeof line, "%lld %d %s %s\n", ms, int(::getpid()), program_invocation_short_name, words);
    if (length <= 0)
        return;
    if (length >= int(sizeof line)) {
        length = int(sizeof line) - 1;
        line[length - 1] = '\n';
    }
    // One write, appended whole: the lines of programs sharing the file never mix.
    while (::write(channel.fd, line, size_t(length)) < 0 && errno == EINTR) {}
}

void ReopenTestChannel() {
    {
        Channel& channel = TheChannel();
        const std::lock_guard<std::mutex> hold(channel.lock);
        channel.Close();
    }
    gOn = -1;
}

TestChannelSink SetTestChannelSink(TestChannelSink sink) {
    TestChannelSink previous;
    {
        Channel& channel = TheChannel();
        const std::lock_guard<std::mutex> hold(channel.lock);
        previous = std::exchange(channel.sink, std::move(sink));
    }
    gOn = -1; // decided again at the next line
    return previous;
}

} // namespace platform
