// On a terminal without colours (a monochrome type, or NO_COLOR) the focus
// is what stands in reverse video: the focused button, the highlighted line
// of the focused list and the highlighted menu title and item; the others
// are not reversed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <string_view>

#include "pty/writer_screen.h"

namespace {

using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

struct MonoCase {
    const char* name;
    const char* shellPrefix;
    const char* env;
};

void PrintTo(const MonoCase& c, std::ostream* os) { *os << c.name; }

const MonoCase monoCases[] = {
    {"MonochromeTerminal", "TERM=xterm-mono; export TERM; ", nullptr},
    {"NoColor", "", "NO_COLOR=1"},
};

RunSettings monoSettings(const MonoCase& c) {
    RunSettings s;
    s.shellPrefix = c.shellPrefix;
    if (c.env) s.extraEnv.push_back(c.env);
    return s;
}

// Cells on the screen: those of a text, or a control around it (a button's
// blanks before and after its text).
struct Span {
    std::string_view text;
    int before = 0;
    int width = -1;  // -1: the text's own
};

// How many cells of the span are in reverse video; -1 when it is not shown.
int reversedCells(const ptytest::PtySession& p, Span s) {
    const auto [x, y] = p.find(s.text);
    if (x < 0) return -1;
    const int n = s.width < 0 ? static_cast<int>(s.text.size()) : s.width;
    int count = 0;
    for (int i = x - s.before; i < x - s.before + n; ++i) count += p.cell(i, y).reverse ? 1 : 0;
    return count;
}

// The focus shows on the first and not on the second: every cell of the
// first reversed, none of the second.
::testing::AssertionResult focusOn(const ptytest::PtySession& p, Span focused, Span other) {
    const int n = focused.width < 0 ? static_cast<int>(focused.text.size()) : focused.width;
    const int a = reversedCells(p, focused), b = reversedCells(p, other);
    if (a == n && b == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << focused.text << "' has " << a << " of " << n
                                         << " cells reversed, '" << other.text << "' " << b << "\n"
                                         << p.screenText();
}

// The two buttons of a question box, "  Yes   " and "   No   ".
constexpr Span yes{"Yes", 2, 8}, no{"No ", 3, 8};

class MonochromeFocus : public testing::TestWithParam<MonoCase> {};

TEST_P(MonochromeFocus, ButtonsAndListLinesAreReversedOnlyWithTheFocus) {
    ProgramRun run(monoSettings(GetParam()));
    auto& p = run.pty();
    writeFile(run.dir() / "cd" / "images" / "version", "1.00\n");
    writeFile(run.dir() / "cd" / "images" / "1.00" / "image.idx",
              "#\n0001; None; None; Acme CD\n0002; None; None; Bravo CD\n");
    ASSERT_TRUE(p.waitForText("Welcome to the Tolvane", termtest::startMs)) << run.dump();
    answer(run, ptytest::xterm::enter, "Select Your Drives");
    answer(run, "a\td\r", "Do you have a SCSI card?");

    EXPECT_TRUE(p.waitFor([&] { return focusOn(p, yes, no); }, stepMs)) << focusOn(p, yes, no);
    p.send(ptytest::xterm::tab);
    EXPECT_TRUE(p.waitFor([&] { return focusOn(p, no, yes); }, stepMs)) << focusOn(p, no, yes);
    answer(run, "n", "Do you have an ethernet card?");
    answer(run, "n", "Select CD-Rom Device");

    // The list takes the focus; its highlighted line moves down. (The edit
    // box above it shows the line's text too: the list's lines are the
    // first "Acme CD" and the line below it.)
    p.send(ptytest::xterm::tab);
    p.send(ptytest::xterm::down);
    const auto listLines = [&p] {
        const auto [x, y] = p.find("Acme CD");
        int acme = 0, bravo = 0;
        for (int i = x; i >= 0 && i < x + 8; ++i) {
            acme += p.cell(i, y).reverse ? 1 : 0;
            bravo += p.cell(i, y + 1).reverse ? 1 : 0;
        }
        return std::pair{acme, bravo};
    };
    EXPECT_TRUE(p.waitFor([&] { return listLines() == std::pair{0, 8}; }, stepMs)) << run.dump();
    // On to OK: the list keeps its line marked, but not reversed.
    p.send(ptytest::xterm::tab);
    EXPECT_TRUE(p.waitFor([&] { return listLines() == std::pair{0, 0}; }, stepMs)) << run.dump();
    // OK has the focus, its hot letter inverted with the rest of it.
    EXPECT_TRUE(focusOn(p, {"OK ", 3, 8}, {"Cancel", 1, 8}));
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText("Select CD-Rom Device", stepMs)) << run.dump();
}

TEST_P(MonochromeFocus, TheHighlightedMenuTitleAndItemAreReversedTheOthersNot) {
    ProgramRun run(monoSettings(GetParam()));
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    EXPECT_EQ(reversedCells(p, {" File  Drivers  Help "}), 0) << run.dump();
    p.send(ptytest::xterm::alt('f'));
    ASSERT_TRUE(p.waitForText("Run Fips", stepMs)) << run.dump();
    EXPECT_TRUE(p.waitFor([&] { return focusOn(p, {"Make Disks"}, {"Run Fips"}); }, stepMs))
        << focusOn(p, {"Make Disks"}, {"Run Fips"});
    EXPECT_TRUE(focusOn(p, {"File"}, {"Drivers"}));
    p.send(ptytest::xterm::down);
    EXPECT_TRUE(p.waitFor([&] { return focusOn(p, {"Run Fips"}, {"Make Disks"}); }, stepMs))
        << focusOn(p, {"Run Fips"}, {"Make Disks"});
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText("Run Fips", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    // xterm-mono has no screen of its own to leave: the end and the modes.
    ASSERT_TRUE(p.waitForExit(stepMs)) << run.dump();
    ASSERT_TRUE(WIFEXITED(p.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 0);
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

INSTANTIATE_TEST_SUITE_P(Monochrome, MonochromeFocus, testing::ValuesIn(monoCases),
                         [](const testing::TestParamInfo<MonoCase>& c) { return std::string(c.param.name); });

}  // namespace
