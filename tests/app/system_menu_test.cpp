// The application window's System Menu: put away by a click beside it, and
// a minimised window that paints inside its own frame with a System Menu that
// opens on the screen wherever the window stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

using testsupport::confirmExit;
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
    // Makes sure that the menu was open before the click; otherwise its absence afterwards would
    // say nothing.
    run.term.then([&] { ASSERT_TRUE(systemMenuShown(run.term)) << screenDump(run.term); });
    run.term.click(c.x, c.y);
    run.term.then([&] {
        EXPECT_FALSE(systemMenuShown(run.term)) << screenDump(run.term);
        if (c.opened) {
            EXPECT_TRUE(run.term.contains(c.opened)) << screenDump(run.term);
        }
    });
    // The click on a menu title opens a pull-down, which has to be closed before confirmExit can
    // speak to the application window.
    if (c.opened) run.term.key(keys::ESC);
    // The keys reach the application window again.
    confirmExit(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

// The menu's frame starts at (1, 1) and covers columns 1 to 19 and rows 1 to 9. MenuBarTitle at
// column 20 is therefore the first cell to its right, and that click both closes the menu and
// opens Help. On the control box the click closes the menu and does not open it anew.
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
    // Restore starts at column 3, so this hits its second letter. A click on an entry that cannot
    // be chosen must not count as a click outside.
    run.term.click(4, 2);
    run.term.then([&] { EXPECT_TRUE(systemMenuShown(run.term)) << screenDump(run.term); });
    run.term.key(keys::ESC);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

}  // namespace

namespace {

constexpr std::uint8_t controlBoxGlyph = 240;

// Each corner test accepts the single and the double line character of code page 437, so the
// checks hold for either frame style.
bool isTopLeft(std::uint8_t c) { return c == 218 || c == 201; }
bool isTopRight(std::uint8_t c) { return c == 191 || c == 187; }
bool isBottomLeft(std::uint8_t c) { return c == 192 || c == 200; }
bool isBottomRight(std::uint8_t c) { return c == 217 || c == 188; }

// The application window's top left corner, found by its control box.
std::pair<int, int> windowCorner(const kit::ScriptedTerminal& t) {
    // Searches row by row from the top and takes the first control box. The corner is one column
    // to its left; {-1, -1} means that no control box is on the screen.
    const auto& s = t.presented();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y).ch == controlBoxGlyph) return {x - 1, y};
    return {-1, -1};
}

void minimise(kit::ScriptedTerminal& t) {
    t.key(keys::ALT_MINUS);
    t.key('n');
}

// What a minimised window of width 24 shows on its title line, between its
// corners: control box, the title cut to fit, the two buttons.
const std::string minimisedTitleLine = "\xF0 Tolvane Disk Util \x1F\x12";

TEST(MinimisedWindow, PaintsInsideItsOwnFrame) {
    ProgramRun run;
    toMainScreen(run.term);
    minimise(run.term);
    run.term.then([&] {
        const auto& t = run.term;
        // The minimised window is 24 columns by 3 rows at the bottom left: columns 0 to 23, rows
        // 22 to 24.
        ASSERT_EQ(windowCorner(t), std::make_pair(0, 22)) << screenDump(t);
        const std::string title = t.line(22);
        EXPECT_TRUE(isTopLeft(t.charAt(0, 22))) << screenDump(t);
        // The 22 cells between the two corners: control box, space, 17 characters of the title,
        // space, two buttons.
        EXPECT_EQ(title.substr(1, 22), minimisedTitleLine) << screenDump(t);
        EXPECT_TRUE(isTopRight(t.charAt(23, 22))) << screenDump(t);
        EXPECT_EQ(title.substr(24), std::string(56, ' ')) << "nothing of the title beyond the frame";
        EXPECT_TRUE(isBottomLeft(t.charAt(0, 24)));
        EXPECT_TRUE(isBottomRight(t.charAt(23, 24)));
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

TEST(MinimisedWindow, AWideWindowKeepsItsTitleCentred) {
    ProgramRun run;
    toMainScreen(run.term);
    minimise(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.key('r');
    run.term.then([&] {
        // The title has 32 characters, so centred in 80 columns it starts at (80 - 32) / 2 = 24.
        // It must be whole again after having been cut for the minimised window.
        EXPECT_EQ(run.term.find("Tolvane Disk Utility Version 1.0"), std::make_pair(24, 0)) << screenDump(run.term);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

struct Position {
    const char* name;
    int dx, dy;  // dragged from its place at the bottom left
};

void PrintTo(const Position& p, std::ostream* os) { *os << p.name; }

class MinimisedSystemMenu : public ::testing::TestWithParam<Position> {};

// Size of the System Menu in cells, frame included.
constexpr int menuWidth = 19, menuHeight = 9;

TEST_P(MinimisedSystemMenu, OpensWhollyOnTheScreen) {
    const Position p = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    minimise(run.term);
    // Drag by the title, left of the buttons.
    run.term.press(10, 22);
    run.term.drag(10 + p.dx, 22 + p.dy);
    run.term.release(10 + p.dx, 22 + p.dy);
    // Filled in one script step and read in a later one, so it lives outside both and is captured
    // by reference.
    std::pair<int, int> corner{-1, -1};
    run.term.then([&] {
        const auto& t = run.term;
        corner = windowCorner(t);
        ASSERT_GE(corner.first, -1) << screenDump(t);
        // A window dragged past the right edge shows only part of its title line. With its corner
        // at column 69, 80 - 69 - 1 = 10 cells are left, and only the first ten characters are
        // compared.
        EXPECT_EQ(t.line(corner.second).substr(static_cast<std::size_t>(corner.first + 1), minimisedTitleLine.size()),
                  minimisedTitleLine.substr(0, static_cast<std::size_t>(80 - corner.first - 1)))
            << screenDump(t);
    });
    run.term.key(keys::ALT_MINUS);
    run.term.then([&] {
        const auto& t = run.term;
        const auto restore = t.find("Restore");
        ASSERT_GE(restore.first, 0) << screenDump(t);
        // Works back from the entry's text to the frame: Restore stands two columns right of the
        // menu's left edge and one row below its top.
        const int left = restore.first - 2, top = restore.second - 1;
        const int right = left + menuWidth - 1, bottom = top + menuHeight - 1;
        ASSERT_GE(left, 0);
        ASSERT_LE(right, 79) << screenDump(t);
        ASSERT_LE(bottom, 24) << screenDump(t);
        EXPECT_TRUE(isTopLeft(t.charAt(left, top))) << screenDump(t);
        EXPECT_TRUE(isTopRight(t.charAt(right, top))) << screenDump(t);
        EXPECT_TRUE(isBottomLeft(t.charAt(left, bottom))) << screenDump(t);
        EXPECT_TRUE(isBottomRight(t.charAt(right, bottom))) << screenDump(t);
        // Close is the last entry, directly above the lower frame line, which confirms the height
        // of 9.
        EXPECT_EQ(t.find("Close").second, bottom - 1) << screenDump(t);
        // Beside the control box, moved only as far as the screen needs.
        EXPECT_EQ(left, std::clamp(corner.first + 1, 0, 80 - menuWidth));
        // The lowest top row that fits is 25 - 9 = 16. A window at row 15 gets its menu at 16
        // unmoved; at row 16 the menu would start at 17 and is moved up by one. Columns work
        // alike: the limit is 80 - 19 = 61, so a corner at 69 gives 61, not 70.
        EXPECT_EQ(top, std::min(corner.second + 1, 25 - menuHeight));
    });
    run.term.key('r');  // the menu still works: Restore
    run.term.then([&] {
        EXPECT_TRUE(run.term.contains("F1=Help")) << screenDump(run.term);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

// The offsets count from (0, 22): 56 to the right puts the 24 columns flush with the right edge,
// and 22 up reaches the top row. The two "Just" cases lie on either side of the row where the menu
// begins to need moving.
INSTANTIATE_TEST_SUITE_P(
    Positions, MinimisedSystemMenu,
    ::testing::Values(Position{"BottomLeft", 0, 0}, Position{"OneLineUp", 0, -1},
                      Position{"TopLeft", 0, -22}, Position{"TopRight", 56, -22},
                      Position{"BottomRight", 56, 0}, Position{"Middle", 28, -11},
                      Position{"MiddleRight", 56, -11}, Position{"JustAboveRoomForTheMenu", 10, -7},
                      Position{"JustBelowIt", 10, -6}, Position{"PastTheRightEdge", 69, -11},
                      Position{"PastTheRightAtTheBottom", 69, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
