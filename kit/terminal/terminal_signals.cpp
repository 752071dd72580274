#include "kit/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/process.h"
#include "platform/signal_end.h"

namespace kit::termsignals {

namespace {

// Everything a handler touches is plain static data: no allocation, no
// locks, only write(), tcsetattr(), sigaction(), sigprocmask() and raise().
std::array<char, 512> restoreBuffer{};
// Changed only with the length at 0 around the copy, in an order that a
// handler running in between sees.
volatile sig_atomic_t restoreLength = 0;
struct termios savedModes {};
// What a stop and the continue after it put back: the program's screen and
// its modes.
std::array<char, 256> resumeBuffer{};
volatile sig_atomic_t resumeLength = 0;
struct termios programModes {};
volatile sig_atomic_t programModesKnown = 0;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t quitFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t childRunning = 0;
// Set once the screen is given back for good: a stop then stays out of it.
volatile sig_atomic_t leaving = 0;
bool installed = false;
// Between install and completeInstall: the held signals blocked, their
// handlers not yet in place; maskBefore is the mask to go back to.
bool holding = false;
sigset_t maskBefore{};

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGHUP, SIGINT};
// Faults of the program itself: always caught.
constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Every other signal whose default action ends the process (the real-time
// ones are added at install). Caught unless the program was started with it
// ignored, which stays so.
constexpr std::array<int, 13> endingSignals = {
    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ, SIGTRAP, SIGSYS, SIGPIPE, SIGIO, SIGPWR,
};
std::array<struct sigaction, NSIG> previous{};
std::array<bool, NSIG> caught{};

template <std::size_t N>
void writeHeld(const std::array<char, N>& buffer, volatile sig_atomic_t& length) {
    platform::writeFully(STDOUT_FILENO, std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

void wake() {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

void onQuit(int sig) {
    if (sig == SIGINT && childRunning) return;
    quitFlag = 1;
    wake();
}

void onResize(int) {
    resizeFlag = 1;
    wake();
}

// The terminal back as it was, then the signal's own end, so whoever waits
// for the program sees what ended it.
void onDeadly(int sig) {
    // Ctrl+\ while a child has the terminal is for the child, as Ctrl+C is.
    if (sig == SIGQUIT && childRunning) return;
    // A child that runs goes first: it must not go on over the shell's prompt.
    platform::endRunningChild();
    writeHeld(restoreBuffer, restoreLength);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    platform::endBySignal(sig);
}

void catchSignal(int sig, void (*handler)(int), int flags, struct sigaction& old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;  // no SA_RESTART: a blocking wait must wake up
    ::sigaction(sig, &sa, &old);
}

void take(int sig, void (*handler)(int)) {
    catchSignal(sig, handler, 0, previous[static_cast<std::size_t>(sig)]);
    caught[static_cast<std::size_t>(sig)] = true;
}

// Every other signal whose default action ends the process, the real-time
// ones included.
template <typename F>
void forEachEndingSignal(F f) {
    for (int sig : endingSignals) f(sig);
#ifdef SIGSTKFLT
    f(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < NSIG; ++sig) f(sig);
}

// What waits for the screen: all but the faults.
template <typename F>
void forEachHeldSignal(F f) {
    for (int sig : quitSignals) f(sig);
    forEachEndingSignal(f);
    f(SIGWINCH);
    f(SIGTSTP);
}

// A stop from outside (the keyboard's own Ctrl+Z is off in our modes): the
// user's screen and modes while stopped, ours again after the continue,
// and a full repaint, since anything may have been written meanwhile.
void onStop(int sig) {
    const int saved = errno;
    const bool ours = !childRunning && !leaving;
    if (ours) {
        writeHeld(restoreBuffer, restoreLength);
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    }
    struct sigaction mine {};
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, &mine);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(sig);  // stopped here until continued
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    ::sigaction(sig, &mine, nullptr);
    if (ours) {
        if (programModesKnown) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes);
        writeHeld(resumeBuffer, resumeLength);
        resizeFlag = 1;
        wake();
    }
    errno = saved;
}

template <std::size_t N>
void copyForHandler(std::array<char, N>& buffer, volatile sig_atomic_t& length, std::string_view bytes) {
    // A signal in between writes nothing rather than half a string.
    length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::size_t n = std::min(bytes.size(), buffer.size());
    if (n > 0) std::memcpy(buffer.data(), bytes.data(), n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    length = static_cast<sig_atomic_t>(n);
}

}  // namespace

bool install(std::string_view restoreBytes, const termios& modes) {
    if (installed) return true;
    leaving = 0;
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return false;
    }
    setRestoreBytes(restoreBytes);
    savedModes = modes;
    quitFlag = 0;
    resizeFlag = 0;
    childRunning = 0;
    resumeLength = 0;
    programModesKnown = 0;

    caught.fill(false);
    // A fault cannot wait: its handlers go in at once. Every other signal is
    // held back, in one call, until the screen is up (completeInstall): what
    // arrives meanwhile is handled then, by the same handler.
    for (int sig : crashSignals) take(sig, onDeadly);
    sigset_t held;
    sigemptyset(&held);
    forEachHeldSignal([&held](int sig) { sigaddset(&held, sig); });
    ::sigprocmask(SIG_BLOCK, &held, &maskBefore);
    holding = true;
    installed = true;
    return true;
}

void completeInstall() {
    if (!holding) return;
    for (int sig : quitSignals) take(sig, onQuit);
    // A signal the program was started with ignored stays ignored: the old
    // disposition comes back with the call that puts ours in, and only
    // then is it put back.
    const auto takeUnless = [](int sig, void (*handler)(int), bool (*keep)(const struct sigaction&)) {
        take(sig, handler);
        if (keep(previous[static_cast<std::size_t>(sig)])) {
            ::sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
            caught[static_cast<std::size_t>(sig)] = false;
        }
    };
    const auto ignored = [](const struct sigaction& old) { return old.sa_handler == SIG_IGN; };
    forEachEndingSignal([&](int sig) { takeUnless(sig, onDeadly, ignored); });
    take(SIGWINCH, onResize);
    // A shell without job control starts us with stops ignored: so they stay.
    takeUnless(SIGTSTP, onStop, [](const struct sigaction& old) { return old.sa_handler != SIG_DFL; });
    holding = false;
    ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}

void setRestoreBytes(std::string_view restoreBytes) { copyForHandler(restoreBuffer, restoreLength, restoreBytes); }

void setResume(std::string_view resumeBytes, const termios& modes) {
    programModesKnown = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    programModes = modes;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    programModesKnown = 1;
    copyForHandler(resumeBuffer, resumeLength, resumeBytes);
}

void uninstall() {
    if (!installed) return;
    // Whatever was held back is answered first, as it would have been.
    completeInstall();
    // The terminal is given back and the program is on its way out: a Ctrl+C
    // typed now (or a TERM or HUP) asks for what is already happening, so it
    // keeps its clean close instead of killing the exit half way.
    const auto keepsCleanClose = [](int sig) {
        return std::find(quitSignals.begin(), quitSignals.end(), sig) != quitSignals.end() &&
               previous[static_cast<std::size_t>(sig)].sa_handler == SIG_DFL;
    };
    for (int sig = 1; sig < NSIG; ++sig) {
        if (caught[static_cast<std::size_t>(sig)] && !keepsCleanClose(sig))
            ::sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
        caught[static_cast<std::size_t>(sig)] = false;
    }
    const int readEnd = wakePipe[0], writeEnd = wakePipe[1];
    wakePipe[0] = wakePipe[1] = -1;  // a late signal writes nowhere
    ::close(readEnd);
    ::close(writeEnd);
    installed = false;
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
    std::array<char, 64> sink{};
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], sink.data(), sink.size()) > 0) {
    }
}

bool quitRequested() { return quitFlag != 0; }

void requestQuit() {
    quitFlag = 1;
    if (wakePipe[1] >= 0) wake();
}

bool takeResize() {
    if (!resizeFlag) return false;
    resizeFlag = 0;
    return true;
}

void setChildRunning(bool running) { childRunning = running ? 1 : 0; }

void setLeaving() { leaving = 1; }

}  // namespace kit::termsignals
