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
#include "kit/terminal/input_decoder.h"
#include "kit/terminal/terminal_signals.h"
#include "kit/terminal/terminal_type.h"
#include "kit/terminal/vga_colours.h"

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

void writeAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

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

chtype alternateCharacter(cp437::LineGlyph g) {
    using G = cp437::LineGlyph;
    switch (g) {
    case G::HLine: return ACS_HLINE;
    case G::VLine: return ACS_VLINE;
    case G::UpperLeft: return ACS_ULCORNER;
    case G::UpperRight: return ACS_URCORNER;
    case G::LowerLeft: return ACS_LLCORNER;
    case G::LowerRight: return ACS_LRCORNER;
    case G::LeftTee: return ACS_LTEE;
    case G::RightTee: return ACS_RTEE;
    case G::TopTee: return ACS_TTEE;
    case G::BottomTee: return ACS_BTEE;
    case G::Plus: return ACS_PLUS;
    case G::Board: return ACS_CKBOARD;
    case G::Block: return ACS_BLOCK;
    case G::Bullet: return ACS_BULLET;
    case G::Diamond: return ACS_DIAMOND;
    case G::Degree: return ACS_DEGREE;
    case G::PlusMinus: return ACS_PLMINUS;
    case G::LessEqual: return ACS_LEQUAL;
    case G::GreaterEqual: return ACS_GEQUAL;
    case G::Pi: return ACS_PI;
    case G::Sterling: return ACS_STERLING;
    case G::ArrowUp: return ACS_UARROW;
    case G::ArrowDown: return ACS_DARROW;
    case G::ArrowLeft: return ACS_LARROW;
    case G::ArrowRight: return ACS_RARROW;
    case G::None: break;
    }
    return 0;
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
    bool repaintAll = false;
    bool cursorShown = false;
    int cursorX = -1, cursorY = -1;
    std::array<bool, 257> pairReady{};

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
    void look(std::uint8_t attr, attr_t& a, int& pair);
    void drawCell(int x, int y, Cell c);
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
    pairReady.fill(false);
}

void CursesTerminal::State::look(std::uint8_t attr, attr_t& a, int& pair) {
    a = A_NORMAL;
    pair = 0;
    if (mono) {
        const vga::MonoLook m = vga::monoLook(attr);
        if (m.reverse) a |= A_REVERSE;
        if (m.bold) a |= A_BOLD;
        if (m.underline) a |= A_UNDERLINE;
        return;
    }
    int fg = vga::foreground(attr), bg = vga::background(attr);
    if (colours >= 16) {
        pair = 1 + fg + 16 * bg;
    } else {
        // Eight colours: a bright foreground is the bold dark one, a bright
        // background has to do with the dark form.
        if (fg & 8) a |= A_BOLD;
        fg &= 7;
        bg &= 7;
        pair = 1 + fg + 8 * bg;
    }
    if (!pairReady[static_cast<std::size_t>(pair)]) {
        init_pair(static_cast<short>(pair), static_cast<short>(vga::toAnsi(fg)),
                  static_cast<short>(vga::toAnsi(bg)));
        pairReady[static_cast<std::size_t>(pair)] = true;
    }
}

void CursesTerminal::State::drawCell(int x, int y, Cell c) {
    attr_t a = A_NORMAL;
    int pair = 0;
    look(c.attr, a, pair);
    std::array<wchar_t, 2> text = {L' ', L'\0'};
    if (utf8) {
        const char32_t u = cp437::toUnicode(c.ch);
        if (u != 0) text[0] = static_cast<wchar_t>(u);
    } else {
        const chtype acs = alternateCharacter(cp437::lineGlyph(c.ch));
        if (acs != 0 && (acs & A_ALTCHARSET) != 0) {
            text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
            a |= A_ALTCHARSET;
        } else {
            text[0] = static_cast<wchar_t>(cp437::toAscii(c.ch));
        }
    }
    cchar_t cc{};
    setcchar(&cc, text.data(), a, static_cast<short>(pair), nullptr);
    // Written in place: no cursor movement, no wrap at the last column.
    mvwadd_wchnstr(stdscr, y, x, &cc, 1);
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
    std::fflush(stdout);
    writeAll(mouseTrackingOff);
    mouse = false;
    dragTrackingPending = false;
}

void CursesTerminal::State::forgetScreen() {
    shadowValid = false;
    repaintAll = true;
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
    static const bool localeReady = [] {
        std::setlocale(LC_ALL, "");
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
    curs_set(0);
    leaveok(stdscr, TRUE);
    s.chooseColours();
    s.active = true;
    s.cursorShown = false;
    s.shadowValid = false;
    s.repaintAll = false;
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
    bool changed = full;
    if (full) {
        if (s.repaintAll) clearok(curscr, TRUE);
        s.repaintAll = false;
        werase(stdscr);  // what the buffer does not cover stays blank
        s.shadow.assign(screen.cells.size(), Cell{});
        s.shadowWidth = screen.width;
        s.shadowHeight = screen.height;
        s.shadowValid = true;
    }
    // Cells beyond the terminal's edge are clipped.
    const int w = std::min(screen.width, COLS);
    const int h = std::min(screen.height, LINES);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) +
                                  static_cast<std::size_t>(x);
            const Cell c = screen.cells[i];
            if (!full && s.shadow[i] == c) continue;
            s.drawCell(x, y, c);
            s.shadow[i] = c;
            changed = true;
        }
    }

    const bool wantCursor = screen.cursorVisible && screen.cursorX >= 0 && screen.cursorY >= 0 &&
                            screen.cursorX < COLS && screen.cursorY < LINES;
    const bool showCursor = wantCursor && !s.cursorShown;
    if (!wantCursor && s.cursorShown) {
        curs_set(0);  // hidden before drawing
        s.cursorShown = false;
        changed = true;
    }
    if (wantCursor && (showCursor || screen.cursorX != s.cursorX || screen.cursorY != s.cursorY)) changed = true;
    if (!changed && !s.dragTrackingPending) return;
    leaveok(stdscr, wantCursor ? FALSE : TRUE);
    if (wantCursor) {
        wmove(stdscr, screen.cursorY, screen.cursorX);
        s.cursorX = screen.cursorX;
        s.cursorY = screen.cursorY;
    }
    wrefresh(stdscr);
    if (showCursor) {
        curs_set(1);  // shown once it stands where typing goes
        s.cursorShown = true;
    }
    if (s.dragTrackingPending) {
        writeAll(dragTrackingOn);
        s.dragTrackingPending = false;
    }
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
            wrefresh(stdscr);
            writeAll(dragTrackingOn);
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
    s.cursorShown = false;
    curs_set(0);
    s.forgetScreen();
}

void CursesTerminal::handOverToChild() {
    State& s = *s_;
    if (!s.active) return;
    s.mouseOff();
    curs_set(1);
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
    curs_set(0);
    s.cursorShown = false;
    s.mouseOn();
    // The child may have written anywhere.
    s.forgetScreen();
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
    std::fflush(stdout);
    writeAll(out);
}

std::unique_ptr<Terminal> makeCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace kit
