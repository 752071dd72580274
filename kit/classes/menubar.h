#pragma once
// The menu bar: titles with hot keys, opening pull-downs, accelerators.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int menuBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintMenuBar(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> menuBarCursor(const Window* wnd);

void openMenu(Window* menuBar, int index);
void closeMenus(Window* menuBar);

}  // namespace kit
