#pragma once
// Dialog boxes: controls from the table, focus order, keys, ending.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int dialogProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintDialog(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> dialogCursor(const Window* wnd);

bool isFocusable(const Window* control);
void moveFocusInDialog(Window* dialog, int direction);

}  // namespace kit
