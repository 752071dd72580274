// The menu bar: titles with hot keys, opening pull-downs, accelerators.
#include "kit/classes/menubar.h"

#include <algorithm>
#include <cctype>

#include "kit/classes/class_table.h"
#include "kit/classes/class_window.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/draw/menu_layout.h"

namespace kit {
namespace {

int menuCount(const Window* bar) {
    return bar->menu ? static_cast<int>(bar->menu->menus.size()) : 0;
}

void showMenuStatus(Window* bar) {
    Window* app = state().app;
    if (!app) return;
    if (bar->active && bar->menuIndex >= 0 && bar->menuIndex < menuCount(bar))
        app->statusText = bar->menu->menus[bar->menuIndex].statusText
                              ? bar->menu->menus[bar->menuIndex].statusText
                              : "";
    else
        app->statusText.clear();
}

void activate(Window* bar, int index) {
    auto& st = state();
    if (!bar->active) bar->focusBeforeMenu = st.focus;
    bar->active = true;
    bar->menuIndex = index;
    showMenuStatus(bar);
}

int titleWithHotKey(const Window* bar, char letter) {
    for (int i = 0; i < menuCount(bar); ++i)
        if (hotKeyOf(bar->menu->menus[i].title) == letter) return i;
    return -1;
}

bool runAccelerator(Window* bar, int key) {
    if (!bar->menu || key == 0) return false;
    for (const auto& pd : bar->menu->menus)
        for (const auto& item : pd.items)
            if (item.accelerator == key) {
                if (bar->active) closeMenus(bar);
                PostMsg(state().app, COMMAND, item.command, 0);
                return true;
            }
    return false;
}

int menuBarKey(Window* bar, int key) {
    auto& st = state();
    const bool focused = st.focus == bar;
    if (focused) {
        const int n = menuCount(bar);
        switch (key) {
        case keys::LEFT:
            activate(bar, (bar->menuIndex + n - 1) % n);
            return 1;
        case keys::RIGHT:
            activate(bar, (bar->menuIndex + 1) % n);
            return 1;
        case keys::ENTER:
        case keys::DOWN: openMenu(bar, bar->menuIndex); return 1;
        case keys::ESC:
        case keys::F10: closeMenus(bar); return 1;
        default: break;
        }
        if (key > ' ' && key < 127) {
            int i = titleWithHotKey(bar, static_cast<char>(std::tolower(key)));
            if (i >= 0) {
                openMenu(bar, i);
                return 1;
            }
        }
    } else if (key == keys::F10) {
        // From inside an open pull-down as well: the bar takes the focus on
        // its first menu and the pull-down goes.
        if (bar->openMenu) destroyWindow(bar->openMenu);
        bar->openMenu = nullptr;
        activate(bar, 0);
        setFocus(bar);
        return 1;
    }
    if (char letter = keys::altLetter(key)) {
        int i = titleWithHotKey(bar, letter);
        if (i >= 0) {
            openMenu(bar, i);
            return 1;
        }
    }
    return runAccelerator(bar, key) ? 1 : 0;
}

int menuBarClick(Window* bar, int x) {
    const int i = menuTitleAt(bar, x);
    if (i < 0) return 1;
    if (bar->openMenu && bar->menuIndex == i) closeMenus(bar);
    else openMenu(bar, i);
    return 1;
}

}  // namespace


void openMenu(Window* bar, int index) {
    auto& st = state();
    if (index < 0 || index >= menuCount(bar)) return;
    if (bar->openMenu) destroyWindow(bar->openMenu);
    activate(bar, index);
    const PullDownDef& pd = bar->menu->menus[index];
    Rect r = popDownRect(pd, menuTitleX(bar, index) - 1, bar->rect.top + 1,
                         screenSize().columns);
    // Below its title where it fits; moved up until the whole menu is on the
    // screen (a minimised window's bar stands at the bottom).
    const int rows = screenSize().rows;
    r = Rect::sized(r.left, std::clamp(r.top, 0, std::max(0, rows - r.height())), r.height(), r.width());
    Window* menu = createWindow(POPDOWNMENU, nullptr, r, HASBORDER | (st.shadows ? SHADOW : 0),
                                bar, nullptr);
    if (!menu) return;
    menu->overlay = true;
    menu->pulldown = &pd;
    menu->menuIndex = index;
    menu->disabledItems.assign(pd.items.size(), 0);
    menu->selection = firstSelectable(menu, std::max(0, pd.selection), 1);
    bar->openMenu = menu;
    st.overlays.push_back(menu);
    setFocus(menu);
}

void closeMenus(Window* bar) {
    if (!isWindow(bar)) return;
    if (bar->openMenu) destroyWindow(bar->openMenu);
    bar->openMenu = nullptr;
    const bool wasActive = bar->active;
    bar->active = false;
    bar->menuIndex = -1;
    showMenuStatus(bar);
    if (wasActive) {
        Window* back = isWindow(bar->focusBeforeMenu) ? bar->focusBeforeMenu : state().app;
        bar->focusBeforeMenu = nullptr;
        if (back == bar) back = state().app;
        setFocus(back);
    }
}

int menuBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return menuBarKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return menuBarClick(wnd, static_cast<int>(p1));
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintMenuBar(Window* wnd, Canvas& canvas) {
    canvas.fill(wnd->rect, ' ', wnd->colors.attr(STD_COLOR));
    for (int i = 0; i < menuCount(wnd); ++i) {
        const bool lit = wnd->active && wnd->menuIndex == i;
        const auto attr = wnd->colors.attr(lit ? SELECT_COLOR : STD_COLOR);
        const auto hot = lit ? attr : wnd->colors.attr(HILITE_COLOR);
        const int x = menuTitleX(wnd, i);
        canvas.put(x - 1, wnd->rect.top, ' ', attr);
        const int end = canvas.hotText(x, wnd->rect.top, wnd->menu->menus[i].title, attr, hot);
        canvas.put(end, wnd->rect.top, ' ', attr);
    }
}

// On the highlighted title's first letter.
std::optional<CursorSpot> menuBarCursor(const Window* wnd) {
    const int index = wnd->active && wnd->menuIndex >= 0 && wnd->menuIndex < menuCount(wnd) ? wnd->menuIndex : 0;
    if (menuCount(wnd) == 0) return CursorSpot{wnd->rect.left, wnd->rect.top};
    return CursorSpot{menuTitleX(wnd, index), wnd->rect.top};
}

}  // namespace kit
