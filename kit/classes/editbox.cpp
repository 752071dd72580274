// Single-line edit boxes.
#include "kit/classes/editbox.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {
namespace {

constexpr std::size_t maxEditLength = 255;

void keepCursorShown(Window* box) {
    const int width = box->rect.width();
    box->cursor = std::clamp(box->cursor, 0, static_cast<int>(box->text.size()));
    if (box->cursor < box->wtop) box->wtop = box->cursor;
    if (box->cursor >= box->wtop + width) box->wtop = box->cursor - width + 1;
}

int editKey(Window* box, int key) {
    std::string& t = box->text;
    switch (key) {
    case keys::LEFT: --box->cursor; break;
    case keys::RIGHT: ++box->cursor; break;
    case keys::HOME: box->cursor = 0; break;
    case keys::END: box->cursor = static_cast<int>(t.size()); break;
    case keys::BS:
        if (box->cursor > 0) t.erase(static_cast<std::size_t>(--box->cursor), 1);
        break;
    case keys::DEL:
        if (box->cursor < static_cast<int>(t.size())) t.erase(static_cast<std::size_t>(box->cursor), 1);
        break;
    default:
        if (key >= ' ' && key < 256 && key != 127) {
            if (t.size() < std::min(maxEditLength, box->editLimit)) {
                t.insert(t.begin() + box->cursor, static_cast<char>(key));
                ++box->cursor;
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
    box->text.assign(text.substr(0, std::min(maxEditLength, box->editLimit)));
    box->cursor = static_cast<int>(box->text.size());
    box->wtop = 0;
    keepCursorShown(box);
}

int editBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return editKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON:
        setFocus(wnd);
        wnd->cursor = wnd->wtop + static_cast<int>(p1) - wnd->rect.left;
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
    const std::string_view shown = std::string_view(wnd->text).substr(
        std::min<std::size_t>(static_cast<std::size_t>(wnd->wtop), wnd->text.size()));
    Canvas inner = canvas.clippedTo(r);
    inner.text(r.left, r.top, shown, attr);
}

// Where typing goes.
std::optional<CursorSpot> editBoxCursor(const Window* wnd) {
    return CursorSpot{wnd->rect.left + wnd->cursor - wnd->wtop, wnd->rect.top};
}

}  // namespace kit
