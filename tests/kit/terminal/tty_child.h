/*
 * Forks a child that runs a test's body between start() and stop() of a real TtyTerminal, while
 * the parent plays the terminal at the master end. What the child writes collects in output_,
 * which only grows, and its reports in lines_, from which line() takes them one by one. The
 * waiting methods and a stalled send() all go through pumpOnce(), which reads both streams, so
 * waiting for one does not let the other fill up and block the child. A test checks running(),
 * waits for the "ready" line before sending, and calls waitExit() before status().
 */
#pragma once
// The terminal backend run for real in a forked child whose terminal is a
// pseudo-terminal: the test writes what a terminal would send, reads back
// what the backend wrote to it, and the child reports the events it decoded
// on a pipe, one line each.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/terminal/tty_terminal.h"

namespace ttytest {

// The monotonic clock keeps the deadlines below unaffected by changes of the system time.
inline long long nowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The child's side: a line to the test.
class Report {
public:
    explicit Report(int fd) : fd_(fd) {}
    void say(const std::string& line) const {
        // Text and newline go out in one write; line() splits at newlines, so a newline inside the
        // text would make two reports.
        const std::string out = line + "\n";
        [[maybe_unused]] const ssize_t n = ::write(fd_, out.data(), out.size());
    }

private:
    int fd_;
};

// A marker in the terminal output stream itself: what the backend wrote
// before it is in the stream before it.
inline void mark(std::string_view text) { [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size()); }

inline std::string describe(const kit::Event& e) {
    using K = kit::Event::Kind;
    const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
    case K::None: return "none";
    case K::Key: return "key " + std::to_string(e.key);
    case K::MouseDown: return "down" + at;
    case K::MouseUp: return "up" + at;
    case K::MouseDouble: return "double" + at;
    case K::MouseDrag: return "drag" + at;
    case K::Wheel: return "wheel " + std::to_string(e.key) + at;
    case K::Resize: return "resize";
    case K::Quit: return "quit";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

// Reports every event until Quit (or Ctrl+], which ends the loop too).
inline int echoEvents(kit::TtyTerminal& t, const Report& report) {
    for (;;) {
        const kit::Event e = t.nextEvent(60000);
        // The size is asked of the terminal object, so the report shows what the backend now
        // holds.
        if (e.kind == kit::Event::Kind::Resize)
            report.say("resize " + std::to_string(t.columns()) + " " + std::to_string(t.rows()));
        else
            report.say(describe(e));
        // The end is tested after reporting, so the test still receives "quit" or "key 29" as the
        // loop's last line.
        if (e.kind == kit::Event::Kind::Quit) return 0;
        if (e.kind == kit::Event::Kind::Key && e.key == 0x1D) return 0;
    }
}

struct ChildSettings {
    // These are set over the inherited environment. A test that assigns its own list loses both
    // defaults, and a name it leaves out keeps the inherited value.
    std::vector<std::pair<std::string, std::string>> env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
    bool onTerminal = true;   // false: stdin and stdout are no terminal
    int columns = 80;   // terminal sizes: columns before rows, as terminals say them
    int rows = 25;
};

class TtyChild {
public:
    using Body = std::function<int(kit::TtyTerminal&, const Report&)>;

    // If the pseudo-terminal, the pipe or the fork fails, pid_ stays -1 and running() is false.
    // The parent keeps slave_ open too, so the modes can be read and the master stays usable after
    // the child has ended.
    TtyChild(ChildSettings settings, Body body) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(settings.columns);
        ws.ws_row = static_cast<unsigned short>(settings.rows);
        int logPipe[2] = {-1, -1};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0 || ::pipe(logPipe) != 0) return;
        ::tcgetattr(slave_, &initial_);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        log_ = logPipe[0];
        pid_ = ::fork();
        // The child leaves through _exit, so it neither returns into the copied test runner nor
        // flushes its buffered output a second time.
        if (pid_ == 0) {
            ::close(master_);
            ::close(logPipe[0]);
            // A child killed by a signal such as SIGABRT leaves no core file.
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            for (const auto& [name, value] : settings.env) ::setenv(name.c_str(), value.c_str(), 1);
            if (settings.onTerminal) {
                // login_tty starts a new session with the slave as controlling terminal and
                // standard streams; it closes the descriptor it is given, hence the dup.
                if (::login_tty(::dup(slave_)) != 0) ::_exit(126);
            } else {
                const int null = ::open("/dev/null", O_RDWR);
                ::dup2(null, STDIN_FILENO);
                ::dup2(slave_, STDOUT_FILENO);   // output still visible to the test
                ::setsid();                      // and no controlling terminal
            }
            const Report report(logPipe[1]);
            kit::TtyTerminal terminal;
            if (!terminal.start()) {
                report.say("no terminal");
                ::_exit(3);
            }
            report.say("ready " + std::to_string(terminal.columns()) + " " + std::to_string(terminal.rows()));
            const int code = body(terminal, report);
            terminal.stop();
            // Sent once stop() has returned, so a test that has read it can compare the modes.
            report.say("stopped");
            ::_exit(code);
        }
        ::close(logPipe[1]);
    }

    ~TtyChild() {
        // After a successful waitpid the pid may belong to another process, so ended_ guards the
        // kill.
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
        for (int fd : {master_, slave_, log_})
            if (fd >= 0) ::close(fd);
    }
    TtyChild(const TtyChild&) = delete;
    TtyChild& operator=(const TtyChild&) = delete;

    // Tells that the fork succeeded; it stays true after the child has ended.
    bool running() const { return pid_ > 0; }

    void send(std::string_view bytes) {
        std::size_t done = 0;
        const long long deadline = nowMs() + 5000;
        while (done < bytes.size() && nowMs() < deadline) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            // The master does not block, so a full input queue makes the write fail. Pumping
            // drains the child's output meanwhile, as a child stuck writing could not read its
            // input.
            if (n > 0) done += static_cast<std::size_t>(n);
            else pumpOnce(10);
        }
    }

    // The next line the child reported, or nothing by the deadline.
    std::optional<std::string> line(int timeoutMs = 10000) {
        const long long deadline = nowMs() + timeoutMs;
        for (;;) {
            // Buffered lines come first, even with a timeout of 0: "ready 80 25\nkey 65\n" yields
            // "ready 80 25" and leaves "key 65\n".
            if (const auto nl = lines_.find('\n'); nl != std::string::npos) {
                std::string l = lines_.substr(0, nl);
                lines_.erase(0, nl + 1);
                return l;
            }
            const long long left = deadline - nowMs();
            // Once the pipe is closed no further line can come, so the rest of the time is not
            // waited out.
            if (left <= 0 || (logClosed_ && lines_.find('\n') == std::string::npos)) return std::nullopt;
            pumpOnce(static_cast<int>(left));
        }
    }

    // Reads the terminal output until it contains text.
    bool waitOutput(std::string_view text, int timeoutMs = 10000) {
        const long long deadline = nowMs() + timeoutMs;
        // The search covers all output since the start, so text that appeared earlier matches at
        // once; a marker should be unique.
        while (output_.find(text) == std::string::npos) {
            const long long left = deadline - nowMs();
            if (left <= 0) return false;
            pumpOnce(static_cast<int>(left));
        }
        return true;
    }

    const std::string& output() const { return output_; }
    // The output between two markers the child wrote.
    std::string between(std::string_view from, std::string_view to) const {
        const auto a = output_.find(from);
        const auto b = output_.find(to);
        // A visible text keeps absent markers apart from an empty stretch between them.
        if (a == std::string::npos || b == std::string::npos || b < a) return "<markers missing>";
        return output_.substr(a + from.size(), b - a - from.size());
    }

    bool waitExit(int timeoutMs = 10000) {
        const long long deadline = nowMs() + timeoutMs;
        while (!ended_) {
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                break;
            }
            if (nowMs() > deadline) return false;
            pumpOnce(20);   // the end of a child has no descriptor to wait on here
        }
        // Bytes written just before the exit may still be queued, so reading goes on until a round
        // brings nothing.
        while (pumpOnce(0)) {
        }
        return true;
    }
    // The raw wait status, to be read with WIFEXITED and the like; before waitExit() succeeds it
    // is 0, which looks like a clean exit.
    int status() const { return status_; }

    // The kernel sends SIGWINCH to the terminal's foreground process group when the size changes.
    void resize(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    void signal(int sig) { ::kill(pid_, sig); }

    termios modesAtStart() const { return initial_; }
    termios modesNow() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

private:
    bool pumpOnce(int timeoutMs) {
        // poll skips a descriptor of -1; a closed pipe left in the set would report a hangup at
        // once and turn each wait into a busy loop.
        std::array<pollfd, 2> fds = {{{master_, POLLIN, 0}, {logClosed_ ? -1 : log_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
        bool got = false;
        std::array<char, 16384> buf{};
        if (fds[0].revents & POLLIN) {
            ssize_t n;
            // Reads until the non-blocking master has no more.
            while ((n = ::read(master_, buf.data(), buf.size())) > 0) {
                output_.append(buf.data(), static_cast<std::size_t>(n));
                got = true;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            // The pipe does block, so there is one read per poll; 0 bytes mean its write end is
            // closed.
            const ssize_t n = ::read(log_, buf.data(), buf.size());
            if (n > 0) {
                lines_.append(buf.data(), static_cast<std::size_t>(n));
                got = true;
            } else {
                logClosed_ = true;
            }
        }
        return got;
    }

    int master_ = -1, slave_ = -1, log_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false, logClosed_ = false;
    int status_ = 0;
    termios initial_{};
    std::string output_, lines_;
};

// Compares field by field, leaving out the line speeds.
inline bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace ttytest
