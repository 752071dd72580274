// Drawing into a clipped canvas: a rectangle's fill sets every cell of it
// inside the clip and no other, whatever the row's width (the fill copies
// blocks that double in size, so the widths around the powers of two are
// where a miscount would show); texts and frames come out as the same
// drawing on the whole screen seen through the clip.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/draw/canvas.h"

namespace {

// Draws through kit::Canvas into kit::ScreenBuffer objects of 80 by 25 cells and then compares
// cells, not the calls made. Fills are held against a model that asks both rectangles about every
// cell. Texts and frames are drawn twice by the same Drawing, once with the whole screen as clip
// and once with a small box, and the first run gives the expected cells of the second. That
// comparison shows only that clipping changes nothing inside the box, so further tests pin literal
// rows, hot letters and the columns that text calls return.
struct FillCase {
    kit::Rect clip, fill;
};

constexpr int screenWidth = 80, screenHeight = 25;

// The expected answer is worked out cell by cell, with none of the fill's own block arithmetic.
// Clip {10, 5, 42, 8} with fill {12, 6, 90, 7} leaves columns 12 to 42 in rows 6 and 7, so 62
// cells.
bool insideBoth(const FillCase& c, int x, int y) { return c.clip.contains(x, y) && c.fill.contains(x, y); }

class CanvasFill : public testing::TestWithParam<FillCase> {};

// The loop visits cells outside the rectangle too, since a count that is one too large writes just
// past a row's end. ASSERT stops at the first wrong cell rather than reporting up to 2000.
TEST_P(CanvasFill, SetsTheClippedRectangleAlone) {
    const FillCase& c = GetParam();
    kit::ScreenBuffer screen;
    screen.resize(screenWidth, screenHeight);
    kit::Canvas canvas(screen, c.clip);
    canvas.fill(c.fill, 'x', 0x1E);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            // An untouched cell must still equal a default Cell, which is what resize has to leave
            // behind.
            const kit::Cell want = insideBoth(c, x, y) ? kit::Cell{'x', 0x1E} : kit::Cell{};
            ASSERT_EQ(screen.at(x, y), want) << "at " << x << "," << y;
        }
}

// Right and bottom are inclusive, hence the minus one: {5, 3, 5, 3} is a single cell, and {30, 5,
// 29, 9}, which ends left of its start, holds none.
const kit::Rect whole{0, 0, screenWidth - 1, screenHeight - 1};

// The first fills are 80, 1, 2, 3, 16, 17, 33, 64 and 79 columns wide, so they fall on and beside
// powers of two. The clips further down cut a row to 32 columns (10 to 41) and to 31 (12 to 42).
INSTANTIATE_TEST_SUITE_P(Widths, CanvasFill,
                         testing::Values(FillCase{whole, whole}, FillCase{whole, {5, 3, 5, 3}},
                                         FillCase{whole, {5, 3, 6, 4}}, FillCase{whole, {5, 3, 7, 9}},
                                         FillCase{whole, {0, 0, 15, 0}}, FillCase{whole, {0, 0, 16, 1}},
                                         FillCase{whole, {1, 2, 33, 2}}, FillCase{whole, {3, 1, 66, 20}},
                                         FillCase{whole, {0, 24, 78, 24}},
                                         // Rows as wide as the screen: filled as one block.
                                         FillCase{whole, {0, 3, 79, 9}}, FillCase{whole, {0, 24, 79, 24}},
                                         FillCase{{0, 5, 79, 8}, {-5, 0, 85, 24}},
                                         // Reaching past the screen or the clip on every side.
                                         FillCase{whole, {-40, -10, 200, 100}},
                                         FillCase{{10, 5, 41, 8}, {0, 0, 79, 24}},
                                         FillCase{{10, 5, 42, 8}, {12, 6, 90, 7}},
                                         // Nothing inside: no cell changes.
                                         FillCase{whole, {30, 5, 29, 9}},
                                         FillCase{{10, 5, 20, 8}, {30, 5, 40, 9}}));

TEST(FillCells, SetsExactlyTheCountGiven) {
    for (std::size_t count : {0U, 1U, 2U, 3U, 4U, 5U, 7U, 8U, 9U, 127U, 128U, 129U, 2000U}) {
        // One guard cell stands on each side of the filled range, so a write before its start or
        // past its end shows. With a count of 0 the vector is just the two guards, and both must
        // keep their dots.
        std::vector<kit::Cell> cells(count + 2, kit::Cell{'.', 0x07});
        kit::fillCells(cells.data() + 1, count, kit::Cell{'#', 0x70});
        EXPECT_EQ(cells.front(), (kit::Cell{'.', 0x07})) << count;
        EXPECT_EQ(cells.back(), (kit::Cell{'.', 0x07})) << count;
        for (std::size_t i = 1; i <= count; ++i) ASSERT_EQ(cells[i], (kit::Cell{'#', 0x70})) << count << " at " << i;
    }
}

// One drawing, each time on a fresh screen.
using Drawing = std::function<void(kit::Canvas&)>;

// A new buffer for each call keeps one drawing's cells out of the next, so two results can be
// compared cell by cell.
kit::ScreenBuffer drawn(kit::Rect clip, const Drawing& draw) {
    kit::ScreenBuffer screen;
    screen.resize(screenWidth, screenHeight);
    kit::Canvas canvas(screen, clip);
    draw(canvas);
    return screen;
}

// The drawing is run twice, so it must give the same result on each call.
struct ClipCase {
    const char* what;
    kit::Rect clip;
    Drawing draw;
};

// GoogleTest finds this through the argument's namespace and prints the case by its name instead
// of as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }

class ThroughTheClip : public testing::TestWithParam<ClipCase> {};

TEST_P(ThroughTheClip, IsTheWholeDrawingSeenThroughIt) {
    const ClipCase& c = GetParam();
    const kit::ScreenBuffer unclipped = drawn(kit::Rect{0, 0, screenWidth - 1, screenHeight - 1}, c.draw);
    const kit::ScreenBuffer clipped = drawn(c.clip, c.draw);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            // Inside the clip the cell must match the unclipped run, outside it nothing may have
            // been written.
            const kit::Cell want = c.clip.contains(x, y) ? unclipped.at(x, y) : kit::Cell{};
            ASSERT_EQ(clipped.at(x, y), want) << c.what << " at " << x << "," << y;
        }
}

// Columns 10 to 30 and rows 5 to 12, edges included: rows 4 and 13 are the nearest ones outside.
const kit::Rect box{10, 5, 30, 12};

// The closure keeps the view, not the characters. It runs long after this call, so the text must
// outlast it, as the string literals passed here do.
Drawing textAt(int x, int y, std::string_view s) {
    return [=](kit::Canvas& c) { c.text(x, y, s, 0x1F); };
}
// The two colours differ, so a clip that shifts the hot letter shows even where the characters
// agree.
Drawing hotTextAt(int x, int y, std::string_view s) {
    return [=](kit::Canvas& c) { c.hotText(x, y, s, 0x70, 0x74); };
}
Drawing frameOf(kit::Rect r, bool doubleLine) {
    return [=](kit::Canvas& c) { c.frame(r, doubleLine, 0x1E); };
}

// Marks take no column, so "~Select ~~Drives" from column 7 loses "Sel" at the left edge, and
// "E~xit now" from 26 keeps "Exit " up to column 30. The frame {5, 2, 40, 20} has its whole border
// outside the box.
INSTANTIATE_TEST_SUITE_P(
    Drawings, ThroughTheClip,
    testing::Values(ClipCase{"text across the left edge", box, textAt(6, 7, "Floppy Drive:")},
                    ClipCase{"text across the right edge", box, textAt(25, 7, "CD-ROM Drive:")},
                    ClipCase{"text over both edges", box, textAt(2, 8, "A line longer than the box it is in")},
                    ClipCase{"text on the clip's first row", box, textAt(12, 5, "top")},
                    ClipCase{"text below the clip", box, textAt(12, 13, "below")},
                    ClipCase{"text left of the screen", box, textAt(-4, 9, "offscreen start")},
                    ClipCase{"hot text across the left edge", box, hotTextAt(7, 6, "~Select ~~Drives")},
                    ClipCase{"hot text across the right edge", box, hotTextAt(26, 6, "E~xit now")},
                    ClipCase{"hot text above the clip", box, hotTextAt(12, 4, "~Help")},
                    ClipCase{"frame larger than the clip", box, frameOf({5, 2, 40, 20}, true)},
                    ClipCase{"frame across the top left", box, frameOf({4, 3, 20, 9}, false)},
                    ClipCase{"frame across the bottom right", box, frameOf({20, 8, 50, 15}, true)},
                    ClipCase{"frame inside", box, frameOf({12, 6, 20, 10}, false)},
                    ClipCase{"frame of one column", box, frameOf({15, 2, 15, 20}, false)},
                    ClipCase{"frame of one row", box, frameOf({2, 9, 60, 9}, true)}));

// Row 7 of the screen as text, blanks for the cells nothing was drawn in.
std::string rowSeven(const kit::ScreenBuffer& screen) {
    std::string row;
    for (int x = 0; x < screenWidth; ++x) row += static_cast<char>(screen.at(x, 7).ch);
    return row;
}

TEST(CanvasText, PutsItsLettersFromItsColumnOn) {
    // Each replacement below is as long as what it replaces, so the row stays 80 wide and the
    // comparison also covers the blanks around the text.
    const std::string blank(screenWidth, ' ');
    std::string want = blank;
    want.replace(12, 5, "Drive");
    EXPECT_EQ(rowSeven(drawn(box, textAt(12, 7, "Drive"))), want);
    want = blank;
    // Column 30 is the last one inside the box, so three of the six letters from column 28 remain.
    want.replace(28, 3, "CD-");
    EXPECT_EQ(rowSeven(drawn(box, textAt(28, 7, "CD-ROM"))), want);
    want = blank;
    // Columns 6 to 9 are cut, which takes "CD-R"; the rest must stay in its own columns and not
    // slide to the left.
    want.replace(10, 4, "OM: ");
    EXPECT_EQ(rowSeven(drawn(box, textAt(6, 7, "CD-ROM: "))), want);
    want = blank;
    want.replace(12, 9, "Select ~D");  // a marked marker is a hot "~"
    EXPECT_EQ(rowSeven(drawn(box, hotTextAt(12, 7, "~Select ~~D"))), want);
}

// A '~' marks the next letter as the hot one, "~~" a hot '~'; the marks
// themselves take no column.
struct HotCase {
    std::string_view text;
    // Its length is also the number of columns the text takes, so the string of hot marks must be
    // equally long.
    std::string_view shown;
    std::string_view hot;  // 'h' where the hot colour is, '.' elsewhere
};

class HotTextMarks : public testing::TestWithParam<HotCase> {};

TEST_P(HotTextMarks, GiveTheirLetterTheHotColour) {
    const HotCase& c = GetParam();
    kit::ScreenBuffer screen;
    screen.resize(screenWidth, screenHeight);
    kit::Canvas canvas(screen, kit::Rect{0, 0, screenWidth - 1, screenHeight - 1});
    // The returned column counts letters and not marks: "~~~x" shows two letters and ends at 5.
    EXPECT_EQ(canvas.hotText(3, 7, c.text, 0x70, 0x74), 3 + static_cast<int>(c.shown.size())) << c.text;
    std::string shown, hot;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        const kit::Cell cell = screen.at(3 + static_cast<int>(i), 7);
        shown += static_cast<char>(cell.ch);
        // A colour that is neither of the two passed becomes '?', which no expected string
        // contains.
        hot += cell.attr == 0x74 ? 'h' : cell.attr == 0x70 ? '.' : '?';
    }
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(hot, c.hot) << c.text;
    // The next cell must be untouched, which a mark drawn as a blank or a letter too many would
    // break.
    EXPECT_EQ(screen.at(3 + static_cast<int>(c.shown.size()), 7), kit::Cell{}) << c.text;
}

// In "~~~x" the first two marks make a hot '~' and the third marks the x. A mark with no letter
// after it, as in "Save~" and "~", draws nothing and colours nothing.
INSTANTIATE_TEST_SUITE_P(Cases, HotTextMarks,
                         testing::Values(HotCase{"~Select", "Select", "h....."}, HotCase{"E~xit", "Exit", ".h.."},
                                         HotCase{"~~D", "~D", "h."}, HotCase{"~~~x", "~x", "hh"},
                                         HotCase{"a~b~c", "abc", ".hh"}, HotCase{"Save~", "Save", "...."},
                                         HotCase{"~", "", ""}, HotCase{"plain", "plain", "....."}));

TEST(CanvasText, EndsAtTheColumnAfterItsLastLetter) {
    kit::ScreenBuffer screen;
    screen.resize(screenWidth, screenHeight);
    kit::Canvas canvas(screen, box);
    // Letters that the clip hides still count: 3 plus five letters is 8, though nothing is drawn.
    EXPECT_EQ(canvas.text(3, 7, "Drive", 0x07), 8);    // left of the clip
    EXPECT_EQ(canvas.text(28, 30, "Drive", 0x07), 33);  // on no row of it
    EXPECT_EQ(canvas.hotText(28, 7, "~Drive", 0x07, 0x0F), 33);
    // Far right the column stays at the largest int rather than wrap.
    constexpr int last = std::numeric_limits<int>::max();
    // Five letters from here would end three past the largest int, a signed overflow.
    EXPECT_EQ(canvas.text(last - 2, 7, "Drive", 0x07), last);
    EXPECT_EQ(canvas.hotText(last - 2, 7, "~Drive", 0x07, 0x0F), last);
}

}  // namespace
