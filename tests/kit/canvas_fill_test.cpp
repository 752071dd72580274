// Filling a rectangle sets every cell of it inside the clip and no other,
// whatever the row's width: the fill copies blocks that double in size, so
// the widths around the powers of two are where a miscount would show.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "kit/canvas.h"

namespace {

struct FillCase {
    kit::Rect clip, fill;
};

constexpr int screenWidth = 80, screenHeight = 25;

bool insideBoth(const FillCase& c, int x, int y) { return c.clip.contains(x, y) && c.fill.contains(x, y); }

class CanvasFill : public testing::TestWithParam<FillCase> {};

TEST_P(CanvasFill, SetsTheClippedRectangleAlone) {
    const FillCase& c = GetParam();
    kit::ScreenBuffer screen;
    screen.resize(screenWidth, screenHeight);
    kit::Canvas canvas(screen, c.clip);
    canvas.fill(c.fill, 'x', 0x1E);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            const kit::Cell want = insideBoth(c, x, y) ? kit::Cell{'x', 0x1E} : kit::Cell{};
            ASSERT_EQ(screen.at(x, y), want) << "at " << x << "," << y;
        }
}

const kit::Rect whole{0, 0, screenWidth - 1, screenHeight - 1};

INSTANTIATE_TEST_SUITE_P(Widths, CanvasFill,
                         testing::Values(FillCase{whole, whole}, FillCase{whole, {5, 3, 5, 3}},
                                         FillCase{whole, {5, 3, 6, 4}}, FillCase{whole, {5, 3, 7, 9}},
                                         FillCase{whole, {0, 0, 15, 0}}, FillCase{whole, {0, 0, 16, 1}},
                                         FillCase{whole, {1, 2, 33, 2}}, FillCase{whole, {3, 1, 66, 20}},
                                         FillCase{whole, {0, 24, 78, 24}},
                                         // Reaching past the screen or the clip on every side.
                                         FillCase{whole, {-40, -10, 200, 100}},
                                         FillCase{{10, 5, 41, 8}, {0, 0, 79, 24}},
                                         FillCase{{10, 5, 42, 8}, {12, 6, 90, 7}},
                                         // Nothing inside: no cell changes.
                                         FillCase{whole, {30, 5, 29, 9}},
                                         FillCase{{10, 5, 20, 8}, {30, 5, 40, 9}}));

TEST(FillCells, SetsExactlyTheCountGiven) {
    for (std::size_t count : {0U, 1U, 2U, 3U, 4U, 5U, 7U, 8U, 9U, 127U, 128U, 129U, 2000U}) {
        std::vector<kit::Cell> cells(count + 2, kit::Cell{'.', 0x07});
        kit::fillCells(cells.data() + 1, count, kit::Cell{'#', 0x70});
        EXPECT_EQ(cells.front(), (kit::Cell{'.', 0x07})) << count;
        EXPECT_EQ(cells.back(), (kit::Cell{'.', 0x07})) << count;
        for (std::size_t i = 1; i <= count; ++i) ASSERT_EQ(cells[i], (kit::Cell{'#', 0x70})) << count << " at " << i;
    }
}

}  // namespace
