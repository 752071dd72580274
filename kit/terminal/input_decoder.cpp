#include "kit/terminal/input_decoder.h"

#include <array>
#include <climits>
#include <cstdint>

#include "kit/terminal/keys.h"
#include "kit/terminal/terminal_keys.h"

namespace kit::terminput {

namespace {

constexpr char esc = '\x1b';
// Longer parameter strings are no key of any terminal: skipped, not kept.
constexpr std::size_t longestSequence = 64;
constexpr long long doubleClickMs = 400;

struct Mods {
    bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Mods xtermMods(int value) {
    if (value < 2) return {};
    const int bits = value - 1;
    return Mods{(bits & 1) != 0, (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

enum Cursor { NoCursor = -1, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// BIOS scan codes of the cursor block: plain (Shift gives the same), Ctrl, Alt.
struct CursorScans {
    int plain, ctrl, alt;
};
constexpr std::array<CursorScans, 10> cursorScans = {{
    {0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4B, 0x73, 0x9B}, {0x4D, 0x74, 0x9D},
    {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
    {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
}};

int cursorKey(Cursor c, Mods m) {
    const CursorScans& s = cursorScans[static_cast<std::size_t>(c)];
    if (m.alt) return keys::extended(s.alt);
    if (m.ctrl) return keys::extended(s.ctrl);
    return keys::extended(s.plain);
}

// F1..F12 with at most one of Shift, Ctrl, Alt: the PC has no key for more.
int functionKey(int n, Mods m) {
    const int count = int{m.shift} + int{m.alt} + int{m.ctrl};
    if (count == 0) return keys::fKey(n);
    if (count > 1) return 0;
    if (m.shift) return n <= 10 ? keys::shiftF(n) : keys::extended(0x87 + n - 11);
    if (m.ctrl) return n <= 10 ? keys::ctrlF(n) : keys::extended(0x89 + n - 11);
    return n <= 10 ? keys::altF(n) : keys::extended(0x8B + n - 11);
}

// What one sequence names before its modifiers.
struct Named {
    Cursor cursor = NoCursor;
    int fn = 0;          // F1..F12
    int plain = 0;       // a key code as it is (Shift+Tab, keypad characters)
    bool shifted = false;
};

int keyOf(const Named& k, Mods m) {
    if (k.shifted) m.shift = true;
    if (k.cursor != NoCursor) return cursorKey(k.cursor, m);
    if (k.fn != 0) return functionKey(k.fn, m);
    if (k.plain != 0 && m.alt && k.plain < 0x80) return terminalkeys::altOf(static_cast<unsigned>(k.plain));
    return k.plain;
}

// The Alt form of a key read after an extra Esc (rxvt, screen without
// modifier reports); 0 when it would need two modifiers.
int withAlt(int key) {
    for (const CursorScans& s : cursorScans) {
        if (key == keys::extended(s.plain) || key == keys::extended(s.ctrl) || key == keys::extended(s.alt))
            return keys::extended(s.alt);
    }
    for (int n = 1; n <= 12; ++n) {
        if (key == keys::fKey(n) || key == functionKey(n, Mods{false, true, false}))
            return functionKey(n, Mods{false, true, false});
    }
    if (key > 0 && key < 0x80) return terminalkeys::altOf(static_cast<unsigned>(key));
    return 0;
}

// ESC [ n ~ : the VT220 numbering that xterm, rxvt, tmux, screen and the
// Linux console share. 25..34 are the VT220's F13..F20, which rxvt and the
// Linux console send for Shift+F3..F10.
Named tildeKey(int n) {
    Named k;
    switch (n) {
    case 1: case 7: k.cursor = Home; break;   // VT220 Find, rxvt Home
    case 2: k.cursor = Ins; break;
    case 3: k.cursor = Del; break;
    case 4: case 8: k.cursor = End; break;    // VT220 Select, rxvt End
    case 5: k.cursor = PgUp; break;
    case 6: k.cursor = PgDn; break;
    case 11: case 12: case 13: case 14: case 15: k.fn = n - 10; break;
    case 17: case 18: case 19: case 20: case 21: k.fn = n - 11; break;
    case 23: k.fn = 11; break;
    case 24: k.fn = 12; break;
    case 25: case 26: k.fn = n - 22; k.shifted = true; break;
    case 28: case 29: k.fn = n - 23; k.shifted = true; break;
    case 31: case 32: case 33: case 34: k.fn = n - 24; k.shifted = true; break;
    default: break;
    }
    return k;
}

// The final letter of ESC [ ... X and ESC O X.
Named letterKey(char c, bool ss3) {
    Named k;
    switch (c) {
    case 'A': k.cursor = Up; break;
    case 'B': k.cursor = Down; break;
    case 'C': k.cursor = Right; break;
    case 'D': k.cursor = Left; break;
    case 'H': k.cursor = Home; break;
    case 'F': k.cursor = End; break;
    case 'P': k.fn = 1; break;
    case 'Q': k.fn = 2; break;
    case 'R': k.fn = 3; break;
    case 'S': k.fn = 4; break;
    case 'Z': if (!ss3) k.plain = keys::SHIFT_TAB; break;
    // rxvt: Shift+arrows as ESC [ a..d, Ctrl+arrows as ESC O a..d
    case 'a': k.cursor = Up; break;
    case 'b': k.cursor = Down; break;
    case 'c': k.cursor = Right; break;
    case 'd': k.cursor = Left; break;
    default:
        if (!ss3) break;
        // The keypad in application mode.
        if (c == 'M') k.plain = keys::ENTER;
        else if (c == 'X') k.plain = '=';
        else if (c >= 'j' && c <= 'y') k.plain = "*+,-./0123456789"[c - 'j'];
        break;
    }
    return k;
}

Event keyEvent(int key) {
    Event e;
    e.kind = Event::Kind::Key;
    e.key = key;
    return e;
}

Event mouseEvent(Event::Kind kind, int x, int y, int button = 0) {
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    // Wheel buttons 4 and 5 (64 and 65 in the report) are up and down.
    if (kind == Event::Kind::Wheel) e.key = (button & 1) ? 1 : -1;
    return e;
}

// One mouse report: button word as xterm encodes it, 0-based cell.
Event::Kind mouseKind(int button, bool release) {
    // Buttons 4 and 5 turn the wheel; 6 and 7 tilt it sideways, which nothing here scrolls.
    if (button & 64) return release || (button & 2) ? Event::Kind::None : Event::Kind::Wheel;
    const bool left = (button & 3) == 0;
    if (release) return left ? Event::Kind::MouseUp : Event::Kind::None;
    if (button & 32) return left ? Event::Kind::MouseDrag : Event::Kind::None;
    return left ? Event::Kind::MouseDown : Event::Kind::None;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool inRange(char c, int lo, int hi) {
    const int u = static_cast<unsigned char>(c);
    return u >= lo && u <= hi;
}

int saturatedDigit(int value, char digit) {
    const long long v = static_cast<long long>(value < 0 ? 0 : value) * 10 + (digit - '0');
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// A 1-based coordinate of a report as a 0-based cell.
int cellOf(int param) { return param > 1 ? param - 1 : 0; }

struct Parsed {
    enum What { NeedMore, Key, Mouse, Nothing, Broken } what = NeedMore;
    std::size_t length = 0;   // for Broken: where the byte that broke it stands
    Event event;
};

Parsed finish(Parsed::What what, std::size_t length, Event e = {}) { return Parsed{what, length, e}; }

Parsed asKey(int key, std::size_t length) {
    if (key == 0) return finish(Parsed::Nothing, length);
    return finish(Parsed::Key, length, keyEvent(key));
}

// s starts with ESC [ .
Parsed parseCsi(std::string_view s) {
    if (s.size() < 3) return {};
    if (s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (s.size() < 4) return {};
        if (s[3] >= 'A' && s[3] <= 'E') return asKey(keys::fKey(s[3] - 'A' + 1), 4);
        if (inRange(s[3], 0x20, 0x7E)) return finish(Parsed::Nothing, 4);
        return finish(Parsed::Broken, 3);
    }
    if (s[2] == 'M') {  // X10 mouse report: ESC [ M button x y, each plus 32
        if (s.size() < 6) return {};
        const int button = static_cast<unsigned char>(s[3]) - 32;
        const int x = static_cast<unsigned char>(s[4]) - 32, y = static_cast<unsigned char>(s[5]) - 32;
        // X10 tells a release, not which button: any release ends a press.
        const bool release = (button & 3) == 3 && (button & 64) == 0;
        const Event::Kind k = release ? Event::Kind::MouseUp : mouseKind(button, false);
        if (k == Event::Kind::None) return finish(Parsed::Nothing, 6);
        return finish(Parsed::Mouse, 6, mouseEvent(k, cellOf(x), cellOf(y), button));
    }
    std::size_t i = 2;
    char marker = 0;
    if (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?') marker = s[i++];
    std::array<int, 4> params = {-1, -1, -1, -1};
    std::size_t count = 0;
    int current = -1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) current = saturatedDigit(current, c);
        else if (c == ';' || c == ':') {
            if (count < params.size()) params[count] = current;
            ++count;
            current = -1;
        } else if (!inRange(c, 0x30, 0x3F)) {
            break;
        }
    }
    if (i == s.size()) return {};
    if (count < params.size()) params[count] = current;
    ++count;
    char final = s[i];
    bool intermediate = false;
    if (final == '$' && marker == 0) {
        // rxvt's Shift form, ESC [ n $ : taken as the final byte
    } else {
        while (inRange(final, 0x20, 0x2F)) {
            intermediate = true;
            if (++i == s.size()) return {};
            final = s[i];
        }
    }
    if (final != '$' && !inRange(final, 0x40, 0x7E)) return finish(Parsed::Broken, i);
    const std::size_t length = i + 1;

    if (marker == '<' && (final == 'M' || final == 'm') && count >= 3 && !intermediate) {
        const int button = params[0] < 0 ? 0 : params[0];
        const Event::Kind k = mouseKind(button, final == 'm');
        if (k == Event::Kind::None) return finish(Parsed::Nothing, length);
        return finish(Parsed::Mouse, length, mouseEvent(k, cellOf(params[1]), cellOf(params[2]), button));
    }
    if (marker != 0 || intermediate) return finish(Parsed::Nothing, length);

    switch (final) {
    case '~': return asKey(keyOf(tildeKey(params[0]), xtermMods(params[1])), length);
    case '$': return asKey(keyOf(tildeKey(params[0]), Mods{true, false, false}), length);
    case '^': return asKey(keyOf(tildeKey(params[0]), Mods{false, false, true}), length);
    case '@': return asKey(keyOf(tildeKey(params[0]), Mods{true, false, true}), length);
    default: break;
    }
    // Keys carry no number but 1 before their modifier; anything else is a
    // report (a cursor position, say).
    if (params[0] > 1) return finish(Parsed::Nothing, length);
    const Named k = letterKey(final, false);
    Mods m = xtermMods(count >= 2 ? params[1] : -1);
    if (final >= 'a' && final <= 'd') m.shift = true;
    return asKey(keyOf(k, m), length);
}

// s starts with ESC O . Old xterms put a modifier digit before the final.
Parsed parseSs3(std::string_view s) {
    std::size_t i = 2;
    int mod = -1;
    while (i < s.size() && isDigit(s[i])) mod = saturatedDigit(mod, s[i++]);
    if (i == s.size()) return {};
    const char final = s[i];
    if (!inRange(final, 0x40, 0x7E)) return finish(Parsed::Broken, i);
    Mods m = xtermMods(mod);
    if (final >= 'a' && final <= 'd') m.ctrl = true;
    return asKey(keyOf(letterKey(final, true), m), i + 1);
}

Parsed parseSequence(std::string_view s) { return s[1] == '[' ? parseCsi(s) : parseSs3(s); }

bool introducer(char c) { return c == '[' || c == 'O'; }

}  // namespace

void InputDecoder::addSequence(std::string_view bytes, int key) {
    if (bytes.size() < 2 || bytes[0] != esc || key == 0) return;
    sequences_.emplace_back(std::string(bytes), key);
}

bool InputDecoder::sequenceBegun() const {
    if (skipping_) return true;
    if (buffer_.empty()) return false;
    if (buffer_[0] != esc) return true;
    const std::size_t at = buffer_.size() >= 2 && buffer_[1] == esc ? 2 : 1;
    return buffer_.size() > at;
}

void InputDecoder::feed(std::string_view bytes, std::vector<Event>& out) {
    buffer_.append(bytes);
    std::size_t pos = 0;
    while (pos < buffer_.size()) {
        if (skipping_) {
            const char c = buffer_[pos];
            if (inRange(c, 0x20, 0x3F)) {
                ++pos;
                continue;
            }
            skipping_ = false;
            if (inRange(c, 0x40, 0x7E)) ++pos;
            continue;
        }
        const std::size_t used = decodeOne(std::string_view(buffer_).substr(pos), false, out);
        if (used == 0) {
            if (buffer_.size() - pos > longestSequence) {
                skipping_ = true;
                pos = buffer_.size();
            }
            break;
        }
        pos += used;
    }
    buffer_.erase(0, pos);
}

void InputDecoder::flush(std::vector<Event>& out) {
    skipping_ = false;
    std::size_t pos = 0;
    while (pos < buffer_.size()) pos += decodeOne(std::string_view(buffer_).substr(pos), true, out);
    buffer_.clear();
}

std::size_t InputDecoder::decodeOne(std::string_view s, bool final, std::vector<Event>& out) {
    if (s[0] == esc) return escape(s, final, out);
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80 || !utf8_) {
        if (const int k = terminalkeys::fromCharacter(lead, utf8_)) out.push_back(keyEvent(k));
        return 1;
    }
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0) return 1;  // no character starts so
    if (s.size() < length) return final ? 1 : 0;
    char32_t cp = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 1;
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    if (const int k = terminalkeys::fromCharacter(static_cast<unsigned>(cp), true)) out.push_back(keyEvent(k));
    return length;
}

std::size_t InputDecoder::known(std::string_view s, bool final, int& key) const {
    for (const auto& [seq, k] : sequences_) {
        if (s.starts_with(seq)) {
            key = k;
            return seq.size();
        }
    }
    if (!final) {
        for (const auto& entry : sequences_)
            if (entry.first.size() > s.size() && std::string_view(entry.first).starts_with(s)) return 0;
    }
    key = 0;
    return std::string_view::npos;
}

std::size_t InputDecoder::escape(std::string_view s, bool final, std::vector<Event>& out) {
    const auto emit = [&out](int key) {
        if (key != 0) out.push_back(keyEvent(key));
    };
    if (s.size() == 1) {
        if (!final) return 0;
        emit(keys::ESC);
        return 1;
    }
    const char second = s[1];
    // ESC ESC: an Esc, or Alt with a key sequence after it.
    const bool altPrefix = second == esc;
    const std::string_view seq = altPrefix ? s.substr(1) : s;
    if (altPrefix && seq.size() == 1) {
        if (!final) return 0;
        emit(keys::ESC);
        return 1;
    }
    const std::size_t offset = altPrefix ? 1 : 0;
    // What the terminal's description lists and the built-in forms do not know.
    int listedKey = 0;
    const std::size_t listed = known(seq, final, listedKey);
    const auto takeListed = [&]() -> std::size_t {
        emit(altPrefix ? withAlt(listedKey) : listedKey);
        return offset + listed;
    };
    if (!introducer(seq[1])) {
        if (listed == 0) return 0;
        if (listed != std::string_view::npos) return takeListed();
        if (altPrefix) {
            emit(keys::ESC);
            return 1;
        }
        const auto c = static_cast<unsigned char>(second);
        if (c >= 0x80) {  // Esc, then a character of its own
            emit(keys::ESC);
            return 1;
        }
        emit(terminalkeys::altOf(c));
        return 2;
    }
    const Parsed p = parseSequence(seq);
    switch (p.what) {
    case Parsed::NeedMore:
        if (!final) return 0;
        if (listed != 0 && listed != std::string_view::npos) return takeListed();
        if (altPrefix) {
            emit(keys::ESC);
            return 1;
        }
        // Cut off: Esc O alone is Alt+O, anything longer is dropped.
        if (seq.size() == 2) emit(terminalkeys::altOf(static_cast<unsigned char>(seq[1])));
        return s.size();
    case Parsed::Key:
        // The terminal's own description wins where it names the very same
        // bytes: vt100's F10 is ESC O x, which is the keypad's 8 elsewhere.
        if (listed == p.length) return takeListed();
        emit(altPrefix ? withAlt(p.event.key) : p.event.key);
        return offset + p.length;
    case Parsed::Mouse:
        // Only a key has an Alt form: an Esc before a report is an Esc.
        if (altPrefix) {
            emit(keys::ESC);
            return 1;
        }
        out.push_back(p.event);
        return p.length;
    case Parsed::Nothing:
    case Parsed::Broken:
        if (listed == 0) return 0;
        if (listed != std::string_view::npos) return takeListed();
        return offset + p.length;
    }
    return 1;
}

std::vector<Event> decodeAll(std::string_view bytes, bool utf8) {
    InputDecoder d(utf8);
    std::vector<Event> out;
    d.feed(bytes, out);
    d.flush(out);
    return out;
}

Event ClickTimer::classify(Event e, long long nowMs) {
    if (e.kind != Event::Kind::MouseDown) return e;
    const bool twice = havePress_ && nowMs - lastPressMs_ <= doubleClickMs && e.x == lastX_ && e.y == lastY_;
    if (twice) {
        e.kind = Event::Kind::MouseDouble;
        havePress_ = false;
    } else {
        havePress_ = true;
        lastPressMs_ = nowMs;
    }
    lastX_ = e.x;
    lastY_ = e.y;
    return e;
}

}  // namespace kit::terminput
