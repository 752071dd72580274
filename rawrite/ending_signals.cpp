/*
 * Cleans up and reports before a signal ends the process. The static data below is the link
 * between normal code and the handler: removeOnSignal() fills it, forget() clears it and
 * onEnding() reads it. The handler unlinks the noted file, builds its message in fixed buffers,
 * writes it to the report descriptor or else to standard error, and then ends the process. A Held
 * has to live around opening the file and the call to removeOnSignal().
 */
#include "rawrite/ending_signals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/report_channel.h"
#include "platform/signal_end.h"
#include "rawrite/report.h"

namespace rawrite::endsignals {
namespace {

// What the handler touches is plain static data, set while the signals are
// held back.
std::array<char, 4096> madePath{};
// Says whether the path, device and inode belong together; the handler reads them only when it is
// set.
volatile sig_atomic_t haveMade = 0;
dev_t madeDevice = 0;
ino_t madeInode = 0;
std::array<char, 64> calledName{};

constexpr std::array<int, 21> endingSignals = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGIO,   SIGPWR,    SIGSYS,  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGXFSZ,
};

// A line put together without taking memory.
class Line {
public:
    // Text that does not fit is cut, not refused: with 250 characters held, adding 10 keeps the
    // first 6.
    void add(std::string_view text) {
        const std::size_t n = std::min(text.size(), text_.size() - length_);
        std::memcpy(text_.data() + length_, text.data(), n);
        length_ += n;
    }
    std::string_view text() const { return {text_.data(), length_}; }

private:
    std::array<char, 256> text_{};
    std::size_t length_ = 0;
};

void addSignalName(Line& line, int sig) {
    std::array<char, 16> name{};
    line.add(platform::report::signalName(sig, name));
}

// Returns the tail of the message, empty when no file is noted. lstat does not follow links, so a
// symbolic link now at the path is compared by its own inode and does not match.
const char* removeMadeFile() {
    if (!haveMade) return "";
    struct stat there {};
    if (::lstat(madePath.data(), &there) != 0 || there.st_dev != madeDevice || there.st_ino != madeInode)
        return "; the file it made is no longer there, nothing was removed";
    if (::unlink(madePath.data()) == 0) return "; the file it made was removed";
    return "; the file it made could not be removed";
}

void onEnding(int sig) {
    const char* removed = removeMadeFile();
    haveMade = 0;
    Line reason;
    reason.add("ended by signal ");
    addSignalName(reason, sig);
    reason.add(removed);
    if (const int fd = report::descriptor(); fd >= 0) {
        std::array<char, 256> line{};
        platform::writeFully(fd, platform::report::signalEndLine(sig, reason.text(), line));
    } else {
        Line line;
        line.add(calledName.data());
        line.add(": ");
        line.add(reason.text());
        line.add("\n");
        platform::writeFully(STDERR_FILENO, line.text());
    }
    platform::endBySignal(sig);
}

// The real-time range is added by a loop because SIGRTMIN and SIGRTMAX need not be compile-time
// constants.
sigset_t endingSet() {
    sigset_t set{};
    sigemptyset(&set);
    for (int sig : endingSignals) sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
}

}  // namespace

void install(std::string_view name) {
    // Cut to 63 characters, leaving room for the zero that the handler needs to find the end.
    const std::size_t n = std::min(name.size(), calledName.size() - 1);
    std::memcpy(calledName.data(), name.data(), n);
    calledName[n] = '\0';
    struct sigaction sa {};
    sa.sa_handler = onEnding;
    // While one runs, no other ending signal cuts in.
    sa.sa_mask = endingSet();
    const auto take = [&sa](int sig) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
        ::sigaction(sig, &sa, nullptr);
    };
    for (int sig : endingSignals) take(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig);
}

void removeOnSignal(const std::string& path, dev_t device, ino_t inode) {
    // Cleared first and set last, so a half-copied record never counts. A path of 4096 characters
    // or more, with no room for its zero, leaves nothing noted.
    haveMade = 0;
    if (path.size() >= madePath.size()) return;
    std::memcpy(madePath.data(), path.c_str(), path.size() + 1);
    madeDevice = device;
    madeInode = inode;
    haveMade = 1;
}

void forget() { haveMade = 0; }

Held::Held() {
    const sigset_t set = endingSet();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
}

// Puts back the saved mask instead of unblocking the set, so an inner Held does not release what
// an outer one holds.
Held::~Held() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace rawrite::endsignals
