#include "kit/terminal/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string_view>
#include <vector>

#include <ncursesw/curses.h>

#include "kit/keys.h"
#include "kit/terminal/cp437.h"
#include "kit/terminal/curses_keys.h"
#include "kit/terminal/frame_writer.h"
#include "kit/terminal/input_decoder.h"
#include "kit/terminal/terminal_signals.h"
#include "kit/terminal/terminal_type.h"
#include "kit/terminal/vga_colours.h"
#include "platform/signal_end.h"

namespace kit {

namespace {

// How long the rest of an escape sequence may take to follow its Esc: a
// lone Esc answers at once for the user, yet a sequence is not cut in two.
constexpr int escapeDelayMs = 25;
constexpr std::size_t readChunk = 4096;
// Button-event tracking (presses, releases, and motion only while a button
// is held, which dragging needs) in SGR form, which has no limit of 223
// columns. Never any-motion tracking: a mouse moved over the screen must not
// wake the program.
constexpr std::string_view dragTrackingOn = "\033[?1002h\033[?1006h";
constexpr std::string_view mouseTrackingOff = "\033[?1006l\033[?1002l";

// Terminals that honour the window-resize request; the Linux console and
// plain VT emulations do not.
constexpr std::array<std::string_view, 9> resizableTerminals = {
    "xterm", "tmux", "screen", "vte", "gnome", "konsole", "rxvt", "alacritty", "foot",
};

void writeAll(std::string_view bytes) { platform::writeFully(STDOUT_FILENO, bytes); }

long long clockMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

bool terminalCanResize() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const std::string_view name = term;
    return std::any_of(resizableTerminals.begin(), resizableTerminals.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

bool noColourWanted() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

}  // namespace

struct CursesTerminal::State {
    SCREEN* screen = nullptr;
    bool active = false;      // curses holds the terminal
    bool utf8 = false;
    bool mono = false;
    int colours = 16;
    termios savedModes{};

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
    bool hungUp = false;
    std::deque<Event> pending;

    std::string failure;      // why start() could not take the terminal
    int originalLines = 0;    // 0 while the number of lines was never switched
    int requestedLines = 0;

    void chooseColours();
    // The pen back to plain and the cursor shown, before curses or a
    // child has the terminal.
    void handBack();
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

void CursesTerminal::State::chooseColours() {
    mono = !has_colors() || noColourWanted();
    if (!mono) {
        start_color();
        use_default_colors();
        if (COLORS < 8) mono = true;
        colours = (COLORS >= 16 && COLOR_PAIRS > 256) ? 16 : 8;
    }
}

void CursesTerminal::State::handBack() {
    out.forget();
    out.penPlain();
    out.showCursor(true);
    out.flush();
    cursorShown = true;
    cursorKnown = true;
}

void CursesTerminal::State::mouseOn() {
    // Only where the terminal's description says it reports the mouse.
    if (capability("kmous").empty()) return;
    mouse = true;
    // After curses' first refresh, which sets up the screen around it.
    dragTrackingPending = true;
}

void CursesTerminal::State::mouseOff() {
    if (!mouse) return;
    out.flush();
    std::fflush(stdout);
    writeAll(mouseTrackingOff);
    mouse = false;
    dragTrackingPending = false;
}

void CursesTerminal::State::forgetScreen() {
    shadowValid = false;
    out.forget();
}

void CursesTerminal::State::followTerminalSize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    forgetScreen();
}

void CursesTerminal::State::take(std::vector<Event>& events) {
    const long long now = clockMs();
    for (const Event& e : events) pending.push_back(clicks.classify(e, now));
    events.clear();
}

void CursesTerminal::State::readInput() {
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
    if (decoder.waiting()) escapeDeadline = clockMs() + escapeDelayMs;
}

// ---------------------------------------------------------------------------

CursesTerminal::CursesTerminal() : s_(std::make_unique<State>()) {}

CursesTerminal::~CursesTerminal() { stop(); }

bool CursesTerminal::start() {
    State& s = *s_;
    if (s.active) return true;
    s.failure.clear();
    // Started from a pipe, a file or a job without a terminal, the run would
    // end unseen: it says so instead.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        s.failure = std::string{"needs a terminal: standard "} + (::isatty(STDIN_FILENO) ? "output" : "input") +
                    " is not a terminal; run it in a terminal window or on a console";
        return false;
    }
    s.failure = whyNotDrivable(STDOUT_FILENO);
    if (!s.failure.empty()) return false;
    // Only the character set comes from the environment (UTF-8 or not);
    // the other categories would be a dozen more files to load at start.
    static const bool localeReady = [] {
        std::setlocale(LC_CTYPE, "");
        return true;
    }();
    (void)localeReady;
    s.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    if (::tcgetattr(STDIN_FILENO, &s.savedModes) != 0) return false;

    // Ours go in before curses starts, so curses leaves these signals to us.
    if (!termsignals::install(mouseTrackingOff, s.savedModes)) return false;
    s.screen = newterm(nullptr, stdout, stdin);
    if (s.screen == nullptr) {
        termsignals::uninstall();
        ::tcsetattr(STDIN_FILENO, TCSANOW, &s.savedModes);
        return false;
    }
    set_term(s.screen);
    // What a crash writes before the program dies: everything back on. Known
    // from here on, before the first mode below is set, and put together
    // without taking memory (a failure here would leave the screen taken).
    std::array<char, 512> crashRestore{};
    std::size_t crashRestoreLength = 0;
    const auto addRestore = [&](std::string_view part) {
        const std::size_t n = std::min(part.size(), crashRestore.size() - crashRestoreLength);
        std::memcpy(crashRestore.data() + crashRestoreLength, part.data(), n);
        crashRestoreLength += n;
    };
    addRestore(mouseTrackingOff);
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* value = tigetstr(cap);
        if (value != nullptr && value != reinterpret_cast<const char*>(-1)) addRestore(value);
    }
    termsignals::setRestoreBytes(std::string_view(crashRestore.data(), crashRestoreLength));
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // the keypad sends its application sequences
    meta(stdscr, TRUE);
    // The kit reads the terminal itself: curses must neither wait for nor
    // peek at input while it writes.
    typeahead(-1);
    leaveok(stdscr, TRUE);
    s.chooseColours();
    // The cursor is hidden by the first frame, in the same write.
    s.out.load(s.utf8, s.mono, s.colours);
    // meta() leaves its sequence in curses' own buffer: it goes out with it.
    s.out.put(capability("smm"));
    s.active = true;
    s.cursorShown = false;
    s.cursorKnown = false;
    s.shadowValid = false;
    s.pending.clear();
    s.hungUp = false;
    s.decoder = terminput::InputDecoder(s.utf8);
    for (const auto& [bytes, key] : curseskeys::terminfoKeySequences()) s.decoder.addSequence(bytes, key);
    s.originalLines = 0;
    s.requestedLines = 0;
    s.mouseOn();
    return true;
}

std::string CursesTerminal::startFailure() const { return s_->failure; }

void CursesTerminal::stop() {
    State& s = *s_;
    if (!s.active) return;
    if (s.originalLines != 0 && s.requestedLines != s.originalLines) {
        writeAll("\033[8;" + std::to_string(s.originalLines) + ";" + std::to_string(COLS) + "t");
        s.originalLines = 0;
    }
    s.mouseOff();
    s.handBack();
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &s.savedModes);
    termsignals::uninstall();
    s.active = false;
}

int CursesTerminal::rows() const {
    if (s_->active) return LINES;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 25;
}

int CursesTerminal::measuredRows() const {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return rows();
}

int CursesTerminal::columns() const {
    if (s_->active) return COLS;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

int CursesTerminal::videoMode() const { return s_->mono ? 7 : 3; }

bool CursesTerminal::hasColour() const { return !s_->mono; }

void CursesTerminal::present(const ScreenBuffer& screen) {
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
                            screen.cursorX < COLS && screen.cursorY < LINES;
    if (!wantCursor && (s.cursorShown || !s.cursorKnown)) {
        s.out.showCursor(false);  // hidden before drawing
        s.cursorShown = false;
        s.cursorKnown = true;
    }
    // Cells beyond the terminal's edge are clipped.
    s.out.frame(s.shadow, screen, std::min(screen.width, COLS), std::min(screen.height, LINES), full);
    s.shadow = screen.cells;
    if (wantCursor) {
        s.out.moveTo(screen.cursorX, screen.cursorY);
        if (!s.cursorShown || !s.cursorKnown) {
            s.out.showCursor(true);  // shown once it stands where typing goes
            s.cursorShown = true;
            s.cursorKnown = true;
        }
    }
    if (s.dragTrackingPending) {
        s.out.putRaw(dragTrackingOn);
        s.dragTrackingPending = false;
    }
    s.out.flush();
}

void CursesTerminal::invalidate() {
    s_->forgetScreen();
}

Event CursesTerminal::nextEvent(int timeoutMs) {
    State& s = *s_;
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
            s.out.putRaw(dragTrackingOn);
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

long long CursesTerminal::monotonicMs() { return clockMs(); }

TimeOfDay CursesTerminal::timeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

void CursesTerminal::leaveForShell() {
    State& s = *s_;
    if (!s.active) return;
    s.mouseOff();
    s.handBack();
    def_prog_mode();
    endwin();  // the user's own screen, normal modes, cursor on
    termsignals::setChildRunning(true);
}

void CursesTerminal::returnFromShell() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::setChildRunning(false);
    s.dropPartialInput();
    reset_prog_mode();
    refresh();  // back on our screen
    s.mouseOn();
    s.forgetScreen();
    s.out.showCursor(false);
    s.out.flush();
    s.cursorShown = false;
}

void CursesTerminal::handOverToChild() {
    State& s = *s_;
    if (!s.active) return;
    s.mouseOff();
    s.handBack();
    keypad(stdscr, FALSE);
    def_prog_mode();
    reset_shell_mode();  // normal modes, our screen stays
    termsignals::setChildRunning(true);
}

void CursesTerminal::takeBackFromChild() {
    State& s = *s_;
    if (!s.active) return;
    termsignals::setChildRunning(false);
    s.dropPartialInput();
    reset_prog_mode();
    keypad(stdscr, TRUE);
    s.mouseOn();
    // The child may have written anywhere.
    s.forgetScreen();
    s.out.showCursor(false);
    s.out.flush();
    s.cursorShown = false;
}

int CursesTerminal::signalFd() const { return s_->active ? termsignals::wakeFd() : -1; }

bool CursesTerminal::endRequested() const { return termsignals::quitRequested(); }

void CursesTerminal::dropTypedAhead() {
    State& s = *s_;
    if (!s.active) return;
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    s.dropPartialInput();
    // What the kit had read already: keys and the mouse go, a resize or a
    // request to end stays.
    std::erase_if(s.pending, [](const Event& e) { return e.kind != Event::Kind::Resize && e.kind != Event::Kind::Quit; });
}

void CursesTerminal::setLines(int lines) {
    State& s = *s_;
    if (!s.active || lines <= 0 || !terminalCanResize()) return;
    const int current = s.requestedLines != 0 ? s.requestedLines : LINES;
    if (lines == current) return;
    if (s.originalLines == 0) s.originalLines = LINES;
    s.requestedLines = lines;
    s.out.flush();
    writeAll("\033[8;" + std::to_string(lines) + ";" + std::to_string(COLS) + "t");
}

void CursesTerminal::writeRaw(const std::string& text) {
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

std::unique_ptr<Terminal> makeCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace kit
