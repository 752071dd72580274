#include "kit/terminal/terminal_type.h"

#include <cstdlib>

// term.h defines macros named like common words: kept to this file.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace kit {

namespace {

bool hasString(const char* cap) {
    const char* s = tigetstr(cap);
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

}  // namespace

std::string whyNotDrivable(int fd) {
    const char* env = std::getenv("TERM");
    const std::string type = env != nullptr ? env : "";
    std::string lack;
    if (type.empty()) {
        lack = "TERM is not set";
    } else {
        int error = 0;
        if (setupterm(type.c_str(), fd, &error) != OK) {
            lack = error == -1 ? "no terminfo database was found" : "no terminfo entry";
        } else {
            if (tigetflag("hc") > 0) lack = "it is a hardcopy terminal";
            else if (!hasString("cup")) lack = "it has no cursor addressing (terminfo cup)";
            del_curterm(cur_term);
        }
    }
    if (lack.empty()) return {};
    return "cannot drive terminal type \"" + type + "\": " + lack +
           "; set TERM to the terminal's type, such as xterm-256color";
}

}  // namespace kit
