#include "kit/terminal/tty_terminal.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/terminal/keys.h"
#include "kit/terminal/cp437.h"
#include "kit/terminal/frame_writer.h"
#include "kit/terminal/input_decoder.h"
#include "kit/terminal/terminal_charset.h"
#include "kit/terminal/terminal_features.h"
#include "kit/terminal/terminal_keys.h"
#include "kit/terminal/terminal_signals.h"
#include "kit/terminal/terminal_type.h"
#include "kit/terminal/terminfo.h"
#include "kit/terminal/tty_modes.h"
#include "kit/terminal/vga_colours.h"
#include "platform/signal_end.h"

namespace kit {

namespace {

// How long the rest of a key's sequence may take to follow its Esc: a lone
// Esc answers soon for the user, yet a key from a slow link is not cut in
// two. ESCDELAY sets it, in milliseconds, as for curses programs.
constexpr int defaultEscapeDelayMs = 100;
constexpr int longestEscapeDelayMs = 60000;
// Once a sequence has begun (Esc [ or Esc O), its end is waited for longer:
// only a key's own bytes can follow there.
constexpr int begunSequenceDelayMs = 1000;
// Ctrl+C as raw keys deliver it: the interrupt, as SIGINT would be.
constexpr int interruptKey = 0x03;
constexpr std::size_t readChunk = 4096;
void writeAll(std::string_view bytes) { platform::writeFully(STDOUT_FILENO, bytes); }

long long clockMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What our screen is entered with after the switch to it (and, for the whole
// screen, its scroll region), each with what undoes it on leaving, before a
// child and at the end: the pen plain; characters overwrite and the margins
// wrap, as the frames are drawn for, whatever a program before us left set
// (both the terminal's usual state, so nothing to undo); the line-drawing
// set named where it has to be before it can be switched to (VT100, the
// console, screen, tmux); the keypad's application sequences; all eight bits
// of a key, for 8-bit meta.
struct ScreenMode {
    const char* on;
    const char* off;  // nullptr: "on" is the terminal's usual state
};
constexpr std::array<ScreenMode, 6> screenSetUp = {{
    {"sgr0", nullptr}, {"rmir", nullptr}, {"smam", nullptr}, {"enacs", nullptr}, {"smkx", "rmkx"}, {"smm", "rmm"},
}};

// Raw input, as a full-screen program wants it: every byte as it comes, no
// signals from the keyboard, no echo, no translation of line ends either
// way, all eight bits; output still processed, so the library's sequences
// work.
termios programModesFrom(const termios& user) {
    termios m = user;
    m.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    m.c_lflag |= NOFLSH;  // an interrupt key from a child leaves typed-ahead input
    m.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
    m.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    m.c_cflag = (m.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
    m.c_cc[VMIN] = 1;
    m.c_cc[VTIME] = 0;
    return m;
}

// The size from the terminal itself (ws, when it could be asked), else from
// the environment, else from the description, else the PC's screen.
std::pair<int, int> measuredSize(const winsize* ws) {
    int rows = 0, cols = 0;
    if (ws != nullptr) {
        rows = ws->ws_row;
        cols = ws->ws_col;
    }
    const auto fromEnv = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr ? std::atoi(v) : 0;
    };
    if (rows <= 0) rows = fromEnv("LINES");
    if (cols <= 0) cols = fromEnv("COLUMNS");
    if (rows <= 0) rows = terminfo::number("lines");
    if (cols <= 0) cols = terminfo::number("cols");
    return {rows > 0 ? rows : 25, cols > 0 ? cols : 80};
}

bool terminalCanResize() {
    const char* term = std::getenv("TERM");
    return term != nullptr && features::canResize(term);
}

bool noColourWanted() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

// ESCDELAY as curses reads it: milliseconds, digits only; else our own.
int escapeDelayFromEnvironment() {
    const char* v = std::getenv("ESCDELAY");
    if (v == nullptr || *v == '\0') return defaultEscapeDelayMs;
    long ms = 0;
    for (const char* c = v; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return defaultEscapeDelayMs;
        ms = std::min<long>(ms * 10 + (*c - '0'), longestEscapeDelayMs);
    }
    return static_cast<int>(ms);
}

// What undoes the screen's modes, the keypad's first, as the terminal's
// description has it.
std::string screenModesOff(bool withDelays) {
    std::string out;
    for (auto mode = screenSetUp.rbegin(); mode != screenSetUp.rend(); ++mode) {
        if (mode->off == nullptr) continue;
        const std::string_view value = terminfo::text(mode->off);
        if (withDelays) terminfo::appendWithDelays(value, out);
        else out += terminfo::withoutDelays(value);
    }
    return out;
}

// A descriptor owned alone.
class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace

struct TtyTerminal::State {
    bool active = false;      // the kit holds the terminal
    bool utf8 = false;
    bool mono = false;
    int colours = 16;
    termios savedModes{};     // the user's
    termios programModes{};   // ours
    int rows = 25, cols = 80;

    // What the terminal shows, as far as present() wrote it.
    std::vector<Cell> shadow;
    int shadowWidth = 0, shadowHeight = 0;
    bool shadowValid = false;
    bool cursorShown = false;
    bool cursorKnown = false;  // false: whether the terminal shows it is not known
    FrameWriter out;

    bool mouse = false;
    bool dragTrackingPending = false;
    terminput::InputDecoder decoder;
    terminput::ClickTimer clicks;
    long long escapeDeadline = 0;   // when a pending Esc counts as complete
    int escapeDelayMs = defaultEscapeDelayMs;
    // Readable on a signal for us or on input, while our own writer runs.
    OwnedDescriptor childWake;
    bool hungUp = false;
    std::deque<Event> pending;

    std::string failure;      // why start() could not take the terminal
    int originalLines = 0;    // 0 while the number of lines was never switched
    int requestedLines = 0;

    void chooseColours();
    // The pen back to plain and the cursor shown, before the user or a
    // child has the terminal.
    void handBack();
    // Our screen and the keypad's application mode, and the way back out.
    void enterScreen();
    void leaveScreen();
    void screenModesOn() {
        for (const ScreenMode& mode : screenSetUp) out.put(terminfo::text(mode.on));
    }
    void screenModesOff() { out.putRaw(kit::screenModesOff(true)); }
    void setModes(const termios& modes) { ttymodes::setAfterOutput(STDIN_FILENO, modes); }
    void mouseOn();
    void mouseOff();
    void forgetScreen();
    void followTerminalSize();
    void readInput();
    // The start of a sequence from before a child ran: the child had the rest.
    void dropPartialInput() {
        std::vector<Event> stale;
        decoder.flush(stale);
    }
    void take(std::vector<Event>& events);
};

void TtyTerminal::State::chooseColours() {
    const int count = terminfo::number("colors");
    const int pairs = terminfo::number("pairs");
    const bool settable = (!terminfo::text("setaf").empty() && !terminfo::text("setab").empty()) ||
                          (!terminfo::text("setf").empty() && !terminfo::text("setb").empty());
    mono = count < 8 || pairs < 0 || !settable || noColourWanted();
    colours = (count >= 16 && pairs > 256) ? 16 : 8;
}

void TtyTerminal::State::enterScreen() {
    out.put(terminfo::text("smcup"));
    // The whole screen scrolls, whatever a program before us left set.
    out.put(terminfo::format("csr", 0, rows - 1));
    screenModesOn();
}

void TtyTerminal::State::leaveScreen() {
    // The user's prompt goes to the last line, where a terminal without a
    // screen of its own for us leaves it.
    out.put(terminfo::format("cup", rows - 1, 0));
    screenModesOff();
    out.put(terminfo::text("rmcup"));
    out.flush();
}

void TtyTerminal::State::handBack() {
    out.forget();
    out.penPlain();
    out.showCursor(true);
    out.flush();
    cursorShown = true;
    cursorKnown = true;
}

void TtyTerminal::State::mouseOn() {
    // Only where the terminal's description says it reports the mouse.
    if (terminfo::text("kmous").empty()) return;
    mouse = true;
    // With the next frame, once the screen around it is set up.
    dragTrackingPending = true;
}

void TtyTerminal::State::mouseOff() {
    if (!mouse) return;
    out.flush();
    std::fflush(stdout);
    writeAll(features::mouseTrackingOff);
    mouse = false;
    dragTrackingPending = false;
}

void TtyTerminal::State::forgetScreen() {
    shadowValid = false;
    out.forget();
}

void TtyTerminal::State::followTerminalSize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
        out.setSize(rows, cols);
    }
    forgetScreen();
}

void TtyTerminal::State::take(std::vector<Event>& events) {
    const long long now = clockMs();
    for (const Event& e : events) {
        // Our modes keep the keyboard from sending signals (Ctrl+\ and Ctrl+Z
        // are keys here); Ctrl+C still asks the run to end as SIGINT does,
        // after what was typed before it, and with a child of ours running.
        if (e.kind == Event::Kind::Key && e.key == interruptKey) {
            termsignals::requestQuit();
            continue;
        }
        pending.push_back(clicks.classify(e, now));
    }
    events.clear();
}

void TtyTerminal::State::readInput() {
    std::array<char, readChunk> bytes{};
    const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        hungUp = true;  // the terminal went away
        return;
    }
    if (n < 0) return;
    std::vector<Event> events;
    decoder.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)), events);
    take(events);
    if (decoder.waiting())
        escapeDeadline = clockMs() + (decoder.sequenceBegun() ? std::max(escapeDelayMs, begunSequenceDelayMs)
                                                              : escapeDelayMs);
}

// ---------------------------------------------------------------------------

TtyTerminal::TtyTerminal() : s_(std::make_unique<State>()) {}

TtyTerminal::~TtyTerminal() { stop(); }

bool TtyTerminal::start() {
    State& s = *s_;
    if (s.active) return true;
    s.failure.clear();
    // The user's modes, read once: a standard input they cannot be read
    // from is no terminal.
    const bool inputIsTerminal = ::tcgetattr(STDIN_FILENO, &s.savedModes) == 0;
    // The signals first (the faults' handlers, the others held back), so
    // that a resize after the size is asked below is seen; what a crash
    // writes follows once the terminal's description is read.
    if (!termsignals::install({}, s.savedModes)) return false;
    // Only a terminal has a window size: asking it tells that and the size.
    winsize size{};
    const bool outputIsTerminal = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    // Started from a pipe, a file or a job without a terminal, the run would
    // end unseen: it says so instead.
    if (!inputIsTerminal || !outputIsTerminal) {
        s.failure = std::string{"needs a terminal: standard "} + (inputIsTerminal ? "output" : "input") +
                    " is not a terminal; run it in a terminal window or on a console";
        termsignals::uninstall();
        return false;
    }
    s.failure = whyNotDrivable(STDOUT_FILENO);
    if (!s.failure.empty()) {
        termsignals::uninstall();
        return false;
    }
    // Only the character set comes from the environment (UTF-8 or not); the
    // program itself runs in the C locale, where its own code pages are
    // never case-folded by another character set's rules.
    s.utf8 = environmentIsUtf8();

    s.programModes = programModesFrom(s.savedModes);
    // What a crash or a stop writes before the program dies or stops
    // (everything back on), and what a continue writes (our screen again):
    // put together before anything is taken, since the handlers that write
    // them may run no terminal library, their delays dropped.
    std::string restore(features::mouseTrackingOff), resume;
    for (const char* cap : {"sgr0", "cnorm"}) restore += terminfo::withoutDelays(terminfo::text(cap));
    restore += screenModesOff(false);
    restore += terminfo::withoutDelays(terminfo::text("rmcup"));
    resume = terminfo::withoutDelays(terminfo::text("smcup"));
    for (const ScreenMode& mode : screenSetUp) resume += terminfo::withoutDelays(terminfo::text(mode.on));
    if (!terminfo::text("kmous").empty()) resume += features::dragTrackingOn;
    termsignals::setRestoreBytes(restore);
    termsignals::setResume(resume, s.programModes);
    s.setModes(s.programModes);
    // A change of size since is reported as a resize (its signal was held).
    const auto [rows, cols] = measuredSize(&size);
    s.rows = rows;
    s.cols = cols;
    s.out.setSize(rows, cols);
    s.chooseColours();
    // The cursor is hidden by the first frame, and all of this goes out
    // with it, in the same write.
    s.out.load(s.utf8, s.mono, s.colours);
    s.enterScreen();
    s.active = true;
    s.cursorShown = false;
    s.cursorKnown = false;
    s.shadowValid = false;
    s.pending.clear();
    s.hungUp = false;
    s.decoder = terminput::InputDecoder(s.utf8);
    for (const auto& [bytes, key] : terminalkeys::terminfoKeySequences()) s.decoder.addSequence(bytes, key);
    s.originalLines = 0;
    s.requestedLines = 0;
    s.escapeDelayMs = escapeDelayFromEnvironment();
    s.mouseOn();
    return true;
}

std::string TtyTerminal::startFailure() const { return s_->failure; }

void TtyTerminal::stop() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::setLeaving();
    if (s.originalLines != 0 && s.requestedLines != s.originalLines) {
        writeAll(features::resizeRequest(s.originalLines, s.cols));
        s.originalLines = 0;
    }
    s.mouseOff();
    s.handBack();
    s.leaveScreen();
    s.setModes(s.savedModes);
    s.childWake.reset();
    termsignals::uninstall();
    terminfo::release();
    s.active = false;
}

int TtyTerminal::rows() const {
    if (s_->active) return s_->rows;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 25;
}

int TtyTerminal::measuredRows() const {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return rows();
}

int TtyTerminal::columns() const {
    if (s_->active) return s_->cols;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

int TtyTerminal::videoMode() const { return s_->mono ? 7 : 3; }

bool TtyTerminal::hasColour() const { return !s_->mono; }

void TtyTerminal::present(const ScreenBuffer& screen) {
    State& s = *s_;
    if (!s.active) return;
    const bool full = !s.shadowValid || s.shadowWidth != screen.width || s.shadowHeight != screen.height ||
                      s.shadow.size() != screen.cells.size();
    if (full) {
        s.shadow.assign(screen.cells.size(), Cell{});
        s.shadowWidth = screen.width;
        s.shadowHeight = screen.height;
        s.shadowValid = true;
    }
    const bool wantCursor = screen.cursorVisible && screen.cursorX >= 0 && screen.cursorY >= 0 &&
                            screen.cursorX < s.cols && screen.cursorY < s.rows;
    if (!wantCursor && (s.cursorShown || !s.cursorKnown)) {
        s.out.showCursor(false);  // hidden before drawing
        s.cursorShown = false;
        s.cursorKnown = true;
    }
    // Cells beyond the terminal's edge are clipped.
    s.out.frame(s.shadow, screen, std::min(screen.width, s.cols), std::min(screen.height, s.rows), full);
    s.shadow = screen.cells;
    const bool placeCursor = (screen.cursorVisible || screen.cursorPlaced) && screen.cursorX >= 0 &&
                             screen.cursorY >= 0 && screen.cursorX < s.cols && screen.cursorY < s.rows;
    if (placeCursor) s.out.moveTo(screen.cursorX, screen.cursorY);
    if (wantCursor && (!s.cursorShown || !s.cursorKnown)) {
        s.out.showCursor(true);  // shown once it stands on the focus
        s.cursorShown = true;
        s.cursorKnown = true;
    }
    if (s.dragTrackingPending) {
        s.out.putRaw(features::dragTrackingOn);
        s.dragTrackingPending = false;
    }
    s.out.flush();
    // The screen is up: the signals held back until now get their handlers.
    termsignals::completeInstall();
}

void TtyTerminal::invalidate() {
    s_->forgetScreen();
}

Event TtyTerminal::nextEvent(int timeoutMs) {
    State& s = *s_;
    termsignals::completeInstall();
    const long long deadline = timeoutMs < 0 ? -1 : clockMs() + timeoutMs;
    for (;;) {
        if (!s.pending.empty()) {
            const Event e = s.pending.front();
            s.pending.pop_front();
            return e;
        }
        // Without the terminal there is nobody left to ask.
        if (termsignals::quitRequested() || !s.active || s.hungUp) return Event{Event::Kind::Quit};
        if (s.dragTrackingPending) {
            s.out.putRaw(features::dragTrackingOn);
            s.out.flush();
            s.dragTrackingPending = false;
        }
        if (termsignals::takeResize()) {
            s.followTerminalSize();
            return Event{Event::Kind::Resize};
        }
        const long long now = clockMs();
        if (s.decoder.waiting() && now >= s.escapeDeadline) {
            std::vector<Event> events;
            s.decoder.flush(events);
            s.take(events);
            continue;
        }
        long long until = deadline;
        if (s.decoder.waiting() && (until < 0 || s.escapeDeadline < until)) until = s.escapeDeadline;
        const int wait = until < 0 ? -1 : static_cast<int>(std::clamp<long long>(until - now, 0, INT_MAX));
        std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {termsignals::wakeFd(), POLLIN, 0}}};
        const int r = ::poll(fds.data(), fds.size(), wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Event{};
        }
        if (fds[1].revents & POLLIN) termsignals::drainWake();
        if (fds[0].revents & POLLIN) {
            s.readInput();
            continue;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            s.hungUp = true;
            continue;
        }
        if (!s.decoder.waiting() && deadline >= 0 && clockMs() >= deadline) return Event{};
    }
}

long long TtyTerminal::monotonicMs() { return clockMs(); }

TimeOfDay TtyTerminal::timeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

void TtyTerminal::leaveForShell() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::completeInstall();
    s.mouseOff();
    s.handBack();
    s.leaveScreen();  // the user's own screen, normal modes, cursor on
    s.setModes(s.savedModes);
    termsignals::setChildRunning(true);
}

void TtyTerminal::returnFromShell() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::setChildRunning(false);
    s.dropPartialInput();
    s.setModes(s.programModes);
    s.enterScreen();  // back on our screen
    s.mouseOn();
    s.forgetScreen();
    s.out.showCursor(false);
    s.out.flush();
    s.cursorShown = false;
}

void TtyTerminal::handOverToChild() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::completeInstall();
    s.mouseOff();
    s.handBack();
    s.screenModesOff();
    s.out.flush();
    s.setModes(s.savedModes);  // normal modes, our screen stays
    termsignals::setChildRunning(true);
}

void TtyTerminal::takeBackFromChild() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::setChildRunning(false);
    s.dropPartialInput();
    s.setModes(s.programModes);
    s.screenModesOn();  // the child may have left others set, or named other sets
    s.mouseOn();
    // The child may have written anywhere.
    s.forgetScreen();
    s.out.showCursor(false);
    s.out.flush();
    s.cursorShown = false;
}

int TtyTerminal::signalFd() const {
    State& s = *s_;
    if (!s.active) return -1;
    // While our own writer runs the kit reads no keys, yet Ctrl+C has to
    // end the run then too: the descriptor waits for input as well.
    if (s.childWake.get() < 0) {
        s.childWake.reset(::epoll_create1(EPOLL_CLOEXEC));
        bool watching = s.childWake.get() >= 0;
        for (const int fd : {termsignals::wakeFd(), int{STDIN_FILENO}}) {
            epoll_event watched{};
            watched.events = EPOLLIN;
            watched.data.fd = fd;
            watching = watching && ::epoll_ctl(s.childWake.get(), EPOLL_CTL_ADD, fd, &watched) == 0;
        }
        if (!watching) {
            s.childWake.reset();
            return termsignals::wakeFd();
        }
    }
    return s.childWake.get();
}

bool TtyTerminal::endRequested() const { return termsignals::quitRequested(); }

void TtyTerminal::dropTypedAhead() {
    State& s = *s_;
    if (!s.active) return;
    // Read rather than flushed: a Ctrl+C among them still ends the run.
    for (int i = 0; i < 64 && !s.hungUp; ++i) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & POLLIN) == 0) break;
        s.readInput();
    }
    s.dropPartialInput();
    // What the kit had read already: keys and the mouse go, a resize or a
    // request to end stays.
    std::erase_if(s.pending, [](const Event& e) { return e.kind != Event::Kind::Resize && e.kind != Event::Kind::Quit; });
}

void TtyTerminal::setLines(int lines) {
    State& s = *s_;
    if (!s.active || lines <= 0 || !terminalCanResize()) return;
    const int current = s.requestedLines != 0 ? s.requestedLines : s.rows;
    if (lines == current) return;
    if (s.originalLines == 0) s.originalLines = s.rows;
    s.requestedLines = lines;
    s.out.flush();
    writeAll(features::resizeRequest(lines, s.cols));
}

void TtyTerminal::writeRaw(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (ch < 0x80 || !s_->utf8) out += c;
        else out += cp437::utf8(cp437::toUnicode(ch));
    }
    s_->out.flush();
    std::fflush(stdout);
    writeAll(out);
    s_->out.forget();
}

std::unique_ptr<Terminal> makeTtyTerminal() { return std::make_unique<TtyTerminal>(); }

}  // namespace kit
