// Pull-down menus and the System Menu.
#include "kit/classes/popdown.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "kit/classes/application.h"
#include "kit/classes/class_table.h"
#include "kit/classes/class_window.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"
#include "kit/draw/menu_layout.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
PopDownRecord& rec(Window* wnd) { return *popDownRecord(wnd); }
const PopDownRecord& rec(const Window* wnd) { return *popDownRecord(wnd); }

// Reads the disabled flags, so disabledItems must be filled before the first selection is looked
// for.
int selectable(const Window* menu, int start, int direction) {
    return firstSelectable(*rec(menu).pulldown, rec(menu).disabledItems, start, direction);
}

// The order of these rows is tied to the flags set in openSystemMenu, which are matched by index:
// a row added or moved here needs the same change there.
constexpr std::array<MenuItemDef, 7> systemItems{{
    {"~Restore", ID_SYSRESTORE, 0, 0, "ID_SYSRESTORE"},
    {"~Move", ID_SYSMOVE, 0, 0, "ID_SYSMOVE"},
    {"~Size", ID_SYSSIZE, 0, 0, "ID_SYSSIZE"},
    {"Mi~nimize", ID_SYSMINIMIZE, 0, 0, "ID_SYSMINIMIZE"},
    {"Ma~ximize", ID_SYSMAXIMIZE, 0, 0, "ID_SYSMAXIMIZE"},
    {menuSeparator, 0, 0, 0, nullptr},
    {"~Close", ID_SYSCLOSE, keys::CTRL_F4, 0, "ID_SYSCLOSE"},
}};
constexpr PullDownDef systemMenu{"", nullptr, nullptr, -1, 0, systemItems};

// The window a menu's command goes to, and how the menu is put away.
Window* ownerOf(Window* menu) { return rec(menu).systemMenu ? menu->parent : state().app; }

// An index out of range, a separator or a disabled item does nothing and leaves the menu open.
void choose(Window* menu, int index) {
    const auto& items = rec(menu).pulldown->items;
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    if (isSeparator(items[index]) || rec(menu).disabledItems[index]) return;
    // Command and owner are read before the menu is dismissed, because dismissing destroys the
    // window and its record.
    const int command = items[index].command;
    Window* owner = ownerOf(menu);
    dismissPopDown(menu);
    // Posted, not sent, so the command runs from the queue after the key or click that chose it
    // has been dealt with.
    PostMsg(owner, COMMAND, command, 0);
}

// Disabled items match too: choose then ignores them, but the key still counts as used. Of two
// items with the same letter the first wins.
int itemWithHotKey(const Window* menu, char letter) {
    const auto& items = rec(menu).pulldown->items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (!isSeparator(items[i]) && hotKeyOf(items[i].title) == letter) return i;
    return -1;
}

int popDownKey(Window* menu, int key) {
    const auto& items = rec(menu).pulldown->items;
    switch (key) {
    case keys::UP:
        // The start can lie just outside the list, for example -1 when going up from the first
        // row; firstSelectable settles where the search goes from there.
        rec(menu).selection = selectable(menu, rec(menu).selection - 1, -1);
        return 1;
    case keys::DOWN:
        rec(menu).selection = selectable(menu, rec(menu).selection + 1, 1);
        return 1;
    case keys::HOME: rec(menu).selection = selectable(menu, 0, 1); return 1;
    case keys::END:
        rec(menu).selection = selectable(menu, static_cast<int>(items.size()) - 1, -1);
        return 1;
    case keys::ENTER: choose(menu, rec(menu).selection); return 1;
    case keys::ESC: dismissPopDown(menu); return 1;
    case keys::LEFT:
    case keys::RIGHT:
        // A system menu has no neighbours. For a pull-down the call ends in openMenu, which
        // destroys this menu, so nothing may use it afterwards.
        if (!rec(menu).systemMenu && rec(menu).bar.openBeside)
            rec(menu).bar.openBeside(menu->parent, key == keys::LEFT ? -1 : 1);
        return 1;
    case keys::F1: {
        // Where F1 is a selection's accelerator it chooses that; elsewhere it
        // asks for the highlighted selection's help.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[i].accelerator == keys::F1) {
                choose(menu, i);
                return 1;
            }
        if (rec(menu).selection >= 0 && items[rec(menu).selection].help)
            showHelpTopicHooked(menu, items[rec(menu).selection].help);
        return 1;
    }
    default: break;
    }
    char letter = keys::altLetter(key);
    // Alt+letter opens the menu bar's menus from inside a menu as well.
    if (letter && !rec(menu).systemMenu && SendMsg(menu->parent, KEYBOARD, key, 0)) return 1;
    // Only a plain key is lowered here; an Alt+letter that the bar did not take goes on with the
    // letter it already has and is tried as a hot key of this menu.
    if (!letter && key > ' ' && key < 127) letter = static_cast<char>(std::tolower(key));
    if (letter) {
        const int i = itemWithHotKey(menu, letter);
        if (i >= 0) {
            choose(menu, i);
            return 1;
        }
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (items[i].accelerator && items[i].accelerator == key) {
            choose(menu, i);
            return 1;
        }
    // Keys the menu has no use for go to the bar, which is how F10 and the accelerators of the
    // other menus work while one is open. A system menu swallows them instead.
    if (!rec(menu).systemMenu) return SendMsg(menu->parent, KEYBOARD, key, 0);
    return 1;
}

int popDownClick(Window* menu, int y) {
    // Items start one row below the top border: with the top at 1, a click at y = 4 gives row 2,
    // the third item. The top border gives -1 and is ignored.
    const int row = y - menu->rect.top - 1;
    if (row >= 0 && row < static_cast<int>(rec(menu).pulldown->items.size())) choose(menu, row);
    return 1;
}

}  // namespace

// A system menu destroys itself and returns the focus to its window. A pull-down leaves this to
// the bar's close call, which also resets the highlighted title and the status text. Either way
// the menu may be gone on return.
void dismissPopDown(Window* menu) {
    if (rec(menu).systemMenu) {
        Window* owner = menu->parent;
        destroyWindow(menu);
        setFocus(owner);
    } else if (rec(menu).bar.close) {
        rec(menu).bar.close(menu->parent);
    }
}

Window* openPullDown(Window* bar, const PullDownDef& pd, int index, Rect at, const MenuBarCalls& calls) {
    auto& st = state();
    Window* menu = createWindow(POPDOWNMENU, nullptr, at, HASBORDER | (st.shadows ? SHADOW : 0), bar, nullptr);
    if (!menu) return nullptr;
    menu->overlay = true;
    PopDownRecord& r = rec(menu);
    // Only the address is kept, so the definition has to outlive the menu.
    r.pulldown = &pd;
    r.menuIndex = index;
    r.bar = calls;
    // One flag for each item, all enabled. The size must match the item list, since choosing and
    // painting index the flags by item.
    r.disabledItems.assign(pd.items.size(), 0);
    // A definition whose selection is -1 starts the search at the first item.
    r.selection = selectable(menu, std::max(0, pd.selection), 1);
    st.overlays.push_back(menu);
    setFocus(menu);
    // Taking the focus can run a dialog's LEAVEFOCUS handler, which may destroy the menu; null
    // keeps the bar from storing a dead window.
    return isWindow(menu) ? menu : nullptr;
}

void openSystemMenu(Window* wnd) {
    auto& st = state();
    const auto [columns, rows] = screenSize();
    Rect r = popDownRect(systemMenu, wnd->rect.left + 1, wnd->rect.top + 1, columns);
    // Below the control box where it fits; moved up (a minimised window
    // stands at the bottom) or left until the whole menu is on the screen.
    const int top = std::clamp(r.top, 0, std::max(0, rows - r.height()));
    r = Rect::sized(r.left, top, r.height(), r.width());
    Window* menu = createWindow(POPDOWNMENU, nullptr, r, HASBORDER | (st.shadows ? SHADOW : 0),
                                wnd, nullptr);
    if (!menu) return;
    menu->overlay = true;
    rec(menu).systemMenu = true;
    rec(menu).pulldown = &systemMenu;
    const ApplicationRecord* owner = applicationRecord(wnd);
    // A window without an application record is treated as Normal, so its Restore item is
    // disabled.
    const WindowState shown = owner ? owner->state : WindowState::Normal;
    const bool normal = shown == WindowState::Normal;
    const bool minimized = shown == WindowState::Minimized;
    const bool maximized = shown == WindowState::Maximized;
    // Nonzero means disabled, in the order of systemItems. A maximized window with all three
    // attributes gets Restore, Minimize and Close, while Move, Size and Maximize are greyed.
    rec(menu).disabledItems = {
        static_cast<char>(normal),                                       // Restore
        static_cast<char>(!hasAttrib(wnd, MOVEABLE) || maximized),       // Move
        static_cast<char>(!hasAttrib(wnd, SIZEABLE) || !normal),         // Size
        static_cast<char>(!hasAttrib(wnd, MINMAXBOX) || minimized),      // Minimize
        static_cast<char>(!hasAttrib(wnd, MINMAXBOX) || !normal),        // Maximize
        0,
        0,                                                               // Close
    };
    // Follows the flags, so the search can pass over a disabled Restore.
    rec(menu).selection = selectable(menu, 0, 1);
    st.overlays.push_back(menu);
    setFocus(menu);
}

int popDownProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return popDownKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return popDownClick(wnd, static_cast<int>(p2));
    // A double click also goes this way: normalProc sends it back as LEFT_BUTTON, so it chooses
    // like a single click.
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintPopDown(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const auto std = wnd->colors.attr(STD_COLOR);
    canvas.fill(r, ' ', std);
    canvas.frame(r, false, wnd->colors.attr(FRAME_COLOR));
    const auto& items = rec(wnd).pulldown->items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const int y = r.top + 1 + i;
        if (isSeparator(items[i])) {
            // The tees overwrite the side borders drawn by frame above, joining the line to them,
            // so the frame has to be painted first.
            canvas.put(r.left, y, glyph::teeLeft, wnd->colors.attr(FRAME_COLOR));
            for (int x = r.left + 1; x < r.right; ++x) canvas.put(x, y, glyph::hline, wnd->colors.attr(FRAME_COLOR));
            canvas.put(r.right, y, glyph::teeRight, wnd->colors.attr(FRAME_COLOR));
            continue;
        }
        const bool lit = i == rec(wnd).selection;
        auto attr = wnd->colors.attr(lit ? SELECT_COLOR : STD_COLOR);
        auto hot = lit ? attr : wnd->colors.attr(HILITE_COLOR);
        if (rec(wnd).disabledItems[i]) {
            // Keeps the background half of the attribute and sets the foreground to 8: 0x1F
            // becomes 0x18. A highlighted disabled item therefore still shows the selection's
            // background.
            attr = static_cast<unsigned char>((attr & 0xF0) | 0x08);
            hot = attr;
        }
        canvas.fill(Rect{r.left + 1, y, r.right - 1, y}, ' ', attr);
        canvas.hotText(r.left + 2, y, items[i].title, attr, hot);
        // Names are right-aligned with one blank before the border: with r.right at 20, a name of
        // 7 characters starts at column 12 and ends at 18.
        const auto accel = acceleratorName(items[i].accelerator);
        if (!accel.empty())
            canvas.text(r.right - 1 - static_cast<int>(accel.size()), y, accel, attr);
    }
    if (hasAttrib(wnd, SHADOW)) canvas.shadow(r);
}

// On the highlighted selection's first letter.
std::optional<CursorSpot> popDownCursor(const Window* wnd) {
    const int count = static_cast<int>(rec(wnd).pulldown->items.size());
    // Without a highlighted item the spot falls on the top border row instead of on a title.
    if (rec(wnd).selection < 0 || rec(wnd).selection >= count) return CursorSpot{wnd->rect.left + 1, wnd->rect.top, false};
    return CursorSpot{wnd->rect.left + 2, wnd->rect.top + 1 + rec(wnd).selection};
}

}  // namespace kit
