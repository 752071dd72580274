// Bytes as terminals of each family send them, decoded to kit key codes and
// mouse events; no escape sequence ever arrives as typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/terminal/keys.h"
#include "kit/terminal/input_decoder.h"

namespace {

using kit::Event;
using kit::terminput::InputDecoder;
using kit::terminput::decodeAll;

constexpr int ext(int scan) { return keys::extended(scan); }

std::vector<int> keysOf(const std::vector<Event>& events) {
    std::vector<int> k;
    for (const Event& e : events) k.push_back(e.kind == Event::Kind::Key ? e.key : -1);
    return k;
}

struct SequenceCase {
    const char* family;
    const char* bytes;
    int key;
};

const SequenceCase sequences[] = {
    // xterm, normal and application cursor mode, with modifiers
    {"xterm", "\x1b[A", keys::UP},            {"xterm", "\x1bOA", keys::UP},
    {"xterm", "\x1b[B", keys::DOWN},          {"xterm", "\x1bOC", keys::RIGHT},
    {"xterm", "\x1b[D", keys::LEFT},          {"xterm", "\x1b[H", keys::HOME},
    {"xterm", "\x1b[F", keys::END},           {"xterm", "\x1bOH", keys::HOME},
    {"xterm", "\x1bOF", keys::END},           {"xterm", "\x1b[2~", keys::INS},
    {"xterm", "\x1b[3~", keys::DEL},          {"xterm", "\x1b[5~", keys::PGUP},
    {"xterm", "\x1b[6~", keys::PGDN},         {"xterm", "\x1bOP", keys::F1},
    {"xterm", "\x1bOQ", keys::F2},            {"xterm", "\x1bOR", keys::fKey(3)},
    {"xterm", "\x1bOS", keys::fKey(4)},       {"xterm", "\x1b[15~", keys::fKey(5)},
    {"xterm", "\x1b[17~", keys::fKey(6)},     {"xterm", "\x1b[21~", keys::F10},
    {"xterm", "\x1b[23~", keys::fKey(11)},    {"xterm", "\x1b[24~", keys::fKey(12)},
    {"xterm", "\x1b[1;2P", keys::shiftF(1)},  {"xterm", "\x1b[1;5S", keys::CTRL_F4},
    {"xterm", "\x1b[1;3S", keys::ALT_F4},     {"xterm", "\x1b[1;9S", keys::ALT_F4},   // Meta
    {"xterm", "\x1b[15;2~", keys::shiftF(5)}, {"xterm", "\x1b[17;3~", keys::ALT_F6},
    {"xterm", "\x1b[21;5~", keys::ctrlF(10)}, {"xterm", "\x1b[23;2~", ext(0x87)},     // Shift+F11
    {"xterm", "\x1b[24;5~", ext(0x8A)},       {"xterm", "\x1b[24;3~", ext(0x8C)},     // Ctrl/Alt+F12
    {"xterm", "\x1b[1;5A", ext(0x8D)},        {"xterm", "\x1b[1;5B", ext(0x91)},      // Ctrl+Up/Down
    {"xterm", "\x1b[1;5D", ext(0x73)},        {"xterm", "\x1b[1;5C", ext(0x74)},      // Ctrl+Left/Right
    {"xterm", "\x1b[1;5H", ext(0x77)},        {"xterm", "\x1b[1;5F", ext(0x75)},      // Ctrl+Home/End
    {"xterm", "\x1b[5;5~", ext(0x84)},        {"xterm", "\x1b[6;5~", ext(0x76)},      // Ctrl+PgUp/PgDn
    {"xterm", "\x1b[1;3A", ext(0x98)},        {"xterm", "\x1b[1;3D", ext(0x9B)},      // Alt+Up/Left
    {"xterm", "\x1b[3;3~", ext(0xA3)},        {"xterm", "\x1b[2;5~", ext(0x92)},      // Alt+Del, Ctrl+Ins
    {"xterm", "\x1b[1;2A", keys::UP},         {"xterm", "\x1b[1;2H", keys::HOME},     // Shift: same key
    {"xterm", "\x1b[Z", keys::SHIFT_TAB},
    {"xterm, old", "\x1bO2P", keys::shiftF(1)}, {"xterm, old", "\x1bO5A", ext(0x8D)},
    // VT220 and the Linux console, tmux and screen: Find/Select as Home/End
    {"vt220", "\x1b[1~", keys::HOME},         {"vt220", "\x1b[4~", keys::END},
    {"tmux", "\x1b[1~", keys::HOME},          {"tmux", "\x1b[4~", keys::END},
    {"screen", "\x1b[1;5D", ext(0x73)},
    {"linux", "\x1b[[A", keys::F1},           {"linux", "\x1b[[B", keys::F2},
    {"linux", "\x1b[[C", keys::fKey(3)},      {"linux", "\x1b[[D", keys::fKey(4)},
    {"linux", "\x1b[[E", keys::fKey(5)},      {"linux", "\x1b[25~", keys::shiftF(3)},
    {"linux", "\x1b[34~", keys::shiftF(10)},  {"linux", "\x1b[28~", keys::shiftF(5)},
    // rxvt: Home and End, the $ (Shift), ^ (Ctrl) and @ (Ctrl+Shift) forms
    {"rxvt", "\x1b[7~", keys::HOME},          {"rxvt", "\x1b[8~", keys::END},
    {"rxvt", "\x1b[11~", keys::F1},           {"rxvt", "\x1b[14~", keys::fKey(4)},
    {"rxvt", "\x1b[11^", keys::ctrlF(1)},     {"rxvt", "\x1b[14^", keys::CTRL_F4},
    {"rxvt", "\x1b[23$", ext(0x87)},          {"rxvt", "\x1b[24^", ext(0x8A)},
    {"rxvt", "\x1b[7^", ext(0x77)},           {"rxvt", "\x1b[8^", ext(0x75)},         // Ctrl+Home/End
    {"rxvt", "\x1b[7$", keys::HOME},          {"rxvt", "\x1b[3$", keys::DEL},
    {"rxvt", "\x1b[5^", ext(0x84)},           {"rxvt", "\x1b[a", keys::UP},           // Shift+Up
    {"rxvt", "\x1bOd", ext(0x73)},            {"rxvt", "\x1bOc", ext(0x74)},          // Ctrl+Left/Right
    {"rxvt", "\x1b\x1b[A", ext(0x98)},        {"rxvt", "\x1b\x1b[7~", ext(0x97)},     // Alt+Up, Alt+Home
    {"rxvt", "\x1b\x1b[14~", keys::ALT_F4},   {"screen", "\x1b\x1bOS", keys::ALT_F4},
    // the keypad in application mode
    {"keypad", "\x1bOM", keys::ENTER},        {"keypad", "\x1bOp", '0'},
    {"keypad", "\x1bOy", '9'},                {"keypad", "\x1bOk", '+'},
    // plain keys and Alt
    {"any", "\x1b", keys::ESC},               {"any", "\x1bx", keys::ALT_X},
    {"any", "\x1bX", keys::ALT_X},            {"any", "\x1b-", keys::ALT_MINUS},
    {"any", "\x1bO", keys::altKey('o')},      {"any", "\r", keys::ENTER},
    {"any", "\x7f", keys::BS},                {"any", "\t", keys::TAB},
    {"any", "\xc3\xa9", 0x82},                // é, as its CP437 code
};

TEST(InputDecoder, EachFamilysSequencesBecomeOneKitKey) {
    for (const SequenceCase& c : sequences)
        EXPECT_EQ(keysOf(decodeAll(c.bytes)), std::vector<int>{c.key})
            << c.family << " " << testing::PrintToString(std::string(c.bytes));
}

// What no PC key matches, and every other complete sequence, is swallowed:
// nothing is typed, and the key after it still arrives.
TEST(InputDecoder, OtherCompleteSequencesAreSwallowedWhole) {
    const char* const swallowed[] = {
        "\x1b[1;6S",            // Ctrl+Shift+F4
        "\x1b[E", "\x1bOE",     // the keypad's middle key
        "\x1b[I", "\x1b[O",     // focus reports
        "\x1b[200~",            // bracketed paste start
        "\x1b[?1;2c",           // a device attributes answer
        "\x1b[>0;276;0c",
        "\x1b[12;40R" "\x1b[99x",
        "\x1b[1 q",             // with an intermediate byte
        "\x1b[99999999999999999999A",
        "\x1b[<66;10;10M",      // the wheel tilted sideways
        "\x1b[<2;10;10M",       // the right button
        "\x1b[[Z",
        "\x1bOZ",
    };
    for (const char* bytes : swallowed) {
        const std::string input = std::string(bytes) + "q";
        EXPECT_EQ(keysOf(decodeAll(input)), std::vector<int>{'q'}) << testing::PrintToString(input);
    }
}

TEST(InputDecoder, AnEscJustBeforeAMouseReportIsStillAnEsc) {
    const std::vector<Event> out = decodeAll("\x1b\x1b[<0;5;3M");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Event::Kind::Key);
    EXPECT_EQ(out[0].key, keys::ESC);
    EXPECT_EQ(out[1].kind, Event::Kind::MouseDown);
}

TEST(InputDecoder, ASequenceCutByAnotherByteLeavesThatByte) {
    EXPECT_EQ(keysOf(decodeAll("\x1b[1;\r")), std::vector<int>{keys::ENTER});
    EXPECT_EQ(keysOf(decodeAll("\x1b[1\x1b[A")), std::vector<int>{keys::UP});
    EXPECT_EQ(keysOf(decodeAll("\x1bO\t")), std::vector<int>{keys::TAB});
    EXPECT_EQ(keysOf(decodeAll("\x1b\x1b")), (std::vector<int>{keys::ESC, keys::ESC}));
    EXPECT_EQ(keysOf(decodeAll("\x1b[")), std::vector<int>{});
    EXPECT_EQ(keysOf(decodeAll("\x1b[1;5")), std::vector<int>{});
}

// tmux with TERM=xterm-256color: what its entry does not list must not be typed.
TEST(InputDecoder, HomeAndEndInsideTmuxAreNotTypedIntoAnEditBox) {
    EXPECT_EQ(keysOf(decodeAll("a\x1b[1~b\x1b[4~c")), (std::vector<int>{'a', keys::HOME, 'b', keys::END, 'c'}));
}

TEST(InputDecoder, ASequenceSplitAcrossReadsWaitsForItsRest) {
    InputDecoder d;
    std::vector<Event> out;
    for (char c : std::string("\x1b[15;5~")) {
        d.feed(std::string(1, c), out);
        if (out.empty()) {
            EXPECT_TRUE(d.waiting());
        }
    }
    EXPECT_EQ(keysOf(out), std::vector<int>{keys::ctrlF(5)});
    EXPECT_FALSE(d.waiting());
    // A lone Esc waits until the caller says the delay is over.
    d.feed("\x1b", out);
    EXPECT_TRUE(d.waiting());
    d.flush(out);
    EXPECT_EQ(keysOf(out), (std::vector<int>{keys::ctrlF(5), keys::ESC}));
}

// Only a lone Esc (or Esc Esc) may still be the Esc key: everything else
// that waits is a sequence begun, which is given longer for its end.
TEST(InputDecoder, TellsABegunSequenceFromALoneEsc) {
    struct Case {
        const char* bytes;
        bool begun;
    };
    for (const Case& c : {Case{"\x1b", false}, Case{"\x1b\x1b", false}, Case{"\x1b[", true}, Case{"\x1bO", true},
                          Case{"\x1b[1;", true}, Case{"\x1b\x1b[", true}, Case{"\xc3", true}}) {
        InputDecoder d;
        std::vector<Event> out;
        d.feed(c.bytes, out);
        EXPECT_TRUE(d.waiting()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.sequenceBegun(), c.begun) << testing::PrintToString(c.bytes);
    }
}

TEST(InputDecoder, AnOverlongParameterStringIsSkippedWithoutBeingKept) {
    InputDecoder d;
    std::vector<Event> out;
    d.feed("\x1b[", out);
    for (int i = 0; i < 1000; ++i) d.feed("12345678;", out);
    d.feed("Ax", out);
    EXPECT_EQ(keysOf(out), std::vector<int>{'x'});
    EXPECT_FALSE(d.waiting());
}

// Cut off inside its overlong parameters, the sequence still waits only the
// escape delay: the key typed after that is the key, not its final byte.
TEST(InputDecoder, AnOverlongSequenceCutOffLeavesTheNextKeyAlone) {
    InputDecoder d;
    std::vector<Event> out;
    d.feed("\x1b[" + std::string(100, '1'), out);
    EXPECT_TRUE(d.waiting());
    d.flush(out);
    d.feed("x", out);
    EXPECT_EQ(keysOf(out), std::vector<int>{'x'});
}

TEST(InputDecoder, SequencesFromTheTerminalsDescriptionAreKnownToo) {
    InputDecoder d;
    d.addSequence("\x1b[[5~", keys::fKey(7));   // not a form any family uses
    std::vector<Event> out;
    d.feed("\x1b[[5~z", out);
    d.flush(out);
    EXPECT_EQ(keysOf(out), (std::vector<int>{keys::fKey(7), 'z'}));
}

TEST(InputDecoder, TheDescriptionWinsOverABuiltInFormOfTheSameBytes) {
    // vt100: F10 is ESC O x, which is the application keypad's 8 elsewhere.
    InputDecoder described;
    described.addSequence("\x1bOx", keys::F10);
    std::vector<Event> out;
    described.feed("\x1bOx\x1bOy", out);
    described.flush(out);
    EXPECT_EQ(keysOf(out), (std::vector<int>{keys::F10, '9'}));
    InputDecoder plain;
    std::vector<Event> keypad;
    plain.feed("\x1bOx", keypad);
    plain.flush(keypad);
    EXPECT_EQ(keysOf(keypad), std::vector<int>{'8'});
}

struct MouseCase {
    const char* bytes;
    Event::Kind kind;
    int x, y;
};

const MouseCase mice[] = {
    {"\x1b[<0;5;3M", Event::Kind::MouseDown, 4, 2},
    {"\x1b[<0;5;3m", Event::Kind::MouseUp, 4, 2},
    {"\x1b[<32;12;4M", Event::Kind::MouseDrag, 11, 3},
    {"\x1b[<16;1;1M", Event::Kind::MouseDown, 0, 0},          // with Ctrl
    {"\x1b[<32;1000000;1000000M", Event::Kind::MouseDrag, 999999, 999999},
    {"\x1b[<0;2147483648;99999999999M", Event::Kind::MouseDown, 2147483646, 2147483646},
    {"\x1b[<0;0;0M", Event::Kind::MouseDown, 0, 0},
    {"\x1b[M !!", Event::Kind::MouseDown, 0, 0},               // X10
    {"\x1b[M#++", Event::Kind::MouseUp, 10, 10},
    {"\x1b[M@+,", Event::Kind::MouseDrag, 10, 11},
};

TEST(InputDecoder, MouseReportsBecomePressesReleasesAndDrags) {
    for (const MouseCase& c : mice) {
        const std::vector<Event> out = decodeAll(c.bytes);
        ASSERT_EQ(out.size(), 1u) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].kind, c.kind) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].x, c.x) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].y, c.y) << testing::PrintToString(std::string(c.bytes));
    }
}

// The wheel is buttons 4 and 5: a notch up or down where the pointer is;
// its release, which some terminals send, is no event.
TEST(InputDecoder, WheelReportsBecomeNotchesAtThePointer) {
    struct WheelCase {
        const char* bytes;
        int notch;
        int x, y;
    };
    const WheelCase wheels[] = {
        {"\x1b[<64;10;5M", -1, 9, 4},
        {"\x1b[<65;10;5M", 1, 9, 4},
        {"\x1b[<80;3;3M", -1, 2, 2},     // with Ctrl
        {"\x1b[M`++", -1, 10, 10},       // X10: 64 + 32
        {"\x1b[Ma++", 1, 10, 10},
    };
    for (const WheelCase& c : wheels) {
        const std::vector<Event> out = decodeAll(c.bytes);
        ASSERT_EQ(out.size(), 1u) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].kind, Event::Kind::Wheel) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].key, c.notch) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out[0].x, c.x);
        EXPECT_EQ(out[0].y, c.y);
    }
    EXPECT_TRUE(decodeAll("\x1b[<64;10;5m").empty());
}

TEST(InputDecoder, WithoutUtf8AHighByteIsAltOfItsLowerHalf) {
    EXPECT_EQ(keysOf(decodeAll("\xe1", false)), std::vector<int>{keys::altKey('a')});
    EXPECT_EQ(keysOf(decodeAll("\xc3\xa9", true)), std::vector<int>{0x82});
    EXPECT_EQ(keysOf(decodeAll("\xc3", true)), std::vector<int>{});      // cut off
    EXPECT_EQ(keysOf(decodeAll("\xed\xa0\x80x", true)), std::vector<int>{'x'});  // a surrogate
}

TEST(ClickTimer, ASecondPressOnTheSameCellSoonAfterIsADoubleClick) {
    kit::terminput::ClickTimer t;
    const auto press = [](int x, int y) { return Event{Event::Kind::MouseDown, 0, x, y}; };
    EXPECT_EQ(t.classify(press(4, 2), 1000).kind, Event::Kind::MouseDown);
    EXPECT_EQ(t.classify(press(4, 2), 1300).kind, Event::Kind::MouseDouble);
    EXPECT_EQ(t.classify(press(4, 2), 1350).kind, Event::Kind::MouseDown);   // a third starts again
    EXPECT_EQ(t.classify(press(5, 2), 1400).kind, Event::Kind::MouseDown);   // another cell
    EXPECT_EQ(t.classify(press(5, 2), 1900).kind, Event::Kind::MouseDown);   // too late
}

}  // namespace
