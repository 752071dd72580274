// The help window's size for a topic and its place beside the window that
// asked for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/help/help_box.h"

namespace {

// Turns a row's name into the test's suffix for both tables here. GoogleTest takes only letters,
// digits and underscores there, and no name twice within a suite.
struct ByName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// The first three numbers go into helpBoxSize; the other five are the results expected from it.
struct SizeCase {
    std::string name;
    int lineCount, width, screenLines;
    int textLines, textWidth, height, windowWidth, buttonShift;
};

// GoogleTest finds this by argument lookup and prints the name in place of the row's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class HelpBoxSizing : public ::testing::TestWithParam<SizeCase> {};

TEST_P(HelpBoxSizing, FollowsTheTopic) {
    const SizeCase& c = GetParam();
    const kit::HelpBoxSize s = kit::helpBoxSize(c.lineCount, c.width, c.screenLines);
    EXPECT_EQ(s.textLines, c.textLines);
    EXPECT_EQ(s.textWidth, c.textWidth);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.width, c.windowWidth);
    EXPECT_EQ(s.buttonShift, c.buttonShift);
    // The button row is no column of the table because it follows from the text: 15 lines put it
    // at 18.
    EXPECT_EQ(s.buttonRow, c.textLines + 3);
}

// The rows fit these sums: text lines stop at the screen's lines less 10, but a topic with text
// keeps at least one; height is text lines plus 7. Text width is the topic's plus 2, held between
// 40 and 76, and the window is 4 wider but at least 45. The shift is half of what the window has
// over 40, rounded down: 46 gives 3.
INSTANTIATE_TEST_SUITE_P(Topics, HelpBoxSizing,
                         ::testing::ValuesIn(std::vector<SizeCase>{
                             {"FortyLinesOn25", 40, 30, 25, 15, 40, 22, 45, 2},
                             {"FortyLinesOn50", 40, 30, 50, 40, 40, 47, 45, 2},
                             {"Width20", 5, 20, 25, 5, 40, 12, 45, 2},
                             {"Width38", 5, 38, 25, 5, 40, 12, 45, 2},
                             {"Width39", 5, 39, 25, 5, 41, 12, 45, 2},
                             {"Width40", 5, 40, 25, 5, 42, 12, 46, 3},
                             {"Width70", 1, 70, 25, 1, 72, 8, 76, 18},
                             {"NoText", 0, 0, 25, 0, 40, 7, 45, 2},
                             {"TinyScreen", 9, 10, 10, 1, 40, 8, 45, 2},
                             // Wider than the 80 columns: cut to them.
                             {"Width74", 1, 74, 25, 1, 76, 8, 80, 20},
                             {"Width75", 1, 75, 25, 1, 76, 8, 80, 20},
                             {"Width150", 1, 150, 25, 1, 76, 8, 80, 20},
                         }),
                         ByName{});

// The copy of the table carries the sizes, the places and the title; the
// table itself stays as it is.
TEST(HelpBoxCopy, TakesTheSizesAndLeavesTheTableAlone) {
    const kit::HelpBoxSize size = kit::helpBoxSize(15, 20, 25);
    kit::HelpBoxCopy copy(size, "A title", 3, 4);
    copy.disable(kit::ID_BACK);
    const DialogDef& t = copy.table();
    EXPECT_STREQ(t.title, "A title");
    EXPECT_STREQ(t.helpName, "HelpBox");
    EXPECT_EQ(t.x, 3);
    EXPECT_EQ(t.y, 4);
    EXPECT_EQ(t.h, 22);
    EXPECT_EQ(t.w, 45);
    // Stops the test here on a wrong count, since the lines below index up to control 4.
    ASSERT_EQ(t.controls.size(), 5u);
    EXPECT_EQ(t.controls[0].cls, TEXTBOX);
    EXPECT_EQ(t.controls[0].h, 15);
    EXPECT_EQ(t.controls[0].w, 40);
    // Columns 0, 10, 20 and 30, each moved right by the shift of 2 for a 45 wide window.
    const int columns[] = {2, 12, 22, 32};
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(t.controls[i].x, columns[i - 1]);
        EXPECT_EQ(t.controls[i].y, 18);
        // Control 2 is the one that disable(ID_BACK) switched off.
        EXPECT_EQ(t.controls[i].enabled, i == 2 ? 0 : 1);
    }
    // The shared table must still hold its unshifted column, enabled button and zero height, or
    // one help window would alter the next.
    EXPECT_EQ(kit::HelpBox.controls[1].x, 0);
    EXPECT_EQ(kit::HelpBox.controls[2].enabled, 1);
    EXPECT_EQ(kit::HelpBox.h, 0);
    EXPECT_EQ(kit::HelpBox.w, 45);
}

struct PlaceCase {
    std::string name;
    kit::Rect asker;
    int height, width;
    kit::Rect placed;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class BesideWindow : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(BesideWindow, PutsItWhereItCoversLeast) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(kit::placedBeside(c.asker, c.height, c.width, 80, 25), c.placed);
}

using kit::Rect;

// Rect::sized takes x, y, height, width. Right is tried first (1 + 16 = 17), then left (50 - 45 =
// 5), below (2 + 5 = 7) and above (15 - 8 = 7). In NoRoomGoesToTheRoomierSide both sides have 22
// columns, and the tie goes right, to 80 - 45 = 35.
INSTANTIATE_TEST_SUITE_P(
    Places, BesideWindow,
    ::testing::ValuesIn(std::vector<PlaceCase>{
        {"RightOfAMenu", Rect::sized(1, 2, 9, 16), 8, 45, Rect::sized(17, 2, 8, 45)},
        {"LeftOfARightHandWindow", Rect::sized(50, 3, 10, 30), 8, 45, Rect::sized(5, 3, 8, 45)},
        {"BelowAWideShortWindow", Rect::sized(0, 2, 5, 80), 8, 45, Rect::sized(0, 7, 8, 45)},
        {"AboveAWideWindowLow", Rect::sized(10, 15, 10, 70), 8, 45, Rect::sized(10, 7, 8, 45)},
        {"NoRoomGoesToTheRoomierSide", Rect::sized(22, 6, 13, 36), 8, 45, Rect::sized(35, 6, 8, 45)},
        {"NoRoomLeftRoomier", Rect::sized(30, 2, 22, 45), 8, 45, Rect::sized(0, 2, 8, 45)},
        {"KeptOnTheScreen", Rect::sized(0, 20, 5, 20), 10, 45, Rect::sized(20, 15, 10, 45)},
    }),
    ByName{});

}  // namespace
