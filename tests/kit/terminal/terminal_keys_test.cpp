// Terminal keys to kit key codes, Alt letters, VGA colours on terminals.
#include <gtest/gtest.h>

#include "kit/terminal/keys.h"
#include "kit/terminal/terminal_keys.h"
#include "kit/terminal/vga_colours.h"

namespace {

// The letter is kept in lower case because altLetter() must give back exactly this character.
struct AltCase {
    char letter;
    int scan;
};

// The codes follow the keyboard's rows, not the alphabet: q to p run 0x10 to 0x19, a to l 0x1E to
// 0x26, z to m 0x2C to 0x32. Among the digits 0 comes after 9, at 0x81.
const AltCase altCases[] = {
    {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15}, {'u', 0x16},
    {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21},
    {'g', 0x22}, {'h', 0x23}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {'z', 0x2C}, {'x', 0x2D},
    {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31}, {'m', 0x32},
    {'1', 0x78}, {'2', 0x79}, {'5', 0x7C}, {'9', 0x80}, {'0', 0x81},
};

TEST(AltKeys, LettersAndDigitsHaveTheirBiosScanCodes) {
    for (const AltCase& c : altCases) {
        EXPECT_EQ(keys::altKey(c.letter), keys::extended(c.scan)) << c.letter;
        EXPECT_EQ(keys::altLetter(keys::extended(c.scan)), c.letter) << c.letter;
    }
    // Capitals share the code of their small letter, so the way back from ALT_X gives 'x', not
    // 'X'.
    EXPECT_EQ(keys::altKey('X'), keys::ALT_X);
    EXPECT_EQ(keys::altKey('F'), keys::ALT_F);
    EXPECT_EQ(keys::altKey('d'), keys::ALT_D);
    EXPECT_EQ(keys::altKey('h'), keys::ALT_H);
}

// Zero means no match in both directions. The minus is refused here although ALT_MINUS exists:
// altOf() is the call that knows it.
TEST(AltKeys, OtherCharactersAndKeysHaveNone) {
    for (char c : {'-', '.', ' ', '\r', '\x1b', '@'}) EXPECT_EQ(keys::altKey(c), 0) << int(c);
    // The braces around 'x' make it an int, since a braced list in a range for must hold a single
    // type.
    for (int k : {keys::F1, keys::UP, keys::ALT_F4, int{'x'}, 0}) EXPECT_EQ(keys::altLetter(k), 0) << k;
}

struct CapabilityCase {
    const char* cap;
    int kit;
};

// The kf numbers run in blocks of twelve: plain from 1, Shift from 13, Ctrl from 25, Ctrl+Shift
// from 37, Alt from 49. So kf28 is 28 - 24 = 4, Ctrl+F4, and kf52 is 52 - 48 = 4, Alt+F4. Past 60,
// with a leading zero or with a trailing letter, the name gives 0.
const CapabilityCase capabilityKeys[] = {
    {"kcuu1", keys::UP},      {"kcud1", keys::DOWN},     {"kcub1", keys::LEFT},
    {"kcuf1", keys::RIGHT},   {"khome", keys::HOME},     {"kend", keys::END},
    {"kpp", keys::PGUP},      {"knp", keys::PGDN},       {"kich1", keys::INS},
    {"kdch1", keys::DEL},     {"kcbt", keys::SHIFT_TAB}, {"kent", keys::ENTER},
    {"kbs", keys::BS},        {"ka1", keys::HOME},       {"kc3", keys::PGDN},
    {"kLFT5", keys::extended(0x73)}, {"kPRV5", keys::extended(0x84)},  // Ctrl+Left, Ctrl+PgUp
    {"kf1", keys::F1},        {"kf2", keys::F2},         {"kf10", keys::F10},
    {"kf11", keys::extended(0x85)}, {"kf12", keys::extended(0x86)},
    {"kf13", keys::shiftF(1)},      {"kf22", keys::shiftF(10)},
    {"kf24", keys::extended(0x88)},                                   // Shift+F12
    {"kf28", keys::CTRL_F4},        {"kf25", keys::ctrlF(1)},
    {"kf52", keys::ALT_F4},         {"kf54", keys::ALT_F6},
    {"kf49", keys::altF(1)},        {"kf60", keys::extended(0x8C)},   // Alt+F12
    {"kf40", 0},                    // Ctrl+Shift+F4: the PC has no such key
    {"kf61", 0},  {"kf0", 0},  {"kf01", 0},  {"kf", 0},  {"kf5x", 0},
    {"kmous", 0}, {"kprt", 0}, {"cup", 0},   {"", 0},
};

TEST(TerminalKeys, CapabilitiesBecomeKitKeyCodes) {
    for (const CapabilityCase& c : capabilityKeys)
        EXPECT_EQ(kit::terminalkeys::fromCapability(c.cap), c.kit) << c.cap;
}

// With utf8 set, ch is a whole code point; without it, a single byte as received.
struct CharacterCase {
    unsigned ch;
    bool utf8;
    int kit;
};

// In the 8-bit rows the top bit stands for Alt: 0xE1 - 0x80 is 0x61, 'a', and 0xAD - 0x80 is 0x2D,
// '-'.
const CharacterCase characters[] = {
    {'a', true, 'a'},     {'Z', true, 'Z'},     {'\r', true, keys::ENTER}, {'\n', true, keys::ENTER},
    {127, true, keys::BS}, {8, true, keys::BS}, {'\t', true, keys::TAB},   {27, true, keys::ESC},
    {1, true, 1},          // Ctrl+A
    {0xE9, true, 0x82},    // é typed on a UTF-8 terminal is its CP437 code
    {0x2591, true, 0xB0},  {0x20AC, true, 0},   // no euro sign in CP437
    {0xE1, false, keys::altKey('a')},           // 8-bit meta
    {0xAD, false, keys::ALT_MINUS},
};

TEST(TerminalKeys, CharactersBecomeKeyCodes) {
    for (const CharacterCase& c : characters)
        EXPECT_EQ(kit::terminalkeys::fromCharacter(c.ch, c.utf8), c.kit) << std::hex << c.ch;
}

TEST(TerminalKeys, EscapeBeforeACharacterIsAlt) {
    EXPECT_EQ(kit::terminalkeys::altOf('x'), keys::ALT_X);
    EXPECT_EQ(kit::terminalkeys::altOf('X'), keys::ALT_X);
    EXPECT_EQ(kit::terminalkeys::altOf('-'), keys::ALT_MINUS);
    EXPECT_EQ(kit::terminalkeys::altOf('.'), 0);
}

// VGA keeps blue in bit 0 and red in bit 2, ANSI the reverse, so those two bits trade places while
// green and the bright bit stay: 3 (011) becomes 6 (110), and 9 (1001) becomes 12 (1100).
TEST(VgaColours, VgaNumbersBecomeAnsiNumbers) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(kit::vga::toAnsi(c), expected[c]) << c;
}

struct MonoCase {
    std::uint8_t attr;
    kit::vga::MonoLook look;
};

// The high digit is the background, the low one the foreground. Dark on light sets the first flag,
// a bright foreground on a dark ground the second, underline the third; no row sets two.
const MonoCase monoCases[] = {
    {0x07, {false, false, false}},  // light grey on black
    {0x70, {true, false, false}},   // black on light grey
    {0x0F, {false, true, false}},   // white on black
    {0x1F, {false, true, false}},   // white on blue: the light one is in front
    {0x71, {true, false, false}},   // blue on grey
    {0x01, {false, false, true}},   // the monochrome adapter's underline
    {0x4E, {false, true, false}},   // yellow on red
    {0xF0, {true, false, false}},   // black on white
};

TEST(VgaColours, MonochromeKeepsLightOnDarkApart) {
    // The cast prints a failing attribute as a number, where a uint8_t would come out as a
    // character.
    for (const MonoCase& c : monoCases) EXPECT_EQ(kit::vga::monoLook(c.attr), c.look) << std::hex << int(c.attr);
}

}  // namespace
