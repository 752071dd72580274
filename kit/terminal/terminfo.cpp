#include "kit/terminal/terminfo.h"

// Only the terminfo part of the library is linked; curses.h declares its
// size variables. term.h defines macros named like common words: kept to
// this file and the frame writer.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace kit::terminfo {

namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0'; }

}  // namespace

std::string load(const std::string& type, int fd) {
    release();
    int error = 0;
    if (setupterm(type.c_str(), fd, &error) == OK) return {};
    return error == -1 ? "no terminfo database was found" : "no terminfo entry";
}

void release() {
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

std::string format(const char* cap, int a, int b) {
    const std::string_view value = text(cap);
    if (value.empty()) return {};
    const std::string copy(value);
    const char* s = tiparm(copy.c_str(), a, b);
    return s != nullptr ? std::string(s) : std::string{};
}

void setSize(int rowCount, int columnCount) {
    LINES = rowCount;
    COLS = columnCount;
}

}  // namespace kit::terminfo
