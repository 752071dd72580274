// Push buttons.
#include "kit/classes/button.h"

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
ButtonRecord& rec(Window* wnd) { return *buttonRecord(wnd); }
const ButtonRecord& rec(const Window* wnd) { return *buttonRecord(wnd); }

// A button does not act by itself: it sends its command number to the dialog it belongs to.
// Disabled, or outside a dialog, it does nothing.
void press(Window* button) {
    if (!button->enabled) return;
    if (Window* dlg = dialogOf(button)) SendMsg(dlg, COMMAND, button->command, 0);
}

}  // namespace

int buttonProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD:
        if (p1 == keys::ENTER || p1 == ' ') {
            press(wnd);
            return 1;
        }
        return normalProc(wnd, msg, p1, p2);
    case LEFT_BUTTON:
        // A click on a disabled button is used up here without moving the focus.
        if (!wnd->enabled) return 1;
        setFocus(wnd);
        // The focus change can run other handlers, so the button is checked again before it is
        // used.
        if (isWindow(wnd)) press(wnd);
        return 1;
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintButton(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const bool focused = state().focus == wnd;
    auto attr = wnd->colors.attr(focused ? SELECT_COLOR : STD_COLOR);
    auto hot = wnd->colors.attr(HILITE_COLOR);
    // Two tones have no colour to mark the hot letter inside an inverted
    // button: it is inverted with the rest, so the focus reads as one block.
    if (focused && state().twoTones) hot = attr;
    if (!wnd->enabled) hot = attr = static_cast<unsigned char>((attr & 0xF0) | 0x08);
    canvas.fill(r, ' ', attr);
    canvas.hotText(r.left, r.top, rec(wnd).label, attr, hot);
    if (hasAttrib(wnd, SHADOW) && wnd->parent) {
        const auto shade = static_cast<unsigned char>(wnd->parent->colors.attr(STD_COLOR) & 0xF0);
        canvas.put(r.right + 1, r.top, glyph::lowerHalf, shade);
        for (int x = r.left + 1; x <= r.right + 1; ++x) canvas.put(x, r.bottom + 1, glyph::upperHalf, shade);
    }
}

// On the label's first letter, as a reader of the screen would say it.
std::optional<CursorSpot> buttonCursor(const Window* wnd) {
    const std::string_view label = rec(wnd).label;
    int column = 0;
    for (const char c : label) {
        if (c == '~') continue;
        if (c != ' ') break;
        ++column;
    }
    if (column >= shownLength(label)) column = 0;
    return CursorSpot{wnd->rect.left + column, wnd->rect.top};
}

}  // namespace kit
