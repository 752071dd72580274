/*
 * Gathers pipe bytes into lines and hands each one to the callback, keeping an unfinished line in
 * partial_ until a later read completes it. A closed descriptor is marked by -1, which open()
 * tests and which makes further reads do nothing.
 */
#include "platform/report_reader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

// No report line is this long; a longer one is cut, not gathered for ever.
constexpr std::size_t longestLine = 4096;

}  // namespace

// Only a reference to onReport is kept, so the caller's function object must outlive the reader.
ReportReader::ReportReader(int fd, const std::function<void(std::string_view)>& onReport)
    : fd_(fd), onReport_(onReport) {}

// Unlike close(), this does not report an unfinished line.
ReportReader::~ReportReader() {
    if (fd_ >= 0) ::close(fd_);
}

void ReportReader::close() {
    // The last line may lack its line feed.
    if (!partial_.empty()) onReport_(partial_);
    partial_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ReportReader::readSome() {
    if (fd_ < 0) return;
    std::array<char, 4096> chunk{};
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // Zero is the end of the pipe; any other error is treated the same way.
    if (n <= 0) {
        close();
        return;
    }
    partial_.append(chunk.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n', start)) {
        onReport_(std::string_view{partial_}.substr(start, nl - start));
        start = nl + 1;
    }
    partial_.erase(0, start);
    if (partial_.size() > longestLine) partial_.clear();
}

void ReportReader::readRest(std::chrono::milliseconds grace, int wakeFd, const std::function<bool()>& goOn) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + grace;
    while (open()) {
        // Rounding up keeps a last fraction of a millisecond from becoming zero and ending the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        std::array<pollfd, 2> fds = {{{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}}};
        const int r = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR) break;
        // A hang-up may come without POLLIN; reading then finds the end and closes.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readSome();
        if ((fds[1].revents & POLLIN) && goOn && !goOn()) break;
    }
    close();
}

}  // namespace platform
