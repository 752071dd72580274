// The real program in a terminal that reports a drag to a far position: the
// run stays responsive and Alt+F4 ends it with the terminal given back.
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

struct FarDrag {
    const char* name;
    int pressX, pressY;   // on the application window's corner or its title
    const char* report;   // SGR motion report with the left button held
};

void PrintTo(const FarDrag& c, std::ostream* os) { *os << c.name; }

class FarDragInATerminal : public ::testing::TestWithParam<FarDrag> {};

TEST_P(FarDragInATerminal, LeavesTheProgramResponsive) {
    const FarDrag& c = GetParam();
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.mousePress(c.pressX, c.pressY);
    p.send(c.report);
    p.mouseRelease(c.pressX, c.pressY);
    // Still answering. A terminal decoder that does not take the report as
    // the mouse sees its bytes as keys, which may open a dialog: Alt+F4
    // closes the window it is pressed in, so it may take more than one.
    for (int i = 0; i < 5 && !p.exited(); ++i) {
        p.send(ptytest::xterm::altF4);
        p.waitForExit(stepMs / 5);
    }
    run.expectRestoredExit();
}

INSTANTIATE_TEST_SUITE_P(
    Drags, FarDragInATerminal,
    ::testing::Values(FarDrag{"CornerToAMillion", 79, 24, "\x1b[<32;1000000;1000000M"},
                      FarDrag{"CornerToTheLargestInt", 79, 24, "\x1b[<32;2147483647;2147483647M"},
                      FarDrag{"TitleToAMillion", 40, 0, "\x1b[<32;1000000;1000000M"},
                      FarDrag{"TitleToTheLargestInt", 40, 0, "\x1b[<32;2147483647;2147483647M"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace termtest
