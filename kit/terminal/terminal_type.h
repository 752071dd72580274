#pragma once
// Whether the terminal named by TERM can be driven at all.
#include <string>

namespace kit {

// One line saying which terminal type cannot be driven and what it lacks
// (no TERM, no terminfo entry, no cursor addressing); empty when it can be,
// and then its terminfo description stays read for the kit (terminfo.h).
std::string whyNotDrivable(int fd);

}  // namespace kit
