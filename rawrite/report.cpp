#include "rawrite/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace rawrite::report {
namespace {

int channel = -1;

void send(std::string line) {
    if (channel < 0) return;
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(channel, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            channel = -1;  // nobody reads any more: go on without telling
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

bool open() {
    const char* value = std::getenv(platform::report::variable);
    if (value == nullptr) return false;
    const std::string_view text{value};
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // Our own standard descriptors are no channel: a report would land in
    // the middle of a message or on the terminal.
    if (error != std::errc{} || end != text.data() + text.size() || fd <= 2) return false;
    if (::fcntl(fd, F_GETFD) == -1) return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    channel = fd;
    return true;
}

bool active() { return channel >= 0; }
int descriptor() { return channel; }

void phase(platform::report::Phase phase) { send(platform::report::phaseLine(phase)); }
void percent(int value) { send(platform::report::percentLine(value)); }
void vouch(std::string_view text) { send(platform::report::vouchLine(text)); }
void end(int code, std::string_view reason) { send(platform::report::endLine(code, reason)); }

}  // namespace rawrite::report
