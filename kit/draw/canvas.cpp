#include "kit/draw/canvas.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kit {

static_assert(std::is_trivially_copyable_v<Cell>);

// By block copies that double in size: a few moves for a row and a dozen
// for the whole screen, where a step per cell (the compiler does not widen a
// two-byte cell's loop) made the desktop's fill most of a frame's time.
void fillCells(Cell* first, std::size_t count, Cell value) {
    if (count == 0) return;
    first[0] = value;
    for (std::size_t done = 1; done < count;) {
        const std::size_t step = std::min(done, count - done);
        std::memcpy(first + done, first, step * sizeof(Cell));
        done += step;
    }
}

Canvas::Canvas(ScreenBuffer& screen, Rect clip) : screen_(&screen) {
    clip_.left = std::max(clip.left, 0);
    clip_.top = std::max(clip.top, 0);
    clip_.right = std::min(clip.right, screen.width - 1);
    clip_.bottom = std::min(clip.bottom, screen.height - 1);
}

Canvas Canvas::clippedTo(Rect r) const {
    Rect c{std::max(clip_.left, r.left), std::max(clip_.top, r.top),
           std::min(clip_.right, r.right), std::min(clip_.bottom, r.bottom)};
    return Canvas(*screen_, c);
}

void Canvas::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    if (!clip_.contains(x, y)) return;
    screen_->at(x, y) = Cell{ch, attr};
}

// Every loop below runs over the part inside the clip only, so a rectangle
// of any size costs no more than the screen, and the bounds are worked out in
// a wider type: no edge of an int rectangle can overflow.
namespace {

struct Span {
    int first, last;  // inclusive; empty when first > last
};

Span within(long long first, long long last, int clipFirst, int clipLast) {
    return Span{static_cast<int>(std::max<long long>(first, clipFirst)),
                static_cast<int>(std::min<long long>(last, clipLast))};
}

}  // namespace

// The row and the columns are checked once for a whole text, not for each
// letter: texts are most of what a frame draws after the fills.
int Canvas::text(int x, int y, std::string_view s, std::uint8_t attr) {
    const long long end = x + static_cast<long long>(s.size());
    if (y >= clip_.top && y <= clip_.bottom) {
        const Span cols = within(x, end - 1, clip_.left, clip_.right);
        for (int col = cols.first; col <= cols.last; ++col) {
            const auto at = static_cast<std::size_t>(col - static_cast<long long>(x));
            screen_->at(col, y) = Cell{static_cast<std::uint8_t>(s[at]), attr};
        }
    }
    return static_cast<int>(std::min<long long>(end, std::numeric_limits<int>::max()));
}

// A '~' makes the letter after it the hot one ("~~" shows a hot '~'); the
// runs between the marks are drawn as plain texts.
int Canvas::hotText(int x, int y, std::string_view s, std::uint8_t attr, std::uint8_t hotAttr) {
    for (;;) {
        const auto mark = s.find('~');
        if (mark == std::string_view::npos) return text(x, y, s, attr);
        x = text(x, y, s.substr(0, mark), attr);
        // A mark at the very end marks nothing.
        if (mark + 1 == s.size()) return x;
        x = text(x, y, s.substr(mark + 1, 1), hotAttr);
        s.remove_prefix(mark + 2);
    }
}

void Canvas::fill(Rect r, std::uint8_t ch, std::uint8_t attr) {
    const Span cols = within(r.left, r.right, clip_.left, clip_.right);
    const Span rows = within(r.top, r.bottom, clip_.top, clip_.bottom);
    if (cols.first > cols.last) return;
    if (rows.first > rows.last) return;
    const auto count = static_cast<std::size_t>(cols.last - cols.first + 1);
    // Rows as wide as the screen follow one another in the buffer: the
    // desktop, most of every frame, is then one fill.
    if (cols.first == 0 && cols.last == screen_->width - 1) {
        fillCells(&screen_->at(0, rows.first), count * static_cast<std::size_t>(rows.last - rows.first + 1),
                  Cell{ch, attr});
        return;
    }
    for (int y = rows.first; y <= rows.last; ++y) fillCells(&screen_->at(cols.first, y), count, Cell{ch, attr});
}

void Canvas::frame(Rect r, bool doubleLine, std::uint8_t attr) {
    using namespace glyph;
    const std::uint8_t h = doubleLine ? dhline : hline, v = doubleLine ? dvline : vline;
    // The lines are clipped as wholes, each to its row or column.
    const auto rowShown = [this](int y) { return y >= clip_.top && y <= clip_.bottom; };
    const auto columnShown = [this](int x) { return x >= clip_.left && x <= clip_.right; };
    const Span inner = within(r.left + 1LL, r.right - 1LL, clip_.left, clip_.right);
    if (inner.first <= inner.last) {
        const auto count = static_cast<std::size_t>(inner.last - inner.first + 1);
        if (rowShown(r.top)) fillCells(&screen_->at(inner.first, r.top), count, Cell{h, attr});
        if (rowShown(r.bottom)) fillCells(&screen_->at(inner.first, r.bottom), count, Cell{h, attr});
    }
    const Span sides = within(r.top + 1LL, r.bottom - 1LL, clip_.top, clip_.bottom);
    const bool leftShown = columnShown(r.left), rightShown = columnShown(r.right);
    for (int y = sides.first; y <= sides.last; ++y) {
        if (leftShown) screen_->at(r.left, y) = Cell{v, attr};
        if (rightShown) screen_->at(r.right, y) = Cell{v, attr};
    }
    put(r.left, r.top, doubleLine ? dtl : tl, attr);
    put(r.right, r.top, doubleLine ? dtr : tr, attr);
    put(r.left, r.bottom, doubleLine ? dbl : bl, attr);
    put(r.right, r.bottom, doubleLine ? dbr : br, attr);
}

void Canvas::shadow(Rect r) {
    auto darken = [this](long long x, long long y) {
        if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
        screen_->at(static_cast<int>(x), static_cast<int>(y)).attr = 0x08;
    };
    const Span rows = within(r.top + 1LL, r.bottom + 1LL, clip_.top, clip_.bottom);
    for (int y = rows.first; y <= rows.last; ++y) darken(r.right + 1LL, y);
    const Span cols = within(r.left + 1LL, r.right, clip_.left, clip_.right);
    for (int x = cols.first; x <= cols.last; ++x) darken(x, r.bottom + 1LL);
}

int shownLength(std::string_view s) {
    int n = 0;
    bool hot = false;
    for (char c : s) {
        if (c == '~' && !hot) {
            hot = true;
            continue;
        }
        hot = false;
        ++n;
    }
    return n;
}

char hotKeyOf(std::string_view s) {
    auto at = s.find('~');
    if (at == std::string_view::npos || at + 1 >= s.size()) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(s[at + 1])));
}

}  // namespace kit
