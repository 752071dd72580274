#include "kit/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace kit::termsignals {

namespace {

// Everything a handler touches is plain static data: no allocation, no
// locks, only write(), tcsetattr() and raise().
std::array<char, 512> restoreBuffer{};
std::size_t restoreLength = 0;
struct termios savedModes {};
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t quitFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t childRunning = 0;
bool installed = false;

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int signalSlots = 3 + 5 + 1;
std::array<struct sigaction, signalSlots> previous{};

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

void onCrash(int sig) {
    std::size_t done = 0;
    while (done < restoreLength) {
        const ssize_t n = ::write(STDOUT_FILENO, restoreBuffer.data() + done, restoreLength - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    // SA_RESETHAND gave the signal its default action back: die of it.
    ::raise(sig);
}

void catchSignal(int sig, void (*handler)(int), int flags, struct sigaction& old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;  // no SA_RESTART: a blocking wait must wake up
    ::sigaction(sig, &sa, &old);
}

}  // namespace

bool install(std::string_view restoreBytes, const termios& modes) {
    if (installed) return true;
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return false;
    }
    setRestoreBytes(restoreBytes);
    savedModes = modes;
    quitFlag = 0;
    resizeFlag = 0;
    childRunning = 0;

    std::size_t slot = 0;
    for (int sig : quitSignals) catchSignal(sig, onQuit, 0, previous[slot++]);
    for (int sig : crashSignals) catchSignal(sig, onCrash, SA_RESETHAND | SA_NODEFER, previous[slot++]);
    catchSignal(SIGWINCH, onResize, 0, previous[slot++]);
    installed = true;
    return true;
}

void setRestoreBytes(std::string_view restoreBytes) {
    // A crash in between writes nothing rather than half a string.
    restoreLength = 0;
    const std::size_t n = std::min(restoreBytes.size(), restoreBuffer.size());
    std::memcpy(restoreBuffer.data(), restoreBytes.data(), n);
    restoreLength = n;
}

void uninstall() {
    if (!installed) return;
    std::size_t slot = 0;
    for (int sig : quitSignals) ::sigaction(sig, &previous[slot++], nullptr);
    for (int sig : crashSignals) ::sigaction(sig, &previous[slot++], nullptr);
    ::sigaction(SIGWINCH, &previous[slot++], nullptr);
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    installed = false;
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
    std::array<char, 64> sink{};
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], sink.data(), sink.size()) > 0) {
    }
}

bool quitRequested() { return quitFlag != 0; }

bool takeResize() {
    if (!resizeFlag) return false;
    resizeFlag = 0;
    return true;
}

void setChildRunning(bool running) { childRunning = running ? 1 : 0; }

}  // namespace kit::termsignals
