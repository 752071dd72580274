/*
 * Turns what curses and terminfo report into kit key codes, with 0 meaning that the kit has no
 * such key. Function-key codes and plain characters take separate paths, and characters with the
 * high bit set end in the Alt lookup on terminals without UTF-8. The terminfo listing sends its
 * curses codes through the same function-key mapping, so both agree on every key. It asks curses
 * for the current entry, so curses must have been started first.
 */
#include "kit/terminal/curses_keys.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <ncursesw/curses.h>

#include "kit/keys.h"
#include "kit/terminal/cp437.h"

namespace kit::curseskeys {

namespace {

constexpr std::array<std::pair<int, int>, 19> namedKeys = {{
    {KEY_UP, keys::UP},       {KEY_DOWN, keys::DOWN},    {KEY_LEFT, keys::LEFT},
    {KEY_RIGHT, keys::RIGHT}, {KEY_HOME, keys::HOME},    {KEY_END, keys::END},
    {KEY_PPAGE, keys::PGUP},  {KEY_NPAGE, keys::PGDN},   {KEY_IC, keys::INS},
    {KEY_DC, keys::DEL},      {KEY_BTAB, keys::SHIFT_TAB}, {KEY_ENTER, keys::ENTER},
    {KEY_BACKSPACE, keys::BS},
    // the keypad's corners, where terminfo reports them as such
    {KEY_A1, keys::HOME},     {KEY_A3, keys::PGUP},      {KEY_C1, keys::END},
    {KEY_C3, keys::PGDN},     {KEY_SELECT, keys::END},   {KEY_FIND, keys::HOME},
}};

// xterm's Ctrl+cursor keys arrive as extended terminfo names.
constexpr std::array<std::pair<std::string_view, int>, 6> ctrlCursorKeys = {{
    {"kLFT5", keys::extended(0x73)}, {"kRIT5", keys::extended(0x74)},
    {"kEND5", keys::extended(0x75)}, {"kNXT5", keys::extended(0x76)},
    {"kHOM5", keys::extended(0x77)}, {"kPRV5", keys::extended(0x84)},
}};

// BIOS scan codes of F11 and F12 with Shift, Ctrl and Alt.
constexpr int shiftF11 = 0x87, ctrlF11 = 0x89, altF11 = 0x8B;

// F1..F12 with one modifier: base is the scan code of the modifier's F1,
// the F11 form is base11.
int modifiedF(int n, int (*tenKeys)(int), int base11) {
    // F11 and F12 do not continue the scan codes of the first ten keys, so they count from their
    // own base: Ctrl+F12 is 0x89 + 1 = 0x8A.
    if (n <= 10) return tenKeys(n);
    return keys::extended(base11 + (n - 11));
}

}  // namespace

int fromFunctionKey(int code) {
    for (const auto& [curses, kit] : namedKeys)
        if (curses == code) return kit;
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        const int f = code - KEY_F(0);
        // Each modifier takes a block of twelve codes. KEY_F(52) gives n = 51 % 12 + 1 = 4 and
        // block 51 / 12 = 4, which is Alt+F4.
        const int n = (f - 1) % 12 + 1;
        switch ((f - 1) / 12) {
        case 0: return keys::fKey(n);
        case 1: return modifiedF(n, keys::shiftF, shiftF11);
        case 2: return modifiedF(n, keys::ctrlF, ctrlF11);
        case 4: return modifiedF(n, keys::altF, altF11);
        default: return 0;  // Ctrl+Shift: no such key on the PC
        }
    }
    // Curses hands out codes above KEY_MAX at run time for extended capabilities, so only the name
    // identifies such a key, not its number.
    if (code > KEY_MAX) {
        if (const char* name = keyname(code)) {
            for (const auto& [n, kit] : ctrlCursorKeys)
                if (n == name) return kit;
        }
    }
    return 0;
}

int fromCharacter(unsigned ch, bool utf8) {
    switch (ch) {
    case '\r': case '\n': return keys::ENTER;
    case 127: case 8: return keys::BS;
    default: break;
    }
    // Control characters, Escape among them, pass through unchanged.
    if (ch < 0x80) return static_cast<int>(ch);
    if (utf8) {
        const int code = cp437::fromUnicode(static_cast<char32_t>(ch));
        // Codes below 0x80 are refused along with -1: a typed heart is CP437 code 3 and would
        // otherwise read as Ctrl+C.
        return code >= 0x80 ? code : 0;
    }
    // 8-bit meta: the high bit set on a plain character means Alt.
    if (ch < 0x100) return altOf(ch & 0x7F);
    return 0;
}

int altOf(unsigned ch) {
    if (ch == '-') return keys::ALT_MINUS;
    // Must come before the cast, which would cut a larger value down to some other character.
    if (ch >= 0x80) return 0;
    return keys::altKey(static_cast<char>(ch));
}

std::vector<std::pair<std::string, int>> terminfoKeySequences() {
    static constexpr std::array<std::pair<const char*, int>, 24> named = {{
        {"kcuu1", KEY_UP}, {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT},
        {"khome", KEY_HOME}, {"kend", KEY_END}, {"kpp", KEY_PPAGE}, {"knp", KEY_NPAGE},
        {"kich1", KEY_IC}, {"kdch1", KEY_DC}, {"kcbt", KEY_BTAB}, {"kent", KEY_ENTER},
        {"ka1", KEY_A1}, {"ka3", KEY_A3}, {"kc1", KEY_C1}, {"kc3", KEY_C3},
        {"kslt", KEY_SELECT}, {"kfnd", KEY_FIND},
        {"kLFT5", 0}, {"kRIT5", 0}, {"kEND5", 0}, {"kNXT5", 0}, {"kHOM5", 0}, {"kPRV5", 0},
    }};
    std::vector<std::pair<std::string, int>> found;
    const auto add = [&found](const char* cap, int kitKey) {
        const char* s = tigetstr(cap);
        // tigetstr answers null for a capability the entry lacks and -1 for a name that is no
        // string capability; neither may be read as text.
        if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0' || kitKey == 0) return;
        found.emplace_back(s, kitKey);
    };
    for (const auto& [cap, code] : named) {
        int kitKey = code != 0 ? fromFunctionKey(code) : 0;
        // The entries with code 0 have no fixed curses code and get their kit key here, by name.
        for (const auto& [n, k] : ctrlCursorKeys)
            if (n == cap) kitKey = k;
        add(cap, kitKey);
    }
    // kf37 to kf48, the Ctrl+Shift block, map to 0 and are left out by add.
    for (int n = 1; n <= 60; ++n) {
        const std::string cap = "kf" + std::to_string(n);
        add(cap.c_str(), fromFunctionKey(KEY_F(n)));
    }
    return found;
}

}  // namespace kit::curseskeys
