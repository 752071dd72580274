// Single-line edit boxes.
#include "kit/classes/editbox.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
EditBoxRecord& rec(Window* wnd) { return *editBoxRecord(wnd); }
const EditBoxRecord& rec(const Window* wnd) { return *editBoxRecord(wnd); }

// Edits one line of text held in the window, with a cursor index and wtop, the index of the first
// character shown. Keys, clicks and SETTEXT change the text or cursor freely and then call
// keepCursorShown, which brings both back into range before the next paint. Painting draws from
// wtop on and places the screen cursor if the box has the focus.
constexpr std::size_t maxEditLength = 255;

void keepCursorShown(Window* box) {
    const int width = box->rect.width();
    rec(box).cursor = std::clamp(rec(box).cursor, 0, static_cast<int>(rec(box).text.size()));
    if (rec(box).cursor < rec(box).wtop) rec(box).wtop = rec(box).cursor;
    if (rec(box).cursor >= rec(box).wtop + width) rec(box).wtop = rec(box).cursor - width + 1;
}

int editKey(Window* box, int key) {
    std::string& t = rec(box).text;
    switch (key) {
    case keys::LEFT: --rec(box).cursor; break;
    case keys::RIGHT: ++rec(box).cursor; break;
    case keys::HOME: rec(box).cursor = 0; break;
    case keys::END: rec(box).cursor = static_cast<int>(t.size()); break;
    case keys::BS:
        if (rec(box).cursor > 0) t.erase(static_cast<std::size_t>(--rec(box).cursor), 1);
        break;
    case keys::DEL:
        if (rec(box).cursor < static_cast<int>(t.size())) t.erase(static_cast<std::size_t>(rec(box).cursor), 1);
        break;
    default:
        if (key >= ' ' && key < 256 && key != 127) {
            if (t.size() < std::min(maxEditLength, rec(box).editLimit)) {
                t.insert(t.begin() + rec(box).cursor, static_cast<char>(key));
                ++rec(box).cursor;
            }
            break;
        }
        return normalProc(box, KEYBOARD, key, 0);
    }
    keepCursorShown(box);
    return 1;
}

}  // namespace

void setEditText(Window* box, std::string_view text) {
    rec(box).text.assign(text.substr(0, std::min(maxEditLength, rec(box).editLimit)));
    rec(box).cursor = static_cast<int>(rec(box).text.size());
    rec(box).wtop = 0;
    keepCursorShown(box);
}

int editBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return editKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON:
        setFocus(wnd);
        rec(wnd).cursor = rec(wnd).wtop + static_cast<int>(p1) - wnd->rect.left;
        keepCursorShown(wnd);
        return 1;
    case SETTEXT: setEditText(wnd, p1 ? reinterpret_cast<const char*>(p1) : ""); return 1;
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintEditBox(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const auto attr = wnd->colors.attr(STD_COLOR);
    canvas.fill(r, ' ', attr);
    const std::string_view shown = std::string_view(rec(wnd).text).substr(
        std::min<std::size_t>(static_cast<std::size_t>(rec(wnd).wtop), rec(wnd).text.size()));
    Canvas inner = canvas.clippedTo(r);
    inner.text(r.left, r.top, shown, attr);
}

// Where typing goes.
std::optional<CursorSpot> editBoxCursor(const Window* wnd) {
    return CursorSpot{wnd->rect.left + rec(wnd).cursor - rec(wnd).wtop, wnd->rect.top};
}

}  // namespace kit
