/*
 * Runs a child program on a pseudo-terminal and feeds what it writes to a libvterm screen that
 * tests can query. The constructor starts the child; nothing reads in the background, so output
 * arrives only during calls that read, such as pump and the waits. readSome moves bytes from the
 * master side into the raw log and the emulator, and the emulator's answers go back through
 * flushReplies and writeAll. Screen queries show the state as of the last read, so a test waits
 * first and looks afterwards. The destructor kills a child that is still running.
 */
#include "support/pty/pty_harness.h"

#include "kit/terminal/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <vterm.h>

namespace ptytest {

namespace {

// Uses the monotonic clock so that setting the system time can neither stretch nor cut a deadline.
// 3 s and 250000000 ns give 3250.
long long nowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void appendUtf8(std::string& out, std::uint32_t u) { out += kit::cp437::utf8(static_cast<char32_t>(u)); }

// The default flag is tested first: libvterm keeps it apart from the kind of colour, so a default
// colour would otherwise come out as a palette number or as -2.
int colourIndex(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;
}

// The descriptor turns readable when the child ends, so one poll can wait for output and for the
// end together. On -1, readSome falls back to short steps.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

// Compares field by field, since a memcmp of the whole struct would also take in padding and
// members that are not meant to count.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

std::string describeModes(const termios& t) {
    std::ostringstream s;
    s << std::hex << "iflag=" << t.c_iflag << " oflag=" << t.c_oflag << " cflag=" << t.c_cflag
      << " lflag=" << t.c_lflag << " cc=";
    // The cast prints a number instead of a raw control character; std::hex is still in force, so
    // 127 appears as 7f.
    for (unsigned char c : t.c_cc) s << static_cast<int>(c) << ',';
    return s.str();
}

struct PtySession::Impl {
    PtyOptions options;
    int master = -1;
    int slave = -1;      // kept open: the modes stay readable after the child ends
    int pidFd = -1;
    pid_t child = -1;
    // Set once, by reap. From then on the pid may belong to another process, so kill is called
    // only while this is false.
    bool ended = false;
    int status = 0;
    termios initial{};
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool alt = false;
    bool cursorOn = true;
    int mouse = 0;
    std::string received;
    std::string replies;   // what the emulator answers (mouse reports, queries)

    static int onTermProp(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<Impl*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN: self->alt = val->boolean; break;
        case VTERM_PROP_CURSORVISIBLE: self->cursorOn = val->boolean; break;
        case VTERM_PROP_MOUSE: self->mouse = val->number; break;
        default: break;
        }
        return 1;
    }
    // Only collects. libvterm calls this in the middle of vterm_input_write or a mouse call, and
    // the bytes are written to the child afterwards by flushReplies.
    static void onOutput(const char* s, size_t len, void* user) {
        static_cast<Impl*>(user)->replies.append(s, len);
    }

    bool spawn();
    void reap(bool wait);
    bool readSome(int timeoutMs);
    void writeAll(std::string_view bytes);
    void flushReplies() {
        if (replies.empty()) return;
        std::string r;
        // Emptied before writing because writeAll may feed the emulator again, which can append to
        // replies while the old text is still being sent. Such new answers wait for the next
        // flush.
        r.swap(replies);
        writeAll(r);
    }
};

// Opens the terminal at its final size, notes its modes before the child can change them, forks,
// and then sets up the emulator. Output written before the emulator exists waits in the
// pseudo-terminal.
bool PtySession::Impl::spawn() {
    if (options.argv.empty()) return false;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.columns);
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    ::tcgetattr(slave, &initial);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // Everything the child needs is built before the fork.
    std::vector<char*> argv;
    // The pointers lead into the strings held in options, so those must stay unchanged until the
    // fork.
    for (auto& a : options.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : options.env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* dir = options.cwd.empty() ? nullptr : options.cwd.c_str();

    child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // A signal mask and ignored signals survive execve, so both are reset here; otherwise the
        // child would inherit whatever the test runner had set.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGWINCH})
            ::signal(sig, SIG_DFL);
        ::close(master);
        int s = ::dup(slave);   // the slave fd itself is close-on-exec
        // login_tty starts a new session with this terminal as its controlling one and puts it on
        // descriptors 0, 1 and 2. A failure from here on shows only as exit code 126 or 127: the
        // fork has succeeded, so started() still returns true.
        if (s < 0 || ::login_tty(s) != 0) ::_exit(126);
        if (dir != nullptr && ::chdir(dir) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pidFd = openPidFd(child);

    vt = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Impl::onOutput, this);
    screen = vterm_obtain_screen(vt);
    // Static because libvterm keeps the pointer and does not copy the table. One table serves
    // every session, as the user pointer tells them apart.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = &Impl::onTermProp;
        return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    return true;
}

void PtySession::Impl::reap(bool wait) {
    // A child of -1 must not reach waitpid, which would take it as any child of the test process.
    if (ended || child <= 0) return;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(child, &st, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG the result is 0 while the child still runs, and nothing is changed.
    if (r == child) {
        ended = true;
        status = st;
    }
}

// Does one round of waiting, reading and reaping. True means bytes arrived; false can mean the
// time ran out, the child ended or a signal broke the wait, so callers look at ended as well.
bool PtySession::Impl::readSome(int timeoutMs) {
    if (master < 0) {
        // Hung up: only the end of the child is left to wait for.
        if (!ended) {
            pollfd p{pidFd, POLLIN, 0};
            // Without a pid descriptor the poll below watches nothing and is a plain sleep, cut to
            // 20 ms so that the end of the child is noticed soon.
            const int wait = (pidFd < 0 && (timeoutMs < 0 || timeoutMs > 20)) ? 20 : timeoutMs;
            ::poll(&p, pidFd >= 0 ? 1 : 0, wait);
            reap(false);
        }
        return false;
    }
    std::array<pollfd, 2> fds = {{{master, POLLIN, 0}, {pidFd, POLLIN, 0}}};
    // Once the child has ended its descriptor stays readable and would cut every wait short, so it
    // is left out.
    const nfds_t count = (pidFd >= 0 && !ended) ? 2 : 1;
    // Without a pid descriptor the end of the child is looked at in short
    // steps; once it has ended, only what is still on its way can come.
    int wait = timeoutMs;
    // An endless wait (-1) becomes 50 ms, 1000 becomes 50, and 20 stays 20.
    if (ended) wait = std::min(timeoutMs < 0 ? 50 : timeoutMs, 50);
    else if (pidFd < 0 && (timeoutMs < 0 || timeoutMs > 20)) wait = 20;
    const int r = ::poll(fds.data(), count, wait);
    if (r < 0 && errno != EINTR) return false;
    bool got = false;
    if (r > 0 && (fds[0].revents & POLLIN)) {
        std::array<char, 65536> buf{};
        // The master is non-blocking, so this loop empties it and stops when read has nothing more
        // to give.
        for (;;) {
            const ssize_t n = ::read(master, buf.data(), buf.size());
            if (n <= 0) break;
            received.append(buf.data(), static_cast<std::size_t>(n));
            vterm_input_write(vt, buf.data(), static_cast<std::size_t>(n));
            got = true;
        }
        vterm_screen_flush_damage(screen);
        flushReplies();
    }
    reap(false);
    return got;
}

// Sends all bytes, in pieces if the kernel takes only some: after 4 of 10 the next write starts at
// byte 4. It gives up once 5 seconds have passed since the start, so a child that never reads
// cannot hold the test.
void PtySession::Impl::writeAll(std::string_view bytes) {
    std::size_t done = 0;
    const long long deadline = nowMs() + 5000;
    while (done < bytes.size() && master >= 0) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (nowMs() > deadline) return;
        // The child is not reading: keep its output flowing so it can.
        pollfd p{master, POLLOUT, 0};
        ::poll(&p, 1, 10);
        std::array<char, 65536> buf{};
        // Goes to the log and the emulator just as in readSome, so output read while sending is
        // not lost to the tests.
        const ssize_t got = ::read(master, buf.data(), buf.size());
        if (got > 0) {
            received.append(buf.data(), static_cast<std::size_t>(got));
            vterm_input_write(vt, buf.data(), static_cast<std::size_t>(got));
        }
    }
}

PtySession::PtySession(PtyOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (!impl_->spawn()) {
        if (impl_->child > 0) {
            ::kill(impl_->child, SIGKILL);
            impl_->reap(true);
        }
        // Nothing is thrown on failure. The -1 makes started() false, and the waits and input
        // calls then return at once.
        impl_->child = -1;
    }
}

PtySession::~PtySession() {
    Impl& m = *impl_;
    // SIGKILL cannot be caught, so the blocking wait that follows ends, and it leaves no zombie
    // behind.
    if (m.child > 0 && !m.ended) {
        ::kill(m.child, SIGKILL);
        m.reap(true);
    }
    if (m.pidFd >= 0) ::close(m.pidFd);
    if (m.master >= 0) ::close(m.master);
    if (m.slave >= 0) ::close(m.slave);
    if (m.vt != nullptr) vterm_free(m.vt);
}

bool PtySession::started() const { return impl_->child > 0 && impl_->vt != nullptr; }
pid_t PtySession::pid() const { return impl_->child; }

bool PtySession::pump(int timeoutMs) { return started() && impl_->readSome(timeoutMs); }

// Checks the condition before the first read, so one that already holds costs no wait, and once
// more when the time is up. It sees the screen only between reads: a text drawn and wiped within
// one batch goes unnoticed.
bool PtySession::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    if (!started()) return false;
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        const long long left = deadline - nowMs();
        if (left <= 0) return condition();
        // A false result alone is no reason to stop, since readSome may have waited only a 20 ms
        // step.
        if (!impl_->readSome(static_cast<int>(left)) && impl_->ended) {
            // Whatever the child wrote before it ended has been read.
            while (impl_->readSome(0)) {
            }
            return condition();
        }
    }
}

// The slave side is only polled, never read, because reading it here would take the input away
// from the child.
bool PtySession::waitForInputRead(int timeoutMs) {
    if (!started() || impl_->slave < 0) return false;
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // Polling the terminal first pushes on to it what the kernel still
        // holds back, so no POLLIN means the child has read it all.
        pollfd p{impl_->slave, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) return true;
        if (impl_->ended || nowMs() >= deadline) return false;
        // The child may be held writing: keep its output flowing meanwhile.
        impl_->readSome(static_cast<int>(std::min<long long>(10, deadline - nowMs())));
    }
}

bool PtySession::waitForText(std::string_view text, int timeoutMs) {
    return waitFor([&] { return contains(text); }, timeoutMs);
}

bool PtySession::waitForNoText(std::string_view text, int timeoutMs) {
    return waitFor([&] { return !contains(text); }, timeoutMs);
}

// The size comes from the emulator and is 0 without one, so loops over the rows do nothing in a
// session that did not start.
int PtySession::rows() const {
    int r = 0, c = 0;
    if (impl_->vt) vterm_get_size(impl_->vt, &r, &c);
    return r;
}

int PtySession::columns() const {
    int r = 0, c = 0;
    if (impl_->vt) vterm_get_size(impl_->vt, &r, &c);
    return c;
}

CellLook PtySession::cell(int x, int y) const {
    CellLook look;
    VTermScreenCell c{};
    if (!impl_->screen || !vterm_screen_get_cell(impl_->screen, VTermPos{y, x}, &c)) return look;
    // The loop below stops at once for an empty cell, so the blank has to be set here. The right
    // half of a wide character keeps an empty text.
    if (c.chars[0] == 0) look.text = " ";
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
        if (c.chars[i] != static_cast<std::uint32_t>(-1)) appendUtf8(look.text, c.chars[i]);
    look.bold = c.attrs.bold;
    look.underline = c.attrs.underline != 0;
    look.reverse = c.attrs.reverse;
    look.fg = colourIndex(c.fg, true);
    look.bg = colourIndex(c.bg, false);
    return look;
}

std::string PtySession::row(int y) const {
    std::string out;
    const int w = columns();
    for (int x = 0; x < w; ++x) {
        VTermScreenCell c{};
        if (!vterm_screen_get_cell(impl_->screen, VTermPos{y, x}, &c)) continue;
        if (c.chars[0] == static_cast<std::uint32_t>(-1)) continue;   // right half of a wide character
        if (c.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) appendUtf8(out, c.chars[i]);
    }
    return out;
}

std::string PtySession::screenText() const {
    std::string out;
    for (int y = 0; y < rows(); ++y) {
        if (y) out += '\n';
        out += row(y);
    }
    return out;
}

// Searches row by row, so a text that runs over the end of a row is not found.
bool PtySession::contains(std::string_view text) const {
    for (int y = 0; y < rows(); ++y)
        if (row(y).find(text) != std::string::npos) return true;
    return false;
}

std::pair<int, int> PtySession::find(std::string_view text) const {
    for (int y = 0; y < rows(); ++y) {
        const std::string r = row(y);
        const auto at = r.find(text);
        if (at == std::string::npos) continue;
        // Count characters, not bytes, up to the match.
        int col = 0;
        // Bytes of the form 10xxxxxx continue a character and are skipped. After a box line of
        // three bytes and a blank, a match at byte 4 is in column 2.
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80) ++col;
        return {col, y};
    }
    return {-1, -1};
}

bool PtySession::altScreen() const { return impl_->alt; }
bool PtySession::cursorVisible() const { return impl_->cursorOn; }
int PtySession::mouseMode() const { return impl_->mouse; }

std::pair<int, int> PtySession::cursor() const {
    VTermPos p{0, 0};
    if (impl_->vt) vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &p);
    return {p.col, p.row};
}

// Refers to the live log: later reads add to it and clearOutput empties it, so a test that
// compares before and after needs a copy.
const std::string& PtySession::output() const { return impl_->received; }
void PtySession::clearOutput() { impl_->received.clear(); }

void PtySession::send(std::string_view bytes) {
    if (started()) impl_->writeAll(bytes);
}

// The emulator decides whether this makes a report, by the mouse mode the child has asked for. If
// it makes none, replies stays empty and nothing is sent.
void PtySession::mouseMove(int x, int y) {
    if (!started()) return;
    vterm_mouse_move(impl_->vt, y, x, VTERM_MOD_NONE);
    impl_->flushReplies();
}

void PtySession::mousePress(int x, int y, int button) {
    if (!started()) return;
    // A button call carries no position; libvterm reports it where the mouse last was, so the move
    // has to come first.
    vterm_mouse_move(impl_->vt, y, x, VTERM_MOD_NONE);
    vterm_mouse_button(impl_->vt, button, true, VTERM_MOD_NONE);
    impl_->flushReplies();
}

void PtySession::mouseRelease(int x, int y, int button) {
    if (!started()) return;
    vterm_mouse_move(impl_->vt, y, x, VTERM_MOD_NONE);
    vterm_mouse_button(impl_->vt, button, false, VTERM_MOD_NONE);
    impl_->flushReplies();
}

// Press and release in one write, as a quick click reaches a program: a
// release written apart could arrive after the program has switched the
// mouse off for a child, which a terminal would not send.
void PtySession::click(int x, int y) {
    if (!started()) return;
    vterm_mouse_move(impl_->vt, y, x, VTERM_MOD_NONE);
    vterm_mouse_button(impl_->vt, 1, true, VTERM_MOD_NONE);
    vterm_mouse_button(impl_->vt, 1, false, VTERM_MOD_NONE);
    impl_->flushReplies();
}

void PtySession::resize(int columns, int rows) {
    if (!started()) return;
    // The emulator is resized before the kernel tells the child, so what the child draws in answer
    // meets a screen of the new size.
    vterm_set_size(impl_->vt, rows, columns);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(impl_->master, TIOCSWINSZ, &ws);
}

void PtySession::signal(int sig) {
    if (started() && !impl_->ended) ::kill(impl_->child, sig);
}

void PtySession::hangUp() {
    if (impl_->master >= 0) ::close(impl_->master);
    // With -1 readSome no longer polls the terminal and only waits for the child's end, so
    // waitForExit still works, and a second hangUp does nothing.
    impl_->master = -1;
}

bool PtySession::waitForExit(int timeoutMs) {
    if (!waitFor([&] { return impl_->ended; }, timeoutMs)) return false;
    // The child may have been reaped while the last of what it wrote still
    // waits in the terminal (the kernel hands a pty's bytes on a moment
    // later): read until it has stayed quiet, so the screen is its last one.
    while (impl_->readSome(20)) {
    }
    return true;
}

bool PtySession::exited() const { return impl_->ended; }
// Stays 0 until the child has been reaped, so ask exited() first. The value is not the exit code
// itself: exit code 3 arrives as 768 and needs WEXITSTATUS.
int PtySession::waitStatus() const { return impl_->status; }
termios PtySession::modesAtStart() const { return impl_->initial; }

// Works after the child has ended because the session holds its own slave descriptor. If the
// terminal could not be opened, the result is all zeros.
termios PtySession::modesNow() const {
    termios t{};
    if (impl_->slave >= 0) ::tcgetattr(impl_->slave, &t);
    return t;
}

}  // namespace ptytest
