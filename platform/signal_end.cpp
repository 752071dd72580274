/*
 * Writes bytes and ends the process using only calls that POSIX allows inside a signal handler.
 */
#include "platform/signal_end.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void writeFully(int fd, std::string_view bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void endBySignal(int sig) noexcept {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // While its handler runs, a signal is normally blocked; without unblocking it, raise would
    // only leave it pending until the handler returned.
    sigset_t just{};
    sigemptyset(&just);
    sigaddset(&just, sig);
    ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(sig);
}

}  // namespace platform
