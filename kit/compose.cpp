/*
 * Rebuilds the whole cell buffer on each call: it is fitted to the terminal and blanked, then the
 * application window's tree is painted, then the overlays in list order, so that later ones cover
 * earlier ones. A terminal that is too small gets only the size notice.
 */
#include "kit/compose.h"

#include <algorithm>

#include "kit/classes/classes.h"
#include "kit/kit_state.h"
#include "kit/size_notice.h"

namespace kit {
namespace {

void paintTree(Window* wnd, Rect clip) {
    auto& st = state();
    Canvas canvas(st.screen, clip);
    paintWindow(wnd, canvas);
    // Children are clipped to the part of the parent that is itself in view, so nested windows
    // cannot draw outside any ancestor in this tree.
    Rect inner{std::max(clip.left, wnd->rect.left), std::max(clip.top, wnd->rect.top),
               std::min(clip.right, wnd->rect.right), std::min(clip.bottom, wnd->rect.bottom)};
    // Overlays are left to composeScreen, which paints them last and clips them to the screen
    // instead of their parent.
    for (Window* child : wnd->children)
        if (!child->overlay && !child->hidden) paintTree(child, inner);
}

}  // namespace

void composeScreen() {
    auto& st = state();
    Terminal* term = activeTerminal();
    if (!term) return;
    const int w = term->columns(), h = term->rows();
    if (st.screen.width != w || st.screen.height != h) st.screen.resize(w, h);
    std::fill(st.screen.cells.begin(), st.screen.cells.end(), Cell{' ', 0x07});
    st.screen.cursorVisible = false;
    if (terminalTooSmall()) {
        paintSizeNotice(st.screen);
        return;
    }
    const Rect whole = Rect::sized(0, 0, h, w);
    if (st.app && !st.app->hidden) paintTree(st.app, whole);
    for (Window* o : st.overlays)
        if (!o->hidden) paintTree(o, whole);
}

}  // namespace kit
