#include "kit/loop/compose.h"

#include <algorithm>
#include <optional>

#include "kit/classes/class_table.h"
#include "kit/classes/dialog.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/draw/canvas.h"
#include "kit/loop/input.h"
#include "kit/loop/size_notice.h"

namespace kit {
namespace {

void paintTree(Window* wnd, Rect clip) {
    auto& st = state();
    Canvas canvas(st.screen, clip);
    paintWindow(wnd, canvas);
    Rect inner{std::max(clip.left, wnd->rect.left), std::max(clip.top, wnd->rect.top),
               std::min(clip.right, wnd->rect.right), std::min(clip.bottom, wnd->rect.bottom)};
    for (Window* child : wnd->children)
        if (!child->overlay && !child->hidden) paintTree(child, inner);
}

bool inside(const Window* wnd, const Window* ancestor) {
    for (; wnd; wnd = wnd->parent)
        if (wnd == ancestor) return true;
    return false;
}

// The window the cursor stands for: a notice on top is what is being read
// while work goes on; otherwise the focus.
Window* cursorOwner() {
    auto& st = state();
    for (auto it = st.overlays.rbegin(); it != st.overlays.rend(); ++it)
        if (!(*it)->hidden) {
            if ((*it)->notice) return *it;
            break;
        }
    if (isWindow(st.focus)) return st.focus;
    return st.app && !st.app->hidden ? st.app : nullptr;
}

std::optional<CursorSpot> spotOf(const Window* owner) {
    if (owner->notice) {
        const DialogRecord* box = dialogRecord(owner);
        return CursorSpot{owner->rect.left + 2, owner->rect.top + (box ? box->textRow : 1), false};
    }
    const SPOTTER spotter = classRow(owner->cls).cursor;
    return spotter ? spotter(owner) : std::nullopt;
}

// After every frame the cursor stands on the focus, shown there when the
// focus is on a control or a menu, so that screen readers and braille
// displays follow it; a cell that another window covers keeps it hidden.
void placeCursor() {
    auto& st = state();
    st.screen.cursorVisible = false;
    st.screen.cursorPlaced = false;
    Window* owner = cursorOwner();
    if (!owner) return;
    std::optional<CursorSpot> spot = spotOf(owner);
    if (!spot && owner != st.app && st.app && !st.app->hidden) spot = spotOf(owner = st.app);
    if (!spot) return;
    const bool onScreen = spot->x >= 0 && spot->y >= 0 && spot->x < st.screen.width && spot->y < st.screen.height;
    if (!onScreen) return;
    st.screen.cursorX = spot->x;
    st.screen.cursorY = spot->y;
    st.screen.cursorPlaced = true;
    st.screen.cursorVisible = spot->shown && inside(windowAt(spot->x, spot->y), owner);
}

}  // namespace

void composeScreen() {
    auto& st = state();
    Terminal* term = activeTerminal();
    if (!term) return;
    const auto [w, h] = screenSize();
    if (st.screen.width != w || st.screen.height != h) st.screen.resize(w, h);
    fillCells(st.screen.cells.data(), st.screen.cells.size(), Cell{' ', 0x07});
    st.screen.cursorVisible = false;
    st.screen.cursorPlaced = false;
    if (terminalTooSmall()) {
        paintSizeNotice(st.screen);
        return;
    }
    const Rect whole = Rect::sized(0, 0, h, w);
    if (st.app && !st.app->hidden) paintTree(st.app, whole);
    for (Window* o : st.overlays)
        if (!o->hidden) paintTree(o, whole);
    placeCursor();
}

}  // namespace kit
