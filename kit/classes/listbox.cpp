// List boxes: lines, the selected line, scrolling, the vertical scroll bar.
#include "kit/classes/listbox.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
ListBoxRecord& rec(Window* wnd) { return *listBoxRecord(wnd); }
const ListBoxRecord& rec(const Window* wnd) { return *listBoxRecord(wnd); }

int visibleLines(const Window* box) { return std::max(1, box->rect.height() - 2); }
int lineCount(const Window* box) { return static_cast<int>(rec(box).items.size()); }

// The bar appears only when the list overflows: a box 10 rows high shows 8 lines and gets its bar
// with the ninth.
bool showsScrollBar(const Window* box) {
    return hasAttrib(box, VSCROLLBAR) && lineCount(box) > visibleLines(box);
}

void select(Window* box, int line) {
    if (lineCount(box) == 0) return;
    line = std::clamp(line, 0, lineCount(box) - 1);
    const int visible = visibleLines(box);
    if (line < rec(box).wtop) rec(box).wtop = line;
    if (line >= rec(box).wtop + visible) rec(box).wtop = line - visible + 1;
    if (line == rec(box).selection) return;
    rec(box).selection = line;
    notifyLine(box, LB_SELECTION);
}

int listKey(Window* box, int key) {
    const int visible = visibleLines(box);
    switch (key) {
    case keys::UP: select(box, rec(box).selection - 1); return 1;
    case keys::DOWN: select(box, rec(box).selection + 1); return 1;
    case keys::PGUP: select(box, rec(box).selection - visible); return 1;
    case keys::PGDN: select(box, rec(box).selection + visible); return 1;
    case keys::HOME: select(box, 0); return 1;
    case keys::END: select(box, lineCount(box) - 1); return 1;
    case keys::ENTER:
        if (rec(box).selection >= 0) {
            notifyLine(box, LB_CHOOSE);
            return 1;
        }
        break;
    default: break;
    }
    return normalProc(box, KEYBOARD, key, 0);
}

// The scroll bar's track: the rows between its arrows.
int trackRows(const Window* box) { return box->rect.height() - 4; }

// The line whose place on the track is at row y, the track's ends included.
void selectAtTrack(Window* box, int y) {
    const int track = trackRows(box);
    const int at = std::clamp(y - (box->rect.top + 2), 0, std::max(0, track - 1));
    select(box, track > 1 ? at * (lineCount(box) - 1) / (track - 1) : 0);
}

// The wheel moves the view three lines a notch; the selected line is kept in
// view, so what Enter chooses is what is seen.
void scrollView(Window* box, int notches) {
    const int visible = visibleLines(box);
    const int lastTop = std::max(0, lineCount(box) - visible);
    const int top = std::clamp(rec(box).wtop + 3 * std::clamp(notches, -8, 8), 0, lastTop);
    if (top == rec(box).wtop) return;
    rec(box).wtop = top;
    if (rec(box).selection < top) select(box, top);
    else if (rec(box).selection >= top + visible) select(box, top + visible - 1);
}

// A click: on the scroll bar it scrolls, on a line it selects it.
int listClick(Window* box, int x, int y, bool twice) {
    setFocus(box);
    if (!isWindow(box)) return 1;
    const Rect& r = box->rect;
    if (showsScrollBar(box) && x == r.right) {
        if (y == r.top + 1) select(box, rec(box).selection - 1);
        else if (y == r.bottom - 1) select(box, rec(box).selection + 1);
        else if (y > r.top + 1 && y < r.bottom - 1) {
            selectAtTrack(box, y);
            // Held down, the thumb follows the pointer (MOUSE_MOVED).
            if (isWindow(box)) state().mouseTarget = box;
        }
        return 1;
    }
    const int line = rec(box).wtop + (y - (r.top + 1));
    if (y <= r.top || y >= r.bottom || line >= lineCount(box)) return 1;
    select(box, line);
    if (twice && isWindow(box)) notifyLine(box, LB_CHOOSE);
    return 1;
}

}  // namespace

// The notice travels as the second parameter, where dialogProc looks to tell it from a button
// press. A list outside any dialog reports nothing.
void notifyLine(Window* box, int notice) {
    if (Window* dlg = dialogOf(box)) SendMsg(dlg, COMMAND, box->command, notice);
}

int listBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return listKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return listClick(wnd, static_cast<int>(p1), static_cast<int>(p2), false);
    case DOUBLE_CLICK: return listClick(wnd, static_cast<int>(p1), static_cast<int>(p2), true);
    case MOUSE_MOVED:
        if (showsScrollBar(wnd) && state().mouseTarget == wnd) selectAtTrack(wnd, static_cast<int>(p2));
        return 1;
    case MOUSE_WHEEL: scrollView(wnd, static_cast<int>(p1)); return 1;
    case ADDTEXT:
        rec(wnd).items.push_back(p1 ? reinterpret_cast<const char*>(p1) : "");
        if (rec(wnd).selection < 0) rec(wnd).selection = 0;
        return 1;
    case CLEARTEXT:
        rec(wnd).items.clear();
        rec(wnd).selection = -1;
        rec(wnd).wtop = 0;
        return 1;
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintListBox(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const auto std = wnd->colors.attr(STD_COLOR);
    canvas.fill(r, ' ', std);
    const bool focused = state().focus == wnd;
    canvas.frame(r, false, wnd->colors.attr(FRAME_COLOR));
    Canvas inner = canvas.clippedTo(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    // Only the lines in view are drawn, however long the list.
    const int visible = visibleLines(wnd);
    for (int row = 0; row < visible; ++row) {
        const int line = rec(wnd).wtop + row;
        if (line >= lineCount(wnd)) break;
        const int y = r.top + 1 + row;
        const auto attr = line == rec(wnd).selection
                              ? wnd->colors.attr(focused ? SELECT_COLOR : HILITE_COLOR)
                              : std;
        inner.fill(Rect{r.left + 1, y, r.right - 1, y}, ' ', attr);
        inner.text(r.left + 1, y, rec(wnd).items[static_cast<std::size_t>(line)], attr);
    }
    if (!showsScrollBar(wnd)) return;
    const auto bar = wnd->colors.attr(FRAME_COLOR);
    canvas.put(r.right, r.top + 1, glyph::upArrow, bar);
    canvas.put(r.right, r.bottom - 1, glyph::downArrow, bar);
    const int track = trackRows(wnd);
    for (int i = 0; i < track; ++i) canvas.put(r.right, r.top + 2 + i, glyph::mediumShade, bar);
    if (track > 0) {
        const int n = lineCount(wnd);
        const int at = n > 1 ? std::max(0, rec(wnd).selection) * (track - 1) / (n - 1) : 0;
        canvas.put(r.right, r.top + 2 + at, glyph::block, bar);
    }
}

// On the selected line, or on the first line of an empty list or of one whose
// selected line is scrolled away.
std::optional<CursorSpot> listBoxCursor(const Window* wnd) {
    const Rect& r = wnd->rect;
    const int row = rec(wnd).selection - rec(wnd).wtop;
    const bool inView = rec(wnd).selection >= 0 && row >= 0 && row < visibleLines(wnd);
    return CursorSpot{r.left + 1, r.top + 1 + (inView ? row : 0)};
}

}  // namespace kit
