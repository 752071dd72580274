// Keyboard, mouse, clock and resize events, each to the window it concerns.
#include "kit/loop/input.h"

#include <algorithm>

#include "kit/classes/application.h"
#include "kit/classes/dialog.h"
#include "kit/classes/popdown.h"
#include "kit/core/kit_state.h"
#include "kit/help/help_state.h"
#include "kit/help/help_window.h"
#include "kit/loop/size_notice.h"
#include "kit/terminal/keys.h"
#include "platform/display.h"

namespace kit {
namespace {

Window* deepestAt(Window* wnd, int x, int y) {
    for (auto it = wnd->children.rbegin(); it != wnd->children.rend(); ++it) {
        Window* child = *it;
        if (child->overlay || child->hidden) continue;
        if (child->rect.contains(x, y)) return deepestAt(child, x, y);
    }
    return wnd;
}

}  // namespace

Window* windowAt(int x, int y) {
    auto& st = state();
    for (auto it = st.overlays.rbegin(); it != st.overlays.rend(); ++it) {
        Window* o = *it;
        if (!o->hidden && o->rect.contains(x, y)) return deepestAt(o, x, y);
    }
    if (st.app && !st.app->hidden && st.app->rect.contains(x, y)) return deepestAt(st.app, x, y);
    return nullptr;
}

namespace {

// The top window that takes input: the newest dialog, box or menu.
Window* inputOverlay() {
    auto& ov = state().overlays;
    for (auto it = ov.rbegin(); it != ov.rend(); ++it)
        if (!(*it)->notice && !(*it)->hidden) return *it;
    return nullptr;
}

bool inside(const Window* wnd, const Window* ancestor) {
    for (; wnd; wnd = wnd->parent)
        if (wnd == ancestor) return true;
    return false;
}


void mouseEvent(MESSAGE msg, int x, int y) {
    auto& st = state();
    Window* hit = windowAt(x, y);
    // The first click may have closed what was there (a button that ends its
    // dialog, a menu selection): the second must not land on what came next.
    if (msg == DOUBLE_CLICK && hit != st.lastClicked) return;
    st.lastClicked = hit;
    Window* top = inputOverlay();
    if (top && top->cls == POPDOWNMENU) {
        if (hit && inside(hit, top)) {
            SendMsg(hit, msg, x, y);
            return;
        }
        // A click beside a pull-down or the System Menu puts it away; on the
        // menu bar it goes on to open the menu under it.
        dismissPopDown(top);
        if (hit && isWindow(hit) && hit->cls == MENUBAR) SendMsg(hit, msg, x, y);
        return;
    }
    if (top) {
        if (hit && inside(hit, top)) SendMsg(hit, msg, x, y);
        return;
    }
    if (hit) SendMsg(hit, msg, x, y);
}

// The wheel scrolls what is under the pointer, if that scrolls and is not
// behind a modal window; the window keeps the focus where it was.
void wheelAt(int x, int y, int notches) {
    Window* hit = windowAt(x, y);
    Window* top = inputOverlay();
    if (!hit || (top && !inside(hit, top))) return;
    SendMsg(hit, MOUSE_WHEEL, notches, 0);
}

void dragTo(int x, int y) {
    auto& st = state();
    Window* wnd = st.mouseTarget;
    if (!isWindow(wnd)) {
        st.mouseMode = MouseMode::None;
        return;
    }
    if (st.mouseMode == MouseMode::MoveWindow) {
        // The point grabbed stays on the window: what the screen's edge holds
        // back is not moved when the pointer comes back.
        const auto [dx, dy] = moveWindowWithin(wnd, static_cast<long long>(x) - st.mouseX,
                                               static_cast<long long>(y) - st.mouseY);
        st.mouseX += dx;
        st.mouseY += dy;
    } else if (st.mouseMode == MouseMode::SizeWindow) {
        sizeWindowToCorner(wnd, x, y, minimumWindowHeight, minimumWindowWidth);
        if (wnd->cls == APPLICATION) layoutApplication(wnd);
    } else if (isWindow(st.mouseTarget)) {
        SendMsg(st.mouseTarget, MOUSE_MOVED, x, y);
    }
}

}  // namespace

void followTerminalSize() {
    auto& st = state();
    Terminal* term = activeTerminal();
    if (!term) return;
    learnScreenSize(*term);
    const int w = screenSize().columns, h = screenSize().rows;
    if (st.app) fitApplicationToScreen(st.app, w, h);
    // Dialogs and boxes stay on the screen: centred ones are centred again.
    for (Window* o : st.overlays) {
        if (o->cls == POPDOWNMENU) continue;
        if (o == helpState().window) {
            // Placed as help windows are: centred, or beside the window that asked.
            const Rect at = helpWindowPlace(o);
            moveWindowBy(o, at.left - o->rect.left, at.top - o->rect.top);
            continue;
        }
        const DialogRecord* box = dialogRecord(o);
        const DialogDef* table = box ? box->dialog : nullptr;
        const bool centred = !table || table->x < 0 || table->y < 0;
        int nx = o->rect.left, ny = o->rect.top;
        if (centred) {
            nx = std::max(0, (w - o->rect.width()) / 2);
            ny = std::max(0, (h - o->rect.height()) / 2);
        } else {
            nx = std::clamp(nx, 0, std::max(0, w - o->rect.width()));
            ny = std::clamp(ny, 0, std::max(0, h - o->rect.height()));
        }
        moveWindowBy(o, nx - o->rect.left, ny - o->rect.top);
    }
    term->invalidate();
}

bool clockShown() {
    const auto& st = state();
    const Window* app = st.app;
    if (!app || app->hidden) return false;
    // The application's record forgets its status bar when the bar goes.
    const Window* bar = statusBarOf(app);
    return bar && !bar->hidden && !st.closing && !terminalTooSmall();
}

void clockTick() {
    auto& st = state();
    Terminal* term = activeTerminal();
    if (!term || !clockShown()) return;
    long long now = term->monotonicMs();
    if (now < st.nextTickMs) return;
    st.colonShown = !st.colonShown;
    st.nextTickMs = now + 1000 - (now - st.nextTickMs) % 1000;
    if (Window* bar = statusBarOf(st.app)) SendMsg(bar, CLOCKTICK, 0, 0);
}

namespace {

// Below the size the screen was drawn for nothing can be seen, so nothing
// acts but the ways out: Alt+F4 closes at once, and the signals still do.
bool outsideSmallTerminal(const Event& e) {
    if (!terminalTooSmall()) return false;
    switch (e.kind) {
    case Event::Kind::Key: {
        auto& st = state();
        if (e.key != keys::ALT_F4) return true;
        if (st.app && !st.closing) closeApplication(st.app);
        else if (!st.app) st.closing = true;
        return true;
    }
    case Event::Kind::MouseDown:
    case Event::Kind::MouseDouble:
    case Event::Kind::MouseDrag:
    case Event::Kind::Wheel: return true;
    case Event::Kind::MouseUp:
        // A press from before the shrink ends here.
        state().mouseMode = MouseMode::None;
        state().mouseTarget = nullptr;
        return true;
    default: return false;
    }
}

}  // namespace

void deliverEvent(const Event& e) {
    auto& st = state();
    if (e.kind != Event::Kind::None) noteChange();
    if (outsideSmallTerminal(e)) return;
    switch (e.kind) {
    case Event::Kind::None: break;
    case Event::Kind::Key: {
        Window* target = isWindow(st.focus) ? st.focus : st.app;
        if (target) SendMsg(target, KEYBOARD, e.key, 0);
        break;
    }
    case Event::Kind::MouseDown: mouseEvent(LEFT_BUTTON, e.x, e.y); break;
    case Event::Kind::MouseDouble: mouseEvent(DOUBLE_CLICK, e.x, e.y); break;
    case Event::Kind::MouseDrag: dragTo(e.x, e.y); break;
    case Event::Kind::Wheel: wheelAt(e.x, e.y, e.key); break;
    case Event::Kind::MouseUp:
        if (st.mouseMode == MouseMode::None && isWindow(st.mouseTarget))
            SendMsg(st.mouseTarget, BUTTON_RELEASED, e.x, e.y);
        st.mouseMode = MouseMode::None;
        st.mouseTarget = nullptr;
        break;
    case Event::Kind::Resize: followTerminalSize(); break;
    case Event::Kind::Quit:
        // A signal asked the run to end: close as Alt+F4 does, without asking.
        if (st.app && !st.closing) closeApplication(st.app);
        else if (!st.app) st.closing = true;
        break;
    }
}

}  // namespace kit
