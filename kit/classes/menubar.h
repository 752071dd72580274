#pragma once
// The menu bar: titles with hot keys, opening pull-downs, accelerators.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

struct MenuBarRecord : RecordOfType<MenuBarRecord> {
    const MenuBarDef* menu = nullptr;
    int menuIndex = -1;               // the highlighted title
    bool active = false;              // a title is highlighted
    Window* openMenu = nullptr;       // the open pull-down
    Window* focusBeforeMenu = nullptr;
    void forget(const Window* gone) override {
        if (openMenu == gone) openMenu = nullptr;
        if (focusBeforeMenu == gone) focusBeforeMenu = nullptr;
    }
};
inline MenuBarRecord* menuBarRecord(Window* wnd) { return recordOf<MenuBarRecord>(wnd); }
inline const MenuBarRecord* menuBarRecord(const Window* wnd) { return recordOf<MenuBarRecord>(wnd); }

int menuBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintMenuBar(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> menuBarCursor(const Window* wnd);

void openMenu(Window* menuBar, int index);
void closeMenus(Window* menuBar);

}  // namespace kit
