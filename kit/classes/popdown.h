#pragma once
// Pull-down menus and the System Menu.
#include <vector>

#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

// What a pull-down asks of the menu bar that opened it, without naming it.
struct MenuBarCalls {
    void (*close)(Window* bar) = nullptr;                // every menu put away
    void (*openBeside)(Window* bar, int step) = nullptr;  // the menu left (-1) or right (+1) instead
};

struct PopDownRecord : RecordOfType<PopDownRecord> {
    const PullDownDef* pulldown = nullptr;
    int menuIndex = -1;               // which of the bar's menus it is
    bool systemMenu = false;
    std::vector<char> disabledItems;  // selections that cannot be chosen
    int selection = -1;               // the highlighted selection
    MenuBarCalls bar;
};
inline PopDownRecord* popDownRecord(Window* wnd) { return recordOf<PopDownRecord>(wnd); }
inline const PopDownRecord* popDownRecord(const Window* wnd) { return recordOf<PopDownRecord>(wnd); }

int popDownProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintPopDown(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> popDownCursor(const Window* wnd);

// The menu bar's pull-down for its menu number index, at the place given,
// on top and with the focus; null when there is no memory for it.
Window* openPullDown(Window* bar, const PullDownDef& pd, int index, Rect at, const MenuBarCalls& calls);
void openSystemMenu(Window* wnd);
// Puts a pull-down or the System Menu away and gives the focus back.
void dismissPopDown(Window* menu);

}  // namespace kit
