// The menu bar: titles with hot keys, opening pull-downs, accelerators.
#include "kit/classes/menubar.h"

#include <algorithm>
#include <cctype>

#include "kit/classes/application.h"
#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/classes/popdown.h"
#include "kit/core/kit_state.h"
#include "kit/draw/menu_layout.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
MenuBarRecord& rec(Window* wnd) { return *menuBarRecord(wnd); }
const MenuBarRecord& rec(const Window* wnd) { return *menuBarRecord(wnd); }

int titleX(const Window* bar, int index) { return menuTitleX(*rec(bar).menu, bar->rect.left, index); }

// A bar without a menu definition counts as having no titles, so loops and range checks built on
// this count never touch the null pointer.
int menuCount(const Window* bar) {
    return rec(bar).menu ? static_cast<int>(rec(bar).menu->menus.size()) : 0;
}

// Works from the record's current state, so it has to run after active and menuIndex have changed.
// An inactive bar or an index out of range clears the application's status text.
void showMenuStatus(Window* bar) {
    ApplicationRecord* app = applicationRecord(state().app);
    if (!app) return;
    const MenuBarRecord& r = rec(bar);
    if (r.active && r.menuIndex >= 0 && r.menuIndex < menuCount(bar))
        app->statusText = r.menu->menus[r.menuIndex].statusText ? r.menu->menus[r.menuIndex].statusText : "";
    else
        app->statusText.clear();
}

void activate(Window* bar, int index) {
    auto& st = state();
    // Taken only on the step from inactive to active. Moving between titles would otherwise record
    // the bar or a pull-down as the place to give the focus back to.
    if (!rec(bar).active) rec(bar).focusBeforeMenu = st.focus;
    rec(bar).active = true;
    rec(bar).menuIndex = index;
    showMenuStatus(bar);
}

int titleWithHotKey(const Window* bar, char letter) {
    for (int i = 0; i < menuCount(bar); ++i)
        if (hotKeyOf(rec(bar).menu->menus[i].title) == letter) return i;
    return -1;
}

// Key 0 is turned away first because an item without an accelerator holds 0 and would match it.
bool runAccelerator(Window* bar, int key) {
    if (!rec(bar).menu || key == 0) return false;
    for (const auto& pd : rec(bar).menu->menus)
        for (const auto& item : pd.items)
            if (item.accelerator == key) {
                // Closing gives the focus back at once, while the command only joins the queue, so
                // its handler runs with the menus already gone.
                if (rec(bar).active) closeMenus(bar);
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
            // Adding n - 1 steps back without going negative: with four titles, index 0 gives (0 +
            // 3) % 4 = 3, the last one.
            activate(bar, (rec(bar).menuIndex + n - 1) % n);
            return 1;
        case keys::RIGHT:
            activate(bar, (rec(bar).menuIndex + 1) % n);
            return 1;
        case keys::ENTER:
        case keys::DOWN: openMenu(bar, rec(bar).menuIndex); return 1;
        case keys::ESC:
        case keys::F10: closeMenus(bar); return 1;
        default: break;
        }
        // Plain letters pick a title only while the bar itself has the focus; otherwise they are
        // left to the focused window.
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
        if (rec(bar).openMenu) destroyWindow(rec(bar).openMenu);
        rec(bar).openMenu = nullptr;
        // Comes before setFocus so that the focus remembered is the previous window and not the
        // bar. If a pull-down was open the bar is already active, and the earlier remembered
        // window stays.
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
    // A result of 0 tells the sender that the key was not used; popDownKey relies on it to go on
    // trying its own hot keys.
    return runAccelerator(bar, key) ? 1 : 0;
}

int menuBarClick(Window* bar, int x) {
    const int i = rec(bar).menu ? menuTitleAt(*rec(bar).menu, bar->rect.left, x) : -1;
    if (i < 0) return 1;
    // A second click on the open menu's title closes it; a click on another title swaps the menus.
    if (rec(bar).openMenu && rec(bar).menuIndex == i) closeMenus(bar);
    else openMenu(bar, i);
    return 1;
}

// Left or Right in an open pull-down: the menu beside it instead.
void openBeside(Window* bar, int step) {
    const int n = menuCount(bar);
    if (n > 0) openMenu(bar, (rec(bar).menuIndex + (step < 0 ? n - 1 : 1)) % n);
}

}  // namespace


// An index out of range does nothing, which also covers a bar without titles. The old pull-down
// goes before the new one is made, so at most one is open for a bar.
void openMenu(Window* bar, int index) {
    if (index < 0 || index >= menuCount(bar)) return;
    if (rec(bar).openMenu) destroyWindow(rec(bar).openMenu);
    // Must precede openPullDown, which moves the focus into the new menu: by then the window to
    // return to has to be recorded.
    activate(bar, index);
    const PullDownDef& pd = rec(bar).menu->menus[index];
    Rect r = popDownRect(pd, titleX(bar, index) - 1, bar->rect.top + 1, screenSize().columns);
    // Below its title where it fits; moved up until the whole menu is on the
    // screen (a minimised window's bar stands at the bottom).
    const int rows = screenSize().rows;
    // With 25 rows and a menu 8 high, a top of 20 becomes 17. The inner max keeps the upper limit
    // at 0 for a menu taller than the screen.
    r = Rect::sized(r.left, std::clamp(r.top, 0, std::max(0, rows - r.height())), r.height(), r.width());
    // No room for it: the run is closing, and the bar may have gone with it.
    if (Window* menu = openPullDown(bar, pd, index, r, MenuBarCalls{closeMenus, openBeside}))
        rec(bar).openMenu = menu;
}

void closeMenus(Window* bar) {
    if (!isWindow(bar)) return;
    if (rec(bar).openMenu) destroyWindow(rec(bar).openMenu);
    rec(bar).openMenu = nullptr;
    // Kept before the reset, since only a bar that was active has a focus to give back. The rest
    // of the state is cleared before setFocus, which can run dialog code through ENTERFOCUS.
    const bool wasActive = rec(bar).active;
    rec(bar).active = false;
    rec(bar).menuIndex = -1;
    showMenuStatus(bar);
    if (wasActive) {
        Window* back = isWindow(rec(bar).focusBeforeMenu) ? rec(bar).focusBeforeMenu : state().app;
        rec(bar).focusBeforeMenu = nullptr;
        // Giving the focus back to the bar would leave it focused with no title highlighted.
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
        const bool lit = rec(wnd).active && rec(wnd).menuIndex == i;
        const auto attr = wnd->colors.attr(lit ? SELECT_COLOR : STD_COLOR);
        const auto hot = lit ? attr : wnd->colors.attr(HILITE_COLOR);
        const int x = titleX(wnd, i);
        canvas.put(x - 1, wnd->rect.top, ' ', attr);
        const int end = canvas.hotText(x, wnd->rect.top, rec(wnd).menu->menus[i].title, attr, hot);
        canvas.put(end, wnd->rect.top, ' ', attr);
    }
}

// On the highlighted title's first letter.
std::optional<CursorSpot> menuBarCursor(const Window* wnd) {
    const int index = rec(wnd).active && rec(wnd).menuIndex >= 0 && rec(wnd).menuIndex < menuCount(wnd) ? rec(wnd).menuIndex : 0;
    // Tested before titleX is called, because titleX follows the menu pointer unchecked.
    if (menuCount(wnd) == 0) return CursorSpot{wnd->rect.left, wnd->rect.top};
    return CursorSpot{titleX(wnd, index), wnd->rect.top};
}

}  // namespace kit
