#include "ending_signals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/signal_end.h"
#include "report.h"

namespace rawrite::endsignals {
namespace {

// What the handler touches is plain static data, set while the signals are
// held back.
std::array<char, 4096> madePath{};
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
    void add(const char* text) {
        while (*text && length_ < text_.size()) text_[length_++] = *text++;
    }
    void addNumber(int n) {
        std::array<char, 12> digits{};
        std::size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && k < digits.size());
        while (k > 0 && length_ < text_.size()) text_[length_++] = digits[--k];
    }
    void writeTo(int fd) const {
        std::size_t done = 0;
        while (done < length_) {
            const ssize_t n = ::write(fd, text_.data() + done, length_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    std::array<char, 256> text_{};
    std::size_t length_ = 0;
};

void addSignalName(Line& line, int sig) {
    if (const char* name = ::sigabbrev_np(sig)) line.add(name);
    else line.addNumber(sig);
}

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
    Line line;
    const int fd = report::descriptor();
    if (fd >= 0) {
        line.add("end ");
        addSignalName(line, sig);
        line.add(" ");
    } else {
        line.add(calledName.data());
        line.add(": ");
    }
    line.add("ended by signal ");
    addSignalName(line, sig);
    line.add(removed);
    line.add("\n");
    line.writeTo(fd >= 0 ? fd : STDERR_FILENO);
    platform::endBySignal(sig);
}

sigset_t endingSet() {
    sigset_t set{};
    sigemptyset(&set);
    for (int sig : endingSignals) sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
}

}  // namespace

void install(std::string_view name) {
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

Held::~Held() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace rawrite::endsignals
