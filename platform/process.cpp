#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstring>
#include <optional>

#include "platform/drives.h"
#include "platform/owned_fd.h"
#include "platform/program_choice.h"
#include "platform/report_reader.h"

extern char** environ;

namespace platform {

namespace {


constexpr int statusCtrlC = 0x100;
constexpr int statusCriticalError = 0x200;

// The child that runs now, for a signal handler that ends it.
volatile sig_atomic_t runningChild = 0;

class ChildNoted {
public:
    explicit ChildNoted(pid_t pid) { runningChild = pid; }
    ChildNoted(const ChildNoted&) = delete;
    ChildNoted& operator=(const ChildNoted&) = delete;
    ~ChildNoted() { runningChild = 0; }
};

const std::string notStarted = "it could not be started: ";

// Why the file cannot be run, in words; nothing when it can.
std::optional<std::string> whyNotRunnable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return notStarted + "there is no such file";
    if (!S_ISREG(st.st_mode)) return notStarted + "it is not a program file";
    if (::access(path.c_str(), X_OK) != 0) return notStarted + "it is not marked as a program";
    return std::nullopt;
}

// Why nothing can be started for the DOS program.
std::string whyNoChoice(std::string_view dosProgram) {
    const auto host = hostPath(dosProgram);
    if (!host) return notStarted + "there is no such drive";
    if (auto why = whyNotRunnable(*host)) return *why;
    return notStarted + "it is not a Linux program";
}

std::string spawnFailure(int error) {
    switch (error) {
    case ENOEXEC: return notStarted + "it is not a Linux program";
    case EACCES: return notStarted + "programs may not be run from where it lies";
    case ENOENT: return notStarted + "there is no such file, or its interpreter is missing";
    case ENOMEM:
    case EAGAIN: return notStarted + "there is not enough memory";
    default: return notStarted + std::strerror(error);
    }
}

std::string signalName(int sig) {
    const char* name = ::sigabbrev_np(sig);
    return name ? name : std::to_string(sig);
}

std::string howItEnded(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        const int code = WEXITSTATUS(waitStatus);
        return code == 0 ? std::string{} : "it ended with exit code " + std::to_string(code);
    }
    if (WIFSIGNALED(waitStatus)) return "it was ended by signal " + signalName(WTERMSIG(waitStatus));
    return "it ended in an unknown way";
}

// Waits up to ms for the child to end, then reaps it: its wait status, or
// nothing while it still runs. Only calls that a signal handler may make.
std::optional<int> reapWithin(pid_t pid, int ms) noexcept {
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (waited >= ms) return std::nullopt;
        const timespec tick{0, 10 * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
}

// TERM first, so that the child can clean up (our writer removes its file),
// then KILL; a stopped child is continued so that it sees the TERM.
int endChild(pid_t pid) noexcept {
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    if (const auto status = reapWithin(pid, 1000)) return *status;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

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
    explicit TerminalHandedOver(const ChildRunHost& host) : host_(host) { host_.handOver(); }
    TerminalHandedOver(const TerminalHandedOver&) = delete;
    TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;
    ~TerminalHandedOver() { host_.takeBack(); }

private:
    const ChildRunHost& host_;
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
std::optional<int> waitForEnd(pid_t pid, const ChildRunHost& host) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds quickStop{100}, firstPause{10}, longestPause{1000};
    std::optional<Clock::time_point> continuedAt;
    std::chrono::milliseconds pause{0};
    for (;;) {
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, WUNTRACED);
        if (waited < 0) {
            if (errno != EINTR) return std::nullopt;
            // A signal asked the run to end: the child goes first.
            if (host.endRequested()) return endChild(pid);
            continue;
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

std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts the child and waits for it.
ProgramEnd spawnAndWait(const std::string& program, const std::vector<std::string>& words,
                        const ChildRunHost& host) {
    std::vector<char*> argv = argumentVector(program, words);
    WaitingForChild waiting;
    SpawnAttributes attributes(waiting.callerMask());
    if (!attributes.ok()) return {-1, notStarted + "there is not enough memory"};
    pid_t pid = 0;
    // posix_spawn reports a failed exec as its result, so a child that never
    // started is told apart from one that ended.
    if (const int error = ::posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), environ))
        return {-1, spawnFailure(error)};
    const ChildNoted noted(pid);
    const auto status = waitForEnd(pid, host);
    if (!status) return {-1, "it could not be waited for"};
    return {dosStatus(*status), howItEnded(*status)};
}

// Where the report descriptor cannot be had, the run cannot be either.
struct ProgramPath {
    std::optional<std::string> path;
    std::string why;
};

ProgramPath programToRun(const std::optional<ProgramChoice>& choice, std::string_view dosProgram,
                         std::span<const std::string_view> args, std::vector<std::string>& words,
                         const ChildRunHost& host) {
    if (!choice) return {std::nullopt, whyNoChoice(dosProgram)};
    const std::string commandLine = joinCommandLine(args);
    if (commandLine.size() > dosCommandLineMax)
        return {std::nullopt, notStarted + "its command line is longer than 125 characters"};
    // Each argument goes to the child whole: a blank inside one (a path, a
    // version text) must never make it two, nor an option of the child's.
    words.assign(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!host.mayStart()) return {std::nullopt, "it was not started: the program is ending"};
    return {choice->hostPath, {}};
}

// Standard input, output and error on /dev/null, the report pipe's write
// end on the report descriptor.
class ReportingFiles {
public:
    explicit ReportingFiles(int reportWriteEnd) {
        ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        if (!ok_) return;
        ok_ = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
              ::posix_spawn_file_actions_adddup2(&actions_, reportWriteEnd, reportDescriptor) == 0;
    }
    ReportingFiles(const ReportingFiles&) = delete;
    ReportingFiles& operator=(const ReportingFiles&) = delete;
    ~ReportingFiles() { ::posix_spawn_file_actions_destroy(&actions_); }
    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// The caller's environment with the report variable set.
class ReportingEnvironment {
public:
    ReportingEnvironment() {
        const std::string prefix = std::string{reportVariable} + "=";
        for (char** e = environ; e && *e; ++e)
            if (!std::string_view{*e}.starts_with(prefix)) texts_.emplace_back(*e);
        texts_.push_back(prefix + std::to_string(reportDescriptor));
        for (auto& t : texts_) pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Reaps the child if it has ended; a stopped one is continued (nobody is at
// its terminal to do it).
std::optional<int> reapIfEnded(pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r != pid) return std::nullopt;
    if (WIFSTOPPED(status)) {
        ::kill(pid, SIGCONT);
        return std::nullopt;
    }
    return status;
}

// How long the report pipe is read after the child has ended: what it wrote
// is in the pipe already, and a process it left behind holding the pipe
// must not keep the caller from going on.
constexpr std::chrono::milliseconds reportGrace{500};

// Waits for the child while answering the caller's signals and reading the
// reports; its wait status.
int watchReportingChild(pid_t pid, ReportReader& reports, const ChildRunHost& host) {
    const auto answerSignals = [&host] { return host.answerWhileRunning(); };
    const OwnedFd ended(openPidFd(pid));
    for (;;) {
        const int wake = host.signalFd();
        if (const auto status = reapIfEnded(pid)) {
            reports.readRest(reportGrace, wake, answerSignals);
            return *status;
        }
        std::array<pollfd, 3> fds = {{{reports.fd(), POLLIN, 0}, {ended.get(), POLLIN, 0}, {wake, POLLIN, 0}}};
        // Without a pid descriptor the end is looked for ten times a second.
        const int timeout = ended.get() >= 0 ? -1 : 100;
        const int r = ::poll(fds.data(), fds.size(), timeout);
        if (r < 0 && errno != EINTR) return endChild(pid);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) reports.readSome();
        const bool signalled = (fds[2].revents & POLLIN) != 0 || (r < 0 && errno == EINTR);
        if (signalled && !host.answerWhileRunning()) {
            const int status = endChild(pid);
            // Its last words, if it says them at once; the run is ending.
            reports.readRest(reportGrace, -1, {});
            return status;
        }
    }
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

const ChildRunHost& noChildRunHost() {
    static const ChildRunHost none;
    return none;
}

int runProgram(std::string_view dosProgram, std::span<const std::string_view> args, const ChildRunHost& host) {
    return runProgramTold(dosProgram, args, host).status;
}

ProgramEnd runProgramTold(std::string_view dosProgram, std::span<const std::string_view> args,
                          const ChildRunHost& host) {
    std::vector<std::string> words;
    const ProgramPath program = programToRun(chooseProgram(dosProgram), dosProgram, args, words, host);
    if (!program.path) return {-1, program.why};
    const ProgramEnd end = [&] {
        const TerminalHandedOver handedOver(host);
        return spawnAndWait(*program.path, words, host);
    }();
    host.dropTypedAhead();
    return end;
}

ProgramEnd runReportingProgram(const std::optional<ProgramChoice>& choice, std::span<const std::string_view> args,
                               const std::function<void(std::string_view)>& onReport,
                               const ChildRunHost& host) {
    std::vector<std::string> words;
    const ProgramPath program = programToRun(choice, args.empty() ? std::string_view{} : args[0], args, words, host);
    if (!program.path) return {-1, program.why};
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {-1, notStarted + "no pipe for its reports"};
    ReportReader reports(pipeEnds[0], onReport);
    // The write end must not already be the report descriptor: a dup2 onto
    // itself would leave it closed at exec.
    OwnedFd writeEnd(pipeEnds[1] == reportDescriptor ? ::fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10) : pipeEnds[1]);
    if (pipeEnds[1] == reportDescriptor) ::close(pipeEnds[1]);
    if (writeEnd.get() < 0) return {-1, notStarted + "no pipe for its reports"};

    sigset_t mask{};
    ::sigprocmask(SIG_SETMASK, nullptr, &mask);
    SpawnAttributes attributes(mask);
    ReportingFiles files(writeEnd.get());
    ReportingEnvironment environment;
    if (!attributes.ok() || !files.ok()) return {-1, notStarted + "there is not enough memory"};
    std::vector<char*> argv = argumentVector(*program.path, words);
    pid_t pid = 0;
    if (const int error = ::posix_spawn(&pid, program.path->c_str(), files.get(), attributes.get(), argv.data(),
                                        environment.get()))
        return {-1, spawnFailure(error)};
    writeEnd.reset();  // the pipe ends when the child's copy does
    int status = 0;
    {
        const ChildNoted noted(pid);
        status = watchReportingChild(pid, reports, host);
    }
    host.dropTypedAhead();
    return {dosStatus(status), howItEnded(status)};
}

void endRunningChild() noexcept {
    const pid_t pid = runningChild;
    if (pid > 0) endChild(pid);
}

}  // namespace platform
