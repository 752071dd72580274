/*
 * Checks the terminal type in steps (TERM set, description loaded, not hardcopy, cursor
 * addressable), and the first that fails supplies the reason in the message.
 */
#include "kit/terminal/terminal_type.h"

#include <cstdlib>

#include "kit/terminal/terminfo.h"

namespace kit {

std::string whyNotDrivable(int fd) {
    const char* env = std::getenv("TERM");
    const std::string type = env != nullptr ? env : "";
    std::string lack;
    if (type.empty()) {
        lack = "TERM is not set";
    } else {
        lack = terminfo::load(type, fd);
        if (lack.empty()) {
            if (terminfo::flag("hc")) lack = "it is a hardcopy terminal";
            else if (terminfo::text("cup").empty()) lack = "it has no cursor addressing (terminfo cup)";
            // The load succeeded but the type is refused: the description is dropped here, since
            // start() returns on a failure without releasing it.
            if (!lack.empty()) terminfo::release();
        }
    }
    if (lack.empty()) return {};
    return "cannot drive terminal type \"" + type + "\": " + lack +
           "; set TERM to the terminal's type, such as xterm-256color";
}

}  // namespace kit
