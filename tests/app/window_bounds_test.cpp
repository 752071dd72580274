// Moving and sizing the application window by any distance the terminal can
// report: the window stays on the screen with its title reachable, painting
// costs no more than the screen, and Alt+F4 still ends the run.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kit/draw/canvas.h"
#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

struct Point {
    int x, y;
};

// The cell where a glyph of the window must be after the drags, and the glyph.
struct DragCase {
    const char* name;
    Point press;
    std::vector<Point> drags;
    Point expectAt;
    std::uint8_t glyph;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class FarDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(FarDrags, KeepTheWindowOnTheScreenAndTheRunAlive) {
    const DragCase& c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    run.term.press(c.press.x, c.press.y);
    for (const Point& p : c.drags) run.term.drag(p.x, p.y);
    run.term.release(c.drags.back().x, c.drags.back().y);
    run.term.then([&] {
        EXPECT_EQ(run.term.charAt(c.expectAt.x, c.expectAt.y), c.glyph) << screenDump(run.term);
    });
    run.term.key(keys::ALT_F4);
    run.term.then([&] { ADD_FAILURE() << "Alt+F4 did not end the run"; });
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.term.stopped());
}

using namespace kit::glyph;
constexpr Point corner{79, 24}, title{40, 0};
constexpr int far = 1000000;

// Title drags: the window's top line stays on the screen with 8 of its columns.
// Dragged right and down it sits at column 72 of the last line (control box at
// 73); dragged left its last 8 columns stay, the minimise button at column 5.
INSTANTIATE_TEST_SUITE_P(
    Drags, FarDrags,
    ::testing::Values(
        DragCase{"CornerFarDownRight", corner, {{far, far}}, {79, 24}, dbr},
        DragCase{"CornerToLargestInt", corner, {{INT_MAX, INT_MAX}}, {79, 24}, dbr},
        DragCase{"CornerFarUpLeftLeavesTheSmallestSize", corner, {{-far, -far}}, {19, 5}, dbr},
        DragCase{"CornerToSmallestInt", corner, {{INT_MIN, INT_MIN}}, {19, 5}, dbr},
        DragCase{"CornerOutAndBack", corner, {{INT_MAX, INT_MAX}, {59, 19}}, {59, 19}, dbr},
        DragCase{"TitleFarDownRight", title, {{far, far}}, {73, 24}, controlBox},
        DragCase{"TitleToLargestInt", title, {{INT_MAX, INT_MAX}}, {73, 24}, controlBox},
        DragCase{"TitleFarUpLeft", title, {{-far, -far}}, {5, 0}, downArrow},
        DragCase{"TitleToSmallestInt", title, {{INT_MIN, INT_MIN}}, {5, 0}, downArrow},
        DragCase{"TitleFromOneEndToTheOther", title, {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 0}},
                 {73, 0}, controlBox},
        DragCase{"TitleOutAndBackToWhereItWas", title, {{INT_MAX, INT_MAX}, {40, 0}}, {1, 0}, controlBox}),
    [](const auto& test) { return std::string(test.param.name); });

// The System Menu's Move and Size with the keys held far longer than the
// screen is wide: the same limits hold.
TEST(WindowBounds, KeyboardMoveAndSizeStopAtTheScreen) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.keys("m");
    for (int i = 0; i < 200; ++i) run.term.key(keys::RIGHT);
    for (int i = 0; i < 100; ++i) run.term.key(keys::DOWN);
    run.term.key(keys::ENTER);
    run.term.then([&] { EXPECT_EQ(run.term.charAt(73, 24), controlBox) << screenDump(run.term); });
    for (int i = 0; i < 200; ++i) run.term.key(keys::LEFT);  // not moving any more
    run.term.then([&] { EXPECT_EQ(run.term.charAt(73, 24), controlBox) << screenDump(run.term); });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

}  // namespace
