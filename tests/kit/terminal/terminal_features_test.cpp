/*
 * Checks canResize() against a table of terminal names, one row for each name and its answer, and
 * resizeRequest() against the exact bytes expected for 50 lines by 80 columns.
 */
#include "kit/terminal/terminal_features.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct ResizeCase {
    std::string_view term;
    bool resizable;
};

TEST(TerminalFeatures, ResizeRequestGoesOnlyToTerminalsThatHonourIt) {
    // An empty name has to answer false, just as a named terminal without the feature does.
    constexpr ResizeCase cases[] = {
        {"xterm-256color", true}, {"tmux-256color", true}, {"screen.xterm-new", true},
        {"rxvt-unicode", true},   {"foot", true},          {"linux", false},
        {"vt100", false},         {"vt220", false},        {"", false},
        {"dumb", false},
    };
    for (const ResizeCase& c : cases) {
        EXPECT_EQ(kit::features::canResize(c.term), c.resizable) << c.term;
    }
}

TEST(TerminalFeatures, ResizeRequestNamesLinesBeforeColumns) {
    EXPECT_EQ(kit::features::resizeRequest(50, 80), "\033[8;50;80t");
}

}  // namespace
