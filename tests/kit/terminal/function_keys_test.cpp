// Every function key, F1 to F12, alone and with Shift, Ctrl and Alt, as a
// terminal sends it, arrives as the PC's key code for it: the BIOS scan
// codes written out here, so that no shared formula can hide a wrong one.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "kit/terminal/keys.h"
#include "tests/kit/terminal/tty_child.h"

namespace {

using ttytest::ChildSettings;
using ttytest::TtyChild;

// BIOS scan codes of F1..F12: alone, with Shift, with Ctrl, with Alt.
constexpr int plainScan[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
constexpr int shiftScan[12] = {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88};
constexpr int ctrlScan[12] = {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A};
constexpr int altScan[12] = {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C};

struct Modifier {
    const char* name;
    int xtermParameter;  // 1: none
    const int* scans;
};

constexpr Modifier modifiers[] = {
    {"", 1, plainScan}, {"Shift+", 2, shiftScan}, {"Ctrl+", 5, ctrlScan}, {"Alt+", 3, altScan}};

// xterm: F1-F4 as SS3 P-S (CSI 1;m P-S modified), F5-F12 as CSI n ~.
std::string xtermBytes(int n, int parameter) {
    constexpr int tildeNumbers[12] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
    if (n <= 4) {
        const char final = static_cast<char>('P' + n - 1);
        return parameter == 1 ? std::string("\x1bO") + final : "\x1b[1;" + std::to_string(parameter) + final;
    }
    const std::string number = std::to_string(tildeNumbers[n - 1]);
    return parameter == 1 ? "\x1b[" + number + "~" : "\x1b[" + number + ";" + std::to_string(parameter) + "~";
}

// The Linux console: F1-F5 as CSI [ A-E, F6-F12 as xterm's.
std::string linuxBytes(int n) {
    if (n <= 5) return std::string("\x1b[[") + static_cast<char>('A' + n - 1);
    return xtermBytes(n, 1);
}

struct KeySent {
    std::string name;
    std::string bytes;
    int key;
};

std::vector<KeySent> xtermKeys() {
    std::vector<KeySent> sent;
    for (const Modifier& m : modifiers)
        for (int n = 1; n <= 12; ++n)
            sent.push_back({std::string(m.name) + "F" + std::to_string(n), xtermBytes(n, m.xtermParameter),
                            keys::extended(m.scans[n - 1])});
    return sent;
}

std::vector<KeySent> linuxKeys() {
    std::vector<KeySent> sent;
    for (int n = 1; n <= 12; ++n) sent.push_back({"F" + std::to_string(n), linuxBytes(n), keys::extended(plainScan[n - 1])});
    return sent;
}

struct TerminalCase {
    const char* term;
    std::vector<KeySent> (*keysSent)();
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.term; }

class FunctionKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(FunctionKeys, ArriveAsThePcsKeyCodes) {
    ChildSettings settings;
    settings.env = {{"TERM", GetParam().term}, {"LC_ALL", "C.UTF-8"}};
    TtyChild child(settings, ttytest::echoEvents);
    ASSERT_TRUE(child.running());
    ASSERT_EQ(child.line(), "ready 80 25");
    for (const KeySent& k : GetParam().keysSent()) {
        child.send(k.bytes);
        EXPECT_EQ(child.line(), "key " + std::to_string(k.key)) << k.name << " " << testing::PrintToString(k.bytes);
    }
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
    EXPECT_EQ(child.line(), "stopped");
    ASSERT_TRUE(child.waitExit());
}

INSTANTIATE_TEST_SUITE_P(Terminals, FunctionKeys,
                         ::testing::Values(TerminalCase{"xterm-256color", xtermKeys}, TerminalCase{"linux", linuxKeys}),
                         [](const auto& p) { return std::string(p.param.term) == "linux" ? "Linux" : "Xterm"; });

}  // namespace
