// The base of every class: focus, showing, closing, painting requests.
#include "kit/classes/normal.h"

#include <algorithm>

#include "kit/classes/class_table.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"

namespace kit {
namespace {

bool isControl(const Window* wnd) { return wnd && hasTrait(wnd->parent, DIALOG_LIKE); }

void changeFocus(Window* wnd) {
    auto& st = state();
    Window* old = st.focus;
    if (old == wnd) return;
    // Set before either notice goes out, so a dialog handling LEAVEFOCUS already sees the new
    // focus. That handler may destroy windows or move the focus again, hence the fresh checks
    // before ENTERFOCUS.
    st.focus = wnd;
    if (isWindow(old) && isControl(old)) notifyDialog(old, LEAVEFOCUS);
    if (isWindow(wnd) && st.focus == wnd && isControl(wnd)) notifyDialog(wnd, ENTERFOCUS);
}

}  // namespace

Window* dialogOf(Window* control) {
    // The search starts at the control itself and gives null when no window up the parent chain is
    // dialog-like.
    Window* w = control;
    while (w && !hasTrait(w, DIALOG_LIKE)) w = w->parent;
    return w;
}

void notifyDialog(Window* control, int notice) {
    if (!hasTrait(control, NOTIFIES_DIALOG)) return;
    if (Window* dlg = dialogOf(control)) SendMsg(dlg, COMMAND, control->command, notice);
}

void setFocus(Window* wnd) {
    if (isWindow(wnd)) SendMsg(wnd, SETFOCUS, 1, 0);
}

bool isActiveWindow(const Window* wnd) {
    // Searched from the newest overlay back, passing over notices and hidden ones. The application
    // window counts as active only when no other overlay is left.
    const auto& ov = state().overlays;
    for (auto it = ov.rbegin(); it != ov.rend(); ++it)
        if (!(*it)->notice && !(*it)->hidden) return *it == wnd;
    return wnd == state().app;
}

int normalProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    auto& st = state();
    switch (msg) {
    case CREATE_WINDOW: return 1;
    case SHOW_WINDOW: wnd->hidden = false; return 1;
    case HIDE_WINDOW: wnd->hidden = true; return 1;
    case SETFOCUS:
        // A zero p1 takes the focus away, but only from the window that holds it, and sends no
        // notices.
        if (p1) changeFocus(wnd);
        else if (st.focus == wnd) st.focus = nullptr;
        return 1;
    case CLOSE_WINDOW:
        // The application window closes the run itself (applicationProc).
        if (st.focus && dialogOf(st.focus) == wnd) st.focus = nullptr;
        destroyWindow(wnd);
        return 1;
    case PAINT:
    case BORDER:
    case TITLE:
        // The screen may have been written by someone else: paint it all.
        if (Terminal* term = activeTerminal()) term->invalidate();
        return 1;
    case KEYBOARD:
        // An unused key climbs from parent to parent and stops at an overlay, so a dialog's keys
        // don't reach the window behind it.
        if (wnd->parent && !wnd->overlay) return SendMsg(wnd->parent, KEYBOARD, p1, p2);
        return 0;
    // Sent back to the window rather than handled here, so a class that handles only single clicks
    // gets this as one.
    case DOUBLE_CLICK: return SendMsg(wnd, LEFT_BUTTON, p1, p2);
    case LEFT_BUTTON:
        if (wnd->parent && !wnd->overlay && wnd->cls != APPLICATION)
            return SendMsg(wnd->parent, LEFT_BUTTON, p1, p2);
        return 0;
    case DISPLAY_HELP: return showHelpTopicHooked(wnd, reinterpret_cast<const char*>(p1)) ? 1 : 0;
    default: return 0;
    }
}

void paintWindow(Window* wnd, Canvas& canvas) { classRow(wnd->cls).paint(wnd, canvas); }

void paintNormal(Window* wnd, Canvas& canvas) {
    canvas.fill(wnd->rect, ' ', wnd->colors.attr(STD_COLOR));
    if (hasAttrib(wnd, HASBORDER)) canvas.frame(wnd->rect, false, wnd->colors.attr(FRAME_COLOR));
}

}  // namespace kit
