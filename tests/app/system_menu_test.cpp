// The application window's System Menu: put away by a click beside it, and
// a minimised window that paints inside its own frame with a System Menu that
// opens on the screen wherever the window stands.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kit/keys.h"
#include "support/scripted_run.h"

using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

// "Maximize" stands only in the System Menu.
bool systemMenuShown(const kit::ScriptedTerminal& t) { return t.contains("Maximize"); }

struct OutsideClick {
    const char* name;
    int x, y;
    const char* opened;  // what the click opens after the System Menu has gone, if anything
};

void PrintTo(const OutsideClick& c, std::ostream* os) { *os << c.name; }

class SystemMenuClick : public ::testing::TestWithParam<OutsideClick> {};

TEST_P(SystemMenuClick, AClickOutsideClosesIt) {
    const OutsideClick c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.then([&] { ASSERT_TRUE(systemMenuShown(run.term)) << screenDump(run.term); });
    run.term.click(c.x, c.y);
    run.term.then([&] {
        EXPECT_FALSE(systemMenuShown(run.term)) << screenDump(run.term);
        if (c.opened) {
            EXPECT_TRUE(run.term.contains(c.opened)) << screenDump(run.term);
        }
    });
    if (c.opened) run.term.key(keys::ESC);
    // The keys reach the application window again.
    run.term.key(keys::ALT_X);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("Exit Tolvane Disk Utility?")) << screenDump(run.term); });
    run.term.key('y');
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(
    Places, SystemMenuClick,
    ::testing::Values(OutsideClick{"Desktop", 50, 12, nullptr},
                      OutsideClick{"BelowTheMenu", 5, 15, nullptr},
                      OutsideClick{"RightOfTheMenu", 30, 4, nullptr},
                      OutsideClick{"StatusBar", 40, 24, nullptr},
                      OutsideClick{"TitleLine", 60, 0, nullptr},
                      OutsideClick{"ControlBoxAgain", 1, 0, nullptr},
                      OutsideClick{"MenuBarTitle", 20, 1, "About..."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SystemMenu, AClickInsideOnADisabledSelectionKeepsItOpen) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.then([&] { ASSERT_EQ(run.term.find("Restore"), std::make_pair(3, 2)) << screenDump(run.term); });
    run.term.click(4, 2);
    run.term.then([&] { EXPECT_TRUE(systemMenuShown(run.term)) << screenDump(run.term); });
    run.term.key(keys::ESC);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

}  // namespace
