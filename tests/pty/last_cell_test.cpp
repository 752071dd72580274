// On a terminal that wraps at its margin without the VT100's deferred wrap
// and cannot switch wrapping off (ansi), writing the screen's last cell
// would scroll it: the program still draws that cell, by inserting the one
// before it, and never prints into the last cell itself.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty/program_run.h"

namespace termtest {
namespace {

// Where such a terminal's cursor goes with what the program writes for it
// (cursor moves, erasures, pen changes, characters); whether a character was
// ever printed into the last cell, which scrolls the screen there.
class WrappingTerminal {
public:
    WrappingTerminal(int columns, int rows) : columns_(columns), rows_(rows) {}

    // False at a sequence that moves the cursor in a way not followed here.
    bool feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1b) {
                if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                    std::size_t j = i + 2;
                    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x40) ++j;
                    if (j == bytes.size()) return false;
                    if (!csi(bytes.substr(i + 2, j - i - 2), bytes[j])) return false;
                    i = j + 1;
                } else {
                    i += (i + 1 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) ? 3 : 2;
                }
                continue;
            }
            if (c == '\r') x_ = 0;
            else if (c == '\n') y_ = std::min(y_ + 1, rows_ - 1);
            else if (c == '\b') x_ = std::max(x_ - 1, 0);
            else if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) print();
            ++i;
        }
        return true;
    }
    bool scrolled() const { return scrolled_; }

private:
    static int number(std::string_view s, int fallback) {
        if (s.empty()) return fallback;
        int n = 0;
        for (const char d : s) n = n * 10 + (d - '0');
        return n;
    }
    bool csi(std::string_view params, char final) {
        const auto semi = params.find(';');
        const bool privateMode = !params.empty() && params[0] == '?';
        switch (final) {
        case 'H':
            y_ = number(params.substr(0, semi), 1) - 1;
            x_ = semi == std::string_view::npos ? 0 : number(params.substr(semi + 1), 1) - 1;
            return true;
        case 'G': x_ = number(params, 1) - 1; return true;
        case 'C': x_ = std::min(x_ + number(params, 1), columns_ - 1); return true;
        case 'm': case 'K': case 'J': case 'X': case '@': case 't': return true;
        case 'h': case 'l':
            if (!privateMode && params == "4") inserting_ = final == 'h';
            return true;
        default: return privateMode;
        }
    }
    void print() {
        if (x_ == columns_ - 1 && y_ == rows_ - 1 && !inserting_) scrolled_ = true;
        if (++x_ == columns_) {
            x_ = 0;
            if (++y_ == rows_) y_ = rows_ - 1;
        }
    }

    int columns_, rows_;
    int x_ = 0, y_ = 0;
    bool inserting_ = false;
    bool scrolled_ = false;
};

TEST(LastCell, IsDrawnWithoutScrollingOnAWrappingTerminal) {
    // The bottom row as a terminal with deferred wrap shows it.
    std::string expected;
    {
        ProgramRun xterm;
        ASSERT_TRUE(xterm.reachMainScreen()) << xterm.dump();
        expected = xterm.pty().row(24);
        xterm.pty().send(ptytest::xterm::altF4);
        xterm.expectRestoredExit();
    }
    RunSettings settings;
    settings.shellPrefix = "TERM=ansi; export TERM; ";
    ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    ASSERT_NE(p.cell(79, 24).text, " ") << "the last cell stays blank" << run.dump();
    // The clock in the status bar may differ between the two runs: the
    // cells from its end on are compared.
    const std::string row = p.row(24);
    const std::size_t tail = 12;
    ASSERT_GE(row.size(), tail);
    EXPECT_EQ(row.substr(row.size() - tail), expected.substr(expected.size() - tail)) << run.dump();
    EXPECT_EQ(p.row(24).substr(0, 20), expected.substr(0, 20)) << run.dump();

    WrappingTerminal ansi(80, 25);
    ASSERT_TRUE(ansi.feed(p.output())) << "a move this check does not follow";
    EXPECT_FALSE(ansi.scrolled()) << "a character went into the last cell, which scrolls this terminal";
    // The type has no screen of its own to leave: only the end and the modes.
    p.send(ptytest::xterm::altF4);
    ASSERT_TRUE(p.waitForExit(stepMs)) << run.dump();
    ASSERT_TRUE(WIFEXITED(p.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 0);
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

}  // namespace
}  // namespace termtest
