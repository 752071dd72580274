#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>

#include "platform/program_choice.h"

extern char** environ;

namespace platform {

namespace {

ChildTerminalHooks& hooks() {
    static ChildTerminalHooks h;
    return h;
}

constexpr int statusCtrlC = 0x100;
constexpr int statusCriticalError = 0x200;

bool isBlank(char c) { return c == ' '; }

// While the child runs we wait like system() does: Ctrl-C and Ctrl-\ on the
// terminal belong to the child, and SIGCHLD stays blocked so nobody else
// reaps it first. Everything is put back when the wait is over.
class WaitingForChild {
public:
    WaitingForChild() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &oldInt_);
        ::sigaction(SIGQUIT, &ignore, &oldQuit_);
        sigset_t chld;
        sigemptyset(&chld);
        sigaddset(&chld, SIGCHLD);
        ::sigprocmask(SIG_BLOCK, &chld, &oldMask_);
    }
    WaitingForChild(const WaitingForChild&) = delete;
    WaitingForChild& operator=(const WaitingForChild&) = delete;
    ~WaitingForChild() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGQUIT, &oldQuit_, nullptr);
        ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    const sigset_t& callerMask() const { return oldMask_; }

private:
    struct sigaction oldInt_ {};
    struct sigaction oldQuit_ {};
    sigset_t oldMask_{};
};

// The terminal goes to the child for the run and comes back on every way out
// of it, running out of memory included.
class TerminalHandedOver {
public:
    explicit TerminalHandedOver(const ChildTerminalHooks& h) : hooks_(h) {
        if (hooks_.handOver) hooks_.handOver();
    }
    TerminalHandedOver(const TerminalHandedOver&) = delete;
    TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;
    ~TerminalHandedOver() {
        if (hooks_.takeBack) hooks_.takeBack();
    }

private:
    ChildTerminalHooks hooks_;
};

// Spawn attributes: the child starts with the caller's signal mask and the
// default action for the signals we ignore while waiting.
class SpawnAttributes {
public:
    explicit SpawnAttributes(const sigset_t& mask) {
        ok_ = ::posix_spawnattr_init(&attr_) == 0;
        if (!ok_) return;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        // A child starts with the dispositions a shell would give it.
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGHUP);
        ok_ = ::posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
              ::posix_spawnattr_setsigmask(&attr_, &mask) == 0 &&
              ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }
    bool ok() const { return ok_; }
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

int dosStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus) & 0xFF;
    if (WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGINT) return statusCtrlC;
    return statusCriticalError;
}

// Waits up to pause for a change in a child (SIGCHLD is blocked while we
// wait, so it stays pending for us); what was pending from before is taken
// first, so that it does not end the pause at once.
void waitForChildChange(std::chrono::milliseconds pause) {
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    const timespec none{0, 0};
    while (::sigtimedwait(&chld, nullptr, &none) > 0) {
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(pause);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(pause - seconds).count())};
    ::sigtimedwait(&chld, nullptr, &wait);
}

// Waits until the child has ended and gives its wait status. A child that
// stops (SIGTSTP, SIGSTOP, SIGTTIN, SIGTTOU) would otherwise hold us here for
// ever, with nobody to continue it and Ctrl-C pending on a stopped process:
// it is continued, and the wait goes on. One that stops again as soon as it
// is continued is continued ever more slowly (up to a second apart), so the
// two of us do not spin; an interrupt still reaches it at its next continue,
// and its end, even while stopped, ends the pause.
std::optional<int> waitForEnd(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds quickStop{100}, firstPause{10}, longestPause{1000};
    std::optional<Clock::time_point> continuedAt;
    std::chrono::milliseconds pause{0};
    for (;;) {
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, WUNTRACED);
        if (waited < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (WIFSTOPPED(status)) {
            const bool again = continuedAt && Clock::now() - *continuedAt < quickStop;
            pause = again ? std::clamp(pause * 2, firstPause, longestPause) : std::chrono::milliseconds{0};
            if (pause.count() > 0) waitForChildChange(pause);
            ::kill(pid, SIGCONT);
            continuedAt = Clock::now();
            continue;
        }
        return status;
    }
}

// Starts the child and waits for it; -1 when it could not be started.
int spawnAndWait(const std::string& program, const std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    WaitingForChild waiting;
    SpawnAttributes attributes(waiting.callerMask());
    if (!attributes.ok()) return -1;
    pid_t pid = 0;
    // posix_spawn reports a failed exec as its result, so a child that never
    // started is told apart from one that ended.
    if (::posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), environ) != 0)
        return -1;
    const auto status = waitForEnd(pid);
    return status ? dosStatus(*status) : -1;
}

}  // namespace

std::string joinCommandLine(std::span<const std::string_view> args) {
    std::string line;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1) line += ' ';
        line += args[i];
    }
    return line;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

int runProgram(std::string_view dosProgram, std::span<const std::string_view> args) {
    const auto program = chooseProgram(dosProgram);
    if (!program) return -1;
    const std::string commandLine = joinCommandLine(args);
    if (commandLine.size() > dosCommandLineMax) return -1;
    const auto words = splitCommandLine(commandLine);

    if (hooks().mayStart && !hooks().mayStart()) return -1;
    const TerminalHandedOver handedOver(hooks());
    return spawnAndWait(program->hostPath, words);
}

void setChildTerminalHooks(ChildTerminalHooks newHooks) { hooks() = newHooks; }

}  // namespace platform
