// The application window fills the terminal after a resize whatever its
// state: maximised when the terminal changes size, then restored, it comes
// back at the new size, not at the size it had before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

constexpr std::string_view title = "Tolvane Disk Utility Version 1.0";

struct ResizeCase {
    const char* name;
    bool maximisedFirst;  // else maximised only after the resize
    int startColumns, startRows;
    int columns, rows;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class ResizeThenRestore : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeThenRestore, FillsTheNewScreen) {
    const ResizeCase& c = GetParam();
    ProgramRun run(c.startColumns, c.startRows);
    toMainScreen(run.term);
    const auto maximise = [&] {
        run.term.key(keys::ALT_MINUS);
        run.term.keys("x");
    };
    if (c.maximisedFirst) maximise();
    run.term.resizeTo(c.columns, c.rows);
    if (!c.maximisedFirst) maximise();
    run.term.key(keys::ALT_MINUS);
    run.term.keys("r");  // Restore
    run.term.then([&] {
        const auto& t = run.term;
        const int last = c.rows - 1;
        EXPECT_EQ(t.find(title), std::make_pair((c.columns - static_cast<int>(title.size())) / 2, 0)) << screenDump(t);
        EXPECT_EQ(t.find("File"), std::make_pair(2, 1)) << screenDump(t);
        EXPECT_EQ(t.find("F1=Help"), std::make_pair(1, last)) << screenDump(t);
        // The desktop reaches the last column and the line above the status bar.
        EXPECT_EQ(t.charAt(c.columns - 2, last - 1), 176) << screenDump(t);
        EXPECT_EQ(t.charAt(1, last - 1), 176) << screenDump(t);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeThenRestore,
                         ::testing::Values(ResizeCase{"MaximisedThenGrown", true, 80, 25, 100, 30},
                                           ResizeCase{"MaximisedThenShrunk", true, 100, 30, 80, 24},
                                           ResizeCase{"GrownThenMaximised", false, 80, 25, 100, 30}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
