#include "kit/terminal/keys.h"

#include <array>
#include <utility>

namespace keys {

namespace {

// BIOS scan codes of Alt plus a letter, in alphabetical order.
constexpr std::array<int, 26> altLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
};

// Alt+1..Alt+9 are 0x78..0x80, Alt+0 is 0x81.
constexpr int altDigitScan(char digit) { return digit == '0' ? 0x81 : 0x78 + (digit - '1'); }

}  // namespace

int altKey(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return extended(altLetterScans[static_cast<std::size_t>(c - 'a')]);
    if (c >= '0' && c <= '9') return extended(altDigitScan(c));
    return 0;
}

char altLetter(int key) {
    for (std::size_t i = 0; i < altLetterScans.size(); ++i)
        if (extended(altLetterScans[i]) == key) return static_cast<char>('a' + i);
    for (char d = '0'; d <= '9'; ++d)
        if (extended(altDigitScan(d)) == key) return d;
    return 0;
}

}  // namespace keys
