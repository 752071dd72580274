#include "kit/terminal/tty_modes.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstddef>

namespace kit::ttymodes {

namespace {

// The kernel's own layout of the modes (<asm/termbits.h>, which cannot be
// included beside <termios.h>): the four flag words, the line discipline
// and its control characters.
constexpr std::size_t kernelControlCharacters = 19;
struct KernelModes {
    tcflag_t iflag, oflag, cflag, lflag;
    cc_t line;
    cc_t cc[kernelControlCharacters];
};
static_assert(sizeof(KernelModes) == 36, "the kernel's struct termios");
// The control characters are numbered as the kernel numbers them.
static_assert(VINTR == 0 && VMIN == 6 && VEOL2 == 16 && NCCS >= kernelControlCharacters);

// A speed the flag word cannot name ("other": the C library keeps it
// beside the flags) needs the library's own call.
constexpr tcflag_t otherSpeed = 0010000;

}  // namespace

bool setAfterOutput(int fd, const termios& modes) {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__))
    if ((modes.c_cflag & CBAUD) == otherSpeed) return ::tcsetattr(fd, TCSADRAIN, &modes) == 0;
    KernelModes k{modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag, modes.c_line, {}};
    std::copy_n(modes.c_cc, kernelControlCharacters, k.cc);
    return ::ioctl(fd, TCSETSW, &k) == 0;
#else
    return ::tcsetattr(fd, TCSADRAIN, &modes) == 0;
#endif
}

}  // namespace kit::ttymodes
