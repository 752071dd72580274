#include "kit/terminal/terminfo.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <utility>

// Only the terminfo part of the library is linked. term.h defines macros
// named like common words: kept to this file.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace kit::terminfo {

namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0'; }

// Where tputs puts the bytes of a sequence it expands.
std::string* tputsTarget = nullptr;

int appendByte(int c) {
    if (tputsTarget != nullptr) tputsTarget->push_back(static_cast<char>(c));
    return c;
}

// Asked once per description: the line's speed takes a call.
bool delaysKnown = false;
bool delaysWanted = false;

// Where a delay "$<...>" lies in value from at on: its start and one past
// its end; npos when there is none.
std::pair<std::size_t, std::size_t> nextDelay(std::string_view value, std::size_t at) {
    for (std::size_t start = value.find("$<", at); start != std::string_view::npos;
         start = value.find("$<", start + 1)) {
        const std::size_t end = value.find('>', start + 2);
        if (end == std::string_view::npos) break;
        const std::string_view inside = value.substr(start + 2, end - start - 2);
        if (!inside.empty() && inside.find_first_not_of("0123456789.*/") == std::string_view::npos)
            return {start, end + 1};
    }
    return {std::string_view::npos, std::string_view::npos};
}

int lineSpeed() {
    termios modes{};
    if (::tcgetattr(STDOUT_FILENO, &modes) != 0) return 0;
    constexpr std::array<std::pair<speed_t, int>, 16> speeds = {{
        {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},
        {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B500000, 500000}, {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000},
    }};
    const speed_t speed = ::cfgetospeed(&modes);
    for (const auto& [code, bits] : speeds)
        if (code == speed) return bits;
    return 0;
}

}  // namespace

std::string load(const std::string& type, int fd) {
    release();
    int error = 0;
    // The size comes from the terminal itself (the backend asks it once):
    // the library need not ask it or the environment.
    use_env(FALSE);
    if (setupterm(type.c_str(), fd, &error) == OK) return {};
    return error == -1 ? "no terminfo database was found" : "no terminfo entry";
}

void release() {
    delaysKnown = false;
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

std::string_view text(const char* cap) {
    if (cur_term == nullptr) return {};
    const char* s = tigetstr(cap);
    return present(s) ? std::string_view(s) : std::string_view{};
}

int number(const char* cap) {
    if (cur_term == nullptr) return -1;
    const int n = tigetnum(cap);
    return n >= 0 ? n : -1;
}

bool flag(const char* cap) { return cur_term != nullptr && tigetflag(cap) > 0; }

std::string expand(std::string_view value, int a, int b) {
    if (value.empty()) return {};
    const std::string copy(value);
    const char* s = tiparm(copy.c_str(), a, b);
    return s != nullptr ? std::string(s) : std::string{};
}

std::string format(const char* cap, int a, int b) { return expand(text(cap), a, b); }

void appendWithDelays(std::string_view value, std::string& out) {
    // Only sequences with delays the terminal wants need tputs; the rest go
    // in as they are, their delays dropped where the terminal has flow
    // control or a fast line.
    if (value.find("$<") == std::string_view::npos) {
        out += value;
        return;
    }
    if (!wantsDelays() && !hasMandatoryDelay(value)) {
        out += withoutDelays(value);
        return;
    }
    const std::string copy(value);
    tputsTarget = &out;
    tputs(copy.c_str(), 1, appendByte);
    tputsTarget = nullptr;
}

std::string withoutDelays(std::string_view value) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const auto [start, end] = nextDelay(value, at);
        if (start == std::string_view::npos) break;
        out.append(value.substr(at, start - at));
        at = end;
    }
    out.append(value.substr(at));
    return out;
}

bool hasMandatoryDelay(std::string_view value) {
    for (std::size_t at = 0;;) {
        const auto [start, end] = nextDelay(value, at);
        if (start == std::string_view::npos) return false;
        if (value.substr(start, end - start).find('/') != std::string_view::npos) return true;
        at = end;
    }
}

bool wantsDelays() {
    if (!delaysKnown) {
        const int slowest = number("pb");
        delaysWanted = cur_term != nullptr && !flag("xon") && slowest > 0 && lineSpeed() >= slowest;
        delaysKnown = true;
    }
    return delaysWanted;
}

}  // namespace kit::terminfo
