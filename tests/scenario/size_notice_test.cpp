// Below 80x24 the screen shows a notice, not a clipped screen, and no key
// acts on what cannot be seen; grown again, everything is drawn as before.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

// Sizes that fall short of 80x24 in the columns, in the rows or in both.
struct SmallCase {
    int columns, rows;
};
void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.columns << "x" << c.rows; }

class SmallTerminal : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallTerminal, ShowsTheSizeItHasAndTheSizeItNeedsAndIgnoresKeys) {
    const SmallCase c = GetParam();
    ProgramRun run(c.columns, c.rows);
    auto& t = run.term;
    // Has to match the notice letter for letter, full stop included, as its length also gives the
    // expected column below.
    const std::string have = "The terminal is " + std::to_string(c.columns) + "x" + std::to_string(c.rows) + ".";
    t.then([&] {
        const auto [x, y] = t.find(have);
        ASSERT_GE(x, 0) << screenDump(t);
        // For 40x10 the text has 22 characters, so it starts at column (40 - 22) / 2 = 9. For
        // 79x25 the halves are uneven and the division rounds down: 57 / 2 = 28.
        EXPECT_EQ(x, (c.columns - static_cast<int>(have.size())) / 2) << "not centred" << screenDump(t);
        // With 10 rows the line is expected at row (10 - 3) / 2 = 3, with 23 rows at row 10.
        EXPECT_EQ(y, (c.rows - 3) / 2) << screenDump(t);
        EXPECT_TRUE(t.contains("It needs at least 80x24.")) << screenDump(t);
        EXPECT_FALSE(t.contains("Tolvane")) << "a clipped screen" << screenDump(t);
    });
    // Keys that would answer the start-up dialogs, and clicks on where they are.
    for (int k : {int{keys::ENTER}, int{keys::ESC}, int{'y'}, int{keys::TAB}, keys::ALT_X, keys::CTRL_F4}) t.key(k);
    t.click(c.columns / 2, c.rows / 2);
    t.resizeTo(80, 25);
    t.then([&] {
        EXPECT_FALSE(t.contains(have)) << screenDump(t);
        // The first dialog still being up also shows that the keys were dropped, not kept back and
        // acted on once the screen had grown.
        EXPECT_TRUE(t.contains("Tolvane Information")) << "the first dialog was answered unseen" << screenDump(t);
        EXPECT_EQ(t.presented().width, 80);
        // Rows count from 0, so 24 is the last of the 25 rows.
        EXPECT_EQ(t.find("F1=Help").second, 24) << screenDump(t);
    });
    t.key(keys::ESC);
    t.key(keys::ESC);
    t.then([&] { EXPECT_TRUE(t.contains("F1=Help")) << screenDump(t); });
    t.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted()) << "Alt+F4 did not end the run";
}

// 79x25 and 80x23 miss the limit by a single column or row, and 30x24 has just enough rows, so
// each dimension is tested alone.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         testing::Values(SmallCase{40, 10}, SmallCase{79, 25}, SmallCase{80, 23},
                                         SmallCase{60, 20}, SmallCase{30, 24}),
                         [](const testing::TestParamInfo<SmallCase>& p) {
                             return std::to_string(p.param.columns) + "x" + std::to_string(p.param.rows);
                         });

// Alt+F4 is left out of the ignored keys above because it must work behind the notice too. No
// dialog is answered here, so the first one is still open.
TEST(SmallTerminal, AltF4EndsTheRunAtOnceEvenWithADialogOpen) {
    ProgramRun run(40, 10);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

TEST(SmallTerminal, ShrinkingMidRunShowsTheNoticeAndGrowingRedrawsEverything) {
    ProgramRun run;
    auto& t = run.term;
    testsupport::toMainScreen(t);
    t.key(keys::ALT_F);   // a pull-down menu is open when the terminal shrinks
    t.then([&] { EXPECT_TRUE(t.contains("Make Disks")) << screenDump(t); });
    // Only the width is too small here; 30 rows would be enough.
    t.resizeTo(70, 30);
    t.then([&] { EXPECT_TRUE(t.contains("The terminal is 70x30.")) << screenDump(t); });
    t.key(keys::DOWN);
    t.key(keys::ENTER);   // would choose a command if keys acted
    t.resizeTo(100, 30);
    t.then([&] {
        EXPECT_FALSE(t.contains("The terminal is")) << screenDump(t);
        // All 3000 cells have to count as changed, or remains of the notice could stay on the
        // screen.
        EXPECT_EQ(t.changedCellsLastPresent(), 100 * 30) << "not redrawn in full";
        EXPECT_TRUE(t.contains("Make Disks")) << "the menu is still open" << screenDump(t);
        EXPECT_EQ(t.find("F1=Help").second, 29) << screenDump(t);
    });
    t.key(keys::ESC);
    t.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// The limit itself belongs to the sizes that are drawn: the help line sits on row 23, the last of
// 24.
TEST(SmallTerminal, EightyByTwentyFourIsDrawnAsUsual) {
    ProgramRun run(80, 24);
    testsupport::toMainScreen(run.term);
    run.term.then([&] {
        EXPECT_TRUE(run.term.contains("Tolvane Disk Utility Version 1.0")) << screenDump(run.term);
        EXPECT_EQ(run.term.find("F1=Help").second, 23);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

}  // namespace
