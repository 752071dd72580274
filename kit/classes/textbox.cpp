// Text boxes: lines of text with colour changes (174 to the highlight
// colours, 175 back), links that Tab selects, a vertical scroll bar when the
// lines do not fit, scrolling by keys and by the mouse.
#include "kit/classes/textbox.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
TextBoxRecord& rec(Window* wnd) { return *textBoxRecord(wnd); }
const TextBoxRecord& rec(const Window* wnd) { return *textBoxRecord(wnd); }

constexpr unsigned char toHighlight = 174, toStandard = 175;
constexpr int ctrlHome = keys::extended(0x77), ctrlEnd = keys::extended(0x75);
constexpr int margin = 1;  // a blank column before the text

int rows(const Window* box) { return std::max(0, box->rect.height()); }
int lineCount(const Window* box) { return static_cast<int>(rec(box).lines.size()); }
// 30 lines in a box of 10 rows give 20, so the last page is full; a text that fits gives 0 and
// cannot scroll.
int lastTop(const Window* box) { return std::max(0, lineCount(box) - rows(box)); }

// Painting, clicks and the sideways limit all ask this, so they agree on whether the last column
// belongs to the bar or to the text.
bool showsScrollBar(const Window* box) {
    return hasAttrib(box, VSCROLLBAR) && lineCount(box) > rows(box) && rows(box) > 0;
}

// Callers pass tops beyond either end, such as wtop - 1 at the first line, and rely on this clamp
// to keep wtop valid.
void scrollTo(Window* box, int top) { rec(box).wtop = std::clamp(top, 0, lastTop(box)); }

// Sideways: a line wider than the box is shown from wleft on, Left and
// Right move it a column at a time.
int shownColumns(const Window* box) {
    return std::max(0, box->rect.width() - margin - (showsScrollBar(box) ? 1 : 0));
}

int widestLine(const Window* box) {
    int widest = 0;
    for (const std::string& line : rec(box).lines) {
        // Colour codes take no column on the screen, so they are left out of the width. The cast
        // matters where char is signed: 174 would otherwise compare as a negative number.
        const auto codes = std::count_if(line.begin(), line.end(), [](char c) {
            const auto ch = static_cast<unsigned char>(c);
            return ch == toHighlight || ch == toStandard;
        });
        widest = std::max(widest, static_cast<int>(line.size()) - static_cast<int>(codes));
    }
    return widest;
}

void scrollSideways(Window* box, int left) {
    rec(box).wleft = std::clamp(left, 0, std::max(0, widestLine(box) - shownColumns(box)));
}

bool shown(const TextSpan& s) { return s.last >= s.first; }

void bringIntoView(Window* box, int line) {
    if (line < rec(box).wtop) scrollTo(box, line);
    else if (line >= rec(box).wtop + rows(box)) scrollTo(box, line - rows(box) + 1);
}

// The next link that shows any text, wrapping round; false when there is none.
bool stepLink(Window* box, int direction) {
    const int n = static_cast<int>(rec(box).spans.size());
    int at = rec(box).selection;
    // With no valid selection the search starts just outside the list, so the first step forward
    // tries link 0 and the first step back tries link n - 1.
    if (at < 0 || at >= n) at = direction > 0 ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative, hence the added n: from link 0 of 3, one
        // step back gives -1, then 2. The last of the n steps comes back to the start, so a sole
        // link is found again and scrolled into view.
        const int i = ((at + direction * step) % n + n) % n;
        if (!shown(rec(box).spans[i])) continue;
        rec(box).selection = i;
        bringIntoView(box, rec(box).spans[i].line);
        return true;
    }
    return false;
}

// The dialog tells its controls apart by the command sent along; a box outside any dialog notifies
// nobody.
void notify(Window* box, int notice) {
    if (Window* dlg = dialogOf(box)) SendMsg(dlg, COMMAND, box->command, notice);
}

int textKey(Window* box, int key) {
    switch (key) {
    case keys::LEFT: scrollSideways(box, rec(box).wleft - 1); return 1;
    case keys::RIGHT: scrollSideways(box, rec(box).wleft + 1); return 1;
    case keys::UP: scrollTo(box, rec(box).wtop - 1); return 1;
    case keys::DOWN: scrollTo(box, rec(box).wtop + 1); return 1;
    case keys::PGUP: scrollTo(box, rec(box).wtop - std::max(1, rows(box))); return 1;
    case keys::PGDN: scrollTo(box, rec(box).wtop + std::max(1, rows(box))); return 1;
    case keys::HOME:
    case ctrlHome: scrollTo(box, 0); return 1;
    case keys::END:
    case ctrlEnd: scrollTo(box, lastTop(box)); return 1;
    case keys::TAB:
    case keys::SHIFT_TAB:
        // Without links Tab goes on to the next control, as in any dialog.
        if (stepLink(box, key == keys::TAB ? 1 : -1)) return 1;
        break;
    case keys::ENTER:
        // Enter without a valid selection is not used up here: it goes on to normalProc like any
        // other key.
        if (rec(box).selection >= 0 && rec(box).selection < static_cast<int>(rec(box).spans.size())) {
            notify(box, LB_CHOOSE);
            return 1;
        }
        break;
    default: break;
    }
    return normalProc(box, KEYBOARD, key, 0);
}

// Maps wtop from 0..lastTop to 0..track - 1, rounded to the nearest row; -1 means there is no row
// between the arrows. With 12 rows and 30 lines the track is 10 and the last top 18, so wtop 9
// gives (81 + 9) / 18 = 5.
int thumbRow(const Window* box) {
    const int track = rows(box) - 2;
    if (track <= 0) return -1;
    const int top = lastTop(box);
    return top > 0 ? (rec(box).wtop * (track - 1) + top / 2) / top : 0;
}

// The thumb follows the mouse along the track.
void dragThumb(Window* box, int y) {
    const int track = rows(box) - 2;
    // A track of one row has nowhere to drag to, and the division below would be by zero.
    if (track <= 1) return;
    const int at = std::clamp(y - (box->rect.top + 1), 0, track - 1);
    // The reverse of thumbRow: with 12 rows and 30 lines, track row 5 gives (90 + 4) / 9 = 10,
    // which thumbRow draws at row 5 again.
    scrollTo(box, (at * lastTop(box) + (track - 1) / 2) / (track - 1));
}

// The arrows are tested before the thumb, so in a box of two rows, which has no track, both rows
// still scroll by a line. Clicks on the track beside the thumb move a whole page.
void scrollBarClick(Window* box, int y) {
    const Rect& r = box->rect;
    if (y == r.top) scrollTo(box, rec(box).wtop - 1);
    else if (y == r.bottom) scrollTo(box, rec(box).wtop + 1);
    else if (const int thumb = r.top + 1 + thumbRow(box); y < thumb) scrollTo(box, rec(box).wtop - rows(box));
    else if (y > thumb) scrollTo(box, rec(box).wtop + rows(box));
    else state().mouseTarget = box;  // a drag of the thumb follows as MOUSE_MOVED
}

// Columns count shown characters from the start of the line, colour codes left out and wleft not
// subtracted. A span whose last is below its first matches no column.
int spanAt(const Window* box, int line, int column) {
    for (int i = 0; i < static_cast<int>(rec(box).spans.size()); ++i) {
        const TextSpan& s = rec(box).spans[i];
        if (s.line == line && column >= s.first && column <= s.last) return i;
    }
    return -1;
}

int textClick(Window* box, int x, int y, int notice) {
    setFocus(box);
    // Everything below reads the box and its record, so nothing more is done if the box is gone
    // after the focus change.
    if (!isWindow(box)) return 1;
    const Rect& r = box->rect;
    if (!r.contains(x, y)) return 1;
    if (showsScrollBar(box) && x == r.right) {
        scrollBarClick(box, y);
        return 1;
    }
    const int link = spanAt(box, rec(box).wtop + (y - r.top), x - (r.left + margin) + rec(box).wleft);
    if (link < 0) return 1;
    // Set before the notice goes out, so the dialog can read from the record which link was
    // clicked. The box is not touched after the notice.
    rec(box).selection = link;
    notify(box, notice);
    return 1;
}

}  // namespace

int textBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    const int x = static_cast<int>(p1), y = static_cast<int>(p2);
    switch (msg) {
    case KEYBOARD: return textKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return textClick(wnd, x, y, LEFT_BUTTON);
    case DOUBLE_CLICK: return textClick(wnd, x, y, DOUBLE_CLICK);
    case MOUSE_MOVED:
        if (showsScrollBar(wnd)) dragThumb(wnd, y);
        return 1;
    // Here p1 is a count of notches, not a column; the limit of 8 keeps one message to 24 lines at
    // most.
    case MOUSE_WHEEL:
        // Three lines a notch, as most terminals' own scrollback moves.
        scrollTo(wnd, rec(wnd).wtop + 3 * std::clamp(x, -8, 8));
        return 1;
    case ADDTEXT:
        rec(wnd).lines.emplace_back(p1 ? reinterpret_cast<const char*>(p1) : "");
        return 1;
    // Links, selection and offsets go with the lines: left behind, they would refer to text that
    // is no longer there.
    case CLEARTEXT:
        rec(wnd).lines.clear();
        rec(wnd).spans.clear();
        rec(wnd).selection = -1;
        rec(wnd).wtop = 0;
        rec(wnd).wleft = 0;
        return 1;
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintTextBox(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const auto standard = wnd->colors.attr(STD_COLOR);
    const auto highlight = wnd->colors.attr(HILITE_COLOR);
    const auto selected = wnd->colors.attr(SELECT_COLOR);
    canvas.fill(r, ' ', standard);
    const bool bar = showsScrollBar(wnd);
    // The clip keeps long lines off the scroll bar's column and inside the box, so the loop need
    // not check the right edge.
    Canvas inner = canvas.clippedTo(Rect{r.left, r.top, bar ? r.right - 1 : r.right, r.bottom});
    // Only the lines in view are drawn, however long the text.
    for (int row = 0; row < rows(wnd); ++row) {
        const int line = rec(wnd).wtop + row;
        if (line >= lineCount(wnd)) break;
        const int y = r.top + row;
        int column = 0;
        // Each line starts in the standard colours: a highlight left open does not run on into the
        // next line.
        auto attr = standard;
        for (const char c : rec(wnd).lines[static_cast<std::size_t>(line)]) {
            const auto ch = static_cast<unsigned char>(c);
            if (ch == toHighlight || ch == toStandard) {
                attr = ch == toHighlight ? highlight : standard;
                continue;
            }
            // Columns left of wleft are walked but not drawn, since a colour change among them
            // still applies to the part in view.
            if (column >= rec(wnd).wleft) {
                const int link = spanAt(wnd, line, column);
                // A link's own colours win over the colour codes in the text.
                const auto look = link < 0 ? attr : link == rec(wnd).selection ? selected : highlight;
                inner.put(r.left + margin + column - rec(wnd).wleft, y, ch, look);
            }
            ++column;
        }
    }
    if (!bar) return;
    const auto frame = wnd->colors.attr(FRAME_COLOR);
    for (int y = r.top + 1; y < r.bottom; ++y) canvas.put(r.right, y, glyph::mediumShade, frame);
    canvas.put(r.right, r.top, glyph::upArrow, frame);
    canvas.put(r.right, r.bottom, glyph::downArrow, frame);
    if (const int thumb = thumbRow(wnd); thumb >= 0) canvas.put(r.right, r.top + 1 + thumb, glyph::block, frame);
}

// On the selected link's first letter while it is in view, else on the
// first line shown.
std::optional<CursorSpot> textBoxCursor(const Window* wnd) {
    const Rect& r = wnd->rect;
    CursorSpot spot{r.left + margin, r.top};
    if (rec(wnd).selection >= 0 && rec(wnd).selection < static_cast<int>(rec(wnd).spans.size())) {
        const TextSpan& link = rec(wnd).spans[static_cast<std::size_t>(rec(wnd).selection)];
        const int x = r.left + margin + link.first - rec(wnd).wleft;
        const int y = r.top + link.line - rec(wnd).wtop;
        // A link scrolled out of view, or one whose first letter is hidden sideways, leaves the
        // cursor at the top left.
        if (shown(link) && y >= r.top && y <= r.bottom && x >= r.left + margin && x < r.left + margin + shownColumns(wnd))
            spot = CursorSpot{x, y};
    }
    return spot;
}

}  // namespace kit
