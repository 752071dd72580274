#pragma once
// Pull-down menus and the System Menu.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int popDownProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintPopDown(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> popDownCursor(const Window* wnd);

void openSystemMenu(Window* wnd);
// Puts a pull-down or the System Menu away and gives the focus back.
void dismissPopDown(Window* menu);

}  // namespace kit
