#pragma once
// Terminal modes put in place with the one call the kernel needs, without
// the C library's reading them back before and after.
#include <termios.h>

namespace kit::ttymodes {

// As tcsetattr(fd, TCSADRAIN, &modes): output drained first. False on error.
bool setAfterOutput(int fd, const termios& modes);

}  // namespace kit::ttymodes
