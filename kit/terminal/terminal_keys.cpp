#include "kit/terminal/terminal_keys.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "kit/terminal/keys.h"
#include "kit/terminal/cp437.h"
#include "kit/terminal/terminfo.h"

namespace kit::terminalkeys {

namespace {

constexpr std::array<std::pair<const char*, int>, 25> namedKeys = {{
    {"kcuu1", keys::UP},    {"kcud1", keys::DOWN},  {"kcub1", keys::LEFT}, {"kcuf1", keys::RIGHT},
    {"khome", keys::HOME},  {"kend", keys::END},    {"kpp", keys::PGUP},   {"knp", keys::PGDN},
    {"kich1", keys::INS},   {"kdch1", keys::DEL},   {"kcbt", keys::SHIFT_TAB},
    {"kent", keys::ENTER},  {"kbs", keys::BS},
    // the keypad's corners, where terminfo reports them as such
    {"ka1", keys::HOME},    {"ka3", keys::PGUP},    {"kc1", keys::END},    {"kc3", keys::PGDN},
    {"kslt", keys::END},    {"kfnd", keys::HOME},
    // xterm's Ctrl+cursor keys, as extended capabilities
    {"kLFT5", keys::extended(0x73)}, {"kRIT5", keys::extended(0x74)}, {"kEND5", keys::extended(0x75)},
    {"kNXT5", keys::extended(0x76)}, {"kHOM5", keys::extended(0x77)}, {"kPRV5", keys::extended(0x84)},
}};

// Function keys past F12 are F1-F12 again with a modifier: Shift, Ctrl,
// Ctrl+Shift, Alt, in that order, as terminfo numbers them.
constexpr int functionKeyCount = 60;
// BIOS scan codes of F11 and F12 with Shift, Ctrl and Alt.
constexpr int shiftF11 = 0x87, ctrlF11 = 0x89, altF11 = 0x8B;

// F1..F12 with one modifier: the F11 form is base11.
int modifiedF(int n, int (*tenKeys)(int), int base11) {
    if (n <= 10) return tenKeys(n);
    return keys::extended(base11 + (n - 11));
}

int fromFunctionKey(int f) {
    const int n = (f - 1) % 12 + 1;
    switch ((f - 1) / 12) {
    case 0: return keys::fKey(n);
    case 1: return modifiedF(n, keys::shiftF, shiftF11);
    case 2: return modifiedF(n, keys::ctrlF, ctrlF11);
    case 4: return modifiedF(n, keys::altF, altF11);
    default: return 0;  // Ctrl+Shift: no such key on the PC
    }
}

}  // namespace

int fromCapability(std::string_view cap) {
    for (const auto& [name, kit] : namedKeys)
        if (cap == name) return kit;
    if (cap.size() > 2 && cap.starts_with("kf")) {
        int f = 0;
        const auto digits = cap.substr(2);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), f);
        if (error == std::errc{} && end == digits.data() + digits.size() && digits[0] != '0' && f >= 1 &&
            f <= functionKeyCount)
            return fromFunctionKey(f);
    }
    return 0;
}

int fromCharacter(unsigned ch, bool utf8) {
    switch (ch) {
    case '\r': case '\n': return keys::ENTER;
    case 127: case 8: return keys::BS;
    default: break;
    }
    if (ch < 0x80) return static_cast<int>(ch);
    if (utf8) {
        const int code = cp437::fromUnicode(static_cast<char32_t>(ch));
        return code >= 0x80 ? code : 0;
    }
    // 8-bit meta: the high bit set on a plain character means Alt.
    if (ch < 0x100) return altOf(ch & 0x7F);
    return 0;
}

int altOf(unsigned ch) {
    if (ch == '-') return keys::ALT_MINUS;
    if (ch >= 0x80) return 0;
    return keys::altKey(static_cast<char>(ch));
}

std::vector<std::pair<std::string, int>> terminfoKeySequences() {
    std::vector<std::pair<std::string, int>> found;
    const auto add = [&found](const char* cap, int kitKey) {
        const std::string_view s = terminfo::text(cap);
        if (!s.empty() && kitKey != 0) found.emplace_back(s, kitKey);
    };
    for (const auto& [cap, key] : namedKeys) {
        // Backspace is told by its byte (fromCharacter), as before.
        if (std::string_view(cap) != "kbs") add(cap, key);
    }
    for (int n = 1; n <= functionKeyCount; ++n) add(("kf" + std::to_string(n)).c_str(), fromFunctionKey(n));
    return found;
}

}  // namespace kit::terminalkeys
