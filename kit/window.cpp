/*
 * Keeps the window tree and the list in state().windows in step: a window enters that list and its
 * parent's child list on creation and leaves both on destruction. Links between windows are raw
 * pointers, so destruction clears those naming the dying window before freeing it. Colours are
 * copied in at creation, so a later change to the configuration record shows only after another
 * applyClassColors.
 */
#include "kit/window.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/kit_state.h"
#include "kitfiles/config.h"
#include "platform/heap.h"

namespace kit {

// Compares addresses and never reads through wnd, so a pointer to a window already destroyed can
// be asked about.
bool isWindow(const Window* wnd) {
    if (!wnd) return false;
    const auto& all = state().windows;
    return std::find(all.begin(), all.end(), wnd) != all.end();
}

bool hasAttrib(const Window* wnd, int bits) { return (wnd->attrib & bits) != 0; }

// A border already takes the top and bottom rows, so title and status bars cost a row only without
// one. With border and menu bar, top 5 and bottom 20 become 7 and 19.
Rect clientRect(const Window* wnd) {
    Rect r = wnd->rect;
    if (hasAttrib(wnd, HASBORDER)) {
        ++r.left;
        --r.right;
        ++r.top;
        --r.bottom;
    } else {
        if (hasAttrib(wnd, HASTITLEBAR)) ++r.top;
        if (hasAttrib(wnd, HASSTATUSBAR)) --r.bottom;
    }
    if (hasAttrib(wnd, HASMENUBAR)) ++r.top;
    return r;
}

void applyClassColors(Window* wnd) {
    const auto& cfg = kitfiles::configRecord();
    // A class beyond the record's colours takes its base's; one whose
    // colours say "inherit" borrows its parent window's.
    CLASS cls = colourClassOf(wnd->cls);
    const Window* from = wnd;
    // The first pair's foreground decides for all four pairs. Past the last parent NORMAL is
    // tried; if that too is 0xFF, the loop ends and its bytes are copied as they stand.
    while (cfg.color(cls, 0, 0) == 0xFF) {
        from = from ? from->parent : nullptr;
        cls = from ? colourClassOf(from->cls) : NORMAL;
        if (!from && cfg.color(cls, 0, 0) == 0xFF) break;
    }
    for (int p = 0; p < 4; ++p) {
        wnd->colors.fg[p] = cfg.color(cls, p, 0);
        wnd->colors.bg[p] = cfg.color(cls, p, 1);
    }
}

Window* createWindow(CLASS cls, const char* title, Rect rect, int attrib, Window* parent,
                     WNDPROC proc) {
    Window* wnd = platform::heapNew<Window>();
    if (!wnd) {
        outOfMemory();
        return nullptr;
    }
    wnd->cls = cls;
    if (title) wnd->title = title;
    wnd->rect = rect;
    wnd->attrib = attrib | VISIBLE;
    wnd->parent = parent;
    wnd->proc = proc;
    wnd->restoreRect = rect;
    state().windows.push_back(wnd);
    if (parent) parent->children.push_back(wnd);
    applyClassColors(wnd);
    return wnd;
}

// Children go first, each removing itself from this child list, which ends the loop.
void destroyWindow(Window* wnd) {
    if (!isWindow(wnd)) return;
    auto& st = state();
    while (!wnd->children.empty()) destroyWindow(wnd->children.back());
    if (wnd->parent) std::erase(wnd->parent->children, wnd);
    std::erase(st.overlays, wnd);
    std::erase(st.windows, wnd);
    purgeMessages(wnd);
    if (st.focus == wnd) st.focus = nullptr;
    if (st.app == wnd) st.app = nullptr;
    if (st.lastClicked == wnd) st.lastClicked = nullptr;
    if (st.mouseTarget == wnd) {
        st.mouseTarget = nullptr;
        st.mouseMode = MouseMode::None;
    }
    for (Window* other : st.windows) {
        if (other->openMenu == wnd) other->openMenu = nullptr;
        if (other->focusBeforeMenu == wnd) other->focusBeforeMenu = nullptr;
        if (other->menuBar == wnd) other->menuBar = nullptr;
        if (other->statusBar == wnd) other->statusBar = nullptr;
    }
    platform::heapDelete(wnd);
}

void destroyAllWindows() {
    auto& st = state();
    while (!st.windows.empty()) {
        // Climbing to the root takes a whole tree down in one call.
        Window* top = st.windows.front();
        while (top->parent) top = top->parent;
        destroyWindow(top);
    }
    st.overlays.clear();
    st.queue.clear();
}

// The subtree shifts with its parent; restoreRect stays where it was.
void moveWindowBy(Window* wnd, int dx, int dy) {
    wnd->rect.left += dx;
    wnd->rect.right += dx;
    wnd->rect.top += dy;
    wnd->rect.bottom += dy;
    for (Window* child : wnd->children) moveWindowBy(child, dx, dy);
}

}  // namespace kit
