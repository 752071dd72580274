// F10 inside an open pull-down: the pull-down goes and the menu bar takes the
// focus on its first menu, ready for the arrows and Enter.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

using testsupport::confirmExit;
using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

// Status text of the File title. It reads "Run Fips or Defrag", not "Run Defrag", so
// anyPullDownShown does not take it for an open pull-down.
constexpr const char* fileStatus = "Make Disks, Run Fips or Defrag. Go to DOS";
constexpr const char* driversStatus = "Select Drivers to include in kernel";

struct OpenMenu {
    const char* name;
    std::vector<int> keys;  // open a pull-down, perhaps walk in it
};

void PrintTo(const OpenMenu& c, std::ostream* os) { *os << c.name; }

class F10InAPullDown : public ::testing::TestWithParam<OpenMenu> {};

// One entry stands for each pull-down: Run Defrag for File, Ethernet for Drivers, About... for
// Help. A single match is enough, whichever menu the case opened.
bool anyPullDownShown(const kit::ScriptedTerminal& t) {
    for (const char* item : {"Run Defrag", "Ethernet", "About..."})
        if (t.contains(item)) return true;
    return false;
}

TEST_P(F10InAPullDown, ClosesItAndFocusesTheMenuBarOnItsFirstMenu) {
    const OpenMenu c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    for (int k : c.keys) run.term.key(k);
    // Guards the checks after F10: had the keys opened nothing, a missing pull-down would prove
    // nothing. The step runs inside run.run(), after the keys queued before it.
    run.term.then([&] { ASSERT_TRUE(anyPullDownShown(run.term)) << screenDump(run.term); });
    run.term.key(keys::F10);
    run.term.then([&] {
        EXPECT_FALSE(anyPullDownShown(run.term)) << screenDump(run.term);
        // Rows count from 0, so 24 is the bottom line of the 25-line screen. The File text shows
        // that the focus goes to the first menu even when Drivers or Help was open.
        EXPECT_NE(run.term.line(24).find(fileStatus), std::string::npos) << screenDump(run.term);
    });
    // The bar has the focus: the arrows walk its titles, Enter opens one.
    run.term.key(keys::RIGHT);
    run.term.then([&] {
        // Right steps from File to Drivers. Its status text without a pull-down shows that the
        // arrow only moves along the bar.
        EXPECT_NE(run.term.line(24).find(driversStatus), std::string::npos) << screenDump(run.term);
        EXPECT_FALSE(anyPullDownShown(run.term)) << screenDump(run.term);
    });
    run.term.key(keys::ENTER);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("Ethernet")) << screenDump(run.term); });
    run.term.key(keys::ESC);
    run.term.then([&] { EXPECT_FALSE(anyPullDownShown(run.term)) << screenDump(run.term); });
    confirmExit(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(
    Menus, F10InAPullDown,
    ::testing::Values(OpenMenu{"File", {keys::ALT_F}}, OpenMenu{"Drivers", {keys::ALT_D}},
                      OpenMenu{"Help", {keys::ALT_H}},
                      OpenMenu{"FileAfterMovingDown", {keys::ALT_F, keys::DOWN, keys::DOWN}},
                      OpenMenu{"HelpReachedByArrows", {keys::ALT_F, keys::LEFT}},
                      OpenMenu{"OpenedFromTheBar", {keys::F10, keys::RIGHT, keys::ENTER}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
