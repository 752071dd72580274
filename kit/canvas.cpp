/*
 * Draws character cells into a screen buffer through a clip rectangle whose four edges are
 * inclusive. Text, fills and frames all end in put, which drops cells outside the clip, so shapes
 * may run over the edge; shadow makes the same test itself because it changes only a cell's
 * attribute. In marked strings a tilde makes the next character hot, and hotText, shownLength and
 * hotKeyOf must agree on that rule.
 */
#include "kit/canvas.h"

#include <algorithm>
#include <cctype>

namespace kit {

// Cutting the clip to the buffer here is what lets put index the screen after one test. On 80
// columns the last column allowed is 79.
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

// Returns the column after the text, counting clipped characters too, so the next piece can follow
// on.
int Canvas::text(int x, int y, std::string_view s, std::uint8_t attr) {
    for (char c : s) put(x++, y, static_cast<std::uint8_t>(c), attr);
    return x;
}

int Canvas::hotText(int x, int y, std::string_view s, std::uint8_t attr, std::uint8_t hotAttr) {
    bool hot = false;
    for (char c : s) {
        // Only the first tilde of a pair is a marker: "~~" draws one tilde in the hot attribute.
        if (c == '~' && !hot) {
            hot = true;
            continue;
        }
        put(x++, y, static_cast<std::uint8_t>(c), hot ? hotAttr : attr);
        hot = false;
    }
    return x;
}

void Canvas::fill(Rect r, std::uint8_t ch, std::uint8_t attr) {
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) put(x, y, ch, attr);
}

void Canvas::frame(Rect r, bool doubleLine, std::uint8_t attr) {
    using namespace glyph;
    const std::uint8_t h = doubleLine ? dhline : hline, v = doubleLine ? dvline : vline;
    for (int x = r.left + 1; x < r.right; ++x) {
        put(x, r.top, h, attr);
        put(x, r.bottom, h, attr);
    }
    for (int y = r.top + 1; y < r.bottom; ++y) {
        put(r.left, y, v, attr);
        put(r.right, y, v, attr);
    }
    put(r.left, r.top, doubleLine ? dtl : tl, attr);
    put(r.right, r.top, doubleLine ? dtr : tr, attr);
    put(r.left, r.bottom, doubleLine ? dbl : bl, attr);
    put(r.right, r.bottom, doubleLine ? dbr : br, attr);
}

void Canvas::shadow(Rect r) {
    auto darken = [this](int x, int y) {
        if (!clip_.contains(x, y)) return;
        Cell& c = screen_->at(x, y);
        c.attr = 0x08;
    };
    // The strip starts one row down and includes the lower right corner, so the loop below stops
    // at r.right.
    for (int y = r.top + 1; y <= r.bottom + 1; ++y) darken(r.right + 1, y);
    for (int x = r.left + 1; x <= r.right; ++x) darken(x, r.bottom + 1);
}

// Counts the cells hotText would fill: "~File" gives 4, and a lone tilde at the end gives nothing.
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
    // No tilde, or one with nothing after it, means no hot key.
    if (at == std::string_view::npos || at + 1 >= s.size()) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(s[at + 1])));
}

}  // namespace kit
